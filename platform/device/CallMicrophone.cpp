#include "platform/device/CallMicrophone.h"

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

CallMicrophone CallMicrophone::fromSetting() {
    const std::string named = base::Settings::string("device.callMicrophone");
    if (named.empty()) return {};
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
    const size_t from = std::min(framesTaken_ * kCallFrameSamples, samples_.size());
    const size_t count = std::min(kCallFrameSamples, samples_.size() - from);
    frame.samples.reserve(kCallFrameSamples);
    frame.samples.assign(samples_.data() + from, samples_.data() + from + count);
    frame.samples.resize(kCallFrameSamples, 0);
    ++framesTaken_;
    return frame;
}

}  // namespace device
