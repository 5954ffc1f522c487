/*
 * Keeps groups, discussions and chatrooms in one map and answers the client's queries about them.
 * A query goes from its route to answerWith, which looks the topic up in the handlers table,
 * requires a user in the session, takes the state's lock and runs the handler. Handlers and the
 * methods of State therefore take no lock themselves and must run under it. The public methods
 * that seed, script or inspect the state take the same lock, so they may be called while queries
 * are being served.
 */
#include "sandbox/GroupService.h"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "sandbox/Clock.h"
#include "sandbox/ImPacketCodec.h"
#include "sandbox/payloads.pb.h"

namespace sandbox {
namespace {

using Reply = MessagingServer::QueryReply;

constexpr int kMembersInDiscussionInfo = 10;
// Member order of a chatroom query: none, earliest joiners first (1), latest joiners first.
constexpr int kNoMembers = 0, kLatestFirst = 2;

struct Member {
    std::string userId;
    int64_t joined = 0;  // ms since 1970
};

// A group, discussion or chatroom.
struct Target {
    std::string name;
    std::string admin;   // discussions: the creator, or who took over
    int32_t closed = 0;  // discussions: 1 when only the admin may invite
    // In join order, earliest first, because join only appends; queryChatroom, discussionInfo and
    // quitDiscussion rely on it.
    std::vector<Member> members;

    [[nodiscard]] bool has(const std::string& userId) const {
        return std::any_of(members.begin(), members.end(),
                           [&](const Member& m) { return m.userId == userId; });
    }
    // False when the user was not in.
    bool remove(const std::string& userId) {
        return std::erase_if(members, [&](const Member& m) { return m.userId == userId; }) > 0;
    }
};

using Key = std::pair<int, std::string>;

Reply status(uint16_t code) {
    Reply reply;
    reply.status = code;
    return reply;
}

Reply withPayload(const google::protobuf::Message& message) {
    Reply reply;
    reply.payload = message.SerializeAsString();
    return reply;
}

template <typename Message>
bool parse(const ImRequest& request, Message& message) {
    return message.ParseFromString(request.payload);
}

}  // namespace

struct GroupService::State {
    explicit State(Limits limits) : limits(limits) {}

    const Limits limits;
    mutable std::mutex lock;
    std::map<Key, Target> targets;
    uint32_t discussionCounter = 0;
    std::size_t groupSyncs = 0;
    uint16_t groupSyncRefusal = 0;
    uint16_t chatroomJoinRefusal = 0;
    // Join times strictly increase, so that a chatroom's join order is never ambiguous.
    IncreasingClock joinClock;

    // The rest run under the lock.

    Target* find(int type, const std::string& id) {
        // std::map does not move its elements, so the pointer stays valid while other targets are
        // added; only erasing this target ends it.
        auto found = targets.find({type, id});
        return found == targets.end() ? nullptr : &found->second;
    }

    // The target, created empty when there is room; null when the limit is reached.
    Target* findOrCreate(int type, const std::string& id, const std::string& name) {
        // A target that exists is returned even at the limit, and keeps its name. The limit counts
        // groups, discussions and chatrooms together.
        if (Target* target = find(type, id)) return target;
        if (targets.size() >= limits.targets) return nullptr;
        Target& created = targets[{type, id}];
        created.name = name;
        return &created;
    }

    // Adds the user unless already in; false when the target is full.
    bool join(Target& target, const std::string& userId) {
        // Joining again succeeds even when the target is full, and keeps the first join time.
        if (target.has(userId)) return true;
        if (target.members.size() >= limits.membersPerTarget) return false;
        target.members.push_back({userId, joinClock.next()});
        return true;
    }

    std::vector<std::string> groupsOf(const std::string& userId) const {
        std::vector<std::string> ids;
        for (const auto& [key, target] : targets)
            if (key.first == kGroup && target.has(userId)) ids.push_back(key.second);
        return ids;  // ascending: the map is ordered by id within a type
    }
};

namespace {

using GroupState = GroupService::State;

// "uGcmpr": result 0 when the client's digest of its group list is the server's, else 1.
Reply compareGroups(GroupState& state, const std::string& user, const ImRequest& request) {
    vexaro::GetUserInfoOutput digest;
    if (!parse(request, digest)) return status(GroupService::kBadPayload);
    std::string ids;
    // The ids are put together without a separator and in string order, so groups "7" and "12"
    // give "127"; the client must build its digest the same way to get 0.
    for (const auto& id : state.groupsOf(user)) ids += id;
    vexaro::GroupHashOutput answer;
    answer.set_result(md5Hex(ids) == digest.username() ? 0 : 1);
    return withPayload(answer);
}

// "pGrps": the user is in exactly the listed groups from now on; listed names replace the
// server's.
Reply replaceGroups(GroupState& state, const std::string& user, const ImRequest& request) {
    // Counted before anything is checked, so refused and malformed lists count too.
    ++state.groupSyncs;
    if (state.groupSyncRefusal != 0) return status(state.groupSyncRefusal);
    vexaro::GroupInput list;
    if (!parse(request, list)) return status(GroupService::kBadPayload);
    std::map<std::string, std::string> listed;
    for (const auto& group : list.groupinfo()) {
        if (group.userid().empty()) return status(GroupService::kBadPayload);
        // An id listed twice counts once, with the later name.
        listed[group.userid()] = group.username();
    }
    size_t missing = 0;
    for (const auto& [id, name] : listed)
        if (state.find(GroupService::kGroup, id) == nullptr) ++missing;
    // Checked before any change, so a list that does not fit leaves the memberships as they were.
    // With a limit of 10 and 9 targets, a list with two new groups comes to 11 and is refused.
    // This check is also why findOrCreate below cannot return null.
    if (state.targets.size() + missing > state.limits.targets) return status(GroupService::kFull);
    // groupsOf returns its own list, so removing the user does not disturb the loop, and find
    // cannot be null for ids just read under the same lock. An empty list takes the user out of
    // every group; the groups themselves stay.
    for (const auto& id : state.groupsOf(user))
        if (listed.count(id) == 0) state.find(GroupService::kGroup, id)->remove(user);
    uint16_t result = 0;
    for (const auto& [id, name] : listed) {
        Target* group = state.findOrCreate(GroupService::kGroup, id, name);
        if (!name.empty()) group->name = name;
        // A full group does not stop the loop: the others are still joined, and kFull tells that
        // at least one was not.
        if (!state.join(*group, user)) result = GroupService::kFull;
    }
    return status(result);
}

Reply joinGroup(GroupState& state, const std::string& user, const ImRequest& request) {
    vexaro::GroupInput ignored;
    if (!parse(request, ignored)) return status(GroupService::kBadPayload);
    if (request.targetId.empty()) return status(GroupService::kUnknownTarget);
    // A group that does not exist yet is created with an empty name, which a later "pGrps" can
    // fill in.
    Target* group = state.findOrCreate(GroupService::kGroup, request.targetId, "");
    if (group == nullptr || !state.join(*group, user)) return status(GroupService::kFull);
    return status(0);
}

Reply quitGroup(GroupState& state, const std::string& user, const ImRequest& request) {
    Target* group = state.find(GroupService::kGroup, request.targetId);
    if (group == nullptr) return status(GroupService::kUnknownTarget);
    // Leaving a group the user is not in also gives 0. A group left without members stays and
    // still counts towards limits.targets.
    group->remove(user);
    return status(0);
}

// "joinChrm" creates a chatroom that does not exist yet; "joinChrmR" only joins one that does.
Reply joinChatroom(GroupState& state, const std::string& user, const ImRequest& request, bool mustExist) {
    vexaro::ChannelInfosInput ignored;
    if (!parse(request, ignored)) return status(GroupService::kBadPayload);
    if (request.targetId.empty()) return status(GroupService::kUnknownTarget);
    Target* chatroom = state.find(GroupService::kChatroom, request.targetId);
    if (chatroom == nullptr && mustExist) return status(GroupService::kUnknownTarget);
    // A chatroom created by joining has its id for a name.
    if (chatroom == nullptr)
        chatroom = state.findOrCreate(GroupService::kChatroom, request.targetId, request.targetId);
    if (chatroom == nullptr || !state.join(*chatroom, user)) return status(GroupService::kFull);
    return status(0);
}

Reply quitChatroom(GroupState& state, const std::string& user, const ImRequest& request) {
    vexaro::ChannelInfosInput ignored;
    if (!parse(request, ignored)) return status(GroupService::kBadPayload);
    Target* chatroom = state.find(GroupService::kChatroom, request.targetId);
    if (chatroom == nullptr) return status(GroupService::kUnknownTarget);
    // The chatroom stays even without members, so "joinChrmR" still finds it.
    chatroom->remove(user);
    return status(0);
}

// "queryChrmI": the member total and, for a count above 0 in order 1 or 2, that many members
// with their join times.
Reply queryChatroom(GroupState& state, const std::string&, const ImRequest& request) {
    vexaro::ChannelInfosInput query;
    if (!parse(request, query)) return status(GroupService::kBadPayload);
    const int count = query.page();
    const int order = query.number();
    // A negative count has to stop here, because the cast to size_t below would turn it into a
    // huge one.
    if (count < 0 || order < kNoMembers || order > kLatestFirst) return status(GroupService::kBadPayload);
    Target* chatroom = state.find(GroupService::kChatroom, request.targetId);
    if (chatroom == nullptr) return status(GroupService::kUnknownTarget);
    vexaro::QueryChatroomInfoOutput answer;
    answer.set_usertotalnums(static_cast<int32_t>(chatroom->members.size()));
    if (order != kNoMembers) {
        // Works on a copy, so that reversing leaves the stored order alone. For members A, B, C
        // and a count of 2, order 1 gives A, B and order 2 gives C, B. A count above the total
        // gives all of them, as min keeps resize from adding blank members.
        std::vector<Member> members = chatroom->members;  // kept in join order
        if (order == kLatestFirst) std::reverse(members.begin(), members.end());
        members.resize(std::min(members.size(), static_cast<size_t>(count)));
        for (const Member& member : members) {
            auto* info = answer.add_userinfos();
            info->set_token(member.userId);
            info->set_deadline(member.joined);
        }
    }
    return withPayload(answer);
}

Reply createDiscussion(GroupState& state, const std::string& user, const ImRequest& request) {
    vexaro::AddUnpushPeriodInput create;
    if (!parse(request, create)) return status(GroupService::kBadPayload);
    // Counts up even when the creation is then refused, so no id is given twice: if the second
    // creation fails, the next one gets "discussion-3".
    const std::string id = "discussion-" + std::to_string(++state.discussionCounter);
    Target* discussion = state.findOrCreate(GroupService::kDiscussion, id, create.starttime());
    if (discussion == nullptr) return status(GroupService::kFull);
    discussion->admin = user;
    state.join(*discussion, user);
    vexaro::AddUnpushPeriodInput answer;
    answer.set_starttime(id);
    return withPayload(answer);
}

// The discussion of the request when the user is in it; else the status to answer.
std::pair<Target*, uint16_t> memberDiscussion(GroupState& state, const std::string& user,
                                              const ImRequest& request) {
    // The pointer is good only while the caller holds the lock and has not erased the discussion.
    // A user who is not a member gets kForbidden rather than kUnknownTarget.
    Target* discussion = state.find(GroupService::kDiscussion, request.targetId);
    if (discussion == nullptr) return {nullptr, GroupService::kUnknownTarget};
    if (!discussion->has(user)) return {nullptr, GroupService::kForbidden};
    return {discussion, 0};
}

Reply inviteToDiscussion(GroupState& state, const std::string& user, const ImRequest& request) {
    vexaro::ChannelInvitationInput invitation;
    if (!parse(request, invitation)) return status(GroupService::kBadPayload);
    auto [discussion, refusal] = memberDiscussion(state, user, request);
    if (discussion == nullptr) return status(refusal);
    if (discussion->closed != 0 && discussion->admin != user) return status(GroupService::kForbidden);
    // All ids are checked before anyone joins, so a bad payload changes nothing. A full discussion
    // is different: with one place left, inviting X and Y lets X in and answers kFull at Y, and X
    // stays.
    for (const auto& invited : invitation.users())
        if (invited.empty()) return status(GroupService::kBadPayload);
    for (const auto& invited : invitation.users())
        if (!state.join(*discussion, invited)) return status(GroupService::kFull);
    return status(0);
}

Reply quitDiscussion(GroupState& state, const std::string& user, const ImRequest& request) {
    vexaro::ChannelInfosInput ignored;
    if (!parse(request, ignored)) return status(GroupService::kBadPayload);
    auto [discussion, refusal] = memberDiscussion(state, user, request);
    if (discussion == nullptr) return status(refusal);
    discussion->remove(user);
    // The last member to leave erases the discussion, which frees a place under limits.targets;
    // the pointer must not be used after that. Otherwise a leaving admin is followed by the
    // earliest remaining joiner: when A leaves A, B, C, the role goes to B.
    if (discussion->members.empty()) {
        state.targets.erase({GroupService::kDiscussion, request.targetId});
    } else if (discussion->admin == user) {
        discussion->admin = discussion->members.front().userId;
    }
    return status(0);
}

Reply discussionInfo(GroupState& state, const std::string& user, const ImRequest& request) {
    vexaro::ChannelInfosInput ignored;
    if (!parse(request, ignored)) return status(GroupService::kBadPayload);
    auto [discussion, refusal] = memberDiscussion(state, user, request);
    if (discussion == nullptr) return status(refusal);
    vexaro::ChannelInfoOutput answer;
    answer.set_channelid(request.targetId);
    answer.set_channelname(discussion->name);
    answer.set_type(GroupService::kDiscussion);
    answer.set_adminuserid(discussion->admin);
    // Of 12 members, the ten that joined first are listed.
    for (size_t i = 0; i < discussion->members.size() && i < kMembersInDiscussionInfo; ++i)
        answer.add_firsttenuserids(discussion->members[i].userId);
    answer.set_openstatus(discussion->closed);
    return withPayload(answer);
}

// "pdOpen": 0 lets every member invite, 1 only the creator; only the creator may change it.
Reply setInviteStatus(GroupState& state, const std::string& user, const ImRequest& request) {
    vexaro::ChannelInfosInput setting;
    if (!parse(request, setting)) return status(GroupService::kBadPayload);
    if (setting.page() != 0 && setting.page() != 1) return status(GroupService::kBadPayload);
    auto [discussion, refusal] = memberDiscussion(state, user, request);
    if (discussion == nullptr) return status(refusal);
    // Compared with admin, so a member who took over after the creator quit may change it too.
    if (discussion->admin != user) return status(GroupService::kForbidden);
    discussion->closed = setting.page();
    return status(0);
}

Reply renameDiscussion(GroupState& state, const std::string& user, const ImRequest& request) {
    vexaro::AddUnpushPeriodInput rename;
    if (!parse(request, rename)) return status(GroupService::kBadPayload);
    auto [discussion, refusal] = memberDiscussion(state, user, request);
    if (discussion == nullptr) return status(refusal);
    // Any member may rename, even when only the admin may invite.
    discussion->name = rename.starttime();
    return status(0);
}

// "evctDiz": only the creator removes others.
Reply removeFromDiscussion(GroupState& state, const std::string& user, const ImRequest& request) {
    vexaro::AddUnpushPeriodInput removal;
    if (!parse(request, removal)) return status(GroupService::kBadPayload);
    auto [discussion, refusal] = memberDiscussion(state, user, request);
    if (discussion == nullptr) return status(refusal);
    // The admin cannot remove itself; leaving goes through "quitDiz", which passes the role on or
    // erases the discussion. This keeps the admin among the members.
    if (discussion->admin != user || removal.starttime() == user) return status(GroupService::kForbidden);
    if (!discussion->remove(removal.starttime())) return status(GroupService::kUnknownTarget);
    return status(0);
}

using Handler = std::function<Reply(GroupState&, const std::string& user, const ImRequest&)>;

const std::map<std::string, Handler>& handlers() {
    // Built once on first use and not changed afterwards, so answerWith can search it before
    // taking the lock.
    static const std::map<std::string, Handler> table = {
        {"uGcmpr", compareGroups},
        {"pGrps", replaceGroups},
        {"joinGrp", joinGroup},
        {"exitGrp", quitGroup},
        {"joinChrm", [](GroupState& s, const std::string& u,
                        const ImRequest& r) { return joinChatroom(s, u, r, false); }},
        {"joinChrmR",
         [](GroupState& s, const std::string& u, const ImRequest& r) { return joinChatroom(s, u, r, true); }},
        {"exitChrm", quitChatroom},
        {"queryChrmI", queryChatroom},
        {"crDiz", createDiscussion},
        {"invtDiz", inviteToDiscussion},
        {"quitDiz", quitDiscussion},
        {"dizInf", discussionInfo},
        {"pdOpen", setInviteStatus},
        {"rename", renameDiscussion},
        {"evctDiz", removeFromDiscussion},
    };
    return table;
}

Reply answerWith(GroupState& state, const MessagingServer::Session& session, const ImRequest& request) {
    const auto handler = handlers().find(request.topic);
    if (handler == handlers().end()) return status(GroupService::kUnknownTarget);
    if (session.userId.empty()) return status(GroupService::kForbidden);
    std::lock_guard<std::mutex> guard(state.lock);
    // Read under the lock because refuseChatroomJoins may change it at any time, and ahead of the
    // handler so that a refused join creates no chatroom.
    if (state.chatroomJoinRefusal != 0 && (request.topic == "joinChrm" || request.topic == "joinChrmR")) {
        return status(state.chatroomJoinRefusal);
    }
    return handler->second(state, session.userId, request);
}

}  // namespace

GroupService::GroupService() : GroupService(Limits{}) {}

GroupService::GroupService(Limits limits) : state_(std::make_shared<State>(limits)) {}

GroupService::~GroupService() = default;

const std::vector<std::string>& GroupService::topics() {
    // Taken from the handlers table, so a topic added there is routed by install without a second
    // list to maintain.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& [topic, handler] : handlers()) list.push_back(topic);
        return list;
    }();
    return names;
}

void GroupService::seedDemo() {
    // Both calls take the lock themselves; holding it here would deadlock, as std::mutex is not
    // recursive. A second call resets the group's members but leaves those of the chatroom.
    setGroup("800001", "珠宝设计交流群", {"238514", "561207", "69135588"});
    addChatroom("chatroom-gold", "黄金行情聊天室");
}

void GroupService::setGroup(const std::string& groupId, const std::string& name,
                            const std::vector<std::string>& members) {
    std::lock_guard<std::mutex> guard(state_->lock);
    // Creates the group without looking at limits.targets. join still applies the member limit, so
    // ids beyond it, like repeated ones, are not added.
    Target& group = state_->targets[{kGroup, groupId}];
    group.name = name;
    group.members.clear();
    for (const auto& member : members) state_->join(group, member);
}

void GroupService::addChatroom(const std::string& chatroomId, const std::string& name) {
    std::lock_guard<std::mutex> guard(state_->lock);
    // For a chatroom that exists, only the name changes; its members stay.
    state_->targets[{kChatroom, chatroomId}].name = name;
}

void GroupService::install(MessagingServer& server) {
    // The routes share ownership of the state and do not capture this, so they keep working after
    // the GroupService is gone.
    auto state = state_;
    for (const auto& topic : topics())
        server.routeQuery(topic, [state](const MessagingServer::Session& session, const ImRequest& request) {
            return answerWith(*state, session, request);
        });
}

MessagingServer::QueryReply GroupService::answer(const MessagingServer::Session& session,
                                                 const ImRequest& request) {
    // Takes the same path as a routed query, so limits and refusals apply here too.
    return answerWith(*state_, session, request);
}

std::vector<std::string> GroupService::membersOf(int type, const std::string& targetId) const {
    std::lock_guard<std::mutex> guard(state_->lock);
    std::vector<std::string> ids;
    // The ids come in join order; an unknown target and one without members both give an empty
    // list.
    if (const Target* target = state_->find(type, targetId))
        for (const Member& member : target->members) ids.push_back(member.userId);
    return ids;
}

std::size_t GroupService::groupSyncCount() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->groupSyncs;
}

void GroupService::refuseGroupSync(uint16_t status) {
    std::lock_guard<std::mutex> guard(state_->lock);
    // 0 lifts the refusal. replaceGroups checks it after counting, so refused syncs still show in
    // groupSyncCount.
    state_->groupSyncRefusal = status;
}

void GroupService::refuseChatroomJoins(uint16_t status) {
    std::lock_guard<std::mutex> guard(state_->lock);
    // 0 lifts the refusal. It covers "joinChrm" and "joinChrmR"; leaving and querying a chatroom
    // go on as usual.
    state_->chatroomJoinRefusal = status;
}

std::vector<std::string> GroupService::groupsOf(const std::string& userId) const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->groupsOf(userId);
}

std::string GroupService::nameOf(int type, const std::string& targetId) const {
    std::lock_guard<std::mutex> guard(state_->lock);
    const Target* target = state_->find(type, targetId);
    // An unknown target gives the same empty string as a target without a name.
    return target == nullptr ? std::string() : target->name;
}

}  // namespace sandbox
