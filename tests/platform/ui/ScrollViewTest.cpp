#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Timer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {

struct ScrollLog : ScrollViewDelegate {
    std::vector<std::string> events;
    std::shared_ptr<View> zoomView;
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
    void scrollViewDidZoom(ScrollView&) override { add("didZoom"); }
    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return zoomView; }
};

struct Fixture {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect::make(0, 0, 375, 667));
    std::shared_ptr<ScrollLog> log = std::make_shared<ScrollLog>();
    Fixture() {
        window->addSubview(scroll);
        scroll->setContentSize({375, 3000});
        scroll->setDelegate(log);
    }
};

// A finger from `from` to `to` in steps; secondsPerStep of clock between moves gives the
// finger its speed (0: a finger that stops before lifting).
void drag(Window& window, Point from, Point to, int steps = 5, double secondsPerStep = 0) {
    window.touchBegan(1, from);
    for (int i = 1; i <= steps; ++i) {
        if (secondsPerStep > 0) base::Clock::advance(secondsPerStep);
        window.touchMoved(1, {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    }
    window.touchEnded(1, to);
}

}  // namespace

TEST(ScrollView, ADragThatFlicksDeceleratesInTrackingModeAndPausesDefaultTimers) {
    Fixture f;
    int fired = 0;
    auto timer = base::Timer::scheduled(0.05, true, [&](base::Timer&) { ++fired; });
    f.window->touchBegan(1, {100, 500});
    f.window->touchMoved(1, {100, 480});
    EXPECT_TRUE(f.scroll->isDragging());
    EXPECT_EQ(base::RunLoop::main().mode(), base::RunLoopMode::Tracking);
    const int before = fired;
    base::Clock::advance(0.5);
    EXPECT_EQ(fired, before);  // a Default-mode timer waits while the finger is down
    f.window->touchMoved(1, {100, 300});
    base::Clock::advance(0.01);
    f.window->touchMoved(1, {100, 280});
    f.window->touchEnded(1, {100, 280});
    EXPECT_FALSE(f.scroll->isDragging());
    EXPECT_TRUE(f.scroll->isDecelerating());
    EXPECT_EQ(base::RunLoop::main().mode(), base::RunLoopMode::Tracking);
    EXPECT_GT(f.scroll->contentOffset().y, 220);  // moved on beyond where the finger left it
    base::Clock::advance(ScrollView::kDecelerationDuration);
    EXPECT_FALSE(f.scroll->isDecelerating());
    EXPECT_EQ(base::RunLoop::main().mode(), base::RunLoopMode::Default);
    base::Clock::advance(0.2);
    EXPECT_GT(fired, before);
    EXPECT_EQ(f.log->events,
              (std::vector<std::string>{"willBeginDragging", "scroll", "didEndDragging(decelerate)",
                                        "willBeginDecelerating", "scroll", "didEndDecelerating"}));
    timer->invalidate();
}

TEST(ScrollView, ADragThatStopsEndsWithoutDeceleratingAndFollowsTheFinger) {
    Fixture f;
    drag(*f.window, {100, 500}, {100, 400});
    EXPECT_EQ(f.scroll->contentOffset(), (Point{0, 100}));
    EXPECT_EQ(base::RunLoop::main().mode(), base::RunLoopMode::Default);
    base::Clock::advance(1);
    EXPECT_EQ(f.log->events, (std::vector<std::string>{"willBeginDragging", "scroll", "didEndDragging"}));
}

TEST(ScrollView, AnimatedOffsetEndsWithScrollingAnimationOnlyAndPlainOffsetWithNothing) {
    Fixture f;
    f.scroll->setContentOffset({0, 200}, true);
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
    Fixture f;
    f.scroll->setContentOffset({0, 200}, true);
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
    const Case cases[] = {
        {-100, 0, 0},    // slow and short: back to the first page
        {-250, 0, 1},    // past half: the next page
        {-50, 0.01, 1},  // short but fast: the next page
        {-900, 0, 2},    // far: the last page, not beyond
        {200, 0, 0},     // the wrong way at the first page stays
    };
    for (const auto& c : cases) {
        Fixture f;
        f.scroll->setContentSize({375 * 3, 667});
        f.scroll->setPagingEnabled(true);
        drag(*f.window, {300, 300}, {300 + c.fingerTravel, 300}, 5, c.secondsPerStep);
        base::Clock::advance(ScrollView::kDecelerationDuration);
        EXPECT_EQ(f.scroll->contentOffset().x, c.expectedPage * 375) << "travel " << c.fingerTravel;
        EXPECT_EQ(f.scroll->contentOffset().y, 0);
    }
}

TEST(ScrollView, PullingPastTheTopRubberBandsWhenBouncingAndStopsOtherwise) {
    for (bool bounces : {true, false}) {
        Fixture f;
        f.scroll->setBounces(bounces);
        f.window->touchBegan(1, {100, 100});
        f.window->touchMoved(1, {100, 200});
        EXPECT_EQ(f.scroll->contentOffset().y, bounces ? -50 : 0);
        f.window->touchEnded(1, {100, 200});
        base::Clock::advance(ScrollView::kDecelerationDuration);
        EXPECT_EQ(f.scroll->contentOffset().y, 0);  // back to rest
    }
}

TEST(ScrollView, HorizontalDragOnAVerticalScrollerIsNotAScroll) {
    Fixture f;
    drag(*f.window, {300, 300}, {100, 300});
    EXPECT_EQ(f.scroll->contentOffset(), (Point{0, 0}));
    EXPECT_TRUE(f.log->events.empty());
}

TEST(ScrollView, DisabledScrollingIgnoresDrags) {
    Fixture f;
    f.scroll->setScrollEnabled(false);
    drag(*f.window, {100, 500}, {100, 300});
    EXPECT_EQ(f.scroll->contentOffset(), (Point{0, 0}));
}

TEST(ScrollView, ScrollRectToVisibleMovesLeastAndStaysInsideTheContent) {
    Fixture f;
    f.scroll->scrollRectToVisible(Rect::make(0, 1000, 10, 100), false);
    EXPECT_EQ(f.scroll->contentOffset().y, 1100 - 667);
    f.scroll->scrollRectToVisible(Rect::make(0, 500, 10, 100), false);
    EXPECT_EQ(f.scroll->contentOffset().y, 1100 - 667);  // already in view
    f.scroll->scrollRectToVisible(Rect::make(0, 200, 10, 100), false);
    EXPECT_EQ(f.scroll->contentOffset().y, 200);
    f.scroll->scrollRectToVisible(Rect::make(0, 2990, 10, 100), false);
    EXPECT_EQ(f.scroll->contentOffset().y, 3000 - 667);
}

TEST(ScrollView, ZoomScalesTheDelegatesViewWithinTheLimits) {
    Fixture f;
    f.log->zoomView = std::make_shared<View>(Rect::make(0, 0, 300, 200));
    f.scroll->addSubview(f.log->zoomView);
    f.scroll->minimumZoomScale = 1;
    f.scroll->maximumZoomScale = 3;
    f.scroll->setZoomScale(2);
    EXPECT_EQ(f.scroll->zoomScale(), 2);
    EXPECT_EQ(f.scroll->contentSize(), (Size{600, 400}));
    EXPECT_EQ(f.log->zoomView->frame(), Rect::make(0, 0, 600, 400));
    f.scroll->setZoomScale(10);
    EXPECT_EQ(f.scroll->zoomScale(), 3);
    EXPECT_EQ(f.log->events.back(), "didZoom");
}

TEST(ScrollView, DestroyedWhileDraggingGivesTheRunLoopBackAndTheTouchGoesOnHarmlessly) {
    auto window = std::make_shared<Window>();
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
        scroll->removeFromSuperview();
    }
    EXPECT_TRUE(gone.expired());  // the touch holds the content view, not the scroll view
    EXPECT_EQ(base::RunLoop::main().mode(), base::RunLoopMode::Default);
    window->touchMoved(1, {100, 300});
    window->touchEnded(1, {100, 300});
    base::Clock::advance(1);
    EXPECT_EQ(base::RunLoop::main().mode(), base::RunLoopMode::Default);
}

TEST(ScrollView, ShortContentFollowsADragOnlyWhenItAlwaysBounces) {
    for (bool always : {false, true}) {
        Fixture f;
        f.scroll->setContentSize({375, 100});
        f.scroll->alwaysBounceVertical = always;
        f.window->touchBegan(1, {100, 100});
        f.window->touchMoved(1, {100, 200});
        EXPECT_EQ(f.scroll->contentOffset().y, always ? -50 : 0);
        f.window->touchEnded(1, {100, 200});
    }
}
