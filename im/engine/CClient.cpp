/*
 * Holds the state of the one engine client and links the socket, the connection, the message store
 * and the listeners. Init prepares directories, callbacks, worker and protocol; Connect then
 * starts an attempt, and SetConnected carries out what a gained or lost connection requires.
 * Socket and navigation events arrive through free functions that look the client up in gClient.
 * State is split among several locks, and calls into other parts are mostly made with lock_
 * released, because many methods here take it themselves. Uninit undoes the setup, and Init can
 * follow it again.
 */
#include "im/engine/CClient.h"

#include <cstdio>

#include "im/engine/CCommand.h"
#include "im/engine/CDatabase.h"
#include "im/engine/CVxSocket.h"
#include "im/engine/ConnectCallback.h"
#include "im/engine/ConnectionManager.h"
#include "im/engine/EngineFiles.h"
#include "im/engine/ExceptionListener.h"
#include "im/engine/Md5.h"
#include "im/engine/MessageStore.h"
#include "im/engine/NaviDataListener.h"
#include "im/engine/Navigation.h"
#include "im/engine/Payload.h"
#include "im/engine/StatusCodes.h"
#include "platform/base/Reset.h"

namespace Vexaro {
namespace {

// Atomic because the forwarding functions read it without a lock. It is null after Uninit, which
// makes them drop their calls.
std::atomic<CClient*> gClient{nullptr};

// Connect looks a user up by the digest that OpenUserStore recorded, so both must use this same
// function.
std::string TokenDigest(const std::string& token) {
    Md5 md5(token.data(), token.size());
    return md5.HexDigest();
}

void ForwardPublish(const char* topic, const char* targetId, int qos, const uint8_t* payload, int length,
                    const PublishInfo& info) {
    if (CClient* client = CClient::Global()) client->OnPublish(topic, targetId, qos, payload, length, info);
}

void ForwardException(int code, const char* text) {
    if (CClient* client = CClient::Global()) client->OnException(code, text);
}

void ForwardNavigation(const char* document) {
    if (CClient* client = CClient::Global()) client->OnNaviData(document);
}

}  // namespace

CClient& CClient::Instance() {
    // Created once and not deleted; a reset only runs Uninit on it. The store below is repeated on
    // each call, so Global() finds the client again after an Uninit.
    static CClient* const instance = [] {
        auto* created = new CClient;
        base::registerReset([created] { created->Uninit(); });
        return created;
    }();
    gClient.store(instance);
    return *instance;
}

CClient* CClient::Global() {
    return gClient.load();
}

void CClient::Init(const std::string& appKey, const std::string& packageName, const std::string& deviceId,
                   const std::string& cacheDirectory, const std::string& documentsDirectory) {
    {
        // These two come first because AppDirectory() builds the path for the store upgrade from
        // them. The lock is released before that call, as AppDirectory() takes it again and the
        // mutex is not recursive.
        std::lock_guard<std::mutex> guard(lock_);
        documentsDirectory_ = documentsDirectory;
        appKey_ = appKey;
    }
    {
        CDatabase database;
        database.UpgradeStores(AppDirectory());
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        packageName_ = packageName;
        deviceId_ = deviceId;
        cacheDirectory_ = cacheDirectory;
    }
    CVxSocket::SetPublishCallback(&ForwardPublish);
    CVxSocket::SetExceptionCallback(&ForwardException);
    SetNavigationCallback(&ForwardNavigation);
    gClient.store(this);
    StartWorker();
    auto protocol = ProtocolEnvironment::Create();
    // A failure is only logged: Init goes on, and Protocol() then returns null.
    if (!protocol) std::fprintf(stderr, "vexaro: the payload schema cannot be read\n");
    std::lock_guard<std::mutex> guard(lock_);
    protocol_ = std::move(protocol);
}

void CClient::Uninit() {
    // First the connects still waiting, so that none completes into a client being torn
    // down, then the listeners: from here on no call reaches any of them.
    std::vector<std::shared_ptr<ConnectCallback>> waiting;
    {
        std::lock_guard<std::mutex> guard(lock_);
        connection_.reset();
        for (const auto& callback : connectCallbacks_)
            if (auto alive = callback.lock()) waiting.push_back(std::move(alive));
        connectCallbacks_.clear();
    }
    // Called on strong references gathered under the lock, but after its release, so a callback
    // that asks the client something needing lock_ cannot deadlock.
    for (const auto& callback : waiting) callback->Abandon();
    messageListener_.Set(nullptr);
    exceptionListener_.Set(nullptr);
    naviDataListener_.Set(nullptr);
    StopWorker();
    {
        std::lock_guard<std::mutex> guard(chatroomLock_);
        chatroomStates_.clear();
    }
    {
        // Each group of state is cleared under its own lock, one after another, so no two of these
        // locks are held together here.
        std::lock_guard<std::mutex> guard(lock_);
        connectCallback_.reset();
        protocol_.reset();
        currentUserId_.clear();
        token_.clear();
        appKey_.clear();
        messageTypes_.clear();
        timings_ = EngineTimings{};
    }
    {
        std::lock_guard<std::mutex> guard(syncLock_);
        pendingOwnMessages_.clear();
        pendingSyncNotice_.reset();
        unwrittenSince_.reset();
    }
    {
        std::lock_guard<std::mutex> guard(deliveryLock_);
        undelivered_.clear();
    }
    clockOffset_.store(0);
    lastSyncTime_.store(0);
    connected_.store(false);
    pulling_.store(false);
    publicServicesLoaded_.store(false);
    // Cleared last: until this point a late event still reaches the client, whose listeners are
    // already unset.
    gClient.store(nullptr);
}

std::string CClient::AppDirectory() {
    std::lock_guard<std::mutex> guard(lock_);
    // Adds the slash only when it is missing: "/docs" and "/docs/" with the key "k" both give
    // "/docs/k".
    std::string directory = documentsDirectory_;
    if (directory.empty() || directory.back() != '/') directory += "/";
    return directory + appKey_;
}

void CClient::Connect(const std::string& token, ConnectAckListener* listener, bool addressInfoMode) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        currentUserId_.clear();
        // Set before the store is opened, because OpenUserStore records the session under the
        // digest of this token.
        token_ = token;
    }
    {
        CDatabase database;
        // A token recorded in an earlier session opens its user's store before the server has
        // answered. An unknown token gives an empty id, and the attempt goes on without a store.
        const std::string userId = database.FindUserBySession(AppDirectory(), TokenDigest(token));
        if (!userId.empty()) (void)OpenUserStore(userId);
    }
    auto callback = std::make_shared<ConnectCallback>(this, listener);
    // Copied out under the lock because the function passed to ConnectionManager::Connect takes
    // lock_ itself, so the lock cannot be held across that call.
    std::string packageName, cacheDirectory, deviceId, appKey;
    EngineTimings timings;
    {
        std::lock_guard<std::mutex> guard(lock_);
        connectCallback_ = callback;
        // The list holds weak references for Uninit; dropping the dead ones here keeps it from
        // growing with each attempt.
        std::erase_if(connectCallbacks_, [](const auto& made) { return made.expired(); });
        connectCallbacks_.push_back(callback);
        packageName = packageName_;
        cacheDirectory = cacheDirectory_;
        deviceId = deviceId_;
        appKey = appKey_;
        timings = timings_;
    }
    // A new attempt becomes the connection before its thread runs: the pulls its success
    // starts must go through it, not through the connection it replaces.
    bool adopted = false;
    auto manager = ConnectionManager::Connect(
        "", "", packageName, cacheDirectory, deviceId, appKey, token, callback, addressInfoMode, timings,
        [this, &adopted](const std::shared_ptr<ConnectionManager>& made) {
            std::lock_guard<std::mutex> guard(lock_);
            connection_ = made;
            adopted = true;
        });
    std::lock_guard<std::mutex> guard(lock_);
    // Without an adoption the returned manager is taken, which may be null. After one, connection_
    // is left alone, since a Disconnect may have emptied it in the meantime.
    if (!adopted) connection_ = manager;
    // A joined attempt reports through its own completion.
    if (manager && manager->OwnedCallback() != callback) connectCallback_ = manager->OwnedCallback();
}

void CClient::Disconnect(int reason) {
    std::shared_ptr<ConnectionManager> connection;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Swapping under the lock lets one caller take the connection; a second Disconnect finds
        // null and skips the call below. The local reference is released at the end, when no lock
        // is held.
        connection.swap(connection_);
    }
    if (connection) ConnectionManager::DisconnectCurrent(reason);
    // Passes false for close, as the connection has already been taken out above.
    SetConnected(false, false);
    publicServicesLoaded_.store(false);
    {
        std::lock_guard<std::mutex> guard(syncLock_);
        pendingSyncNotice_.reset();
        unwrittenSince_.reset();
    }
    std::lock_guard<std::mutex> guard(chatroomLock_);
    chatroomStates_.clear();
}

// Returns 1 once the store is open and the session recorded, and 0 as soon as a step fails.
int CClient::OpenUserStore(const std::string& userId) {
    // The id comes from the server and names folders: nothing but a plain name is used.
    if (!MessageStore::IsPlainId(userId)) return 0;
    std::string cacheDirectory, documentsDirectory, appKey;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (userId != currentUserId_) currentUserId_ = userId;
        cacheDirectory = cacheDirectory_;
        documentsDirectory = documentsDirectory_;
        appKey = appKey_;
    }
    if (!MakeDirectories(cacheDirectory + "/" + userId + "/Cache/", kPrivateDirectoryMode)) return 0;
    const std::string storeDirectory = documentsDirectory + "/" + appKey + "/" + userId + "/";
    if (!MakeDirectories(storeDirectory, kPrivateDirectoryMode)) return 0;
    if (!MessageStore::Instance().Open(storeDirectory, userId)) return 0;
    // Recorded only after the store has opened, so a later Connect with this token finds a user
    // whose store could be opened.
    MessageStore::Instance().RecordSession(TokenDigest(Token()));
    return 1;
}

void CClient::SetConnected(bool connected, bool close) {
    // The sync time and the chatroom pull times are zeroed on a loss as well as on a connect, so
    // no time from the previous connection carries over.
    lastSyncTime_.store(0);
    {
        std::lock_guard<std::mutex> guard(chatroomLock_);
        for (auto& [chatroomId, state] : chatroomStates_) state.lastPullTime = 0;
    }
    if (connected) {
        PullPublicServices();
        Sync(true, true);
    } else {
        // A connection can fail before any user's store was opened, for instance on a first
        // attempt with an unknown token, hence the check.
        if (MessageStore::Instance().IsOpen()) MessageStore::Instance().MarkSendingFailed();
        if (close) {
            {
                std::lock_guard<std::mutex> guard(lock_);
                // The block ends before DisconnectCurrent so that lock_ is free if that call leads
                // back into the client.
                connection_.reset();
            }
            ConnectionManager::DisconnectCurrent(3);
        }
    }
    // Changed only after the steps above, which therefore run while the flag still has its old
    // value.
    connected_.store(connected);
    // What arrived while the connection was down goes out first.
    if (connected) DeliverWaiting();
}

void CClient::OnException(int code, const char* text) {
    if (code == 0) return;
    // The listener hears of the exception before the client changes its own state. It gets an
    // empty text in place of null.
    exceptionListener_.Call(
        [&](ExceptionListener& listener) { listener.OnException(code, text == nullptr ? "" : text); });
    // Only these codes count as a lost connection; other codes are reported and leave the
    // connection state as it is.
    if (code == codes::kNetworkUnavailable || code == codes::kSocketDisconnected ||
        code == codes::kPingUnanswered || code == codes::kKicked || code == codes::kServerDisconnected)
        SetConnected(false, false);
}

void CClient::OnConnectException(int code) {
    OnException(code, "connect exception");
}

void CClient::SetMessageListener(MessageListener* listener) {
    messageListener_.Set(listener);
}
void CClient::SetExceptionListener(ExceptionListener* listener) {
    exceptionListener_.Set(listener);
}
void CClient::SetNaviDataListener(NaviDataListener* listener) {
    naviDataListener_.Set(listener);
}

void CClient::OnNaviData(const char* document) {
    naviDataListener_.Call([&](NaviDataListener& listener) { listener.OnNaviData(document); });
}

void CClient::SetTimings(const EngineTimings& timings) {
    std::lock_guard<std::mutex> guard(lock_);
    // Connect takes a copy, so a change applies to the next attempt.
    timings_ = timings;
}

EngineTimings CClient::Timings() {
    std::lock_guard<std::mutex> guard(lock_);
    return timings_;
}

void CClient::SetDeviceId(const std::string& deviceId) {
    std::lock_guard<std::mutex> guard(lock_);
    deviceId_ = deviceId;
}

void CClient::SetDeviceInfo(const char* maker, const char* model, const char* systemVersion,
                            const char* network, const char* carrier) {
    ConnectionManager::SetDeviceInfo(maker, model, systemVersion, network, carrier);
}

void CClient::SetEnvironmentChangedListener(unsigned int code, int attachmentLength) {
    ConnectionManager::OnEnvironmentChanged(Connection(), code, nullptr);
}

int CClient::RegisterMessageType(const std::string& objectName, int flags) {
    std::lock_guard<std::mutex> guard(lock_);
    // Registering a name again replaces its flags.
    messageTypes_[objectName] = flags;
    return 1;
}

int CClient::MessageTypeFlags(const std::string& objectName) {
    int flags = 0;
    (void)FindMessageType(objectName, flags);
    return flags;
}

std::shared_ptr<const ProtocolEnvironment> CClient::Protocol() {
    std::lock_guard<std::mutex> guard(lock_);
    // Callers share ownership, so a schema in use outlives the reset in Uninit.
    return protocol_;
}

void CClient::Start(CCommand* command) {
    // Must precede Execute, which may already need Client(). Commands can destroy themselves when
    // complete, so the pointer is not used after Execute.
    command->Attach(this);
    command->Execute();
}

std::shared_ptr<ConnectionManager> CClient::Connection() {
    std::lock_guard<std::mutex> guard(lock_);
    // The returned reference keeps the connection alive for the caller even if Disconnect drops it
    // meanwhile.
    return connection_;
}

std::string CClient::CurrentUserId() {
    std::lock_guard<std::mutex> guard(lock_);
    return currentUserId_;
}

std::string CClient::AppKey() {
    std::lock_guard<std::mutex> guard(lock_);
    return appKey_;
}

std::string CClient::Token() {
    std::lock_guard<std::mutex> guard(lock_);
    return token_;
}

std::string CClient::DocumentsDirectory() {
    std::lock_guard<std::mutex> guard(lock_);
    return documentsDirectory_;
}

bool CClient::IsCurrentConnectCallback(const ICallback* callback) {
    std::lock_guard<std::mutex> guard(lock_);
    // Only addresses are compared and the argument is not dereferenced. A callback replaced by a
    // newer attempt gives false; null gives true while no callback is set.
    return connectCallback_.get() == callback;
}

}  // namespace Vexaro
