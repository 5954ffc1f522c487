/*
 * Supplies a voice call with 20-ms frames from the machine's input, from a sound file read whole
 * into memory, or as silence. The source is fixed when the microphone is made: a capture stream if
 * one was opened, otherwise the samples, which are empty for silence. nextFrame() then always
 * returns a full frame, padded with zeros where the source falls short. Problems with a file end
 * up in the error text and never stop the call.
 */
#include "platform/device/CallMicrophone.h"

#include "platform/device/SystemAudio.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Settings.h"
#include "platform/device/PcmFiles.h"

namespace device {

double callAudioTime() {
    using Seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Captured frames a call microphone keeps waiting at most.
constexpr size_t kKeptCaptureFrames = 3;

// Copies of a microphone share one of these through a shared_ptr, so the stream stops once, with
// the last of them. It cannot be copied itself, as each copy's destructor would stop the shared
// stream.
struct CallCapture {
    std::shared_ptr<SystemAudio::CaptureStream> stream;
    CallCapture() = default;
    CallCapture(const CallCapture&) = delete;
    CallCapture& operator=(const CallCapture&) = delete;
    ~CallCapture() {
        if (stream) stream->stop();
    }
};

// A named file wins over the machine's input on either backend. If the input cannot be opened, the
// microphone has neither capture nor samples and yields silence, with no error text.
CallMicrophone CallMicrophone::fromSetting() {
    const std::string named = base::Settings::string("device.callMicrophone");
    if (named.empty()) {
        CallMicrophone microphone;
        if (audioBackend() == AudioBackend::System) {
            if (auto stream = SystemAudio::shared().openCapture(kCallSampleRate)) {
                // Made in place: a copy's end would stop the capture.
                microphone.capture_ = std::make_shared<CallCapture>();
                microphone.capture_->stream = std::move(stream);
            }
        }
        return microphone;
    }
    return fromFile(base::paths::named(named));
}

CallMicrophone CallMicrophone::fromFile(const std::string& path) {
    CallMicrophone microphone;
    const std::optional<std::string> bytes = base::files::read(path);
    if (!bytes) {
        microphone.error_ = "the call microphone's file " + path + " cannot be read; the call sends silence";
        return microphone;
    }
    std::string why;
    std::optional<pcm::Clip> clip = pcm::read(*bytes, &why);
    if (!clip) {
        microphone.error_ = "the call microphone's file " + path + " is not a sound file (" + why +
                            "); the call sends silence";
        return microphone;
    }
    // Nothing is resampled or mixed down: a 44.1-kHz or stereo file is refused, since its samples
    // would play at the wrong speed.
    if (clip->sampleRate != kCallSampleRate || clip->channels != 1) {
        microphone.error_ = "the call microphone takes 16-kHz mono PCM; " + path + " holds " +
                            std::to_string(static_cast<long>(clip->sampleRate)) + " Hz, " +
                            std::to_string(clip->channels) + " channel(s); the call sends silence";
        return microphone;
    }
    microphone.samples_ = std::move(clip->samples);
    return microphone;
}

CallAudioFrame CallMicrophone::nextFrame() {
    CallAudioFrame frame{callAudioTime(), {}};
    if (framesTaken_ == 0) firstFrameTime_ = frame.time;
    if (capture_) {
        const std::vector<int16_t> taken = capture_->stream->take();
        // New samples go behind those left from earlier frames, which keeps them in order. If
        // 1,100 are then held, the trim drops the oldest 140 to leave 960, and this frame takes
        // the first 320 of those.
        captured_.insert(captured_.end(), taken.begin(), taken.end());
        // The input delivers in its own blocks; what a late frame left behind would delay
        // every later one for the rest of the call: beyond a few frames, the oldest go.
        if (captured_.size() > kKeptCaptureFrames * kCallFrameSamples)
            captured_.erase(captured_.begin(),
                            captured_.end() - static_cast<std::ptrdiff_t>(kKeptCaptureFrames * kCallFrameSamples));
        const size_t count = std::min(kCallFrameSamples, captured_.size());
        frame.samples.assign(captured_.begin(), captured_.begin() + static_cast<std::ptrdiff_t>(count));
        captured_.erase(captured_.begin(), captured_.begin() + static_cast<std::ptrdiff_t>(count));
        frame.samples.resize(kCallFrameSamples, 0);
        ++framesTaken_;
        return frame;
    }
    // Clamping the start to the length keeps both the offset and the subtraction in range after
    // the file's end. With 700 samples, the third frame starts at 640 and takes 60, padded with
    // 260 zeros; the fourth starts at 700 and takes none.
    const size_t from = std::min(framesTaken_ * kCallFrameSamples, samples_.size());
    const size_t count = std::min(kCallFrameSamples, samples_.size() - from);
    frame.samples.reserve(kCallFrameSamples);
    frame.samples.assign(samples_.data() + from, samples_.data() + from + count);
    frame.samples.resize(kCallFrameSamples, 0);
    ++framesTaken_;
    return frame;
}

}  // namespace device
