/*
 * Runs the screen of a connected voice call: its keys, its clock and its ending. viewDidLoad
 * starts two repeating timers, one for the clock's label and one comparing the transport's
 * datagram count with the last one seen. Hang-up, the other party's finish and a silent relay each
 * set ending_ first, so only one of them ends the call. All three go through tearDownAndEnd, whose
 * completion dismisses the call screens; hang-up and silence also send the other party a finish.
 */
#include "im/kit/services/VXVoIPAcceptViewController.h"

#include <cstdio>

#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXAVLibCaller.h"
#include "im/kit/services/VXVoIPCallSteps.h"
#include "im/kit/services/VXVoIPMessageCenter.h"
#include "im/kit/services/VXVoIPMessages.h"
#include "im/kit/services/VXVoIPUtilites.h"
#include "platform/base/Clock.h"
#include "platform/base/Elapsed.h"
#include "platform/base/Queue.h"
#include "platform/base/Timer.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace {

constexpr double kTalkingButtonSide = 60;
constexpr double kTalkingButtonInset = 50;
constexpr double kTalkingLabelInset = 60;
constexpr double kTalkingDropHeight = 50;

// Pads to two digits: 7 gives "07" and 12 stays "12". Expects no negative value, which
// timeConsumingText ensures.
std::string twoDigitsOf(int64_t value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

std::shared_ptr<ui::Button> talkingToggleButton(const ui::Rect& frame, const std::string& normal,
                                                const std::string& hover, bool selected) {
    auto button = ui::Button::make(ui::ButtonType::Custom, frame);
    button->setImage(VXVoIPUtilites::vxVoIP_imageFromBundleWithName(normal), ui::ControlStateNormal);
    // One image serves both pressed and selected, so a key that is switched on keeps its pressed
    // look.
    const auto hoverImage = VXVoIPUtilites::vxVoIP_imageFromBundleWithName(hover);
    button->setImage(hoverImage, ui::ControlStateHighlighted);
    button->setImage(hoverImage, ui::ControlStateSelected);
    button->setSelected(selected);
    return button;
}

std::shared_ptr<ui::Label> talkingCaption(const ui::Rect& frame, const std::string& key) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText(VXKitLocalizedString(key));
    return label;
}

}  // namespace

VXVoIPAcceptViewController::VXVoIPAcceptViewController(const std::string& targetId,
                                                       const std::string& sessionId,
                                                       const std::string& targetName,
                                                       const std::string& portraitUri) {
    setCallId(targetId);
    setSessionId(sessionId);
    setTargetName(targetName);
    setPortraitImageUri(portraitUri);
}

// mediaWatch_ is null when the view never loaded. Both timers repeat, so they are invalidated here
// instead of being left to tick for a screen that is gone.
VXVoIPAcceptViewController::~VXVoIPAcceptViewController() {
    stopCalculateTime();
    if (mediaWatch_) mediaWatch_->invalidate();
}

void VXVoIPAcceptViewController::configureGUI() {
    // A rebuild (a late name) keeps the buttons' states: they are the call's, not the views'.
    const bool muted = muteButton_ && muteButton_->isSelected();
    const bool speaker = speakerButton_ && speakerButton_->isSelected();
    // Comes before the layout below, which places the clock's label under the base's
    // callingStateLabel.
    VXVoIPBaseViewController::configureGUI();
    auto root = view();
    const ui::Rect bounds = root->bounds();
    const double width = bounds.size.width;
    const double height = bounds.size.height;

    const ui::Rect state = callingStateLabel()->frame();
    timeConsumingLabel_ =
        std::make_shared<ui::Label>(ui::Rect::make(30, state.maxY() + 5, width - 60, state.size.height));
    timeConsumingLabel_->setTextColor(ui::Color::white());
    timeConsumingLabel_->setTextAlignment(ui::TextAlignment::Center);
    root->addSubview(timeConsumingLabel_);

    // Stacked upwards from the bottom edge: in a view 667 high the hang-up key starts at 587, the
    // captions at 537 and the two toggles at 467.
    const double dropTop = height - 30 - kTalkingDropHeight;
    const double captionTop = dropTop - 30 - 20;
    const double buttonTop = captionTop - 10 - kTalkingButtonSide;
    muteButton_ = talkingToggleButton(
        ui::Rect::make(kTalkingButtonInset, buttonTop, kTalkingButtonSide, kTalkingButtonSide),
        "voip/mute_btn_normal.png", "voip/mute_btn_hover.png", muted);
    muteButton_->addTarget(this, ui::ControlEventTouchUpInside,
                           base::whileAlive(*this, [](VXVoIPAcceptViewController& self, ui::Control&) {
                               self.muteStatusWillChange();
                           }));
    root->addSubview(muteButton_);
    speakerButton_ =
        talkingToggleButton(ui::Rect::make(width - kTalkingButtonInset - kTalkingButtonSide, buttonTop,
                                           kTalkingButtonSide, kTalkingButtonSide),
                            "voip/speaker_btn_normal.png", "voip/speaker_btn_hover.png", speaker);
    speakerButton_->addTarget(this, ui::ControlEventTouchUpInside,
                              base::whileAlive(*this, [](VXVoIPAcceptViewController& self, ui::Control&) {
                                  self.speakerStatusWillChange();
                              }));
    root->addSubview(speakerButton_);
    // Gives 60 + 2 * 10 = 80. The left caption then spans 40 to 120 around its key at 50 to 110,
    // and the right one mirrors it, so each is centred on its key.
    const double captionWidth = kTalkingButtonSide + 2 * (kTalkingButtonInset - kTalkingLabelInset + 20);
    root->addSubview(
        talkingCaption(ui::Rect::make(kTalkingLabelInset - 20, captionTop, captionWidth, 20), "VoIP_Mute"));
    root->addSubview(talkingCaption(
        ui::Rect::make(width - kTalkingLabelInset - captionWidth + 20, captionTop, captionWidth, 20),
        "VoIP_Speaker"));

    dropButton_ =
        ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(10, dropTop, width - 20, kTalkingDropHeight));
    dropButton_->setTitle(VXKitLocalizedString("VoIP_Drop"));
    dropButton_->setBackgroundColor(ui::Color::rgb255(220, 50, 50));
    const auto dropImage = VXVoIPUtilites::vxVoIP_imageFromBundleWithName("voip/end_btn_normal.png");
    dropButton_->setBackgroundImage(dropImage, ui::ControlStateNormal);
    dropButton_->setBackgroundImage(dropImage, ui::ControlStateHighlighted);
    dropButton_->addTarget(this, ui::ControlEventTouchUpInside,
                           base::whileAlive(*this, [](VXVoIPAcceptViewController& self, ui::Control&) {
                               self.dropVoIPCallEvent();
                           }));
    root->addSubview(dropButton_);
    // A rebuild makes an empty label; with the clock already running it is filled now instead of
    // at the next tick.
    if (callConsumeTimer_) updateTimeConsumingIndicator();
}

void VXVoIPAcceptViewController::viewDidLoad() {
    VXVoIPBaseViewController::viewDidLoad();
    startCalculateTime();
    // The starting count and time are taken before the watch begins, so a call that never hears
    // anything also times out, counted from here.
    heardDatagrams_ = VXAVLibCaller::sharedAVLibCaller().relayDatagrams();
    heardAt_ = base::Clock::uptime();
    mediaWatch_ = base::Timer::scheduled(
        kMediaWatchSeconds, true,
        base::whileAlive(*this, [](VXVoIPAcceptViewController& self, base::Timer&) { self.watchMedia(); }));
}

void VXVoIPAcceptViewController::watchMedia() {
    // An ending already under way must not be started again by a late tick.
    if (ending_) return;
    const int64_t heard = VXAVLibCaller::sharedAVLibCaller().relayDatagrams();
    const double now = base::Clock::uptime();
    // Without a transport there is nothing to hear, nor to wait for.
    if (heard < 0 || heard != heardDatagrams_) {
        // The test is for a difference, not for growth, so a count that starts again lower also
        // restarts the silence. A negative count restarts it at every look.
        heardDatagrams_ = heard;
        heardAt_ = now;
        return;
    }
    // If the count last moved at uptime 100, the first look at 160 or later ends the call.
    if (base::elapsedSeconds(heardAt_, now) >= kMediaSilenceTimeOutSeconds) mediaWentSilent();
}

void VXVoIPAcceptViewController::mediaWentSilent() {
    // Set before anything is sent or torn down, so a hang-up tap or a finish arriving meanwhile
    // returns early.
    ending_ = true;
    stopCalculateTime();
    if (mediaWatch_) mediaWatch_->invalidate();
    std::fprintf(stderr, "voice calls: nothing heard from the relay for %.0f s; the call ends\n",
                 kMediaSilenceTimeOutSeconds);
    // The other party may still be there, unheard: tell it, without waiting for the messaging
    // to say whether it got through.
    VXVoIPCallSteps::sendToOtherParty(callId(), VXVoIPCallSteps::finishFor(callId(), 0),
                                      [](bool, int32_t) {});
    // Started at once, not from the send's callback as in dropVoIPCallEvent. The completion
    // captures nothing, so it does not depend on this screen still existing.
    VXVoIPCallSteps::tearDownAndEnd(callId(), sessionId(), [] {
        VXVoIPMessageCenter::sharedInstance().dismissVoIPViewController();
        VXVoIPCallSteps::showAlert("ConnectionIsNotReachable");
    });
}

void VXVoIPAcceptViewController::viewWillAppear(bool animated) {
    VXVoIPBaseViewController::viewWillAppear(animated);
    // Paired with the disabling in viewWillDisappear, so the monitoring follows the screen's
    // visibility; change both together.
    VXVoIPUtilites::sharedInstance().enableProximityMonitoring();
}

void VXVoIPAcceptViewController::viewWillDisappear(bool animated) {
    VXVoIPBaseViewController::viewWillDisappear(animated);
    VXVoIPUtilites::sharedInstance().disableProximityMonitoring();
}

// For example, 65 gives "01:05" and 3725 gives "01:02:05". Only the hours are capped: 360,000
// gives "99:00:00", and the minutes and seconds run on from there. Negative input shows as
// "00:00".
std::string VXVoIPAcceptViewController::timeConsumingText(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    const int64_t hours = seconds >= 360000 ? 99 : seconds / 3600;
    const std::string minutesAndSeconds = twoDigitsOf((seconds / 60) % 60) + ":" + twoDigitsOf(seconds % 60);
    return hours == 0 ? minutesAndSeconds : twoDigitsOf(hours) + ":" + minutesAndSeconds;
}

void VXVoIPAcceptViewController::startCalculateTime() {
    // Drops a clock that is already running, so a second call restarts from zero instead of
    // leaving two timers.
    stopCalculateTime();
    // The call's length on the monotonic clock: a wall clock set meanwhile changes nothing.
    startTime_ = base::Clock::uptime();
    callConsumeTimer_ = base::Timer::scheduled(
        1.0, true, base::whileAlive(*this, [](VXVoIPAcceptViewController& self, base::Timer&) {
            self.updateTimeConsumingIndicator();
        }));
    // Shows "00:00" straight away instead of leaving the label blank for the first second.
    callConsumeTimer_->fire();
}

// Can be called repeatedly, as the ending paths do: once the pointer is reset, further calls
// return at once. The label keeps the last time shown.
void VXVoIPAcceptViewController::stopCalculateTime() {
    if (!callConsumeTimer_) return;
    callConsumeTimer_->invalidate();
    callConsumeTimer_.reset();
}

// The timer pointer doubles as the flag, which is why stopCalculateTime resets it as well as
// invalidating it.
bool VXVoIPAcceptViewController::isClockRunning() const {
    return callConsumeTimer_ != nullptr;
}

void VXVoIPAcceptViewController::updateTimeConsumingIndicator() {
    if (!timeConsumingLabel_) return;
    // Worked out from startTime_ each time instead of counting ticks, so a late tick adds no
    // drift. The cast drops the fraction: 59.9 seconds still shows "00:59".
    const auto seconds = static_cast<int64_t>(base::elapsedSeconds(startTime_, base::Clock::uptime()));
    timeConsumingLabel_->setText(timeConsumingText(seconds));
}

void VXVoIPAcceptViewController::muteStatusWillChange() {
    // The key's selected state is this screen's record of muting: it is flipped first, then passed
    // on, and configureGUI carries it over to a rebuilt key.
    muteButton_->setSelected(!muteButton_->isSelected());
    (void)VXAVLibCaller::sharedAVLibCaller().setAudioMute(muteButton_->isSelected());
}

void VXVoIPAcceptViewController::speakerStatusWillChange() {
    // Selected means loudspeaker on. The new state goes to the message center, not straight to the
    // audio library as muting does.
    speakerButton_->setSelected(!speakerButton_->isSelected());
    VXVoIPMessageCenter::sharedInstance().speakerStatusDidChangeWithEnableSpeaker(
        speakerButton_->isSelected());
}

void VXVoIPAcceptViewController::dropVoIPCallEvent() {
    // A second tap, or one after another ending has begun, sends nothing more.
    if (ending_) return;
    ending_ = true;
    // The silence watch stops here, but the clock runs on until the teardown's completion stops
    // it.
    if (mediaWatch_) mediaWatch_->invalidate();
    // The send may answer after the screen has gone. The weak pointer allows for that, and the ids
    // are copied so that the teardown can go on without the screen.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // Sent or not, the call ends here: a finish that cannot go must not keep the media up.
    VXVoIPCallSteps::sendToOtherParty(
        callId(), VXVoIPCallSteps::finishFor(callId(), 0),
        [weakSelf, callId = callId(), sessionId = sessionId()](bool, int32_t) {
            // Runs from the send's callback, so the media stays up until the finish has been sent
            // or has failed.
            VXVoIPCallSteps::tearDownAndEnd(callId, sessionId, [weakSelf] {
                if (auto self = weakSelf.lock()) {
                    // The cast is valid because weakSelf was taken from this very object.
                    static_cast<VXVoIPAcceptViewController&>(*self).stopCalculateTime();
                }
                VXVoIPMessageCenter::sharedInstance().dismissVoIPViewController();
            });
        });
}

void VXVoIPAcceptViewController::receivedVoIPCallStateNotification(
    const std::shared_ptr<VXMessageContent>& content) {
    // Content of another kind, or null, fails the cast and is ignored. So is a finish that crosses
    // this side's own, since ending_ is already set.
    if (!std::dynamic_pointer_cast<VXVoIPFinishMessage>(content) || ending_) return;
    endCall();
}

// Sends no finish, because the other party's own finish led here. Unlike a hang-up, it stops the
// clock at once, before the teardown.
void VXVoIPAcceptViewController::endCall() {
    ending_ = true;
    stopCalculateTime();
    if (mediaWatch_) mediaWatch_->invalidate();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    VXVoIPCallSteps::tearDownAndEnd(callId(), sessionId(), [weakSelf] {
        if (auto self = weakSelf.lock()) static_cast<VXVoIPAcceptViewController&>(*self).stopCalculateTime();
        VXVoIPMessageCenter::sharedInstance().dismissVoIPViewController();
    });
}
