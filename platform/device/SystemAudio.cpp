/*
 * Plays and records 16-bit sound through SDL, with streams sharing one output and one capture
 * device. joinDevice adds a stream and opens the device when none is open; SDL then calls mixInto
 * or captureFrom on its own threads. Appended samples wait in a stream's source until mixInto
 * resamples and sums them, and captured ones wait in pending until take. One mutex guards these
 * lists and buffers, and devices are opened and closed outside it because the callbacks lock it
 * too. An unused output closes after a delay, capture as soon as its last stream stops.
 */
#include "platform/device/SystemAudio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/base/Queue.h"
#include "platform/base/Settings.h"
#include "platform/device/AudioSession.h"

namespace device {
namespace {

// Atomic because it is read and set without the state's mutex.
std::atomic<AudioBackend> gDefaultBackend{AudioBackend::StandIn};

// Samples of the output device's buffer: about 21 ms at kOutputRate.
constexpr Uint16 kOutputBufferSamples = 1024;
// A small buffer delivers captured sound soon: 256 samples last 16 ms at 16000 Hz.
constexpr Uint16 kCaptureBufferSamples = 256;
// Played source samples a stream keeps before dropping them.
constexpr size_t kKeptPlayedSamples = 4096;

// Averages interleaved channels: stereo {100, 300, -50, 50} becomes {200, 0}. An incomplete frame
// at the end is dropped by the division.
std::vector<int16_t> mixedDown(const std::vector<int16_t>& samples, int channels) {
    if (channels <= 1) return samples;
    std::vector<int16_t> mono(samples.size() / static_cast<size_t>(channels));
    for (size_t frame = 0; frame < mono.size(); ++frame) {
        // 32 bits wide, since two loud 16-bit samples can already overflow their own type.
        int32_t sum = 0;
        for (int c = 0; c < channels; ++c) sum += samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(c)];
        mono[frame] = static_cast<int16_t>(sum / channels);
    }
    return mono;
}

// The default output or input, mono 16-bit at the rate, running; 0 (said on stderr) when it
// does not open. SDL converts whatever the device really takes.
SDL_AudioDeviceID openDevice(bool capture, int rate, Uint16 samples, SDL_AudioCallback callback, void* userdata) {
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = samples;
    want.callback = callback;
    want.userdata = userdata;
    SDL_AudioSpec have{};
    // The final 0 allows no deviation from want, so the callbacks can rely on mono 16-bit samples
    // at the requested rate and have need not be checked.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &want, &have, 0);
    if (!device) {
        std::fprintf(stderr, "audio: the %s does not open (%s)\n", capture ? "input" : "output", SDL_GetError());
        return 0;
    }
    // SDL opens devices paused. From here on the callback may run, even before the caller has
    // stored the device's id.
    SDL_PauseAudioDevice(device, 0);
    return device;
}

}  // namespace

// The setting wins over the default, and a value other than the two known ones leaves the default
// in force.
AudioBackend audioBackend() {
    const std::string chosen = base::Settings::string("device.audio");
    AudioBackend wanted = gDefaultBackend.load();
    if (chosen == "system") wanted = AudioBackend::System;
    if (chosen == "stand-in") wanted = AudioBackend::StandIn;
    // isUsable() starts SDL's audio on its first call, so it is asked only when the system backend
    // is wanted.
    if (wanted == AudioBackend::System && !SystemAudio::shared().isUsable()) return AudioBackend::StandIn;
    return wanted;
}

void setDefaultAudioBackend(AudioBackend backend) {
    gDefaultBackend = backend;
}

std::vector<int16_t> resampleLinear(const std::vector<int16_t>& samples, double from, double to) {
    // Without a usable pair of rates the samples come back unchanged. The empty test also protects
    // size() - 1 below.
    if (samples.empty() || from <= 0 || to <= 0 || from == to) return samples;
    // Counts the output positions that fall on or before the last input sample. Five samples from
    // 8000 to 16000 give 4 * 2 + 1 = 9, the ninth landing exactly on the fifth input.
    const auto count = static_cast<size_t>(std::floor(double(samples.size() - 1) * to / from)) + 1;
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i) {
        // Computed from i each time, so rounding errors do not add up. {0, 100} from 8000 to 16000
        // is read at 0, 0.5 and 1 and gives {0, 50, 100}.
        const double at = double(i) * from / to;
        const auto k = static_cast<size_t>(at);
        const double f = at - double(k);
        const double a = samples[k];
        // The last sample has no right neighbour and stands in for it.
        const double b = k + 1 < samples.size() ? samples[k + 1] : a;
        out[i] = static_cast<int16_t>(std::lround(a + (b - a) * f));
    }
    return out;
}

// --- Output

struct SystemAudio::State {
    std::mutex mutex;
    // Set by the first isUsable(), whose outcome stays in usable, so a failed start is not tried
    // again.
    bool asked = false;
    bool usable = false;
    std::string driver;
    SDL_AudioDeviceID output = 0;
    SDL_AudioDeviceID capture = 0;
    // The rate the capture device was opened at; streams wanting another are resampled from it.
    int captureRate = 0;
    struct Output;
    struct Capture;
    std::vector<std::shared_ptr<Output>> outputs;    // guarded by mutex
    std::vector<std::shared_ptr<Capture>> captures;  // guarded by mutex
    uint64_t idleGeneration = 0;                     // bumped whenever a stream starts

    static void mixInto(void* userdata, Uint8* bytes, int length);
    static void captureFrom(void* userdata, Uint8* bytes, int length);
    void scheduleIdleClose();
    // Joins the device (join runs under the lock) when it is open; else opens it and keeps it,
    // unless another stream opened it meanwhile. False when it does not open.
    bool joinDevice(SDL_AudioDeviceID State::*device, const std::function<SDL_AudioDeviceID()>& open,
                    const std::function<void(State&, bool opened)>& join);
};

struct SystemAudio::State::Output : SystemAudio::OutputStream {
    // Weak because the state's list owns the streams; a strong pointer back would keep both alive
    // forever.
    std::weak_ptr<State> state;
    double rate = 0;
    int channels = 1;
    // Guarded by the state's mutex.
    std::vector<int16_t> source;  // mono, at rate, from source sample `trimmed` on
    int64_t trimmed = 0;          // samples played and dropped from the front of source
    int64_t produced = 0;         // output samples made of it
    // finished lets the mixer play the tail without waiting for more samples. done means the
    // stream has left the mix, after which append, finish and stop have no effect.
    bool finished = false;
    bool done = false;
    float volume = 1.0f;
    std::function<void()> played;

    // The source position of output sample n.
    [[nodiscard]] double sourceAt(int64_t n) const { return double(n) * rate / kOutputRate; }

    void append(const std::vector<int16_t>& samples) override {
        auto held = state.lock();
        if (!held) return;
        // Mixed down before locking, so that the audio thread waits as little as possible.
        const auto mono = mixedDown(samples, channels);
        std::lock_guard lock(held->mutex);
        if (done) return;
        source.insert(source.end(), mono.begin(), mono.end());
    }
    void finish(std::function<void()> whenPlayed) override {
        auto held = state.lock();
        if (!held) return;
        std::lock_guard lock(held->mutex);
        if (done) return;
        finished = true;
        // Called later by way of mixInto, even for a stream without samples, which ends at the
        // next callback.
        played = std::move(whenPlayed);
    }
    [[nodiscard]] int64_t playedFrames() const override {
        auto held = state.lock();
        if (!held) return 0;
        std::lock_guard lock(held->mutex);
        // The next position can lie past the last sample, so the count is capped. With a step of 2
        // and 5 samples, 3 outputs are made from positions 0, 2 and 4; the next would be 6, but 5
        // is reported. Samples still in the device's buffer count as played.
        return std::min<int64_t>(static_cast<int64_t>(std::floor(sourceAt(produced))),
                                 trimmed + static_cast<int64_t>(source.size()));
    }
    void setVolume(float value) override {
        auto held = state.lock();
        if (!held) return;
        std::lock_guard lock(held->mutex);
        volume = std::clamp(value, 0.0f, 1.0f);
    }
    void stop() override {
        auto held = state.lock();
        if (!held) return;
        {
            std::lock_guard lock(held->mutex);
            if (done) return;
            done = true;
            // A stream stopped before its end does not report that it has played.
            played = nullptr;
            std::erase_if(held->outputs, [this](const auto& o) { return o.get() == this; });
        }
        // Outside the block above, because scheduleIdleClose locks the same mutex.
        held->scheduleIdleClose();
    }
};

void SystemAudio::State::mixInto(void* userdata, Uint8* bytes, int length) {
    auto* state = static_cast<State*>(userdata);
    const size_t count = static_cast<size_t>(length) / sizeof(int16_t);
    // Summed in 32 bits and clamped only at the end, so streams may exceed the 16-bit range in
    // between.
    std::vector<int32_t> mix(count, 0);
    std::vector<std::function<void()>> ended;
    {
        std::lock_guard lock(state->mutex);
        for (auto& stream : state->outputs) {
            const size_t size = stream->source.size();
            for (size_t i = 0; i < count; ++i) {
                // The position within what is left of source. At half the output rate, with
                // produced at 3 and nothing trimmed, it is 1.5: halfway between source[1] and
                // source[2].
                const double at = stream->sourceAt(stream->produced) - double(stream->trimmed);
                const auto k = static_cast<size_t>(at);
                const double f = at - double(k);
                // A position between two samples waits for the second one unless the stream is
                // finished, when the last sample is held. Stopping here leaves silence in the rest
                // of the buffer and produced unchanged, so the stream resumes at the same place
                // once more is appended.
                if (k >= size || (f > 0 && k + 1 >= size && !stream->finished)) break;  // not there yet
                const double a = stream->source[k];
                const double b = k + 1 < size ? stream->source[k + 1] : a;
                mix[i] += static_cast<int32_t>(std::lround((a + (b - a) * f) * stream->volume));
                ++stream->produced;
            }
            const double reached = stream->sourceAt(stream->produced) - double(stream->trimmed);
            if (stream->finished && reached >= double(size)) {
                stream->done = true;
                // Only collected here: calling it under the mutex would deadlock as soon as it
                // touched a stream.
                ended.push_back(std::move(stream->played));
            } else if (reached > double(kKeptPlayedSamples) * 2) {
                // A call's far side streams for as long as the call lasts: keep only what the
                // interpolation still needs.
                const auto drop = static_cast<size_t>(reached) - kKeptPlayedSamples;
                // At a position of 9000, 9000 - 4096 = 4904 samples go. trimmed grows by the same
                // number, so the absolute position stays put. Waiting for twice the kept amount
                // makes this costly move happen now and then, not in each callback.
                stream->source.erase(stream->source.begin(), stream->source.begin() + static_cast<std::ptrdiff_t>(drop));
                stream->trimmed += static_cast<int64_t>(drop);
            }
        }
        // Removed after the loop, since erasing inside it would invalidate the iteration.
        std::erase_if(state->outputs, [](const auto& o) { return o->done; });
    }
    // The streams go on while the session's category silences them, as they would on the phone.
    const bool heard = AudioSession::sharedInstance().categoryLetsSoundsPlay();
    auto* out = reinterpret_cast<int16_t*>(bytes);
    // The whole buffer has to be written, as SDL plays whatever it holds. Clamping turns a sum of
    // 40000 into 32767 instead of letting it wrap to a negative value.
    for (size_t i = 0; i < count; ++i)
        out[i] = heard ? static_cast<int16_t>(std::clamp(mix[i], -32768, 32767)) : int16_t{0};
    if (ended.empty()) return;
    // What was mixed now still waits in the device's buffer: report it once that has played.
    const double buffered = double(count) / kOutputRate;
    // Runs on the main queue without the lock, so the callbacks are free to open, feed or stop
    // streams.
    base::mainQueue().asyncAfter(buffered, [ended = std::move(ended)] {
        for (const auto& played : ended)
            if (played) played();
        // The idle wait begins after the callbacks, which may have started the next sound.
        SystemAudio::shared().state_->scheduleIdleClose();
    });
}

void SystemAudio::State::scheduleIdleClose() {
    uint64_t generation = 0;
    {
        std::lock_guard lock(mutex);
        // Remembers which stream was the latest. If it is 5 now and another stream starts, it
        // becomes 6 and this close is dropped; the end of that stream schedules its own.
        generation = idleGeneration;
    }
    base::mainQueue().asyncAfter(kIdleSeconds, [generation] {
        auto& audio = SystemAudio::shared();
        {
            std::lock_guard lock(audio.state_->mutex);
            if (audio.state_->idleGeneration != generation) return;  // something played since
        }
        // Called with the lock released, since closeIdleOutput takes it again and checks for
        // itself that no stream is left.
        audio.closeIdleOutput();
    });
}

// --- Capture

struct SystemAudio::State::Capture : SystemAudio::CaptureStream {
    // Weak for the same reason as in Output: the state's list holds the stream.
    std::weak_ptr<State> state;
    int rate = 0;
    // Guarded by the state's mutex.
    std::vector<int16_t> pending;
    // The total in the stream's own rate; take() empties pending but does not lower this.
    int64_t captured = 0;
    bool stopped = false;

    std::vector<int16_t> take() override {
        auto held = state.lock();
        if (!held) return {};
        std::lock_guard lock(held->mutex);
        std::vector<int16_t> taken;
        // Swapping hands the samples over without copying them under the lock and leaves pending
        // empty for the next callback.
        taken.swap(pending);
        return taken;
    }
    [[nodiscard]] int64_t capturedFrames() const override {
        auto held = state.lock();
        if (!held) return 0;
        std::lock_guard lock(held->mutex);
        return captured;
    }
    void stop() override {
        auto held = state.lock();
        if (!held) return;
        SDL_AudioDeviceID closing = 0;
        {
            std::lock_guard lock(held->mutex);
            if (stopped) return;
            // pending is left alone, so take() still returns what was captured before the stop.
            stopped = true;
            std::erase_if(held->captures, [this](const auto& c) { return c.get() == this; });
            // The last stream takes the id out, leaving 0, so a later openCapture opens a new
            // device.
            if (held->captures.empty()) std::swap(closing, held->capture);
        }
        // Closing waits for the capture thread, which may wait for the mutex: never under it.
        if (closing) SDL_CloseAudioDevice(closing);
    }
};

void SystemAudio::State::captureFrom(void* userdata, Uint8* bytes, int length) {
    auto* state = static_cast<State*>(userdata);
    const auto* in = reinterpret_cast<const int16_t*>(bytes);
    // Copied out of SDL's buffer, which is valid only during this call, before the lock is taken.
    const std::vector<int16_t> samples(in, in + static_cast<size_t>(length) / sizeof(int16_t));
    std::lock_guard lock(state->mutex);
    for (auto& capture : state->captures) {
        // Streams at the device's rate get the samples as they are; for others each buffer is
        // converted on its own.
        const auto converted = capture->rate == state->captureRate
                                   ? samples
                                   : resampleLinear(samples, state->captureRate, capture->rate);
        capture->pending.insert(capture->pending.end(), converted.begin(), converted.end());
        // Counted after the conversion, so the total is in the stream's frames and not the
        // device's.
        capture->captured += static_cast<int64_t>(converted.size());
    }
}

// --- The devices

SystemAudio& SystemAudio::shared() {
    static SystemAudio* instance = new SystemAudio;  // outlives every thread that plays
    return *instance;
}

// Shared so that streams can hold it weakly and notice when it is gone.
SystemAudio::SystemAudio() : state_(std::make_shared<State>()) {}
SystemAudio::~SystemAudio() = default;

bool SystemAudio::isUsable() {
    std::lock_guard lock(state_->mutex);
    if (state_->asked) return state_->usable;
    // Set before trying, so the failure returns below also settle the answer for good.
    state_->asked = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "audio: no sound device (%s); sounds go to the stand-in\n", SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    state_->driver = driver ? driver : "";
    // SDL's dummy driver discards what is played, so it counts as having no device. The subsystem
    // was started and must be quit again.
    if (state_->driver.empty() || state_->driver == "dummy") {
        std::fprintf(stderr, "audio: no sound device (driver \"%s\"); sounds go to the stand-in\n",
                     state_->driver.c_str());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    state_->usable = true;
    // The devices' threads end, and SDL's audio lets go of what it holds, before the process.
    std::atexit([] { SystemAudio::shared().shutDown(); });
    return true;
}

void SystemAudio::shutDown() {
    SDL_AudioDeviceID output = 0, capture = 0;
    {
        std::lock_guard lock(state_->mutex);
        // Makes a second call harmless. asked stays true, so isUsable() answers false from here on
        // and no new stream can open.
        if (!state_->usable) return;
        state_->usable = false;
        // A callback still running after this finds no streams and mixes silence.
        state_->outputs.clear();
        state_->captures.clear();
        std::swap(output, state_->output);
        std::swap(capture, state_->capture);
    }
    // Closing waits for a running callback, which may need the mutex, so the ids are taken out
    // under the lock and closed here.
    if (output) SDL_CloseAudioDevice(output);
    if (capture) SDL_CloseAudioDevice(capture);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SystemAudio::driverName() {
    if (!isUsable()) return {};
    // Locked only after isUsable() has returned, as that call locks the same mutex.
    std::lock_guard lock(state_->mutex);
    return state_->driver;
}

std::shared_ptr<SystemAudio::OutputStream> SystemAudio::openOutput(double sampleRate, int channels) {
    if (!isUsable() || sampleRate <= 0 || channels <= 0) return nullptr;
    auto stream = std::make_shared<State::Output>();
    stream->state = state_;
    stream->rate = sampleRate;
    stream->channels = channels;
    // The callback gets the raw state pointer, which stays valid because the shared instance is
    // never deleted. The last function runs under the lock, so the idle closer sees the new stream
    // and the new generation together.
    const bool joined = state_->joinDevice(
        &State::output,
        [state = state_.get()] {
            return openDevice(false, kOutputRate, kOutputBufferSamples, &State::mixInto, state);
        },
        [&](State& state, bool) {
            state.outputs.push_back(stream);
            ++state.idleGeneration;
        });
    // When the device does not open, the stream was never listed and is simply released.
    return joined ? stream : nullptr;
}

void SystemAudio::closeIdleOutput() {
    SDL_AudioDeviceID closing = 0;
    {
        std::lock_guard lock(state_->mutex);
        // A stream that joined in the meantime keeps the device open.
        if (!state_->outputs.empty()) return;
        // Zeroed before closing, so that an openOutput arriving now opens a new device instead of
        // joining one about to go.
        std::swap(closing, state_->output);
    }
    if (closing) SDL_CloseAudioDevice(closing);
}

bool SystemAudio::isOutputOpen() const {
    std::lock_guard lock(state_->mutex);
    return state_->output != 0;
}

bool SystemAudio::isCaptureOpen() const {
    std::lock_guard lock(state_->mutex);
    return state_->capture != 0;
}

std::shared_ptr<SystemAudio::CaptureStream> SystemAudio::openCapture(int sampleRate) {
    if (!isUsable() || sampleRate <= 0) return nullptr;
    auto stream = std::make_shared<State::Capture>();
    stream->state = state_;
    stream->rate = sampleRate;
    const bool joined = state_->joinDevice(
        &State::capture,
        [sampleRate, state = state_.get()] {
            return openDevice(true, sampleRate, kCaptureBufferSamples, &State::captureFrom, state);
        },
        [&](State& state, bool opened) {
            // Only the stream that opened the device sets its rate. If the first asks for 16000
            // and a second for 8000, the device stays at 16000 and the second is resampled.
            if (opened) state.captureRate = sampleRate;
            state.captures.push_back(stream);
        });
    return joined ? stream : nullptr;
}

bool SystemAudio::State::joinDevice(SDL_AudioDeviceID State::*device,
                                    const std::function<SDL_AudioDeviceID()>& open,
                                    const std::function<void(State&, bool opened)>& join) {
    // Goes round again after losing a race. Should the other stream's device have closed by then,
    // this one opens its own.
    for (;;) {
        {
            std::lock_guard lock(mutex);
            // Check and join share one lock, so the device cannot be withdrawn between them.
            if (this->*device) {
                join(*this, false);
                return true;
            }
        }
        // Opening starts the device, whose callback takes our lock under SDL's own: never
        // under ours.
        const SDL_AudioDeviceID opened = open();
        if (!opened) return false;
        {
            std::lock_guard lock(mutex);
            // Checked again because the lock was free while the device opened.
            if (!(this->*device)) {
                // The id and the stream are stored in one step. Callbacks that ran before this
                // found no stream to serve.
                this->*device = opened;
                join(*this, true);
                return true;
            }
        }
        // Another stream opened it meanwhile: this one joins that.
        SDL_CloseAudioDevice(opened);
    }
}

}  // namespace device
