/*
 * Tracks who is typing to this user and limits how often this user's own typing is announced. Both
 * tables live in a shared State and are touched only in tasks on its serial queue. An incoming
 * status creates or renews an entry with a timer on the main run loop; the entry goes when the
 * timer fires, when a stored message from that sender arrives, or on removal or reset. Entries
 * that appear or end singly are reported to the delegate on the main queue; renewals and reset are
 * not.
 */
#include "im/client/VXTypingStatusService.h"

#include <any>
#include <map>
#include <mutex>

#include "im/client/VXIMClient.h"
#include "im/client/VXMessage.h"
#include "im/client/VXMessageContent.h"
#include "im/client/VXTypingStatusMessage.h"
#include "im/client/VXUserInfo.h"
#include "platform/base/Clock.h"
#include "platform/base/Elapsed.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Timer.h"

namespace {

// One user typing in a conversation.
struct VXIncomingTypingEvent {
    std::optional<std::string> objectName;
    // Also tells one window from the next: an expiry is compared with this pointer before it may
    // end the entry.
    std::shared_ptr<base::Timer> endTimer;
};

// What an end timer carries: the entry it ends.
struct TypingTimerInfo {
    unsigned conversationType = 0;
    std::string targteId;
    std::string userId;
};

// Timers live on the main run loop; they are invalidated there, so that the loop never sees
// a timer change under it. The entry they belonged to is gone by then, and a timer that fires
// in between finds its entry holding another timer and leaves it alone.
void invalidateOnMain(std::shared_ptr<base::Timer> timer) {
    if (!timer) return;
    // The captured copy keeps the timer alive until the main queue gets to it, although the caller
    // drops or replaces the entry right after this call.
    base::mainQueue().async([timer] { timer->invalidate(); });
}

// Hands the status to the facade's sending, with no push text and handlers that do nothing;
// the content's status flag keeps it out of the store.
void sendTypingStatusMessage(VXConversationType conversationType, const std::string& targetId,
                             const std::shared_ptr<VXTypingStatusMessage>& content) {
    VXIMClient::sharedVXIMClient().sendMessage(
        conversationType, targetId, content, std::nullopt, [](int64_t) {}, [](int, int64_t) {});
}

bool isStoredClass(const std::shared_ptr<VXMessageContent>& content) {
    // Tests one bit instead of equality, so a flag that combines Persisted with other bits also
    // counts as stored. A null content does not.
    return content && (content->contentClass().persistentFlag & VXMessagePersistentPersisted) != 0;
}

}  // namespace

// Held by shared_ptr, so a queued task can capture it and keep the tables alive by itself.
struct VXTypingStatusService::State {
    // Serves both directions: the gap to keep between two sent statuses and the lifetime of a
    // received one.
    const int updateSeconds = 6;
    std::shared_ptr<base::Queue> queue = base::makeSerialQueue("com.vexaro.typingStatusQueue");

    // The delegate is used from the caller's thread, the queue and the main queue, so it has its
    // own lock instead of belonging to queue.
    mutable std::mutex delegateMutex;
    std::weak_ptr<VXTypingStatusDelegate> delegate;

    // Only touched on queue.
    std::map<std::string, std::map<std::string, VXIncomingTypingEvent>> receivedTypingStatusDic;
    std::map<std::string, double> sendTypingStatusDic;  // key -> clock uptime of the last send
};

VXTypingStatusService& VXTypingStatusService::sharedService() {
    // Never destroyed: timers and queue tasks may still reach it during exit.
    static VXTypingStatusService* instance = [] {
        auto* service = new VXTypingStatusService;
        // The initialiser of a local static runs once even when first calls race, so a single
        // reset hook is registered.
        base::registerReset([service] { service->reset(); });
        return service;
    }();
    return *instance;
}

VXTypingStatusService::VXTypingStatusService() : state_(std::make_shared<State>()) {}
VXTypingStatusService::~VXTypingStatusService() = default;

void VXTypingStatusService::reset() {
    // With the delegate cleared first, notices already waiting on the main queue find none and are
    // dropped, unless a new one has been set by then.
    setDelegate({});
    // Waits for the task, so both tables are empty when reset returns; tasks queued earlier have
    // run before it.
    state_->queue->sync([state = state_] {
        for (auto& [key, users] : state->receivedTypingStatusDic) {
            for (auto& [user, event] : users) {
                if (event.endTimer) event.endTimer->invalidate();
            }
        }
        state->receivedTypingStatusDic.clear();
        state->sendTypingStatusDic.clear();
    });
}

void VXTypingStatusService::setDelegate(std::weak_ptr<VXTypingStatusDelegate> delegate) {
    std::lock_guard lock(state_->delegateMutex);
    state_->delegate = std::move(delegate);
}

std::shared_ptr<VXTypingStatusDelegate> VXTypingStatusService::delegate() const {
    std::lock_guard lock(state_->delegateMutex);
    // The caller gets a strong reference, so the delegate cannot be destroyed in the middle of a
    // call to it.
    return state_->delegate.lock();
}

int VXTypingStatusService::updateSeconds() const { return state_->updateSeconds; }

base::Queue& VXTypingStatusService::typingStatusQueue() const { return *state_->queue; }

bool VXTypingStatusService::isTypingStatusEnabled(VXConversationType conversationType, const std::string&) {
    // The target id plays no part: private chats alone qualify, and sending, receiving and
    // querying all stop here for other kinds.
    return conversationType == VXConversationTypePrivate;
}

std::string VXTypingStatusService::getConversationKey(VXConversationType conversationType,
                                                      const std::string& targetId) {
    // The type is part of the key, so the same target id under two types has two entries. For
    // example, type 1 with target "u42" gives "1;;;u42".
    return std::to_string(static_cast<unsigned long>(conversationType)) + ";;;" + targetId;
}

void VXTypingStatusService::sendTypingStatus(VXConversationType conversationType, const std::string& targetId,
                                             const std::string& objectName) {
    if (!isTypingStatusEnabled(conversationType, targetId)) return;
    state_->queue->async([this, conversationType, targetId, objectName] {
        const std::string key = getConversationKey(conversationType, targetId);
        const double now = base::Clock::uptime();
        auto last = state_->sendTypingStatusDic.find(key);
        // Example: after a status noted at uptime 100, calls up to and including 106 are dropped,
        // and one at 106.5 is sent. A conversation without an entry sends at once.
        if (last != state_->sendTypingStatusDic.end() &&
            base::elapsedSeconds(last->second, now) <= state_->updateSeconds)
            return;

        auto content = std::make_shared<VXTypingStatusMessage>();
        content->typingContentType = objectName;
        // Noted before the send, whatever its outcome: a failing peer is not retried at
        // every key stroke.
        state_->sendTypingStatusDic[key] = now;
        sendTypingStatusMessage(conversationType, targetId, content);
    });
}

void VXTypingStatusService::updateForSendOutMessage(VXConversationType conversationType, const std::string& targetId,
                                                    const std::shared_ptr<VXMessageContent>& content) {
    if (!isTypingStatusEnabled(conversationType, targetId) || !isStoredClass(content)) return;
    state_->queue->async([state = state_, key = getConversationKey(conversationType, targetId)] {
        // Forgetting the last send lets the next key stroke after a message announce typing at
        // once, instead of waiting out the rest of the 6 seconds.
        state->sendTypingStatusDic.erase(key);
    });
}

void VXTypingStatusService::insertOrUpdateTypingStatus(const std::shared_ptr<VXMessage>& message) {
    if (!message) return;
    const auto conversationType = static_cast<VXConversationType>(message->conversationType);
    const std::string targetId = message->targetId.value_or("");
    if (!isTypingStatusEnabled(conversationType, targetId)) return;
    auto typing = std::dynamic_pointer_cast<VXTypingStatusMessage>(message->content);
    if (!typing) return;
    const std::string senderId = message->senderUserId.value_or("");
    auto me = VXIMClient::sharedVXIMClient().currentUserInfo();
    // A status from the current user is ignored, or they would be listed among their own typing
    // peers. The check is skipped when there is no current user info.
    if (me && me->userId() == senderId) return;

    state_->queue->async([this, conversationType, targetId, senderId, objectName = typing->typingContentType] {
        // Creates the conversation's inner map on first use. That map stays when its last user
        // goes, which is why getCurrentTypingStatus also tests for an empty one.
        auto& users = state_->receivedTypingStatusDic[getConversationKey(conversationType, targetId)];
        auto existing = users.find(senderId);
        const bool isNew = existing == users.end();
        // A repeated status restarts the window: with one at second 0 and another at second 4, the
        // entry lasts until about second 10.
        if (!isNew) invalidateOnMain(existing->second.endTimer);

        VXIncomingTypingEvent event;
        event.objectName = objectName;
        // The timer carries its own copies of type, target and sender, so the expiry can look the
        // entry up by key and needs no reference into the maps.
        event.endTimer = base::Timer::scheduledOn(
            base::RunLoop::main(), state_->updateSeconds, false,
            [this](base::Timer& timer) { removeTypingStatusForTimeOut(timer); }, base::RunLoopMode::Default,
            TypingTimerInfo{static_cast<unsigned>(conversationType), targetId, senderId});
        users[senderId] = std::move(event);

        // Must use the flag taken before the assignment, since the sender is now found in either
        // case. A renewal is not posted, even with another objectName.
        if (isNew) postTypingStatusChanged(conversationType, targetId);
    });
}

void VXTypingStatusService::updateForReceiveMessage(const std::shared_ptr<VXMessage>& message) {
    // A stored message from the sender ends their typing without waiting for the timer. Content
    // that is not stored leaves the entry alone.
    if (!message || !isStoredClass(message->content)) return;
    const auto conversationType = static_cast<VXConversationType>(message->conversationType);
    const std::string targetId = message->targetId.value_or("");
    if (!isTypingStatusEnabled(conversationType, targetId)) return;
    removeTypingStatus(conversationType, targetId, message->senderUserId.value_or(""));
}

void VXTypingStatusService::removeTypingStatus(VXConversationType conversationType, const std::string& targetId,
                                               const std::string& userId) {
    if (!isTypingStatusEnabled(conversationType, targetId)) return;
    state_->queue->async([this, conversationType, targetId, userId] {
        auto users = state_->receivedTypingStatusDic.find(getConversationKey(conversationType, targetId));
        if (users == state_->receivedTypingStatusDic.end()) return;
        auto entry = users->second.find(userId);
        // Returning here keeps the delegate quiet when a message comes from someone who was not
        // listed as typing.
        if (entry == users->second.end()) return;
        invalidateOnMain(entry->second.endTimer);
        users->second.erase(entry);
        postTypingStatusChanged(conversationType, targetId);
    });
}

void VXTypingStatusService::removeTypingStatusForTimeOut(base::Timer& timer) {
    // The pointer leads into the timer, so the task below takes a copy of the info; it uses the
    // timer's address for comparison only.
    const auto* info = std::any_cast<TypingTimerInfo>(&timer.userInfo());
    if (!info) return;
    const auto conversationType = static_cast<VXConversationType>(info->conversationType);
    // Only the entry this timer still ends: a status that arrived while the timer was firing
    // has replaced it with a fresh window.
    state_->queue->async([this, conversationType, info = *info, expired = &timer] {
        auto users = state_->receivedTypingStatusDic.find(getConversationKey(conversationType, info.targteId));
        if (users == state_->receivedTypingStatusDic.end()) return;
        auto entry = users->second.find(info.userId);
        if (entry == users->second.end() || entry->second.endTimer.get() != expired) return;
        // No invalidation is needed here, unlike in removeTypingStatus, because the entry's timer
        // is the one that has just fired.
        users->second.erase(entry);
        postTypingStatusChanged(conversationType, info.targteId);
    });
}

// nullopt stands for a kind without typing statuses, a conversation without a table, or one whose
// users have all gone, so a returned list has at least one element. Users come in the order of
// their ids, as the map sorts them.
std::optional<std::vector<VXUserTypingStatus>> VXTypingStatusService::getCurrentTypingStatus(
    VXConversationType conversationType, const std::string& targetId) const {
    if (!isTypingStatusEnabled(conversationType, targetId)) return std::nullopt;
    std::optional<std::vector<VXUserTypingStatus>> result;
    auto read = [&] {
        auto users = state_->receivedTypingStatusDic.find(getConversationKey(conversationType, targetId));
        if (users == state_->receivedTypingStatusDic.end() || users->second.empty()) return;
        result.emplace();
        for (const auto& [userId, event] : users->second) result->emplace_back(userId, event.objectName);
    };
    // Read on the queue, so that a caller on another thread never sees a table mid-change.
    if (state_->queue->isCurrent()) {
        // postTypingStatusChanged arrives here from inside a queue task, where a sync onto the
        // same serial queue would wait for itself.
        read();
    } else {
        state_->queue->sync(read);
    }
    return result;
}

void VXTypingStatusService::postTypingStatusChanged(VXConversationType conversationType,
                                                    const std::string& targetId) {
    if (!delegate()) return;
    // Taken while still on the queue, so the list matches the change being reported even if the
    // table changes again before the main queue runs the task. When the last user has gone, the
    // delegate receives nullopt.
    auto status = getCurrentTypingStatus(conversationType, targetId);
    base::mainQueue().async([this, conversationType, targetId, status = std::move(status)] {
        // Read again: the delegate may have gone in the meantime.
        if (auto current = delegate()) current->onTypingStatusChanged(conversationType, targetId, status);
    });
}
