/*
 * Plays decoded clips through the machine's output or, on the clock route, copies their samples
 * into a process-wide log as time passes. On the clock route a repeating timer calls emitUpTo()
 * with the frames due and a one-shot timer calls reachEnd(). Both routes end alike: a clip cut
 * short reports a decode error, remaining loops start another pass, and otherwise the delegate
 * hears of the finish. The callbacks hold the player weakly, so it must be owned by a shared_ptr
 * before play() for them to have any effect.
 */
#include "platform/device/AudioPlayer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/base/Clock.h"
#include "platform/base/Elapsed.h"
#include "platform/base/Files.h"
#include "platform/base/Reset.h"
#include "platform/base/Timer.h"
#include "platform/device/Mp3Files.h"

namespace device {
namespace {

constexpr double kBlockSeconds = 0.1;
constexpr int kUnreadableData = 1954115647;  // 'typ?'
constexpr int kDataCutShort = 1;

struct Output {
    std::mutex mutex;
    std::vector<PlayedAudio> played;  // guarded by mutex
};

Output& output() {
    // Not deleted, so the pointer held by the reset callback stays valid.
    static Output* instance = [] {
        auto* created = new Output;
        base::registerReset([created] {
            std::lock_guard lock(created->mutex);
            created->played.clear();
        });
        return created;
    }();
    return *instance;
}

int16_t scaled(int16_t sample, float volume) {
    if (volume == 1.0f) return sample;
    // Limiting the volume to 0..1 keeps the product within int16_t, so the cast below loses
    // nothing. A sample of -3 at 0.5 gives -1.5, which lround takes away from zero to -2.
    const double value = std::lround(static_cast<double>(sample) * std::clamp(volume, 0.0f, 1.0f));
    return static_cast<int16_t>(value);
}

}  // namespace

std::shared_ptr<AudioPlayer> AudioPlayer::createWithData(const std::string& data, AudioSessionError* error) {
    std::string why;
    // The content, not a file name, chooses the decoder.
    std::optional<pcm::Clip> clip = mp3::looksLikeMp3(data) ? mp3::read(data, &why) : pcm::read(data, &why);
    if (!clip) {
        if (error) *error = {kUnreadableData, why};
        return nullptr;
    }
    return std::make_shared<AudioPlayer>(std::move(*clip));
}

std::shared_ptr<AudioPlayer> AudioPlayer::createWithContentsOfFile(const std::string& path,
                                                                   AudioSessionError* error) {
    const std::optional<std::string> data = base::files::read(path);
    if (!data) {
        if (error) *error = {-43, "cannot read " + path};
        return nullptr;
    }
    return createWithData(*data, error);
}

AudioPlayer::AudioPlayer(pcm::Clip clip) : clip_(std::move(clip)) {}

void AudioPlayer::setVolume(float volume) {
    volume_ = volume;
    // The clock route needs nothing more, since emitUpTo() reads volume_ as it copies.
    if (deviceStream_) deviceStream_->setVolume(volume);
}

AudioPlayer::~AudioPlayer() {
    if (blockTimer_) blockTimer_->invalidate();
    if (endTimer_) endTimer_->invalidate();
    if (deviceStream_) deviceStream_->stop();
}

bool AudioPlayer::play() {
    if (playing_) return true;
    const auto total = static_cast<int64_t>(clip_.frames());
    // An empty clip that was cut short still plays: its end timer is set for 0 seconds and leads
    // to the decode error.
    if (total == 0 && !clip_.cutShort) return false;
    // When the device does not open, the clock route below takes over.
    if (audioBackend() == AudioBackend::System && playOnDevice()) return true;
    // emitted_ at 0 marks a new pass, which gets its own entry for emitUpTo() to append to.
    if (emitted_ == 0) {
        loopsLeft_ = numberOfLoops_;
        std::lock_guard lock(output().mutex);
        output().played.push_back({clip_.sampleRate, clip_.channels, {}});
    }
    playing_ = true;
    // Set back by the frames already emitted, so that currentTime() carries on from them: 22050
    // frames at 44100 Hz put the start 0.5 seconds into the past.
    startUptime_ = base::Clock::uptime() - static_cast<double>(emitted_) / clip_.sampleRate;
    std::weak_ptr<AudioPlayer> weak = weak_from_this();
    blockTimer_ = base::Timer::scheduled(kBlockSeconds, true, [weak](base::Timer&) {
        if (auto self = weak.lock(); self && self->playing_) self->emitUpTo(self->framesDue());
    });
    endTimer_ = base::Timer::scheduled(static_cast<double>(total - emitted_) / clip_.sampleRate, false,
                                       [weak](base::Timer&) {
                                           if (auto self = weak.lock(); self && self->playing_)
                                               self->reachEnd();
                                       });
    return true;
}

bool AudioPlayer::playOnDevice() {
    auto stream = SystemAudio::shared().openOutput(clip_.sampleRate, clip_.channels);
    if (!stream) return false;
    loopsLeft_ = numberOfLoops_;
    playing_ = true;
    emitted_ = 0;
    deviceStream_ = stream;
    stream->setVolume(volume_);
    stream->append(clip_.samples);
    std::weak_ptr<AudioPlayer> weak = weak_from_this();
    stream->finish([weak, stream] {
        // The comparison ignores a callback from a stream that stop() has dropped or a later
        // play() has replaced.
        if (auto self = weak.lock(); self && self->deviceStream_ == stream) self->deviceFinished();
    });
    return true;
}

bool AudioPlayer::reportedCutShort() {
    if (!clip_.cutShort) return false;
    if (auto delegate = delegate_.lock())
        delegate->audioPlayerDecodeErrorDidOccur(*this, {kDataCutShort, "the data ends before its chunk does"});
    return true;
}

void AudioPlayer::deviceFinished() {
    deviceStream_.reset();
    playing_ = false;
    // Checked before the loops, so a clip cut short is not repeated.
    if (reportedCutShort()) return;
    if (loopsLeft_ != 0) {
        // Worked out before playOnDevice(), which sets loopsLeft_ back to numberOfLoops_. With 2
        // loops the ends of the three passes see 2, 1 and 0; a negative count stays as it is and
        // repeats until stop().
        const int left = loopsLeft_ > 0 ? loopsLeft_ - 1 : loopsLeft_;
        if (playOnDevice()) {
            loopsLeft_ = left;
            return;
        }
    }
    if (auto delegate = delegate_.lock()) delegate->audioPlayerDidFinishPlaying(*this, true);
}

void AudioPlayer::stop() {
    if (deviceStream_) {
        deviceStream_->stop();
        deviceStream_.reset();
        playing_ = false;
        emitted_ = 0;
        return;
    }
    if (blockTimer_) blockTimer_->invalidate();
    if (endTimer_) endTimer_->invalidate();
    // Has to come before playing_ is cleared, because currentTime() follows the clock only while
    // it is set.
    if (playing_) emitUpTo(framesDue());
    playing_ = false;
    emitted_ = 0;
}

double AudioPlayer::currentTime() const {
    if (deviceStream_) return static_cast<double>(deviceStream_->playedFrames()) / clip_.sampleRate;
    if (!playing_) return static_cast<double>(emitted_) / clip_.sampleRate;
    // Capped because the clock can pass the end of the clip before the end timer fires.
    return std::min(base::elapsedSeconds(startUptime_, base::Clock::uptime()), duration());
}

int64_t AudioPlayer::framesDue() const {
    return std::min<int64_t>(std::llround(currentTime() * clip_.sampleRate),
                             static_cast<int64_t>(clip_.frames()));
}

void AudioPlayer::emitUpTo(int64_t frames) {
    // Frames already sent are not sent again, so the block timer, stop() and reachEnd() can
    // overlap without doubling samples.
    if (frames <= emitted_) return;
    const auto channels = static_cast<size_t>(clip_.channels);
    std::lock_guard lock(output().mutex);
    std::vector<int16_t>& into = output().played.back().samples;
    // Frame numbers become indexes of interleaved samples: in stereo, going from 100 to 200 frames
    // copies samples 200 to 399.
    for (auto i = static_cast<size_t>(emitted_) * channels; i < static_cast<size_t>(frames) * channels; ++i)
        into.push_back(scaled(clip_.samples[i], volume_));
    emitted_ = frames;
}

void AudioPlayer::reachEnd() {
    // Sends the whole rest whatever the clock says, so the pass is complete.
    emitUpTo(static_cast<int64_t>(clip_.frames()));
    blockTimer_->invalidate();
    playing_ = false;
    // Back to 0 so that play() opens a new pass.
    emitted_ = 0;
    if (reportedCutShort()) return;
    if (loopsLeft_ != 0) {
        if (loopsLeft_ > 0) --loopsLeft_;
        // Kept aside because play() sets loopsLeft_ back to numberOfLoops_; without restoring it
        // the loops would not run out.
        const int left = loopsLeft_;
        play();
        loopsLeft_ = left;
        return;
    }
    if (auto delegate = delegate_.lock()) delegate->audioPlayerDidFinishPlaying(*this, true);
}

std::vector<PlayedAudio> AudioOutput::played() {
    std::lock_guard lock(output().mutex);
    return output().played;
}

std::vector<int16_t> AudioOutput::samples() {
    std::vector<int16_t> all;
    // played() locks and returns a copy. Holding the lock here as well would lock the same
    // non-recursive mutex twice.
    for (const PlayedAudio& pass : played()) all.insert(all.end(), pass.samples.begin(), pass.samples.end());
    return all;
}

void AudioOutput::clear() {
    std::lock_guard lock(output().mutex);
    output().played.clear();
}

}  // namespace device
