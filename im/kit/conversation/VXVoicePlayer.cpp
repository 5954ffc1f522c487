/*
 * Runs a single device::AudioPlayer for the shared instance. A playback stores its message,
 * switches the proximity sensor on, activates the session and then starts the sound; it ends
 * through stopPlayVoice(), the finish callback or the decode-error callback. Both callbacks
 * refresh isPlaying_, schedule the sensor's switch-off, tell the observer and only then let go of
 * observer and player. Blocks put on the main queue hold the player weakly and look at its state
 * when they run, not when they were queued.
 */
#include "im/kit/conversation/VXVoicePlayer.h"

#include "im/client/VXIMClient.h"
#include "im/client/VXMessagingTypes.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/device/AudioSession.h"
#include "platform/device/Proximity.h"

namespace {

constexpr double kProximityOffDelay = 1.0;

// Telling the others lets audio that this session interrupted resume.
void deactivateSession() {
    (void)device::AudioSession::sharedInstance().setActive(false, /*notifyOthersOnDeactivation=*/true);
}

}  // namespace

// The instance sits behind a heap handle that is not deleted, so static destruction does not end
// it. self_ gives the delegate call and the queued blocks a handle to it.
VXVoicePlayer& VXVoicePlayer::defaultPlayer() {
    static std::shared_ptr<VXVoicePlayer>* instance = [] {
        auto* shared = new std::shared_ptr<VXVoicePlayer>(new VXVoicePlayer);
        (*shared)->self_ = *shared;
        base::registerReset([shared] { (*shared)->reset(); });
        return shared;
    }();
    return **instance;
}

VXVoicePlayer::VXVoicePlayer() : playerCategory_(device::kAudioSessionCategoryPlayback) {}

void VXVoicePlayer::reset() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    audioPlayer_.reset();
    voicePlayerObserver_.reset();
    messageId_ = -1;
    conversationType_ = 0;
    targetId_.clear();
    messageDirection_ = 0;
    playerCategory_ = device::kAudioSessionCategoryPlayback;
    proximityChangePending_ = false;
    isPlaying_ = false;
}

bool VXVoicePlayer::playVoice(unsigned conversationType, const std::string& targetId, int64_t messageId,
                              unsigned direction, const std::optional<std::string>& voiceData,
                              std::weak_ptr<VXVoicePlayerObserver> observer) {
    voicePlayerObserver_ = std::move(observer);
    messageId_ = messageId;
    conversationType_ = conversationType;
    targetId_ = targetId;
    enableProximityMonitoring();
    setDefaultAudioSession(playerCategory_);
    messageDirection_ = direction;
    return startPlayVoice(voiceData);
}

bool VXVoicePlayer::startPlayVoice(const std::optional<std::string>& data) {
    device::AudioSessionError error;
    // Absent or unreadable data leaves a null player, so started stays false and
    // refreshIsPlaying() stores false. The assignment also lets go of the previous player.
    audioPlayer_ = data ? device::AudioPlayer::createWithData(*data, &error) : nullptr;
    bool started = false;
    if (audioPlayer_) {
        audioPlayer_->setDelegate(std::static_pointer_cast<device::AudioPlayerDelegate>(self_.lock()));
        audioPlayer_->setVolume(1.0f);
        (void)audioPlayer_->prepareToPlay();
        started = audioPlayer_->play();
    }
    refreshIsPlaying();
    return started;
}

void VXVoicePlayer::stopPlayVoice() {
    // The sensor's switch-off is scheduled only if something was playing; the id, the observer and
    // the session are cleared in either case.
    if (audioPlayer_ && audioPlayer_->isPlaying()) {
        audioPlayer_->stop();
        audioPlayer_.reset();
        disableProximityMonitoring();
    }
    messageId_ = -1;
    refreshIsPlaying();
    voicePlayerObserver_.reset();
    deactivateSession();
}

void VXVoicePlayer::setDefaultAudioSession(const std::string&) {
    (void)device::AudioSession::sharedInstance().setActive(true);
}

void VXVoicePlayer::enableProximityMonitoring() {
    device::Proximity::setMonitoringEnabled(true);
    auto& center = base::NotificationCenter::defaultCenter();
    // Each playback comes through here, so the earlier registration goes first; otherwise one
    // sensor change would be handled several times.
    center.removeObserver(this, device::kDeviceProximityStateDidChangeNotification);
    center.addObserver(this, device::kDeviceProximityStateDidChangeNotification,
                       [this](const base::Notification& notification) { sensorStateChange(notification); });
}

void VXVoicePlayer::disableProximityMonitoring() {
    std::weak_ptr<VXVoicePlayer> weak = self_;
    // A playback started within the delay keeps the sensor: stop at 0 s, play again at 0.4 s, and
    // the check at 1.0 s finds isPlaying() true and changes nothing.
    base::mainQueue().asyncAfter(kProximityOffDelay, [weak] {
        auto self = weak.lock();
        if (!self || self->isPlaying()) return;
        self->playerCategory_ = device::kAudioSessionCategoryPlayback;
        device::Proximity::setMonitoringEnabled(false);
        base::NotificationCenter::defaultCenter().removeObserver(
            self.get(), device::kDeviceProximityStateDidChangeNotification);
    });
}

void VXVoicePlayer::sensorStateChange(const base::Notification&) {
    // Changes that arrive while a block is queued are folded into it. The block reads the sensor
    // when it runs, so the latest state decides the category.
    if (proximityChangePending_) return;
    proximityChangePending_ = true;
    std::weak_ptr<VXVoicePlayer> weak = self_;
    base::mainQueue().async([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->playerCategory_ = device::Proximity::state() ? device::kAudioSessionCategoryPlayAndRecord
                                                           : device::kAudioSessionCategoryPlayback;
        (void)device::AudioSession::sharedInstance().setCategory(self->playerCategory_);
        self->proximityChangePending_ = false;
    });
}

// Copies the player's state into the atomic, which other threads read in place of audioPlayer_. It
// must run after each step that may start or end playback.
void VXVoicePlayer::refreshIsPlaying() {
    isPlaying_ = audioPlayer_ && audioPlayer_->isPlaying();
}

// Steps shared by the end of playback and a decode error; the observer has been told.
void VXVoicePlayer::endPlayback() {
    voicePlayerObserver_.reset();
    audioPlayer_.reset();
    deactivateSession();
}

void VXVoicePlayer::audioPlayerDidFinishPlaying(device::AudioPlayer&, bool successfully) {
    refreshIsPlaying();
    disableProximityMonitoring();
    // messageId_ still names the finished message here; unlike stopPlayVoice(), a natural end
    // keeps the id, which the notification below needs.
    if (auto observer = voicePlayerObserver_.lock()) observer->PlayerDidFinishPlaying(successfully);
    endPlayback();
    if (messageDirection_ != VXMessageDirectionReceive ||
        VXIMClient::sharedVXIMClient().sdkRunningMode() != 1)
        return;
    // The values are copied now because the next playback may overwrite the fields before the
    // background queue runs.
    base::globalQueue().async([messageId = messageId_, type = conversationType_, targetId = targetId_] {
        // The id lives as long as the delivery, which is synchronous: observers copy it.
        const int64_t id = messageId;
        base::NotificationCenter::defaultCenter().post(kVXPlayVoiceFinishNotification, &id,
                                                       {{"conversationType", type}, {"targetId", targetId}});
    });
}

// Same order as a normal end, but no finish notification is posted.
void VXVoicePlayer::audioPlayerDecodeErrorDidOccur(device::AudioPlayer&,
                                                   const device::AudioSessionError& error) {
    refreshIsPlaying();
    disableProximityMonitoring();
    if (auto observer = voicePlayerObserver_.lock()) observer->audioPlayerDecodeErrorDidOccur(error);
    endPlayback();
}
