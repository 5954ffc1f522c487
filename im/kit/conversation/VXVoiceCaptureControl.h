#pragma once

#include <memory>
#include <optional>
#include <string>

#include "im/kit/conversation/VXVoiceRecorder.h"
#include "platform/ui/View.h"

namespace base {
class Timer;
}
namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The owner of one recording overlay. Called on the main thread.
class VXVoiceCaptureControlDelegate {
  public:
    virtual ~VXVoiceCaptureControlDelegate() = default;
    // Every tick once the recording is longer than the maximum (given), until the owner stops.
    virtual void VXVoiceCaptureControlTimeout(double maxDuration) = 0;
    // Every tick: the seconds recorded so far (optional).
    virtual void VXVoiceCaptureControlTimeUpdate(double seconds) {}
};

// The overlay shown while the record button is held: it covers the screen with a dark
// 160 x 160 panel in its middle, a microphone that follows the loudness, a countdown over the
// last ten seconds and the hint to slide up to cancel (the cancel look says releasing
// cancels). It drives the shared voice recorder, counts the time in ticks of 0.02 s on the
// main run loop and tells its delegate of the time and of passing the maximum length
// (VXIM's maxVoiceDuration at creation). One overlay serves one recording. Main thread only.
class VXVoiceCaptureControl : public ui::View, public VXVoiceRecorderDelegate {
  public:
    static constexpr double kTickInterval = 0.02;
    static constexpr double kPanelSize = 160;

    explicit VXVoiceCaptureControl(ui::Rect frame = {});
    ~VXVoiceCaptureControl() override;
    std::string className() const override { return "VXVoiceCaptureControl"; }

    [[nodiscard]] std::shared_ptr<VXVoiceCaptureControlDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VXVoiceCaptureControlDelegate> delegate) { delegate_ = std::move(delegate); }

    // Asks for the microphone; when the answer is already known as granted, shows the overlay
    // in the key window and starts recording with the first tick at once. A refusal shows the
    // access alert (through the main queue); while the person is still being asked nothing
    // starts, and their later answer starts nothing either.
    void startRecord();
    // Ends the recording: the recording file's bytes (nullopt when no recording ran), with
    // duration() set. A second stop changes nothing and gives nullopt.
    std::optional<std::string> stopRecord();
    // Discards the recording, stops the tick and takes the overlay off the screen.
    void cancelRecord();
    void showCancelView();
    void hideCancelView();
    // Puts the "too short" look over everything.
    void showMsgShortView();
    // The time so far: the countdown (hidden above ten seconds left, then the seconds left
    // rounded up), the time-out past the maximum, then the time update.
    void setSeconds(double seconds);
    // One tick: the time, then the microphone image for the loudness.
    void scheduleOperarion();
    void handleAppSuspend();
    void setVoiceVolume() {}

    [[nodiscard]] double duration() const { return duration_; }
    [[nodiscard]] double seconds() const { return seconds_; }
    [[nodiscard]] double escapeTime() const { return escapeTime_; }
    [[nodiscard]] bool isStopped() const { return isStopped_; }
    [[nodiscard]] const std::optional<std::string>& wavAudioData() const { return wavAudioData_; }
    [[nodiscard]] const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
    [[nodiscard]] const std::shared_ptr<ui::ImageView>& microPhoneView() const { return microPhoneView_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& escapeTimeLabel() const { return escapeTimeLabel_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& TextLabel() const { return textLabel_; }
    [[nodiscard]] const std::shared_ptr<ui::View>& recordCancelView() const { return recordCancelView_; }
    [[nodiscard]] const std::shared_ptr<base::Timer>& timer() const { return timer_; }
    // The name of the microphone image showing ("voice_volume0" to "voice_volume4").
    [[nodiscard]] const std::string& microPhoneImageName() const { return microPhoneImageName_; }

    void VXVoiceAudioRecorderDidFinishRecording(bool success) override {}
    void VXVoiceAudioRecorderEncodeErrorDidOccur(const device::AudioSessionError& error) override {}

  private:
    void createCancelView();
    void stopTimer();
    void setMicroPhoneImage(const std::string& name);

    std::weak_ptr<VXVoiceCaptureControlDelegate> delegate_;
    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<ui::ImageView> microPhoneView_;
    std::shared_ptr<ui::Label> escapeTimeLabel_;
    std::shared_ptr<ui::Label> textLabel_;
    std::shared_ptr<ui::View> recordCancelView_;
    std::shared_ptr<base::Timer> timer_;
    std::optional<std::string> wavAudioData_;
    std::string microPhoneImageName_;
    double escapeTime_ = 60;
    double seconds_ = 0;
    double duration_ = 0;
    bool isStopped_ = false;
};
