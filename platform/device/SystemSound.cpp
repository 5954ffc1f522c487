#include "platform/device/SystemSound.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/device/PcmFiles.h"
#include "platform/device/SystemAudio.h"

namespace device {
namespace {

// Ids of created sounds start above the system's own (4095 and below).
constexpr SystemSoundID kFirstCreatedID = 4096;

struct CreatedSound {
    std::string file;
    double duration = 0;
    // Its samples, read once when it was made: a message sound plays at every message.
    std::shared_ptr<const pcm::Clip> clip;
};

struct SoundState {
    std::mutex mutex;
    std::vector<PlayedSystemSound> played;
    std::map<SystemSoundID, CreatedSound> created;
    SystemSoundID nextID = kFirstCreatedID;
};

SoundState& soundState() {
    static SoundState* instance = [] {
        auto* created = new SoundState;
        base::registerReset([created] {
            std::lock_guard lock(created->mutex);
            created->played.clear();
            created->created.clear();
            created->nextID = kFirstCreatedID;
        });
        return created;
    }();
    return *instance;
}

// Records the sound and gives how long it lasts; nullopt for an id that names no sound.
std::optional<double> record(SystemSoundID id) {
    SoundState& s = soundState();
    std::lock_guard lock(s.mutex);
    CreatedSound sound;
    if (id >= kFirstCreatedID) {
        auto it = s.created.find(id);
        if (it == s.created.end()) return std::nullopt;
        sound = it->second;
    }
    s.played.push_back({id, base::Clock::now(), std::move(sound.file)});
    return sound.duration;
}

// The PCM of a CAF or RIFF WAVE file; nullopt for anything else.
std::optional<pcm::Clip> readSoundFile(const std::string& path) {
    if (path.empty() || base::files::isDirectory(path)) return std::nullopt;
    auto contents = base::files::read(path);
    return contents ? pcm::read(*contents) : std::nullopt;
}

// The sound of a created id; null for the system's own and unknown ids.
std::shared_ptr<const pcm::Clip> createdSoundClip(SystemSoundID id) {
    SoundState& s = soundState();
    std::lock_guard lock(s.mutex);
    auto it = s.created.find(id);
    return it == s.created.end() ? nullptr : it->second.clip;
}

constexpr double kBuiltInSoundRate = 16000;

// One tone of a built-in sound: a sine of `hz` for `seconds`, faded in over 4 ms and out
// with an exponential decay, so that it neither clicks nor rings on.
void appendBuiltInTone(std::vector<int16_t>& samples, double hz, double seconds, double amplitude) {
    const auto count = static_cast<size_t>(seconds * kBuiltInSoundRate);
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kBuiltInSoundRate;
        const double envelope = std::min(1.0, t / 0.004) * std::exp(-4.0 * t / seconds);
        samples.push_back(static_cast<int16_t>(
            std::lround(amplitude * envelope * std::sin(2 * std::numbers::pi * hz * t))));
    }
}

// Made once: a new-message sound plays at every message.
std::shared_ptr<const pcm::Clip> builtInSoundClip(SystemSoundID id) {
    static const auto newMessage = [] {
        auto clip = std::make_shared<pcm::Clip>(pcm::Clip{kBuiltInSoundRate, 1, {}, false});
        // Three rising notes.
        for (const double hz : {1318.5, 1661.2, 1975.5}) {
            appendBuiltInTone(clip->samples, hz, 0.09, 9000);
            clip->samples.insert(clip->samples.end(), static_cast<size_t>(0.02 * kBuiltInSoundRate), 0);
        }
        return std::shared_ptr<const pcm::Clip>(clip);
    }();
    static const auto scanned = [] {
        auto clip = std::make_shared<pcm::Clip>(pcm::Clip{kBuiltInSoundRate, 1, {}, false});
        appendBuiltInTone(clip->samples, 2093.0, 0.06, 10000);
        return std::shared_ptr<const pcm::Clip>(clip);
    }();
    switch (id) {
        case kSystemSoundNewMessage:
            return newMessage;
        case kSystemSoundScanned:
            return scanned;
        default:
            return nullptr;
    }
}

// On the system audio backend a created sound, or a built-in one, plays through the machine's
// output: true when it does, and `played` runs once the device has played it.
bool playOnDevice(SystemSoundID id, std::function<void()> played) {
    if (audioBackend() != AudioBackend::System) return false;
    const auto clip = id >= kFirstCreatedID ? createdSoundClip(id) : builtInSoundClip(id);
    if (!clip) return false;
    auto stream = SystemAudio::shared().openOutput(clip->sampleRate, clip->channels);
    if (!stream) return false;
    stream->append(clip->samples);
    stream->finish(std::move(played));
    return true;
}

}  // namespace

void SystemSound::playSystemSound(SystemSoundID id) {
    if (record(id)) playOnDevice(id, nullptr);
}

void SystemSound::vibrate() {
    playSystemSound(kSystemSoundVibrate);
}

std::optional<double> SystemSound::soundFileDuration(const std::string& path) {
    auto clip = readSoundFile(path);
    if (!clip) return std::nullopt;
    return clip->duration();
}

std::optional<SystemSoundID> SystemSound::createSystemSound(const std::string& path) {
    auto clip = readSoundFile(path);
    if (!clip) return std::nullopt;
    SoundState& s = soundState();
    std::lock_guard lock(s.mutex);
    const SystemSoundID id = s.nextID++;
    const double duration = clip->duration();
    s.created[id] = {path, duration, std::make_shared<const pcm::Clip>(std::move(*clip))};
    return id;
}

void SystemSound::playSystemSoundWithCompletion(SystemSoundID id, std::function<void()> completion) {
    auto duration = record(id);
    if (!duration) return;
    if (playOnDevice(id, completion)) return;
    if (completion) base::mainQueue().asyncAfter(*duration, std::move(completion));
}

bool SystemSound::disposeSystemSound(SystemSoundID id) {
    SoundState& s = soundState();
    std::lock_guard lock(s.mutex);
    return s.created.erase(id) > 0;
}

std::optional<pcm::Clip> SystemSound::systemSoundClip(SystemSoundID id) {
    const auto clip = id < kFirstCreatedID ? builtInSoundClip(id) : nullptr;
    if (!clip) return std::nullopt;
    return *clip;
}

std::vector<PlayedSystemSound> SystemSound::playedSounds() {
    SoundState& s = soundState();
    std::lock_guard lock(s.mutex);
    return s.played;
}

std::vector<SystemSoundID> SystemSound::playedSoundIDs() {
    std::vector<SystemSoundID> ids;
    for (const PlayedSystemSound& sound : playedSounds()) ids.push_back(sound.id);
    return ids;
}

}  // namespace device
