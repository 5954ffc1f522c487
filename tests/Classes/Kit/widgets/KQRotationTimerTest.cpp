/*
 * Runs a KQRotationTimer on a hand-moved clock to check its three-second beat, how it ends and the
 * run loop modes it fires in. The timer calls a method on a view without keeping the view alive,
 * and the returned pointer owns the timer, so dropping either one stops the steps.
 */
#include "Classes/Kit/widgets/KQRotationTimer.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/View.h"

namespace {

class Rotating : public ui::View {
  public:
    void step() { ++steps; }
    int steps = 0;
};

TEST(KQRotationTimerTest, StepsEveryIntervalFromOneIntervalOn) {
    auto view = std::make_shared<Rotating>();
    auto timer = KQRotationTimer::every(*view, &Rotating::step);
    base::Clock::advance(2.9);
    EXPECT_EQ(view->steps, 0);
    base::Clock::advance(0.1);
    EXPECT_EQ(view->steps, 1);
    // Three more intervals fit in 9 s, at 6, 9 and 12 s from the start, which takes the count from
    // 1 to 4.
    base::Clock::advance(9);
    EXPECT_EQ(view->steps, 4);
    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
    base::Clock::advance(9);
    EXPECT_EQ(view->steps, 4);
}

TEST(KQRotationTimerTest, HoldsItsViewWeaklyAndStopsWhenItIsGone) {
    auto view = std::make_shared<Rotating>();
    std::weak_ptr<Rotating> weak = view;
    auto timer = KQRotationTimer::every(*view, &Rotating::step);
    view.reset();
    EXPECT_TRUE(weak.expired());
    // The clock moves one interval on, so that the timer has a beat at which to find its view
    // gone.
    base::Clock::advance(3);
    EXPECT_FALSE(timer->isValid());
}

TEST(KQRotationTimerTest, EndsWithItsOwner) {
    auto view = std::make_shared<Rotating>();
    auto timer = KQRotationTimer::every(*view, &Rotating::step);
    timer.reset();
    base::Clock::advance(30);
    EXPECT_EQ(view->steps, 0);
}

// The banner's timer pauses while a list is dragged; the carousels' does not.
TEST(KQRotationTimerTest, ADefaultModeTimerPausesWhileAScrollIsTracked) {
    auto banner = std::make_shared<Rotating>();
    auto carousel = std::make_shared<Rotating>();
    auto bannerTimer = KQRotationTimer::every(*banner, &Rotating::step);
    auto carouselTimer = KQRotationTimer::every(*carousel, &Rotating::step, base::RunLoopMode::Common);
    base::RunLoop::main().setMode(base::RunLoopMode::Tracking);
    base::Clock::advance(3);
    // The main run loop is shared, so the mode is put back before the checks; otherwise later
    // tests in this process would run in tracking mode.
    base::RunLoop::main().setMode(base::RunLoopMode::Default);
    EXPECT_EQ(banner->steps, 0);
    EXPECT_EQ(carousel->steps, 1);
}

}  // namespace
