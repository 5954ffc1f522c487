#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Vexaro {

class ConnectAckListener;
class ConnectionManager;
class ExceptionListener;
class ICallback;
class MessageListener;
class NaviDataListener;
class ProtocolEnvironment;
struct PublishInfo;

// The messaging engine's one process-wide object: what the engine knows about the app
// and the signed-in user, its long-lived listeners, connect and disconnect through the
// connection manager, and the signed-in user's store. The entry points are its only
// callers from outside the engine. Every operation may be called from any thread.
class CClient {
  public:
    // The process-wide client; makes it current for the entry points.
    static CClient& Instance();
    // The current client, null before Instance and after Uninit.
    [[nodiscard]] static CClient* Global();

    void Init(const std::string& appKey, const std::string& packageName, const std::string& deviceId,
              const std::string& cacheDirectory, const std::string& documentsDirectory);
    void Uninit();

    void Connect(const std::string& token, ConnectAckListener* listener, bool addressInfoMode);
    // 2 keeps push delivery, 4 is a logout, 3 is used internally.
    void Disconnect(int reason);
    // Makes the user current, prepares its folders and opens its store: 1, else 0.
    int OpenUserStore(const std::string& userId);
    void SetConnected(bool connected, bool close);
    [[nodiscard]] bool IsConnected() const { return connected_.load(); }
    void OnException(int code, const char* text);
    void OnConnectException(int code);

    void SetMessageListener(MessageListener* listener);
    void SetExceptionListener(ExceptionListener* listener);
    void SetNaviDataListener(NaviDataListener* listener);
    [[nodiscard]] NaviDataListener* GetNaviDataListener() const { return naviDataListener_.load(); }
    [[nodiscard]] MessageListener* GetMessageListener() const { return messageListener_.load(); }
    void SetDeviceId(const std::string& deviceId);
    void SetDeviceInfo(const char* maker, const char* model, const char* systemVersion, const char* network,
                       const char* carrier);
    void SetEnvironmentChangedListener(unsigned int code, int attachmentLength);
    [[nodiscard]] int64_t GetClockOffset() const { return clockOffset_.load(); }
    void SetClockOffset(int64_t offset) { clockOffset_.store(offset); }
    int RegisterMessageType(const std::string& objectName, int flags);
    // The registry flags of the object name; 0 when it was never registered.
    [[nodiscard]] int MessageTypeFlags(const std::string& objectName);

    // The registered payload schema; null before Init and after Uninit.
    [[nodiscard]] std::shared_ptr<const ProtocolEnvironment> Protocol();

    // --- Receiving and synchronisation (CClientReceive.cpp) ---
    void PullPublicServices();
    void Sync(bool force, bool pull);
    void RunWorker();
    void OnPublish(const char* topic, const char* targetId, int qos, const uint8_t* payload, int length,
                   const PublishInfo& info);
    // --- end of receiving ---

    // --- Messages (CClientMessages.cpp) ---
    // --- end of messages ---

    // --- Files (CClientFiles.cpp) ---
    // --- end of files ---

    // --- Groups, discussions and chatrooms (CClientGroups.cpp) ---
    // --- end of groups ---

    // --- Blacklist, notifications, public services and users (CClientAccounts.cpp) ---
    // --- end of accounts ---

    [[nodiscard]] std::shared_ptr<ConnectionManager> Connection();
    [[nodiscard]] std::string CurrentUserId();
    [[nodiscard]] std::string AppKey();
    [[nodiscard]] std::string Token();
    [[nodiscard]] std::string DocumentsDirectory();
    [[nodiscard]] bool IsCurrentConnectCallback(const ICallback* callback);

  private:
    CClient() = default;
    // documents directory + ("/" unless it ends in one) + app key.
    std::string AppDirectory();

    mutable std::mutex lock_;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> lastSyncTime_{0};
    std::atomic<bool> pulling_{false};
    std::atomic<int64_t> clockOffset_{0};
    std::string currentUserId_;
    std::shared_ptr<ConnectionManager> connection_;
    std::shared_ptr<ICallback> connectCallback_;
    std::shared_ptr<const ProtocolEnvironment> protocol_;
    std::string packageName_;
    std::string appKey_;
    std::string deviceId_;
    std::string token_;
    std::string cacheDirectory_;
    std::string documentsDirectory_;
    std::atomic<bool> connected_{false};
    std::atomic<bool> publicServicesLoaded_{false};
    std::atomic<bool> workerNoticeShown_{false};
    std::atomic<bool> receiveNoticeShown_{false};
    std::map<std::string, int> messageTypes_;
    std::atomic<MessageListener*> messageListener_{nullptr};
    std::atomic<ExceptionListener*> exceptionListener_{nullptr};
    std::atomic<NaviDataListener*> naviDataListener_{nullptr};
};

}  // namespace Vexaro
