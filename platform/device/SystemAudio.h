#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace device {

// Where the app's sound goes and comes from. "stand-in": players write into AudioOutput as
// the clock passes and recorders take the setting "device.microphone"'s source, which is
// what the headless tour and the tests use. "system": the machine's default output and input
// through SDL's audio (a sound server such as PulseAudio or PipeWire, or a card). The setting
// "device.audio" chooses; without it, the app's desktop window asks for "system" and
// everything else gets the stand-in. "system" without a usable device (no server or card, a
// driver that does not open, SDL's "dummy" driver) logs one line and runs on the stand-in.
enum class AudioBackend { StandIn, System };

// The backend sound takes now: the setting, else the default below, and the stand-in once
// the system's devices turned out unusable.
[[nodiscard]] AudioBackend audioBackend();
// What the process asks for when the setting says nothing (the desktop window: System).
void setDefaultAudioBackend(AudioBackend backend);

// The machine's audio devices. The output is one device at kOutputRate, mono 16-bit, opened
// when the first stream starts and closed kIdleSeconds after the last one ended; streams at
// any rate are converted to it (linear interpolation, so that a rate dividing kOutputRate
// comes back sample for sample when taken every n-th sample) and mixed, clipped to 16 bits.
// The input is one capture device, opened by the first capture and closed with the last,
// at the rate its user asks, mono 16-bit. Thread-safe.
class SystemAudio {
  public:
    static constexpr int kOutputRate = 48000;
    static constexpr double kIdleSeconds = 3.0;

    static SystemAudio& shared();

    // Whether the devices can be used: SDL's audio starts with a driver other than "dummy".
    // Asked once; the answer stays.
    [[nodiscard]] bool isUsable();
    [[nodiscard]] std::string driverName();

    // One sound played through the output.
    class OutputStream {
      public:
        virtual ~OutputStream() = default;
        // Samples at the stream's rate, interleaved by its channels (mixed down to mono).
        virtual void append(const std::vector<int16_t>& samples) = 0;
        // No more samples come: `played` runs on the main queue when the device has played
        // the last one (at once when there are none).
        virtual void finish(std::function<void()> played) = 0;
        // Source frames the device has played so far.
        [[nodiscard]] virtual int64_t playedFrames() const = 0;
        virtual void setVolume(float volume) = 0;
        // Leaves the mix now; nothing more is played or reported.
        virtual void stop() = 0;
    };
    // nullptr when the output cannot be opened.
    std::shared_ptr<OutputStream> openOutput(double sampleRate, int channels);

    // What the input captures for one user, at its rate.
    class CaptureStream {
      public:
        virtual ~CaptureStream() = default;
        // Every sample captured since the last take (or the start).
        virtual std::vector<int16_t> take() = 0;
        // Frames captured so far.
        [[nodiscard]] virtual int64_t capturedFrames() const = 0;
        // Ends the capture; the device closes with the last one.
        virtual void stop() = 0;
    };
    // nullptr when the input cannot be opened.
    std::shared_ptr<CaptureStream> openCapture(int sampleRate);
    [[nodiscard]] bool isCaptureOpen() const;

    // Closes both devices and lets SDL's audio go; nothing plays or records after. Runs at
    // the process's exit.
    void shutDown();

    // Closes the output now if nothing plays; what the idle time calls.
    void closeIdleOutput();
    [[nodiscard]] bool isOutputOpen() const;

    SystemAudio(const SystemAudio&) = delete;
    SystemAudio& operator=(const SystemAudio&) = delete;

    struct State;

  private:
    SystemAudio();
    ~SystemAudio();
    std::shared_ptr<State> state_;
};

// Converts mono samples from one rate to another by linear interpolation; a rate dividing
// the other keeps every source sample at its place.
[[nodiscard]] std::vector<int16_t> resampleLinear(const std::vector<int16_t>& samples, double from, double to);

}  // namespace device
