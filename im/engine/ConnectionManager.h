#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "im/engine/EngineTimings.h"

namespace Vexaro {

class CCommand;
class CVxSocket;
class ICallback;
class SocketHandler;

// One connection attempt: credentials and server address, a socket handler with one
// protocol socket, and a detached thread that fetches the navigation answer, opens TCP,
// drives the select loop with its ping and time-out checks, follows server redirects and
// tears everything down at the end. Shared: the client, the commands bound to it and its
// own thread hold it; the process keeps the current attempt. Its timings and clock are
// handed in when it is made and passed on to its socket handler and socket.
class ConnectionManager : public std::enable_shared_from_this<ConnectionManager> {
  public:
    ConnectionManager(const std::string& packageName, const std::string& appKey, const std::string& token,
                      const std::string& deviceId, std::shared_ptr<ICallback> connectCallback,
                      bool addressInfoMode, EngineTimings timings = {});
    ~ConnectionManager();
    ConnectionManager(const ConnectionManager&) = delete;
    ConnectionManager& operator=(const ConnectionManager&) = delete;

    // Starts an attempt, or answers from the current one: a current attempt younger than
    // the reconnect window is kept when it is logged in (immediate success) or when it
    // connects with the same token (the callback's listeners join it and get its real
    // outcome); any other current attempt is disconnected (reason 3) first. A new attempt is
    // handed to adopt before its thread starts, so that the caller knows it before anything
    // the attempt completes (the callback's report and what that starts) can happen.
    using Adopt = std::function<void(const std::shared_ptr<ConnectionManager>&)>;
    static std::shared_ptr<ConnectionManager> Connect(
        const std::string& navigationHost, const std::string& fileServer, const std::string& packageName,
        const std::string& cacheDirectory, const std::string& deviceId, const std::string& appKey,
        const std::string& token, std::shared_ptr<ICallback> callback, bool addressInfoMode,
        const EngineTimings& timings = {}, const Adopt& adopt = nullptr);
    static void DisconnectCurrent(int reason);
    [[nodiscard]] static std::shared_ptr<ConnectionManager> Current();
    // Sets disconnecting once and sends DISCONNECT through the socket.
    void Disconnect(int reason);

    // Without a current manager, or through one that is closing: the command gets 30001
    // at once (and the exception callback too when there is no manager at all).
    static void Publish(const std::shared_ptr<ConnectionManager>& manager, const std::string& topic,
                        const std::string& targetId, int qos, const uint8_t* payload, int length,
                        CCommand* command);
    static void Query(const std::shared_ptr<ConnectionManager>& manager, const std::string& topic,
                      const std::string& targetId, int qos, const uint8_t* payload, int length,
                      CCommand* command);
    static void OnEnvironmentChanged(const std::shared_ptr<ConnectionManager>& manager, unsigned int code,
                                     const char* attachment);
    // The five texts joined with "|", every "-" turned into "_".
    static void SetDeviceInfo(const char* maker, const char* model, const char* systemVersion,
                              const char* network, const char* carrier);
    [[nodiscard]] static std::string DeviceInfo();

    // Process-wide: the navigation URL (setting "vexaro.navigationUrl"), the upload server,
    // the cache directory of the navigation caches and the address-info mode.
    [[nodiscard]] static std::string NavigationUrl();
    static void SetNavigationUrl(const std::string& url);
    [[nodiscard]] static std::string UploadHost();
    [[nodiscard]] static int UploadPort();
    static void SetUploadServer(const std::string& host, int port);
    [[nodiscard]] static std::string CacheDirectory();
    static void SetCacheDirectory(const std::string& directory);
    [[nodiscard]] static bool AddressInfoMode();
    // Connection threads that have not ended yet.
    [[nodiscard]] static int RunningThreads();
    // Waits (real time) until every connection thread has ended; false on time-out.
    static bool WaitForThreads(double seconds);

    void DropNavigationCache(bool retry);
    // Closes and deletes socket and handler; with recreate makes new ones.
    void ResetSocket(bool recreate);
    // Takes the connect callback of the manager and of its socket; null when taken.
    ICallback* TakeConnectCallback();

    [[nodiscard]] const std::string& PackageName() const { return packageName_; }
    [[nodiscard]] const std::string& AppKey() const { return appKey_; }
    [[nodiscard]] const std::string& Token() const { return token_; }
    [[nodiscard]] const std::string& DeviceId() const { return deviceId_; }
    [[nodiscard]] std::string ServerHost();
    [[nodiscard]] int ServerPort();
    void SetServer(const std::string& host, int port);
    [[nodiscard]] bool AddressInfo() const { return addressInfoMode_; }
    [[nodiscard]] ICallback* ConnectCallbackPointer() const { return connectCallback_.load(); }
    [[nodiscard]] const std::shared_ptr<ICallback>& OwnedCallback() const { return ownedCallback_; }
    [[nodiscard]] double CreationTime() const { return creationTime_; }
    [[nodiscard]] bool Disconnecting() const { return disconnecting_.load(); }
    [[nodiscard]] bool Released() const { return released_.load(); }
    [[nodiscard]] bool LoggedIn();
    [[nodiscard]] std::string LoggedInUserId();
    void SetStop() { stop_.store(true); }
    void SetRetry(bool retry) { retry_.store(retry); }
    void SetSelectWait(int milliseconds) { selectWait_.store(milliseconds); }
    [[nodiscard]] int SelectWait() const { return selectWait_.load(); }
    [[nodiscard]] const EngineTimings& Timings() const { return timings_; }
    // Passes of the select loop completed, each with its ping and time-out checks: a test
    // that moved the clock waits for two to know the checks have seen the new time.
    [[nodiscard]] uint64_t Passes() const { return passes_.load(); }
    [[nodiscard]] int RetryCount() const { return retryCount_.load(); }
    // What the connection's socket holds for its sends now: requests awaiting an answer,
    // output bytes the kernel has not taken yet, and callers held by the send window
    // (all 0 without a socket).
    struct SendLoad {
        size_t awaited = 0;
        size_t outputBytes = 0;
        int heldCallers = 0;
    };
    [[nodiscard]] SendLoad Load();

  private:
    void ThreadMain();
    // Runs the select loop until stop; true when a redirect should be followed.
    bool RunLoop();
    void Release();
    void ReportConnect(int status, const char* text);
    bool WithSocket(const std::function<void(CVxSocket&)>& action);
    // Publish and Query: send through manager's socket, or answer the command 30001.
    static void Post(const std::shared_ptr<ConnectionManager>& manager, CCommand* command,
                     const std::function<void(CVxSocket&)>& send);

    const EngineTimings timings_;
    double creationTime_ = 0;
    std::atomic<int> retryCount_{0};
    std::string packageName_;
    std::string appKey_;
    std::string token_;
    std::string deviceId_;
    std::mutex serverLock_;
    std::string serverHost_;
    int serverPort_ = 0;
    std::shared_ptr<ICallback> ownedCallback_;
    std::atomic<ICallback*> connectCallback_;
    // Guards replacing socket and handler. Whoever uses them holds copies instead of the lock,
    // which keep both alive until the use ends: a socket reports failures to listeners, and
    // a listener may post again, from this thread or from another one.
    std::mutex socketLock_;
    std::shared_ptr<SocketHandler> handler_;
    std::shared_ptr<CVxSocket> socket_;
    std::atomic<bool> running_{false};
    std::atomic<bool> retry_{false};
    std::atomic<bool> disconnecting_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> released_{false};
    bool addressInfoMode_;
    std::atomic<unsigned int> lastEnvironmentCode_{0};
    std::atomic<int> selectWait_;
    std::atomic<uint64_t> passes_{0};
};

}  // namespace Vexaro
