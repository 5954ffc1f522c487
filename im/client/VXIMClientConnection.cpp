// Connection, reconnection and the connection status of the facade. Every function here runs
// on the main thread (the adapters hop there first) except where it says otherwise.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "im/client/VXConnectAckListener.h"
#include "im/client/VXConnectionStatusChangeListener.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXIMClientState.h"
#include "im/client/VXLocalConfiguration.h"
#include "im/client/VXUtilities.h"
#include "im/engine/EntryPoints.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Timer.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/ui/Application.h"

namespace {

constexpr double kSuspendDelay = 120;
constexpr double kEndBackgroundDelay = 1;
constexpr double kConnectTimeout = 120;
constexpr double kReconnectDelay = 0.1;

// These numbers go to the engine unchanged through setEnviromentChangedListener, so each is
// written out and a new event must not shift the others.
enum EnvironmentEvent : unsigned {
    kNetworkLost = 101,
    kEnteredBackground = 102,
    kEnteringForeground = 103,
    kBackgroundEnded = 107,
};

bool isBlank(unsigned char c) {
    // std::isspace is defined only for EOF and values an unsigned char can hold. A plain char may
    // be negative, hence the parameter type and the casts at the calls.
    return std::isspace(c) != 0;
}

// Whether the token is usable: not empty and without white space or line breaks at its ends.
bool isWellFormedToken(const std::string& token) {
    // The empty test comes first because front() and back() need at least one character. "abc\n"
    // and " abc" are refused; "a b" passes, as only the ends are looked at.
    return !token.empty() && !isBlank(static_cast<unsigned char>(token.front())) &&
           !isBlank(static_cast<unsigned char>(token.back()));
}

void invalidate(std::shared_ptr<base::Timer>& timer) {
    if (timer) timer->invalidate();
    timer.reset();
}

bool pending(const std::shared_ptr<base::Timer>& timer) {
    return timer && timer->isValid();
}

// The states that reconnect, delaySuspend and networkChanged leave as they are. connectWithToken
// does not ask this, so a new login is a way out of them.
bool sticky(int status) {
    return status == VXConnectionStatusKickedOffline || status == VXConnectionStatusSignedOut;
}

}  // namespace

// --- Status

VXConnectionStatus VXConnectionStatusFromCode(int code) {
    // Engine codes and reachability values share this table, since networkChanged passes its
    // reachability through it; a number added here counts for both. Several codes may fold into
    // one status: 2003 and 3002 both give ServerBusy.
    switch (code) {
        case 0:
        case 100:
        case 3001:
        case 9002:
            return VXConnectionStatusNetworkUnavailable;
        case 1:
            return VXConnectionStatusViaWiFi;
        case 2:
            return VXConnectionStatusViaCellular;
        case 2001:
        case 2002:
        case 2004:
            return VXConnectionStatusServerRefused;
        case 2003:
        case 3002:
            return VXConnectionStatusServerBusy;
        case 10004:
        case vxcode::kStoreReady:
            return VXConnectionStatusConnected;
        case vxcode::kKicked:
            return VXConnectionStatusKickedOffline;
        default:
            return VXConnectionStatusUnknown;
    }
}

int VXIMClient::getConnectionStatus() const {
    return state_->lastStatus();
}

int VXIMClient::getCurrentNetworkStatus() const {
    return static_cast<int>(net::Reachability::shared().currentStatus());
}

// Reports a status without storing it; callers set the stored one themselves. The two can differ:
// networkChanged may report ViaWiFi here and then store Unconnected.
void VXIMClient::tellDelegate(int status) {
    if (auto delegate = state_->connectionDelegate()) delegate->onConnectionStatusChanged(status);
}

void VXIMClient::setVXConnectionStatusChangeDelegate(
    std::weak_ptr<VXConnectionStatusChangeDelegate> delegate) {
    static VXConnectionStatusChangeListener* listener = new VXConnectionStatusChangeListener;
    if (state_->hasConnectionDelegate() && isVXIMKitExist()) {
        std::fprintf(
            stderr,
            "error:"
            "请不要直接设置VXIMClient的setVXConnectionStatusChangeDelegate函数，请设置VXIM的代理！！！\n");
    }
    state_->setConnectionDelegate(std::move(delegate));
    state_->statusChangeListener = listener;
    Vexaro::SetExceptionListener(listener);
}

// --- Connecting

bool VXIMClient::addressInfoModeForSystemVersion(const std::string& systemVersion) {
    // Compared by number, part by part: "10.0" is later than "9.2".
    int major = 0;
    int minor = 0;
    // A missing second part leaves minor at 0: "9" counts as 9.0 and gives false, "10" gives true,
    // and "9.3.1" is read as 9 and 3 and gives true. Text without a leading number gives false, as
    // does empty text, where sscanf returns a negative EOF.
    if (std::sscanf(systemVersion.c_str(), "%d.%d", &major, &minor) < 1) return false;
    return major > 9 || (major == 9 && minor >= 2);
}

void VXIMClient::connectWithToken(const std::string& token, ConnectSuccess success, ErrorHandler error,
                                  TokenIncorrect tokenIncorrect) {
    auto& state = *state_;
    // A malformed token also ends what was there before: the held token is cleared, so startRetry
    // and reconnect have nothing to go on with.
    if (!isWellFormedToken(token)) {
        if (error) error(vxcode::kRefused);
        tellDelegate(VXConnectionStatusUnconnected);
        state.setLastStatus(VXConnectionStatusUnconnected);
        state.setCurrentToken(std::nullopt);
        return;
    }
    setDeviceInfo();
    const int status = state.lastStatus();
    // A held token marks a login that is already being looked after, so the same token is refused
    // unless the user was kicked offline. After disconnect no token is held, and the same one
    // passes.
    if (state.currentToken() == token) {
        if (status != VXConnectionStatusKickedOffline) {
            if (error) error(vxcode::kRefused);
            std::fprintf(stderr, "Warning: 不要用同一个token多次connect，sdk会自动做好重连工作！！！\n");
            return;
        }
    } else if (status == VXConnectionStatusConnecting) {
        std::fprintf(stderr, "Warning: connect只能调用一次，仅当token无效时才会再次调用connect。\n");
        if (error) base::globalQueue().async([error] { error(vxcode::kRefused); });
        return;
    }
    tellDelegate(VXConnectionStatusConnecting);
    state.setLastStatus(VXConnectionStatusConnecting);
    state.setCurrentToken(token);
    state.connectAckListener->setHandlers(std::move(success), std::move(error), std::move(tokenIncorrect));
    startConnect(token);
}

void VXIMClient::startConnect(const std::string& token) {
    const bool addressInfoMode = addressInfoModeForSystemVersion(VXUtilities::currentSystemVersion());
    Vexaro::Connect(token.c_str(), state_->connectAckListener, addressInfoMode);
}

void VXIMClient::disconnect(bool keepPush) {
    auto& state = *state_;
    // Stored before the engine is told, so a reconnect that comes in meanwhile already finds a
    // sticky status and stops.
    state.setLastStatus(VXConnectionStatusSignedOut);
    Vexaro::Disconnect(keepPush ? 2 : 4);
    state.setCurrentToken(std::nullopt);
    state.setCurrentUserInfo(nullptr);
    // Pending retry and connect timers stay: they find status 12 and do nothing.
}

void VXIMClient::clearCurrentToken() {
    state_->setCurrentToken(std::nullopt);
}

// --- Reconnecting

double VXIMClient::retryDelay(int attempt, uint64_t maxReconnectTimer) {
    static constexpr double kSchedule[] = {1, 4, 8, 8, 16, 32};
    // The setting is held between kMinRetryDelay and kMaxRetryDelay. With a cap of 10, attempts 0
    // to 5 wait 1, 4, 8, 8, 10 and 10, and later ones wait 10.
    const double cap =
        std::max(kMinRetryDelay, static_cast<double>(std::min(maxReconnectTimer, kMaxRetryDelay)));
    if (attempt < 0) attempt = 0;
    if (attempt < static_cast<int>(std::size(kSchedule))) return std::min(kSchedule[attempt], cap);
    return cap;
}

void VXIMClient::startRetry() {
    auto& state = *state_;
    // Calls made while a timer is pending neither add a retry nor raise the count. sdkRunningMode
    // is 1 after handleAppResume and 0 after handleAppSuspend, so no retry is scheduled in the
    // background.
    if (pending(state.retryTimer) || state.suspended || !state.currentToken() || state.sdkRunningMode != 1)
        return;
    const double delay =
        retryDelay(state.retryCount, VXLocalConfiguration::sharedInstance().maxReconnectTimer());
    state.retryTimer =
        base::Timer::scheduledOn(base::RunLoop::main(), delay, false, [this](base::Timer&) { reconnect(); });
    ++state.retryCount;
}

void VXIMClient::stopRetry() {
    state_->retryCount = 0;
    invalidate(state_->retryTimer);
}

void VXIMClient::reconnect() {
    auto& state = *state_;
    invalidate(state.retryTimer);
    if (state.suspended) return;
    const int status = state.lastStatus();
    if (status == VXConnectionStatusConnected || sticky(status) || !state.currentToken()) return;
    reconnect([](const std::string&) {}, [](int) {});
}

void VXIMClient::reconnect(ConnectSuccess success, ErrorHandler error) {
    auto& state = *state_;
    const int status = state.lastStatus();
    // Keeps a second attempt from starting while one is under way, and turns down an attempt after
    // a kick or sign-out; neither handler is called then.
    if (sticky(status) || status == VXConnectionStatusConnecting) return;
    state.setLastStatus(VXConnectionStatusConnecting);
    tellDelegate(VXConnectionStatusConnecting);
    if (state.currentToken()) {
        invalidate(state.connectTimer);
        state.connectTimer = base::Timer::scheduledOn(base::RunLoop::main(), kConnectTimeout, false,
                                                      [this](base::Timer&) { connectTimerExpired(); });
        state.connectAckListener->setSuccessAndError(
            [this, success](const std::string& userId) {
                // The chatrooms of the login are joined again.
                rejoinChatRoomList();
                if (success) success(userId);
            },
            std::move(error));
        state.reconnectQueue->asyncAfter(kReconnectDelay, [this] {
            // The token of the moment: a disconnect in between leaves nothing to connect.
            if (auto token = state_->currentToken()) startConnect(*token);
        });
        return;
    }
    base::mainQueue().async([this] { stopRetry(); });
    if (error) base::globalQueue().async([error] { error(vxcode::kTokenIncorrect); });
    tellDelegate(VXConnectionStatusUnconnected);
    // The status has to leave Connecting again, or the check at the top would turn away later
    // reconnects.
    state.setLastStatus(VXConnectionStatusUnconnected);
}

void VXIMClient::clearConnectTimer() {
    invalidate(state_->connectTimer);
}

void VXIMClient::connectTimerExpired() {
    invalidate(state_->connectTimer);
    // A login answered by now has another status and is left alone. One still Connecting is set to
    // Unconnected before startRetry, because the reconnect that the retry runs returns at once on
    // Connecting.
    if (state_->lastStatus() == VXConnectionStatusConnecting) {
        state_->setLastStatus(VXConnectionStatusUnconnected);
        startRetry();
    }
}

// --- Application lifecycle and network

void VXIMClient::setEnviromentChangedListener(unsigned code, const std::optional<std::string>& attachment) {
    // No attachment gives a null pointer and length 0; an empty one gives a valid pointer and
    // length 0.
    const char* text = attachment ? attachment->c_str() : nullptr;
    const int length = attachment ? static_cast<int>(attachment->size()) : 0;
    Vexaro::SetEnvironmentChangedListener(code, text, length);
}

void VXIMClient::handleAppSuspend() {
    auto& state = *state_;
    state.sdkRunningMode = 0;
    setEnviromentChangedListener(kEnteredBackground);
    auto& app = ui::Application::shared();
    // An earlier task is ended first, since its id is about to be overwritten and could not be
    // ended through it later.
    if (state.backgroundTaskId != ui::Application::kBackgroundTaskInvalid)
        app.endBackgroundTask(state.backgroundTaskId);
    state.backgroundTaskId = app.beginBackgroundTask([this] { delayEndBackgroundTask(); });
    invalidate(state.suspendTimer);
    if (!VXLocalConfiguration::sharedInstance().forceKeepAlive()) {
        state.suspendTimer = base::Timer::scheduledOn(base::RunLoop::main(), kSuspendDelay, false,
                                                      [this](base::Timer&) { delaySuspend(); });
    }
}

void VXIMClient::delaySuspend() {
    auto& state = *state_;
    invalidate(state.suspendTimer);
    stopRetry();
    invalidate(state.chatRoomHeartBeatTimer);
    // If the app is in the foreground again, this run only releases the background task and leaves
    // the connection status alone.
    if (state.sdkRunningMode == 1) {
        delayEndBackgroundTask();
        state.suspended = false;
        return;
    }
    setEnviromentChangedListener(kBackgroundEnded);
    state.suspended = true;
    if (!sticky(state.lastStatus())) state.setLastStatus(VXConnectionStatusUnconnected);
    invalidate(state.endBackgroundTimer);
    state.endBackgroundTimer = base::Timer::scheduledOn(base::RunLoop::main(), kEndBackgroundDelay, false,
                                                        [this](base::Timer&) { delayEndBackgroundTask(); });
}

void VXIMClient::delayEndBackgroundTask() {
    auto& state = *state_;
    invalidate(state.endBackgroundTimer);
    // The id doubles as the mark of an open task, so the timers, the task's own callback and
    // handleAppResume may all call this and a task is still ended once.
    if (state.backgroundTaskId == ui::Application::kBackgroundTaskInvalid) return;
    ui::Application::shared().endBackgroundTask(state.backgroundTaskId);
    state.backgroundTaskId = ui::Application::kBackgroundTaskInvalid;
}

void VXIMClient::handleAppResume() {
    auto& state = *state_;
    state.sdkRunningMode = 1;
    setEnviromentChangedListener(kEnteringForeground);
    invalidate(state.suspendTimer);
    invalidate(state.endBackgroundTimer);
    stopRetry();
    delayEndBackgroundTask();
    // Must be cleared before reconnect(), which returns at once while suspended. stopRetry has
    // already reset the count, so if this attempt fails the retries begin again at the first
    // delay.
    state.suspended = false;
    reconnect();
}

void VXIMClient::networkChanged(const base::Notification& notification) {
    auto& state = *state_;
    // When the object is not a monitor, WiFi is assumed: the delegate is not told, but a reconnect
    // can still go ahead.
    int reachability = static_cast<int>(net::NetworkStatus::ReachableViaWiFi);
    if (auto monitor = net::ReachabilityMonitor::fromObject(notification.object)) {
        reachability = static_cast<int>(monitor->currentReachabilityStatus());
        tellDelegate(VXConnectionStatusFromCode(reachability));
    } else {
        std::fprintf(stderr, "Error unknown reachabily obj\n");
    }
    if (sticky(state.lastStatus())) return;
    // reconnect() does nothing on Connected or Connecting, so without this step a change from WiFi
    // to cellular during a live connection would start no new login.
    state.setLastStatus(VXConnectionStatusUnconnected);
    stopRetry();
    if (reachability == static_cast<int>(net::NetworkStatus::NotReachable)) {
        setEnviromentChangedListener(kNetworkLost);
        return;
    }
    // In the background nothing is started here; the status stays Unconnected and handleAppResume
    // calls reconnect() later.
    if (state.sdkRunningMode != 0) reconnect();
}
