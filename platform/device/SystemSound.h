#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/PcmFiles.h"

namespace device {

using SystemSoundID = uint32_t;

// The id that makes the device vibrate instead of sounding.
inline constexpr SystemSoundID kSystemSoundVibrate = 4095;
// The system's own sounds the app plays: a new message's, and the scanner's when it read a code.
inline constexpr SystemSoundID kSystemSoundNewMessage = 1007;
inline constexpr SystemSoundID kSystemSoundScanned = 1057;

// One sound the app made, in the order made.
struct PlayedSystemSound {
    SystemSoundID id = 0;
    double time = 0;   // seconds since 1970, from the process clock
    std::string file;  // the file of a sound made with createSystemSound, else ""
};

// System sounds and vibration. Every sound is recorded in a list that tests and diagnostics
// read; on the system audio backend a sound also plays through the machine's output: a sound
// made from a file, and the system's own sounds above as a short clip built in here (vibration
// and other system ids have nothing to play). Thread-safe.
class SystemSound {
  public:
    static void playSystemSound(SystemSoundID id);
    static void vibrate();  // the same as playSystemSound(kSystemSoundVibrate)

    // A sound of a file of the sandbox or the bundle: 16-bit linear PCM in a CAF or RIFF WAVE
    // file. nullopt when the file cannot be read or holds no such sound.
    [[nodiscard]] static std::optional<SystemSoundID> createSystemSound(const std::string& path);
    // completion (may be empty) runs on the main queue once the sound has been played: as
    // long after the call, on the clock, as the sound's file lasts (at once for the system's
    // own sounds), or, on the system backend, once the device has played it. An unknown id
    // plays nothing and never completes.
    static void playSystemSoundWithCompletion(SystemSoundID id, std::function<void()> completion);
    // False when the id was not made by createSystemSound or was disposed of already.
    static bool disposeSystemSound(SystemSoundID id);

    // The built-in clip of one of the system's own sounds (16-kHz mono); nullopt for ids
    // without one.
    [[nodiscard]] static std::optional<pcm::Clip> systemSoundClip(SystemSoundID id);

    [[nodiscard]] static std::vector<PlayedSystemSound> playedSounds();
    [[nodiscard]] static std::vector<SystemSoundID> playedSoundIDs();

    // The length in seconds of the sound in a CAF or RIFF WAVE file of 16-bit linear PCM;
    // nullopt for anything else or a file cut short before its sound data.
    [[nodiscard]] static std::optional<double> soundFileDuration(const std::string& path);
};

}  // namespace device
