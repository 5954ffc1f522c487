/*
 * Checks that hot patching stays off: syncing is counted, yet it applies no patch, adds no file to
 * the sandbox and prints its notice once.
 */
#include "platform/kits/HotPatch.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"
#include "tests/support/TestEnvironment.h"

namespace {

TEST(HotPatchTest, SyncDownloadsAndRunsNothingAndSaysSoOnce) {
    const std::string home = kqx::testing::sandboxHome();
    const size_t filesBefore = base::files::folderFileCount(home);
    auto& patch = kits::HotPatch::shared();

    testing::internal::CaptureStderr();
    patch.start("7e20f5d93b1c86ae");
    patch.sync();
    patch.sync();
    // Work put off to a timer or the run loop would happen here, before the output and the files
    // are examined.
    base::Clock::advance(60);
    base::RunLoop::main().runUntilIdle();
    const std::string told = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(patch.isStarted());
    EXPECT_FALSE(kits::HotPatch::isPatchingEnabled());
    EXPECT_EQ(patch.syncCount(), 2);
    EXPECT_EQ(patch.appliedPatchCount(), 0);
    EXPECT_EQ(base::files::folderFileCount(home), filesBefore) << "nothing was fetched into the sandbox";
    EXPECT_NE(told.find("patching is off"), std::string::npos);
    // The first and last places of the phrase coincide only when it occurs once, even after two
    // syncs.
    EXPECT_EQ(told.find("patching is off"), told.rfind("patching is off")) << "told once per run";
    EXPECT_EQ(told.find("7e20f5d93b1c86ae"), std::string::npos) << "the key is never logged";
}

}  // namespace
