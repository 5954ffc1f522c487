/*
 * Builds discussion values: the constructor moves its arguments into the fields, and the splitter
 * makes the member list from the engine's text.
 */
#include "im/client/VXDiscussion.h"

VXDiscussion::VXDiscussion(std::optional<std::string> discussionId, std::optional<std::string> discussionName,
                           std::optional<std::string> creatorId, int32_t conversationType,
                           std::vector<std::string> memberIdList, int32_t inviteStatus,
                           int32_t msgNotificationStatus)
    : discussionId(std::move(discussionId)),
      discussionName(std::move(discussionName)),
      creatorId(std::move(creatorId)),
      memberIdList(std::move(memberIdList)),
      inviteStatus(inviteStatus),
      conversationType(conversationType),
      pushMessageNotificationStatus(msgNotificationStatus) {}

// Cuts at each line feed and keeps empty pieces, so there is one id more than there are line
// feeds: "u1\nu2\n" gives "u1", "u2" and "". Callers that need real ids have to skip empty ones.
std::vector<std::string> VXDiscussion::memberIdListFromText(const std::string& text) {
    std::vector<std::string> ids;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        ids.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return ids;
}
