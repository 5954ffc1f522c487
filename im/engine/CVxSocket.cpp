/*
 * Runs the client side of the packet connection: login, publishes, queries, pings and time-outs.
 * OnConnect sends CONNECT, and an accepting CONNACK sets loggedIn_, without which Publish and
 * Query refuse their command. Commands that expect an answer wait in waiting_ under a message id.
 * Received bytes pass from OnRawData through the frame reader to Dispatch, whose handlers take the
 * matching entry out and answer it. waitingLock_ guards that table and managerLock_ the link to
 * the manager; commands are answered after the locks are released, since a completion may call
 * back into the socket.
 */
#include "im/engine/CVxSocket.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "im/engine/BodyReader.h"
#include "im/engine/CCommand.h"
#include "im/engine/CVmtpConnect.h"
#include "im/engine/CVmtpPublish.h"
#include "im/engine/CVmtpPublishAck.h"
#include "im/engine/CVmtpQuery.h"
#include "im/engine/CVmtpSendWaitting.h"
#include "im/engine/CVmtpSimpleAck.h"
#include "im/engine/ConnectionManager.h"
#include "im/engine/FrameReader.h"
#include "im/engine/Md5.h"
#include "im/engine/MutexLock.h"
#include "im/engine/SendResultBatch.h"
#include "im/engine/StatusCodes.h"
#include "im/engine/VmtpFraming.h"

namespace Vexaro {
namespace {

// Shared by all sockets. Users load the pointer once and test and call that copy, so a callback
// replaced meanwhile cannot turn null between the two.
std::atomic<ExceptionCallback> gExceptionCallback{nullptr};
std::atomic<PublishCallback> gPublishCallback{nullptr};

struct ConnAckRefusal {
    uint16_t status;
    int code;
    const char* text;
};

// Statuses 0 and 6 are missing because OnConnAck handles them before it searches this table.
constexpr ConnAckRefusal kRefusals[] = {
    {1, codes::kVersionIncorrect, "version is incorrect"},
    {2, codes::kIdRejected, "id reject"},
    {3, codes::kServerUnavailable, "server unavaliable"},
    {4, codes::kTokenIncorrect, "token incorrect."},
    {5, codes::kNotAuthorized, "not authorized"},
    {7, codes::kPackageNameInvalid, "package name is invalid"},
    {8, codes::kAppBlocked, "APP is blocked or deleted"},
    {9, codes::kUserBlocked, "current user is blocked"},
};

}  // namespace

int CVxSocket::SetExceptionCallback(ExceptionCallback callback) {
    gExceptionCallback.store(callback);
    return 1;
}

int CVxSocket::SetPublishCallback(PublishCallback callback) {
    gPublishCallback.store(callback);
    return 1;
}

void CVxSocket::ReportException(int code, const char* text) {
    if (ExceptionCallback callback = gExceptionCallback.load()) callback(code, text == nullptr ? "" : text);
}

// owner_ keeps the manager's address after manager_ is cleared and serves for comparison alone. A
// socket whose manager is no longer the current one therefore stays silent, while a socket created
// without a manager still reports.
void CVxSocket::ReportOwnException(int code, const char* text) {
    if (owner_ != nullptr && ConnectionManager::Current().get() != owner_) return;
    ReportException(code, text);
}

CVxSocket::CVxSocket(ISocketHandler& handler, ConnectionManager* manager)
    : TcpSocket(handler),
      manager_(manager),
      owner_(manager),
      connectCallback_(manager != nullptr ? manager->ConnectCallbackPointer() : nullptr) {}

// Commands still waiting are answered as timed out, so that none is left without an answer when
// its entry goes.
CVxSocket::~CVxSocket() {
    // Answered outside the lock: a command's completion may post the next command.
    std::map<uint16_t, std::unique_ptr<CVmtpSendWaitting>> left;
    {
        MutexLock guard(waitingLock_);
        left.swap(waiting_);
    }
    SendResultBatch results;
    for (auto& [id, entry] : left) entry->OnResponse(codes::kResponseTimeout, "response timeout");
}

std::string CVxSocket::LoggedInUserId() {
    MutexLock guard(userLock_);
    return userId_;
}

// The exchange gives the socket's own callback to a single caller, so a CONNACK, a time-out and a
// disconnect cannot each answer it. The manager's callback is taken even when the own one is
// returned.
ICallback* CVxSocket::TakeConnectCallbacks() {
    ICallback* mine = connectCallback_.exchange(nullptr);
    ICallback* theirs = nullptr;
    {
        MutexLock guard(managerLock_);
        if (manager_ != nullptr) theirs = manager_->TakeConnectCallback();
    }
    return mine != nullptr ? mine : theirs;
}

// Uses of manager_ hold managerLock_, so once this returns no method is in the middle of a manager
// call and later ones find null.
void CVxSocket::DetachManager() {
    MutexLock guard(managerLock_);
    manager_ = nullptr;
}

// Works once: manager_ is null afterwards and a further call returns at the top. With
// takeCallbacks the pending connect callbacks are dropped without an answer.
void CVxSocket::StopManager(bool dropNavigation, bool retry, bool takeCallbacks) {
    MutexLock guard(managerLock_);
    if (manager_ == nullptr) return;
    if (dropNavigation) manager_->DropNavigationCache(retry);
    if (takeCallbacks) {
        manager_->TakeConnectCallback();
        connectCallback_.store(nullptr);
    }
    manager_->SetStop();
    manager_ = nullptr;
}

void CVxSocket::OnConnect() {
    // Lets WaitForRoom recognise this thread, which must not block there.
    connectionThread_.store(std::this_thread::get_id());
    {
        MutexLock guard(waitingLock_);
        waiting_.clear();
    }
    SendConnect();
}

int CVxSocket::SendPackage(const uint8_t* bytes, size_t count) {
    return Send(bytes, count);
}

void CVxSocket::SendConnect() {
    if (!IsConnected()) return;
    std::string willTopic, clientId, appKey, token;
    bool hasManager = false;
    {
        // The strings are copied under the lock, so the packet can be built and sent without
        // holding up a thread that detaches the manager.
        MutexLock guard(managerLock_);
        if (manager_ != nullptr) {
            hasManager = true;
            willTopic = manager_->PackageName();
            clientId = manager_->DeviceId();
            appKey = manager_->AppKey();
            token = manager_->Token();
        }
    }
    // With the manager gone, the socket's own callback is the one left to tell.
    if (!hasManager) {
        if (ICallback* callback = connectCallback_.exchange(nullptr))
            callback->OnResponse(codes::kNoConnection, "net unavailable.");
        return;
    }
    // The fallback text keeps the will topic from being empty, so this CONNECT carries a will
    // topic and message in any case.
    CVmtpConnect packet(willTopic.empty() ? "CONNECT" : willTopic, clientId.empty() ? "RVexaro" : clientId,
                        appKey, token, 2, true, ConnectionManager::DeviceInfo());
    packet.Prepare();
    const int sent = SendPackage(packet.Data(), packet.Size());
    // A result of -3 is not treated as a failed send, here or at the other senders that check the
    // result.
    if (sent < 0 && sent != -3) {
        if (ICallback* callback = TakeConnectCallbacks())
            callback->OnResponse(codes::kSendFailed, "connect send fail");
        return;
    }
    // The time is stored before the flag: CheckConnectAck could otherwise see the flag with an old
    // time and give up at once.
    connectTime_.store(Timings().Now());
    awaitingConnAck_.store(true);
    // An earlier SendDisconnect may have set this, and OnRawData would then drop the CONNACK.
    discardIncoming_.store(false);
}

void CVxSocket::OnRawData(const uint8_t* bytes, size_t count) {
    // The acknowledgements of one read store their send results in one commit.
    SendResultBatch results;
    FrameReader& reader = Reader();
    if (!reader.Write(bytes, count)) {
        reader.Reset();
        return;
    }
    // One read may complete several packets or none, so packets are taken until the reader has no
    // whole one left.
    while (true) {
        FrameReport report;
        std::unique_ptr<ReceivedPacket> packet = reader.NextPacket(report);
        // A long answer has begun to arrive. Until EndLongAnswer sees its id, CheckResponses
        // expires nothing on a logged-in connection, and the manager uses the select wait meant
        // for long answers.
        if (report.partialAnswerId) {
            longAnswerId_.store(*report.partialAnswerId);
            longAnswerEnd_.store(0);
            longAnswerActive_.store(true);
            MutexLock guard(managerLock_);
            if (manager_ != nullptr) manager_->SetSelectWait(Timings().longAnswerSelectWaitMillis);
        }
        if (report.corrupt) {
            reader.Reset();
            return;
        }
        if (packet == nullptr) return;
        // Unwanted packets are still taken out of the reader, so that they do not pile up in it.
        if (!discardIncoming_.load()) Dispatch(*packet);
    }
}

void CVxSocket::Dispatch(ReceivedPacket& packet) {
    // The length announced by the packet is capped at the bytes actually held, so neither the
    // unmasking nor a reader runs past the body.
    const size_t length = std::min<size_t>(packet.length, packet.body.size());
    // Changes the body in place, so it must run exactly once and before a handler reads the
    // packet.
    MaskBody(packet.body.data(), length);
    switch (packet.type) {
        case CONNACK: {
            awaitingConnAck_.store(false);
            BodyReader reader(packet.body.data(), length);
            const uint16_t status = reader.ReadU16();
            if (status <= 9) OnConnAck(status, packet.body.data() + reader.Position(), reader.Remaining());
            return;
        }
        case PUBLISH:
            OnServerPublish(packet);
            return;
        case PUBACK:
            OnPubAck(packet);
            return;
        case QUERYACK:
            OnQueryAck(packet);
            return;
        case PINGRESP:
            pingAnswered_.store(true);
            // 0 means that no ping is outstanding: CheckPing has nothing to expire, and the next
            // SendPing is not throttled.
            lastPingTime_.store(0);
            return;
        case DISCONNECT: {
            awaitingConnAck_.store(false);
            // The server ended the session: a later connect must not take it as logged in.
            loggedIn_.store(false);
            BodyReader reader(packet.body.data(), length);
            const uint16_t reason = reader.ReadU16();
            if (reason == 2) ReportOwnException(codes::kServerDisconnected, "server disconnect exception");
            if (reason == 1) ReportOwnException(codes::kKicked, "server disconnect kick");
            TakeConnectCallbacks();
            return;
        }
        default:
            return;
    }
}

void CVxSocket::OnConnAck(uint16_t status, const uint8_t* rest, size_t length) {
    if (status == 0) {
        loggedIn_.store(true);
        BodyReader reader(rest, length);
        const std::optional<std::string> userId = reader.ReadString();
        {
            MutexLock guard(userLock_);
            userId_ = userId.value_or("");
        }
        {
            MutexLock guard(managerLock_);
            if (manager_ != nullptr) manager_->SetRetry(false);
        }
        // The user id is handed over as response data before OnResponse, which ends the login for
        // the callback.
        if (ICallback* callback = TakeConnectCallbacks()) {
            if (userId && !userId->empty())
                callback->SetResponseData(reinterpret_cast<const uint8_t*>(userId->data()),
                                          static_cast<int>(userId->size()));
            callback->OnResponse(0, "0");
        }
        return;
    }
    // Here the connection is closed and the manager is told to drop its navigation cache with
    // retry set. No callback is answered at this point, unlike for the refusals in the table.
    if (status == 6) {
        SetCloseAndDelete();
        StopManager(true, true, false);
        return;
    }
    for (const ConnAckRefusal& refusal : kRefusals) {
        if (refusal.status != status) continue;
        if (ICallback* callback = TakeConnectCallbacks()) callback->OnResponse(refusal.code, refusal.text);
        return;
    }
}

void CVxSocket::OnServerPublish(const ReceivedPacket& packet) {
    BodyReader reader(packet.body.data(), std::min<size_t>(packet.length, packet.body.size()));
    // The first 8 bytes are the check field; the 32-bit value after it is read just to move past
    // it.
    reader.Skip(8);
    (void)reader.ReadU32();
    const std::string topic = reader.ReadString().value_or("");
    const std::string targetId = reader.ReadString().value_or("");
    const uint16_t messageId = reader.ReadU16();
    const size_t payloadLength = reader.Remaining();
    const uint8_t* payload = reader.Take(payloadLength);
    // Acknowledged before the checks below, so a message with an empty payload, or one that finds
    // no callback set, is acknowledged too.
    if (packet.qos != 0 && packet.duplicate == 0) SendPubAck(messageId);
    PublishCallback callback = gPublishCallback.load();
    if (payloadLength == 0 || callback == nullptr) return;
    // The pointers refer to local strings and to the packet's body, so they are valid during the
    // call and a callback must copy what it keeps.
    callback(topic.c_str(), targetId.c_str(), packet.qos, payload, static_cast<int>(payloadLength),
             PublishInfo{packet.duplicate, messageId, 0, 0, {}});
}

void CVxSocket::OnPubAck(const ReceivedPacket& packet) {
    BodyReader reader(packet.body.data(), std::min<size_t>(packet.length, packet.body.size()));
    const uint16_t messageId = reader.ReadU16();
    const uint32_t seconds = reader.ReadU32();
    const uint16_t status = reader.ReadU16();
    const uint16_t milliseconds = reader.ReadU16();
    const std::optional<std::string> uid = reader.ReadString();
    EndLongAnswer(messageId);
    // An acknowledgement marked duplicate goes to the publish callback with empty topic and target
    // and no payload, and leaves the waiting table alone. Its time is -1 when the status is not 0.
    if (packet.duplicate != 0) {
        PublishCallback callback = gPublishCallback.load();
        bool linked;
        {
            // The answer is copied out so that the callback runs without managerLock_.
            MutexLock guard(managerLock_);
            linked = manager_ != nullptr;
        }
        if (callback != nullptr && linked)
            callback(
                "", "", packet.qos, nullptr, 0,
                PublishInfo{packet.duplicate, messageId, status == 0 ? static_cast<int64_t>(seconds) : -1,
                            milliseconds, uid.value_or("")});
        return;
    }
    std::unique_ptr<CVmtpSendWaitting> entry = TakeWaiting(messageId);
    // No entry means that the command was already answered, for example by the time-out check.
    if (entry == nullptr) return;
    if (uid) entry->SetMessageUId(uid->c_str());
    char time[32];
    // Joins seconds and milliseconds into one decimal number. The padding to three digits matters:
    // 1700000000 s and 45 ms give "1700000000045", where an unpadded 45 would yield a number ten
    // times too small.
    std::snprintf(time, sizeof time, "%u%03d", seconds, static_cast<int>(milliseconds % 1000));
    entry->OnResponse(status, time);
}

void CVxSocket::OnQueryAck(const ReceivedPacket& packet) {
    BodyReader reader(packet.body.data(), std::min<size_t>(packet.length, packet.body.size()));
    const uint16_t messageId = reader.ReadU16();
    const uint32_t seconds = reader.ReadU32();
    const uint16_t status = reader.ReadU16();
    const size_t payloadLength = reader.Remaining();
    const uint8_t* payload = reader.Take(payloadLength);
    EndLongAnswer(messageId);
    std::unique_ptr<CVmtpSendWaitting> entry = TakeWaiting(messageId);
    if (entry == nullptr) return;
    // Confirmed once an entry has been found, so an answer that nobody waits for gets no QUERYCON.
    if (packet.qos != 0) SendQueryCon(messageId);
    // The payload must reach the commands before OnResponse, in which they may destroy themselves.
    // The time text below is in whole seconds, unlike the one in OnPubAck.
    if (payloadLength != 0) entry->SetResponseData(payload, static_cast<int>(payloadLength));
    char time[16];
    std::snprintf(time, sizeof time, "%u", seconds);
    entry->OnResponse(status, time);
}

// Does nothing unless messageId is the long answer in progress; 0 stands for none. The recorded
// end time gives the entries still waiting a fresh response time-out in CheckResponses, and the
// manager returns to its normal select wait.
void CVxSocket::EndLongAnswer(uint16_t messageId) {
    if (messageId == 0 || longAnswerId_.load() != messageId) return;
    longAnswerId_.store(0);
    longAnswerEnd_.store(Timings().Now());
    longAnswerActive_.store(false);
    MutexLock guard(managerLock_);
    if (manager_ != nullptr) manager_->SetSelectWait(Timings().selectWaitMillis);
}

void CVxSocket::RefuseCommand(CCommand* command) {
    if (command != nullptr) command->OnResponse(codes::kNetworkUnavailable, "net unavailable.");
}

// With QoS 0 nothing waits: the command is answered as soon as the send returns, with 0 or the
// send failure. Otherwise it waits for the PUBACK. If that send fails, the exception callback is
// told at once, while the entry stays and its command is answered later by the time-out check.
void CVxSocket::Publish(const std::string& topic, const std::string& targetId, int qos,
                        const uint8_t* payload, int length, CCommand* command) {
    if (!loggedIn_.load() || !IsConnected()) {
        RefuseCommand(command);
        return;
    }
    // Must come before waitingLock_ is taken, because WaitForRoom takes that lock itself to count
    // the entries.
    if (qos != 0) WaitForRoom();
    // The packet copies the command's topic, target and payload before the command waits for
    // its answer: once it waits, a lost connection may answer and end it on another thread.
    const auto build = [&](uint16_t messageId) {
        auto packet = std::make_unique<CVmtpPublish>(messageId, payload, length > 0 ? static_cast<size_t>(length) : 0,
                                                     topic, targetId, qos, command);
        packet->Prepare();
        return packet;
    };
    std::unique_ptr<CVmtpPublish> packet;
    if (qos != 0) {
        // The id is chosen and entered under one lock, so two senders cannot pick the same one.
        MutexLock guard(waitingLock_);
        const uint16_t messageId = NextFreeMessageId();
        packet = build(messageId);
        waiting_[messageId] = std::make_unique<CVmtpSendWaitting>(Timings().Now(), command);
    } else {
        // No search for a free id is needed, as nothing will wait under it.
        packet = build(++messageCounter_);
    }
    const int sent = SendPackage(packet->Data(), packet->Size());
    if (sent < 0 && sent != -3) {
        if (qos != 0)
            ReportOwnException(codes::kSendFailed, "");
        else if (command != nullptr)
            command->OnResponse(codes::kSendFailed, "");
        return;
    }
    if (qos == 0 && command != nullptr) command->OnResponse(0, "");
}

// Identical queries share one exchange. The digest over topic, target and payload finds a waiting
// twin, and the new command is attached to it without sending. It then gets the twin's answer or
// time-out, counted from when the first query was made. QoS is not part of the digest.
void CVxSocket::Query(const std::string& topic, const std::string& targetId, int qos, const uint8_t* payload,
                      int length, CCommand* command) {
    if (!loggedIn_.load() || !IsConnected()) {
        RefuseCommand(command);
        return;
    }
    Md5 md5;
    md5.Update(topic.data(), topic.size());
    md5.Update(targetId.data(), targetId.size());
    if (payload != nullptr && length > 0) md5.Update(payload, static_cast<size_t>(length));
    const std::string digest = md5.HexDigest();
    std::unique_ptr<CVmtpQuery> packet;
    {
        // Looked up and entered under one lock, so that an identical query made meanwhile
        // joins this one instead of sending its own.
        MutexLock guard(waitingLock_);
        for (auto& [id, entry] : waiting_) {
            if (entry->Digest() && *entry->Digest() == digest) {
                entry->AttachCommand(command);
                return;
            }
        }
        const uint16_t messageId = NextFreeMessageId();
        // Built before the command waits: once it waits, a lost connection may answer and end
        // it on another thread, and the packet copies the command's topic, target and payload.
        packet = std::make_unique<CVmtpQuery>(messageId, payload, length > 0 ? static_cast<size_t>(length) : 0,
                                              topic, targetId, qos, command);
        packet->Prepare();
        auto entry = std::make_unique<CVmtpSendWaitting>(Timings().Now(), command);
        entry->SetDigest(digest);
        waiting_[messageId] = std::move(entry);
    }
    // Sent outside the lock: a failed send reports to the listeners, which may query again.
    // The entry is in place before the bytes leave, so the answer always finds it.
    const int sent = SendPackage(packet->Data(), packet->Size());
    // The entry stays in the table after a failed send, so its commands are answered by the
    // time-out check.
    if (sent < 0 && sent != -3) ReportOwnException(codes::kSendFailed, "");
}

// The caller must hold waitingLock_ until the id is entered in waiting_. With the counter at 41
// and ids 42 and 43 still waiting, the result is 44.
uint16_t CVxSocket::NextFreeMessageId() {
    uint16_t messageId = ++messageCounter_;
    // Every id taken only when 65,536 requests wait, which the send window prevents.
    for (size_t tries = 0; waiting_.count(messageId) != 0 && tries < 0xFFFF; ++tries)
        messageId = ++messageCounter_;
    return messageId;
}

// A full window is waited on until it has drained to three quarters: one wake-up lets the
// sender publish a quarter of the window, not one message per acknowledgement.
size_t CVxSocket::RoomMark() const {
    // A window of 100 gives a mark of 75, so a blocked sender resumes when 74 or fewer wait. Below
    // 4 the quarter rounds down to 0 and the mark equals the window.
    const size_t window = static_cast<size_t>(std::max(1, Timings().sendWindow));
    return std::max<size_t>(1, window - window / 4);
}

// Returning does not promise room: the deadline or a lost connection ends the wait too, and the
// caller goes on to send. Senders that look at the same moment may all pass, so the window is a
// soft limit.
void CVxSocket::WaitForRoom() {
    const size_t window = static_cast<size_t>(std::max(1, Timings().sendWindow));
    // The connection thread reads the acknowledgements that make room. If it waited here, it would
    // be waiting for itself.
    if (std::this_thread::get_id() == connectionThread_.load() || WaitingCount() < window) return;
    // The time-out check answers the oldest entries within the response time-out, so the
    // wait ends by then even when the server answers nothing; a lost connection ends it at
    // once (the send is then refused or times out as usual).
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(Timings().responseTimeout + 1));
    const size_t mark = RoomMark();
    std::unique_lock<std::mutex> lock(roomLock_);
    // Counted before the next look, so that no wake-up is missed.
    windowWaiters_.fetch_add(1);
    // WaitingCount takes waitingLock_ while roomLock_ is held, so no code may take the two in the
    // opposite order.
    while (WaitingCount() >= mark && loggedIn_.load() && IsConnected() && Clock::now() < deadline) {
        // The loss of the connection wakes nobody: looked at again every 50 ms.
        roomChanged_.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(50)));
    }
    windowWaiters_.fetch_sub(1);
}

// Call without waitingLock_ held, since a waiting sender takes roomLock_ first and that lock
// second. The empty locked block is needed: a sender that has just seen the old count holds
// roomLock_ until it sleeps, so the notification cannot slip in between and be lost.
void CVxSocket::TellRoom(size_t waiting) {
    if (windowWaiters_.load() == 0 || waiting >= RoomMark()) return;
    { std::lock_guard<std::mutex> guard(roomLock_); }
    roomChanged_.notify_all();
}

// Removing the entry under the lock makes the caller its sole owner, so an answer and the time-out
// check cannot both complete the same command. Returns null for an unknown id.
std::unique_ptr<CVmtpSendWaitting> CVxSocket::TakeWaiting(uint16_t messageId) {
    std::unique_ptr<CVmtpSendWaitting> entry;
    size_t left = 0;
    {
        MutexLock guard(waitingLock_);
        auto found = waiting_.find(messageId);
        if (found == waiting_.end()) return nullptr;
        entry = std::move(found->second);
        waiting_.erase(found);
        left = waiting_.size();
    }
    TellRoom(left);
    return entry;
}

CVmtpSendWaitting* CVxSocket::FindWaitingByDigest(const std::string& digest, uint16_t& messageId) {
    MutexLock guard(waitingLock_);
    for (auto& [id, entry] : waiting_) {
        if (entry->Digest() && *entry->Digest() == digest) {
            messageId = id;
            return entry.get();
        }
    }
    return nullptr;
}

size_t CVxSocket::WaitingCount() {
    MutexLock guard(waitingLock_);
    return waiting_.size();
}

void CVxSocket::SendPubAck(uint16_t messageId) {
    if (!loggedIn_.load() || !IsConnected()) {
        ReportOwnException(codes::kNetworkUnavailable, "net unavailable");
        return;
    }
    CVmtpPublishAck packet(messageId);
    (void)SendPackage(packet.Data(), packet.Size());
}

void CVxSocket::SendQueryCon(uint16_t messageId) {
    if (!loggedIn_.load() || !IsConnected()) {
        ReportOwnException(codes::kNetworkUnavailable, "net unavailable");
        return;
    }
    CVmtpSimpleAck<QUERYCON> packet(messageId);
    (void)SendPackage(packet.Data(), packet.Size());
}

void CVxSocket::SendPing() {
    const double now = Timings().Now();
    const double last = lastPingTime_.load();
    // Until a PINGRESP resets the time to 0, further pings are held back. With a throttle of 10
    // and a ping at 100, calls up to and including 110 send nothing.
    if (last != 0 && now - last <= Timings().pingThrottle) return;
    // Both are set before the send, because the PINGRESP may be handled on another thread before
    // SendPackage returns, and setting them later would undo it.
    lastPingTime_.store(now);
    pingAnswered_.store(false);
    const int sent = SendPackage(kPingRequest.data(), kPingRequest.size());
    // After our own DISCONNECT the peer may already have closed: a ping lost then is no fault.
    if (sent < 0 && sent != -3 && !discardIncoming_.load())
        ReportOwnException(codes::kPingSendFailed, "failed to send ping.");
}

void CVxSocket::CheckPing() {
    const double last = lastPingTime_.load();
    if (pingAnswered_.load() || last == 0) return;
    if (Timings().Now() - last < Timings().pingAnswerTimeout) return;
    // Cleared first, so that new publishes and queries are refused while the connection is taken
    // down. The ping state is reset as well, so the next check does not report the same loss
    // again.
    loggedIn_.store(false);
    lastPingTime_.store(0);
    pingAnswered_.store(true);
    ReportOwnException(codes::kPingUnanswered, "ping no response.");
    SetCloseAndDelete();
    StopManager(false, false, false);
}

void CVxSocket::CheckConnectAck() {
    if (!awaitingConnAck_.load()) return;
    if (Timings().Now() - connectTime_.load() <= Timings().connectAckTimeout) return;
    awaitingConnAck_.store(false);
    // Taken before Close, so that the disconnect that follows does not find the socket's own
    // callback and answer it again.
    if (ICallback* callback = TakeConnectCallbacks())
        callback->OnResponse(codes::kConnectAckTimeout, "connect ack timeout");
    Close();
}

void CVxSocket::CheckResponses() {
    const EngineTimings& timings = Timings();
    const double now = timings.Now();
    std::vector<std::unique_ptr<CVmtpSendWaitting>> expired;
    size_t left = 0;
    {
        MutexLock guard(waitingLock_);
        const bool loggedIn = loggedIn_.load();
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            // The time-out runs from the later of the entry's creation and the end of the last
            // long answer. With a time-out of 30, an entry made at 100 expires at 130, but at 150
            // if a long answer ended at 120. Without a login, all entries expire at once.
            const double since = std::max(it->second->CreationTime(), longAnswerEnd_.load());
            if (loggedIn && (now - since < timings.responseTimeout || longAnswerActive_.load())) {
                ++it;
                continue;
            }
            expired.push_back(std::move(it->second));
            it = waiting_.erase(it);
        }
        left = waiting_.size();
    }
    if (!expired.empty()) TellRoom(left);
    // Answered outside the lock, so that a completion may post the next command.
    SendResultBatch results;
    for (auto& entry : expired) {
        entry->OnResponse(codes::kResponseTimeout, "response timeout");
        entry.reset();
        // A missing answer may mean a dead connection, which CheckPing finds out from this ping.
        // The throttle keeps a batch of expired entries from sending one ping each.
        SendPing();
    }
}

void CVxSocket::SendDisconnect(uint16_t reason) {
    if (loggedIn_.load() && IsConnected()) {
        // Marked before the packet leaves: the peer may close as soon as it reads it, and
        // that close must already count as the expected end.
        discardIncoming_.store(true);
        CVmtpSimpleAck<DISCONNECT> packet(reason);
        (void)SendPackage(packet.Data(), packet.Size());
        // With reason 3 the socket closes itself; for other reasons the close is left to the peer.
        if (reason == 3) SetCloseAndDelete();
        loggedIn_.store(false);
    }
    StopManager(false, false, false);
}

void CVxSocket::OnEnvironmentChanged(unsigned int code) {
    switch (code) {
        case 101:
            // Publishes and queries are refused from here on, and the next CheckResponses expires
            // all that still waits.
            loggedIn_.store(false);
            return;
        case 103:
        case 105:
            SendPing();
            return;
        case 107:
            SendDisconnect(2);
            return;
        default:
            return;
    }
}

// The manager is stopped and unlinked under the lock, but the callback runs after it is released.
// The manager's callback is taken in any case and used if the socket has none of its own; with
// neither, the failure goes to the exception callback.
void CVxSocket::OnConnectFailed() {
    SetCloseAndDelete();
    ICallback* callback = connectCallback_.exchange(nullptr);
    {
        MutexLock guard(managerLock_);
        if (manager_ != nullptr) {
            manager_->DropNavigationCache(false);
            manager_->SetStop();
            ICallback* theirs = manager_->TakeConnectCallback();
            if (callback == nullptr) callback = theirs;
            manager_ = nullptr;
        }
    }
    if (callback != nullptr)
        callback->OnResponse(codes::kNetworkUnavailable, "connect failed.");
    else
        ReportOwnException(codes::kNetworkUnavailable, "connect failed.");
}

void CVxSocket::OnDisconnect() {
    loggedIn_.store(false);
    // After our own DISCONNECT the peer's close is the expected end, not a fault.
    if (discardIncoming_.load()) {
        StopManager(false, false, true);
        return;
    }
    // A callback still present means that the login was pending, and it receives the failure.
    // After a completed login it has been taken, so the loss is reported as an exception.
    ICallback* callback = connectCallback_.exchange(nullptr);
    {
        MutexLock guard(managerLock_);
        if (manager_ != nullptr) {
            manager_->SetStop();
            ICallback* theirs = manager_->TakeConnectCallback();
            if (callback == nullptr) callback = theirs;
            manager_ = nullptr;
        }
    }
    if (callback != nullptr)
        callback->OnResponse(codes::kSocketDisconnected, "socket disconnect.");
    else
        ReportOwnException(codes::kSocketDisconnected, "socket disconnect.");
}

// Disarms the ping and CONNACK checks and makes Publish and Query refuse. Entries still waiting
// are left to the destructor, which answers them.
void CVxSocket::OnDelete() {
    messageCounter_.store(0);
    pingAnswered_.store(true);
    awaitingConnAck_.store(false);
    loggedIn_.store(false);
}

}  // namespace Vexaro
