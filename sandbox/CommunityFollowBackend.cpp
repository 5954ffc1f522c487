// The demo backend's follow and fan lists and the blocked users, over the one follow state
// (DemoData::followedUsers, which AddOrDelAttention changes) and the one shield state
// (CommunityState::shielded, which ShieldAttention changes). community.json seeds both:
//   "follows": [{"UserId", "AttentionId", "HoursAgo", "twice": true when the service holds the
//               follow in two records}],
//   "shields": [{"UserId", "ShieldUserId", "HoursAgo"}]
//
// CommunityContacts/GetMyAttentionUserInfo, GetMyFansUserInfo
//                                   `dynamicOwnerUserId`, `userType` "0" persons or "1"
//                                   companies: the users the owner follows, or who follow the
//                                   owner, newest follow first, one row per follow record (a
//                                   follow held twice gives two rows of one `id`, the user's
//                                   id). `CreateDateTime` (an earlier `timeFlag`) leaves out the
//                                   follows made after it, so that later pages do not shift;
//                                   `PageIndex` of `PageSize` (page 1 of 20 when absent). Each
//                                   row carries the caller's relation to its user as
//                                   `isAttention` ("0" the caller, "1" not followed, "2"
//                                   followed, "3" each other); `count` is every row of the list
//                                   and type, `timeFlag` now.
// CommunityContacts/GetDynamicShield `CreateDateTime`, `PageIndex`, `PageSize` as above: the
//                                   users the caller blocked, newest block first. An empty first
//                                   page is refused ("没有屏蔽的用户"); an empty later one is not.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "sandbox/DemoData.h"
#include "sandbox/Paging.h"
#include "sandbox/RecordFields.h"

namespace sandbox {
namespace {

using fields::number;
using fields::text;
using fields::textOrNumber;

// The lists' paging (see the top of this file); `count` is every row of the list.
constexpr PagePolicy kFollowListPaging{
    .anchor = PagePolicy::Anchor::AtOrBefore, .anchorBySecond = true, .countKey = "count"};

// One row of a list: the other user of a relation, and when the relation was made.
struct Row {
    std::string userId;
    int64_t time = 0;
};

// Newest first; the same moment by id, so that pages never swap rows.
void newestFirst(std::vector<Row>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return std::tie(a.time, a.userId) > std::tie(b.time, b.userId);
    });
}

// The page's records of `rows`, each made by make(row); the rows made after the anchor stay out.
template <class Make>
nlohmann::json recordsOnPage(const std::vector<Row>& rows, const Page& page, Make make) {
    return page.cut(
        rows.size(), [&](std::size_t i) { return make(rows[i]); }, [&](std::size_t i) { return rows[i].time; });
}

// The caller's relation to userId as the follow lists write it.
std::string relation(const DemoData& data, const std::string& viewer, const std::string& userId) {
    if (viewer == userId) return "0";
    if (!data.follows(viewer, userId)) return "1";
    return data.follows(userId, viewer) ? "3" : "2";
}

// The follow records of a list: who the owner follows (fans false) or who follows the owner.
std::vector<Row> followRows(const DemoData& data, const std::string& owner, bool fans) {
    std::vector<Row> rows;
    auto add = [&](const std::string& follower, const std::string& followed) {
        const std::string other = fans ? follower : followed;
        int64_t time = 0;
        if (auto byUser = data.followedAt.find(follower); byUser != data.followedAt.end())
            if (auto at = byUser->second.find(followed); at != byUser->second.end())
                time = at->second.at(data.clock);
        rows.push_back({other, time});
        if (data.followsHeldTwice.count({follower, followed})) rows.push_back({other, time});
    };
    if (fans) {
        for (const auto& [follower, followed] : data.followedUsers)
            if (followed.count(owner)) add(follower, owner);
    } else if (auto it = data.followedUsers.find(owner); it != data.followedUsers.end()) {
        for (const auto& followed : it->second) add(owner, followed);
    }
    newestFirst(rows);
    return rows;
}

nlohmann::json followList(const Context& context, bool fans) {
    const std::string owner = context.request.valueOr("dynamicOwnerUserId");
    if (!communityUser(context, owner)) return envelope("0", "用户不存在");
    const std::string type = context.request.valueOr("userType");
    if (type != "0" && type != "1") return envelope("0", "用户类型有误");
    const AskedPage asked(context.request, kFollowListPaging);
    if (!asked.page) return envelope("0", asked.refusal);
    std::vector<Row> rows = followRows(context.data, owner, fans);
    std::erase_if(rows, [&](const Row& row) { return isCompanyId(context, row.userId) != (type == "1"); });
    const std::string viewer = context.account->userId();
    auto records = recordsOnPage(rows, *asked.page, [&](const Row& row) {
        const auto user = communityUser(context, row.userId);
        return nlohmann::json{
            {"id", wholeNumber(row.userId).value_or(0)},
            {"userName", user ? user->name : row.userId},
            {"signature", user ? user->signature : ""},
            {"userHeadPath", user ? user->portrait : ""},
            {"levelName", user ? user->levelName : ""},
            {"isAttention", relation(context.data, viewer, row.userId)},
            {"attentionId", fans ? "" : row.userId},
            {"fansId", fans ? row.userId : ""},
        };
    });
    auto answer = envelope("1", "", std::move(records));
    asked.page->answerCount(answer, rows.size());
    answer["timeFlag"] = timeFlagText(context.data.clock.now());
    return answer;
}

// CommunityContacts/GetMyAttentionUserInfo
nlohmann::json getMyAttentionUserInfo(const Context& context) {
    return followList(context, false);
}

// CommunityContacts/GetMyFansUserInfo
nlohmann::json getMyFansUserInfo(const Context& context) {
    return followList(context, true);
}

// CommunityContacts/GetDynamicShield
nlohmann::json getDynamicShield(const Context& context) {
    const AskedPage asked(context.request, kFollowListPaging);
    if (!asked.page) return envelope("0", asked.refusal);
    const DemoData& data = context.data;
    const std::string viewer = context.account->userId();
    std::vector<Row> rows;
    if (auto it = data.community.shielded.find(viewer); it != data.community.shielded.end()) {
        const auto times = data.community.shieldedAt.find(viewer);
        for (const auto& userId : it->second) {
            int64_t time = 0;
            if (times != data.community.shieldedAt.end())
                if (auto at = times->second.find(userId); at != times->second.end())
                    time = at->second.at(data.clock);
            rows.push_back({userId, time});
        }
    }
    newestFirst(rows);
    auto records = recordsOnPage(rows, *asked.page, [&](const Row& row) {
        const auto user = communityUser(context, row.userId);
        return nlohmann::json{
            {"userId", row.userId},
            {"userName", user ? user->name : row.userId},
            {"userHeadPath", user ? user->portrait : ""},
            {"signature", user ? user->signature : ""},
            {"createDateTime", timeFlagText(row.time)},
        };
    });
    if (records.empty() && asked.page->index() == 1) return envelope("0", "没有屏蔽的用户");
    auto answer = envelope("1", "", std::move(records));
    answer["timeFlag"] = timeFlagText(data.clock.now());
    return answer;
}

constexpr Endpoint kCommunityFollowEndpoints[] = {
    {"CommunityContacts", "GetMyAttentionUserInfo", Access::SignedIn, &getMyAttentionUserInfo},
    {"CommunityContacts", "GetMyFansUserInfo", Access::SignedIn, &getMyFansUserInfo},
    {"CommunityContacts", "GetDynamicShield", Access::SignedIn, &getDynamicShield},
};

const nlohmann::json* seedList(const DemoData& data, const char* key) {
    auto file = data.files.find("community.json");
    if (file == data.files.end() || !file->second.is_object()) return nullptr;
    auto list = file->second.find(key);
    return list != file->second.end() && list->is_array() ? &*list : nullptr;
}

}  // namespace

EndpointTable communityFollowEndpoints() {
    return kCommunityFollowEndpoints;
}

void seedFollows(DemoData& data) {
    if (const nlohmann::json* follows = seedList(data, "follows")) {
        for (const auto& seed : *follows) {
            if (!seed.is_object()) continue;
            const std::string userId = textOrNumber(seed, "UserId");
            const std::string followedId = textOrNumber(seed, "AttentionId");
            if (userId.empty() || followedId.empty() || userId == followedId) continue;
            data.followedUsers[userId].insert(followedId);
            data.followedAt[userId][followedId] = {0, number(seed, "HoursAgo")};
            if (auto twice = seed.find("twice");
                twice != seed.end() && twice->is_boolean() && twice->get<bool>())
                data.followsHeldTwice.insert({userId, followedId});
        }
    }
    if (const nlohmann::json* shields = seedList(data, "shields")) {
        for (const auto& seed : *shields) {
            if (!seed.is_object()) continue;
            const std::string userId = textOrNumber(seed, "UserId");
            const std::string shieldedId = textOrNumber(seed, "ShieldUserId");
            if (userId.empty() || shieldedId.empty() || userId == shieldedId) continue;
            data.community.shielded[userId].insert(shieldedId);
            data.community.shieldedAt[userId][shieldedId] = {0, number(seed, "HoursAgo")};
        }
    }
}

}  // namespace sandbox
