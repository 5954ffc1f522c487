/*
 * Records mono 16-bit samples into a CAF file, taken from the machine's input, a generated tone,
 * silence or a sound file. prepareToRecord() writes a header with the data size left open,
 * record() picks the source and starts a timer, and the timer writes whole blocks through
 * writeUpTo(). stop() writes the rest and fills in the size, while a block that cannot be written
 * ends the recording in fail(). Frame numbers count from the start of the recording throughout, so
 * framesDue(), samples() and written_ can be compared directly.
 */
#include "platform/device/AudioRecorder.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/base/Clock.h"
#include "platform/base/Elapsed.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Settings.h"
#include "platform/base/Timer.h"
#include "platform/device/PcmFiles.h"

namespace device {
namespace {

constexpr double kMeterWindowSeconds = 0.1;

}  // namespace

std::shared_ptr<AudioRecorder> AudioRecorder::create(const std::string& path,
                                                     const AudioRecordSettings& settings,
                                                     AudioSessionError* error) {
    std::string why;
    if (path.empty()) {
        why = "no file to record into";
    } else if (settings.formatID != kAudioFormatLinearPCM || settings.linearPCMIsFloat ||
               settings.linearPCMIsBigEndian || settings.linearPCMIsNonInterleaved) {
        why = "only interleaved little-endian integer linear PCM is recorded";
    } else if (settings.numberOfChannels != 1 || settings.linearPCMBitDepth != 16) {
        why = "only mono 16-bit samples are recorded";
    } else if (!(settings.sampleRate > 0) || settings.sampleRate > 192000) {
        // Testing !(rate > 0) instead of rate <= 0 refuses a NaN as well.
        why = "no usable sample rate";
    }
    if (!why.empty()) {
        if (error) *error = {1718449215, why};  // 'fmt?'
        return nullptr;
    }
    return std::make_shared<AudioRecorder>(path, settings);
}

AudioRecorder::AudioRecorder(std::string path, AudioRecordSettings settings)
    : path_(std::move(path)), settings_(settings) {}

// A recorder that goes away while recording just closes its file; only stop() fills in the data
// size and tells the delegate.
AudioRecorder::~AudioRecorder() {
    if (capture_) capture_->stop();
    if (blockTimer_) blockTimer_->invalidate();
    if (file_) std::fclose(file_);
}

bool AudioRecorder::prepareToRecord() {
    if (recording_) return true;
    if (file_) std::fclose(file_);
    // Opening for writing empties an existing file, so preparing already discards an earlier
    // recording at this path.
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) return prepared_ = false;
    // The length is not known yet, so no size is given; stop() overwrites that field.
    const std::string header = pcm::cafHeader(settings_.sampleRate, 1, std::nullopt);
    prepared_ =
        std::fwrite(header.data(), 1, header.size(), file_) == header.size() && std::fflush(file_) == 0;
    written_ = 0;
    return prepared_;
}

bool AudioRecorder::record() {
    if (recording_) return true;
    if (!prepared_ && !prepareToRecord()) return false;

    // Without the person's leave the microphone gives silence, as on the phone.
    const bool allowed = AudioSession::sharedInstance().recordPermission() == RecordPermission::Granted;
    const std::string source = allowed ? base::Settings::string("device.microphone", "tone") : "silence";
    // samples() prefers captured_ and wave_ to the tone, so leftovers of an earlier recording
    // would be recorded again.
    wave_.reset();
    captured_.clear();
    // A null capture_ leaves the choice to source, which is "silence" when permission is lacking.
    capture_ = allowed && audioBackend() == AudioBackend::System
                   ? SystemAudio::shared().openCapture(static_cast<int>(std::lround(settings_.sampleRate)))
                   : nullptr;
    if (capture_) {
        // The machine's input is the source.
    } else if (source == "tone") {
        toneHz_ = base::Settings::number("device.microphoneToneHz", 440);
        // The level is in decibels relative to full scale: -20 gives 32767 * 10^-1, about 3277.
        toneAmplitude_ =
            32767.0 * std::pow(10.0, base::Settings::number("device.microphoneToneLevel", -20) / 20);
    } else if (source == "silence") {
        // Silence is a tone of amplitude 0, so samples() needs no case of its own for it.
        toneAmplitude_ = 0;
    } else {
        const std::optional<std::string> bytes = base::files::read(base::paths::named(source));
        std::optional<pcm::Clip> clip = bytes ? pcm::read(*bytes) : std::nullopt;
        // Nothing here resamples or mixes down, so the sound must be mono and at exactly the
        // recording's rate.
        if (!clip || clip->channels != 1 || clip->sampleRate != settings_.sampleRate) return false;
        wave_ = std::move(clip->samples);
    }

    recording_ = true;
    // Used up by this recording, so the next record() prepares the file afresh.
    prepared_ = false;
    startUptime_ = base::Clock::uptime();
    std::weak_ptr<AudioRecorder> weak = weak_from_this();
    blockTimer_ = base::Timer::scheduled(
        static_cast<double>(kBlockFrames) / settings_.sampleRate, true, [weak](base::Timer&) {
            auto self = weak.lock();
            if (!self || !self->recording_) return;
            // Rounded down to whole blocks below; the frames left over wait for a later tick or
            // for stop().
            const int64_t due = self->framesDue();
            if (!self->writeUpTo(due - due % static_cast<int64_t>(kBlockFrames)))
                self->fail("the recording file cannot be written");
        });
    return true;
}

void AudioRecorder::stop() {
    if (!recording_) return;
    blockTimer_->invalidate();
    blockTimer_.reset();
    // Must come before capture_ is dropped and recording_ cleared: framesDue() collects the last
    // samples from the one and needs the other to read the clock.
    bool ok = writeUpTo(framesDue());
    if (capture_) capture_->stop();
    capture_.reset();
    if (ok) {
        // Two bytes per mono frame, so 8000 frames make 16000. Of this second header only the 8
        // bytes of the size field are written over the first.
        const std::string header =
            pcm::cafHeader(settings_.sampleRate, 1, static_cast<uint64_t>(written_) * 2);
        ok = std::fseek(file_, static_cast<long>(pcm::kCafDataSizeOffset), SEEK_SET) == 0 &&
             std::fwrite(header.data() + pcm::kCafDataSizeOffset, 1, 8, file_) == 8;
    }
    // fclose() stands first in the expression so that the file is closed even when ok is already
    // false. Its own result counts too, as buffered bytes may only be written here.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    recording_ = false;
    if (auto delegate = delegate_.lock()) delegate->audioRecorderDidFinishRecording(*this, ok);
}

bool AudioRecorder::deleteRecording() {
    if (recording_) return false;
    return base::files::remove(path_);
}

double AudioRecorder::currentTime() const {
    if (!recording_) return 0;
    if (capture_) return static_cast<double>(capture_->capturedFrames()) / settings_.sampleRate;
    return base::elapsedSeconds(startUptime_, base::Clock::uptime());
}

int64_t AudioRecorder::framesDue() const {
    // captured_ keeps everything since record(), so a position in it is a frame number.
    // updateMeters() comes through here as well, and the samples it pulls in stay available for
    // the next writeUpTo().
    if (capture_) {
        const std::vector<int16_t> taken = capture_->take();
        captured_.insert(captured_.end(), taken.begin(), taken.end());
        return static_cast<int64_t>(captured_.size());
    }
    return std::llround(currentTime() * settings_.sampleRate);
}

std::vector<int16_t> AudioRecorder::samples(int64_t from, int64_t to) const {
    std::vector<int16_t> out;
    out.reserve(static_cast<size_t>(std::max<int64_t>(0, to - from)));
    for (int64_t i = from; i < to; ++i) {
        if (capture_ || !captured_.empty()) {
            // Frames beyond the captured samples are silence, as they are beyond the end of a
            // sound file below.
            out.push_back(i < static_cast<int64_t>(captured_.size()) ? captured_[static_cast<size_t>(i)] : 0);
        } else if (wave_) {
            out.push_back(i < static_cast<int64_t>(wave_->size()) ? (*wave_)[static_cast<size_t>(i)] : 0);
        } else {
            // Computed from the absolute frame number, so the wave continues without a jump from
            // one block to the next.
            const double phase =
                2 * std::numbers::pi * toneHz_ * static_cast<double>(i) / settings_.sampleRate;
            out.push_back(static_cast<int16_t>(std::lround(toneAmplitude_ * std::sin(phase))));
        }
    }
    return out;
}

bool AudioRecorder::writeUpTo(int64_t frames) {
    if (frames <= written_) return true;
    // The temporary vector lives until the end of this statement, so its data() stays valid during
    // the call.
    const std::string bytes =
        pcm::bytesOf(samples(written_, frames).data(), static_cast<size_t>(frames - written_));
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0)
        return false;
    // Moves on only after a complete write and flush, so written_ does not count frames of a
    // failed block.
    written_ = frames;
    return true;
}

void AudioRecorder::fail(const std::string& why) {
    if (capture_) capture_->stop();
    capture_.reset();
    blockTimer_->invalidate();  // kept until the recorder goes: its handler may be running
    std::fclose(file_);
    file_ = nullptr;
    recording_ = false;
    if (auto delegate = delegate_.lock()) delegate->audioRecorderEncodeErrorDidOccur(*this, {1, why});
}

void AudioRecorder::updateMeters() {
    if (!meteringEnabled_) return;
    const int64_t now = recording_ ? framesDue() : 0;
    // At 8000 Hz the window is 800 frames: with 2000 due it covers 1200 to 1999, with 500 due it
    // starts at 0. When nothing is being recorded it is empty.
    const int64_t from = std::max<int64_t>(0, now - std::llround(kMeterWindowSeconds * settings_.sampleRate));
    const std::vector<int16_t> window = samples(from, now);
    averagePower_ = pcm::averagePowerDecibels(window.data(), window.size());
}

double AudioRecorder::averagePowerForChannel(int channel) const {
    return channel == 0 ? averagePower_ : -160;
}

}  // namespace device
