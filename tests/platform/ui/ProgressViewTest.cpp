/*
 * Sets values outside the range, and NaN, on a progress view and reads back what it kept, then
 * walks a spinner through start and stop with its hiding option on and off.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ProgressView.h"

using namespace ui;

TEST(ProgressView, ProgressStaysBetweenZeroAndOne) {
    ProgressView progress(Rect::make(0, 0, 100, 2));
    // NaN compares false with everything, so a clamp made of comparisons alone can let it through;
    // here it has to read back as 0.
    const std::pair<double, double> cases[] = {
        {0.5, 0.5}, {1.5, 1}, {-1, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (auto [in, out] : cases) {
        progress.setProgress(in, true);
        EXPECT_EQ(progress.progress(), out) << in;
    }
}

TEST(ActivityIndicatorView, StartStopAndHidingWhenStopped) {
    ActivityIndicatorView spinner(ActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_EQ(spinner.frame().size, (Size{37, 37}));
    EXPECT_TRUE(spinner.isHidden());
    spinner.startAnimating();
    EXPECT_TRUE(spinner.isAnimating());
    EXPECT_FALSE(spinner.isHidden());
    spinner.stopAnimating();
    EXPECT_TRUE(spinner.isHidden());
    // Switching the option off on a spinner that is already stopped has to show it at once,
    // without another start.
    spinner.setHidesWhenStopped(false);
    EXPECT_FALSE(spinner.isHidden());
    spinner.startAnimating();
    spinner.stopAnimating();
    EXPECT_FALSE(spinner.isHidden());
}
