// The community's message lists for the caller, over the demo community (community.json):
//
// CommunityContacts/GetDynamicReview  `reviewType` "other": comments others wrote on the caller's
//                                   statuses and answers to the caller's comments anywhere; "owner":
//                                   the caller's comments on others' statuses and the caller's
//                                   answers. An answer carries the comment it answers as
//                                   `otherReviewContent` ("@writer(id):text").
// CommunityContacts/GetDynamicRemind  `remindType` "other": others' statuses that mention the
//                                   caller (in the text or `BeRemindUserId`); "owner": the caller's
//                                   statuses that mention someone. The status concerned is the
//                                   source of a repost.
// CommunityContacts/GetDynamicWatch   `watchType` "other": likes of the caller's statuses by others;
//                                   "owner": the caller's likes of others' statuses.
//
// Each pages newest first with `OperateType` "more", `CreateDateTime` (those at or before it; all
// when empty), `PageIndex` and `PageSize`, answering `timeFlag` now. An empty page, or a type that
// is neither "other" nor "owner", is refused with a `message`.
//
// GetMessageCount's mentions, comments and likes (communityMessageCounts) are the "other" entries
// of these lists after `lastOperateTime`.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "sandbox/BackendText.h"
#include "sandbox/CommunityWorld.h"
#include "sandbox/DemoData.h"
#include "sandbox/Paging.h"
#include "sandbox/RecordFields.h"

namespace sandbox {
namespace {

using fields::text;
using fields::textOrNumber;

// One entry of a list and when it happened.
struct MessageEntry {
    int64_t time = 0;
    nlohmann::json record;
};

std::string mentionToken(const Context& context, const std::string& id) {
    const auto member = communityMember(context, id);
    return "@" + (member ? member->name : id) + "(" + id + ")";
}

std::string entryTime(int64_t millis) {
    return localTimeText(millis, "%Y-%m-%d %H:%M");
}

// Puts the member's name and portrait under the keys given.
void putMember(const Context& context, nlohmann::json& record, const std::string& id, const char* idKey,
               const char* nameKey, const char* portraitKey) {
    const auto member = communityMember(context, id);
    record[idKey] = id;
    record[nameKey] = member ? member->name : id;
    record[portraitKey] = member ? member->portrait : "";
}

// --- Comments

bool mentionsUser(const nlohmann::json& status, const std::string& userId) {
    if (text(status, "DynamicConyent").find("(" + userId + ")") != std::string::npos) return true;
    const std::string reminded = "," + text(status, "BeRemindUserId") + ",";
    return reminded.find("," + userId + ",") != std::string::npos;
}

std::vector<MessageEntry> reviewEntries(const Context& context, bool others) {
    const std::string viewer = context.account->userId();
    std::vector<MessageEntry> entries;
    for (const nlohmann::json* status : communityStatusesSeen(context)) {
        const std::string owner = textOrNumber(*status, "UserId");
        const auto comments = communityCommentsOf(context, *status);
        std::map<long, const CommunityCommentEntry*> byId;
        for (const auto& comment : comments) byId[comment.id] = &comment;
        for (const auto& comment : comments) {
            auto answered = byId.find(comment.answers);
            const CommunityCommentEntry* answer = answered != byId.end() ? answered->second : nullptr;
            const bool mine = comment.userId == viewer;
            const bool listed = others ? !mine && (owner == viewer || (answer && answer->userId == viewer))
                                       : mine && (owner != viewer || answer);
            if (!listed) continue;
            nlohmann::json record = {{"reviewId", comment.id},
                                     {"createDateTime", entryTime(comment.time)},
                                     {"reviewContent", comment.content},
                                     {"otherReviewContent",
                                      answer ? mentionToken(context, answer->userId) + ":" + answer->content : ""},
                                     {"dynamicContent", communityStatusText(context, *status)},
                                     {"dynamicId", textOrNumber(*status, "ID")},
                                     {"dynamicType", textOrNumber(*status, "DynamicType")}};
            const std::string source = textOrNumber(*status, "Forwarding");
            record["sourceDynamicId"] = source.empty() ? textOrNumber(*status, "ID") : source;
            putMember(context, record, comment.userId, "fromUserId", "fromUserName", "fromUserHeadPath");
            putMember(context, record, owner, "dynamicOwerUserId", "dynamicOwnerName", "dynamicOwnerHeadPath");
            entries.push_back({comment.time, std::move(record)});
        }
    }
    return entries;
}

// --- Mentions

const nlohmann::json* statusById(const Context& context, const std::string& id) {
    if (id.empty()) return nullptr;
    for (const nlohmann::json* status : communityStatusesSeen(context))
        if (textOrNumber(*status, "ID") == id) return status;
    return nullptr;
}

// Whether the status mentions anyone but its author: a user id in parentheses after an "@".
bool mentionsOthers(const nlohmann::json& status) {
    if (!text(status, "BeRemindUserId").empty()) return true;
    static const std::regex mentioned(R"(@[^@]*?\((\d+)\))");
    const std::string content = text(status, "DynamicConyent");
    const std::string author = textOrNumber(status, "UserId");
    for (auto it = std::sregex_iterator(content.begin(), content.end(), mentioned); it != std::sregex_iterator(); ++it)
        if ((*it)[1].str() != author) return true;
    return false;
}

std::vector<MessageEntry> remindEntries(const Context& context, bool others) {
    const std::string viewer = context.account->userId();
    std::vector<MessageEntry> entries;
    for (const nlohmann::json* status : communityStatusesSeen(context)) {
        const std::string author = textOrNumber(*status, "UserId");
        const bool listed = others ? author != viewer && mentionsUser(*status, viewer)
                                   : author == viewer && mentionsOthers(*status);
        if (!listed) continue;
        const int64_t time = communityPostedAt(context.data, *status);
        const nlohmann::json* concerned = statusById(context, textOrNumber(*status, "Forwarding"));
        if (!concerned) concerned = status;
        nlohmann::json record = {{"createDateTime", entryTime(time)},
                                 {"gainedKnowledge", communityStatusText(context, *status)},
                                 {"dynamicId", textOrNumber(*concerned, "ID")},
                                 {"dynamicContent", communityStatusText(context, *concerned)}};
        putMember(context, record, author, "fromUserId", "fromUserName", "fromUserHeadPath");
        putMember(context, record, textOrNumber(*concerned, "UserId"), "dynamicOwerUserId", "dynamicOwerUserName",
                  "dynamicOwerUserHeadPath");
        entries.push_back({time, std::move(record)});
    }
    return entries;
}

// --- Likes

std::vector<MessageEntry> watchEntries(const Context& context, bool others) {
    const std::string viewer = context.account->userId();
    std::vector<MessageEntry> entries;
    for (const nlohmann::json* status : communityStatusesSeen(context)) {
        const std::string owner = textOrNumber(*status, "UserId");
        if (others != (owner == viewer)) continue;
        for (const auto& like : communityLikesOf(context, *status)) {
            if (others ? like.userId == viewer : like.userId != viewer) continue;
            nlohmann::json record = {{"createDateTime", entryTime(like.time)},
                                     {"dynamicContent", communityStatusText(context, *status)},
                                     {"dynamicId", textOrNumber(*status, "ID")}};
            putMember(context, record, like.userId, "fromUserId", "fromUserName", "fromUserHeadPath");
            putMember(context, record, owner, "dynamicOwerUserId", "dynamicOwerUserName", "dynamicOwerUserHeadPath");
            entries.push_back({like.time, std::move(record)});
        }
    }
    return entries;
}

// --- Paging

using EntriesOf = std::function<std::vector<MessageEntry>(const Context&, bool others)>;

constexpr PagePolicy kMessageListPaging{.anchor = PagePolicy::Anchor::AtOrBefore,
                                        .anchorBySecond = true,
                                        .largestPage = 10000,
                                        .refusesLargerPages = true};

nlohmann::json messagePage(const Context& context, const char* typeKey, const EntriesOf& entriesOf,
                           const char* emptyMessage) {
    const BackendRequest& request = context.request;
    const std::string type = request.valueOr(typeKey);
    if (type != "other" && type != "owner") return envelope("0", "类型参数有误");
    const AskedPage asked(request, kMessageListPaging);
    if (!asked.page) return envelope("0", asked.refusal);

    auto entries = entriesOf(context, type == "other");
    std::stable_sort(entries.begin(), entries.end(),
                     [](const MessageEntry& a, const MessageEntry& b) { return a.time > b.time; });
    nlohmann::json records = asked.page->cut(
        entries.size(), [&](std::size_t i) { return std::move(entries[i].record); },
        [&](std::size_t i) { return entries[i].time; });
    if (records.empty()) return envelope("0", emptyMessage);
    auto answer = envelope("1", "", std::move(records));
    answer["timeFlag"] = timeFlagText(context.data.clock.now());
    return answer;
}

// CommunityContacts/GetDynamicReview
nlohmann::json getDynamicReview(const Context& context) {
    return messagePage(context, "reviewType", reviewEntries, "暂时没有评论");
}

// CommunityContacts/GetDynamicRemind
nlohmann::json getDynamicRemind(const Context& context) {
    return messagePage(context, "remindType", remindEntries, "暂时没有提醒");
}

// CommunityContacts/GetDynamicWatch
nlohmann::json getDynamicWatch(const Context& context) {
    return messagePage(context, "watchType", watchEntries, "暂时没有点赞");
}

constexpr Endpoint kCommunityMessagesEndpoints[] = {
    {"CommunityContacts", "GetDynamicReview", Access::SignedIn, &getDynamicReview},
    {"CommunityContacts", "GetDynamicRemind", Access::SignedIn, &getDynamicRemind},
    {"CommunityContacts", "GetDynamicWatch", Access::SignedIn, &getDynamicWatch},
};

}  // namespace

CommunityMessageCounts communityMessageCounts(const Context& context, int64_t since) {
    auto newer = [since](const std::vector<MessageEntry>& entries) {
        // The visit is written to the second: so are the entries compared with it.
        return long(std::count_if(entries.begin(), entries.end(),
                                  [since](const MessageEntry& entry) { return entry.time / 1000 * 1000 > since; }));
    };
    return {newer(remindEntries(context, true)), newer(reviewEntries(context, true)),
            newer(watchEntries(context, true))};
}

EndpointTable communityMessagesEndpoints() {
    return kCommunityMessagesEndpoints;
}

}  // namespace sandbox
