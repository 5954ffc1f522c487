/*
 * Carries an outgoing call from the loading of its screen to the acceptance or the end. The path
 * alternates between two queues: the start request leaves from the hub's queue, its answer stores
 * the session id on the main queue, the media and the invitation follow on the hub's queue, and
 * the send result returns to the main queue to start the ring and the time limit. The flag closed_
 * ties these hops together: it is set on the main queue when the call ends and tested before any
 * media is set up. The callee's acceptance or finish arrives separately, as a notification.
 */
#include "im/kit/services/VXVoIPCallingViewController.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "im/client/VXIMClient.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXAVLibCaller.h"
#include "im/kit/services/VXVoIPAcceptViewController.h"
#include "im/kit/services/VXVoIPCallSteps.h"
#include "im/kit/services/VXVoIPManager.h"
#include "im/kit/services/VXVoIPMessageCenter.h"
#include "im/kit/services/VXVoIPMessages.h"
#include "im/kit/services/VXVoIPUtilites.h"
#include "platform/base/Bundle.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/base/Timer.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

namespace {

// The call start's answer "session|relay address|relay port|server port".
struct CallStartAnswer {
    std::string sessionId;
    std::string relayIp;
    // Both ports stay 0 when the answer lacks them or holds no number there.
    int relayPort = 0;
    int serverPort = 0;
};

// Reads leading digits and never throws: "8000x" gives 8000, while an empty text, "abc" or a
// number too large for an int leaves 0.
int callStartPortOf(const std::string& text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Cuts the answer at its bars. For "s1|relay|7000|8000" the bars at 2, 8 and 13 move start to 3, 9
// and 14; the fourth search finds no bar, takes "8000" and leaves the loop. Anything after a
// fourth bar is dropped.
CallStartAnswer callStartAnswerOf(const std::string& data) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (fields.size() < 4) {
        const size_t bar = data.find('|', start);
        fields.push_back(data.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    // A short answer such as "s1|relay" is padded with empty fields, so the four indexes below
    // exist and both ports read as 0.
    fields.resize(4);
    return {fields[0], fields[1], callStartPortOf(fields[2]), callStartPortOf(fields[3])};
}

const char* callStartFailureKey(int32_t code) {
    switch (code) {
        case 401:
            return "VoIP_Offline";
        case 404:
            return "VoIP_Talking";
        case 503:
            return "VoIP_Net_busy";
        default:
            return "ConnectionIsNotReachable";
    }
}

std::string callRingPath(const std::string& name) {
    return base::Bundle::main()
        .pathForResource(std::string(kVexaroResourceBundle) + "/voip/" + name)
        .value_or("");
}

// The downcast holds because each weak pointer passed in was taken from a calling screen's own
// weak_from_this. The result is null once the screen has gone.
std::shared_ptr<VXVoIPCallingViewController> callingScreenOf(const std::weak_ptr<ui::ViewController>& weak) {
    return std::static_pointer_cast<VXVoIPCallingViewController>(weak.lock());
}

}  // namespace

VXVoIPCallingViewController::VXVoIPCallingViewController(const std::string& callId,
                                                         const std::string& targetName,
                                                         const std::string& portraitUri) {
    setCallId(callId);
    setTargetName(targetName);
    setPortraitImageUri(portraitUri);
}

VXVoIPCallingViewController::~VXVoIPCallingViewController() {
    if (acceptTimer_) acceptTimer_->invalidate();
}

// A late user-info answer rebuilds the views in the middle of a call, and the base leaves the
// state line empty, so its text is saved first and put back afterwards. On the first build there
// is no label yet and the text is empty.
void VXVoIPCallingViewController::configureGUI() {
    const std::string state = callingStateLabel() ? callingStateLabel()->text() : "";
    VXVoIPBaseViewController::configureGUI();
    callingStateLabel()->setText(state);
    const ui::Rect bounds = view()->bounds();
    // The button keeps 30 below it: in a height of 480 it starts at 400 and ends at 450.
    endButton_ = ui::Button::make(
        ui::ButtonType::Custom, ui::Rect::make(10, bounds.size.height - 30 - 50, bounds.size.width - 20, 50));
    endButton_->setTitle(VXKitLocalizedString("VoIP_End"));
    endButton_->setBackgroundColor(ui::Color::rgb255(220, 50, 50));
    const auto image = VXVoIPUtilites::vxVoIP_imageFromBundleWithName("voip/end_btn_normal.png");
    endButton_->setBackgroundImage(image, ui::ControlStateNormal);
    endButton_->setBackgroundImage(image, ui::ControlStateHighlighted);
    endButton_->addTarget(this, ui::ControlEventTouchUpInside,
                          base::whileAlive(*this, [](VXVoIPCallingViewController& self, ui::Control&) {
                              self.cancelVoIPCallingEvent();
                          }));
    view()->addSubview(endButton_);
}

// The port has to be drawn before startVoIPCalling, which copies it into its blocks. The state
// label already exists, as loadView has built it.
void VXVoIPCallingViewController::viewDidLoad() {
    VXVoIPBaseViewController::viewDidLoad();
    localPort_ = VXVoIPCallSteps::drawLocalPort();
    finishState_ = 0;
    callingStateLabel()->setText(VXKitLocalizedString("VoIP_Calling"));
    startVoIPCalling();
}

// The callee's id and the local port are copied on the main thread, so that a late answer can
// still be ended with them when the screen no longer exists.
void VXVoIPCallingViewController::startVoIPCalling() {
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    const std::string callId = this->callId();
    const int32_t localPort = localPort_;
    VXVoIPMessageCenter::sharedInstance().voipSubQueue().async([weakSelf, callId, localPort] {
        VXVoIPManager::sharedVoipManager().startVoipWith(
            callId,
            [weakSelf, callId, localPort](const std::string& data, int32_t) {
                const CallStartAnswer answer = callStartAnswerOf(data);
                base::mainQueue().async([weakSelf, callId, localPort, answer] {
                    auto self = callingScreenOf(weakSelf);
                    if (!self || self->closed_.load()) {
                        // Nobody is left to end this call, and no media was set up for it; the
                        // engine and the signalling's call state may be a newer call's by now.
                        VXVoIPCallSteps::endStaleSession(callId, answer.sessionId, answer.relayIp,
                                                         answer.relayPort, answer.serverPort, localPort);
                        return;
                    }
                    // Stored before the next hop, so a close from now on reads this id and ends
                    // the session itself. That is why the step on the hub's queue may simply
                    // return when it finds the screen closed.
                    self->setSessionId(answer.sessionId);
                    VXVoIPMessageCenter::sharedInstance().voipSubQueue().async([weakSelf, answer] {
                        auto screen = callingScreenOf(weakSelf);
                        // A screen closed meanwhile has sent the end request for this session.
                        if (!screen || screen->closed_.load()) return;
                        screen->setUpMediaAndInvite(answer.sessionId, answer.relayIp, answer.relayPort,
                                                    answer.serverPort);
                    });
                });
            },
            [weakSelf](int32_t code, const std::string&) {
                // A 200 in this block counts as no failure and shows no alert.
                if (code == 200) return;
                base::mainQueue().async([weakSelf, code] {
                    if (auto self = callingScreenOf(weakSelf))
                        self->showErrorAlert(callStartFailureKey(code));
                });
            });
    });
}

// Sets up the media first and invites only when that worked. A non-zero result takes the media
// down, ends the session and then shows the alert, with no invitation sent.
void VXVoIPCallingViewController::setUpMediaAndInvite(const std::string& sessionId,
                                                      const std::string& relayIp, int relayPort,
                                                      int serverPort) {
    const std::string callId = this->callId();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // Set up before the invitation goes, as the callee expects, but silent until it accepts.
    if (VXAVLibCaller::sharedAVLibCaller().createAvLibLinkWithUserId(callId, sessionId, relayIp, relayPort,
                                                                     VXAVLibSending::AfterAcceptance) != 0) {
        // A call without a transport would go on silent: end it before anyone is invited.
        VXVoIPCallSteps::tearDownAndEnd(callId, sessionId, [weakSelf] {
            if (auto self = callingScreenOf(weakSelf)) self->showErrorAlert("VoIP_CallingFailed");
        });
        return;
    }
    auto invitation = std::make_shared<VXVoIPCallMessage>();
    invitation->toId = callId;
    invitation->toUserName = "";
    invitation->sessionId = sessionId;
    auto me = VXIMClient::sharedVXIMClient().currentUserInfo();
    // Without a signed-in user the id is left empty.
    invitation->fromId = me ? me->userId() : "";
    invitation->fromUserName = "";
    // The incoming screen copies the address and both ports from the invitation into its own
    // acceptance request, so they must be the ones this side received.
    invitation->ip = relayIp;
    invitation->port = relayPort;
    invitation->controlPort = serverPort;
    VXVoIPCallSteps::sendToOtherParty(callId, invitation, [weakSelf](bool sent, int32_t code) {
        base::mainQueue().async([weakSelf, sent, code] {
            if (auto self = callingScreenOf(weakSelf)) self->updateGUIByCallingState(sent, code);
        });
    });
}

// A sent invitation starts the ring and the time limit, so the 60 seconds count from here and not
// from the start request. A failed one is torn down first and its alert follows: 405 has a text of
// its own, any other code gets the general one.
void VXVoIPCallingViewController::updateGUIByCallingState(bool sent, int32_t errorCode) {
    if (sent) {
        callingStateLabel()->setText(VXKitLocalizedString("WaitingForAcceptInvitation"));
        startPlayRing(callRingPath("voip_calling_ring.mp3"));
        return;
    }
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    VXVoIPCallSteps::tearDownAndEnd(callId(), sessionId(), [weakSelf, errorCode] {
        if (auto self = callingScreenOf(weakSelf)) {
            self->showErrorAlert(errorCode == 405 ? "VoIP_Rejected_By_Blacklist" : "VoIP_CallingFailed");
        }
    });
}

void VXVoIPCallingViewController::startPlayRing(const std::string& path) {
    VXVoIPUtilites::sharedInstance().vxVoIP_startPlayRing(path);
    // The earlier timer is stopped before it is replaced, otherwise it could still fire and end
    // the call early.
    if (acceptTimer_) acceptTimer_->invalidate();
    acceptTimer_ = base::Timer::scheduled(
        kAcceptTimeOutSeconds, false,
        base::whileAlive(*this,
                         [](VXVoIPCallingViewController& self, base::Timer&) { self.acceptTimeOut(); }));
}

// Also works when no ring was started, as on a cancel before the invitation is sent: the timer is
// then null and is skipped.
void VXVoIPCallingViewController::stopPlayRing() {
    VXVoIPUtilites::sharedInstance().vxVoIP_stopPlayRing();
    if (acceptTimer_) acceptTimer_->invalidate();
    acceptTimer_.reset();
}

// The screens are left up here because the alert's button closes them; closing them in the cancel
// as well would take them away beneath the alert.
void VXVoIPCallingViewController::acceptTimeOut() {
    cancelVoIPCalling(false);
    showErrorAlert("VoIP_Not_Accept");
}

void VXVoIPCallingViewController::cancelVoIPCallingEvent() {
    cancelVoIPCalling(true);
}

// Sends the finish, then tears down whether or not it was sent. The ids are copied, since the
// result may come after the screen has gone. Before the start request is answered the session id
// is still empty; the late answer then finds closed_ set and ends its session through
// endStaleSession.
void VXVoIPCallingViewController::cancelVoIPCalling(bool close) {
    stopPlayRing();
    // Set before anything is posted, so a media set-up still waiting on the hub's queue sees it
    // and stops.
    if (close) closed_.store(true);
    const std::string callId = this->callId();
    const std::string sessionId = this->sessionId();
    if (!VXVoIPMessageCenter::sharedInstance().isRunning()) {
        // The hub lost track of the call: no finish and no end request, but nothing may stay
        // up either, neither the media nor this screen over the app.
        VXVoIPMessageCenter::sharedInstance().voipSubQueue().async([close] {
            VXAVLibCaller::sharedAVLibCaller().UnInitAVSDK();
            if (close) VXVoIPCallSteps::closeCallScreens();
        });
        return;
    }
    VXVoIPCallSteps::sendToOtherParty(
        callId, VXVoIPCallSteps::finishFor(callId, finishState_), [callId, sessionId, close](bool, int32_t) {
            VXVoIPCallSteps::tearDownAndEnd(callId, sessionId, [close] {
                if (close) {
                    VXVoIPMessageCenter::sharedInstance().dismissVoIPViewController();
                }
            });
        });
}

// The screen stays visible until the button is pressed but already counts as closed, so a start
// answer arriving meanwhile is ended as stale. The handler captures nothing and does not depend on
// this screen.
void VXVoIPCallingViewController::showErrorAlert(const std::string& textKey) {
    closed_.store(true);
    VXVoIPCallSteps::showAlert(textKey,
                               [] { VXVoIPMessageCenter::sharedInstance().dismissVoIPViewController(); });
}

// Either content ends the waiting, so the ring and its time limit stop first. An acceptance leads
// to the talking screen; a finish is torn down without sending one back, since it came from the
// other party.
void VXVoIPCallingViewController::receivedVoIPCallStateNotification(
    const std::shared_ptr<VXMessageContent>& content) {
    stopPlayRing();
    if (std::dynamic_pointer_cast<VXVoIPAcceptMessage>(content)) {
        // This screen stays in the navigation stack below the talking screen. Were it still
        // observing, a later finish would be handled here as well.
        base::NotificationCenter::defaultCenter().removeObserver(this);
        // The media was set up silent before the invitation; this lets the microphone through now
        // that the callee has accepted.
        VXVoIPMessageCenter::sharedInstance().voipSubQueue().async(
            [] { (void)VXAVLibCaller::sharedAVLibCaller().startSendingAfterAcceptance(); });
        auto talking = std::make_shared<VXVoIPAcceptViewController>(callId(), sessionId(), targetName(),
                                                                    portraitImageUri());
        if (auto navigation = navigationController()) navigation->pushViewController(talking, false);
        return;
    }
    if (std::dynamic_pointer_cast<VXVoIPFinishMessage>(content)) {
        // Keeps a start answer or media set-up still on its way from bringing the ended call back.
        closed_.store(true);
        VXVoIPCallSteps::tearDownAndEnd(
            callId(), sessionId(), [] { VXVoIPMessageCenter::sharedInstance().dismissVoIPViewController(); });
    }
}
