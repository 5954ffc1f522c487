#include "platform/device/SystemSound.h"

#include <map>
#include <memory>
#include <mutex>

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

// On the system audio backend a created sound plays through the machine's output: true when
// it does, and `played` runs once the device has played it.
bool playOnDevice(SystemSoundID id, std::function<void()> played) {
    if (audioBackend() != AudioBackend::System) return false;
    const auto clip = createdSoundClip(id);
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
