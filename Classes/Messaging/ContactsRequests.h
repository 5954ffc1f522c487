#pragma once

// What the app's messaging screens share in their calls to the IM-contacts service.

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/request/KQBackendRequest.h"

namespace ui {
class ViewController;
}

namespace ContactsRequests {

inline constexpr const char* kController = "VexaroContacts";
// What a report of a group or a chat room says once the service has taken it.
inline constexpr const char* kReportedText = "举报成功,我们将进行审核";

// The signed-in call's headers as the stored account gives them now.
[[nodiscard]] KQRequestHeaders accountHeaders();
// How many rows a whole list is asked for in its one page.
inline constexpr int kWholeListSize = 10000;

// A whole list of the service asked as one page (KQPagedList::requestFirstPage): "more", no
// time, page 1 of pageSize rows, the paging keys in lower camel case, nothing more to load.
[[nodiscard]] KQPagePolicy wholeList(std::string action, int pageSize = kWholeListSize);
// The object rows of an answer's userInfo, in order (none when it has no list).
[[nodiscard]] std::vector<const nlohmann::json*> rowsOf(const nlohmann::json& envelope);
// Reports the group or chat room groupOrRoomId from screen (reportFrom "1" a group, "2" a
// room), one report at a time: kReportedText only when the service takes it, else its message
// or the no-network notice.
void reportGroupOrRoom(ui::ViewController& screen, const std::string& reportFrom,
                       const std::string& groupOrRoomId, const std::string& reportInfo);

}  // namespace ContactsRequests
