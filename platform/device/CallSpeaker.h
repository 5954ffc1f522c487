#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device/CallMicrophone.h"
#include "platform/device/SystemAudio.h"

namespace device {

// The earpiece or loudspeaker of a voice call. On the system audio backend the frames go to
// the machine's default output too (earpiece and loudspeaker alike: a desktop has one), from
// the first frame played until end(). The call plays a frame every 20 ms of its own clock and
// the device takes them by its own: a frame that finds kMaxQueuedFrames still waiting for the
// device is not queued, so that the delay cannot creep up over a long call (the microphone
// drops its oldest frames the same way).
//
// A call lasts as long as its parties talk, so the speaker keeps in memory only the last
// kKeptFrames frames it played (for tests and diagnostics). A reader that needs the whole
// call names a file with the setting "device.callSpeakerFile" (read when the speaker is made):
// every frame is then written there as it plays, and end() completes it as a 16-kHz mono
// WAVE file. Thread-safe: the call's playout thread plays while others read.
class CallSpeaker {
  public:
    // The last 30 seconds.
    static constexpr size_t kKeptFrames = 1500;
    static constexpr size_t kMaxQueuedFrames = 3;

    // Plays the frame (its samples padded or cut to a frame's length), stamped now.
    void play(std::vector<int16_t> samples);

    // The frames kept: the last kKeptFrames played, in order.
    [[nodiscard]] std::vector<CallAudioFrame> frames() const;
    // Their samples, in order.
    [[nodiscard]] std::vector<int16_t> samples() const;
    // Every frame played, kept or not.
    [[nodiscard]] size_t framesPlayed() const;
    // Frames the device's queue was too full for.
    [[nodiscard]] size_t framesNotQueued() const;
    void clear();

    // The call is over: the output stream ends (the device closes once nothing else plays)
    // and the file, if one was named, is completed. Frames played later are only kept.
    // Whether a named file was written whole; false without one.
    bool end();

    CallSpeaker();
    ~CallSpeaker();
    CallSpeaker(const CallSpeaker&) = delete;
    CallSpeaker& operator=(const CallSpeaker&) = delete;

  private:
    void writeToFile(const std::vector<int16_t>& samples);  // mutex_ held

    mutable std::mutex mutex_;
    // All guarded by mutex_.
    std::shared_ptr<SystemAudio::OutputStream> output_;  // opened by the first play
    int64_t queued_ = 0;                                 // samples handed to output_
    size_t notQueued_ = 0;
    bool outputChosen_ = false;
    bool ended_ = false;
    std::deque<CallAudioFrame> kept_;
    size_t played_ = 0;
    std::string file_;             // the setting's file, "" without one
    std::FILE* stream_ = nullptr;  // open from the first frame until end()
    uint64_t fileBytes_ = 0;       // sample bytes written to it
    bool fileFailed_ = false;
    bool fileWritten_ = false;  // completed by end()
};

}  // namespace device
