#include "platform/device/SystemSound.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"

namespace device {
namespace {

// Ids of created sounds start above the system's own (4095 and below).
constexpr SystemSoundID kFirstCreatedID = 4096;

struct State {
    std::mutex mutex;
    std::vector<PlayedSystemSound> played;
    std::map<SystemSoundID, std::string> created;
    SystemSoundID nextID = kFirstCreatedID;
};

State& state() {
    static State* instance = [] {
        auto* created = new State;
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

bool isReadableFile(const std::string& path) {
    if (path.empty() || base::files::isDirectory(path)) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Records the sound; false for an id that names no sound.
bool record(SystemSoundID id) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::string file;
    if (id >= kFirstCreatedID) {
        auto it = s.created.find(id);
        if (it == s.created.end()) return false;
        file = it->second;
    }
    s.played.push_back({id, base::Clock::now(), std::move(file)});
    return true;
}

}  // namespace

void SystemSound::playSystemSound(SystemSoundID id) {
    (void)record(id);
}

void SystemSound::vibrate() {
    playSystemSound(kSystemSoundVibrate);
}

std::optional<SystemSoundID> SystemSound::createSystemSound(const std::string& path) {
    if (!isReadableFile(path)) return std::nullopt;
    State& s = state();
    std::lock_guard lock(s.mutex);
    const SystemSoundID id = s.nextID++;
    s.created[id] = path;
    return id;
}

void SystemSound::playSystemSoundWithCompletion(SystemSoundID id, std::function<void()> completion) {
    if (!record(id) || !completion) return;
    base::mainQueue().async(std::move(completion));
}

bool SystemSound::disposeSystemSound(SystemSoundID id) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.created.erase(id) > 0;
}

std::vector<PlayedSystemSound> SystemSound::playedSounds() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.played;
}

std::vector<SystemSoundID> SystemSound::playedSoundIDs() {
    std::vector<SystemSoundID> ids;
    for (const PlayedSystemSound& sound : playedSounds()) ids.push_back(sound.id);
    return ids;
}

}  // namespace device
