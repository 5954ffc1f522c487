/*
 * Plays the looping ring, switches the audio session's category as the device nears or leaves the
 * ear, and loads the call screens' images. One instance holds the ring player and the flag of a
 * waiting switch. Sensor notifications are first moved to the main queue and then pass through
 * sensorStateChange, which delays and merges them.
 */
#include "im/kit/services/VXVoIPUtilites.h"

#include "im/kit/core/VXKitUtility.h"
#include "platform/base/Bundle.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/device/AudioPlayer.h"
#include "platform/device/AudioSession.h"
#include "platform/device/Proximity.h"
#include "platform/ui/Image.h"

VXVoIPUtilites& VXVoIPUtilites::sharedInstance() {
    // The instance is never deleted, so the raw pointers captured by the reset hook, the observer
    // and the queued blocks stay valid.
    static VXVoIPUtilites* instance = [] {
        auto* made = new VXVoIPUtilites;
        base::registerReset([made] { made->reset(); });
        return made;
    }();
    return *instance;
}

void VXVoIPUtilites::reset() {
    if (audioPlayer_) audioPlayer_->stop();
    audioPlayer_.reset();
    base::NotificationCenter::defaultCenter().removeObserver(this);
    sensorChangePending_ = false;
}

std::shared_ptr<const ui::Image> VXVoIPUtilites::vxVoIP_imageFromBundleWithName(const std::string& name) {
    auto path = base::Bundle::main().pathForResource(std::string(kVexaroResourceBundle) + "/" + name);
    return path ? ui::Image::withContentsOfFile(*path) : nullptr;
}

void VXVoIPUtilites::vxVoIP_startPlayRing(const std::string& path) {
    // An empty path returns before the audio session is touched.
    if (path.empty()) return;
    auto& session = device::AudioSession::sharedInstance();
    (void)session.setCategory(device::kAudioSessionCategoryPlayback);
    (void)session.setActive(true);
    // A player that exists is kept and path is not looked at; to change the ring, call
    // vxVoIP_stopPlayRing first, which drops the player.
    if (!audioPlayer_) {
        audioPlayer_ = device::AudioPlayer::createWithContentsOfFile(path);
        if (!audioPlayer_) return;
    }
    // The count of -1 repeats the ring until it is stopped.
    audioPlayer_->setNumberOfLoops(-1);
    audioPlayer_->setVolume(1.0f);
    audioPlayer_->prepareToPlay();
    audioPlayer_->play();
}

void VXVoIPUtilites::vxVoIP_stopPlayRing() {
    if (audioPlayer_) audioPlayer_->stop();
    audioPlayer_.reset();
}

bool VXVoIPUtilites::isPlayingRing() const {
    return audioPlayer_ && audioPlayer_->isPlaying();
}

void VXVoIPUtilites::enableProximityMonitoring() {
    device::Proximity::setMonitoringEnabled(true);
    auto& center = base::NotificationCenter::defaultCenter();
    // Removing the earlier registration first keeps a repeated enable from leaving two observers
    // for one notification.
    center.removeObserver(this, device::kDeviceProximityStateDidChangeNotification);
    // The sensor posts on the thread that moved the device; the switch belongs to the main one.
    center.addObserver(
        this, device::kDeviceProximityStateDidChangeNotification,
        [this](const base::Notification&) { base::mainQueue().async([this] { sensorStateChange(); }); });
}

void VXVoIPUtilites::disableProximityMonitoring() {
    device::Proximity::setMonitoringEnabled(false);
    base::NotificationCenter::defaultCenter().removeObserver(
        this, device::kDeviceProximityStateDidChangeNotification);
}

void VXVoIPUtilites::sensorStateChange() {
    // Changes at 0, 0.4 and 0.9 seconds make one switch at about 1 second; a change at 1.2 seconds
    // then starts a new wait.
    if (sensorChangePending_) return;
    sensorChangePending_ = true;
    // The sensor is read when the block runs, not when the change arrived, so the latest position
    // decides the category.
    base::mainQueue().asyncAfter(1.0, [this] {
        (void)device::AudioSession::sharedInstance().setCategory(
            device::Proximity::state() ? device::kAudioSessionCategoryPlayAndRecord
                                       : device::kAudioSessionCategoryPlayback);
        sensorChangePending_ = false;
    });
}
