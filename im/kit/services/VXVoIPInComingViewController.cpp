/*
 * Handles an invited call on the callee's side until it is answered, refused, timed out or
 * finished by the caller. Answering asks the signalling server first, then sets up the media on
 * the hub's queue, then sends the acceptance, and only a sent acceptance opens the talking screen.
 * These outcomes can compete, so closed_ records that one has been reached and the later steps
 * test it. A separate flag, answering_, covers the time between the press and the outcome, so that
 * a failed attempt can be repeated.
 */
#include "im/kit/services/VXVoIPInComingViewController.h"

#include <cstdio>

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

std::shared_ptr<VXVoIPInComingViewController> incomingScreenOf(
    const std::weak_ptr<ui::ViewController>& weak) {
    return std::static_pointer_cast<VXVoIPInComingViewController>(weak.lock());
}

std::shared_ptr<ui::Button> incomingWideButton(const ui::Rect& frame, const std::string& titleKey,
                                               const std::string& normal, const std::string& highlighted,
                                               const ui::Color& color) {
    auto button = ui::Button::make(ui::ButtonType::Custom, frame);
    button->setTitle(VXKitLocalizedString(titleKey));
    button->setBackgroundColor(color);
    button->setBackgroundImage(VXVoIPUtilites::vxVoIP_imageFromBundleWithName(normal),
                               ui::ControlStateNormal);
    button->setBackgroundImage(VXVoIPUtilites::vxVoIP_imageFromBundleWithName(highlighted),
                               ui::ControlStateHighlighted);
    return button;
}

}  // namespace

VXVoIPInComingViewController::VXVoIPInComingViewController(const std::string& inComingId,
                                                           const std::string& targetName,
                                                           const std::string& portraitUri) {
    setCallId(inComingId);
    setTargetName(targetName);
    setPortraitImageUri(portraitUri);
}

VXVoIPInComingViewController::~VXVoIPInComingViewController() {
    stopRingTimer();
}

// Shared by the endings and the destructor, so it accepts that the timer may already be gone.
void VXVoIPInComingViewController::stopRingTimer() {
    if (ringTimer_) ringTimer_->invalidate();
    ringTimer_.reset();
}

// Keeps the state text across a rebuild, which the base would leave empty. The buttons are placed
// from the bottom: in a height of 480, reject takes 400 to 450 and answer 340 to 390, with 10
// between them.
void VXVoIPInComingViewController::configureGUI() {
    const std::string state = callingStateLabel() ? callingStateLabel()->text() : "";
    VXVoIPBaseViewController::configureGUI();
    callingStateLabel()->setText(state);
    const ui::Rect bounds = view()->bounds();
    const double width = bounds.size.width - 20;
    const double rejectTop = bounds.size.height - 30 - 50;
    rejectButton_ =
        incomingWideButton(ui::Rect::make(10, rejectTop, width, 50), "VoIP_Reject", "voip/end_btn_normal.png",
                           "voip/end_btn_normal.png", ui::Color::rgb255(220, 50, 50));
    rejectButton_->addTarget(this, ui::ControlEventTouchUpInside,
                             base::whileAlive(*this, [](VXVoIPInComingViewController& self, ui::Control&) {
                                 self.rejectVoIPCallEvent();
                             }));
    answerButton_ = incomingWideButton(ui::Rect::make(10, rejectTop - 10 - 50, width, 50), "VoIP_Answer",
                                       "voip/accept_btn_normal.png", "voip/accept_btn_hover.png",
                                       ui::Color::rgb255(60, 180, 90));
    answerButton_->addTarget(this, ui::ControlEventTouchUpInside,
                             base::whileAlive(*this, [](VXVoIPInComingViewController& self, ui::Control&) {
                                 self.acceptVoIPCallEvent();
                             }));
    view()->addSubview(answerButton_);
    view()->addSubview(rejectButton_);
}

void VXVoIPInComingViewController::viewDidLoad() {
    VXVoIPBaseViewController::viewDidLoad();
    VXVoIPUtilites::sharedInstance().vxVoIP_startPlayRing(
        base::Bundle::main()
            .pathForResource(std::string(kVexaroResourceBundle) + "/voip/voip_call.mp3")
            .value_or(""));
    VXVoIPCallSteps::drawLocalPort();
    callingStateLabel()->setText(VXKitLocalizedString("VoIP_invite"));
    // Timing out or rejecting before an answer sends this 1 in the finish. Pressing answer changes
    // it to 0, so a finish sent after an attempt carries 0.
    finishState_ = 1;
    // The timer is not stopped by pressing answer, only once the acceptance is sent or the call
    // ends. An attempt that gets nowhere therefore still runs into the limit.
    ringTimer_ = base::Timer::scheduled(kRingTimeOutSeconds, false,
                                        base::whileAlive(*this, [](VXVoIPInComingViewController& self,
                                                                   base::Timer&) { self.ringTimeOut(); }));
}

void VXVoIPInComingViewController::ringTimeOut() {
    // exchange returns the earlier value, so a call already closed by a rejection, a finish or the
    // talking screen returns here and nothing is sent twice. After a failed answer the session id
    // is already set, and the teardown below then sends an end request too.
    if (closed_.exchange(true)) return;
    stopRingTimer();
    VXVoIPUtilites::sharedInstance().vxVoIP_stopPlayRing();
    std::fprintf(stderr, "voice calls: the invitation rang %.0f s without an end; a missed call\n",
                 kRingTimeOutSeconds);
    // The caller may be gone: its finish is sent without waiting on the messaging.
    VXVoIPCallSteps::sendToOtherParty(callId(), VXVoIPCallSteps::finishFor(callId(), finishState_),
                                      [](bool, int32_t) {});
    // Before answer there is no session, so no end request goes out.
    VXVoIPCallSteps::tearDownAndEnd(
        callId(), sessionId(), [] { VXVoIPMessageCenter::sharedInstance().dismissVoIPViewController(); });
}

// Copies the invitation's session, address and ports into this screen, then asks the signalling
// server to accept. The media and the message to the caller wait for its result.
void VXVoIPInComingViewController::acceptVoIPCallEvent() {
    // A second acceptance would be refused by the relay, its alert shown over a working talk.
    if (answering_ || closed_.load()) return;
    VXVoIPUtilites::sharedInstance().vxVoIP_stopPlayRing();
    // Without an invitation there is nothing to accept; answering_ is still false, so the button
    // is not locked.
    if (!voipMsg_) return;
    // Set before the request leaves, so a second press returns at the top. showAcceptFailure
    // clears it again.
    answering_ = true;
    setSessionId(voipMsg_->sessionId.value_or(""));
    remoteIP_ = voipMsg_->ip.value_or("");
    remotePort_ = voipMsg_->port;
    remoteControlPort_ = voipMsg_->controlPort;
    finishState_ = 0;
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // The values are copied on the main thread, so the block reads none of the screen's fields
    // from the hub's queue.
    VXVoIPMessageCenter::sharedInstance().voipSubQueue().async(
        [weakSelf, callId = callId(), sessionId = sessionId(), ip = remoteIP_, port = remotePort_,
         controlPort = remoteControlPort_] {
            VXVoIPManager::sharedVoipManager().acceptVoipWith(
                callId, sessionId, ip, port, controlPort, [](const std::string&, int32_t) {},
                [weakSelf](int32_t code, const std::string&) {
                    // Success is recognised in this block, by code 200, while the first block is
                    // left empty. The media step is posted to the hub's queue again, as it must
                    // run there and not on whichever thread delivers the result.
                    if (code == 200) {
                        VXVoIPMessageCenter::sharedInstance().voipSubQueue().async([weakSelf] {
                            if (auto self = incomingScreenOf(weakSelf)) self->setUpMediaAndAccept();
                        });
                        return;
                    }
                    base::mainQueue().async([weakSelf, code] {
                        if (auto self = incomingScreenOf(weakSelf)) {
                            // Only 403 is told apart, as a wrong session; any other code is shown
                            // as a connection failure.
                            self->showAcceptFailure(code == 403 ? "VoIP_SessionIDWrong"
                                                                : "ConnectionIsNotReachable");
                        }
                    });
                });
        });
}

// Runs on the hub's queue after the server has agreed. The media comes before the acceptance
// message, so the caller is told of an answer only when this side has a link.
void VXVoIPInComingViewController::setUpMediaAndAccept() {
    // The call ended meanwhile (a time-out, the caller's finish): no media for it.
    if (closed_.load()) return;
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    if (VXAVLibCaller::sharedAVLibCaller().createAvLibLinkWithUserId(callId(), sessionId(), remoteIP_,
                                                                     remotePort_) != 0) {
        // Accepting a call that cannot carry sound would leave the caller talking to nobody.
        base::mainQueue().async([weakSelf] {
            if (auto self = incomingScreenOf(weakSelf)) self->showAcceptFailure("ConnectionIsNotReachable");
        });
        return;
    }
    auto acceptance = std::make_shared<VXVoIPAcceptMessage>();
    acceptance->toId = callId();
    VXVoIPCallSteps::sendToOtherParty(callId(), acceptance, [weakSelf](bool sent, int32_t) {
        if (!sent) return;
        // The result arrives on a thread of the client library, while the timer, the observer and
        // the navigation belong to the main thread.
        base::mainQueue().async([weakSelf] {
            auto self = incomingScreenOf(weakSelf);
            // Tests and sets in one step: if the call timed out, was rejected or was finished
            // while the acceptance was being sent, no talking screen opens. Otherwise the flag
            // stops a later time-out or rejection from ending the running talk.
            if (!self || self->closed_.exchange(true)) return;
            self->stopRingTimer();
            // From here the talking screen handles a finish; this one stays below it in the stack
            // and would otherwise react too.
            base::NotificationCenter::defaultCenter().removeObserver(self.get());
            auto talking = std::make_shared<VXVoIPAcceptViewController>(
                self->callId(), self->sessionId(), self->targetName(), self->portraitImageUri());
            if (auto navigation = self->navigationController())
                navigation->pushViewController(talking, false);
        });
    });
}

// Leaves the screen open and lets the user press answer again. The ring stays silent, but its time
// limit goes on running.
void VXVoIPInComingViewController::showAcceptFailure(const std::string& textKey) {
    answering_ = false;
    VXVoIPCallSteps::showAlert(textKey);
}

// Unlike the time-out, this waits for the finish to be sent before it tears down. The ids are
// copied into the block because the result may arrive after the screen has gone.
void VXVoIPInComingViewController::rejectVoIPCallEvent() {
    if (closed_.exchange(true)) return;
    stopRingTimer();
    VXVoIPUtilites::sharedInstance().vxVoIP_stopPlayRing();
    VXVoIPCallSteps::sendToOtherParty(
        callId(), VXVoIPCallSteps::finishFor(callId(), finishState_),
        [callId = callId(), sessionId = sessionId()](bool sent, int32_t) {
            if (!sent) {
                // This runs on the sending side's thread, so the closing goes through the main
                // queue.
                VXVoIPCallSteps::closeCallScreens();
                return;
            }
            // Before answer there is no session yet, so no end request goes out.
            VXVoIPCallSteps::tearDownAndEnd(
                callId, sessionId, [] { VXVoIPMessageCenter::sharedInstance().dismissVoIPViewController(); });
        });
}

void VXVoIPInComingViewController::receivedVoIPCallStateNotification(
    const std::shared_ptr<VXMessageContent>& content) {
    // Any other content is ignored here, so the ring goes on.
    if (!std::dynamic_pointer_cast<VXVoIPFinishMessage>(content)) return;
    // A plain store, not an exchange: the caller's finish is carried out even when the flag was
    // already set. No finish is sent back, as the caller has ended the call itself.
    closed_.store(true);
    stopRingTimer();
    VXVoIPUtilites::sharedInstance().vxVoIP_stopPlayRing();
    // Media set up for an acceptance that could not be sent must not outlive the call.
    VXVoIPCallSteps::tearDownAndEnd(
        callId(), sessionId(), [] { VXVoIPMessageCenter::sharedInstance().dismissVoIPViewController(); });
}
