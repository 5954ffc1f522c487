// What the community's message lists read of the demo community (CommunityBackend.cpp keeps it).
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/DemoData.h"

namespace sandbox {

struct CommunityMember {
    std::string name;
    std::string portrait;  // the portrait's address on the server asked, or ""
};
// An account, a company or a person of community.json; none for an unknown id.
[[nodiscard]] std::optional<CommunityMember> communityMember(const Context& context, const std::string& id);

// What a user's pages count: the users it follows, the users following it and its statuses
// (reposts included, deleted ones not), as the community's state has them now.
struct CommunityCounts {
    long follows = 0;
    long fans = 0;
    long statuses = 0;
};
[[nodiscard]] CommunityCounts communityCounts(DemoData& data, const std::string& userId);

// Every status the caller may see, newest first.
[[nodiscard]] std::vector<const nlohmann::json*> communityStatusesSeen(const Context& context);
// When a status was posted (milliseconds since 1970).
[[nodiscard]] int64_t communityPostedAt(const DemoData& data, const nlohmann::json& status);
// A status's text as the lists show it (web addresses filled in).
[[nodiscard]] std::string communityStatusText(const Context& context, const nlohmann::json& status);

struct CommunityCommentEntry {
    long id = 0;
    std::string userId;
    std::string content;  // after the writer's mention
    int64_t time = 0;
    long answers = 0;  // the id of the comment it answers, 0 for none
};
// A status's comments, newest first.
[[nodiscard]] std::vector<CommunityCommentEntry> communityCommentsOf(const Context& context,
                                                                     const nlohmann::json& status);

struct CommunityLike {
    std::string userId;
    int64_t time = 0;
};
// A status's likes.
[[nodiscard]] std::vector<CommunityLike> communityLikesOf(const Context& context, const nlohmann::json& status);

// What is new for the caller after `since` (CommunityMessagesBackend.cpp): the mentions, the
// comments and the likes its message lists show under "other".
struct CommunityMessageCounts {
    long reminds = 0;
    long reviews = 0;
    long likes = 0;
};
[[nodiscard]] CommunityMessageCounts communityMessageCounts(const Context& context, int64_t since);

}  // namespace sandbox
