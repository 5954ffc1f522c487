// The demo backend's position pages: one position's details with the caller's marks, and its
// comments with their up and down votes.
//
// GetPositionDetails joins the position of positions.json with its company of companies.json
// under the keys of the details record (the position's "Area" as `PostCity`, the company's
// contact as `Tel` and `Email`), and adds what the caller did: `IsApply` and `CollectType` from
// the marks the job search keeps, `IsAttention` from the companies the caller follows.
//
// Comments are kept per position, newest first. A position gets a few demo comments (none for
// some) when they are first asked: its id picks how many and whose, and they were written
// before the demo world started (DemoData::clock), the newest of them minutes before. The caller's own
// votes show as `IsLike` and `IsTread`; a user holds at most one vote per comment, so setting
// one kind takes the other back. Withdrawing a vote that is not there is refused.
//
// Dates are local time, as the app writes them on the same machine.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/RecordFields.h"
#include "sandbox/DemoData.h"

namespace sandbox {
namespace {

constexpr std::size_t kMaxCommentUnits = 140;

using fields::text;

// The element of files[file][key] whose `idKey` is id, else nullptr.
const nlohmann::json* findRecord(const Context& context, const char* file, const char* key, const char* idKey,
                                 const std::string& id) {
    auto found = context.data.files.find(file);
    if (id.empty() || found == context.data.files.end() || !found->second.is_object()) return nullptr;
    auto list = found->second.find(key);
    if (list == found->second.end() || !list->is_array()) return nullptr;
    for (const auto& record : *list) {
        if (record.is_object() && text(record, idKey) == id) return &record;
    }
    return nullptr;
}

bool hasMark(const std::map<std::string, std::vector<DemoData::PositionMark>>& marks,
             const std::string& userId, const std::string& positionId) {
    auto it = marks.find(userId);
    return it != marks.end() && std::any_of(it->second.begin(), it->second.end(),
                                            [&](const auto& mark) { return mark.positionId == positionId; });
}

// The length of a UTF-8 text in UTF-16 code units, as the app counts it.
std::size_t utf16Units(const std::string& value) {
    std::size_t units = 0;
    for (unsigned char byte : value) {
        if ((byte & 0xC0) == 0x80) continue;  // continuation byte
        units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// MemberContacts/GetPositionDetails: `PositionManagementId` names the position.
nlohmann::json positionDetails(const Context& context) {
    const std::string id = context.request.valueOr("PositionManagementId");
    const nlohmann::json* position = findRecord(context, "positions.json", "positions", "ID", id);
    const nlohmann::json* company = position ? findRecord(context, "companies.json", "companies", "CompanyId",
                                                          text(*position, "CompanyId"))
                                             : nullptr;
    if (!company) return envelope("0", "职位不存在或已下架");
    nlohmann::json details = *position;
    details.erase("JobClass");
    details.erase("DaysAgo");
    // What only the posting company sees of its position.
    for (const char* key : {"PublishedAt", "PostStatus", "DeliveryCount", "NewCount"}) details.erase(key);
    details.erase("Area");
    details["PostCity"] = text(*position, "Area");
    const auto needsCall = position->find("IsNeedCall");
    details["IsNeedCall"] =
        needsCall != position->end() && needsCall->is_boolean() && needsCall->get<bool>() ? 1 : 0;
    for (const char* key : {"CompanyName", "Address", "Tel", "CompanyType", "CompanySize", "Email",
                            "DisplayTag", "Website", "CompanyInformation"}) {
        details[key] = text(*company, key);
    }
    details["Path"] = text(*company, "CompanyUrl");
    details["PostEmail"] = text(*company, "Email");
    details["PostPhone"] = positionPhone(*position, company);
    // The company's own place when the position names none.
    for (const char* key : {"Latitude", "Longitude"}) {
        if (text(details, key).empty()) details[key] = text(*company, key);
    }
    const std::string userId = context.account->userId();
    details["IsApply"] = hasMark(context.data.appliedPositions, userId, id);
    details["CollectType"] = hasMark(context.data.collectedPositions, userId, id) ? 1 : 0;
    details["IsAttention"] = context.data.follows(userId, text(*company, "CompanyId"));
    details["ResumeStatus"] = 0;
    return envelope("1", "", nlohmann::json::array({details}));
}

// The demo commenters and what they say.
struct DemoCommenter {
    const char* userId;
    const char* name;
};
constexpr DemoCommenter kCommenters[] = {
    {"300101", "陈静"}, {"300102", "王磊"}, {"300103", "周小玲"}, {"300104", "刘洋"}, {"300105", "黄雅琪"},
};
constexpr const char* kDemoTexts[] = {
    "面试流程很快，HR回复也及时，推荐！", "工作环境不错，师傅带得很用心。",
    "请问这个岗位需要自带工具吗？",       "待遇和描述的一致，就是旺季会忙一些。",
    "去年在这里做过，团队氛围挺好的。",
};

std::vector<DemoData::PositionComment>& commentsOf(const Context& context, const std::string& positionId) {
    auto& all = context.data.positionComments;
    auto found = all.find(positionId);
    if (found != all.end()) return found->second;
    auto& comments = all[positionId];
    long number = 0;
    for (char c : positionId) number = c >= '0' && c <= '9' ? (number * 10 + (c - '0')) % 100000 : number;
    const int count = static_cast<int>(number % 4);
    for (int i = 0; i < count; ++i) {
        const DemoCommenter& who = kCommenters[(number + i) % std::size(kCommenters)];
        DemoData::PositionComment comment;
        comment.id = "c" + std::to_string(context.data.nextCommentId++);
        comment.userId = who.userId;
        comment.realName = who.name;
        comment.content = kDemoTexts[(number + 2 * i) % std::size(kDemoTexts)];
        // The newest one minutes before the start, the others days earlier.
        comment.time = context.data.clock.hoursBeforeStart(i == 0 ? 5.0 / 60 : 24.0 * i + 3);
        for (int v = 0; v < (number + i) % 3; ++v) comment.likes.insert(kCommenters[v].userId);
        if ((number + i) % 5 == 0) comment.treads.insert(kCommenters[4].userId);
        comments.push_back(std::move(comment));
    }
    return comments;
}

// A comment as `userId` reads it, with its writer's portrait as it is now.
nlohmann::json commentRecord(const Context& context, const DemoData::PositionComment& comment,
                             const std::string& userId) {
    return {{"ID", comment.id},
            {"IsLike", comment.likes.count(userId) != 0},
            {"IsTread", comment.treads.count(userId) != 0},
            {"LikeCount", comment.likes.size()},
            {"TreadCount", comment.treads.size()},
            {"Content", comment.content},
            {"UserId", comment.userId},
            {"HeadPath", portraitAddress(context, comment.userId)},
            {"RealName", comment.realName},
            {"CreateDateTime", localTimeText(comment.time)}};
}

// MemberContacts/GetPositionCommentInfo: `positionId` names the position; all its comments,
// newest first. A position without comments is refused, as an empty list is.
nlohmann::json positionCommentInfo(const Context& context) {
    const std::string id = context.request.valueOr("positionId");
    if (!findRecord(context, "positions.json", "positions", "ID", id))
        return envelope("0", "职位不存在或已下架");
    const auto& comments = commentsOf(context, id);
    if (comments.empty()) return envelope("0", "暂无评论");
    nlohmann::json list = nlohmann::json::array();
    for (const auto& comment : comments)
        list.push_back(commentRecord(context, comment, context.account->userId()));
    return envelope("1", "", list);
}

// MemberContacts/OperatePositionComment: `id` the comment, `type` "1" up or "2" down,
// `operateType` "1" set or "0" withdraw.
nlohmann::json operatePositionComment(const Context& context) {
    const std::string id = context.request.valueOr("id");
    const std::string type = context.request.valueOr("type");
    const std::string operateType = context.request.valueOr("operateType");
    if ((type != "1" && type != "2") || (operateType != "0" && operateType != "1"))
        return envelope("0", "参数错误");
    for (auto& [position, comments] : context.data.positionComments) {
        for (auto& comment : comments) {
            if (comment.id != id) continue;
            const std::string userId = context.account->userId();
            auto& mine = type == "1" ? comment.likes : comment.treads;
            auto& other = type == "1" ? comment.treads : comment.likes;
            if (operateType == "0") {
                if (mine.erase(userId) == 0) return envelope("0", "您还没有投过这一票");
                return envelope("1", "操作成功");
            }
            other.erase(userId);
            mine.insert(userId);
            return envelope("1", "操作成功");
        }
    }
    return envelope("0", "评论不存在");
}

// MemberContacts/AddPositionComment: `positionId` and `content` (1 to 140 UTF-16 units); the
// answer's last record is the stored comment.
nlohmann::json addPositionComment(const Context& context) {
    const std::string id = context.request.valueOr("positionId");
    const std::string content = context.request.valueOr("content");
    if (!findRecord(context, "positions.json", "positions", "ID", id))
        return envelope("0", "职位不存在或已下架");
    if (content.empty()) return envelope("0", "评论内容不能为空");
    if (utf16Units(content) > kMaxCommentUnits) return envelope("0", "评论不能超过140字");
    auto& comments = commentsOf(context, id);
    const nlohmann::json& record = context.account->record;
    DemoData::PositionComment comment;
    comment.id = "c" + std::to_string(context.data.nextCommentId++);
    comment.userId = context.account->userId();
    comment.realName = text(record, "LoginName");
    comment.content = content;
    comment.time = context.data.clock.now();
    comments.insert(comments.begin(), comment);
    return envelope("1", "评论成功",
                    nlohmann::json::array({commentRecord(context, comment, comment.userId)}));
}

constexpr Endpoint kPositionPagesEndpoints[] = {
    {"MemberContacts", "GetPositionDetails", Access::SignedIn, &positionDetails},
    {"MemberContacts", "GetPositionCommentInfo", Access::SignedIn, &positionCommentInfo},
    {"MemberContacts", "OperatePositionComment", Access::SignedIn, &operatePositionComment},
    {"MemberContacts", "AddPositionComment", Access::SignedIn, &addPositionComment},
};

}  // namespace

EndpointTable positionPagesEndpoints() {
    return kPositionPagesEndpoints;
}

}  // namespace sandbox
