#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/AudioSession.h"
#include "platform/device/SystemAudio.h"

namespace base {
class Timer;
}

namespace device {

// 'lpcm', the one format the recorder writes.
inline constexpr uint32_t kAudioFormatLinearPCM = 0x6C70636D;

struct AudioRecordSettings {
    uint32_t formatID = kAudioFormatLinearPCM;
    double sampleRate = 8000;
    int numberOfChannels = 1;
    int linearPCMBitDepth = 16;
    bool linearPCMIsNonInterleaved = false;
    bool linearPCMIsFloat = false;
    bool linearPCMIsBigEndian = false;
};

class AudioRecorder;

// Called on the thread that records (the main thread). Default bodies do nothing.
class AudioRecorderDelegate {
  public:
    virtual ~AudioRecorderDelegate() = default;
    virtual void audioRecorderDidFinishRecording(AudioRecorder& recorder, bool successfully) {}
    virtual void audioRecorderEncodeErrorDidOccur(AudioRecorder& recorder, const AudioSessionError& error) {}
};

// Records "the microphone" into a CAF file ("desc", "free" and "data" chunks) of 16-bit
// little-endian PCM. On the system audio backend that is the machine's default input, at the
// recording's rate, and the recording's time is what it captured. On the stand-in there is no
// microphone: the setting "device.microphone" names the
// source, "tone" (the default: a sine of "device.microphoneToneHz", 440, at
// "device.microphoneToneLevel" dB, -20, where 0 is a full-scale sine), "silence", or a WAVE
// file of 16-bit PCM at the recording's rate, mono (a path in the app's sandbox folder or
// absolute; silence follows its end). Without the record permission of the audio session the
// source is silence.
//
// Samples are taken as the clock passes and written in blocks of kBlockFrames while the
// recording runs; the file's data size stays unknown (-1) until stop() writes the last,
// partial block and sets it. Only stop() leaves a complete file. Main thread only.
class AudioRecorder : public std::enable_shared_from_this<AudioRecorder> {
  public:
    static constexpr size_t kBlockFrames = 1024;

    // nullptr, with the reason in *error, for settings other than mono 16-bit interleaved
    // little-endian integer PCM at a positive rate, or an empty path.
    static std::shared_ptr<AudioRecorder> create(const std::string& path, const AudioRecordSettings& settings,
                                                 AudioSessionError* error = nullptr);
    ~AudioRecorder();

    void setDelegate(std::weak_ptr<AudioRecorderDelegate> delegate) { delegate_ = std::move(delegate); }
    void setMeteringEnabled(bool enabled) { meteringEnabled_ = enabled; }
    [[nodiscard]] bool isMeteringEnabled() const { return meteringEnabled_; }

    // Creates the file (over any old one); false when it cannot be written.
    bool prepareToRecord();
    // Starts taking samples now; false when the file or the source cannot be read or written.
    bool record();
    // Writes the rest, sets the data size, tells the delegate; nothing when not recording.
    void stop();
    // Removes the file; false while recording or when there is none.
    bool deleteRecording();

    [[nodiscard]] bool isRecording() const { return recording_; }
    // Seconds recorded so far; 0 when not recording.
    [[nodiscard]] double currentTime() const;
    [[nodiscard]] const std::string& url() const { return path_; }
    [[nodiscard]] const AudioRecordSettings& settings() const { return settings_; }

    // Measures the last 0.1 s before now (metering on); -160 until measured.
    void updateMeters();
    [[nodiscard]] double averagePowerForChannel(int channel) const;

    AudioRecorder(std::string path, AudioRecordSettings settings);

  private:
    [[nodiscard]] int64_t framesDue() const;
    [[nodiscard]] std::vector<int16_t> samples(int64_t from, int64_t to) const;
    bool writeUpTo(int64_t frames);
    void fail(const std::string& why);

    std::string path_;
    AudioRecordSettings settings_;
    std::weak_ptr<AudioRecorderDelegate> delegate_;
    bool meteringEnabled_ = false;
    bool prepared_ = false;
    bool recording_ = false;
    double startUptime_ = 0;
    int64_t written_ = 0;  // frames in the file
    double averagePower_ = -160;
    std::optional<std::vector<int16_t>> wave_;  // the WAVE source's samples; tone or silence without
    // The machine's input (the system audio backend) and all it captured for this recording.
    std::shared_ptr<SystemAudio::CaptureStream> capture_;
    mutable std::vector<int16_t> captured_;
    double toneAmplitude_ = 0;
    double toneHz_ = 0;
    std::FILE* file_ = nullptr;
    std::shared_ptr<base::Timer> blockTimer_;
};

}  // namespace device
