#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/AudioSession.h"
#include "platform/device/PcmFiles.h"
#include "platform/device/SystemAudio.h"

namespace base {
class Timer;
}

namespace device {

class AudioPlayer;

// Called on the thread that played (the main thread). Default bodies do nothing.
class AudioPlayerDelegate {
  public:
    virtual ~AudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) {}
    virtual void audioPlayerDecodeErrorDidOccur(AudioPlayer& player, const AudioSessionError& error) {}
};

// Plays WAVE and CAF files of 16-bit PCM, and MP3 files. On the stand-in audio backend the
// samples go, as the clock passes, into the process's audio output, which tests read; on the
// system backend they go to the machine's output, and the end is reported when the device has
// played the last sample. A data chunk that promises more
// than the data holds plays what there is and fails with a decode error when the player
// reaches its end. A player that goes away stops. Main thread only.
class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
  public:
    // nullptr, with the reason in *error, for data that is not a readable sound.
    static std::shared_ptr<AudioPlayer> createWithData(const std::string& data,
                                                       AudioSessionError* error = nullptr);
    static std::shared_ptr<AudioPlayer> createWithContentsOfFile(const std::string& path,
                                                                 AudioSessionError* error = nullptr);
    ~AudioPlayer();

    void setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate) { delegate_ = std::move(delegate); }
    // Also while playing: the next samples the output takes have it.
    void setVolume(float volume);
    [[nodiscard]] float volume() const { return volume_; }
    // Plays so many more times after the first; negative: until stopped.
    void setNumberOfLoops(int loops) { numberOfLoops_ = loops; }

    bool prepareToPlay() { return true; }
    // Starts (or resumes) now; false when already at the end of a clip without samples.
    bool play();
    // Stops without telling the delegate; the next play() starts from the beginning.
    void stop();

    [[nodiscard]] bool isPlaying() const { return playing_; }
    [[nodiscard]] double duration() const { return clip_.duration(); }
    [[nodiscard]] double currentTime() const;

    explicit AudioPlayer(pcm::Clip clip);

  private:
    [[nodiscard]] int64_t framesDue() const;
    void emitUpTo(int64_t frames);
    void reachEnd();
    // Through the machine's output (the system audio backend); false when it does not open.
    bool playOnDevice();
    void deviceFinished();
    // At the end of a clip cut short: tells the delegate of the decode error (true).
    bool reportedCutShort();

    pcm::Clip clip_;
    std::weak_ptr<AudioPlayerDelegate> delegate_;
    float volume_ = 1.0f;
    int numberOfLoops_ = 0;
    int loopsLeft_ = 0;
    bool playing_ = false;
    double startUptime_ = 0;
    int64_t emitted_ = 0;  // frames of the present pass sent to the output
    std::shared_ptr<base::Timer> blockTimer_;
    std::shared_ptr<base::Timer> endTimer_;
    std::shared_ptr<SystemAudio::OutputStream> deviceStream_;  // while playing on the device
};

// One pass of samples into the output, in the order played.
struct PlayedAudio {
    double sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved, volume applied
};

// What the process's players sent to "the speaker". Thread-safe; base::resetForTests()
// empties it.
class AudioOutput {
  public:
    // One entry per playback pass; samples appended as the clock passes.
    [[nodiscard]] static std::vector<PlayedAudio> played();
    // All samples of all passes, in order.
    [[nodiscard]] static std::vector<int16_t> samples();
    static void clear();
};

}  // namespace device
