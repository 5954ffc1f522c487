#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device/CallMicrophone.h"
#include "platform/device/SystemAudio.h"

namespace device {

// The earpiece or loudspeaker of a voice call. On the system audio backend the frames go to
// the machine's default output too (earpiece and loudspeaker alike: a desktop has one). The
// frames played are kept for
// whoever reads them (tests, diagnostics), and, when the setting "device.callSpeakerFile"
// names a file when the speaker is made, written there as a 16-kHz mono WAVE file by
// writeFile(). Thread-safe: the call's playout thread plays while others read.
class CallSpeaker {
  public:
    // Keeps the frame (its samples padded or cut to a frame's length), stamped now.
    void play(std::vector<int16_t> samples);

    [[nodiscard]] std::vector<CallAudioFrame> frames() const;
    // Every sample played, in order.
    [[nodiscard]] std::vector<int16_t> samples() const;
    [[nodiscard]] size_t framesPlayed() const;
    void clear();

    // Writes what was played to the file the setting named; false when none was named or it
    // cannot be written.
    bool writeFile() const;

    CallSpeaker();
    ~CallSpeaker();
    CallSpeaker(const CallSpeaker&) = delete;
    CallSpeaker& operator=(const CallSpeaker&) = delete;

  private:
    std::shared_ptr<SystemAudio::OutputStream> output_;  // guarded by mutex_, opened by the first play
    bool outputChosen_ = false;                          // guarded by mutex_
    mutable std::mutex mutex_;
    std::vector<CallAudioFrame> frames_;  // guarded by mutex_
    std::string file_;
};

}  // namespace device
