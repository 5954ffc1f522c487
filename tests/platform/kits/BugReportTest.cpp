/*
 * Checks that starting the bug reporter hides its button whatever its earlier state, and that the
 * button then follows its own switch.
 */
#include "platform/kits/BugReport.h"

#include <gtest/gtest.h>

namespace {

TEST(BugReportTest, StartHidesTheButtonUntilItIsSwitchedOn) {
    auto& report = kits::BugReport::shared();
    report.setReportButtonShown(true);  // left on by an earlier run of the flow
    report.start("e82ca1437978ca8dd29e9701e2c92b88", false);

    EXPECT_TRUE(report.isStarted());
    EXPECT_EQ(report.appKey(), "e82ca1437978ca8dd29e9701e2c92b88");
    EXPECT_FALSE(report.isInvocationGestureEnabled());
    EXPECT_FALSE(report.isReportButtonShown());

    report.setReportButtonShown(true);
    EXPECT_TRUE(report.isReportButtonShown());
    report.setReportButtonShown(false);
    EXPECT_FALSE(report.isReportButtonShown());

    // The second argument decides the invocation gesture, and starting again replaces the earlier
    // choice.
    report.start("key", true);
    EXPECT_TRUE(report.isInvocationGestureEnabled());
}

}  // namespace
