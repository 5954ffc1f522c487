/*
 * Holds the process-wide client through which the app reaches the engine. Values and delegates
 * live in VXIMClientState; only the kit flag is kept apart. init() comes first: it subscribes to
 * application and network events, then, given an app key, starts the engine, registers the content
 * types and installs the listeners. Later calls pass device data to the engine or read and replace
 * values in the state. reset() stops the event sources and clears the values, but keeps the same
 * client object.
 */
#include "im/client/VXIMClient.h"

#include <atomic>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "im/client/VXBuiltInMessageContents.h"
#include "im/client/VXConnectAckListener.h"
#include "im/client/VXIMClientState.h"
#include "im/client/VXMessageMapper.h"
#include "im/client/VXNaviDataManager.h"
#include "im/client/VXOperationAdapters.h"
#include "im/client/VXUserInfo.h"
#include "im/client/VXUtilities.h"
#include "im/client/VXWatchKitStatusDelegate.h"
#include "im/engine/CDataBuffer.h"
#include "im/engine/EntryPoints.h"
#include "platform/base/Bundle.h"
#include "platform/base/Files.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Timer.h"
#include "platform/base/UserDefaults.h"
#include "platform/kits/UsageReporter.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/ui/Application.h"

namespace {

// Keys in the user defaults: with another spelling, the app key and token saved by earlier runs
// would no longer be found.
constexpr const char* kAppKeyDefault = "vxAppKey";
constexpr const char* kDeviceTokenDefault = "vxDeviceToken";
constexpr const char* kReachabilityChanged = "kVXNetworkReachabilityChangedNotification";
constexpr double kDeviceTokenReconnectDelay = 0.3;

// Atomic, so it can be read and set from different threads without a lock.
std::atomic<bool> gKitLinked{false};

}  // namespace

VXIMClient& VXIMClient::sharedVXIMClient() {
    // Never destroyed: callbacks of engine threads may still reach it during exit.
    static VXIMClient* instance = [] {
        // The static's initialiser runs once, even when several threads make the first call
        // together; the others wait for it.
        auto* client = new VXIMClient;
        base::registerReset([client] { client->reset(); });
        return client;
    }();
    return *instance;
}

// Runs inside the initialisation of the shared instance, so nothing called from here may ask for
// sharedVXIMClient(): re-entering that initialisation is undefined behaviour.
VXIMClient::VXIMClient() : state_(std::make_unique<VXIMClientState>()) {
    state_->sendMessageQueue = base::makeSerialQueue("com.vexaro.sendmessageQueue");
    state_->reconnectQueue = base::makeSerialQueue("com.vexaro.reconnectQueue");
    state_->discussionQueue = base::makeSerialQueue("com.vexaro.discussionQueue");
    state_->connectAckListener = new VXConnectAckListener;
    state_->receiveListener = VXMakeReceiveMessageListener();
}

// Defaulted here because destroying the unique_ptr needs VXIMClientState to be a complete type.
VXIMClient::~VXIMClient() = default;

void VXIMClient::reset() {
    // The sources of calls into the client (notifications, reachability, timers, connect handlers)
    // are shut off before resetValues(), so they do not start new work on cleared values.
    base::NotificationCenter::defaultCenter().removeObserver(this);
    if (auto monitor = state_->reachability) monitor->stopNotifier();
    for (auto* timer : {&state_->suspendTimer, &state_->endBackgroundTimer, &state_->retryTimer,
                        &state_->connectTimer, &state_->chatRoomHeartBeatTimer}) {
        if (*timer) (*timer)->invalidate();
    }
    // The listener object stays; only its three handlers are emptied.
    state_->connectAckListener->setHandlers(nullptr, nullptr, nullptr);
    state_->resetValues();
}

// --- Initialisation

void VXIMClient::init(const std::string& appKey) {
    auto& state = *state_;
    // Drops a connection delegate set earlier, so the app has to set its delegate after init().
    state.setConnectionDelegate({});
    state.sdkRunningMode = 1;

    auto& center = base::NotificationCenter::defaultCenter();
    // Observed once per facade: adding them again on every init would run each handler as
    // many times as init was called.
    center.removeObserver(this);
    center.addObserver(this, ui::kApplicationDidEnterBackgroundNotification,
                       [this](const base::Notification&) { handleAppSuspend(); });
    center.addObserver(this, ui::kApplicationWillEnterForegroundNotification,
                       [this](const base::Notification&) { handleAppResume(); });
    center.addObserver(this, kReachabilityChanged,
                       [this](const base::Notification& notification) { networkChanged(notification); });

    if (state.reachability) state.reachability->stopNotifier();
    state.reachability = net::ReachabilityMonitor::forInternetConnection(kReachabilityChanged);
    // Started only after the observer for the same notification name is in place, so an early
    // change is not missed. The stop above keeps a previous monitor from reporting alongside this
    // one when init() is repeated.
    state.reachability->startNotifier();

    // With an empty key only the observers and the reachability monitor are set up; the engine is
    // not started.
    if (appKey.empty()) return;

    auto& defaults = base::UserDefaults::standard();
    // The saved key is loaded first to be compared: on a first run, or when "a" is saved and "b"
    // is given, the new key is stored. An unchanged key causes no write.
    state.setAppKey(defaults.stringForKey(kAppKeyDefault));
    if (state.appKey() != appKey) {
        state.setAppKey(appKey);
        defaults.setString(appKey, kAppKeyDefault);
        defaults.synchronize();
    }
    // The token saved by setDeviceToken() in an earlier run serves as the device id, or an empty
    // text when there is none.
    state.setDeviceId(defaults.stringForKey(kDeviceTokenDefault).value_or(""));

    const std::string documents = VXUtilities::applicationDocumentsDirectory();
    const std::string imageCache = VXUtilities::vexaImageCacheDirectory();
    if (!base::files::exists(imageCache)) base::files::createDirectories(imageCache);

    Vexaro::InitClient(appKey.c_str(), base::Bundle::main().identifier().c_str(), state.deviceId().c_str(),
                       imageCache.c_str(), documents.c_str());

    for (const auto& contentClass : VXBuiltInMessageContentClasses()) registerMessageType(contentClass);
    // Received messages are decoded through the mapper, so the content types have to be registered
    // before this listener is installed.
    Vexaro::SetMessageListener(state.receiveListener);

    // The navigation documents the engine fetches are kept on the device (VXNaviDataManager).
    auto& naviListener = VXNaviDataListener::shared();
    VXNaviDataManager::sharedInstance().setNaviDataDelegateListener(naviListener);
    Vexaro::SetNaviDataListener(&naviListener);

    // Push notification events and the app's usage events go to the usage reporter.
    kits::UsageReporter::shared().start(appKey);

    startRealTimeLocationService();
}

void VXIMClient::registerMessageType(const VXMessageContentClass& contentClass) {
    // Registered twice: the mapper needs the class to decode bodies, the engine only the name and
    // flag. The class keeps its original flag, which receivedMessage() tests to drop the UID of a
    // status content.
    VXMessageMapper::sharedMapper().registerMessageType(contentClass, contentClass.objectName);
    int flag = static_cast<int>(contentClass.persistentFlag);
    // The engine neither stores nor counts status contents.
    if ((flag & VXMessagePersistentStatus) != 0) flag = 0;
    Vexaro::RegisterMessageType(contentClass.objectName.c_str(), flag);
}

// --- Device data

void VXIMClient::setDeviceToken(const std::string& token) {
    // This only warns; a token such as "<ab cd>" still goes through the steps below.
    if (token.find_first_of("<> ") != std::string::npos) {
        std::fprintf(stderr, "deviceToken格式错误，参考demo的获取deviceToken的处理！\n");
    }
    Vexaro::SetDeviceToken(token.c_str());
    auto& state = *state_;
    // The engine has been given the token by now in either case. An empty or unchanged one ends
    // here, without being saved again or causing a reconnect.
    if (token.empty() || (state.deviceIdKnown() && token == state.deviceId())) return;

    state.setDeviceId(token);
    kits::UsageReporter::shared().setDeviceToken(token);
    auto& defaults = base::UserDefaults::standard();
    defaults.setString(token, kDeviceTokenDefault);
    defaults.synchronize();

    const int status = state.lastStatus();
    // In these three states no reconnect is started; the token is already saved and known to the
    // engine.
    if (status == VXConnectionStatusKickedOffline || status == VXConnectionStatusConnecting ||
        status == VXConnectionStatusSignedOut) {
        return;
    }
    // The status changes at once, while reconnect() follows from the timer after 0.3 seconds.
    state.setLastStatus(VXConnectionStatusUnconnected);
    // So that the next connect carries the new token.
    base::Timer::scheduled(kDeviceTokenReconnectDelay, false, [this](base::Timer&) { reconnect(); });
}

std::string VXIMClient::deviceId() const {
    return state_->deviceId();
}

std::optional<std::string> VXIMClient::deviceToken() const {
    // Tells an unknown token from a known one, which deviceId() cannot do since it returns a plain
    // string.
    if (!state_->deviceIdKnown()) return std::nullopt;
    return state_->deviceId();
}

void VXIMClient::setDeviceInfo() {
    // Read at the time of the call, so a later change of network or carrier needs another call.
    // The local strings keep the c_str() pointers valid while the engine call runs.
    const std::string carrier = VXUtilities::currentCarrier();
    const std::string model = VXUtilities::currentDeviceModel();
    const std::string network = VXUtilities::currentNetWork();
    const std::string version = VXUtilities::currentSystemVersion();
    Vexaro::SetDeviceInfo("Apple", model.c_str(), version.c_str(), network.c_str(), carrier.c_str());
}

// --- Delegates and properties

void VXIMClient::setReceiveMessageDelegate(std::weak_ptr<VXIMClientReceiveMessageDelegate> delegate,
                                           std::any object) {
    // Warns only when a delegate is already set and the kit is linked, so the first one set passes
    // quietly. The new delegate replaces the old one either way.
    if (state_->hasReceiveDelegate() && isVXIMKitExist()) {
        std::fprintf(
            stderr,
            "error:请不要直接设置VXIMClient的setReceiveMessageDelegate函数，请设置VXIM的代理！！！\n");
        std::fprintf(stderr,
                     "warning: when only the client library is used, leave the kit library out of the app\n");
    }
    state_->setReceiveDelegate(std::move(delegate), std::move(object));
}

void VXIMClient::setWatchKitStatusDelegate(std::shared_ptr<VXWatchKitStatusDelegate> delegate) {
    state_->setWatchKitStatusDelegate(std::move(delegate));
}

std::shared_ptr<VXWatchKitStatusDelegate> VXIMClient::watchKitStatusDelegate() const {
    return state_->watchKitStatusDelegate();
}

std::shared_ptr<VXWatchKitStatusDelegate> VXWatchKitObserver() {
    // May be null, so callers test it first, as passLibrary() does.
    return VXIMClient::sharedVXIMClient().watchKitStatusDelegate();
}

bool VXIMClient::isVXIMKitExist() {
    return gKitLinked.load();
}

void VXIMClient::setVXIMKitExist(bool linked) {
    gKitLinked = linked;
}

std::optional<std::string> VXIMClient::convertDataBuffer(const Vexaro::CDataBuffer& buffer) {
    if (buffer.Data() == nullptr) return std::nullopt;
    // Copies up to the first zero byte and does not check the encoding; for message bodies
    // VXRecordHasReadableContent() does that beforehand.
    return std::string(buffer.Data());
}

unsigned VXIMClient::sdkRunningMode() const {
    return state_->sdkRunningMode.load();
}
std::optional<std::string> VXIMClient::appKey() const {
    return state_->appKey();
}
std::optional<std::string> VXIMClient::currentToken() const {
    return state_->currentToken();
}
void VXIMClient::setCurrentToken(std::optional<std::string> token) {
    state_->setCurrentToken(std::move(token));
}
std::shared_ptr<VXUserInfo> VXIMClient::currentUserInfo() const {
    return state_->currentUserInfo();
}
void VXIMClient::setCurrentUserInfo(std::shared_ptr<VXUserInfo> user) {
    state_->setCurrentUserInfo(std::move(user));
}
std::optional<std::set<std::string>> VXIMClient::chatRoomList() const {
    // Returned by value, so changing the result does not touch the state. An absent set and an
    // empty one are distinct answers, and callers have to handle both.
    return state_->chatRoomList();
}
