/*
 * Exercises a scroll view through simulated touches and direct calls, and checks its offset, its
 * run loop mode and the order of its delegate's callbacks. Time is the test clock: nothing
 * decelerates, finishes an animation or fires a timer until a test advances it, and the clock
 * between two moves is what gives a finger its speed. ScrollLog records the callbacks as strings,
 * ScrollFixture wires it to a vertical scroller, and drag() plays a one-finger gesture. The last
 * tests pinch with two fingers, first through the scroll view and then on a bare recognizer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;

namespace {

struct ScrollLog : ScrollViewDelegate {
    std::vector<std::string> events;
    std::shared_ptr<View> zoomView;
    // Neighbouring scroll events are folded into one, so the expected lists do not depend on how
    // many moves a drag has. Other events are kept one by one, which lets the pinch test count
    // didZoom.
    void add(const std::string& e) {
        if (e == "scroll" && !events.empty() && events.back() == "scroll") return;
        events.push_back(e);
    }
    void scrollViewDidScroll(ScrollView&) override { add("scroll"); }
    void scrollViewWillBeginDragging(ScrollView&) override { add("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        add(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { add("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { add("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { add("didEndScrollingAnimation"); }
    void scrollViewWillBeginZooming(ScrollView& s, View* v) override {
        add("willBeginZooming");
        // Read inside the callback, because isZooming() is false again by the time the pinch is
        // over and a test can look.
        zoomingSeen = s.isZooming() && v == zoomView.get();
    }
    void scrollViewDidZoom(ScrollView&) override { add("didZoom"); }
    void scrollViewDidEndZooming(ScrollView&, View* v, double scale) override {
        add("didEndZooming");
        endScale = scale;
    }
    bool zoomingSeen = false;
    double endScale = 0;
    // Left null, this tells the scroll view that there is nothing to zoom.
    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return zoomView; }
};

struct ScrollFixture {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect::make(0, 0, 375, 667));
    std::shared_ptr<ScrollLog> log = std::make_shared<ScrollLog>();
    ScrollFixture() {
        window->addSubview(scroll);
        scroll->setContentSize({375, 3000});
        // The delegate is attached last, so the setup leaves nothing in the log.
        scroll->setDelegate(log);
    }
};

// A finger from `from` to `to` in steps; secondsPerStep of clock between moves gives the
// finger its speed (0: a finger that stops before lifting).
void drag(Window& window, Point from, Point to, int steps = 5, double secondsPerStep = 0) {
    window.touchBegan(1, from);
    for (int i = 1; i <= steps; ++i) {
        // The clock moves before the touch does, so each move has a later time than the one
        // before. With 0 all of them fall on the same instant and the finger has no speed when it
        // lifts.
        if (secondsPerStep > 0) base::Clock::advance(secondsPerStep);
        // Positions are interpolated from the start: 500 to 400 in five steps gives 480, 460, 440,
        // 420 and 400, with the last exactly on the end point.
        window.touchMoved(1, {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    }
    window.touchEnded(1, to);
}

}  // namespace

TEST(ScrollView, ADragThatFlicksDeceleratesInTrackingModeAndPausesDefaultTimers) {
    ScrollFixture f;
    int fired = 0;
    // Scheduled in the default mode, so it shows from outside whether the run loop is tracking.
    auto timer = base::Timer::scheduled(0.05, true, [&](base::Timer&) { ++fired; });
    f.window->touchBegan(1, {100, 500});
    f.window->touchMoved(1, {100, 480});
    EXPECT_TRUE(f.scroll->isDragging());
    EXPECT_EQ(base::RunLoop::main().mode(), base::RunLoopMode::Tracking);
    const int before = fired;
    // Half a second would be ten firings of a 0.05-second timer in the default mode.
    base::Clock::advance(0.5);
    EXPECT_EQ(fired, before);  // a Default-mode timer waits while the finger is down
    f.window->touchMoved(1, {100, 300});
    // The last 20 points take 0.01 seconds, a speed of 2000 points a second, and that makes
    // lifting the finger a flick.
    base::Clock::advance(0.01);
    f.window->touchMoved(1, {100, 280});
    f.window->touchEnded(1, {100, 280});
    EXPECT_FALSE(f.scroll->isDragging());
    EXPECT_TRUE(f.scroll->isDecelerating());
    EXPECT_EQ(base::RunLoop::main().mode(), base::RunLoopMode::Tracking);
    // The finger went from 500 to 280, which is 220 points; anything above that comes from the
    // flick.
    EXPECT_GT(f.scroll->contentOffset().y, 220);  // moved on beyond where the finger left it
    base::Clock::advance(ScrollView::kDecelerationDuration);
    EXPECT_FALSE(f.scroll->isDecelerating());
    // The loop stays in tracking mode for the whole deceleration, not just while the finger is
    // down, and has to be handed back at its end or default timers would stay paused.
    EXPECT_EQ(base::RunLoop::main().mode(), base::RunLoopMode::Default);
    base::Clock::advance(0.2);
    EXPECT_GT(fired, before);
    EXPECT_EQ(f.log->events,
              (std::vector<std::string>{"willBeginDragging", "scroll", "didEndDragging(decelerate)",
                                        "willBeginDecelerating", "scroll", "didEndDecelerating"}));
    // The timer repeats and its callback refers to a local of this test, so it must not outlive
    // the test.
    timer->invalidate();
}

TEST(ScrollView, ADragThatStopsEndsWithoutDeceleratingAndFollowsTheFinger) {
    ScrollFixture f;
    drag(*f.window, {100, 500}, {100, 400});
    // The offset is the finger's full 100 points, so nothing is lost to the distance that starts
    // the drag.
    EXPECT_EQ(f.scroll->contentOffset(), (Point{0, 100}));
    EXPECT_EQ(base::RunLoop::main().mode(), base::RunLoopMode::Default);
    // Gives a wrongly started deceleration the time to show up in the log.
    base::Clock::advance(1);
    EXPECT_EQ(f.log->events, (std::vector<std::string>{"willBeginDragging", "scroll", "didEndDragging"}));
}

TEST(ScrollView, AnimatedOffsetEndsWithScrollingAnimationOnlyAndPlainOffsetWithNothing) {
    ScrollFixture f;
    f.scroll->setContentOffset({0, 200}, true);
    // The offset reads as the target at once, even when animated; only the callback for the end
    // waits for the duration.
    EXPECT_EQ(f.scroll->contentOffset(), (Point{0, 200}));
    EXPECT_EQ(f.log->events, (std::vector<std::string>{"scroll"}));
    base::Clock::advance(ScrollView::kScrollAnimationDuration);
    EXPECT_EQ(f.log->events, (std::vector<std::string>{"scroll", "didEndScrollingAnimation"}));
    f.log->events.clear();
    f.scroll->setContentOffset({0, 10});
    base::Clock::advance(1);
    EXPECT_EQ(f.log->events, (std::vector<std::string>{"scroll"}));
}

TEST(ScrollView, ADragDuringAnAnimatedOffsetCancelsItsEnd) {
    ScrollFixture f;
    f.scroll->setContentOffset({0, 200}, true);
    // The clock has not moved since the animation began, so the drag takes hold while its end is
    // still pending.
    drag(*f.window, {100, 500}, {100, 450});
    base::Clock::advance(1);
    for (auto& e : f.log->events) EXPECT_NE(e, "didEndScrollingAnimation");
}

TEST(ScrollView, PagingSnapsToTheNearestPageOrTheFlickedOne) {
    struct Case {
        double fingerTravel;
        double secondsPerStep;
        double expectedPage;
    };
    // Pages are 375 wide, so the halfway mark is 187.5 points: 100 falls short of it and 250
    // passes it. 50 points in five steps of 0.01 seconds are 1000 points a second, enough for a
    // flick. 900 would go beyond the largest offset, 1125 - 375 = 750, which is page 2.
    const Case cases[] = {
        {-100, 0, 0},    // slow and short: back to the first page
        {-250, 0, 1},    // past half: the next page
        {-50, 0.01, 1},  // short but fast: the next page
        {-900, 0, 2},    // far: the last page, not beyond
        {200, 0, 0},     // the wrong way at the first page stays
    };
    for (const auto& c : cases) {
        ScrollFixture f;
        f.scroll->setContentSize({375 * 3, 667});
        f.scroll->setPagingEnabled(true);
        // The finger may end far outside the window, at 300 - 900 = -600, and its travel still
        // counts in full.
        drag(*f.window, {300, 300}, {300 + c.fingerTravel, 300}, 5, c.secondsPerStep);
        base::Clock::advance(ScrollView::kDecelerationDuration);
        EXPECT_EQ(f.scroll->contentOffset().x, c.expectedPage * 375) << "travel " << c.fingerTravel;
        EXPECT_EQ(f.scroll->contentOffset().y, 0);
    }
}

TEST(ScrollView, PullingPastTheTopRubberBandsWhenBouncingAndStopsOtherwise) {
    for (bool bounces : {true, false}) {
        ScrollFixture f;
        f.scroll->setBounces(bounces);
        f.window->touchBegan(1, {100, 100});
        f.window->touchMoved(1, {100, 200});
        // Past the edge the content follows at half the finger's distance, so 100 points show as
        // -50; without bouncing the offset stops at 0.
        EXPECT_EQ(f.scroll->contentOffset().y, bounces ? -50 : 0);
        f.window->touchEnded(1, {100, 200});
        base::Clock::advance(ScrollView::kDecelerationDuration);
        EXPECT_EQ(f.scroll->contentOffset().y, 0);  // back to rest
    }
}

TEST(ScrollView, HorizontalDragOnAVerticalScrollerIsNotAScroll) {
    ScrollFixture f;
    // The content is exactly as wide as the view, so there is nothing to scroll sideways, and the
    // empty log shows that a drag did not even begin.
    drag(*f.window, {300, 300}, {100, 300});
    EXPECT_EQ(f.scroll->contentOffset(), (Point{0, 0}));
    EXPECT_TRUE(f.log->events.empty());
}

TEST(ScrollView, DisabledScrollingIgnoresDrags) {
    ScrollFixture f;
    f.scroll->setScrollEnabled(false);
    drag(*f.window, {100, 500}, {100, 300});
    EXPECT_EQ(f.scroll->contentOffset(), (Point{0, 0}));
}

TEST(ScrollView, ScrollRectToVisibleMovesLeastAndStaysInsideTheContent) {
    ScrollFixture f;
    f.scroll->scrollRectToVisible(Rect::make(0, 1000, 10, 100), false);
    // The rectangle ends at 1100 and lies below the view, so its lower edge is brought to the
    // view's lower edge: 1100 - 667 = 433.
    EXPECT_EQ(f.scroll->contentOffset().y, 1100 - 667);
    f.scroll->scrollRectToVisible(Rect::make(0, 500, 10, 100), false);
    // From 433 the view shows 433 to 1100, which holds 500 to 600 entirely.
    EXPECT_EQ(f.scroll->contentOffset().y, 1100 - 667);  // already in view
    f.scroll->scrollRectToVisible(Rect::make(0, 200, 10, 100), false);
    // This one lies above the view, so the least move puts its upper edge at the top.
    EXPECT_EQ(f.scroll->contentOffset().y, 200);
    f.scroll->scrollRectToVisible(Rect::make(0, 2990, 10, 100), false);
    // The rectangle runs to 3090, past the content's end at 3000, so the offset is held at the
    // largest one, 2333.
    EXPECT_EQ(f.scroll->contentOffset().y, 3000 - 667);
}

TEST(ScrollView, ZoomScalesTheDelegatesViewWithinTheLimits) {
    ScrollFixture f;
    f.log->zoomView = std::make_shared<View>(Rect::make(0, 0, 300, 200));
    f.scroll->addSubview(f.log->zoomView);
    f.scroll->minimumZoomScale = 1;
    f.scroll->maximumZoomScale = 3;
    f.scroll->setZoomScale(2);
    EXPECT_EQ(f.scroll->zoomScale(), 2);
    // Zooming takes the content size from the zoomed view, 300 by 200 at scale 2, and no longer
    // from the 3000 points set by the fixture.
    EXPECT_EQ(f.scroll->contentSize(), (Size{600, 400}));
    EXPECT_EQ(f.log->zoomView->frame(), Rect::make(0, 0, 600, 400));
    f.scroll->setZoomScale(10);
    EXPECT_EQ(f.scroll->zoomScale(), 3);
    EXPECT_EQ(f.log->events.back(), "didZoom");
}

TEST(ScrollView, DestroyedWhileDraggingGivesTheRunLoopBackAndTheTouchGoesOnHarmlessly) {
    auto window = std::make_shared<Window>();
    // Held outside the block below, so the view under the finger outlives the scroll view it was
    // in.
    auto content = std::make_shared<View>(Rect::make(0, 0, 375, 3000));
    std::weak_ptr<View> gone;
    {
        auto scroll = std::make_shared<ScrollView>(Rect::make(0, 0, 375, 667));
        gone = scroll;
        scroll->setContentSize({375, 3000});
        scroll->addSubview(content);
        window->addSubview(scroll);
        window->touchBegan(1, {100, 500});
        window->touchMoved(1, {100, 400});
        EXPECT_EQ(base::RunLoop::main().mode(), base::RunLoopMode::Tracking);
        // Drops the window's reference; the local one goes at the end of the block, and the scroll
        // view is destroyed there with the finger still down.
        scroll->removeFromSuperview();
    }
    EXPECT_TRUE(gone.expired());  // the touch holds the content view, not the scroll view
    EXPECT_EQ(base::RunLoop::main().mode(), base::RunLoopMode::Default);
    // The rest of the touch reaches a view whose scroll view is gone, and must not put the run
    // loop back into tracking mode.
    window->touchMoved(1, {100, 300});
    window->touchEnded(1, {100, 300});
    base::Clock::advance(1);
    EXPECT_EQ(base::RunLoop::main().mode(), base::RunLoopMode::Default);
}

TEST(ScrollView, ShortContentFollowsADragOnlyWhenItAlwaysBounces) {
    for (bool always : {false, true}) {
        ScrollFixture f;
        // 100 points of content in a 667-point view leave nothing to scroll, so any movement comes
        // from bouncing alone.
        f.scroll->setContentSize({375, 100});
        f.scroll->alwaysBounceVertical = always;
        f.window->touchBegan(1, {100, 100});
        f.window->touchMoved(1, {100, 200});
        EXPECT_EQ(f.scroll->contentOffset().y, always ? -50 : 0);
        f.window->touchEnded(1, {100, 200});
    }
}

namespace {

// Where the content point at a window point lies in the zoom view's own, unscaled points.
Point unscaledPointAt(const ScrollView& scroll, const View& zoomed, double scale, Point windowPoint) {
    const Point inScroll = scroll.convertPointFromView(windowPoint, nullptr);
    // The frame is in the scroll view's content coordinates and already scaled, so its origin is
    // taken off first and the rest divided by the scale. The scale passed in must be the one the
    // frame has now.
    const Rect f = zoomed.frame();
    return {(inScroll.x - f.minX()) / scale, (inScroll.y - f.minY()) / scale};
}

}  // namespace

TEST(ScrollView, TwoFingersPinchTheZoomViewAroundTheirMidpointWithinTheLimits) {
    auto window = std::make_shared<Window>(Rect::make(0, 0, 320, 480));
    window->makeKeyAndVisible();
    auto scroll = std::make_shared<ScrollView>(Rect::make(0, 0, 320, 480));
    auto log = std::make_shared<ScrollLog>();
    log->zoomView = std::make_shared<View>(Rect::make(0, 0, 320, 480));
    scroll->addSubview(log->zoomView);
    scroll->setContentSize({320, 480});
    scroll->setDelegate(log);
    scroll->minimumZoomScale = 1;
    scroll->maximumZoomScale = 4;
    window->addSubview(scroll);
    ui::testing::Driver driver;

    // Off the centre, so that zooming around the fingers differs from zooming around the middle.
    auto corner = std::make_shared<View>(Rect::make(40, 60, 120, 100));
    // The view only marks the place to pinch; with interaction off it does not take the touches
    // itself.
    corner->setUserInteractionEnabled(false);
    log->zoomView->addSubview(corner);
    // The centre of the corner view: 40 + 120 / 2 and 60 + 100 / 2.
    const Point fingers{100, 110};
    const Point before = unscaledPointAt(*scroll, *log->zoomView, 1, fingers);
    ASSERT_TRUE(driver.pinch(corner, 2));
    EXPECT_NEAR(scroll->zoomScale(), 2, 1e-9);
    EXPECT_FALSE(scroll->isZooming());
    EXPECT_TRUE(log->zoomingSeen);
    EXPECT_EQ(log->events.front(), "willBeginZooming");
    EXPECT_EQ(log->events.back(), "didEndZooming");
    EXPECT_EQ(log->endScale, 2);
    // The zoom has to follow the fingers in several steps and not jump to the final scale when
    // they lift.
    EXPECT_GT(std::count(log->events.begin(), log->events.end(), "didZoom"), 3);
    // The content point that was under the fingers is under them still (no drag moved it).
    const Point after = unscaledPointAt(*scroll, *log->zoomView, 2, fingers);
    EXPECT_NEAR(after.x, before.x, 0.5);
    EXPECT_NEAR(after.y, before.y, 0.5);
    EXPECT_EQ(scroll->contentSize(), (Size{640, 960}));

    struct Case {
        const char* name;
        double pinch;
        double scale;
    };
    // The cases run in order on the same scroll view: from scale 2 a tenfold pinch would give 20
    // and stops at 4, and from there a tenth would give 0.4 and stops at 1.
    const Case cases[] = {
        {"beyond the maximum stops there", 10, 4},
        {"below the minimum stops there", 0.1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(driver.pinch(scroll, c.pinch));
        EXPECT_NEAR(scroll->zoomScale(), c.scale, 1e-9);
        // Back within its bounds once the fingers lift.
        EXPECT_GE(scroll->contentOffset().x, scroll->minContentOffset().x);
        EXPECT_LE(scroll->contentOffset().x, scroll->maxContentOffset().x);
        EXPECT_GE(scroll->contentOffset().y, scroll->minContentOffset().y);
        EXPECT_LE(scroll->contentOffset().y, scroll->maxContentOffset().y);
    }
}

TEST(ScrollView, PinchingWithoutAViewToZoomNeitherZoomsNorDrags) {
    // Two ways to rule zooming out: no view to zoom although the maximum is 3, or a view whose
    // maximum is 1.
    for (bool zoomView : {false, true}) {
        SCOPED_TRACE(zoomView ? "equal limits" : "no view for zooming");
        auto window = std::make_shared<Window>(Rect::make(0, 0, 320, 480));
        window->makeKeyAndVisible();
        auto scroll = std::make_shared<ScrollView>(Rect::make(0, 0, 320, 480));
        auto log = std::make_shared<ScrollLog>();
        if (zoomView) log->zoomView = std::make_shared<View>(Rect::make(0, 0, 320, 480));
        scroll->setDelegate(log);
        scroll->maximumZoomScale = zoomView ? 1 : 3;
        scroll->setContentSize({320, 480});
        window->addSubview(scroll);
        ui::testing::Driver driver;
        ASSERT_TRUE(driver.pinch(scroll, 3));
        EXPECT_EQ(scroll->zoomScale(), 1);
        // Two moving fingers must not be taken for a drag when the pinch comes to nothing.
        EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
        EXPECT_EQ(std::count(log->events.begin(), log->events.end(), "willBeginZooming"), 0);
    }
}

TEST(GestureRecognizer, APinchTakesTwoFingersReportsTheirMidpointAndEndsWhenOneLifts) {
    auto window = std::make_shared<Window>(Rect::make(0, 0, 320, 480));
    auto pad = std::make_shared<View>(Rect::make(0, 0, 320, 480));
    window->addSubview(pad);
    std::vector<GestureState> states;
    std::vector<double> scales;
    Point mid;
    auto pinch = std::make_shared<PinchGestureRecognizer>([&](GestureRecognizer& r) {
        // The cast holds because this handler is given to a pinch recognizer and to no other.
        auto& p = static_cast<PinchGestureRecognizer&>(r);
        states.push_back(r.state());
        scales.push_back(p.scale());
        // Kept only while the pinch changes, so that the end, when one finger has left, cannot
        // overwrite it.
        if (r.state() == GestureState::Changed) mid = p.locationInView(pad.get());
    });
    pad->addGestureRecognizer(pinch);

    // One finger moving far never pinches.
    window->touchBegan(1, {100, 100});
    window->touchMoved(1, {300, 300});
    window->touchEnded(1, {300, 300});
    EXPECT_TRUE(states.empty());

    window->touchBegan(2, {100, 200});
    window->touchBegan(3, {200, 200});  // 100 apart
    window->touchMoved(3, {203, 200});  // under 5 points of change: not yet
    EXPECT_TRUE(states.empty());
    // The scale is measured from the 100 points between the fingers at touch-down, not from where
    // the pinch was recognised, so it begins at 200 / 100 = 2.
    window->touchMoved(3, {300, 200});  // 200 apart
    // The fingers are now at x 50 and 300, so the scale is 250 / 100 = 2.5 and the midpoint (50 +
    // 300) / 2 = 175.
    window->touchMoved(2, {50, 200});   // 250 apart
    window->touchEnded(2, {50, 200});
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0], GestureState::Began);
    EXPECT_EQ(states[1], GestureState::Changed);
    EXPECT_EQ(states[2], GestureState::Ended);
    EXPECT_DOUBLE_EQ(scales[0], 2);
    EXPECT_DOUBLE_EQ(scales[1], 2.5);
    EXPECT_EQ(mid, (Point{175, 200}));
    // The finger still down moves on harmlessly; the next pinch starts afresh.
    window->touchMoved(3, {310, 200});
    window->touchEnded(3, {310, 200});
    // The leftover finger reports nothing more, and once it lifts the recognizer is back at
    // Possible with scale 1, ready for a new pinch.
    EXPECT_EQ(states.size(), 3u);
    EXPECT_EQ(pinch->state(), GestureState::Possible);
    EXPECT_DOUBLE_EQ(pinch->scale(), 1);
}
