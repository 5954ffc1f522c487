/*
 * Drives the shared ring player, the proximity switch and the bundle image lookup, and reads the
 * outcome from the recorded audio samples and session events. Delays pass through Clock::advance,
 * so playback length and the one-second wait are exact instead of depending on real time. Several
 * expectations count from zero and therefore need empty audio records when a test begins.
 */
#include "im/kit/services/VXVoIPUtilites.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/device/AudioPlayer.h"
#include "platform/device/AudioSession.h"
#include "platform/device/PcmFiles.h"
#include "platform/device/Proximity.h"
#include "platform/ui/Image.h"

namespace {

// A ring of 0.25 s whose samples say which file played.
std::string writeRingFile(const std::string& name, int16_t level) {
    const std::string path = base::paths::tmp() + "/" + name;
    EXPECT_TRUE(
        base::files::writeAtomically(path, device::pcm::waveFile(std::vector<int16_t>(2000, level), 8000)));
    return path;
}

// Keeps only the category events, in the order they happened, so that activating the session does
// not disturb the counts below.
std::vector<std::string> categoryChanges() {
    std::vector<std::string> categories;
    for (const auto& event : device::AudioSession::sharedInstance().events()) {
        if (event.operation == device::AudioSessionOperation::SetCategory)
            categories.push_back(event.category);
    }
    return categories;
}

TEST(VXVoIPUtilitesTest, TheRingLoopsUntilStoppedAndASecondRequestPlaysTheFirstFile) {
    auto& utilities = VXVoIPUtilites::sharedInstance();
    const std::string first = writeRingFile("first.wav", 1000);
    const std::string second = writeRingFile("second.wav", -1000);

    utilities.vxVoIP_startPlayRing(first);
    // The ring is already playing, so this request must change nothing.
    utilities.vxVoIP_startPlayRing(second);
    EXPECT_EQ(device::AudioSession::sharedInstance().category(), device::kAudioSessionCategoryPlayback);
    EXPECT_TRUE(device::AudioSession::sharedInstance().isActive());
    base::Clock::advance(1.0);  // four passes of the clip
    EXPECT_TRUE(utilities.isPlayingRing());
    const auto heard = device::AudioOutput::samples();
    // One second at 8000 Hz is 8000 samples, while the clip holds 2000. Only a looping player gets
    // this far.
    EXPECT_GE(heard.size(), 8000u);
    // A single sample of -1000 would mean that the second file had sounded.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), int16_t{-1000}), 0);

    utilities.vxVoIP_stopPlayRing();
    EXPECT_FALSE(utilities.isPlayingRing());
    const size_t stoppedAt = device::AudioOutput::samples().size();
    // Time must pass after the stop, otherwise a player that still loops would go unnoticed.
    base::Clock::advance(1.0);
    EXPECT_EQ(device::AudioOutput::samples().size(), stoppedAt);
}

TEST(VXVoIPUtilitesTest, ARingThatCannotBeOpenedPlaysNothing) {
    auto& utilities = VXVoIPUtilites::sharedInstance();
    const std::string notASound = base::paths::tmp() + "/ring.wav";
    // This file exists and can be read, so it fails for its content, unlike the empty path and the
    // missing file.
    ASSERT_TRUE(base::files::writeAtomically(notASound, "not a sound"));
    for (const std::string& path : {std::string(), base::paths::tmp() + "/missing.wav", notASound}) {
        SCOPED_TRACE(path);
        utilities.vxVoIP_startPlayRing(path);
        base::Clock::advance(1.0);
        EXPECT_FALSE(utilities.isPlayingRing());
        EXPECT_TRUE(device::AudioOutput::samples().empty());
    }
}

TEST(VXVoIPUtilitesTest, ProximityChangesWithinASecondMakeOneCategoryChangeASecondAfterTheFirst) {
    auto& utilities = VXVoIPUtilites::sharedInstance();
    utilities.enableProximityMonitoring();
    EXPECT_TRUE(device::Proximity::isMonitoringEnabled());

    // The first change starts the wait and later ones do not restart it. After 0.4 + 0.4 + 0.19 =
    // 0.99 s nothing has happened, and at 1.01 s the category changes once. A restarted wait would
    // run until 1.8 s, one second after the last change.
    device::Proximity::setNear(true);
    base::Clock::advance(0.4);
    device::Proximity::setNear(false);
    base::Clock::advance(0.4);
    device::Proximity::setNear(true);
    base::Clock::advance(0.19);
    EXPECT_TRUE(categoryChanges().empty());
    base::Clock::advance(0.02);
    // The state at the end of the wait decides: the sensor is near again, so the category is the
    // one for play and record.
    EXPECT_EQ(categoryChanges(), std::vector<std::string>{device::kAudioSessionCategoryPlayAndRecord});

    device::Proximity::setNear(false);
    base::Clock::advance(1.0);
    EXPECT_EQ(categoryChanges().back(), device::kAudioSessionCategoryPlayback);
    EXPECT_EQ(categoryChanges().size(), 2u);

    utilities.disableProximityMonitoring();
    EXPECT_FALSE(device::Proximity::isMonitoringEnabled());
    // With monitoring off, even two seconds, twice the wait, bring no third change.
    device::Proximity::setNear(true);
    base::Clock::advance(2.0);
    EXPECT_EQ(categoryChanges().size(), 2u);
}

TEST(VXVoIPUtilitesTest, ImagesComeFromTheKitBundleByFileName) {
    EXPECT_TRUE(VXVoIPUtilites::vxVoIP_imageFromBundleWithName("default_portrait.png"));
    // A name that is missing or leads out of the bundle gives an empty image, which callers must
    // check.
    EXPECT_FALSE(VXVoIPUtilites::vxVoIP_imageFromBundleWithName("voip/no_such_image.png"));
    EXPECT_FALSE(VXVoIPUtilites::vxVoIP_imageFromBundleWithName("../settings.json"));
}

}  // namespace
