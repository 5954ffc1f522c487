// The demo backend's IM-contacts world: users, friends, friend requests, groups and join
// requests, as the app's messaging screens ask for them.
//   contacts.json    {"users": [{"UserId", "UserName", "Signature", "Land", "LevelId"}],
//                    "friends": [[user id, user id]], "friendRequests": [{"From", "To",
//                    "Verification", "HoursAgo"}], "joinRequests": [{"UserId", "GroupId",
//                    "Verification", "HoursAgo"}]}; the users of accounts.json and community.json
//                    under the same ids and names, and more, with a "Phone" for the matching
//                    of address books (never given out).
//   chatgroups.json  {"groups": [{"GroupId", "GroupName", "Owner" (a user id), "Members": [user
//                    ids], "TotalCount", "Category", "Info", "Portrait" (a web file, optional),
//                    "Date"}]}; the messaging service's groups too. A group's owner may change
//                    its name, class, introduction and portrait, and dissolve it; the others
//                    leave it.
// A company of companies.json that chats without an account of its own is known by its
// CompanyName. Everyone's portrait is the one portraitAddress gives.
//
// Rules: only the addressee of a friend request answers it, and only a group's owner sees and
// answers its join requests. An accepted request makes friends or a member; an answered or
// cleared request goes. No answer carries a password or a phone number. Lists come in the order
// they grew (requests newest first), `pageSize` up to 10000 (the app asks whole lists as one page).
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "sandbox/BackendText.h"
#include "sandbox/DemoData.h"
#include "sandbox/Paging.h"
#include "sandbox/RecordFields.h"

namespace sandbox {

namespace {

constexpr const char* kContactsFile = "contacts.json";
constexpr const char* kGroupsFile = "chatgroups.json";
constexpr const char* kCompaniesFile = "companies.json";
constexpr const char* kOwnerPurview = "100";
constexpr const char* kMemberPurview = "0";
// `pageIndex` and `pageSize` (1 and 10 when absent, at most 10000), with `count` as text.
constexpr PagePolicy kContactsPaging{.lowerCamelPagingKeys = true,
                                     .pageSize = 10,
                                     .largestPage = 10000,
                                     .countKey = "count",
                                     .countAsText = true};

using Contacts = DemoData::ContactsState;

// The address of a demo portrait on the host the request came in on; "" when there is none.
std::string demoPortrait(const Context& context, const std::string& path) {
    return hasWebFile(context.data, path) ? webAddress(context.request, path) : std::string();
}

const Account* accountOf(const DemoData& data, const std::string& userId) {
    for (const auto& account : data.accounts)
        if (!userId.empty() && account.userId() == userId) return &account;
    return nullptr;
}

// The record of a data file's list whose id field holds the id; nullptr when there is none.
const nlohmann::json* findRecord(const DemoData& data, const char* fileName, const char* listKey,
                                 const char* idKey, const std::string& id) {
    auto file = data.files.find(fileName);
    if (file == data.files.end() || id.empty()) return nullptr;
    auto records = file->second.find(listKey);
    if (records == file->second.end() || !records->is_array()) return nullptr;
    for (const auto& record : *records) {
        if (record.is_object() && fields::textOrNumber(record, idKey) == id) return &record;
    }
    return nullptr;
}

const nlohmann::json* listOf(const DemoData& data, const char* fileName, const char* key) {
    auto file = data.files.find(fileName);
    if (file == data.files.end() || !file->second.is_object()) return nullptr;
    auto list = file->second.find(key);
    return list != file->second.end() && list->is_array() ? &*list : nullptr;
}

std::pair<std::string, std::string> friendshipKey(const std::string& a, const std::string& b) {
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

int64_t hoursBefore(const DemoData& data, const nlohmann::json& record) {
    return data.clock.hoursBeforeStart(fields::decimal(record, "HoursAgo"));
}

Contacts& contacts(DemoData& data) {
    Contacts& state = data.contacts;
    if (state.seeded) return state;
    state.seeded = true;
    if (const auto* groups = listOf(data, kGroupsFile, "groups")) {
        for (const auto& record : *groups) {
            if (!record.is_object()) continue;
            Contacts::Group group;
            group.id = fields::textOrNumber(record, "GroupId");
            group.name = fields::textOrNumber(record, "GroupName");
            group.owner = fields::textOrNumber(record, "Owner");
            if (auto members = record.find("Members"); members != record.end() && members->is_array())
                for (const auto& member : *members)
                    if (member.is_string()) group.members.push_back(member.get<std::string>());
            group.totalCount = fields::textOrNumber(record, "TotalCount");
            group.category = fields::textOrNumber(record, "Category");
            group.info = fields::textOrNumber(record, "Info");
            group.portrait = fields::textOrNumber(record, "Portrait");
            group.date = fields::textOrNumber(record, "Date");
            if (!group.id.empty()) state.groups.push_back(std::move(group));
        }
    }
    if (const auto* friends = listOf(data, kContactsFile, "friends")) {
        for (const auto& pair : *friends)
            if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
                state.friendships.insert(friendshipKey(pair[0].get<std::string>(), pair[1].get<std::string>()));
    }
    if (const auto* requests = listOf(data, kContactsFile, "friendRequests")) {
        for (const auto& record : *requests)
            if (record.is_object())
                state.friendRequests.push_back({fields::textOrNumber(record, "From"), fields::textOrNumber(record, "To"),
                                                fields::textOrNumber(record, "Verification"), hoursBefore(data, record)});
    }
    if (const auto* requests = listOf(data, kContactsFile, "joinRequests")) {
        for (const auto& record : *requests)
            if (record.is_object())
                state.joinRequests.push_back({fields::textOrNumber(record, "UserId"), fields::textOrNumber(record, "GroupId"),
                                              fields::textOrNumber(record, "Verification"), hoursBefore(data, record)});
    }
    return state;
}

Contacts::Group* findGroup(Contacts& state, const std::string& groupId) {
    for (auto& group : state.groups)
        if (!groupId.empty() && group.id == groupId) return &group;
    return nullptr;
}

bool isMember(const Contacts::Group& group, const std::string& userId) {
    return std::find(group.members.begin(), group.members.end(), userId) != group.members.end();
}

// A user's name: the account's, else contacts.json's, else the company's of that id; nullopt for
// nobody of the demo world.
std::optional<std::string> userName(const DemoData& data, const std::string& userId) {
    if (const Account* account = accountOf(data, userId)) return fields::textOrNumber(account->record, "LoginName");
    if (const nlohmann::json* profile = contactsProfile(data, userId)) return fields::textOrNumber(*profile, "UserName");
    if (const nlohmann::json* company = findRecord(data, kCompaniesFile, "companies", "CompanyId", userId))
        return fields::textOrNumber(*company, "CompanyName");
    return std::nullopt;
}

std::string groupPortrait(const Context& context, const Contacts::Group& group) {
    return group.uploadedPortrait.empty() ? demoPortrait(context, group.portrait) : group.uploadedPortrait;
}

nlohmann::json groupRow(const Context& context, const Contacts::Group& group) {
    const bool owner = group.owner == context.account->userId();
    return {{"GroupId", group.id},
            {"GroupName", group.name},
            {"Purview", owner ? kOwnerPurview : kMemberPurview},
            {"ItemCount", std::to_string(group.members.size())},
            {"TotalCount", group.totalCount},
            {"Category", group.category},
            {"Info", group.info},
            {"GroupHeadPath", groupPortrait(context, group)},
            {"CreateDateTime", group.date}};
}

// One page of rows, with `count`, all of them; a page past the end is an empty list.
nlohmann::json page(const Context& context, const std::vector<nlohmann::json>& rows) {
    const AskedPage asked(context.request, kContactsPaging);
    if (!asked.page) return envelope("0", asked.refusal);
    auto answer = envelope("1", "", asked.page->cut(rows));
    asked.page->answerCount(answer, rows.size());
    return answer;
}

// ---- Look-ups ----

// VexaroContacts/GetSingleUserInfo: clientUserId names the user; id, name, portrait, and the
// profile's signature, region and level.
nlohmann::json singleUserInfo(const Context& context) {
    const std::string& wanted = context.request.value("clientUserId");
    const auto name = userName(context.data, wanted);
    if (!name) return envelope("0", "该用户不存在");
    nlohmann::json row{
        {"UserId", wanted}, {"UserName", *name}, {"HeadPortraitPath", portraitAddress(context, wanted)}};
    if (const nlohmann::json* profile = contactsProfile(context.data, wanted)) {
        row["Signature"] = fields::textOrNumber(*profile, "Signature");
        row["Land"] = fields::textOrNumber(*profile, "Land");
        row["LevelId"] = fields::textOrNumber(*profile, "LevelId");
    }
    return envelope("1", "", nlohmann::json::array({row}));
}

// VexaroContacts/GetChatGroupInfo: groupId names the group; one row under GroupModel's keys,
// Purview "100" when the caller owns it, with what the details page shows besides: the members
// in joining order (GroupItems: UserId, UserName, Path), and the creator (its owner): CreateById,
// CreateByName and the portrait HeadPath.
nlohmann::json chatGroupInfo(const Context& context) {
    const Contacts::Group* group = findGroup(contacts(context.data), context.request.value("groupId"));
    if (!group) return envelope("0", "该群组不存在");
    nlohmann::json row = groupRow(context, *group);
    nlohmann::json items = nlohmann::json::array();
    for (const auto& member : group->members)
        items.push_back({{"UserId", member},
                         {"UserName", userName(context.data, member).value_or(member)},
                         {"Path", portraitAddress(context, member)}});
    row["GroupItems"] = std::move(items);
    row["CreateById"] = group->owner;
    row["CreateByName"] = userName(context.data, group->owner).value_or(group->owner);
    row["HeadPath"] = portraitAddress(context, group->owner);
    return envelope("1", "", nlohmann::json::array({std::move(row)}));
}

// ---- Groups and friends ----

// VexaroContacts/SyncVexaroChatGroup: the messaging service keeps the same groups as this world
// (both are seeded from chatgroups.json, and answers here change both), so nothing is left to
// synchronise.
nlohmann::json syncChatGroup(const Context&) {
    return envelope("1", "同步成功");
}

// VexaroContacts/GetMyChatGroup: the groups the caller is a member of, in file order.
nlohmann::json myChatGroups(const Context& context) {
    std::vector<nlohmann::json> rows;
    for (const auto& group : contacts(context.data).groups)
        if (isMember(group, context.account->userId())) rows.push_back(groupRow(context, group));
    return page(context, rows);
}

// VexaroContacts/GetMyGoodFriend: the caller's friends under UserModel's keys, by id; `name`, when given, keeps those whose name holds it.
nlohmann::json myFriends(const Context& context) {
    const std::string self = context.account->userId();
    const std::string filter = context.request.valueOr("name");
    std::vector<nlohmann::json> rows;
    for (const auto& [a, b] : contacts(context.data).friendships) {
        if (a != self && b != self) continue;
        const std::string other = a == self ? b : a;
        const std::string name = userName(context.data, other).value_or(other);
        if (!filter.empty() && name.find(filter) == std::string::npos) continue;
        rows.push_back(
            {{"FriendId", other}, {"FriendName", name}, {"FriendHeadPath", portraitAddress(context, other)}});
    }
    return page(context, rows);
}

// ---- Requests ----

std::vector<const Contacts::FriendRequest*> friendRequestsTo(Contacts& state, const std::string& userId) {
    std::vector<const Contacts::FriendRequest*> found;
    for (const auto& request : state.friendRequests)
        if (request.to == userId) found.push_back(&request);
    std::stable_sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->time > b->time; });
    return found;
}

std::vector<const Contacts::JoinRequest*> joinRequestsFor(Contacts& state, const std::string& ownerId) {
    std::vector<const Contacts::JoinRequest*> found;
    for (const auto& request : state.joinRequests) {
        const Contacts::Group* group = findGroup(state, request.groupId);
        if (group && group->owner == ownerId) found.push_back(&request);
    }
    std::stable_sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->time > b->time; });
    return found;
}

// VexaroContacts/GetVexaroMsgCount: the caller's pending friend and join requests, one row.
nlohmann::json msgCount(const Context& context) {
    auto& state = contacts(context.data);
    const size_t friends = friendRequestsTo(state, context.account->userId()).size();
    const size_t joins = joinRequestsFor(state, context.account->userId()).size();
    return envelope("1", "", nlohmann::json::array({{{"AddFriendCount", std::to_string(friends)},
                                                     {"JoinGroupCount", std::to_string(joins)},
                                                     {"MsgCount", std::to_string(friends + joins)}}}));
}

// VexaroContacts/GetGoodFriendsApplication: friend requests sent to the caller, newest first.
nlohmann::json friendApplications(const Context& context) {
    std::vector<nlohmann::json> rows;
    for (const auto* request : friendRequestsTo(contacts(context.data), context.account->userId()))
        rows.push_back({{"FromUserId", request->from},
                        {"FromUserName", userName(context.data, request->from).value_or(request->from)},
                        {"UserHeadPath", portraitAddress(context, request->from)},
                        {"Verification", request->verification},
                        {"CreateDateTime", timeFlagText(request->time)}});
    return page(context, rows);
}

// VexaroContacts/GetApplyForJoinGroupItems: requests to join the groups the caller owns.
nlohmann::json joinApplications(const Context& context) {
    auto& state = contacts(context.data);
    std::vector<nlohmann::json> rows;
    for (const auto* request : joinRequestsFor(state, context.account->userId()))
        rows.push_back({{"UserId", request->userId},
                        {"UserName", userName(context.data, request->userId).value_or(request->userId)},
                        {"UserHeadPath", portraitAddress(context, request->userId)},
                        {"GroupId", request->groupId},
                        {"GroupName", findGroup(state, request->groupId)->name},
                        {"Verification", request->verification},
                        {"CreateDateTime", timeFlagText(request->time)}});
    return page(context, rows);
}

// The decision of an answer: "1" accept, "0" reject; nullopt for anything else.
std::optional<bool> decision(const Context& context) {
    const std::string& pass = context.request.value("isPass");
    if (pass == "1") return true;
    if (pass == "0") return false;
    return std::nullopt;
}

// VexaroContacts/CheckGoodFriendsApplication: the addressee accepts or rejects fromUserId's
// request.
nlohmann::json checkFriendApplication(const Context& context) {
    const auto pass = decision(context);
    if (!pass) return envelope("0", "操作类型有误");
    const std::string self = context.account->userId();
    const std::string& from = context.request.value("fromUserId");
    auto& requests = contacts(context.data).friendRequests;
    const auto before = requests.size();
    std::erase_if(requests, [&](const auto& request) { return request.from == from && request.to == self; });
    if (requests.size() == before) return envelope("0", "该好友申请不存在或已处理");
    if (*pass) context.data.contacts.friendships.insert(friendshipKey(self, from));
    return envelope("1", *pass ? "已添加为好友" : "已拒绝");
}

// VexaroContacts/CheckJoinVexaroGroup: the group's owner accepts or rejects applyUserId's request.
nlohmann::json checkJoinApplication(const Context& context) {
    const auto pass = decision(context);
    if (!pass) return envelope("0", "操作类型有误");
    auto& state = contacts(context.data);
    Contacts::Group* group = findGroup(state, context.request.value("groupId"));
    if (!group) return envelope("0", "该群组不存在");
    if (group->owner != context.account->userId()) return envelope("0", "只有群主可以审核入群申请");
    const std::string& applicant = context.request.value("applyUserId");
    const auto before = state.joinRequests.size();
    std::erase_if(state.joinRequests,
                  [&](const auto& request) { return request.userId == applicant && request.groupId == group->id; });
    if (state.joinRequests.size() == before) return envelope("0", "该入群申请不存在或已处理");
    if (*pass && !isMember(*group, applicant)) {
        if (static_cast<long>(group->members.size()) >= std::atol(group->totalCount.c_str()) && !group->totalCount.empty())
            return envelope("0", "群成员已满");
        group->members.push_back(applicant);
        if (context.data.groupChanged) context.data.groupChanged(group->id, group->name, group->members);
    }
    return envelope("1", *pass ? "已同意入群" : "已拒绝");
}

// VexaroContacts/ClearGoodFriendsApplication: every friend request to the caller goes; with
// none there is nothing to clear, which is refused.
nlohmann::json clearFriendApplications(const Context& context) {
    const std::string self = context.account->userId();
    const auto removed =
        std::erase_if(contacts(context.data).friendRequests, [&](const auto& request) { return request.to == self; });
    return removed ? envelope("1", "已清空") : envelope("0", "没有需要清空的申请");
}

// VexaroContacts/ClearJoinVexaroGroup: every request to join the caller's groups goes.
nlohmann::json clearJoinApplications(const Context& context) {
    auto& state = contacts(context.data);
    const std::string self = context.account->userId();
    const auto removed = std::erase_if(state.joinRequests, [&](const auto& request) {
        const Contacts::Group* group = findGroup(state, request.groupId);
        return group && group->owner == self;
    });
    return removed ? envelope("1", "已清空") : envelope("0", "没有需要清空的申请");
}

// ---- Finding people: by name, by phone number; asking them as friends ----

// Users others may find: every profile of contacts.json, in file order.
std::vector<std::string> findableUsers(const DemoData& data) {
    std::vector<std::string> ids;
    if (const auto* users = listOf(data, kContactsFile, "users"))
        for (const auto& user : *users)
            if (user.is_object() && !fields::textOrNumber(user, "UserId").empty())
                ids.push_back(fields::textOrNumber(user, "UserId"));
    return ids;
}

bool areFriends(DemoData& data, const std::string& a, const std::string& b) {
    return contacts(data).friendships.count(friendshipKey(a, b)) > 0;
}

// VexaroContacts/GetNoMyGoodFriend: the findable users who are neither the caller nor the
// caller's friends and whose name holds `name` (every one for an empty name), paged with
// `count`. The simplest search that shows the feature: a plain substring of the name.
nlohmann::json notMyFriends(const Context& context) {
    const std::string self = context.account->userId();
    const std::string filter = context.request.valueOr("name");
    std::vector<nlohmann::json> rows;
    for (const auto& id : findableUsers(context.data)) {
        if (id == self || areFriends(context.data, self, id)) continue;
        const std::string name = userName(context.data, id).value_or(id);
        if (!filter.empty() && name.find(filter) == std::string::npos) continue;
        const nlohmann::json* profile = contactsProfile(context.data, id);
        rows.push_back({{"FriendId", id},
                        {"FriendName", name},
                        {"FriendHeadPath", portraitAddress(context, id)},
                        {"Signature", profile ? fields::textOrNumber(*profile, "Signature") : ""}});
    }
    return page(context, rows);
}

// VexaroContacts/AddGoodFriend: a friend request from the caller to beAddedUserId with the
// `verification` (may be empty). Refused for oneself, nobody, a friend and a request that
// already waits.
nlohmann::json addGoodFriend(const Context& context) {
    const std::string self = context.account->userId();
    const std::string& wanted = context.request.value("beAddedUserId");
    if (wanted.empty() || !userName(context.data, wanted)) return envelope("0", "该用户不存在");
    if (wanted == self) return envelope("0", "不能添加自己为好友");
    if (areFriends(context.data, self, wanted)) return envelope("0", "你们已经是好友了");
    auto& requests = contacts(context.data).friendRequests;
    if (std::any_of(requests.begin(), requests.end(),
                    [&](const auto& request) { return request.from == self && request.to == wanted; }))
        return envelope("0", "好友申请已发出,请等待对方验证");
    requests.push_back({self, wanted, context.request.valueOr("verification"), context.data.clock.now()});
    return envelope("1", "申请已发出");
}

// The phone numbers of the demo world's users: the accounts' and the contacts profiles'.
std::map<std::string, std::string> usersByPhone(const DemoData& data) {
    std::map<std::string, std::string> users;
    for (const auto& account : data.accounts) {
        const std::string phone = fields::textOrNumber(account.record, "Phone");
        if (!phone.empty()) users.emplace(phone, account.userId());
    }
    if (const auto* profiles = listOf(data, kContactsFile, "users"))
        for (const auto& profile : *profiles)
            if (profile.is_object() && !fields::textOrNumber(profile, "Phone").empty())
                users.emplace(fields::textOrNumber(profile, "Phone"),
                              fields::textOrNumber(profile, "UserId"));
    return users;
}

// The most numbers one match takes; an address book is far smaller.
constexpr std::size_t kMostNumbers = 20000;

// HomeContacts/SyncMobilePhoneNumbers: `strPhone`, numbers joined by ",", matched against the
// users' phones exactly; the users found, friends too, in the order their numbers came, each
// once and never the caller, paged with `count`. A row carries the number the caller sent,
// none other. The numbers are neither kept nor written anywhere.
nlohmann::json syncMobilePhoneNumbers(const Context& context) {
    const std::string self = context.account->userId();
    const auto phones = usersByPhone(context.data);
    const std::string& sent = context.request.value("strPhone");
    std::vector<nlohmann::json> rows;
    std::set<std::string> found;
    std::size_t numbers = 0;
    for (std::size_t start = 0; start <= sent.size() && !sent.empty();) {
        const std::size_t comma = std::min(sent.find(',', start), sent.size());
        const std::string number = sent.substr(start, comma - start);
        start = comma + 1;
        if (++numbers > kMostNumbers) return envelope("0", "号码过多");
        const auto user = phones.find(number);
        if (user == phones.end() || user->second == self || !found.insert(user->second).second) continue;
        rows.push_back({{"UserId", user->second},
                        {"FriendId", user->second},
                        {"UserName", userName(context.data, user->second).value_or(user->second)},
                        {"Phone", number},
                        {"UserHeadPath", portraitAddress(context, user->second)}});
    }
    return page(context, rows);
}

// ---- Finding groups and asking to join them ----

// VexaroContacts/GetMyNoJoinChatGroup: the groups the caller is not a member of whose name holds
// `groupName` (every one for an empty name), in file order, paged with `count` and the time of
// the answer as `timeFlag`.
nlohmann::json notMyChatGroups(const Context& context) {
    const std::string self = context.account->userId();
    const std::string filter = context.request.valueOr("groupName");
    std::vector<nlohmann::json> rows;
    for (const auto& group : contacts(context.data).groups) {
        if (isMember(group, self)) continue;
        if (!filter.empty() && group.name.find(filter) == std::string::npos) continue;
        rows.push_back(groupRow(context, group));
    }
    auto answer = page(context, rows);
    answer["timeFlag"] = timeFlagText(context.data.clock.now());
    return answer;
}

// VexaroContacts/JoinVexaroGroup: the caller asks the owner of `groupId` to be let in, with the
// `verification` (may be empty). Refused for no group, a member and a request that already waits.
nlohmann::json joinGroup(const Context& context) {
    const std::string self = context.account->userId();
    auto& state = contacts(context.data);
    const std::string& groupId = context.request.value("groupId");
    const Contacts::Group* group = findGroup(state, groupId);
    if (!group) return envelope("0", "该群不存在");
    if (isMember(*group, self)) return envelope("0", "您已是该群成员");
    if (std::any_of(state.joinRequests.begin(), state.joinRequests.end(), [&](const auto& request) {
            return request.userId == self && request.groupId == groupId;
        }))
        return envelope("0", "已申请加入该群,请等待群主验证");
    state.joinRequests.push_back(
        {self, groupId, context.request.valueOr("verification"), context.data.clock.now()});
    return envelope("1", "申请已发出");
}

// VexaroContacts/GetMyFriendForJoinGroup: the caller's friends who are not in `groupId` yet,
// under UserModel's keys, paged with `count`.
nlohmann::json friendsForGroup(const Context& context) {
    const std::string self = context.account->userId();
    auto& state = contacts(context.data);
    const Contacts::Group* group = findGroup(state, context.request.value("groupId"));
    if (!group) return envelope("0", "该群组不存在");
    std::vector<nlohmann::json> rows;
    for (const auto& [a, b] : state.friendships) {
        if (a != self && b != self) continue;
        const std::string other = a == self ? b : a;
        if (isMember(*group, other)) continue;
        const nlohmann::json* profile = contactsProfile(context.data, other);
        rows.push_back({{"FriendId", other},
                        {"FriendName", userName(context.data, other).value_or(other)},
                        {"FriendHeadPath", portraitAddress(context, other)},
                        {"Signature", profile ? fields::textOrNumber(*profile, "Signature") : ""}});
    }
    return page(context, rows);
}

// VexaroContacts/LordAddGroupItems: the owner of `groupId` adds the friends `beAddedUserId`
// (ids joined by ","). Only the owner adds; every id must be a friend of the owner's not in the
// group yet, and the group must have room for all of them, else nothing changes.
nlohmann::json addToGroup(const Context& context) {
    const std::string self = context.account->userId();
    auto& state = contacts(context.data);
    Contacts::Group* group = findGroup(state, context.request.value("groupId"));
    if (!group) return envelope("0", "该群组不存在");
    if (group->owner != self) return envelope("0", "只有群主可以邀请好友入群");
    std::vector<std::string> added;
    const std::string& ids = context.request.value("beAddedUserId");
    for (std::size_t start = 0; start < ids.size();) {
        const std::size_t comma = std::min(ids.find(',', start), ids.size());
        const std::string id = ids.substr(start, comma - start);
        start = comma + 1;
        if (id.empty() || !areFriends(context.data, self, id)) return envelope("0", "只能邀请您的好友");
        if (isMember(*group, id) || std::find(added.begin(), added.end(), id) != added.end())
            return envelope("0", "该好友已在群中");
        added.push_back(id);
    }
    if (added.empty()) return envelope("0", "请先选择好友");
    if (!group->totalCount.empty() &&
        static_cast<long>(group->members.size() + added.size()) > std::atol(group->totalCount.c_str()))
        return envelope("0", "群成员已满");
    group->members.insert(group->members.end(), added.begin(), added.end());
    if (context.data.groupChanged) context.data.groupChanged(group->id, group->name, group->members);
    return envelope("1", "操作成功");
}

// VexaroContacts/CreateVexaroGroup: a group of the caller's named `groupName` (not empty), of
// class `category` (chosen, not the chooser's placeholder), with `info`; the caller owns it and
// is its only member, and the messaging service learns of it as of every change.
nlohmann::json createGroup(const Context& context) {
    const std::string name = context.request.valueOr("groupName");
    const std::string category = context.request.valueOr("category");
    if (name.empty()) return envelope("0", "群名称不能为空");
    if (category.empty() || category == "未选择") return envelope("0", "请选择群类别");
    auto& state = contacts(context.data);
    const std::string owner = context.account->userId();
    Contacts::Group group;
    group.id = "chatgroup-new-" + std::to_string(++state.createdGroups);
    group.name = name;
    group.owner = owner;
    group.members = {owner};
    group.totalCount = "200";
    group.category = category;
    group.info = context.request.valueOr("info");
    group.date = timeFlagText(context.data.clock.now());
    state.groups.push_back(std::move(group));
    const auto& created = state.groups.back();
    if (context.data.groupChanged) context.data.groupChanged(created.id, created.name, created.members);
    return envelope("1", "创建成功");
}

// ---- A group's details: its owner's changes, leaving and dissolving ----
// Only the owner renames, reclassifies, describes, gives a portrait to and dissolves a group; a
// member other than the owner leaves it (the owner dissolves it instead). The messaging service
// keeps the same name and members (groupChanged): a dissolved group has nobody left in it.

// The group of the request's `groupId` when the caller owns it; else nullptr and the refusal.
Contacts::Group* ownedGroup(const Context& context, const char* notOwner, nlohmann::json& refusal) {
    Contacts::Group* group = findGroup(contacts(context.data), context.request.value("groupId"));
    if (!group)
        refusal = envelope("0", "该群组不存在");
    else if (group->owner != context.account->userId())
        refusal = envelope("0", notOwner);
    return refusal.is_null() ? group : nullptr;
}

void tellMessaging(const Context& context, const Contacts::Group& group,
                   const std::vector<std::string>& members) {
    if (context.data.groupChanged) context.data.groupChanged(group.id, group.name, members);
}

// VexaroContacts/RefreshVexaroGroup: `newGroupName`, `category` and `info` replace the group's
// as they come (the page sends its fields unchecked).
nlohmann::json refreshGroup(const Context& context) {
    nlohmann::json refusal;
    Contacts::Group* group = ownedGroup(context, "只有群主可以修改群资料", refusal);
    if (!group) return refusal;
    group->name = context.request.valueOr("newGroupName");
    group->category = context.request.valueOr("category");
    group->info = context.request.valueOr("info");
    tellMessaging(context, *group, group->members);
    return envelope("1", "修改成功");
}

// VexaroContacts/UpdateHeadPortraitV2: the JPEG part "image" becomes the group's portrait, kept
// and served as the accounts' portraits are; its address is the answer's HeadPortraitPath.
nlohmann::json groupHeadPortrait(const Context& context) {
    nlohmann::json refusal;
    Contacts::Group* group = ownedGroup(context, "只有群主可以修改群头像", refusal);
    if (!group) return refusal;
    const auto address = storeUploadedPortrait(context, "group-" + group->id, refusal);
    if (!address) return refusal;
    group->uploadedPortrait = *address;
    nlohmann::json answer = envelope("1", "上传成功");
    answer["HeadPortraitPath"] = *address;
    return answer;
}

// VexaroContacts/QuitVexaroGroup: the caller, a member but not the owner, leaves `groupId`.
nlohmann::json quitGroup(const Context& context) {
    Contacts::Group* group = findGroup(contacts(context.data), context.request.value("groupId"));
    const std::string self = context.account->userId();
    if (!group) return envelope("0", "该群组不存在");
    if (!isMember(*group, self)) return envelope("0", "您不在该群中");
    if (group->owner == self) return envelope("0", "群主不能退出群,请解散该群");
    std::erase(group->members, self);
    tellMessaging(context, *group, group->members);
    return envelope("1", "退出成功");
}

// VexaroContacts/DismissVexaroGroup: the owner's group goes, with the requests to join it.
nlohmann::json dismissGroup(const Context& context) {
    nlohmann::json refusal;
    Contacts::Group* group = ownedGroup(context, "只有群主可以解散该群", refusal);
    if (!group) return refusal;
    auto& state = contacts(context.data);
    const Contacts::Group gone = *group;
    std::erase_if(state.groups, [&](const Contacts::Group& each) { return each.id == gone.id; });
    std::erase_if(state.joinRequests,
                  [&](const Contacts::JoinRequest& request) { return request.groupId == gone.id; });
    tellMessaging(context, gone, {});
    return envelope("1", "解散成功");
}

// ---- A group's members and their removal ----

// VexaroContacts/GetChatGroupItems: the members of `groupId` in the order they joined, with
// `count`.
nlohmann::json groupMemberItems(const Context& context) {
    const Contacts::Group* group = findGroup(contacts(context.data), context.request.value("groupId"));
    if (!group) return envelope("0", "该群组不存在");
    std::vector<nlohmann::json> rows;
    for (const auto& member : group->members)
        rows.push_back({{"UserId", member},
                        {"UserName", userName(context.data, member).value_or(member)},
                        {"HeadPath", portraitAddress(context, member)}});
    return page(context, rows);
}

// VexaroContacts/KickChatGroupItem: the owner of `groupId` removes the member `kickUserId`.
// Only the owner removes, never the owner, and only a member; the messaging service learns of
// the group's new members.
nlohmann::json kickGroupMember(const Context& context) {
    nlohmann::json refusal;
    Contacts::Group* group = ownedGroup(context, "只有群主可以踢出群成员", refusal);
    if (!group) return refusal;
    const std::string& kicked = context.request.value("kickUserId");
    if (kicked == group->owner) return envelope("0", "不能踢出群主");
    if (!isMember(*group, kicked)) return envelope("0", "该用户不是群成员");
    std::erase(group->members, kicked);
    tellMessaging(context, *group, group->members);
    return envelope("1", "操作成功");
}

constexpr Endpoint kMessagingContactsEndpoints[] = {
    {"VexaroContacts", "CreateVexaroGroup", Access::SignedIn, &createGroup},
    {"VexaroContacts", "GetSingleUserInfo", Access::SignedIn, &singleUserInfo},
    {"VexaroContacts", "GetChatGroupInfo", Access::SignedIn, &chatGroupInfo},
    {"VexaroContacts", "SyncVexaroChatGroup", Access::SignedIn, &syncChatGroup},
    {"VexaroContacts", "GetMyChatGroup", Access::SignedIn, &myChatGroups},
    {"VexaroContacts", "GetMyGoodFriend", Access::SignedIn, &myFriends},
    {"VexaroContacts", "GetVexaroMsgCount", Access::SignedIn, &msgCount},
    {"VexaroContacts", "GetGoodFriendsApplication", Access::SignedIn, &friendApplications},
    {"VexaroContacts", "GetApplyForJoinGroupItems", Access::SignedIn, &joinApplications},
    {"VexaroContacts", "CheckGoodFriendsApplication", Access::SignedIn, &checkFriendApplication},
    {"VexaroContacts", "CheckJoinVexaroGroup", Access::SignedIn, &checkJoinApplication},
    {"VexaroContacts", "ClearGoodFriendsApplication", Access::SignedIn, &clearFriendApplications},
    {"VexaroContacts", "ClearJoinVexaroGroup", Access::SignedIn, &clearJoinApplications},
    {"VexaroContacts", "GetNoMyGoodFriend", Access::SignedIn, &notMyFriends},
    {"VexaroContacts", "AddGoodFriend", Access::SignedIn, &addGoodFriend},
    {"HomeContacts", "SyncMobilePhoneNumbers", Access::SignedIn, &syncMobilePhoneNumbers},
    {"VexaroContacts", "GetMyNoJoinChatGroup", Access::SignedIn, &notMyChatGroups},
    {"VexaroContacts", "JoinVexaroGroup", Access::SignedIn, &joinGroup},
    {"VexaroContacts", "GetMyFriendForJoinGroup", Access::SignedIn, &friendsForGroup},
    {"VexaroContacts", "LordAddGroupItems", Access::SignedIn, &addToGroup},
    // A group's details.
    {"VexaroContacts", "RefreshVexaroGroup", Access::SignedIn, &refreshGroup},
    {"VexaroContacts", "UpdateHeadPortraitV2", Access::SignedIn, &groupHeadPortrait},
    {"VexaroContacts", "QuitVexaroGroup", Access::SignedIn, &quitGroup},
    {"VexaroContacts", "DismissVexaroGroup", Access::SignedIn, &dismissGroup},
    // A group's members and their removal.
    {"VexaroContacts", "GetChatGroupItems", Access::SignedIn, &groupMemberItems},
    {"VexaroContacts", "KickChatGroupItem", Access::SignedIn, &kickGroupMember},
};

}  // namespace

const nlohmann::json* contactsProfile(const DemoData& data, const std::string& userId) {
    return findRecord(data, kContactsFile, "users", "UserId", userId);
}

void endFriendship(DemoData& data, const std::string& userId, const std::string& otherId) {
    contacts(data).friendships.erase(friendshipKey(userId, otherId));
}

EndpointTable messagingContactsEndpoints() {
    return kMessagingContactsEndpoints;
}

}  // namespace sandbox
