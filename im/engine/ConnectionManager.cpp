/*
 * Runs connection attempts, each on a detached thread with its own socket and handler, and keeps
 * the process-wide current attempt and settings. Connect reuses or replaces the current manager
 * and starts ThreadMain, which fetches the navigation data, runs the select loop and repeats both
 * when a retry is asked for. Other threads reach the socket through WithSocket, which works on a
 * shared copy, while stop_, retry_ and disconnecting_ tell the loop how to end. The connect
 * callback is taken by atomic exchange, so one outcome gets reported. On the way out Release drops
 * the socket and gives up the current slot.
 */
#include "im/engine/ConnectionManager.h"

#include <cmath>
#include <cstdio>

#include "im/engine/CCommand.h"
#include "im/engine/CVxSocket.h"
#include "im/engine/ConnectCallback.h"
#include "im/engine/DetachedThreads.h"
#include "im/engine/EngineText.h"
#include "im/engine/EngineTime.h"
#include "im/engine/Navigation.h"
#include "im/engine/SocketHandler.h"
#include "im/engine/StatusCodes.h"
#include "platform/base/BriefLook.h"
#include "platform/base/Reset.h"
#include "platform/base/Settings.h"

namespace Vexaro {
namespace {

// Looked up by NavigationUrl only while no URL has been set or remembered.
constexpr const char* kNavigationUrlKey = "vexaro.navigationUrl";
constexpr const char* kDefaultNavigationUrl = "http://127.0.0.1:18081/navi.xml";
constexpr const char* kDefaultUploadHost = "127.0.0.1";

// Shared by all managers. The lock guards the plain fields; addressInfoMode is atomic and threads
// is used without the lock.
struct ProcessState {
    std::mutex lock;
    std::shared_ptr<ConnectionManager> current;
    std::optional<std::string> navigationUrl;
    std::string uploadHost = kDefaultUploadHost;
    int uploadPort = 80;
    std::string cacheDirectory;
    std::string deviceInfo;
    std::atomic<bool> addressInfoMode{false};
    DetachedThreads threads;
};

ProcessState& state() {
    // Allocated once and never deleted, so a detached connection thread can still use it while
    // static objects are being destroyed at exit. The registered reset restores the defaults in
    // place and leaves threads untouched.
    static ProcessState* const instance = [] {
        auto* created = new ProcessState;
        base::registerReset([created] {
            std::lock_guard<std::mutex> guard(created->lock);
            created->current.reset();
            created->navigationUrl.reset();
            created->uploadHost = kDefaultUploadHost;
            created->uploadPort = 80;
            created->cacheDirectory.clear();
            created->deviceInfo.clear();
            created->addressInfoMode.store(false);
        });
        return created;
    }();
    return *instance;
}

void SleepSeconds(double seconds) {
    // Rounds to whole milliseconds, so 0.25 becomes 250 and 0.0015 becomes 2; zero or a negative
    // value returns at once.
    if (seconds > 0) SleepMillis(static_cast<int>(std::lround(seconds * 1000)));
}

}  // namespace

ConnectionManager::ConnectionManager(const std::string& packageName, const std::string& appKey,
                                     const std::string& token, const std::string& deviceId,
                                     std::shared_ptr<ICallback> connectCallback, bool addressInfoMode,
                                     EngineTimings timings)
    : timings_(std::move(timings)),
      packageName_(packageName),
      appKey_(appKey),
      token_(token),
      deviceId_(deviceId),
      ownedCallback_(std::move(connectCallback)),
      connectCallback_(ownedCallback_.get()),
      addressInfoMode_(addressInfoMode),
      selectWait_(timings_.selectWaitMillis) {
    // The handler comes first because the socket is built on a reference to it.
    handler_ = std::make_shared<SocketHandler>(timings_);
    socket_ = std::make_shared<CVxSocket>(*handler_, this);
}

ConnectionManager::~ConnectionManager() {
    // A copy taken by WithSocket can keep the socket alive, so its pointer back to this manager is
    // cut before the manager goes. The socket is then dropped ahead of the handler it refers to.
    if (socket_) socket_->DetachManager();
    socket_.reset();
    handler_.reset();
}

std::shared_ptr<ConnectionManager> ConnectionManager::Current() {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().current;
}

std::shared_ptr<ConnectionManager> ConnectionManager::Connect(
    const std::string& navigationHost, const std::string& fileServer, const std::string& packageName,
    const std::string& cacheDirectory, const std::string& deviceId, const std::string& appKey,
    const std::string& token, std::shared_ptr<ICallback> callback, bool addressInfoMode,
    const EngineTimings& timings, const Adopt& adopt) {
    state().addressInfoMode.store(addressInfoMode);
    if (auto current = Current()) {
        const double age = current->timings_.Now() - current->creationTime_;
        const bool sameAttempt = current->token_ == token && current->appKey_ == appKey;
        // Reuse needs the same token and app key, no disconnect under way and an age inside the
        // window given by the new call: with a reconnectWindow of 30, an attempt aged 12 is kept
        // and one aged 31 is replaced.
        if (age <= timings.reconnectWindow && !current->Disconnecting() && sameAttempt) {
            if (current->LoggedIn()) {
                if (callback) {
                    const std::string userId = current->LoggedInUserId();
                    // The user id has to be handed over before OnResponse, since a ConnectCallback
                    // treats status 0 without an id as an invalid user.
                    callback->SetResponseData(reinterpret_cast<const uint8_t*>(userId.data()),
                                              static_cast<int>(userId.size()));
                    callback->OnResponse(0, "0");
                }
                return current;
            }
            // Still connecting: the new listeners wait for the same outcome.
            auto* mine = dynamic_cast<ConnectCallback*>(callback.get());
            auto* theirs = dynamic_cast<ConnectCallback*>(current->ownedCallback_.get());
            // Join refuses once the running attempt has reported its outcome; the code then goes
            // on to replace that attempt, so the new listeners still get an answer.
            if (mine == nullptr || (theirs != nullptr && theirs->Join(*mine))) return current;
        }
        if (!current->Disconnecting()) {
            // The old thread is not joined; the pause only gives it time to see its stop flag
            // before the next attempt is set up.
            current->Disconnect(3);
            SleepSeconds(timings.disconnectWait);
        }
    }
    // Empty arguments leave the process-wide setting from an earlier call in force.
    if (!navigationHost.empty()) SetNavigationUrl("http://" + navigationHost + "/navi.xml");
    if (!fileServer.empty()) {
        std::string text = fileServer;
        std::string host;
        // Starts as the current upload port, which stays in force if the split does not change it.
        int port = UploadPort();
        if (SplitHostPort(text, &host, port)) SetUploadServer(host, port);
    }
    if (!cacheDirectory.empty()) SetCacheDirectory(cacheDirectory);
    auto manager = std::make_shared<ConnectionManager>(packageName, appKey, token, deviceId,
                                                       std::move(callback), addressInfoMode, timings);
    // The next Connect measures this attempt's age from here.
    manager->creationTime_ = timings.Now();
    {
        std::lock_guard<std::mutex> guard(state().lock);
        state().current = manager;
    }
    // Runs before the thread starts, so the caller already holds the manager when the connection
    // thread reports anything.
    if (adopt) adopt(manager);
    // The thread owns a reference, so the manager survives being replaced as the current one. The
    // reset drops that reference inside the thread's own function rather than when the lambda is
    // destroyed.
    if (!state().threads.Start([manager]() mutable {
            manager->ThreadMain();
            manager.reset();
        }))
        manager->ReportConnect(codes::kNetworkUnavailable, "connect failed.");
    return manager;
}

void ConnectionManager::DisconnectCurrent(int reason) {
    if (auto current = Current()) current->Disconnect(reason);
}

void ConnectionManager::Disconnect(int reason) {
    // Only the first call acts; later ones, whatever their reason, return here.
    if (disconnecting_.exchange(true)) return;
    // Sent before stop_ is set, because the loop ends on that flag and Release then closes the
    // socket.
    WithSocket([reason](CVxSocket& socket) { socket.SendDisconnect(static_cast<uint16_t>(reason)); });
    stop_.store(true);
}

bool ConnectionManager::WithSocket(const std::function<void(CVxSocket&)>& action) {
    // The socket goes before its handler when the last copy is dropped.
    std::shared_ptr<SocketHandler> handler;
    std::shared_ptr<CVxSocket> socket;
    {
        // The lock covers only the copying. The action runs without it, so it may take long or
        // come back into the manager, as a command's completion does when it posts again.
        std::lock_guard<std::mutex> guard(socketLock_);
        handler = handler_;
        socket = socket_;
    }
    // The socket is gone for good once Release has run.
    if (!socket) return false;
    action(*socket);
    return true;
}

ConnectionManager::SendLoad ConnectionManager::Load() {
    SendLoad load;
    // The three figures are read one after another, not as one snapshot; without a socket the load
    // keeps its initial values.
    WithSocket([&load](CVxSocket& socket) {
        load = {socket.WaitingCount(), socket.OutputPending(), socket.WindowWaiters()};
    });
    return load;
}

void ConnectionManager::Post(const std::shared_ptr<ConnectionManager>& manager, CCommand* command,
                             const std::function<void(CVxSocket&)>& send) {
    // With no current manager, the exception callback is told as well as the command. If a current
    // one exists but the given manager is unusable, only the command hears of it.
    if (!Current()) {
        if (command != nullptr) command->OnResponse(codes::kNoConnection, "");
        CVxSocket::ReportException(codes::kNoConnection, "");
        return;
    }
    // WithSocket is the last test because Release may take the socket away after the flags were
    // read. Once it returns true, answering the command is the socket's business.
    if (!manager || manager->Disconnecting() || manager->Released() || !manager->WithSocket(send)) {
        if (command != nullptr) command->OnResponse(codes::kNoConnection, "");
    }
}

void ConnectionManager::Publish(const std::shared_ptr<ConnectionManager>& manager, const std::string& topic,
                                const std::string& targetId, int qos, const uint8_t* payload, int length,
                                CCommand* command) {
    // Capturing by reference is fine here: Post runs the action before it returns or not at all.
    Post(manager, command,
         [&](CVxSocket& socket) { socket.Publish(topic, targetId, qos, payload, length, command); });
}

void ConnectionManager::Query(const std::shared_ptr<ConnectionManager>& manager, const std::string& topic,
                              const std::string& targetId, int qos, const uint8_t* payload, int length,
                              CCommand* command) {
    Post(manager, command,
         [&](CVxSocket& socket) { socket.Query(topic, targetId, qos, payload, length, command); });
}

void ConnectionManager::OnEnvironmentChanged(const std::shared_ptr<ConnectionManager>& manager,
                                             unsigned int code, const char* attachment) {
    auto current = Current();
    if (!current) {
        CVxSocket::ReportException(codes::kNoConnection, "");
        return;
    }
    // A null manager means the current one. The code is recorded even during a disconnect, but the
    // socket is then not told.
    const auto& target = manager ? manager : current;
    target->lastEnvironmentCode_.store(code);
    if (!target->Disconnecting())
        target->WithSocket([code](CVxSocket& socket) { socket.OnEnvironmentChanged(code); });
}

void ConnectionManager::SetDeviceInfo(const char* maker, const char* model, const char* systemVersion,
                                      const char* network, const char* carrier) {
    std::string text;
    // Parts are joined with bars, a null one after the maker counting as empty text: "A", "B-1",
    // "9", null and "X" give "A|B-1|9||X".
    for (const char* part : {maker, model, systemVersion, network, carrier}) {
        if (!text.empty() || part != maker) text += "|";
        text += part == nullptr ? "" : part;
    }
    // Dashes are replaced over the whole text, so the example is stored as "A|B_1|9||X".
    for (char& c : text)
        if (c == '-') c = '_';
    std::lock_guard<std::mutex> guard(state().lock);
    state().deviceInfo = text;
}

std::string ConnectionManager::DeviceInfo() {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().deviceInfo;
}

std::string ConnectionManager::NavigationUrl() {
    {
        std::lock_guard<std::mutex> guard(state().lock);
        if (state().navigationUrl) return *state().navigationUrl;
    }
    // The settings are read without holding the lock. The second check below then lets a URL set
    // in the meantime win over the one just read.
    const std::string url = base::Settings::string(kNavigationUrlKey, kDefaultNavigationUrl);
    std::lock_guard<std::mutex> guard(state().lock);
    if (!state().navigationUrl) state().navigationUrl = url;
    return *state().navigationUrl;
}

void ConnectionManager::SetNavigationUrl(const std::string& url) {
    std::lock_guard<std::mutex> guard(state().lock);
    state().navigationUrl = url;
}

std::string ConnectionManager::UploadHost() {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().uploadHost;
}

int ConnectionManager::UploadPort() {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().uploadPort;
}

void ConnectionManager::SetUploadServer(const std::string& host, int port) {
    std::lock_guard<std::mutex> guard(state().lock);
    state().uploadHost = host;
    state().uploadPort = port;
}

std::string ConnectionManager::CacheDirectory() {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().cacheDirectory;
}

void ConnectionManager::SetCacheDirectory(const std::string& directory) {
    std::lock_guard<std::mutex> guard(state().lock);
    state().cacheDirectory = directory;
}

bool ConnectionManager::AddressInfoMode() {
    return state().addressInfoMode.load();
}

int ConnectionManager::RunningThreads() {
    return state().threads.Running();
}

bool ConnectionManager::WaitForThreads(double seconds) {
    return state().threads.Wait(seconds);
}

void ConnectionManager::DropNavigationCache(bool retry) {
    const std::string path = CacheFilePath("navcache");
    // The result is ignored, as a cache file that does not exist is no problem.
    if (!path.empty()) std::remove(path.c_str());
    // RunLoop returns this value after the stop, which decides whether ThreadMain goes round
    // again.
    retry_.store(retry);
}

ICallback* ConnectionManager::TakeConnectCallback() {
    // The exchange hands the pointer to a single caller. ownedCallback_ still owns the object, so
    // the pointer stays valid as long as the manager.
    return connectCallback_.exchange(nullptr);
}

std::string ConnectionManager::ServerHost() {
    std::lock_guard<std::mutex> guard(serverLock_);
    return serverHost_;
}

int ConnectionManager::ServerPort() {
    std::lock_guard<std::mutex> guard(serverLock_);
    return serverPort_;
}

void ConnectionManager::SetServer(const std::string& host, int port) {
    // Host and port change together under one lock.
    std::lock_guard<std::mutex> guard(serverLock_);
    serverHost_ = host;
    serverPort_ = port;
}

bool ConnectionManager::LoggedIn() {
    bool loggedIn = false;
    WithSocket([&](CVxSocket& socket) { loggedIn = socket.LoggedIn(); });
    return loggedIn;
}

std::string ConnectionManager::LoggedInUserId() {
    std::string userId;
    WithSocket([&](CVxSocket& socket) { userId = socket.LoggedInUserId(); });
    return userId;
}

void ConnectionManager::ResetSocket(bool recreate) {
    std::shared_ptr<SocketHandler> oldHandler;
    std::shared_ptr<CVxSocket> oldSocket;
    {
        std::lock_guard<std::mutex> guard(socketLock_);
        if (socket_) socket_->Close();
    }
    // Waited out without the lock, so WithSocket callers are not blocked meanwhile; they get the
    // closed socket.
    SleepSeconds(timings_.releaseWait);
    {
        std::lock_guard<std::mutex> guard(socketLock_);
        // The old socket may live on in a WithSocket copy, so it must lose its way back to the
        // manager before a new one takes its place.
        if (socket_) socket_->DetachManager();
        oldSocket = std::move(socket_);
        oldHandler = std::move(handler_);
        if (recreate) {
            handler_ = std::make_shared<SocketHandler>(timings_);
            socket_ = std::make_shared<CVxSocket>(*handler_, this);
        }
    }
    // Outside the lock: the old socket answers its waiting commands, whose completions
    // may post again. A command still using the socket ends it instead, when done.
    oldSocket.reset();
    oldHandler.reset();
}

void ConnectionManager::ReportConnect(int status, const char* text) {
    // Both places are emptied even when the first yields a callback, so neither can report a
    // second outcome later. If both are already empty, nothing happens, which lets ThreadMain call
    // this unconditionally at its end.
    ICallback* mine = TakeConnectCallback();
    ICallback* socketCallback = nullptr;
    WithSocket([&](CVxSocket& socket) { socketCallback = socket.TakeConnectCallbacks(); });
    ICallback* callback = mine != nullptr ? mine : socketCallback;
    if (callback != nullptr) callback->OnResponse(status, text);
}

void ConnectionManager::ThreadMain() {
    if (running_.load()) return;
    retryCount_.store(0);
    while (true) {
        if (!FetchNavigation(*this)) break;
        if (!RunLoop()) break;
        // The count is compared before it is raised: with redirectRetries at 2, the loop runs up
        // to three times and the third request for a retry ends in the error.
        if (retryCount_++ >= timings_.redirectRetries) {
            ReportConnect(codes::kServerUnavailable, "server unavaliable");
            break;
        }
        SleepSeconds(timings_.redirectWait);
        // A disconnect may have come in during the pause.
        if (disconnecting_.load()) break;
        // The flags are cleared only after this, when the old socket is detached and can no longer
        // set them.
        ResetSocket(true);
        stop_.store(false);
        retry_.store(false);
    }
    // Every listener still waiting hears how the attempt ended.
    ReportConnect(codes::kNetworkUnavailable, "network unavaliable");
    running_.store(false);
    Release();
}

bool ConnectionManager::RunLoop() {
    const EngineTimings& timings = timings_;
    // Raw pointers are enough for the loop, because ResetSocket is called from this same thread,
    // before or after RunLoop.
    CVxSocket* socket = socket_.get();
    SocketHandler* handler = handler_.get();
    socket->SetConnectTimeout(timings.connectTimeout);
    // A failed open returns false, so it is not retried.
    if (!socket->Open(ServerHost(), ServerPort(), addressInfoMode_)) {
        ReportConnect(codes::kServerConnectFailed, "failed to connect server");
        return false;
    }
    handler->Add(socket);
    // Marks the last ping, not the start of each pass.
    double passStart = timings.Now();
    running_.store(true);
    handler->Select(0, 0);
    // While an answer is awaited the socket is looked at without sleeping for a moment
    // (see answerPollMicros) before the pass sleeps in select.
    base::BriefLook look(timings.answerPollMicros);
    while (!stop_.load()) {
        const bool awaiting = look.Enabled() && socket->WaitingCount() > 0;
        const bool served =
            awaiting && look.Look([&] { return handler->Select(0, 0) > 0; }, [&] { return stop_.load(); });
        if (!served) {
            // Read again on each pass, so a changed wait applies from the next one. Select takes
            // seconds and microseconds: 1500 ms become 1 and 500000.
            const int wait = selectWait_.load();
            const auto start = base::BriefLook::Clock::now();
            const int ready = handler->Select(wait / 1000, (wait % 1000) * 1000);
            if (awaiting) look.Slept(ready > 0, base::BriefLook::Clock::now() - start);
        }
        if (timings.Now() - passStart >= timings.pingInterval) {
            socket->SendPing();
            passStart = timings.Now();
        }
        // These checks depend on the loop coming round, so the select wait bounds how late a
        // time-out is noticed on an idle connection.
        socket->CheckPing();
        socket->CheckConnectAck();
        socket->CheckResponses();
        passes_.fetch_add(1);
    }
    running_.store(false);
    // A requested disconnect outranks a retry.
    if (disconnecting_.load()) return false;
    if (retry_.load()) return true;
    // While the connect callback is still untaken, the pause leaves time for a more specific
    // result to claim it before ThreadMain reports the general network error.
    if (connectCallback_.load() != nullptr) SleepSeconds(timings.disconnectWait);
    return false;
}

void ConnectionManager::Release() {
    // Set first, so Post turns new commands away while ResetSocket is still waiting.
    released_.store(true);
    ResetSocket(false);
    std::lock_guard<std::mutex> guard(state().lock);
    // A newer Connect may already have put its own manager here, and that one must stay.
    if (state().current.get() == this) state().current.reset();
}

}  // namespace Vexaro
