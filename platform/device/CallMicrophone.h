#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace device {

// Voice calls carry 16-kHz mono audio in 20-ms frames.
inline constexpr int kCallSampleRate = 16000;
inline constexpr size_t kCallFrameSamples = 320;

// One frame of call audio and the monotonic time (seconds of the steady clock, which the
// call's threads pace by) at which it was taken from the microphone or given to the speaker.
struct CallAudioFrame {
    double time = 0;
    std::vector<int16_t> samples;  // kCallFrameSamples of them
};

// Monotonic seconds of the steady clock: the time call audio frames carry.
[[nodiscard]] double callAudioTime();

// Held while a call microphone takes the machine's input; ends the capture when the last
// copy of the microphone goes.
struct CallCapture;

// The microphone of a voice call. On the system audio backend, unless the setting below names
// a file, it is the machine's default input at 16 kHz: each frame is the next 20 ms captured
// (silence where the input has not delivered them yet). Otherwise there is none: the setting
// "device.callMicrophone" names a
// WAVE file of 16-bit PCM, 16 kHz, mono (absolute, or under the app's sandbox folder), whose
// samples it yields frame by frame, then silence. Without the setting it yields silence; a
// file that cannot be read or has another format yields silence too, and error() says why,
// so that a call goes on with a silent microphone rather than failing. One thread at a time.
class CallMicrophone {
  public:
    // Silence.
    CallMicrophone() = default;
    // The file the setting names, or silence.
    [[nodiscard]] static CallMicrophone fromSetting();
    [[nodiscard]] static CallMicrophone fromFile(const std::string& path);

    // The next 20 ms, stamped now.
    [[nodiscard]] CallAudioFrame nextFrame();
    // Frames taken so far.
    [[nodiscard]] size_t framesTaken() const { return framesTaken_; }
    // When the first frame was taken (callAudioTime()); 0 before. The file's sample n was
    // spoken n / kCallSampleRate seconds after it, as frames are taken every 20 ms.
    [[nodiscard]] double firstFrameTime() const { return firstFrameTime_; }
    // Why the microphone is silent: empty when its file was read, or when none was named.
    [[nodiscard]] const std::string& error() const { return error_; }

  private:
    std::shared_ptr<CallCapture> capture_;
    std::vector<int16_t> captured_;  // taken from the input, not yet in a frame
    std::vector<int16_t> samples_;
    size_t framesTaken_ = 0;
    double firstFrameTime_ = 0;
    std::string error_;
};

}  // namespace device
