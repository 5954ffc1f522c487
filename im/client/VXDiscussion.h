#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A discussion (ad-hoc multi-user conversation).
struct VXDiscussion {
    VXDiscussion() = default;
    VXDiscussion(std::optional<std::string> discussionId, std::optional<std::string> discussionName,
                 std::optional<std::string> creatorId, int32_t conversationType,
                 std::vector<std::string> memberIdList, int32_t inviteStatus, int32_t msgNotificationStatus);

    // The member ids of the engine's member text (ids separated by line feeds); an empty
    // text gives one empty id.
    static std::vector<std::string> memberIdListFromText(const std::string& text);

    std::optional<std::string> discussionId;
    std::optional<std::string> discussionName;
    std::optional<std::string> creatorId;
    std::vector<std::string> memberIdList;
    int32_t inviteStatus = 0;
    int32_t conversationType = 0;
    int32_t pushMessageNotificationStatus = 0;
};
