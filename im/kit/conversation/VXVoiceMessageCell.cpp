/*
 * Shows a voice message as a bubble whose width grows with its duration, and plays it through the
 * player that the voice cells share. A tap runs playVoice, which marks the message as listened,
 * stills the icon that was animating, and starts or stops the player. The shared state in
 * current() links the cells: it lets one cell end another's animation, and lets a reused cell see
 * whether its new message is the one playing. Finishing, decode errors, calls, a stop notification
 * and the background bring the still icon back.
 */
#include "im/kit/conversation/VXVoiceMessageCell.h"

#include <optional>

#include "im/client/VXIMClient.h"
#include "im/client/VXVoiceMessage.h"
#include "im/kit/conversation/VXContentView.h"
#include "im/kit/conversation/VXMessageBubble.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXVoIPMessageCenter.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/base/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr unsigned kListened = 2;

std::string stillIconFor(unsigned direction) {
    return direction == VXMessageDirectionSend ? "to_voice_play" : "from_voice_play";
}

// Shared by every voice cell, on the main thread: the message whose playback a cell started
// last (even when it failed to start), and the animation that started last.
struct CurrentAnimation {
    // This isn't cleared when playback ends, so it means "playing" only together with the player's
    // isPlaying().
    std::optional<int64_t> playingMessageId;
    std::shared_ptr<base::Timer> timer;
    // The icon and direction are kept here so that the still image can be put back without
    // reaching the cell that started the animation.
    std::shared_ptr<ui::ImageView> icon;
    unsigned direction = 0;
};

CurrentAnimation& current() {
    static CurrentAnimation state;
    return state;
}

}  // namespace

VXVoiceMessageCell::VXVoiceMessageCell(ui::Rect frame)
    : VXMessageCell(frame), voicePlayer_(VXVoicePlayer::defaultPlayer()) {
    initialize();
}

VXVoiceMessageCell::~VXVoiceMessageCell() {
    *alive_ = false;
    base::NotificationCenter::defaultCenter().removeObserver(this);
    // The shared state may still hold this timer. Once it is invalid,
    // disablePreviousAnimationTimer passes over it.
    if (animationTimer_) animationTimer_->invalidate();
}

void VXVoiceMessageCell::initialize() {
    bubbleBackgroundView_ = VXMakeMessageBubbleView(
        [this] { playVoice(); },
        [this](ui::GestureRecognizer& recognizer) { longPressed(recognizer); });
    playVoiceView_ = std::make_shared<ui::ImageView>(ui::Rect{});
    voiceDurationLabel_ = std::make_shared<ui::Label>(ui::Rect{});
    voiceDurationLabel_->setTextAlignment(ui::TextAlignment::Center);
    voiceDurationLabel_->setTextColor(ui::Color::rgb255(232, 232, 232));
    bubbleBackgroundView_->setAccessibilityLabel("voiceBubble");
    bubbleBackgroundView_->addSubview(playVoiceView_);
    bubbleBackgroundView_->addSubview(voiceDurationLabel_);
    messageContentView()->addSubview(bubbleBackgroundView_);

    auto& center = base::NotificationCenter::defaultCenter();
    // Every voice cell gets these notifications. The first one to handle it stops the shared
    // player, the others find it stopped, and each stills its own icon.
    center.addObserver(this, ui::kApplicationDidEnterBackgroundNotification,
                       [this](const base::Notification&) { resetActiveEventInBackgroundMode(); });
    center.addObserver(this, kNotificationStopVoicePlayer,
                       [this](const base::Notification&) { resetActiveEventInBackgroundMode(); });
    // A call's state comes from whichever thread the call runs on; the player and the icons
    // belong to the main thread.
    std::weak_ptr<bool> alive = alive_;
    center.addObserver(this, kVoIPRunningStateNotification, [this, alive](const base::Notification& note) {
        // This part may run off the main thread, so it touches no member. The value is copied out
        // of the notification because the block runs later.
        auto running = note.objectAs<bool>();
        if (!running) return;
        base::mainQueue().async([this, alive, value = *running] {
            // The queued block carries a bare this, so the token has to be checked first: the
            // destructor sets it to false, and the weak pointer expires with the cell.
            if (auto token = alive.lock(); token && *token) receivedVoIPRunningStateNotification(value);
        });
    });
}

double VXVoiceMessageCell::bubbleWidthForDuration(int64_t seconds) {
    // With a maximum of 60, a message of 30 seconds gives 30 * 110 / 60 + 70 = 125. The width runs
    // from 70 for no length to 180 at the maximum.
    return static_cast<double>(seconds) * 110 / VXIM::sharedVXIM().maxVoiceDuration() + 70;
}

bool VXVoiceMessageCell::isAnimating() const { return animationTimer_ && animationTimer_->isValid(); }

std::string VXVoiceMessageCell::stillIconName() const { return stillIconFor(messageDirection()); }

void VXVoiceMessageCell::setDataModel(const std::shared_ptr<VXMessageModel>& model) {
    VXMessageCell::setDataModel(model);
    if (!model) return;

    // A reused cell animates only while it shows the message that plays.
    if (current().playingMessageId == model->messageId) {
        if (voicePlayer_.isPlaying()) {
            // The timer is restarted for the model now shown: stopping resets the frame count, and
            // starting registers this cell's icon and direction as the current animation.
            disableCurrentAnimationTimer();
            enableCurrentAnimationTimer();
        }
    } else {
        disableCurrentAnimationTimer();
    }

    if (auto content = std::dynamic_pointer_cast<VXVoiceMessage>(model->content)) {
        duration_ = content->duration;
        voiceDurationLabel_->setText(std::to_string(duration_) + "''");
        voiceDurationLabel_->setTextAlignment(ui::TextAlignment::Center);
    }
    const double W = bubbleWidthForDuration(duration_);
    // From here on the name current means this frame and hides the function that gives the shared
    // state.
    const ui::Rect current = messageContentView()->frame();

    // A reused cell may still carry the mark of its last message, so it goes first and is made
    // again only for a received message not yet listened to.
    if (voiceUnreadTagView_) {
        voiceUnreadTagView_->removeFromSuperview();
        voiceUnreadTagView_.reset();
    }

    if (model->messageDirection == VXMessageDirectionReceive) {
        // For W = 125 the content is 161 wide. The bubble spans -8 to 117, the duration label 87
        // to 123, and the unread mark starts at 128, outside the bubble.
        messageContentView()->setFrame(ui::Rect::make(current.x(), current.y(), W + 36, current.height()));
        bubbleBackgroundView_->setFrame(ui::Rect::make(-8, 0, W, kBubbleHeight));
        playVoiceView_->setFrame(ui::Rect::make(20, 10, 16, 16));
        // An animation started or kept above goes on; setting the still icon here would interrupt
        // it until the next frame.
        if (!isAnimating()) playVoiceView_->setImage(VXKitImage("from_voice_play"));
        const ui::Rect bubble = bubbleBackgroundView_->frame();
        voiceDurationLabel_->setFrame(ui::Rect::make(bubble.maxX() - 30, 0, 36, 36));
        voiceDurationLabel_->setTextColor(ui::Color::rgb255(140, 140, 140));
        if (model->receivedStatus != kListened) {
            auto mark = std::make_shared<ui::ImageView>(VXKitImage("voice_unread"));
            mark->setBackgroundColor(ui::Color::clear());
            mark->setHidden(false);
            const ui::Size size = mark->image() ? mark->image()->size() : ui::Size{0, 0};
            const ui::Rect label = voiceDurationLabel_->frame();
            mark->setFrame(ui::Rect::make(label.maxX() + 5, (label.height() - size.height) / 2, size.width, size.height));
            messageContentView()->addSubview(mark);
            voiceUnreadTagView_ = mark;
        }
    } else {
        voiceDurationLabel_->setTextColor(ui::Color::rgb255(232, 232, 232));
        bubbleBackgroundView_->setFrame(ui::Rect::make(0, 0, W, kBubbleHeight));
        playVoiceView_->setFrame(ui::Rect::make(W - 36, 10, 16, 16));
        if (!isAnimating()) playVoiceView_->setImage(VXKitImage("to_voice_play"));
        voiceDurationLabel_->setFrame(ui::Rect::make(3, 0, 36, 36));
        const double B = baseContentView()->bounds().width();
        const double P = VXIM::sharedVXIM().globalMessagePortraitSize().width;
        // The bubble's right edge stays at B - P - 14 whatever its width. With B = 320, P = 46 and
        // W = 125, x is 320 - 193 + 8 = 135 and the edge 260.
        messageContentView()->setFrame(ui::Rect::make(B - (W + 12 + P + 10) + 8, current.y(), W, kBubbleHeight));
    }
    bubbleBackgroundView_->setImage(VXMessageBubbleImage(model->messageDirection));
}

void VXVoiceMessageCell::playVoice() {
    auto model = this->model();
    if (!model) return;
    // The mark exists only on a received message not yet listened to, so the status is written
    // once and not for sent messages. This happens even when there turns out to be nothing to
    // play.
    if (voiceUnreadTagView_) {
        voiceUnreadTagView_->removeFromSuperview();
        voiceUnreadTagView_.reset();
        VXIMClient::sharedVXIMClient().setMessageReceivedStatus(model->messageId, kListened);
    }
    auto content = std::dynamic_pointer_cast<VXVoiceMessage>(model->content);
    // Nothing to play: the icon stays still and whatever plays goes on.
    if (content && content->wavAudioData()) {
        // The old animation has to end before the new one registers itself, because the shared
        // state holds just one. On a second tap on the same cell, the old one is this cell's own.
        disablePreviousAnimationTimer();
        enableCurrentAnimationTimer();
        // A tap on the playing message stops it. After it has finished, the id still matches but
        // isPlaying() is false, so the tap plays it again.
        if (current().playingMessageId == model->messageId && voicePlayer_.isPlaying()) {
            voicePlayer_.stopPlayVoice();
            // By now the shared state holds the animation started just above, so this stills this
            // cell's own icon.
            disablePreviousAnimationTimer();
        } else {
            startPlayingVoiceData();
        }
    }
    if (auto delegate = this->delegate()) delegate->didTapMessageCell(model);
}

void VXVoiceMessageCell::startPlayingVoiceData() {
    auto model = this->model();
    auto content = model ? std::dynamic_pointer_cast<VXVoiceMessage>(model->content) : nullptr;
    if (!content || !content->wavAudioData()) return;
    stopPlayingVoiceData();
    // The pointer shares ownership with the whole cell but points at its observer part, so whoever
    // holds it keeps the cell alive.
    std::shared_ptr<VXVoicePlayerObserver> observer(shared_from_this(), this);
    const bool started = voicePlayer_.playVoice(model->conversationType, model->targetId, model->messageId,
                                                model->messageDirection, content->wavAudioData(), observer);
    if (!started) {
        stopPlayingVoiceData();
        // playVoice starts the animation before the player, so a failed start has to take it back.
        disableCurrentAnimationTimer();
    }
    current().playingMessageId = model->messageId;
}

void VXVoiceMessageCell::stopPlayingVoiceData() {
    if (voicePlayer_.isPlaying()) voicePlayer_.stopPlayVoice();
}

void VXVoiceMessageCell::enableCurrentAnimationTimer() {
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    // The closure holds the cell weakly, and the timer ends itself at the first tick after the
    // cell is gone.
    animationTimer_ = base::Timer::scheduled(kAnimationInterval, true, [weakSelf](base::Timer& timer) {
        if (auto self = std::static_pointer_cast<VXVoiceMessageCell>(weakSelf.lock()))
            self->scheduleAnimationOperation();
        else
            timer.invalidate();
    });
    // Firing at once shows the first moving frame on the tap instead of one interval later.
    animationTimer_->fire();
    auto& state = current();
    state.timer = animationTimer_;
    state.icon = playVoiceView_;
    state.direction = messageDirection();
}

void VXVoiceMessageCell::scheduleAnimationOperation() {
    // The count goes up before it is used, so after a reset the images run 1, 2, 3, 0, 1 and so
    // on. The still icon is a separate image without a number.
    ++animationIndex_;
    const std::string prefix =
        messageDirection() == VXMessageDirectionSend ? "to_voice_play" : "from_voice_play";
    playVoiceView_->setImage(VXKitImage(prefix + std::to_string(animationIndex_ % 4)));
}

void VXVoiceMessageCell::disableCurrentAnimationTimer() {
    if (animationTimer_ && animationTimer_->isValid()) {
        animationTimer_->invalidate();
        animationTimer_.reset();
        animationIndex_ = 0;
    }
    // The still icon is set even when no timer ran, which also gives a reused cell the icon for
    // its direction.
    playVoiceView_->setImage(VXKitImage(stillIconName()));
}

void VXVoiceMessageCell::disablePreviousAnimationTimer() {
    auto& state = current();
    if (!state.timer || !state.timer->isValid()) return;
    // The cell that started the animation holds the same timer object, so its isAnimating() turns
    // false without the cell being called.
    state.timer->invalidate();
    state.timer.reset();
    if (state.icon) {
        state.icon->setImage(VXKitImage(stillIconFor(state.direction)));
        state.icon.reset();
        state.direction = 0;
    }
}

void VXVoiceMessageCell::PlayerDidFinishPlaying(bool success) {
    // Decode errors have their own callback, and the methods here that stop the player see to the
    // icon themselves.
    if (success) disableCurrentAnimationTimer();
}

void VXVoiceMessageCell::audioPlayerDecodeErrorDidOccur(const device::AudioSessionError&) {
    disableCurrentAnimationTimer();
}

void VXVoiceMessageCell::receivedVoIPRunningStateNotification(bool running) {
    // Only the start of a call matters; when it ends, the stopped message isn't resumed.
    if (!running) return;
    stopPlayingVoiceData();
    disableCurrentAnimationTimer();
}

void VXVoiceMessageCell::resetActiveEventInBackgroundMode() {
    stopPlayingVoiceData();
    disableCurrentAnimationTimer();
}

void VXVoiceMessageCell::longPressed(const ui::GestureRecognizer& recognizer) {
    VXMessageCellLongTouch(*this, recognizer, bubbleBackgroundView_);
}
