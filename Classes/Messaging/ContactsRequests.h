#pragma once

// What the app's messaging screens share in their calls to the IM-contacts service.

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

#include "Classes/Kit/request/KQBackendRequest.h"

namespace ContactsRequests {

inline constexpr const char* kController = "VexaroContacts";

// The signed-in call's headers as the stored account gives them now.
[[nodiscard]] KQRequestHeaders accountHeaders();
// The paging headers that ask a whole list as one page of pageSize rows.
void appendWholeList(KQRequestHeaders& headers, const std::string& pageSize = "10000");
// The object rows of an answer's userInfo, in order (none when it has no list).
[[nodiscard]] std::vector<const nlohmann::json*> rowsOf(const nlohmann::json& envelope);

}  // namespace ContactsRequests
