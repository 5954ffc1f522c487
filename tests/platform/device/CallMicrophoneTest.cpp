/*
 * Checks the microphone that feeds a call from a wave file and the speaker that records what a
 * call plays. The settings name both files relative to the home directory, so each test writes its
 * input there or reads its output from there. Sound moves in frames of 320 samples at 16000 Hz on
 * one channel. The microphone pads with zeros once the file runs out, and the speaker pads a short
 * frame to full length. The speaker's file is read back only after end().
 */
#include "platform/device/CallMicrophone.h"

#include <gtest/gtest.h>

#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/device/CallSpeaker.h"
#include "platform/device/PcmFiles.h"
#include "tests/support/SettingsOverride.h"

using kqx::testing::SettingsOverride;

namespace {

// Sample i is i % 3000 - 1500, so neighbours differ and a shifted or lost sample shows in a
// comparison. The subtraction is unsigned: i = 0 wraps in size_t and the cast brings it back to
// -1500. The first zero comes at i = 1500, so a shorter ramp cannot be mistaken for silence.
std::vector<int16_t> callRamp(size_t count) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(i % 3000 - 1500);
    return samples;
}

// A fatal assertion needs a function that returns void, so the helper reports a failed write
// itself instead of returning a flag.
void writeHomeFile(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(base::files::writeAtomically(base::files::join(base::paths::home(), name), bytes));
}

TEST(CallMicrophoneTest, YieldsTheSettingsFileFrameByFrameThenSilence) {
    // 740 samples fill two frames and 100 samples of a third, so the four frames taken below cover
    // whole, partly filled and empty ones.
    const std::vector<int16_t> speech = callRamp(320 * 2 + 100);
    writeHomeFile("call.wav", device::pcm::waveFile(speech, 16000));
    SettingsOverride settings(R"({"device.callMicrophone": "call.wav"})");

    device::CallMicrophone microphone = device::CallMicrophone::fromSetting();
    EXPECT_EQ(microphone.error(), "");
    std::vector<int16_t> taken;
    double previous = 0;
    for (int i = 0; i < 4; ++i) {
        const device::CallAudioFrame frame = microphone.nextFrame();
        ASSERT_EQ(frame.samples.size(), device::kCallFrameSamples);
        EXPECT_GE(frame.time, previous);
        previous = frame.time;
        taken.insert(taken.end(), frame.samples.begin(), frame.samples.end());
    }
    EXPECT_EQ(microphone.framesTaken(), 4u);
    std::vector<int16_t> expected = speech;
    // The four frames hold 1280 samples: the 740 of speech and then 540 zeros.
    expected.resize(4 * 320, 0);
    EXPECT_EQ(taken, expected);
    // Frame times share the clock of callAudioTime(), so the last one cannot lie after a reading
    // taken now.
    EXPECT_LE(previous, device::callAudioTime());
}

// A file the call cannot use leaves the call with a silent microphone and says why.
TEST(CallMicrophoneTest, RefusesOtherFormatsWithAClearErrorAndGivesSilence) {
    writeHomeFile("narrow.wav", device::pcm::waveFile(callRamp(800), 8000));
    writeHomeFile("stereo.wav", device::pcm::waveFile(callRamp(1600), 16000, 2));
    writeHomeFile("text.wav", "RIFF, but no sound in it");
    // An empty error marks the row where no file is set: silence is then the normal state and
    // error() stays empty. The other rows give a part of the message that must appear.
    const struct {
        const char* setting;
        const char* error;
    } cases[] = {
        {R"({})", ""},
        {R"({"device.callMicrophone": "missing.wav"})", "cannot be read"},
        {R"({"device.callMicrophone": "narrow.wav"})", "8000 Hz, 1 channel(s)"},
        {R"({"device.callMicrophone": "stereo.wav"})", "16000 Hz, 2 channel(s)"},
        {R"({"device.callMicrophone": "text.wav"})", "is not a sound file"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.setting);
        SettingsOverride settings(row.setting);
        device::CallMicrophone microphone = device::CallMicrophone::fromSetting();
        if (*row.error) {
            EXPECT_NE(microphone.error().find(row.error), std::string::npos) << microphone.error();
            EXPECT_NE(microphone.error().find("the call sends silence"), std::string::npos);
        } else {
            EXPECT_EQ(microphone.error(), "");
        }
        // Silence still comes as full frames of 320 zeros, whatever the reason for it, so the call
        // needs no special case.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(microphone.nextFrame().samples, std::vector<int16_t>(320, 0));
    }
}

TEST(CallSpeakerTest, KeepsWholeFramesInOrderAndWritesTheSettingsFile) {
    SettingsOverride settings(R"({"device.callSpeakerFile": "heard.wav"})");
    device::CallSpeaker speaker;
    const std::vector<int16_t> first = callRamp(320), shortFrame = callRamp(100);
    speaker.play(first);
    speaker.play(shortFrame);

    const auto frames = speaker.frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_LE(frames[0].time, frames[1].time);
    std::vector<int16_t> expected = first;
    expected.insert(expected.end(), shortFrame.begin(), shortFrame.end());
    // The frames hold 320 + 100 samples, and the second is filled up with 220 zeros to reach 640.
    expected.resize(640, 0);
    EXPECT_EQ(speaker.samples(), expected);

    ASSERT_TRUE(speaker.end());
    const auto clip = device::pcm::read(*base::files::read(base::files::join(base::paths::home(), "heard.wav")));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sampleRate, 16000);
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->samples, expected);
}

TEST(CallSpeakerTest, WritesNoFileWithoutTheSetting) {
    device::CallSpeaker speaker;
    speaker.play(callRamp(320));
    // With no file named, end() returns false though a frame was played and counted.
    EXPECT_FALSE(speaker.end());
    EXPECT_EQ(speaker.framesPlayed(), 1u);
}

// Fault: the speaker held every frame of a call for whoever might read them, some 125 MB an
// hour. It keeps the last ones; the named file still gets the whole call, as it plays.
TEST(CallSpeakerTest, KeepsOnlyItsLastFramesWhileTheFileGetsEveryOne) {
    SettingsOverride settings(R"({"device.callSpeakerFile": "long.wav"})");
    device::CallSpeaker speaker;
    // Going 250 frames over the limit pushes out the frames numbered 0 to 249, so the oldest one
    // kept is number 250.
    const size_t total = device::CallSpeaker::kKeptFrames + 250;
    std::vector<int16_t> said;
    for (size_t i = 0; i < total; ++i) {
        // Each frame is filled with its own number, which tells which frames survived. The modulo
        // keeps the number within int16_t.
        const std::vector<int16_t> frame(320, static_cast<int16_t>(i % 30000));
        said.insert(said.end(), frame.begin(), frame.end());
        speaker.play(frame);
    }
    EXPECT_EQ(speaker.framesPlayed(), total);
    const auto kept = speaker.frames();
    ASSERT_EQ(kept.size(), device::CallSpeaker::kKeptFrames);
    EXPECT_EQ(kept.front().samples[0], static_cast<int16_t>(250));
    // samples() joins only the kept frames, so it equals the tail of all that was said.
    EXPECT_EQ(
        speaker.samples(),
        std::vector<int16_t>(said.end() - static_cast<std::ptrdiff_t>(320 * device::CallSpeaker::kKeptFrames),
                             said.end()));

    ASSERT_TRUE(speaker.end());
    // Played after its end, a frame is kept but goes nowhere.
    speaker.play(callRamp(320));
    const auto clip =
        device::pcm::read(*base::files::read(base::files::join(base::paths::home(), "long.wav")));
    ASSERT_TRUE(clip);
    // The ramp played after end() is not in said, so equality also shows that the file did not
    // grow.
    EXPECT_EQ(clip->samples, said);
}

}  // namespace
