#include "platform/device/SystemSound.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>
#include <mutex>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"

namespace device {
namespace {

// Ids of created sounds start above the system's own (4095 and below).
constexpr SystemSoundID kFirstCreatedID = 4096;

struct CreatedSound {
    std::string file;
    double duration = 0;
};

struct State {
    std::mutex mutex;
    std::vector<PlayedSystemSound> played;
    std::map<SystemSoundID, CreatedSound> created;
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

uint64_t bigEndian(std::string_view bytes, size_t at, size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

uint64_t littleEndian(std::string_view bytes, size_t at, size_t count) {
    uint64_t value = 0;
    for (size_t i = count; i > 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i - 1]);
    return value;
}

// CAF: "caff", version, flags, then chunks of a 4-byte type and an 8-byte big-endian size.
// The "desc" chunk gives the rate (a big-endian double) and the bytes per packet; the "data"
// chunk starts with a 4-byte edit count, and a size of -1 reaches to the end of the file.
std::optional<double> cafDuration(std::string_view file) {
    double rate = 0;
    uint64_t bytesPerPacket = 0;
    size_t at = 8;
    while (at + 12 <= file.size()) {
        const std::string_view type = file.substr(at, 4);
        const uint64_t size = bigEndian(file, at + 4, 8);
        const size_t body = at + 12;
        if (type == "desc") {
            if (size < 32 || body + 32 > file.size()) return std::nullopt;
            const uint64_t rateBits = bigEndian(file, body, 8);
            std::memcpy(&rate, &rateBits, sizeof rate);
            if (file.substr(body + 8, 4) != "lpcm") return std::nullopt;
            bytesPerPacket = bigEndian(file, body + 16, 4);
        } else if (type == "data") {
            if (!(rate > 0) || bytesPerPacket == 0 || body + 4 > file.size()) return std::nullopt;
            const uint64_t available = file.size() - body - 4;
            const uint64_t bytes = size == ~uint64_t{0} ? available : std::min<uint64_t>(size - 4, available);
            return static_cast<double>(bytes / bytesPerPacket) / rate;
        }
        if (size > file.size() - body) return std::nullopt;
        at = body + size;
    }
    return std::nullopt;
}

// RIFF WAVE: "fmt " gives the rate and the bytes per frame (little-endian), "data" the PCM.
std::optional<double> waveDuration(std::string_view file) {
    uint64_t rate = 0;
    uint64_t blockAlign = 0;
    size_t at = 12;
    while (at + 8 <= file.size()) {
        const std::string_view type = file.substr(at, 4);
        const uint64_t size = littleEndian(file, at + 4, 4);
        const size_t body = at + 8;
        if (type == "fmt ") {
            if (size < 16 || body + 16 > file.size() || littleEndian(file, body, 2) != 1) return std::nullopt;
            rate = littleEndian(file, body + 4, 4);
            blockAlign = littleEndian(file, body + 12, 2);
        } else if (type == "data") {
            if (rate == 0 || blockAlign == 0) return std::nullopt;
            const uint64_t bytes = std::min<uint64_t>(size, file.size() - body);
            return static_cast<double>(bytes / blockAlign) / static_cast<double>(rate);
        }
        if (size > file.size() - body) return std::nullopt;
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

// Records the sound and gives how long it lasts; nullopt for an id that names no sound.
std::optional<double> record(SystemSoundID id) {
    State& s = state();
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

}  // namespace

void SystemSound::playSystemSound(SystemSoundID id) {
    (void)record(id);
}

void SystemSound::vibrate() {
    playSystemSound(kSystemSoundVibrate);
}

std::optional<double> SystemSound::soundFileDuration(const std::string& path) {
    if (path.empty() || base::files::isDirectory(path)) return std::nullopt;
    auto contents = base::files::read(path);
    if (!contents) return std::nullopt;
    const std::string_view file = *contents;
    if (file.size() >= 8 && file.substr(0, 4) == "caff") return cafDuration(file);
    if (file.size() >= 12 && file.substr(0, 4) == "RIFF" && file.substr(8, 4) == "WAVE") return waveDuration(file);
    return std::nullopt;
}

std::optional<SystemSoundID> SystemSound::createSystemSound(const std::string& path) {
    auto duration = soundFileDuration(path);
    if (!duration) return std::nullopt;
    State& s = state();
    std::lock_guard lock(s.mutex);
    const SystemSoundID id = s.nextID++;
    s.created[id] = {path, *duration};
    return id;
}

void SystemSound::playSystemSoundWithCompletion(SystemSoundID id, std::function<void()> completion) {
    auto duration = record(id);
    if (!duration || !completion) return;
    base::mainQueue().asyncAfter(*duration, std::move(completion));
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
