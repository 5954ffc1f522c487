#include "im/kit/core/VXSystemSoundPlayer.h"

#include "im/client/VXIMClient.h"
#include "im/client/VXMessage.h"
#include "im/kit/conversation/VXVoicePlayer.h"
#include "im/kit/conversation/VXVoiceRecorder.h"
#include "platform/base/Bundle.h"
#include "platform/base/Files.h"
#include "platform/base/Reset.h"
#include "platform/device/AudioSession.h"
#include "platform/device/SystemSound.h"

VXSystemSoundPlayer& VXSystemSoundPlayer::defaultPlayer() {
    static VXSystemSoundPlayer* instance = [] {
        auto* made = new VXSystemSoundPlayer;
        base::registerReset([made] { made->reset(); });
        return made;
    }();
    return *instance;
}

void VXSystemSoundPlayer::reset() {
    std::lock_guard lock(mutex_);
    soundFilePath_.reset();
    targetId_.reset();
    conversationType_ = 0;
    soundId_ = 0;
    isPlaying_ = false;
}

std::string VXSystemSoundPlayer::defaultSoundPath() {
    return base::files::join(base::Bundle::main().resourcePath(), "Vexaro.bundle/sms-received.caf");
}

void VXSystemSoundPlayer::setIgnoreConversationType(unsigned conversationType, const std::string& targetId) {
    std::lock_guard lock(mutex_);
    conversationType_ = conversationType;
    targetId_ = targetId;
}

void VXSystemSoundPlayer::resetIgnoreConversation() {
    std::lock_guard lock(mutex_);
    targetId_.reset();
}

void VXSystemSoundPlayer::setSystemSoundPath(const std::string& path) {
    if (path.empty()) return;
    std::lock_guard lock(mutex_);
    soundFilePath_ = path;
}

std::optional<std::string> VXSystemSoundPlayer::soundFilePath() const {
    std::lock_guard lock(mutex_);
    return soundFilePath_;
}

void VXSystemSoundPlayer::playSoundByMessage(const VXMessage& message) {
    {
        std::lock_guard lock(mutex_);
        if (message.conversationType == conversationType_ && targetId_ && message.targetId == targetId_) return;
    }
    needPlaySoundByMessage(message);
}

void VXSystemSoundPlayer::needPlaySoundByMessage(const VXMessage&) {
    if (VXIMClient::sharedVXIMClient().sdkRunningMode() == 0) return;
    if (VXVoicePlayer::defaultPlayer().isPlaying()) return;
    if (VXVoiceRecorder::defaultVoiceRecorder().isRecording()) return;
    if (isPlaying_.load()) return;

    auto& session = device::AudioSession::sharedInstance();
    if (session.setCategory(device::kAudioSessionCategoryPlayAndRecord)) return;
    (void)session.overrideOutputAudioPort(true);
    if (session.setActive(true)) return;

    std::string path;
    {
        std::lock_guard lock(mutex_);
        if (!soundFilePath_) soundFilePath_ = defaultSoundPath();
        path = *soundFilePath_;
    }
    const std::optional<device::SystemSoundID> id = device::SystemSound::createSystemSound(path);
    if (id) {
        soundId_ = *id;
        isPlaying_ = true;
        device::SystemSound::playSystemSoundWithCompletion(*id, [sound = *id] {
            device::SystemSound::disposeSystemSound(sound);
            VXSystemSoundPlayer::defaultPlayer().isPlaying_ = false;
        });
    }
    // Also when no sound could be made: the session is not left active, and other audio may
    // resume.
    (void)session.setActive(false, true);
}
