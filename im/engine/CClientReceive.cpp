/*
 * Brings messages from the server to the message listener. Pushed messages are saved and queued
 * under saveLock_, then delivered in order by whichever thread is emptying the queue. A notice
 * carries no message: it starts a pull, or is remembered while one is in flight and compared again
 * when that pull ends. The worker thread starts a new pull when the last one is too old or a
 * chatroom's pull has stalled. Sync times stay below a message the store failed to write, so that
 * it is asked for again. syncLock_ guards the client-wide state and chatroomLock_ the rooms; they
 * are taken one after the other, not nested.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "im/engine/CAccountCommand.h"
#include "im/engine/CChatMessageCommand.h"
#include "im/engine/CClient.h"
#include "im/engine/CSyncMessageCommand.h"
#include "im/engine/CVxSocket.h"
#include "im/engine/ConversationType.h"
#include "im/engine/EngineTime.h"
#include "im/engine/MessageListener.h"
#include "im/engine/MessageStore.h"
#include "im/engine/Payload.h"

namespace Vexaro {
namespace {

// Whole seconds are the unit of lastSyncTime_ and lastPullTime; message, notice and sync times are
// in milliseconds and must not be mixed with them.
int64_t NowSeconds() {
    return NowMillis() / 1000;
}

int64_t StoredSyncTime() {
    int64_t time = 0;
    // A store that cannot give a sync time reads as 0, so a notice with a positive time counts as
    // newer and leads to a pull.
    if (!MessageStore::Instance().GetSyncTime(time)) return 0;
    return time;
}

// The conversation type named by the part of an own-message topic before "Msg".
int32_t OwnMessageType(std::string_view prefix) {
    // For example, the topic "pgMsg" arrives here as "pg" and gives a group; a prefix that matches
    // none of these falls through to a private conversation.
    if (prefix == "pd") return conversation::kDiscussion;
    if (prefix == "pg") return conversation::kGroup;
    if (prefix == "chat") return conversation::kChatroom;
    if (prefix == "pc") return conversation::kCustomerService;
    if (prefix == "pmc") return conversation::kAppPublicService;
    if (prefix == "pmp") return conversation::kPublicService;
    return conversation::kPrivate;
}

// A sync time to write: time, kept below the send time of a message the store could not
// write, when there is one.
int64_t BelowUnwritten(int64_t time, const std::optional<int64_t>& unwrittenSince) {
    // With a message unwritten at 4000, a time of 5000 becomes 3999 and a time of 3000 stays 3000.
    // The one is subtracted because a pull brings what is later than its start time.
    return unwrittenSince ? std::min(time, *unwrittenSince - 1) : time;
}

// Decodes a pushed payload; one that does not decode is dropped, with a line saying what it was.
bool DecodePushed(Payload& payload, const uint8_t* bytes, int length, const char* what) {
    // A negative length is read as empty, since casting -1 to size_t would give a huge size.
    if (payload.Parse(bytes, length < 0 ? 0 : static_cast<size_t>(length))) return true;
    std::fprintf(stderr, "vexaro: %s does not decode; dropped\n", what);
    return false;
}

}  // namespace

void CClient::PullPublicServices() {
    Start(new CAccountCommand);
}

void CClient::Sync(bool force, bool pull) {
    // Kept for SaveReceivedMessage: while a pull started with this flag set is in flight, pushed
    // messages do not raise the sync time.
    lastSyncPull_.store(pull);
    if (force) {
        // A forced call starts a pull even when another is marked as in flight, so a pull that
        // never got its answer cannot block syncing for good.
        pulling_.store(true);
    } else if (pulling_.exchange(true)) {
        // The exchange tests and sets the flag in one step, so two threads cannot both start a
        // pull. The time is renewed here too, which puts off the worker's forced pull by another
        // interval.
        lastSyncTime_.store(NowSeconds());
        return;
    }
    Start(new CSyncMessageCommand(pull));
    lastSyncTime_.store(NowSeconds());
}

void CClient::FinishSync() {
    // Under the notice lock, so that a notice sees either the pull in flight (and queues)
    // or its end (and pulls).
    std::lock_guard<std::mutex> guard(syncLock_);
    pulling_.store(false);
}

void CClient::OnSyncDone() {
    int64_t newest = 0;
    {
        std::lock_guard<std::mutex> guard(syncLock_);
        if (!pendingSyncNotice_) return;
        newest = *pendingSyncNotice_;
        // Cleared before it is acted on, so that one notice leads to at most one further pull.
        pendingSyncNotice_.reset();
    }
    // Called with syncLock_ released, because a command may complete inside Start and FinishSync
    // takes that lock. With a stored time of 5000, a notice of 7000 pulls again, while one of 4000
    // was already covered.
    if (StoredSyncTime() < newest) Sync(false, false);
}

CClient::ChatroomSyncState* CClient::FindChatroomLocked(const std::string& chatroomId) {
    // The pointer leads into the map, so it must not be used once chatroomLock_ is released.
    const auto found = chatroomStates_.find(chatroomId);
    return found == chatroomStates_.end() ? nullptr : &found->second;
}

void CClient::PullChatroom(const std::string& chatroomId, int64_t syncTime, bool force) {
    bool start = false;
    {
        std::lock_guard<std::mutex> guard(chatroomLock_);
        ChatroomSyncState* state = FindChatroomLocked(chatroomId);
        if (state == nullptr) return;
        // Clearing the flag makes the test below pass, which replaces a pull that is taken for
        // lost.
        if (force) state->pulling = false;
        if (!state->pulling) {
            state->pulling = true;
            start = true;
        }
    }
    if (start) {
        // Started outside chatroomLock_: the command may complete before Start returns, and
        // SetChatroomPulling or OnChatroomPullDone would then deadlock on the same mutex.
        Start(new CChatMessageCommand(chatroomId, syncTime, 0));
    }
    // The state is looked up again because the map may have changed while the lock was released.
    // The time is stamped even when a pull was already in flight, which delays the worker's retry.
    std::lock_guard<std::mutex> guard(chatroomLock_);
    if (ChatroomSyncState* state = FindChatroomLocked(chatroomId)) state->lastPullTime = NowSeconds();
}

void CClient::SetChatroomPulling(const std::string& chatroomId, bool pulling) {
    std::lock_guard<std::mutex> guard(chatroomLock_);
    if (ChatroomSyncState* state = FindChatroomLocked(chatroomId)) state->pulling = pulling;
}

void CClient::OnChatroomPullDone(const std::string& chatroomId) {
    int64_t newest = 0;
    {
        std::lock_guard<std::mutex> guard(chatroomLock_);
        ChatroomSyncState* state = FindChatroomLocked(chatroomId);
        if (state == nullptr || !state->pendingNotice) return;
        newest = *state->pendingNotice;
        state->pendingNotice.reset();
        // The notice is cleared before this test, so a room the user has left keeps none behind.
        if (state->quit) return;
    }
    // Read after the block above has ended, since ChatroomBaseTime takes chatroomLock_ itself.
    const int64_t base = ChatroomBaseTime(chatroomId, true);
    if (base < newest) PullChatroom(chatroomId, base, false);
}

int64_t CClient::GetChatroomSyncTime(const std::string& chatroomId) {
    std::lock_guard<std::mutex> guard(chatroomLock_);
    const ChatroomSyncState* state = FindChatroomLocked(chatroomId);
    return state == nullptr ? 0 : state->syncTime;
}

void CClient::SetChatroomSyncTime(const std::string& chatroomId, int64_t time) {
    std::lock_guard<std::mutex> guard(chatroomLock_);
    // The time is stored as given, even when lower than the present one; a room without a state
    // does not gain one here.
    if (ChatroomSyncState* state = FindChatroomLocked(chatroomId)) state->syncTime = time;
}

void CClient::SetChatroomQuit(const std::string& chatroomId, bool quit) {
    std::lock_guard<std::mutex> guard(chatroomLock_);
    if (!quit) {
        // The index operator creates the state on a first join, whereas FindChatroomLocked does
        // not add one. On a later join it clears quit and leaves the room's sync time as it was.
        chatroomStates_[chatroomId].quit = false;
    } else if (ChatroomSyncState* state = FindChatroomLocked(chatroomId)) {
        state->quit = true;
    }
}

size_t CClient::KnownChatroomCount() {
    std::lock_guard<std::mutex> guard(chatroomLock_);
    return chatroomStates_.size();
}

size_t CClient::PendingNoticeCount() {
    size_t count = 0;
    {
        // The two locks are taken in turn, so the total is not one snapshot: a notice may come or
        // go between the two counts.
        std::lock_guard<std::mutex> guard(syncLock_);
        if (pendingSyncNotice_) ++count;
    }
    std::lock_guard<std::mutex> guard(chatroomLock_);
    for (const auto& [chatroomId, state] : chatroomStates_)
        if (state.pendingNotice) ++count;
    return count;
}

int64_t CClient::ChatroomBaseTime(const std::string& chatroomId, bool withFallback) {
    const int64_t latest =
        MessageStore::Instance().GetLatestSendTime(conversation::kChatroom, chatroomId, true);
    std::lock_guard<std::mutex> guard(chatroomLock_);
    const ChatroomSyncState* state = FindChatroomLocked(chatroomId);
    const int64_t syncTime = state == nullptr ? 0 : state->syncTime;
    // A negative latest time from the store is treated as nothing stored. A stored 9000 and a sync
    // time of 7000 give 9000.
    int64_t base = std::max<int64_t>(std::max<int64_t>(latest, 0), syncTime);
    if (state != nullptr && state->unwrittenSince) {
        // A message the store could not write comes again only in a pull from below it,
        // whatever was stored after it; with nothing stored, a notice's time is no base.
        const int64_t below = std::max<int64_t>(*state->unwrittenSince - 1, 0);
        // With the oldest unwritten message at 4000, a base of 9000 falls to 3999, and a base of 0
        // also becomes 3999.
        base = base == 0 ? below : std::min(base, below);
    }
    // With nothing else to go by, the waiting notice's own time becomes the start of the pull.
    // OnNotice passes false because it must see the 0 and choose for itself.
    if (base == 0 && withFallback && state != nullptr && state->pendingNotice) return *state->pendingNotice;
    return base;
}

void CClient::NoteUnwritten(int32_t type, const std::string& target, int64_t sendTime) {
    if (type == conversation::kChatroom) {
        std::lock_guard<std::mutex> guard(chatroomLock_);
        if (ChatroomSyncState* state = FindChatroomLocked(target))
            state->unwrittenSince = std::min(state->unwrittenSince.value_or(sendTime), sendTime);
        return;
    }
    std::lock_guard<std::mutex> guard(syncLock_);
    // The oldest failure is the one that counts: after one at 4000, another at 6000 leaves 4000 in
    // place, and a sync time held below 4000 covers both.
    unwrittenSince_ = std::min(unwrittenSince_.value_or(sendTime), sendTime);
}

void CClient::OnPullAnswer(int64_t reached) {
    std::lock_guard<std::mutex> guard(syncLock_);
    // The limit can be lifted because the answer includes the message at exactly this time. If
    // saving it fails again, NoteUnwritten sets the limit anew.
    if (unwrittenSince_ && *unwrittenSince_ <= reached) unwrittenSince_.reset();
}

void CClient::OnChatroomPullAnswer(const std::string& chatroomId, int64_t from) {
    std::lock_guard<std::mutex> guard(chatroomLock_);
    ChatroomSyncState* state = FindChatroomLocked(chatroomId);
    // The answer begins after from, so a message unwritten at 4000 is in it when from is 3999 but
    // not when from is 4000.
    if (state != nullptr && state->unwrittenSince && *state->unwrittenSince > from)
        state->unwrittenSince.reset();
}

void CClient::RaiseSyncTime(int64_t time) {
    // Held while the time is written, so that a message found unwritten meanwhile is not
    // passed.
    std::lock_guard<std::mutex> guard(syncLock_);
    (void)MessageStore::Instance().SetSyncTime(BelowUnwritten(time, unwrittenSince_));
}

bool CClient::SyncIsStale(int64_t nowSeconds, int64_t lastSyncSeconds, double syncInterval) {
    // Exactly the interval is not yet stale: with 180, a gap of 180 seconds gives false and 181
    // gives true. A last time of 0, the initial value, is far in the past, so the worker's first
    // pass while connected pulls at once.
    return static_cast<double>(nowSeconds - lastSyncSeconds) > syncInterval;
}

void CClient::RunWorker() {
    std::unique_lock<std::mutex> guard(workerLock_);
    while (!stop_.load()) {
        // The pass runs unlocked, so that StopWorker can set the flag while a pull is being
        // started.
        guard.unlock();
        if (connected_.load()) WorkerPass(NowSeconds());
        guard.lock();
        const std::chrono::duration<double> interval(Timings().workerInterval);
        // stop_ is tested under workerLock_, and StopWorker sets it under the same lock, so its
        // wake-up cannot fall between the test and the wait. The interval is read each round, so
        // changed timings apply from the next wait.
        workerWake_.wait_for(guard, interval, [this] { return stop_.load(); });
    }
}

void CClient::WorkerPass(int64_t nowSeconds) {
    const EngineTimings timings = Timings();
    if (SyncIsStale(nowSeconds, lastSyncTime_.load(), timings.syncInterval)) Sync(true, false);
    // Rooms are collected first and pulled afterwards, because ChatroomBaseTime and PullChatroom
    // both take chatroomLock_.
    std::vector<std::string> stalled;
    {
        std::lock_guard<std::mutex> guard(chatroomLock_);
        for (const auto& [chatroomId, state] : chatroomStates_) {
            // A room qualifies when a notice is waiting behind a pull that has shown no sign of
            // life for the retry time. Without a waiting notice it is left alone, even if its pull
            // is old.
            if (!state.quit && state.pendingNotice && state.pulling &&
                static_cast<double>(nowSeconds - state.lastPullTime) > timings.chatroomPullRetry)
                stalled.push_back(chatroomId);
        }
    }
    // Force is needed here: the room's pulling flag is still set from the stalled pull, and
    // PullChatroom would otherwise start nothing.
    for (const std::string& chatroomId : stalled)
        PullChatroom(chatroomId, ChatroomBaseTime(chatroomId, true), true);
}

void CClient::StartWorker() {
    std::lock_guard<std::mutex> guard(workerLock_);
    if (worker_.joinable()) return;
    // Reset before the thread exists, since a flag left over from an earlier StopWorker would end
    // the new loop at once.
    stop_.store(false);
    worker_ = std::thread([this] { RunWorker(); });
}

void CClient::StopWorker() {
    std::thread worker;
    {
        std::lock_guard<std::mutex> guard(workerLock_);
        stop_.store(true);
        // Swapping the thread out under the lock means that, of two callers, just one gets a
        // thread to join.
        worker.swap(worker_);
    }
    workerWake_.notify_all();
    if (!worker.joinable()) return;
    // A thread cannot join itself, so when the stop comes from the worker's own call the thread is
    // detached, and its loop ends at the next test of stop_.
    if (worker.get_id() == std::this_thread::get_id())
        worker.detach();
    else
        worker.join();
}

void CClient::Deliver(MessageRecord record, int left) {
    QueueDelivery(std::move(record), left);
    DeliverWaiting();
}

void CClient::QueueDelivery(MessageRecord record, int left, int pauseMillis) {
    // The user is noted when the record is queued, so that DeliverWaiting can drop it if someone
    // else has signed in by the time the connection returns.
    std::string userId = MessageStore::Instance().UserId();
    std::lock_guard<std::mutex> guard(deliveryLock_);
    undelivered_.push_back({std::move(record), left, pauseMillis, std::move(userId)});
}

void CClient::DeliverWaiting() {
    std::unique_lock<std::mutex> guard(deliveryLock_);
    // The thread already delivering will find the new record, as it tests the queue under this
    // same lock. This also covers a listener that causes another delivery from inside its call: it
    // returns here instead of nesting.
    if (delivering_) return;
    delivering_ = true;
    while (!undelivered_.empty() && connected_.load()) {
        Undelivered next = std::move(undelivered_.front());
        undelivered_.pop_front();
        // Released during the listener call and the pause, so other threads can go on queueing;
        // the record was moved out first and belongs to this thread.
        guard.unlock();
        // Received for another user (the connection came back for someone else): not theirs.
        if (next.userId == MessageStore::Instance().UserId() &&
            messageListener_.Call(
                [&](MessageListener& listener) { listener.OnReceived(next.record, next.left); }) &&
            next.pauseMillis > 0)
            SleepMillis(next.pauseMillis);
        guard.lock();
    }
    // Set in the same hold of the lock as the last look at the queue, so a record queued later
    // finds no deliverer and its own thread takes over.
    delivering_ = false;
}

std::unique_ptr<MessageRecord> CClient::TakePendingOwnMessage(uint16_t messageId) {
    std::lock_guard<std::mutex> guard(syncLock_);
    const auto found = pendingOwnMessages_.find(messageId);
    if (found == pendingOwnMessages_.end()) return nullptr;
    // Taken out and erased under one lock, so an acknowledgement that comes twice finds the record
    // once and gets null the second time.
    std::unique_ptr<MessageRecord> record = std::move(found->second);
    pendingOwnMessages_.erase(found);
    return record;
}

bool CClient::FindMessageType(const std::string& objectName, int& flags) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = messageTypes_.find(objectName);
    // False keeps an unregistered name apart from a type registered with flags 0;
    // SaveReceivedMessage falls back on the message's own status bits for the first but not for
    // the second.
    if (found == messageTypes_.end()) return false;
    flags = found->second;
    return true;
}

void CClient::OnPublish(const char* topic, const char* targetId, int qos, const uint8_t* payload, int length,
                        const PublishInfo& info) {
    // Tested before the topic, because an acknowledgement of an own message is known by these two
    // fields; its topic and payload are not read.
    if (info.seconds != 0 && info.duplicate != 0) {
        OnOwnMessageAck(info);
        return;
    }
    const std::string_view name = topic == nullptr ? "" : topic;
    if (name == "s_msg") {
        Payload message(Protocol(), "DownStreamMessage");
        if (!DecodePushed(message, payload, length, "a pushed message")) return;
        {
            // Saving and queueing share one hold of the lock. Otherwise two threads could store A
            // then B yet queue B then A.
            std::lock_guard<std::mutex> guard(saveLock_);
            MessageRecord record;
            if (SaveReceivedMessage(message, record, qos)) QueueDelivery(std::move(record), 0);
        }
        // Delivered after saveLock_ is released, so a slow listener does not keep other threads
        // from storing messages.
        DeliverWaiting();
    } else if (name == "s_ntf") {
        OnNotice(payload, length);
    } else if (name.find("Msg") != std::string_view::npos) {
        OnOwnMessage(topic, targetId, payload, length, info);
    }
}

void CClient::OnOwnMessageAck(const PublishInfo& info) {
    std::unique_ptr<MessageRecord> record = TakePendingOwnMessage(info.messageId);
    // A message the store refused (a duplicate) is not reported, acknowledged or not.
    if (!record || record->messageId == MessageStore::kAlreadyStored) return;
    MessageStore& store = MessageStore::Instance();
    // One not stored (local id 0) has no row to delete or update.
    const bool storedRow = record->messageId > 0;
    // OnPublish lets through just non-zero seconds, so this is the negative case: the stored row
    // is removed and nothing is delivered.
    if (info.seconds < 1) {
        const int64_t ids[] = {record->messageId};
        if (storedRow) (void)store.DeleteMessages(ids);
        return;
    }
    // Seconds and milliseconds are joined into one time: 12 and 345 give 12345. It replaces the
    // local clock times that OnOwnMessage filled in.
    const int64_t time = info.seconds * 1000 + info.milliseconds;
    record->sentTime = time;
    record->receivedTime = time;
    record->messageUId.SetString(info.messageUId);
    if (storedRow) (void)store.UpdateSendResult(record->messageId, time, info.messageUId);
    Deliver(std::move(*record), 0);
}

void CClient::OnNotice(const uint8_t* payload, int length) {
    Payload notice(Protocol(), "NotifyMsg");
    if (!DecodePushed(notice, payload, length, "a sync notice")) return;
    const int64_t time = notice.GetInt64("time");
    if (notice.GetInt("type") == 1) {
        if (StoredSyncTime() >= time) return;
        {
            std::lock_guard<std::mutex> guard(syncLock_);
            if (pulling_.load()) {
                // The newest time is enough, since one pull reaching it covers the earlier ones:
                // 5000 followed by 4000 stays 5000. OnSyncDone picks it up.
                pendingSyncNotice_ = std::max(pendingSyncNotice_.value_or(time), time);
                return;
            }
        }
        Sync(false, false);
        return;
    }
    // Any type other than 1 is handled as a chatroom notice, and one without a room id is dropped.
    if (!notice.Has("chrmId")) return;
    const std::string chatroomId = notice.GetString("chrmId");
    const int64_t base = ChatroomBaseTime(chatroomId, false);
    {
        std::lock_guard<std::mutex> guard(chatroomLock_);
        ChatroomSyncState* state = FindChatroomLocked(chatroomId);
        // An unknown room, a room the user left, and a notice no newer than the base are all
        // ignored before any pull is considered.
        if (state == nullptr || state->quit || base >= time) return;
        if (state->pulling) {
            state->pendingNotice = std::max(state->pendingNotice.value_or(time), time);
            return;
        }
    }
    // A room with nothing to start from begins at the notice's own time: base 0 and notice 7000
    // pull from 7000, while base 5000 pulls from 5000. If another thread has started a pull since
    // the lock was released, PullChatroom starts no second one.
    PullChatroom(chatroomId, base == 0 ? time : base, false);
}

void CClient::OnOwnMessage(const char* topic, const char* targetId, const uint8_t* payload, int length,
                           const PublishInfo& info) {
    Payload message(Protocol(), "UpStreamMessage");
    if (!DecodePushed(message, payload, length, "an own message from another device")) return;
    // The topic is not null here, since OnPublish found "Msg" in it before calling.
    const std::string_view name = topic;
    const int32_t type = OwnMessageType(name.substr(0, name.find("Msg")));
    const std::string target = targetId == nullptr ? "" : targetId;
    const std::string objectName = message.GetString("classname");
    const std::string content = message.GetString("content");
    const std::string pushText = message.GetString("pushText");
    const std::string pushData = message.GetString("appData");
    const std::string userId = CurrentUserId();
    const int64_t now = NowMillis();
    int flags = 0;
    int64_t localId = 0;
    // Bit 1 of the registered flags asks for storing. An own message of an unregistered type is
    // shown but not stored, as no status bits are consulted here.
    if (FindMessageType(objectName, flags) && (flags & 1) != 0) {
        localId = MessageStore::Instance().InsertMessage({.targetId = target,
                                                          .type = type,
                                                          .objectName = objectName,
                                                          .senderId = userId,
                                                          .content = content,
                                                          .pushContent = pushText,
                                                          .pushData = pushData,
                                                          .notCounted = 1,
                                                          .sentStatus = 30,
                                                          .receivedTime = now,
                                                          .sentTime = now,
                                                          .clockOffset = GetClockOffset()});
        // One the store could not write is shown unsaved rather than lost.
        if (localId == MessageStore::kNotWritten) localId = 0;
    }
    auto record = std::make_unique<MessageRecord>();
    record->messageId = localId;
    record->direction = 0;
    record->readStatus = 1;
    record->sentStatus = 30;
    record->sentTime = now;
    record->receivedTime = now;
    record->targetId.SetString(target);
    record->conversationType = type;
    record->senderId.SetString(userId);
    record->objectName.SetString(objectName);
    record->content.SetString(content);
    record->pushContent.SetString(pushText);
    record->pushData.SetString(pushData);
    // With a message id to match, the record waits in pendingOwnMessages_ until the
    // acknowledgement brings its final time and UID. Without one it is delivered at once with
    // local clock times.
    if (info.duplicate != 0 && info.messageId != 0) {
        std::lock_guard<std::mutex> guard(syncLock_);
        pendingOwnMessages_[info.messageId] = std::move(record);
        return;
    }
    if (record->messageId != MessageStore::kAlreadyStored) Deliver(std::move(*record), 0);
}

bool CClient::SaveReceivedMessage(const PayloadView& message, MessageRecord& record, int mode) {
    std::string sender = message.GetString("fromUserId");
    const int32_t type = message.GetInt("type");
    // Taken before sender may be replaced by the current user below; otherwise an own message in a
    // private conversation would be filed under the user instead of the other person.
    const std::string target = conversation::IsGroupLike(type) ? message.GetString("groupId") : sender;
    const std::string objectName = message.GetString("classname");
    const std::string content = message.GetString("content");
    const int64_t dataTime = message.GetInt64("dataTime");
    record.sentTime = dataTime;
    const int32_t status = message.GetInt("status");
    MessageStore& store = MessageStore::Instance();
    // While a pull started with its pull flag is in flight, a pushed message must not raise the
    // sync time, as that could pass older messages the pull has yet to bring.
    const bool advancesSync = mode == 1 && (status & 1) != 0 && (!lastSyncPull_.load() || !pulling_.load());
    if (advancesSync) lastSyncTime_.store(NowSeconds());
    const std::string messageUId = message.GetString("msgId");
    int flags = 0;
    bool stored = false;
    bool counted = false;
    if (FindMessageType(objectName, flags)) {
        stored = (flags & 1) != 0;
        counted = (flags & 2) != 0;
    } else {
        // For an unregistered type the message's own status decides: 48 (16 + 32) is stored and
        // counted, 16 is stored without counting. Registered flags take precedence over these
        // bits.
        stored = (status & 16) != 0;
        counted = (status & 32) != 0;
    }
    const std::string userId = CurrentUserId();
    bool received = true;
    if (message.GetInt("direction") != 0) {
        // A non-zero direction marks a message the user sent, so the current user becomes its
        // sender.
        sender = userId;
        received = false;
    }
    if (type == conversation::kChatroom) {
        // In a chatroom the user's own messages are recognised by sender as well, even when
        // direction is 0.
        if (sender == userId) received = false;
        // A message arriving for the room shows that its pull is still alive, so the worker's
        // retry is counted from now.
        std::lock_guard<std::mutex> guard(chatroomLock_);
        if (ChatroomSyncState* state = FindChatroomLocked(target)) state->lastPullTime = NowSeconds();
    }
    // A public service's message is stored only if the store knows the service. The test waits
    // until the services are loaded, since before that a followed service could look unknown.
    if (conversation::IsPublicService(type) && stored && publicServicesLoaded_.load())
        stored = store.UserExists(target, type);
    record.direction = received ? 1 : 0;
    // Bit 2 takes precedence and gives 8. Otherwise chatroom messages and the user's own start as
    // read (1), and the rest as unread (0).
    if ((status & 2) != 0)
        record.readStatus = 8;
    else
        record.readStatus = (type == conversation::kChatroom || !received) ? 1 : 0;
    record.messageId = 0;
    bool written = true;
    bool deliver = true;
    if (stored) {
        const int64_t id = store.InsertMessage({.targetId = target,
                                                .type = type,
                                                .objectName = objectName,
                                                .senderId = sender,
                                                .content = content,
                                                .received = received,
                                                // What the service delivers read (the user read
                                                // it elsewhere) was seen: it counts no more than
                                                // a message marked read here.
                                                .notCounted = counted && record.readStatus == 0 ? 0 : 1,
                                                .sentStatus = 30,
                                                .sentTime = dataTime,
                                                .clockOffset = GetClockOffset(),
                                                .messageUId = messageUId,
                                                .readStatus = record.readStatus});
        // A message the store could not write (a full disk) is not a copy: it still reaches
        // the screens, unsaved, and no sync time passes it, so that the next pull brings it
        // again.
        written = id != MessageStore::kNotWritten;
        // A failed write gets 0, the same id as a message not meant for storing. A duplicate keeps
        // the store's own value, which the return statement tests.
        record.messageId = written ? id : 0;
        if (!written) {
            // From here on, later messages that are written cannot carry the sync time past this
            // one.
            NoteUnwritten(type, target, dataTime);
            if (shownUnwritten_.contains(messageUId)) {
                // Pulled again while the disk is still full: the screens have it already.
                deliver = false;
            } else if (!messageUId.empty()) {
                // A message with an empty UID is not remembered, as it could not be recognised
                // when pulled again. At the limit the whole set is dropped instead of single
                // entries.
                if (shownUnwritten_.size() >= kMaxUnwrittenShown) shownUnwritten_.clear();
                shownUnwritten_.insert(messageUId);
            }
        } else if (id > 0 && shownUnwritten_.erase(messageUId) > 0) {
            // Stored at last; the screens have had it since it was delivered unsaved.
            deliver = false;
        }
    }
    // written is also true for a message not meant for storing, so those advance the sync time
    // too; a failed write alone holds it back.
    if (written && advancesSync) RaiseSyncTime(dataTime);
    if (written && type == conversation::kChatroom && mode == 1) {
        std::lock_guard<std::mutex> guard(chatroomLock_);
        // The room's time follows each message of the pull in turn, whatever its status bits say.
        // With one unwritten at 4000, a message at 5000 sets 3999.
        if (ChatroomSyncState* state = FindChatroomLocked(target))
            state->syncTime = BelowUnwritten(dataTime, state->unwrittenSince);
    }
    record.objectName.SetString(objectName);
    record.conversationType = type;
    record.targetId.SetString(target);
    record.content.SetString(content);
    record.receivedTime = NowMillis();
    record.senderId.SetString(sender);
    record.sentStatus = 30;
    record.messageUId.SetString(messageUId);
    // A message that was not to be stored has id 0 and passes this test.
    return deliver && record.messageId != MessageStore::kAlreadyStored;
}

}  // namespace Vexaro
