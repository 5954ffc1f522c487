#include "platform/device/SystemSound.h"

#include <gtest/gtest.h>

#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Reset.h"
#include "platform/base/RunLoop.h"

using namespace device;

namespace {

TEST(SystemSoundTest, VibrationAndSoundsAreRecordedInOrder) {
    SystemSound::vibrate();
    SystemSound::playSystemSound(1007);
    SystemSound::playSystemSound(kSystemSoundVibrate);
    EXPECT_EQ(SystemSound::playedSoundIDs(), (std::vector<SystemSoundID>{4095, 1007, 4095}));
    base::resetForTests();
    EXPECT_TRUE(SystemSound::playedSounds().empty());
}

TEST(SystemSoundTest, ASoundOfAFileCompletesLaterOnMain) {
    const std::string file = base::files::join(base::paths::home(), "ring.wav");
    ASSERT_TRUE(base::files::writeAtomically(file, "RIFF"));
    const std::optional<SystemSoundID> id = SystemSound::createSystemSound(file);
    ASSERT_TRUE(id.has_value());
    EXPECT_GT(*id, kSystemSoundVibrate);

    int completions = 0;
    SystemSound::playSystemSoundWithCompletion(*id, [&completions] {
        EXPECT_TRUE(base::RunLoop::isMainThread());
        ++completions;
    });
    EXPECT_EQ(completions, 0);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(completions, 1);
    ASSERT_EQ(SystemSound::playedSounds().size(), 1u);
    EXPECT_EQ(SystemSound::playedSounds()[0].file, file);

    EXPECT_TRUE(SystemSound::disposeSystemSound(*id));
    EXPECT_FALSE(SystemSound::disposeSystemSound(*id));
    SystemSound::playSystemSoundWithCompletion(*id, [&completions] { ++completions; });
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(completions, 1) << "a disposed sound plays nothing and never completes";
    EXPECT_EQ(SystemSound::playedSounds().size(), 1u);
}

TEST(SystemSoundTest, FilesThatCannotBeReadMakeNoSound) {
    for (const std::string& path :
         {std::string(), base::files::join(base::paths::home(), "missing.caf"), base::paths::home()})
        EXPECT_FALSE(SystemSound::createSystemSound(path).has_value()) << path;
}

}  // namespace
