/*
 * Takes the frames a call plays and passes each to up to three places: the machine's output, a
 * WAVE file, and a bounded list in memory. The output and the file are opened by the first frame
 * rather than by the constructor. end() closes both and fixes the file's header; frames played
 * after it reach only the list. One mutex guards all of this state.
 */
#include "platform/device/CallSpeaker.h"

#include <cstdio>

#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Settings.h"
#include "platform/device/PcmFiles.h"

namespace device {

CallSpeaker::CallSpeaker() {
    const std::string named = base::Settings::string("device.callSpeakerFile");
    if (!named.empty()) file_ = base::paths::named(named);
}

// end() does its work only once, so a call that was already ended is not ended again here.
CallSpeaker::~CallSpeaker() {
    end();
}

void CallSpeaker::play(std::vector<int16_t> samples) {
    CallAudioFrame frame{callAudioTime(), std::move(samples)};
    frame.samples.resize(kCallFrameSamples, 0);
    std::lock_guard lock(mutex_);
    ++played_;
    if (!ended_) {
        // The device opens with the first frame: a speaker made for a call that never plays
        // holds no output open.
        if (!outputChosen_) {
            // Set before the attempt, so an output that fails to open is not tried again on every
            // frame.
            outputChosen_ = true;
            if (audioBackend() == AudioBackend::System)
                output_ = SystemAudio::shared().openOutput(kCallSampleRate, 1);
        }
        if (output_) {
            // The output is mono, so samples handed over and frames played count the same unit.
            // With 1,600 queued and 640 played, 960 still wait, which is the limit of 3 × 320, and
            // this frame is left out of the output; the file and the list still get it.
            const int64_t waiting = queued_ - output_->playedFrames();
            if (waiting >= static_cast<int64_t>(kMaxQueuedFrames * kCallFrameSamples)) {
                ++notQueued_;
            } else {
                output_->append(frame.samples);
                queued_ += static_cast<int64_t>(frame.samples.size());
            }
        }
        if (!file_.empty()) writeToFile(frame.samples);
    }
    kept_.push_back(std::move(frame));
    if (kept_.size() > kKeptFrames) kept_.pop_front();
}

// The first failure sets fileFailed_, and later frames then skip the file while the call plays on.
void CallSpeaker::writeToFile(const std::vector<int16_t>& samples) {
    if (fileFailed_) return;
    if (!stream_) {
        if (const size_t slash = file_.rfind('/'); slash != std::string::npos && slash > 0)
            (void)base::files::createDirectories(file_.substr(0, slash));
        stream_ = std::fopen(file_.c_str(), "wb");
        // The header goes out with a data size of 0 to hold its place, because the length is known
        // only in end(), which overwrites it.
        const std::string header = pcm::waveHeader(0, kCallSampleRate);
        if (!stream_ || std::fwrite(header.data(), 1, header.size(), stream_) != header.size()) {
            std::fprintf(stderr, "call speaker: cannot write %s\n", file_.c_str());
            fileFailed_ = true;
            return;
        }
    }
    const std::string bytes = pcm::bytesOf(samples.data(), samples.size());
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) {
        std::fprintf(stderr, "call speaker: cannot write %s\n", file_.c_str());
        fileFailed_ = true;
        return;
    }
    fileBytes_ += bytes.size();
}

std::vector<CallAudioFrame> CallSpeaker::frames() const {
    std::lock_guard lock(mutex_);
    return {kept_.begin(), kept_.end()};
}

std::vector<int16_t> CallSpeaker::samples() const {
    std::lock_guard lock(mutex_);
    std::vector<int16_t> all;
    all.reserve(kept_.size() * kCallFrameSamples);
    for (const CallAudioFrame& frame : kept_)
        all.insert(all.end(), frame.samples.begin(), frame.samples.end());
    return all;
}

size_t CallSpeaker::framesPlayed() const {
    std::lock_guard lock(mutex_);
    return played_;
}

size_t CallSpeaker::framesNotQueued() const {
    std::lock_guard lock(mutex_);
    return notQueued_;
}

// Only the kept frames go; the counters, the output and the file carry on.
void CallSpeaker::clear() {
    std::lock_guard lock(mutex_);
    kept_.clear();
}

// Later calls return the result stored by the first.
bool CallSpeaker::end() {
    std::shared_ptr<SystemAudio::OutputStream> output;
    bool written = false;
    {
        std::lock_guard lock(mutex_);
        if (ended_) return fileWritten_;
        ended_ = true;
        output = std::move(output_);
        if (!file_.empty() && !fileFailed_) {
            // A call that played nothing still leaves its (empty) recording.
            if (!stream_) writeToFile({});
            if (stream_) {
                const std::string header = pcm::waveHeader(fileBytes_, kCallSampleRate);
                written = std::fseek(stream_, 0, SEEK_SET) == 0 &&
                          std::fwrite(header.data(), 1, header.size(), stream_) == header.size();
            }
        }
        // fclose() writes out what is still buffered, so its failure also makes the file count as
        // not written. The stream is closed even when an earlier write failed.
        if (stream_) written = std::fclose(stream_) == 0 && written;
        stream_ = nullptr;
        fileWritten_ = written;
    }
    // Stopped outside the lock: the device's mix takes its own.
    if (output) output->stop();
    return written;
}

}  // namespace device
