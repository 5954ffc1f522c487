#pragma once

#include <string>
#include <string_view>

// The four backend service roots (settings "backend.centerRoot" and its siblings; read at
// every call so that a changed setting takes effect), without a trailing "/", and the API
// URL that every backend call is sent to: root + "/api/" + controller + "/" + action.

// Centre: MemberContacts, MemberContactsV12, LoginContacts, RegisterContacts.
[[nodiscard]] std::string KQCenterServiceURL();
// Community: CommunityContacts.
[[nodiscard]] std::string KQCommunityServiceURL();
// Home: HomeContacts, LotteryContacts.
[[nodiscard]] std::string KQHomeServiceURL();
// Messaging contacts: VexaroContacts.
[[nodiscard]] std::string KQContactsServiceURL();

[[nodiscard]] std::string KQServiceURL(std::string_view root, std::string_view controller,
                                       std::string_view action);
