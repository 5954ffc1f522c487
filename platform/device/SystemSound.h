#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace device {

using SystemSoundID = uint32_t;

// The id that makes the device vibrate instead of sounding.
inline constexpr SystemSoundID kSystemSoundVibrate = 4095;

// One sound the app made, in the order made.
struct PlayedSystemSound {
    SystemSoundID id = 0;
    double time = 0;   // seconds since 1970, from the process clock
    std::string file;  // the file of a sound made with createSystemSound, else ""
};

// System sounds and vibration. There is no speaker to drive: every sound is recorded in a
// list that tests and diagnostics read. Thread-safe.
class SystemSound {
  public:
    static void playSystemSound(SystemSoundID id);
    static void vibrate();  // the same as playSystemSound(kSystemSoundVibrate)

    // A sound of a file of the sandbox or the bundle; nullopt when the file cannot be read.
    [[nodiscard]] static std::optional<SystemSoundID> createSystemSound(const std::string& path);
    // completion (may be empty) runs on the main queue once the sound has been played (at
    // once: nothing is heard). An unknown id plays nothing and never completes.
    static void playSystemSoundWithCompletion(SystemSoundID id, std::function<void()> completion);
    // False when the id was not made by createSystemSound or was disposed of already.
    static bool disposeSystemSound(SystemSoundID id);

    [[nodiscard]] static std::vector<PlayedSystemSound> playedSounds();
    [[nodiscard]] static std::vector<SystemSoundID> playedSoundIDs();
};

}  // namespace device
