/*
 * Filters call messages out of the receive path and turns them into call screens. An invitation
 * passes takeInvitation, starts a look-up of the caller and waits for a short delay before
 * showArmedInvitation builds its screen; an outgoing call looks up the callee and builds its
 * screen at once. Both end in presentCallScreen, which records the other party that later
 * acceptances and finishes are checked against, until dismissVoIPViewController clears it. The
 * state sits behind one non-recursive mutex, so methods copy what they need and release it before
 * calling the provider, observers or views.
 */
#include "im/kit/services/VXVoIPMessageCenter.h"

#include <cstdio>

#include "im/client/VXIMClient.h"
#include "im/client/VXMessage.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/services/VXAVLibCaller.h"
#include "im/kit/services/VXVoIPBaseViewController.h"
#include "im/kit/services/VXVoIPManager.h"
#include "im/kit/services/VXVoIPMessages.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/device/AudioSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

VXVoIPMessageCenter& VXVoIPMessageCenter::sharedInstance() {
    static VXVoIPMessageCenter* instance = [] {
        auto* made = new VXVoIPMessageCenter;
        base::registerReset([made] { made->reset(); });
        return made;
    }();
    return *instance;
}

namespace {

constexpr double kVoIPIncomingScreenDelay = 1.0;
constexpr double kVoIPScreenTransitionDuration = 0.5;

}  // namespace

VXVoIPMessageCenter::VXVoIPMessageCenter()
    : voipSubQueue_(base::makeSerialQueue("com.vexaro.voip.sub.queue")) {}

// Writes running_ directly, so observers get no running-state notification from a reset.
void VXVoIPMessageCenter::reset() {
    std::shared_ptr<ui::NavigationController> screens;
    {
        std::lock_guard lock(mutex_);
        appKey_.clear();
        token_.clear();
        userId_.clear();
        provider_.reset();
        makeIncomingScreen_ = nullptr;
        makeOutgoingScreen_ = nullptr;
        running_ = false;
        shouldShowIncomingCall_ = false;
        lastLookedUpUserId_.clear();
        lastLookedUpUserInfo_.reset();
        screenPartyId_.clear();
        screenIsOutgoing_ = false;
        armedCallerId_.clear();
        if (armedDelay_) armedDelay_->cancel();
        armedDelay_.reset();
        // Moving empties the member and lets the view be removed after the lock is released.
        screens = std::move(voipViewController_);
    }
    if (screens && screens->isViewLoaded()) screens->view()->removeFromSuperview();
}

namespace {

// Stores the value and tells the signalling front, only when it differs from the one kept.
void handOnWhenChanged(std::mutex& mutex, std::string& kept, const std::string& value,
                       void (VXVoIPManager::*setter)(const std::string&)) {
    {
        // Covers only the comparison and the store; the setter takes the manager's own mutex
        // afterwards, so the two are never held together. The same token set twice in a row
        // reaches the manager once.
        std::lock_guard lock(mutex);
        if (kept == value) return;
        kept = value;
    }
    (VXVoIPManager::sharedVoipManager().*setter)(value);
}

}  // namespace

void VXVoIPMessageCenter::setCurrentAppKey(const std::string& appKey) {
    handOnWhenChanged(mutex_, appKey_, appKey, &VXVoIPManager::setCurrentAppKey);
}

void VXVoIPMessageCenter::setToken(const std::string& token) {
    handOnWhenChanged(mutex_, token_, token, &VXVoIPManager::setConnectToken);
}

void VXVoIPMessageCenter::setCurrentUserId(const std::string& userId) {
    handOnWhenChanged(mutex_, userId_, userId, &VXVoIPManager::setCurrentUserId);
}

std::string VXVoIPMessageCenter::currentAppKey() const {
    std::lock_guard lock(mutex_);
    return appKey_;
}

std::string VXVoIPMessageCenter::token() const {
    std::lock_guard lock(mutex_);
    return token_;
}

std::string VXVoIPMessageCenter::currentUserId() const {
    std::lock_guard lock(mutex_);
    return userId_;
}

void VXVoIPMessageCenter::registerVoIPMessage() {
    auto& client = VXIMClient::sharedVXIMClient();
    client.registerMessageType<VXVoIPCallMessage>();
    client.registerMessageType<VXVoIPFinishMessage>();
    client.registerMessageType<VXVoIPAcceptMessage>();
}

void VXVoIPMessageCenter::setUserInfoProvider(std::weak_ptr<VXVoIPUserInfoProvider> provider) {
    std::lock_guard lock(mutex_);
    provider_ = std::move(provider);
}

// The strong pointer keeps the provider alive while the caller uses it; it is null once the owner
// has let the provider go, or when none was set.
std::shared_ptr<VXVoIPUserInfoProvider> VXVoIPMessageCenter::userInfoProvider() const {
    std::lock_guard lock(mutex_);
    return provider_.lock();
}

bool VXVoIPMessageCenter::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::string VXVoIPMessageCenter::lastLookedUpUserId() const {
    std::lock_guard lock(mutex_);
    return lastLookedUpUserId_;
}

std::shared_ptr<VXUserInfo> VXVoIPMessageCenter::lastLookedUpUserInfo() const {
    std::lock_guard lock(mutex_);
    return lastLookedUpUserInfo_;
}

bool VXVoIPMessageCenter::shouldShowIncomingCall() const {
    std::lock_guard lock(mutex_);
    return shouldShowIncomingCall_;
}

void VXVoIPMessageCenter::setCallScreenMakers(IncomingScreenMaker incoming, OutgoingScreenMaker outgoing) {
    std::lock_guard lock(mutex_);
    makeIncomingScreen_ = std::move(incoming);
    makeOutgoingScreen_ = std::move(outgoing);
}

base::Queue& VXVoIPMessageCenter::voipSubQueue() const {
    return *voipSubQueue_;
}

std::shared_ptr<ui::NavigationController> VXVoIPMessageCenter::VoIPViewController() const {
    std::lock_guard lock(mutex_);
    return voipViewController_;
}

// The lock ends before the post, so an observer can call isRunning or another method of the hub.
// An outgoing call that is answered posts true twice: when its screen comes up and when the
// acceptance is taken.
void VXVoIPMessageCenter::setRunning(bool running) {
    {
        std::lock_guard lock(mutex_);
        running_ = running;
    }
    base::NotificationCenter::defaultCenter().post(kVoIPRunningStateNotification, std::make_shared<bool>(running));
}

// Forgets the previous answer at once, so that one party's name is not shown for another while the
// new answer is pending. Without a provider the answer stays empty and the screen makers get the
// id without a name.
void VXVoIPMessageCenter::lookUp(const std::string& userId) {
    {
        std::lock_guard lock(mutex_);
        lastLookedUpUserId_ = userId;
        lastLookedUpUserInfo_.reset();
    }
    auto provider = userInfoProvider();
    if (!provider) return;
    provider->getVoIPUserInfoWithUserId(userId, [this, userId](std::shared_ptr<VXUserInfo> info) {
        {
            std::lock_guard lock(mutex_);
            // Answers can come late: after look-ups of A and then B, an answer for A is not kept,
            // since the id is now B. It is still posted below.
            if (lastLookedUpUserId_ == userId) lastLookedUpUserInfo_ = info;
        }
        base::NotificationCenter::defaultCenter().post(kVXVoIPUserinfoNofification, std::move(info));
    });
}

void VXVoIPMessageCenter::speakerStatusDidChangeWithEnableSpeaker(bool enableSpeaker) {
    (void)device::AudioSession::sharedInstance().setCategory(
        enableSpeaker ? device::kAudioSessionCategoryPlayback : device::kAudioSessionCategoryPlayAndRecord);
    VXAVLibCaller::sharedAVLibCaller().SetLoudSpeakerEnable(enableSpeaker);
}

namespace {

void postVoIPCallState(std::shared_ptr<VXMessageContent> content) {
    base::mainQueue().async([content = std::move(content)] {
        base::NotificationCenter::defaultCenter().post(kReceivedVoIPCallStateNotification, content);
    });
}

}  // namespace

bool VXVoIPMessageCenter::takeInvitation(const VXMessage& message,
                                         const std::shared_ptr<VXVoIPCallMessage>& call) {
    const std::string callerId = call->fromId.value_or("");
    // Checks and arming share one lock, so of two invitations arriving together on different
    // threads only the first is taken. A refusal changes nothing.
    std::lock_guard lock(mutex_);
    // A forged caller, an invitation meant for someone else, or one that would stack a
    // second incoming screen over a call already on show or waiting.
    if (callerId.empty() || message.senderUserId != callerId) return false;
    // An empty toId would equal the empty id of a signed-out hub, so that case is refused first.
    if (userId_.empty() || call->toId != userId_) return false;
    if (!screenPartyId_.empty() || voipViewController_ || !armedCallerId_.empty()) return false;
    armedCallerId_ = callerId;
    shouldShowIncomingCall_ = true;
    return true;
}

// Runs on the main queue once the delay is over. It frees the waiting slot before anything can
// return, so a withdrawn invitation or a missing screen maker does not block the next call.
void VXVoIPMessageCenter::showArmedInvitation(const std::shared_ptr<VXVoIPCallMessage>& call) {
    IncomingScreenMaker make;
    std::shared_ptr<VXUserInfo> info;
    const std::string callerId = call->fromId.value_or("");
    {
        std::lock_guard lock(mutex_);
        armedCallerId_.clear();
        armedDelay_.reset();
        // Cancelling alone is not enough: the finish may come before filterVoIPMessage has stored
        // the delay's handle, or when this block has already begun. The cleared flag then stops
        // the screen.
        if (!shouldShowIncomingCall_) return;
        make = makeIncomingScreen_;
        if (lastLookedUpUserId_ == callerId) info = lastLookedUpUserInfo_;
    }
    // Without an answer from the provider yet, the invitation itself names the caller, so
    // that answering and rejecting still reach the right party.
    const std::string shownId = info && info->userId() ? *info->userId() : callerId;
    auto screen = make ? make(shownId, info ? std::optional(info->name()) : std::nullopt,
                              info ? info->portraitUri() : std::nullopt, call)
                       : nullptr;
    if (!screen) {
        std::fprintf(stderr, "voice calls: no incoming-call screen in this app; nothing is shown\n");
        return;
    }
    presentCallScreen(screen, false);
}

bool VXVoIPMessageCenter::filterAndDispatchVoIPMessage(const std::shared_ptr<VXMessage>& message) {
    return filterVoIPMessage(message) != Filtered::NotACallContent;
}

VXVoIPMessageCenter::Filtered VXVoIPMessageCenter::filterVoIPMessage(
    const std::shared_ptr<VXMessage>& message) {
    if (!message || !message->content) return Filtered::NotACallContent;
    // Exactly these classes, not classes derived from them.
    const auto className = message->content->contentClass().className;
    const std::string sender = message->senderUserId.value_or("");
    if (className == VXVoIPCallMessage::className()) {
        auto call = std::static_pointer_cast<VXVoIPCallMessage>(message->content);
        // Taken before the look-up, so a refused invitation cannot overwrite the look-up of the
        // call in progress. Taking it also proves that fromId is set, which the dereferences below
        // rely on.
        if (!takeInvitation(*message, call)) return Filtered::Refused;
        lookUp(*call->fromId);
        auto delay = base::mainQueue().asyncAfter(kVoIPIncomingScreenDelay,
                                                  [this, call] { showArmedInvitation(call); });
        std::lock_guard lock(mutex_);
        // The block may have run, or a finish may have come, before this point; then nothing waits
        // and the handle is not kept.
        if (armedCallerId_ == *call->fromId) armedDelay_ = std::move(delay);
        return Filtered::Taken;
    }
    if (className == VXVoIPAcceptMessage::className()) {
        {
            std::lock_guard lock(mutex_);
            // Only an outgoing call can be accepted by the other side: on an incoming screen
            // screenIsOutgoing_ is false, and even the caller's acceptance is refused.
            if (!screenIsOutgoing_ || sender.empty() || sender != screenPartyId_) return Filtered::Refused;
        }
        speakerStatusDidChangeWithEnableSpeaker(false);
        // This post waits for the main queue while setRunning posts on the current thread, so
        // observers cannot count on the state arriving before the running notification.
        postVoIPCallState(message->content);
        setRunning(true);
        return Filtered::Taken;
    }
    if (className == VXVoIPFinishMessage::className()) {
        {
            std::lock_guard lock(mutex_);
            // With no call, both ids are empty and an empty sender would match them; hence the
            // first test.
            if (sender.empty() || (sender != screenPartyId_ && sender != armedCallerId_))
                return Filtered::Refused;
            shouldShowIncomingCall_ = false;
            if (sender == armedCallerId_) {
                // The invitation is over before its screen came: nothing waits any more.
                armedCallerId_.clear();
                if (armedDelay_) armedDelay_->cancel();
                armedDelay_.reset();
            }
        }
        // The screen is not removed and running_ is not cleared here; both wait for
        // dismissVoIPViewController.
        postVoIPCallState(message->content);
        return Filtered::Taken;
    }
    return Filtered::NotACallContent;
}

void VXVoIPMessageCenter::startOutgoingVoIPCallWithCallId(const std::string& calleeId) {
    {
        // One call at a time: a second screen would bury the first, which then stays over the
        // app once the hub forgets it.
        std::lock_guard lock(mutex_);
        if (voipViewController_ || !armedCallerId_.empty()) {
            std::fprintf(stderr, "voice calls: a call is already on; no second call is started\n");
            return;
        }
    }
    // There is no delay on this path: unless the provider answers almost at once, the screen is
    // made without a name and the answer follows as a notification.
    lookUp(calleeId);
    OutgoingScreenMaker make;
    std::shared_ptr<VXUserInfo> info;
    {
        std::lock_guard lock(mutex_);
        make = makeOutgoingScreen_;
        if (lastLookedUpUserId_ == calleeId) info = lastLookedUpUserInfo_;
    }
    auto screen = make ? make(calleeId, info ? std::optional(info->name()) : std::nullopt,
                              info ? info->portraitUri() : std::nullopt)
                       : nullptr;
    if (!screen) {
        std::fprintf(stderr, "voice calls: no outgoing-call screen in this app; nothing is shown\n");
        return;
    }
    presentCallScreen(screen, true);
}

// Marked as not outgoing, so while this screen is up an acceptance is refused, whereas a finish
// from its callId still counts.
void VXVoIPMessageCenter::presentVoIPViewController(const std::shared_ptr<VXVoIPBaseViewController>& screen) {
    presentCallScreen(screen, false);
}

void VXVoIPMessageCenter::presentCallScreen(const std::shared_ptr<VXVoIPBaseViewController>& screen,
                                            bool outgoing) {
    if (!screen) return;
    auto navigation = ui::NavigationController::withRootViewController(screen);
    navigation->setNavigationBarHidden(true, true);
    {
        // Recorded before the views are laid, so a finish that arrives on the receive thread
        // meanwhile already finds its party.
        std::lock_guard lock(mutex_);
        voipViewController_ = navigation;
        screenPartyId_ = screen->callId();
        screenIsOutgoing_ = outgoing;
    }
    auto* window = ui::Application::shared().keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    // Without a key window or a root screen no view is added, but the call stays recorded until
    // dismissVoIPViewController clears it.
    if (root) {
        auto rootView = root->view();
        rootView->addSubview(navigation->view());
        rootView->bringSubviewToFront(navigation->view().get());
        ui::View::addPushTransition(*rootView, ui::TransitionSubtype::FromTop, kVoIPScreenTransitionDuration);
    }
    setRunning(true);
}

void VXVoIPMessageCenter::dismissVoIPViewController() {
    std::shared_ptr<ui::NavigationController> navigation;
    {
        std::lock_guard lock(mutex_);
        navigation = std::move(voipViewController_);
        voipViewController_.reset();
        screenPartyId_.clear();
        screenIsOutgoing_ = false;
    }
    if (navigation) {
        // Read before the removal, after which the view has no superview to run the transition on.
        // It is null when the view was not laid over a root screen.
        auto superview = navigation->view()->superview();
        navigation->view()->removeFromSuperview();
        if (superview) {
            ui::View::addPushTransition(*superview, ui::TransitionSubtype::FromBottom,
                                        kVoIPScreenTransitionDuration);
        }
    }
    // Comes last, when the hub already counts as free, so an observer of this notification can
    // start the next call.
    setRunning(false);
}
