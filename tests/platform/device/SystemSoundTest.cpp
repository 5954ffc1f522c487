/*
 * Drives the system sound functions without a sound device and checks what they record and when
 * they report completion. Sounds are built as silent wave files in the home folder, turned into
 * ids, and played; a completion comes due as the test clock is advanced by hand. The list of
 * played sounds is shared by the whole process, so it lasts from call to call until the reset for
 * tests clears it.
 */
#include "platform/device/SystemSound.h"

#include <gtest/gtest.h>

#include "platform/base/Bundle.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Reset.h"
#include "platform/base/RunLoop.h"
#include "platform/device/PcmFiles.h"

using namespace device;

namespace {

// A RIFF WAVE file of frames of silence at rate.
std::string waveFile(double rate, size_t frames) {
    return pcm::waveFile(std::vector<int16_t>(frames, 0), rate);
}

TEST(SystemSoundTest, VibrationAndSoundsAreRecordedInOrder) {
    SystemSound::vibrate();
    SystemSound::playSystemSound(1007);
    SystemSound::playSystemSound(kSystemSoundVibrate);
    // The dedicated vibrate call and playing the vibration's id leave the same entry, 4095, so the
    // list cannot tell them apart.
    EXPECT_EQ(SystemSound::playedSoundIDs(), (std::vector<SystemSoundID>{4095, 1007, 4095}));
    base::resetForTests();
    EXPECT_TRUE(SystemSound::playedSounds().empty());
}

TEST(SystemSoundTest, ASoundOfAFileCompletesOnMainOnceItsLengthHasPassedOnTheClock) {
    const std::string file = base::files::join(base::paths::home(), "ring.wav");
    ASSERT_TRUE(base::files::writeAtomically(file, waveFile(8000, 4000)));  // half a second
    const std::optional<SystemSoundID> id = SystemSound::createSystemSound(file);
    ASSERT_TRUE(id.has_value());
    // Ids made from files lie above the vibration's 4095, which keeps them apart from it.
    EXPECT_GT(*id, kSystemSoundVibrate);

    int completions = 0;
    SystemSound::playSystemSoundWithCompletion(*id, [&completions] {
        EXPECT_TRUE(base::RunLoop::isMainThread());
        ++completions;
    });
    EXPECT_EQ(completions, 0);
    // Draining the run loop without moving the clock must not complete the sound: its end depends
    // on time passed, not on loop turns.
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(completions, 0) << "the sound is still playing";
    // 4000 frames at 8000 per second last 0.5 s, so 0.499 s must leave the sound playing and the
    // last 0.001 s must end it.
    base::Clock::advance(0.499);
    EXPECT_EQ(completions, 0);
    base::Clock::advance(0.001);
    EXPECT_EQ(completions, 1);
    ASSERT_EQ(SystemSound::playedSounds().size(), 1u);
    EXPECT_EQ(SystemSound::playedSounds()[0].file, file);

    EXPECT_TRUE(SystemSound::disposeSystemSound(*id));
    // The first dispose forgets the id, so a second one has nothing to remove and returns false.
    EXPECT_FALSE(SystemSound::disposeSystemSound(*id));
    SystemSound::playSystemSoundWithCompletion(*id, [&completions] { ++completions; });
    base::Clock::advance(1);
    EXPECT_EQ(completions, 1) << "a disposed sound plays nothing and never completes";
    EXPECT_EQ(SystemSound::playedSounds().size(), 1u);
}

TEST(SystemSoundTest, FilesThatCannotBeReadMakeNoSound) {
    // An empty path, a missing file and a folder each yield no id.
    for (const std::string& path :
         {std::string(), base::files::join(base::paths::home(), "missing.caf"), base::paths::home()})
        EXPECT_FALSE(SystemSound::createSystemSound(path).has_value()) << path;
}

TEST(SystemSoundTest, OnlyPcmSoundFilesMakeSoundsAndTheirLengthIsWhatTheirDataHolds) {
    const std::string bundled = base::files::join(base::Bundle::main().resourcePath(), "Vexaro.bundle/sms-received.caf");
    struct Case {
        const char* name;
        std::string contents;
        std::optional<double> length;
    };
    // Length is frames held divided by rate: 11025 / 44100 gives 0.25 s. The cut file keeps its
    // 44-byte header and 1600 bytes, which are 800 two-byte samples or 0.1 s, although the header
    // still announces 8000 frames.
    const std::vector<Case> cases = {
        {"two seconds.wav", waveFile(8000, 16000), 2.0},
        {"cd rate.wav", waveFile(44100, 44100 / 4), 0.25},
        {"cut short.wav", waveFile(8000, 8000).substr(0, 44 + 1600), 0.1},  // as much as it holds
        {"header only.wav", "RIFF", std::nullopt},
        {"text.caf", "caff but not really a sound", std::nullopt},
        {"notes.txt", "hello", std::nullopt},
        {"bundled.caf", base::files::read(bundled).value_or(""), 2880.0 / 8000},
    };
    for (const Case& c : cases) {
        const std::string path = base::files::join(base::paths::home(), c.name);
        ASSERT_TRUE(base::files::writeAtomically(path, c.contents));
        const std::optional<double> length = SystemSound::soundFileDuration(path);
        // Presence is compared first because the next check dereferences both optionals.
        ASSERT_EQ(length.has_value(), c.length.has_value()) << c.name;
        if (length) EXPECT_DOUBLE_EQ(*length, *c.length) << c.name;
        EXPECT_EQ(SystemSound::createSystemSound(path).has_value(), c.length.has_value()) << c.name;
    }
}

}  // namespace
