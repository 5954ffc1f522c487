#include "platform/device/CallSpeaker.h"

#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Settings.h"
#include "platform/device/PcmFiles.h"

namespace device {

CallSpeaker::CallSpeaker() {
    const std::string named = base::Settings::string("device.callSpeakerFile");
    if (!named.empty()) file_ = base::paths::named(named);
}

CallSpeaker::~CallSpeaker() {
    if (output_) output_->stop();
}

void CallSpeaker::play(std::vector<int16_t> samples) {
    CallAudioFrame frame{callAudioTime(), std::move(samples)};
    frame.samples.resize(kCallFrameSamples, 0);
    std::lock_guard lock(mutex_);
    // The device opens with the first frame: a speaker made for a call that never plays
    // (the engine keeps one between calls) holds no output open.
    if (!outputChosen_) {
        outputChosen_ = true;
        if (audioBackend() == AudioBackend::System) output_ = SystemAudio::shared().openOutput(kCallSampleRate, 1);
    }
    if (output_) output_->append(frame.samples);
    frames_.push_back(std::move(frame));
}

std::vector<CallAudioFrame> CallSpeaker::frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

std::vector<int16_t> CallSpeaker::samples() const {
    std::lock_guard lock(mutex_);
    std::vector<int16_t> all;
    all.reserve(frames_.size() * kCallFrameSamples);
    for (const CallAudioFrame& frame : frames_)
        all.insert(all.end(), frame.samples.begin(), frame.samples.end());
    return all;
}

size_t CallSpeaker::framesPlayed() const {
    std::lock_guard lock(mutex_);
    return frames_.size();
}

void CallSpeaker::clear() {
    std::lock_guard lock(mutex_);
    frames_.clear();
}

bool CallSpeaker::writeFile() const {
    if (file_.empty()) return false;
    return base::files::writeAtomically(file_, pcm::waveFile(samples(), kCallSampleRate));
}

}  // namespace device
