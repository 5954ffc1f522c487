/*
 * Builds the recording panel and runs one voice recording through the shared recorder. startRecord
 * puts the overlay in the key window, starts a repeating timer and then the recorder. Each tick
 * goes through scheduleOperarion, which advances the time with setSeconds and then picks a
 * microphone image from the recorder's level. setSeconds also updates the countdown and calls the
 * delegate, so the owner may stop or cancel from inside a tick. stopRecord keeps the bytes and the
 * duration and leaves the overlay on screen, while cancelRecord discards the recording and removes
 * the overlay.
 */
#include "im/kit/conversation/VXVoiceCaptureControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/base/Timer.h"
#include "platform/device/AudioSession.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kHintFontSize = 13.5;

std::shared_ptr<ui::Label> panelLabel(ui::Rect frame, const std::string& key) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clear());
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::systemFont(kHintFontSize));
    label->setText(VXKitLocalizedString(key));
    return label;
}

// Ticks add 0.02 at a time; the sum drifts by far less than a microsecond over a minute.
// Counting on microseconds keeps whole seconds whole (52 s left as 8, not 9).
double onMicroseconds(double seconds) { return std::round(seconds * 1e6) / 1e6; }

}  // namespace

VXVoiceCaptureControl::VXVoiceCaptureControl(ui::Rect frame) : ui::View(frame) {
    // The handler captures a bare this, which is why the destructor has to remove the observer.
    base::NotificationCenter::defaultCenter().addObserver(
        this, ui::kApplicationDidEnterBackgroundNotification, [this](const base::Notification&) { handleAppSuspend(); });
    setBackgroundColor(ui::Color::clear());
    // A picture of the recording only: touches go on to the record button below, so that a
    // new press right after a release still reaches it.
    setUserInteractionEnabled(false);

    contentView_ = std::make_shared<ui::View>(ui::Rect::make(0, 0, kPanelSize, kPanelSize));
    contentView_->setCenter({bounds().width() / 2, bounds().height() / 2});
    contentView_->setBackgroundColor(ui::Color::black());
    contentView_->setAlpha(0.7);
    contentView_->layer().cornerRadius = 4;
    contentView_->setClipsToBounds(true);
    addSubview(contentView_);

    microPhoneView_ = std::make_shared<ui::ImageView>(ui::Rect::make(50, 10, 60, 60));
    contentView_->addSubview(microPhoneView_);
    setMicroPhoneImage("voice_volume0");

    escapeTimeLabel_ = std::make_shared<ui::Label>(ui::Rect::make(0, 75, kPanelSize, 30));
    escapeTimeLabel_->setBackgroundColor(ui::Color::clear());
    escapeTimeLabel_->setTextColor(ui::Color::white());
    escapeTimeLabel_->setTextAlignment(ui::TextAlignment::Center);
    contentView_->addSubview(escapeTimeLabel_);

    textLabel_ = panelLabel(ui::Rect::make(5, 110, 150, 30), "slide_up_to_cancel_title");
    contentView_->addSubview(textLabel_);

    // The cancel look takes its size from contentView_ and is added after the microphone, the
    // countdown and the hint, so that its black background covers them when shown.
    createCancelView();
    escapeTime_ = VXIM::sharedVXIM().maxVoiceDuration();
    // This needs both the countdown label and escapeTime_ in place. No delegate is set yet, so it
    // only sets the countdown: hidden for a maximum of 60, shown at once for a maximum of 10 or
    // less.
    setSeconds(0);
    isStopped_ = false;
}

VXVoiceCaptureControl::~VXVoiceCaptureControl() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    stopTimer();
}

void VXVoiceCaptureControl::createCancelView() {
    recordCancelView_ = std::make_shared<ui::View>(contentView_->bounds());
    recordCancelView_->setBackgroundColor(ui::Color::black());
    auto image = std::make_shared<ui::ImageView>(ui::Rect::make(50, 10, 60, 60));
    image->setImage(VXKitImage("voice_record_cancel"));
    recordCancelView_->addSubview(image);
    auto label = panelLabel(ui::Rect::make(5, 110, 150, 30), "release_to_cancel_title");
    label->setBackgroundColor(ui::Color::red_());
    label->layer().cornerRadius = 4;
    label->setClipsToBounds(true);
    recordCancelView_->addSubview(label);
    // The look is built once and stays in the panel; sliding in and out of cancelling only
    // switches its hidden flag.
    recordCancelView_->setHidden(true);
    contentView_->addSubview(recordCancelView_);
}

void VXVoiceCaptureControl::setMicroPhoneImage(const std::string& name) {
    microPhoneImageName_ = name;
    microPhoneView_->setImage(VXKitImage(name));
}

void VXVoiceCaptureControl::showCancelView() { recordCancelView_->setHidden(false); }

void VXVoiceCaptureControl::hideCancelView() { recordCancelView_->setHidden(true); }

void VXVoiceCaptureControl::showMsgShortView() {
    auto look = std::make_shared<ui::View>(contentView_->bounds());
    look->setBackgroundColor(ui::Color::black());
    auto picture = VXKitImage("audio_press_short");
    auto image = std::make_shared<ui::ImageView>(picture);
    // Without a picture the image view gets an empty size, and the hint alone is shown.
    const ui::Size size = picture ? picture->size() : ui::Size{};
    image->setFrame(ui::Rect::make(0, 0, size.width, size.height));
    image->setCenter({(kPanelSize - size.width) / 2 + 10, (kPanelSize - size.height) / 2 + 10});
    look->addSubview(image);
    auto label = panelLabel(ui::Rect::make(5, 110, 150, 30), "message_too_short");
    label->layer().cornerRadius = 4;
    label->setClipsToBounds(true);
    look->addSubview(label);
    contentView_->addSubview(look);
}

void VXVoiceCaptureControl::startRecord() {
    // Shared with the answer, which may come long after this returns: only an answer known
    // now starts anything.
    auto allowed = std::make_shared<bool>(false);
    device::AudioSession::sharedInstance().requestRecordPermission([allowed](bool granted) {
        *allowed = granted;
        if (granted) return;
        base::mainQueue().async([] {
            ui::AlertView::make(VXKitLocalizedString("AccessRightTitle"), VXKitLocalizedString("speakerAccessRight"), {},
                                VXKitLocalizedString("OK"))
                ->show();
        });
    });
    if (!*allowed) return;

    if (auto* window = ui::Application::shared().keyWindow()) window->addSubview(shared_from_this());
    // A timer left from an earlier start would go on ticking beside the new one and count the time
    // twice as fast.
    stopTimer();
    // The timer's closure holds the overlay weakly, so a running timer doesn't keep alive an
    // overlay that its owner and its window have let go.
    std::weak_ptr<ui::View> weak = weak_from_this();
    timer_ = base::Timer::scheduled(kTickInterval, true, [weak](base::Timer&) {
        if (auto self = std::static_pointer_cast<VXVoiceCaptureControl>(weak.lock())) self->scheduleOperarion();
    });
    auto self = std::static_pointer_cast<VXVoiceCaptureControl>(shared_from_this());
    VXVoiceRecorder::defaultVoiceRecorder().startRecordWithObserver(
        std::static_pointer_cast<VXVoiceRecorderDelegate>(self));
    setSeconds(0);
    // The first tick comes now and not after an interval, so the time stands at 0.02 when this
    // returns. The delegate is called from setSeconds(0) just before and may have cancelled, which
    // leaves timer_ null.
    if (timer_) timer_->fire();
}

void VXVoiceCaptureControl::scheduleOperarion() {
    // A delegate called from setSeconds may drop its last reference to the overlay; this one keeps
    // it alive until the tick ends.
    auto keep = shared_from_this();
    setSeconds(seconds_ + kTickInterval);
    // The level is compared as a float, so a reading of 0.7 meets the 0.7f bound and shows
    // volume1. Readings up to 0.1 or above 1.0 match no range and leave the last image in place.
    const float v = static_cast<float>(VXVoiceRecorder::defaultVoiceRecorder().updateMeters());
    if (v > 0.1f && v < 0.7f)
        setMicroPhoneImage("voice_volume0");
    else if (v >= 0.7f && v < 0.75f)
        setMicroPhoneImage("voice_volume1");
    else if (v >= 0.75f && v < 0.8f)
        setMicroPhoneImage("voice_volume2");
    else if (v >= 0.8f && v < 0.9f)
        setMicroPhoneImage("voice_volume3");
    else if (v >= 0.9f && v <= 1.0f)
        setMicroPhoneImage("voice_volume4");
}

void VXVoiceCaptureControl::setSeconds(double seconds) {
    seconds_ = seconds;
    // With a maximum of 60, 49.98 s leaves 10.02, which rounds up to 11 and stays hidden; 50 s
    // leaves 10 and shows "10". At 59.5 s it shows "1", and from 60 s on "0".
    const double counted = onMicroseconds(seconds);
    // Past the maximum (until the owner stops) the countdown stays at 0 rather than going negative.
    const int remaining = std::max(0, static_cast<int>(std::ceil(onMicroseconds(escapeTime_ - counted))));
    if (remaining > 10) {
        escapeTimeLabel_->setHidden(true);
    } else {
        char text[16];
        std::snprintf(text, sizeof text, "%d", remaining);
        escapeTimeLabel_->setText(text);
        escapeTimeLabel_->setHidden(false);
    }
    auto d = delegate();
    // Exactly the maximum is not yet a time-out: with 60, the first call comes at the tick that
    // reaches 60.02.
    if (counted > escapeTime_ && d) d->VXVoiceCaptureControlTimeout(escapeTime_);
    // The delegate is read again because the time-out call may have replaced or released it.
    if ((d = delegate())) d->VXVoiceCaptureControlTimeUpdate(seconds);
}

std::optional<std::string> VXVoiceCaptureControl::stopRecord() {
    if (isStopped_) return std::nullopt;
    stopTimer();
    std::optional<std::string> bytes;
    double length = 0;
    // The callback writes into locals of this method, so the recorder has to call it before its
    // stopRecord returns. If it isn't called, bytes stays nullopt and length 0.
    VXVoiceRecorder::defaultVoiceRecorder().stopRecord([&](const std::string& data, double recorded) {
        bytes = data;
        length = recorded;
    });
    // A recording that ran past the maximum is reported as exactly the maximum: with 60, a count
    // of 60.02 gives 60. Otherwise the recorder's own length counts, not the sum of the ticks.
    duration_ = onMicroseconds(seconds_) > escapeTime_ ? escapeTime_ : length;
    wavAudioData_ = bytes;
    // Nothing sets this back to false, so the overlay can't be stopped a second time, even after
    // another startRecord.
    isStopped_ = true;
    return bytes;
}

void VXVoiceCaptureControl::cancelRecord() {
    // Removing the overlay from its window may release the last reference to it, so one is held
    // until the method ends.
    auto keep = shared_from_this();
    VXVoiceRecorder::defaultVoiceRecorder().cancelRecord();
    stopTimer();
    removeFromSuperview();
}

// Going to the background discards the recording: no bytes are kept and the delegate isn't told
// from here.
void VXVoiceCaptureControl::handleAppSuspend() { cancelRecord(); }

void VXVoiceCaptureControl::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}
