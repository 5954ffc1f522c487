// Discussions, groups and chatrooms of the facade. The operations run on the caller's thread up
// to the engine call; the chatroom list and the heartbeat timer change only on the main thread.

#include <algorithm>
#include <cstdio>

#include "im/client/VXChatRoomInfo.h"
#include "im/client/VXDiscussion.h"
#include "im/client/VXEngineRecords.h"
#include "im/client/VXGroup.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXIMClientState.h"
#include "im/client/VXOperationAdapters.h"
#include "im/client/VXWatchKitStatusDelegate.h"
#include "im/engine/DiscussionRecord.h"
#include "im/engine/EntryPointsGroups.h"
#include "im/engine/GroupRecord.h"
#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Text.h"
#include "platform/base/Timer.h"

namespace {

// Checks the arguments, turns the app's values into what the engine takes and passes each
// operation on with a new listener that brings the handlers their answer. An operation given an
// empty id returns without calling either handler. Chatrooms need more: a successful join enters
// the room in the list held by state_, a quit removes it, and what those two steps return starts
// or stops a repeating timer. The timer pings the server while the client is connected, and
// rejoinChatRoomList walks the same list to join its rooms again.
constexpr int kChatroomType = VXConversationTypeChatroom;
constexpr int kDiscussionType = VXConversationTypeDiscussion;
// The environment event that makes the engine ping the server.
constexpr unsigned kChatRoomHeartBeat = 105;

// How a chatroom is joined.
enum JoinKind : int { kFirstJoin, kRejoin, kJoinExisting };

std::string discussionName(const std::optional<std::string>& name) {
    // A name that is too long is cut and not refused. A missing one becomes an empty text, which
    // setDiscussionName passes on while createDiscussion turns an empty name away beforehand.
    return base::text::utf16Prefix(name.value_or(""), VXIMClient::kMaxDiscussionNameLength);
}

// The ids as the engine takes them: pointers into the caller's texts, valid for the call.
std::vector<const char*> idPointers(const std::vector<std::string>& ids) {
    std::vector<const char*> pointers;
    pointers.reserve(ids.size());
    // The loop must go by reference: pointers taken from a copy of each id would dangle as soon as
    // the loop moved on.
    for (const auto& id : ids) pointers.push_back(id.c_str());
    return pointers;
}

// More member ids than one call carries: the error handler gets -1 and nothing is sent.
bool refusedAsTooMany(const std::vector<std::string>& userIds, const VXIMClient::ErrorHandler& error) {
    // Exactly the maximum still passes. The handler is called right here on the caller's thread
    // and is not used up, so the caller can move it into a listener afterwards.
    if (userIds.size() <= VXIMClient::kMaxDiscussionMembersPerCall) return false;
    if (error) error(VXIMClient::kTooManyItems);
    return true;
}

// The message count a chatroom join asks for: -1 (the server's default) for a negative
// count, else at most the maximum.
int chatRoomMessageCount(int count) {
    // For example, -5 becomes -1, 0 stays 0, and a count above kMaxChatRoomMessageCount becomes
    // that maximum.
    return count < 0 ? -1 : std::min(count, VXIMClient::kMaxChatRoomMessageCount);
}

std::vector<Vexaro::GroupRecord> groupRecords(const std::vector<VXGroup>& groups) {
    std::vector<Vexaro::GroupRecord> records;
    records.reserve(groups.size());
    // A group without an id or a name is not skipped but gets empty texts, so there are as many
    // records as groups.
    for (const auto& group : groups) records.push_back({group.groupId.value_or(""), group.groupName.value_or("")});
    return records;
}

}  // namespace

// --- Discussions

void VXIMClient::getDiscussion(const std::string& discussionId, DiscussionSuccess success, ErrorHandler error) {
    if (discussionId.empty()) return;
    Vexaro::DiscussionRecord stored;
    // A stored record counts only with both an id and a name; one that lacks either is treated as
    // absent, and the server is asked.
    if (Vexaro::LoadDiscussion(discussionId.c_str(), kDiscussionType, stored) &&
        stored.discussionId.Length() > 0 && stored.name.Length() > 0) {
        // The stored one now; the server's answer only refreshes the store.
        if (success) success(VXDiscussionWithRecord(stored));
        // Without handlers, so that success is not called a second time when the server answers; a
        // failed refresh goes unreported, since the app already has its discussion.
        VXFetchDiscussionInfo(discussionId, nullptr, nullptr);
        return;
    }
    VXFetchDiscussionInfo(discussionId, std::move(success), std::move(error));
}

void VXIMClient::setDiscussionName(const std::string& discussionId, const std::optional<std::string>& name,
                                   OperationSuccess success, ErrorHandler error) {
    if (discussionId.empty()) return;
    // The cut name is a temporary that lives until the end of this whole statement, long enough
    // for the engine call to read it. The listener is not touched here once it is handed over.
    Vexaro::RenameDiscussion(discussionId.c_str(), discussionName(name).c_str(),
                             new VXOperationAckListener(std::move(success), std::move(error)));
}

void VXIMClient::createDiscussion(const std::string& name, const std::vector<std::string>& userIdList,
                                  DiscussionSuccess success, ErrorHandler error) {
    if (name.empty() || userIdList.empty()) return;
    if (refusedAsTooMany(userIdList, error)) return;
    // Kept in a variable because it is used twice: the engine reads its characters, and the watch
    // observer gets the same shortened name.
    const std::string cut = discussionName(name);
    const auto ids = idPointers(userIdList);
    Vexaro::CreateInviteDiscussion(cut.c_str(), ids.data(), static_cast<int>(ids.size()),
                                   new VXCreateDiscussionListener(std::move(success), std::move(error)));
    // The observer hears of the request as soon as it is handed to the engine, without waiting for
    // the server to accept it. The same holds for adding, removing and quitting below.
    if (auto observer = watchKitStatusDelegate()) observer->notifyWatchKitCreateDiscussion(cut, userIdList);
}

void VXIMClient::addMemberToDiscussion(const std::string& discussionId, const std::vector<std::string>& userIdList,
                                       DiscussionSuccess success, ErrorHandler error) {
    if (discussionId.empty() || userIdList.empty()) return;
    if (refusedAsTooMany(userIdList, error)) return;
    const auto ids = idPointers(userIdList);
    // The listener is told the discussion and the kind of operation because one class serves
    // adding, removing and quitting.
    Vexaro::InviteMemberToDiscussion(
        discussionId.c_str(), ids.data(), static_cast<int>(ids.size()),
        new VXOperateDiscussionListener(discussionId, VXOperateDiscussionListener::kAddMembers, std::move(success),
                                        std::move(error)));
    if (auto observer = watchKitStatusDelegate())
        observer->notifyWatchKitAddMemberToDiscussion(discussionId, userIdList);
}

void VXIMClient::removeMemberFromDiscussion(const std::string& discussionId, const std::string& userId,
                                            DiscussionSuccess success, ErrorHandler error) {
    if (discussionId.empty() || userId.empty()) return;
    Vexaro::RemoveMemberFromDiscussion(
        discussionId.c_str(), userId.c_str(),
        new VXOperateDiscussionListener(discussionId, VXOperateDiscussionListener::kRemoveMember,
                                        std::move(success), std::move(error)));
    if (auto observer = watchKitStatusDelegate())
        observer->notifyWatchKitRemoveMemberFromDiscussion(discussionId, userId);
}

void VXIMClient::quitDiscussion(const std::string& discussionId, DiscussionSuccess success, ErrorHandler error) {
    if (discussionId.empty()) return;
    Vexaro::QuitDiscussion(discussionId.c_str(),
                           new VXOperateDiscussionListener(discussionId, VXOperateDiscussionListener::kQuit,
                                                           std::move(success), std::move(error)));
    if (auto observer = watchKitStatusDelegate()) observer->notifyWatchKitQuitDiscussion(discussionId);
}

void VXIMClient::setDiscussionInviteStatus(const std::string& discussionId, bool isOpen, OperationSuccess success,
                                           ErrorHandler error) {
    if (discussionId.empty()) return;
    // The engine takes 1 for a discussion closed to invitations by its members.
    Vexaro::SetDiscussionInviteStatus(discussionId.c_str(), isOpen ? 0 : 1,
                                      new VXSetInviteStatusListener(std::move(success), std::move(error)));
}

// --- Groups

void VXIMClient::syncGroups(const std::optional<std::vector<VXGroup>>& groups, OperationSuccess success,
                            ErrorHandler error) {
    if (!groups || groups->empty()) {
        // Nothing to sync counts as done: success is called at once on the caller's thread and no
        // request is sent, so an empty list does not clear the user's groups.
        if (success) success();
        return;
    }
    // One request with the whole list: the server and the store replace the user's groups by
    // what a sync names, so a list sent in parts would keep only its last part.
    sendGroups(*groups, std::move(success), std::move(error));
}

void VXIMClient::syncGroupsWithMaxCount(int maxCount, const std::optional<std::vector<VXGroup>>& groups,
                                        OperationSuccess success, ErrorHandler error) {
    // Unlike syncGroups, an empty list ends here without a call to either handler.
    if (!groups || groups->empty()) return;
    // The size is made signed before it is compared. Against an unsigned size a maxCount of -1
    // would turn into a huge number and let the list through; this way a single group already
    // exceeds it and is refused.
    if (static_cast<long long>(groups->size()) > maxCount) {
        std::fprintf(stderr, "同步群组最大限制时%d，如果超过%d，请分批同步!\n", maxCount, maxCount);
        if (error) error(kTooManyItems);
        return;
    }
    sendGroups(*groups, std::move(success), std::move(error));
}

void VXIMClient::sendGroups(const std::vector<VXGroup>& groups, OperationSuccess success, ErrorHandler error) {
    // The engine gets a pointer into this vector, so it has to stay in place until the call
    // returns.
    const auto records = groupRecords(groups);
    Vexaro::SyncGroups(records.data(), static_cast<int>(records.size()),
                       new VXGroupOperationListener(std::move(success), std::move(error)));
}

void VXIMClient::joinGroup(const std::string& groupId, const std::optional<std::string>& groupName,
                           OperationSuccess success, ErrorHandler error) {
    if (groupId.empty()) return;
    const Vexaro::GroupRecord record{groupId, groupName.value_or("")};
    // The engine takes an array and a length; a single record is passed as an array of one.
    Vexaro::JoinGroup(&record, 1, new VXGroupOperationListener(std::move(success), std::move(error)));
}

void VXIMClient::quitGroup(const std::string& groupId, OperationSuccess success, ErrorHandler error) {
    if (groupId.empty()) return;
    // The name is left empty: a quit identifies the group by its id.
    const Vexaro::GroupRecord record{groupId, ""};
    Vexaro::QuitGroup(&record, 1, new VXGroupOperationListener(std::move(success), std::move(error)));
}

// --- Chatrooms

void VXIMClient::joinChatRoom(const std::string& targetId, int messageCount, OperationSuccess success,
                              ErrorHandler error) {
    joinChatRoomWith(targetId, messageCount, kFirstJoin, std::move(success), std::move(error));
}

void VXIMClient::joinExistChatRoom(const std::string& targetId, int messageCount, OperationSuccess success,
                                   ErrorHandler error) {
    joinChatRoomWith(targetId, messageCount, kJoinExisting, std::move(success), std::move(error));
}

void VXIMClient::rejoinChatRoom(const std::string& targetId, int messageCount, OperationSuccess success,
                                ErrorHandler error) {
    joinChatRoomWith(targetId, messageCount, kRejoin, std::move(success), std::move(error));
}

void VXIMClient::joinChatRoomWith(const std::string& targetId, int messageCount, int how,
                                  OperationSuccess success, ErrorHandler error) {
    // The joins of all three kinds meet here, so this check covers each of them.
    if (targetId.empty()) return;
    // The chatroom counts as joined (and kept alive) from the main thread's next turn; the
    // caller hears of the join at once. A join answered after a logout finds no list of a
    // login to join and keeps nothing alive.
    auto joined = [this, targetId, success = std::move(success)] {
        base::mainQueue().async([this, targetId] {
            // The timer is started just when addChatRoom returns true. A rejoin passes through
            // here as well, so a room that is already on the list may be added again.
            if (state_->addChatRoom(targetId)) startChatRoomHeartBeatTimer();
        });
        if (success) success();
    };
    // The wrapped success goes to the listener in place of the caller's own, which ties the list
    // entry to the server's acceptance; a failed join changes neither the list nor the timer.
    auto* listener = new VXChatRoomOperationListener(std::move(joined), std::move(error));
    const int count = chatRoomMessageCount(messageCount);
    // Joining an existing room has its own engine call. The first join and the rejoin share the
    // other one, whose last argument is true for kRejoin.
    if (how == kJoinExisting) {
        Vexaro::JoinExistChatroom(targetId.c_str(), kChatroomType, count, listener);
    } else {
        Vexaro::JoinChatroom(targetId.c_str(), kChatroomType, count, listener, how == kRejoin);
    }
}

void VXIMClient::quitChatRoom(const std::string& targetId, OperationSuccess success, ErrorHandler error) {
    if (targetId.empty()) return;
    // The local messages are cleared before the server is asked, and they stay cleared if the quit
    // fails.
    clearMessages(VXConversationTypeChatroom, targetId);
    base::mainQueue().async([this, targetId] {
        // The room leaves the list without waiting for the server's answer, so rejoinChatRoomList
        // no longer brings it back even after a failed quit.
        if (state_->removeChatRoom(targetId)) stopChatRoomHeartBeatTimer();
    });
    Vexaro::QuitChatroom(targetId.c_str(), kChatroomType,
                         new VXChatRoomOperationListener(std::move(success), std::move(error)));
}

void VXIMClient::getChatRoomInfo(const std::string& targetId, int count, unsigned order,
                                 ChatRoomInfoSuccess success, ErrorHandler error) {
    if (targetId.empty()) return;
    // A count below 1 makes the order meaningless, so both go out as 0: a count of -3 with order 2
    // becomes 0 and 0. The listener is given the changed order too.
    if (count < 1) {
        count = 0;
        order = 0;
    }
    Vexaro::QueryChatroomInfo(targetId.c_str(), count, static_cast<int>(order),
                              new VXChatRoomInfoListener(targetId, order, std::move(success), std::move(error)));
}

void VXIMClient::rejoinChatRoomList() {
    // The list is taken on the main thread, where joins and quits change it; the walk goes over
    // that copy.
    base::mainQueue().async([this] {
        const auto joined = state_->chatRoomList();
        // With no list there is nothing to rejoin; this differs from an empty list, which simply
        // makes no rounds below.
        if (!joined) return;
        // The count of -1 asks for the server's default. The handlers do nothing because no caller
        // is waiting, and a room whose rejoin fails stays on the list for the next walk.
        for (const auto& chatRoomId : *joined) rejoinChatRoom(chatRoomId, -1, [] {}, [](int) {});
    });
}

void VXIMClient::startChatRoomHeartBeatTimer() {
    // Ends the previous timer first, so a repeated start replaces it and the server is not pinged
    // by two at once.
    stopChatRoomHeartBeatTimer();
    // Repeats on the main run loop, so the ticks come on the same thread that starts and stops the
    // timer.
    state_->chatRoomHeartBeatTimer = base::Timer::scheduledOn(
        base::RunLoop::main(), kChatRoomHeartBeatInterval, true, [this](base::Timer&) { sendChatRoomHeartBeat(); });
}

void VXIMClient::stopChatRoomHeartBeatTimer() {
    auto& timer = state_->chatRoomHeartBeatTimer;
    // With no timer this does nothing, which lets startChatRoomHeartBeatTimer call it every time.
    if (timer) timer->invalidate();
    timer.reset();
}

void VXIMClient::sendChatRoomHeartBeat() {
    // A tick without a connection is skipped while the timer runs on, so the pings resume after a
    // reconnect with no need to start it again.
    if (state_->lastStatus() == VXConnectionStatusConnected) setEnviromentChangedListener(kChatRoomHeartBeat);
}
