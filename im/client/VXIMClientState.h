#pragma once

#include <any>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "im/client/VXConnectionStatus.h"

class VXConnectAckListener;
class VXConnectionStatusChangeDelegate;
class VXConnectionStatusChangeListener;
class VXIMClientReceiveMessageDelegate;
class VXUserInfo;
class VXWatchKitStatusDelegate;

namespace base {
class Queue;
class Timer;
}  // namespace base
namespace net {
class ReachabilityMonitor;
}
namespace Vexaro {
class MessageListener;
class NaviDataListener;
}  // namespace Vexaro

// The facade's process-wide state, shared by the files of the library. The last connection
// status and the running flags are atomics; the texts, the user and the delegates are guarded
// by the mutex (read them through the accessors); the timers and the background task belong to
// the main thread, which alone touches them.
struct VXIMClientState {
    // The serial queues of the facade: engine calls of sending and uploading, delayed
    // connects, and discussion refreshes after discussion notices and operations.
    std::shared_ptr<base::Queue> sendMessageQueue;
    std::shared_ptr<base::Queue> reconnectQueue;
    std::shared_ptr<base::Queue> discussionQueue;

    // The sends posted to sendMessageQueue that it has not started yet (under sendRoomLock),
    // and the callers waiting for room there (see VXIMClient::kMaxQueuedSends).
    std::mutex sendRoomLock;
    std::condition_variable sendRoom;
    size_t queuedSends = 0;
    std::atomic<int> heldSenders{0};

    std::atomic<int> lastConnectionStatus{VXConnectionStatusUnconnected};
    std::atomic<unsigned> sdkRunningMode{0};
    // Set when the app was suspended in the background; engine errors and retries wait.
    std::atomic<bool> suspended{false};

    // The long-lived engine listeners, made with the facade and never freed.
    VXConnectAckListener* connectAckListener = nullptr;
    VXConnectionStatusChangeListener* statusChangeListener = nullptr;  // made by the first delegate
    Vexaro::MessageListener* receiveListener = nullptr;
    Vexaro::NaviDataListener* naviDataListener = nullptr;  // made by the first init

    // Main thread only.
    std::shared_ptr<net::ReachabilityMonitor> reachability;
    std::shared_ptr<base::Timer> suspendTimer;
    std::shared_ptr<base::Timer> endBackgroundTimer;
    std::shared_ptr<base::Timer> retryTimer;
    std::shared_ptr<base::Timer> connectTimer;
    std::shared_ptr<base::Timer> chatRoomHeartBeatTimer;
    int retryCount = 0;
    uint64_t backgroundTaskId = 0;  // 0: none

    [[nodiscard]] int lastStatus() const { return lastConnectionStatus.load(); }
    void setLastStatus(int status) { lastConnectionStatus.store(status); }

    [[nodiscard]] std::optional<std::string> appKey() const;
    void setAppKey(std::optional<std::string> key);
    [[nodiscard]] std::optional<std::string> currentToken() const;
    // A token also starts an empty chatroom list; no token drops it.
    void setCurrentToken(std::optional<std::string> token);
    [[nodiscard]] std::optional<std::set<std::string>> chatRoomList() const;
    void setChatRoomList(std::optional<std::set<std::string>> list);
    // Chatrooms: adds the id to the list of the login and tells whether there is one (none
    // without a token); removes it and tells whether the list is empty (or absent) afterwards.
    bool addChatRoom(const std::string& chatRoomId);
    bool removeChatRoom(const std::string& chatRoomId);
    [[nodiscard]] std::string deviceId() const;
    void setDeviceId(std::string deviceId);
    [[nodiscard]] bool deviceIdKnown() const;
    [[nodiscard]] std::shared_ptr<VXUserInfo> currentUserInfo() const;
    void setCurrentUserInfo(std::shared_ptr<VXUserInfo> user);
    // The signed-in user's id, or nothing.
    [[nodiscard]] std::optional<std::string> currentUserId() const;

    [[nodiscard]] std::shared_ptr<VXConnectionStatusChangeDelegate> connectionDelegate() const;
    void setConnectionDelegate(std::weak_ptr<VXConnectionStatusChangeDelegate> delegate);
    [[nodiscard]] bool hasConnectionDelegate() const;
    [[nodiscard]] std::shared_ptr<VXIMClientReceiveMessageDelegate> receiveDelegate() const;
    [[nodiscard]] std::any receiveDelegateObject() const;
    void setReceiveDelegate(std::weak_ptr<VXIMClientReceiveMessageDelegate> delegate, std::any object);
    [[nodiscard]] bool hasReceiveDelegate() const;
    [[nodiscard]] std::shared_ptr<VXWatchKitStatusDelegate> watchKitStatusDelegate() const;
    void setWatchKitStatusDelegate(std::shared_ptr<VXWatchKitStatusDelegate> delegate);

    // Back to the state of a fresh process (tests), keeping queues and listeners.
    void resetValues();

  private:
    mutable std::mutex mutex_;
    std::optional<std::string> appKey_;
    std::optional<std::string> currentToken_;
    std::optional<std::set<std::string>> chatRoomList_;
    std::optional<std::string> deviceId_;
    std::shared_ptr<VXUserInfo> currentUserInfo_;
    std::weak_ptr<VXConnectionStatusChangeDelegate> connectionDelegate_;
    bool connectionDelegateSet_ = false;
    std::weak_ptr<VXIMClientReceiveMessageDelegate> receiveDelegate_;
    bool receiveDelegateSet_ = false;
    std::any receiveObject_;
    std::shared_ptr<VXWatchKitStatusDelegate> watchKitStatusDelegate_;
};

// The engine's message listener of the receive path (made once, with the facade).
Vexaro::MessageListener* VXMakeReceiveMessageListener();
