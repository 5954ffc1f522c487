#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "im/engine/Mutex.h"
#include "im/engine/TcpSocket.h"

namespace Vexaro {

class CCommand;
class CVmtpSendWaitting;
class ConnectionManager;
class ICallback;
struct ReceivedPacket;

// What a server PUBLISH (or an acknowledgement of an own message) carries besides topic
// and payload.
struct PublishInfo {
    uint16_t duplicate = 0;
    uint16_t messageId = 0;
    int64_t seconds = 0;
    uint16_t milliseconds = 0;
    std::string messageUId;
};

using PublishCallback = void (*)(const char* topic, const char* targetId, int qos, const uint8_t* payload,
                                 int length, const PublishInfo& info);
using ExceptionCallback = void (*)(int code, const char* text);

// The protocol socket of one connection attempt: sends CONNECT when TCP is up, reads
// CONNACK, publishes and queries for the commands and keeps each waiting command by
// message id, dispatches the server's answers and pushes, pings, and watches the connect,
// ping and answer time-outs. Created and driven by its connection manager.
class CVxSocket : public TcpSocket {
  public:
    CVxSocket(ISocketHandler& handler, ConnectionManager* manager);
    // Answers every waiting command with 30003 "response timeout".
    ~CVxSocket() override;

    void OnConnect() override;
    void OnConnectFailed() override;
    void OnDisconnect() override;
    void OnDelete() override;
    void OnRawData(const uint8_t* bytes, size_t count) override;

    void SendConnect();
    void Publish(const std::string& topic, const std::string& targetId, int qos, const uint8_t* payload,
                 int length, CCommand* command);
    void Query(const std::string& topic, const std::string& targetId, int qos, const uint8_t* payload,
               int length, CCommand* command);
    void SendPubAck(uint16_t messageId);
    void SendQueryCon(uint16_t messageId);
    void SendPing();
    void CheckPing();
    void CheckConnectAck();
    void CheckResponses();
    void SendDisconnect(uint16_t reason);
    void OnEnvironmentChanged(unsigned int code);

    [[nodiscard]] std::unique_ptr<CVmtpSendWaitting> TakeWaiting(uint16_t messageId);
    // The first entry (ascending id) with the digest; null when none.
    [[nodiscard]] CVmtpSendWaitting* FindWaitingByDigest(const std::string& digest, uint16_t& messageId);
    [[nodiscard]] size_t WaitingCount();
    // Callers of Publish waiting for room in the send window now.
    [[nodiscard]] int WindowWaiters() const { return windowWaiters_.load(); }

    [[nodiscard]] bool LoggedIn() const { return loggedIn_.load(); }
    [[nodiscard]] std::string LoggedInUserId();
    // Takes this socket's and the manager's connect callback, so that exactly one caller
    // reports the connect; null when already taken.
    ICallback* TakeConnectCallbacks();
    // Drops the link to the manager (the manager is going away).
    void DetachManager();

    // Process-wide callbacks, set once by the engine client; each returns 1.
    static int SetExceptionCallback(ExceptionCallback callback);
    static int SetPublishCallback(PublishCallback callback);
    static void ReportException(int code, const char* text);
    // ReportException for this socket's own failures, unless a newer connection attempt has
    // replaced the one the socket belongs to: a late error of a finished connection must not
    // mark the client's new connection as lost.
    void ReportOwnException(int code, const char* text);

  private:
    void Dispatch(ReceivedPacket& packet);
    void OnConnAck(uint16_t status, const uint8_t* rest, size_t length);
    void OnServerPublish(const ReceivedPacket& packet);
    void OnPubAck(const ReceivedPacket& packet);
    void OnQueryAck(const ReceivedPacket& packet);
    void EndLongAnswer(uint16_t messageId);
    // The manager's stop flag set and the link cleared, under the manager lock; with
    // dropNavigation the navigation cache is dropped with the retry value first.
    void StopManager(bool dropNavigation, bool retry, bool takeCallbacks);
    void RefuseCommand(CCommand* command);
    int SendPackage(const uint8_t* bytes, size_t count);
    // A message id that no waiting entry holds (waitingLock_ held): after a wrap of the
    // counter, an entry still unanswered keeps its id.
    uint16_t NextFreeMessageId();
    // Holds a caller of Publish while the send window is full (see EngineTimings::sendWindow).
    void WaitForRoom();
    // How far a full window drains before WaitForRoom lets its callers go.
    [[nodiscard]] size_t RoomMark() const;
    // Wakes the callers held by WaitForRoom once answers or time-outs left waiting entries
    // below the mark.
    void TellRoom(size_t waiting);

    std::atomic<double> lastPingTime_{0};
    std::atomic<double> connectTime_{0};
    std::atomic<bool> pingAnswered_{true};
    std::atomic<bool> awaitingConnAck_{false};
    Mutex waitingLock_;
    std::map<uint16_t, std::unique_ptr<CVmtpSendWaitting>> waiting_;
    std::atomic<uint16_t> messageCounter_{0};
    // The connection thread, whose own sends are never held: it is the one that reads the
    // answers that make room.
    std::atomic<std::thread::id> connectionThread_{};
    std::mutex roomLock_;
    std::condition_variable roomChanged_;
    std::atomic<int> windowWaiters_{0};
    Mutex managerLock_;
    ConnectionManager* manager_;
    // The attempt the socket was made for, compared with the current one and never followed.
    ConnectionManager* const owner_;
    std::atomic<ICallback*> connectCallback_;
    std::atomic<bool> loggedIn_{false};
    std::atomic<bool> discardIncoming_{false};
    std::atomic<uint16_t> longAnswerId_{0};
    std::atomic<double> longAnswerEnd_{0};
    std::atomic<bool> longAnswerActive_{false};
    Mutex userLock_;
    std::string userId_;
};

}  // namespace Vexaro
