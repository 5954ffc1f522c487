#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

class VXMessage;

// Plays the short new-message sound while the app is in front, unless the message belongs to
// the conversation on screen or the kit's own audio (a voice message playing, a recording) is
// busy. A sound still playing swallows the next one.
//
// The conversation screen sets and clears the ignored conversation on the main thread; the
// facade asks for sounds on the client's receiving thread: both are guarded.
class VXSystemSoundPlayer {
  public:
    static VXSystemSoundPlayer& defaultPlayer();

    // Messages of that conversation make no sound while it is on screen.
    void setIgnoreConversationType(unsigned conversationType, const std::string& targetId);
    // Forgets the target id (the type stays, but nothing matches without a target id).
    void resetIgnoreConversation();
    // Replaces the sound file; an empty path is ignored.
    void setSystemSoundPath(const std::string& path);
    [[nodiscard]] std::optional<std::string> soundFilePath() const;

    void playSoundByMessage(const VXMessage& message);
    // The checks and the playing, without the ignored-conversation test.
    void needPlaySoundByMessage(const VXMessage& message);

    [[nodiscard]] bool isPlaying() const { return isPlaying_.load(); }
    [[nodiscard]] uint32_t soundId() const { return soundId_.load(); }

    // "sms-received.caf" in the resources' "Vexaro.bundle".
    static std::string defaultSoundPath();

    VXSystemSoundPlayer(const VXSystemSoundPlayer&) = delete;
    VXSystemSoundPlayer& operator=(const VXSystemSoundPlayer&) = delete;

  private:
    VXSystemSoundPlayer() = default;
    void reset();

    mutable std::mutex mutex_;
    std::optional<std::string> soundFilePath_;    // guarded by mutex_
    std::optional<std::string> targetId_;         // guarded by mutex_
    unsigned conversationType_ = 0;               // guarded by mutex_
    std::atomic<uint32_t> soundId_{0};
    std::atomic<bool> isPlaying_{false};
};
