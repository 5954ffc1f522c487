#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/device/AudioPlayer.h"

namespace base {
struct Notification;
}

// Posted on a background queue when a received voice message has played to its end in the
// foreground: object the message's local id (int64_t), userInfo {"conversationType"
// (unsigned), "targetId" (std::string)}.
inline constexpr const char* kVXPlayVoiceFinishNotification = "kVXPlayVoiceFinishNotification";

// The observer of one playback; both are called on the main thread.
class VXVoicePlayerObserver {
  public:
    virtual ~VXVoicePlayerObserver() = default;
    virtual void PlayerDidFinishPlaying(bool success) = 0;
    virtual void audioPlayerDecodeErrorDidOccur(const device::AudioSessionError& error) = 0;
};

// Plays voice messages (WAVE data of a voice content) one at a time. While playing, the
// proximity sensor is on: holding the phone to the ear routes the session to the receiver
// (play-and-record), moving it away back to the speaker (playback). One per process, used
// from the main thread; isPlaying() may be read from any thread (the new-message sound asks).
class VXVoicePlayer : public device::AudioPlayerDelegate {
  public:
    static VXVoicePlayer& defaultPlayer();

    // Stores the message, turns proximity monitoring on, activates the session and plays;
    // true when playback started. Data the player cannot read plays nothing and calls no one.
    bool playVoice(unsigned conversationType, const std::string& targetId, int64_t messageId,
                   unsigned direction, const std::optional<std::string>& voiceData,
                   std::weak_ptr<VXVoicePlayerObserver> observer);
    bool startPlayVoice(const std::optional<std::string>& data);
    // Stops without calling the observer back; messageId becomes -1.
    void stopPlayVoice();
    // Activates the shared session; the category is left alone.
    void setDefaultAudioSession(const std::string& category);

    void enableProximityMonitoring();
    // A second later: unless a playback runs by then, back to playback and the sensor off.
    void disableProximityMonitoring();
    void sensorStateChange(const base::Notification& notification);

    [[nodiscard]] bool isPlaying() const { return isPlaying_.load(); }
    [[nodiscard]] int64_t messageId() const { return messageId_; }
    [[nodiscard]] unsigned conversationType() const { return conversationType_; }
    [[nodiscard]] const std::string& targetId() const { return targetId_; }
    [[nodiscard]] unsigned messageDirection() const { return messageDirection_; }
    [[nodiscard]] const std::string& playerCategory() const { return playerCategory_; }
    [[nodiscard]] std::shared_ptr<device::AudioPlayer> audioPlayer() const { return audioPlayer_; }
    [[nodiscard]] std::shared_ptr<VXVoicePlayerObserver> voicePlayerObserver() const {
        return voicePlayerObserver_.lock();
    }

    void audioPlayerDidFinishPlaying(device::AudioPlayer& player, bool successfully) override;
    void audioPlayerDecodeErrorDidOccur(device::AudioPlayer& player,
                                        const device::AudioSessionError& error) override;

  private:
    VXVoicePlayer();
    void refreshIsPlaying();
    void endPlayback();
    void reset();

    std::shared_ptr<device::AudioPlayer> audioPlayer_;
    std::weak_ptr<VXVoicePlayerObserver> voicePlayerObserver_;
    std::weak_ptr<VXVoicePlayer> self_;  // the shared instance's own handle, for the player
    int64_t messageId_ = -1;
    unsigned conversationType_ = 0;
    std::string targetId_;
    unsigned messageDirection_ = 0;
    std::string playerCategory_;
    bool proximityChangePending_ = false;  // main thread only
    std::atomic<bool> isPlaying_{false};
};
