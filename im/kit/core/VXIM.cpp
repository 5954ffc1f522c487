/*
 * Stands between the app and VXIMClient as one shared object. initWithAppKey comes first: it
 * starts the client, prepares the call hub and makes this object the client's receiver for
 * messages and status changes. Outgoing messages go to the client, and their phases are posted
 * under one notification name; incoming ones pass through onReceived, which tells the app's
 * delegate, then the call hub, then the kit's screens. Settings and delegates are shared between
 * threads under mutex_, which is let go before the client or the app's code is called.
 */
#include "im/kit/core/VXIM.h"

#include <cstdio>

#include "im/client/VXConnectionStatus.h"
#include "im/client/VXImageMessage.h"
#include "im/client/VXMessage.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/conversation/VXOldMessageNotificationMessage.h"
#include "im/kit/services/VXVoIPCallSteps.h"
#include "platform/base/Date.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/base/Text.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Application.h"

namespace {

// Seconds an unsettled status (-1, 11) waits for the library's own re-check.
constexpr double kUnsettledStatusDelay = 3.0;

}  // namespace

// Built on first use, under the language's guarantee that a local static is initialized once even
// when threads race. The shared pointer matters: the client and the call hub take this object as a
// weak pointer, which only a shared owner can supply.
std::shared_ptr<VXIM> VXIM::sharedPointer() {
    static std::shared_ptr<VXIM> instance = [] {
        std::shared_ptr<VXIM> made(new VXIM);
        base::registerReset([raw = made.get()] { raw->reset(); });
        VXIMClient::setVXIMKitExist(true);
        return made;
    }();
    return instance;
}

VXIM& VXIM::sharedVXIM() {
    static VXIM& instance = *sharedPointer();
    return instance;
}

// One serial queue for the whole process, so work put on it runs one piece at a time and in order.
base::Queue& VXIM::refreshConversationListQueue() {
    static std::shared_ptr<base::Queue> queue = base::makeSerialQueue("com.vexaro.refreshConversationList");
    return *queue;
}

VXIM::VXIM() = default;

VXIM::~VXIM() = default;

void VXIM::reset() {
    // Observers and delayed checks are dropped before the mutex is taken, so it is not held during
    // calls into the platform.
    base::NotificationCenter::defaultCenter().removeObserver(this);
    base::cancelPerforms(this);
    std::lock_guard lock(mutex_);
    appKey_.clear();
    connectionStatusDelegate_.reset();
    receiveMessageDelegate_.reset();
    userInfoDataSource_.reset();
    groupInfoDataSource_.reset();
    groupUserInfoDataSource_.reset();
    disableMessageNotificaiton_ = false;
    // The user defaults may be reset after us: read them when asked.
    disableMessageAlertSound_.reset();
    enableTypingStatus_ = false;
    enableReadReceipt_ = false;
    showUnkownMessage_ = false;
    showUnkownMessageNotificaiton_ = false;
    enableMessageAttachUserInfo_ = false;
    maxVoiceDuration_ = 60;
    navigationBarTintColor_ = ui::Color::white();
    conversationAvatarStyle_ = 0;
    conversationPortraitSize_ = {46, 46};
    messageAvatarStyle_ = 0;
    messagePortraitSize_ = {46, 46};
    portraitCornerRadius_ = 4.0;
    isNotificationQuiet_ = false;
    // Goes together with removing the observers above: the next initWithAppKey has to add them
    // again.
    observingApplication_ = false;
    logoutCount_ = 0;
}

void VXIM::initWithAppKey(const std::string& appKey) {
    {
        std::lock_guard lock(mutex_);
        // Repeating the same key stops here. A different key runs the whole setup again, and an
        // empty stored key never counts as a repeat.
        if (!appKey_.empty() && appKey_ == appKey) {
            std::fprintf(stderr, "Warning:请不要重复调用Init！！！\n");
            return;
        }
        appKey_ = appKey;
    }
    // The mutex is already released here, since the setup below calls into the client and the hub.
    auto& client = VXIMClient::sharedVXIMClient();
    client.init(appKey);

    auto& hub = VXVoIPMessageCenter::sharedInstance();
    hub.setCurrentAppKey(appKey);
    hub.registerVoIPMessage();
    hub.setUserInfoProvider(std::weak_ptr<VXVoIPUserInfoProvider>(sharedPointer()));
    VXVoIPCallSteps::installCallScreens();

    registerMessageType(VXMessageContentClass::of<VXOldMessageNotificationMessage>());

    // From here on, messages and status changes arrive at onReceived and
    // onConnectionStatusChanged.
    client.setReceiveMessageDelegate(std::weak_ptr<VXIMClientReceiveMessageDelegate>(sharedPointer()));
    client.setVXConnectionStatusChangeDelegate(std::weak_ptr<VXConnectionStatusChangeDelegate>(sharedPointer()));

    bool observe = false;
    {
        std::lock_guard lock(mutex_);
        // Reading and setting the flag under one lock lets just one caller add the observers, even
        // when setup runs twice. Without it each change of key would add another pair, and every
        // switch to the background would ask for the quiet hours several times.
        observe = !observingApplication_;
        observingApplication_ = true;
    }
    if (observe) {
        auto& center = base::NotificationCenter::defaultCenter();
        for (const char* name : {ui::kApplicationDidEnterBackgroundNotification,
                                 ui::kApplicationWillEnterForegroundNotification}) {
            // The quiet state is asked for on these two switches, not during setup; until the
            // first answer it stays false.
            center.addObserver(this, name, [this](const base::Notification&) { resetNotificationQuietStatus(); });
        }
    }
}

std::string VXIM::appKey() const {
    std::lock_guard lock(mutex_);
    return appKey_;
}

void VXIM::connectWithToken(const std::string& token, ConnectSuccess success, ConnectError error,
                            TokenIncorrect tokenIncorrect) {
    // The hub has its token before the connection starts, and below it learns the user id before
    // the app's success handler runs. A handler that starts a call at once therefore finds both in
    // place.
    VXVoIPMessageCenter::sharedInstance().setToken(token);
    VXIMClient::ConnectSuccess onSuccess = [success = std::move(success)](const std::string& userId) {
        VXVoIPMessageCenter::sharedInstance().setCurrentUserId(userId);
        if (success) success(userId);
    };
    VXIMClient::ErrorHandler onError = [error = std::move(error)](int code) {
        if (error) error(code);
    };
    // Without the app's handler the library reports the refused token as a status instead.
    VXIMClient::TokenIncorrect onTokenIncorrect;
    if (tokenIncorrect) onTokenIncorrect = std::move(tokenIncorrect);
    VXIMClient::sharedVXIMClient().connectWithToken(token, std::move(onSuccess), std::move(onError),
                                                    std::move(onTokenIncorrect));
}

void VXIM::disconnect(bool keepPush) {
    VXIMClient::sharedVXIMClient().disconnect(keepPush);
}

void VXIM::logout() {
    {
        std::lock_guard lock(mutex_);
        // Counted before the client is told, so whatever runs because of the logout already reads
        // the new number.
        ++logoutCount_;
    }
    VXIMClient::sharedVXIMClient().logout();
}

int VXIM::logoutCount() const {
    std::lock_guard lock(mutex_);
    return logoutCount_;
}

void VXIM::registerMessageType(const VXMessageContentClass& contentClass) {
    VXIMClient::sharedVXIMClient().registerMessageType(contentClass);
}

int VXIM::getConnectionStatus() const {
    return VXIMClient::sharedVXIMClient().getConnectionStatus();
}

// --- Status relay

void VXIM::postStatus(int status) {
    // The status travels as the notification's object, a shared int, and not in its user info.
    base::NotificationCenter::defaultCenter().post(kVXKitDispatchConnectionStatusChangedNotification,
                                                   std::make_shared<int>(status));
}

// Settled statuses are posted to the kit's screens at once. Unknown and unconnected may pass by
// themselves, so they are only looked at again after the delay. The app's delegate hears every
// status immediately, the unsettled ones included.
void VXIM::onConnectionStatusChanged(int status) {
    if (status == VXConnectionStatusUnknown || status == VXConnectionStatusUnconnected) {
        // Never cancelled: each unsettled status makes one more check, on the main queue.
        base::performAfterDelay(this, kUnsettledStatusDelay, [this] { delayNotifyUnConnectedStatus(); });
    } else {
        postStatus(status);
    }
    if (auto delegate = connectionStatusDelegate()) delegate->onVXIMConnectionStatusChanged(status);
}

// Posts the status as it is now, not the one that started the wait. If the connection came back in
// those three seconds nothing is posted here, so a short break does not show on the kit's screens.
// Network unavailable is included because an unsettled status may have turned into it meanwhile.
void VXIM::delayNotifyUnConnectedStatus() {
    const int current = getConnectionStatus();
    if (current == VXConnectionStatusUnknown || current == VXConnectionStatusNetworkUnavailable ||
        current == VXConnectionStatusUnconnected) {
        postStatus(current);
    }
}

// --- Quiet hours

namespace {

// Seconds since midnight of a "HH:mm:ss" text, or nothing when it is not one.
std::optional<int> secondsOfDayFromText(const std::string& text) {
    int h = 0, m = 0, s = 0;
    char tail = 0;
    // The extra %c catches trailing text: "22:00:00" reads three values, while "22:00:00x" reads
    // four and is refused. Single digits pass, so "7:5:0" gives 7 * 3600 + 5 * 60 = 25500.
    if (std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &tail) != 3) return std::nullopt;
    // Two digits can still read 99, and a sign is accepted by %d, so each part is held to its
    // range.
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
    return h * 3600 + m * 60 + s;
}

}  // namespace

// Tells whether a time of day lies in the span that begins at start, also when the span runs past
// midnight. No start, an unreadable one or a negative span means not quiet; a span of a day or
// more means quiet all the time.
bool VXIM::isQuietTime(const std::optional<std::string>& start, int spanMinutes, int secondsOfDay) {
    if (!start || start->empty()) return false;
    const auto from = secondsOfDayFromText(*start);
    if (!from) {
        // The start comes from the server: its text must not steer the terminal or forge lines.
        std::fprintf(stderr, "messaging kit: quiet hours start \"%s\" is not a time of day; not quiet\n",
                     base::text::escapedForLog(*start).c_str());
        return false;
    }
    constexpr int64_t kDay = 24 * 3600;
    // Widened before multiplying, so that a huge number of minutes cannot overflow an int.
    const int64_t span = int64_t(spanMinutes) * 60;
    if (span < 0) return false;
    if (span >= kDay) return true;
    // Times of day modulo 24 hours: how far now lies after the start, both ends included.
    const int64_t after = ((int64_t(secondsOfDay) - *from) % kDay + kDay) % kDay;
    return after <= span;
}

// Asks the client for the quiet hours and stores whether now falls within them. The answer may
// come later, so it is a snapshot: the state is not worked out again when the span begins or ends,
// only at the next call. On an error the old state stays.
void VXIM::resetNotificationQuietStatus() {
    std::weak_ptr<VXIM> weak = sharedPointer();
    VXIMClient::sharedVXIMClient().getNotificationQuietHours(
        [weak](const std::optional<std::string>& startTime, int spanMins) {
            auto self = weak.lock();
            if (!self) return;
            // The clock is formatted and read back through the same parser as the start, so both
            // count seconds of the day in the same way.
            const auto nowText = base::dates::format(base::Date::now(), "HH:mm:ss");
            const auto now = secondsOfDayFromText(nowText).value_or(0);
            const bool quiet = isQuietTime(startTime, spanMins, now);
            // Locked only for the store, after the calculation is done.
            std::lock_guard lock(self->mutex_);
            self->isNotificationQuiet_ = quiet;
        },
        [](int) {});
}

// --- Sending

namespace {

// The fields shared by all later phases of a message. Observers find the message by its id here,
// since those phases carry no message object.
base::UserInfo phaseDictionary(const std::string& targetId, unsigned conversationType, int64_t messageId,
                               unsigned sentStatus) {
    return {{"targetId", targetId},
            {"conversationType", conversationType},
            {"messageId", messageId},
            {"sentStatus", sentStatus}};
}

}  // namespace

// The first post of a message has the object and an empty phase; the later ones have no object and
// a filled phase. An observer can tell them apart by that.
void VXIM::postSendPhase(const std::shared_ptr<VXMessage>& message, base::UserInfo phase) {
    auto& center = base::NotificationCenter::defaultCenter();
    if (message) {
        center.post(kVXKitSendingMessageNotification, message, std::move(phase));
    } else {
        center.post(kVXKitSendingMessageNotification, nullptr, std::move(phase));
    }
}

// Sends through the client and returns the message it made. The kit's observers hear of it in two
// steps: the message itself once the client has returned it, then sent or failed when the client
// reports the outcome. The app's handlers run after the matching post and may be empty.
std::shared_ptr<VXMessage> VXIM::sendMessage(unsigned conversationType, const std::string& targetId,
                                             const std::shared_ptr<VXMessageContent>& content,
                                             const std::optional<std::string>& pushContent,
                                             const std::optional<std::string>& pushData, SendSuccess success,
                                             SendError error) {
    // Attached before the client receives the content, so that the info travels with it. This
    // changes the caller's content object.
    if (content && enableMessageAttachUserInfo()) content->setSenderUserInfo(currentUserInfo());
    auto onSuccess = [this, targetId, conversationType, content, success = std::move(success)](int64_t messageId) {
        auto phase = phaseDictionary(targetId, conversationType, messageId, VXSentStatusSent);
        phase["content"] = content;
        postSendPhase(nullptr, std::move(phase));
        if (success) success(messageId);
    };
    auto onError = [this, targetId, conversationType, content, error = std::move(error)](int code,
                                                                                        int64_t messageId) {
        auto phase = phaseDictionary(targetId, conversationType, messageId, VXSentStatusFailed);
        // The error code is present only in a failed phase; the content comes with both outcomes.
        phase["error"] = code;
        phase["content"] = content;
        postSendPhase(nullptr, std::move(phase));
        if (error) error(code, messageId);
    };
    auto message = VXIMClient::sharedVXIMClient().sendMessage(conversationType, targetId, content, pushContent,
                                                              pushData, onSuccess, onError);
    postSendPhase(message, {});
    return message;
}

// Works like sendMessage, with progress phases in between. Those carry the percentage under
// "progress" and the status sending, but no content.
std::shared_ptr<VXMessage> VXIM::sendImageMessage(unsigned conversationType, const std::string& targetId,
                                                  const std::shared_ptr<VXImageMessage>& content,
                                                  const std::optional<std::string>& pushContent,
                                                  const std::optional<std::string>& pushData,
                                                  SendProgress progress, SendSuccess success, SendError error) {
    if (content && enableMessageAttachUserInfo()) content->setSenderUserInfo(currentUserInfo());
    // Held as the base type, so that "content" has the same pointer type in the phases of images
    // as in those of other messages. A reader that unpacks it by type needs no special case for
    // images.
    std::shared_ptr<VXMessageContent> sent = content;
    auto onProgress = [this, targetId, conversationType, progress = std::move(progress)](int percent,
                                                                                          int64_t messageId) {
        auto phase = phaseDictionary(targetId, conversationType, messageId, VXSentStatusSending);
        phase["progress"] = percent;
        postSendPhase(nullptr, std::move(phase));
        if (progress) progress(percent, messageId);
    };
    auto onSuccess = [this, targetId, conversationType, sent, success = std::move(success)](int64_t messageId) {
        auto phase = phaseDictionary(targetId, conversationType, messageId, VXSentStatusSent);
        phase["content"] = sent;
        postSendPhase(nullptr, std::move(phase));
        if (success) success(messageId);
    };
    auto onError = [this, targetId, conversationType, sent, error = std::move(error)](int code,
                                                                                     int64_t messageId) {
        auto phase = phaseDictionary(targetId, conversationType, messageId, VXSentStatusFailed);
        phase["error"] = code;
        phase["content"] = sent;
        postSendPhase(nullptr, std::move(phase));
        if (error) error(code, messageId);
    };
    auto message = VXIMClient::sharedVXIMClient().sendImageMessage(conversationType, targetId, content, pushContent,
                                                                   pushData, onProgress, onSuccess, onError);
    postSendPhase(message, {});
    return message;
}

// --- Calls

void VXIM::startVoIPCallWithTargetId(const std::string& userId) {
    VXVoIPMessageCenter::sharedInstance().startOutgoingVoIPCallWithCallId(userId);
}

// --- Receiving

void VXIM::onReceived(const std::shared_ptr<VXMessage>& message, int left, const std::any&) {
    // 1. The sender's own info travels inside its content; only the service vouches for who
    // sent the message, so an info naming anyone else is not taken.
    if (message && message->content) {
        const auto& sender = message->content->getSenderUserInfo();
        // Info without a usable id has no key to be cached under.
        if (sender && sender->userId() && !sender->userId()->empty()) {
            if (sender->userId() == message->senderUserId) {
                refreshUserInfoCache(sender, *sender->userId());
            } else {
                std::fprintf(stderr, "messaging kit: message %lld carries info of another user; not cached\n",
                             static_cast<long long>(message->messageId));
            }
        }
    }
    // The app hears of every message first, call contents included, before the hub or the kit's
    // screens act on it.
    if (auto delegate = receiveMessageDelegate()) delegate->onVXIMReceiveMessage(message, left);

    auto& client = VXIMClient::sharedVXIMClient();
    const auto filtered = VXVoIPMessageCenter::sharedInstance().filterVoIPMessage(message);
    const bool callContent = filtered != VXVoIPMessageCenter::Filtered::NotACallContent;
    // In running mode 0 a call content ends here, reaching neither the kit's screens nor the
    // ordinary alert. In any other mode it goes on like a normal message.
    if (callContent && client.sdkRunningMode() == 0) {
        // A call content the hub refused (not from the call's peer) rings no notice either.
        if (filtered == VXVoIPMessageCenter::Filtered::Taken) postBackgroundCallNotice(message);
        return;
    }

    auto& center = base::NotificationCenter::defaultCenter();
    if (message) {
        center.post(kVXKitDispatchMessageNotification, message, {{"left", left}});
    } else {
        center.post(kVXKitDispatchMessageNotification, nullptr, {{"left", left}});
    }
    // The user's own messages, such as those sent from another device, are shown but raise no
    // alert.
    if (!message || message->messageDirection == VXMessageDirectionSend) return;

    // The lowest bit of persistentFlag marks content that is stored.
    const bool stored = message->content && (message->content->contentClass().persistentFlag & 1u) != 0;
    // A message whose content could not be made out counts only when the app asked for such
    // notices and the message has a stored id.
    const bool unknown = showUnkownMessageNotificaiton() && message->messageId > 0 && !message->content;
    // Only the last message of a batch can raise an alert: with left running 2, 1, 0, the first
    // two stop here.
    if (left != 0 || !message->targetId) return;
    // An existence check: the conversation's last message, this one, is not decoded again.
    if (!client.conversationExists(static_cast<VXConversationType>(message->conversationType),
                                   *message->targetId))
        return;
    // Called whether or not the message counts as stored or unknown; the flag passes that finding
    // along.
    raiseAlert(message, stored || unknown);
}

// --- Delegates, data sources and settings

void VXIM::setConnectionStatusDelegate(std::weak_ptr<VXIMConnectionStatusDelegate> delegate) {
    std::lock_guard lock(mutex_);
    connectionStatusDelegate_ = std::move(delegate);
}

// Returns a strong pointer, or null when the object is gone, so it cannot vanish while the caller
// uses it. The mutex is released on return, which lets the delegate call back into this class.
std::shared_ptr<VXIMConnectionStatusDelegate> VXIM::connectionStatusDelegate() const {
    std::lock_guard lock(mutex_);
    return connectionStatusDelegate_.lock();
}

void VXIM::setReceiveMessageDelegate(std::weak_ptr<VXIMReceiveMessageDelegate> delegate) {
    std::lock_guard lock(mutex_);
    receiveMessageDelegate_ = std::move(delegate);
}

std::shared_ptr<VXIMReceiveMessageDelegate> VXIM::receiveMessageDelegate() const {
    std::lock_guard lock(mutex_);
    return receiveMessageDelegate_.lock();
}

void VXIM::setUserInfoDataSource(std::weak_ptr<VXIMUserInfoDataSource> dataSource) {
    std::lock_guard lock(mutex_);
    userInfoDataSource_ = std::move(dataSource);
}

std::shared_ptr<VXIMUserInfoDataSource> VXIM::userInfoDataSource() const {
    std::lock_guard lock(mutex_);
    return userInfoDataSource_.lock();
}

void VXIM::setGroupInfoDataSource(std::weak_ptr<VXIMGroupInfoDataSource> dataSource) {
    std::lock_guard lock(mutex_);
    groupInfoDataSource_ = std::move(dataSource);
}

std::shared_ptr<VXIMGroupInfoDataSource> VXIM::groupInfoDataSource() const {
    std::lock_guard lock(mutex_);
    return groupInfoDataSource_.lock();
}

void VXIM::setGroupUserInfoDataSource(std::weak_ptr<VXIMGroupUserInfoDataSource> dataSource) {
    std::lock_guard lock(mutex_);
    groupUserInfoDataSource_ = std::move(dataSource);
}

std::shared_ptr<VXIMGroupUserInfoDataSource> VXIM::groupUserInfoDataSource() const {
    std::lock_guard lock(mutex_);
    return groupUserInfoDataSource_.lock();
}

// Writes out a locked getter and setter for one plain flag. Flags that need more than a store,
// such as the alert sound, are written by hand below.
#define VXIM_FLAG(getter, setter, member) \
    bool VXIM::getter() const {           \
        std::lock_guard lock(mutex_);     \
        return member;                    \
    }                                     \
    void VXIM::setter(bool value) {       \
        std::lock_guard lock(mutex_);     \
        member = value;                   \
    }
VXIM_FLAG(disableMessageNotificaiton, setDisableMessageNotificaiton, disableMessageNotificaiton_)
VXIM_FLAG(enableTypingStatus, setEnableTypingStatus, enableTypingStatus_)
VXIM_FLAG(enableReadReceipt, setEnableReadReceipt, enableReadReceipt_)
VXIM_FLAG(showUnkownMessage, setShowUnkownMessage, showUnkownMessage_)
VXIM_FLAG(showUnkownMessageNotificaiton, setShowUnkownMessageNotificaiton, showUnkownMessageNotificaiton_)
VXIM_FLAG(enableMessageAttachUserInfo, setEnableMessageAttachUserInfo, enableMessageAttachUserInfo_)
#undef VXIM_FLAG

bool VXIM::disableMessageAlertSound() const {
    // Read from the user defaults on the first call and remembered until reset. The lock covers
    // both the check and the read, so a value set meanwhile is not overwritten by an older one.
    std::lock_guard lock(mutex_);
    if (!disableMessageAlertSound_) {
        disableMessageAlertSound_ = base::UserDefaults::standard().boolForKey(kVXMessageBeepDefaultsKey);
    }
    return *disableMessageAlertSound_;
}

void VXIM::setDisableMessageAlertSound(bool disable) {
    auto& defaults = base::UserDefaults::standard();
    // Saved first and remembered afterwards, so the choice outlasts the process and the getter
    // need not read the defaults again.
    defaults.setBool(disable, kVXMessageBeepDefaultsKey);
    defaults.synchronize();
    std::lock_guard lock(mutex_);
    disableMessageAlertSound_ = disable;
}

std::shared_ptr<VXUserInfo> VXIM::currentUserInfo() const {
    return VXIMClient::sharedVXIMClient().currentUserInfo();
}

unsigned VXIM::maxVoiceDuration() const {
    std::lock_guard lock(mutex_);
    return maxVoiceDuration_;
}

void VXIM::setMaxVoiceDuration(unsigned seconds) {
    // Both ends are allowed. Anything outside is ignored, not clamped: after 30, a call with 61
    // leaves 30 in place.
    if (seconds < 5 || seconds > 60) return;
    std::lock_guard lock(mutex_);
    maxVoiceDuration_ = seconds;
}

ui::Color VXIM::globalNavigationBarTintColor() const {
    std::lock_guard lock(mutex_);
    return navigationBarTintColor_;
}

void VXIM::setGlobalNavigationBarTintColor(ui::Color color) {
    std::lock_guard lock(mutex_);
    navigationBarTintColor_ = color;
}

void VXIM::setGlobalConversationAvatarStyle(int style) {
    std::lock_guard lock(mutex_);
    conversationAvatarStyle_ = style;
}

int VXIM::globalConversationAvatarStyle() const {
    std::lock_guard lock(mutex_);
    return conversationAvatarStyle_;
}

ui::Size VXIM::globalConversationPortraitSize() const {
    std::lock_guard lock(mutex_);
    return conversationPortraitSize_;
}

void VXIM::setGlobalConversationPortraitSize(ui::Size size) {
    // Only the height has a lower limit, and here the value is raised, not refused: 20 x 20 is
    // stored as 20 x 36. The message portrait size below is stored as given.
    if (size.height < 36) size.height = 36;
    std::lock_guard lock(mutex_);
    conversationPortraitSize_ = size;
}

void VXIM::setGlobalMessageAvatarStyle(int style) {
    std::lock_guard lock(mutex_);
    messageAvatarStyle_ = style;
}

int VXIM::globalMessageAvatarStyle() const {
    std::lock_guard lock(mutex_);
    return messageAvatarStyle_;
}

ui::Size VXIM::globalMessagePortraitSize() const {
    std::lock_guard lock(mutex_);
    return messagePortraitSize_;
}

void VXIM::setGlobalMessagePortraitSize(ui::Size size) {
    std::lock_guard lock(mutex_);
    messagePortraitSize_ = size;
}

double VXIM::portraitImageViewCornerRadius() const {
    std::lock_guard lock(mutex_);
    return portraitCornerRadius_;
}

void VXIM::setPortraitImageViewCornerRadius(double radius) {
    std::lock_guard lock(mutex_);
    portraitCornerRadius_ = radius;
}

// Returns the last stored answer without asking the client; resetNotificationQuietStatus is what
// renews it.
bool VXIM::isNotificationQuiet() const {
    std::lock_guard lock(mutex_);
    return isNotificationQuiet_;
}
