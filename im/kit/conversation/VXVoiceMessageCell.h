#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "im/kit/conversation/VXMessageCell.h"
#include "im/kit/conversation/VXVoicePlayer.h"

namespace base {
class Timer;
}
namespace ui {
class ImageView;
class Label;
class GestureRecognizer;
}  // namespace ui

// Posted by the conversation screen (no object) when voice playback must stop.
inline constexpr const char* kNotificationStopVoicePlayer = "kNotificationStopVoicePlayer";

// A voice message: a bubble as wide as the recording is long, the speaker icon that animates
// while the message plays, the length in seconds and, on a received message not yet listened
// to, the unread mark. A tap plays the message through the shared player, or stops it when this
// very message plays; the app going to the background, a voice call starting and the screen's
// stop notice stop playback.
class VXVoiceMessageCell : public VXMessageCell, public VXVoicePlayerObserver {
  public:
    static constexpr double kBubbleHeight = 36;
    // Seconds between the icon's animation frames.
    static constexpr double kAnimationInterval = 0.5;

    explicit VXVoiceMessageCell(ui::Rect frame = {});
    ~VXVoiceMessageCell() override;
    std::string className() const override { return "VXVoiceMessageCell"; }

    // duration x 110 / maxVoiceDuration + 70 points; no upper bound.
    static double bubbleWidthForDuration(int64_t seconds);

    [[nodiscard]] const std::shared_ptr<ui::ImageView>& bubbleBackgroundView() const { return bubbleBackgroundView_; }
    [[nodiscard]] const std::shared_ptr<ui::ImageView>& playVoiceView() const { return playVoiceView_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& voiceDurationLabel() const { return voiceDurationLabel_; }
    // nullptr unless the message is received and not listened to.
    [[nodiscard]] const std::shared_ptr<ui::ImageView>& voiceUnreadTagView() const { return voiceUnreadTagView_; }
    [[nodiscard]] int64_t duration() const { return duration_; }
    [[nodiscard]] const std::shared_ptr<base::Timer>& animationTimer() const { return animationTimer_; }
    [[nodiscard]] int animationIndex() const { return animationIndex_; }
    // Whether this cell's icon animates.
    [[nodiscard]] bool isAnimating() const;

    void setDataModel(const std::shared_ptr<VXMessageModel>& model) override;
    // The tap: plays the shown message, or stops it when it is the one playing. The screen calls
    // it too, for the next unheard message.
    void playVoice();
    void startPlayingVoiceData();
    void stopPlayingVoiceData();

    void enableCurrentAnimationTimer();
    void scheduleAnimationOperation();
    void disableCurrentAnimationTimer();
    // Stops whichever cell's animation started last, if it still runs.
    static void disablePreviousAnimationTimer();

    void PlayerDidFinishPlaying(bool success) override;
    void audioPlayerDecodeErrorDidOccur(const device::AudioSessionError& error) override;

    // The stop notices: background and the screen's on the main thread; a voice call's from any
    // thread, handled on the main queue.
    void receivedVoIPRunningStateNotification(bool running);
    void resetActiveEventInBackgroundMode();

    void longPressed(const ui::GestureRecognizer& recognizer);
    virtual void msgStatusViewTapEventHandler() {}

  private:
    void initialize();
    [[nodiscard]] std::string stillIconName() const;

    std::shared_ptr<ui::ImageView> bubbleBackgroundView_;
    std::shared_ptr<ui::ImageView> playVoiceView_;
    std::shared_ptr<ui::Label> voiceDurationLabel_;
    std::shared_ptr<ui::ImageView> voiceUnreadTagView_;
    int64_t duration_ = 0;
    std::shared_ptr<base::Timer> animationTimer_;
    int animationIndex_ = 0;
    VXVoicePlayer& voicePlayer_;
    // Lets a stop notice posted on another thread find out on the main queue whether the cell
    // still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
