/*
 * Drags the thumbs of a slider and a range slider through window touches and checks the resulting
 * values, the change reports and the limits. The tests share a drag helper and a track running
 * from x = 14 to 214, so a position converts to a value by (x - 14) / 200 of the range. The last
 * test puts a slider inside a scroll view, where both could claim the same drag.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/ui/RangeSlider.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {

// Plays one finger going down, through each x at a constant height, and up at the last x. With no
// moves it lifts where it went down.
void dragFrom(Window& window, Point from, std::initializer_list<double> xs) {
    window.touchBegan(1, from);
    double last = from.x;
    for (double x : xs) {
        window.touchMoved(1, {x, from.y});
        last = x;
    }
    window.touchEnded(1, {last, from.y});
}

}  // namespace

TEST(Slider, DraggingTheThumbChangesTheValueContinuouslyOrOnceAtTheEnd) {
    for (bool continuous : {true, false}) {
        auto window = std::make_shared<Window>();
        // Track from x = 14 to 214 in the window: 200 points for 0...100.
        auto slider = std::make_shared<Slider>(Rect::make(0, 100, 228, 31));
        slider->setMaximumValue(100);
        slider->continuous = continuous;
        window->addSubview(slider);
        std::vector<double> values;
        slider->addTarget(nullptr, ControlEventValueChanged,
                          [&](Control& c) { values.push_back(static_cast<Slider&>(c).value()); });
        // 64 lies 50 points along the track and gives 25, 114 gives 50, and 400 is past the end
        // and is held at 100.
        dragFrom(*window, {14, 115}, {64, 114, 400});
        EXPECT_EQ(slider->value(), 100);
        if (continuous)
            EXPECT_EQ(values, (std::vector<double>{25, 50, 100}));
        else
            EXPECT_EQ(values, (std::vector<double>{100}));
    }
}

TEST(Slider, ATouchAwayFromTheThumbDoesNotMoveItAndValuesStayInRange) {
    auto window = std::make_shared<Window>();
    auto slider = std::make_shared<Slider>(Rect::make(0, 100, 228, 31));
    window->addSubview(slider);
    int changes = 0;
    slider->addTarget(nullptr, ControlEventValueChanged, [&](Control&) { ++changes; });
    // At value 0 the thumb sits at x = 14, far from this touch.
    dragFrom(*window, {200, 115}, {150});
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(slider->value(), 0);
    // The default range is 0 to 1, so 7 is held at 1; NaN below leaves the old value standing.
    slider->setValue(7);
    EXPECT_EQ(slider->value(), 1);
    slider->setValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(slider->value(), 1);
    // A minimum above the maximum of 1 lifts the maximum, and the value with it, to 2.
    slider->setMinimumValue(2);
    EXPECT_EQ(slider->value(), 2);
    EXPECT_EQ(slider->maximumValue(), 2);
}

TEST(RangeSlider, EachHandleFollowsItsTouchWithoutCrossingAndReports) {
    struct Log : RangeSliderDelegate {
        std::vector<std::pair<double, double>> changes;
        int ends = 0;
        void rangeSliderDidChange(RangeSlider&, double lo, double hi) override {
            changes.push_back({lo, hi});
        }
        void rangeSliderDidEndTouches(RangeSlider&) override { ++ends; }
    };
    auto window = std::make_shared<Window>();
    auto slider = std::make_shared<RangeSlider>(Rect::make(0, 100, 228, 40));  // track 14...214
    slider->setValueBounds(0, 100);
    slider->setSelectedMinimum(20);
    slider->setSelectedMaximum(80);
    window->addSubview(slider);
    auto log = std::make_shared<Log>();
    slider->setDelegate(log);
    int events = 0;
    slider->addTarget(nullptr, ControlEventValueChanged, [&](Control&) { ++events; });
    // The value 20 puts the handle's centre at 14 + 40 = 54; at 28 points wide it starts at 40,
    // and (40 - 28) / 2 centres it vertically at 6.
    EXPECT_EQ(slider->leftHandleFrame(), Rect::make(40, 6, 28, 28));
    EXPECT_EQ(slider->rightHandleFrame().midX(), 174);

    dragFrom(*window, {54, 120}, {94});
    EXPECT_EQ(slider->selectedMinimum(), 40);
    // x = 34 alone would mean 10, below the left handle's 40.
    dragFrom(*window, {174, 120}, {34});  // the right handle stops at the left one
    EXPECT_EQ(slider->selectedMaximum(), 40);
    EXPECT_EQ(log->changes, (std::vector<std::pair<double, double>>{{40, 80}, {40, 40}}));
    EXPECT_EQ(log->ends, 2);
    // Each drag has a single move, so there is one event per drag.
    EXPECT_EQ(events, 2);

    slider->setValueBounds(50, 10);  // swapped bounds are read the right way round
    EXPECT_EQ(slider->minValue(), 10);
    EXPECT_EQ(slider->maxValue(), 50);
    EXPECT_EQ(slider->selectedMinimum(), 40);
}

TEST(Slider, ASliderInsideAScrollViewKeepsItsDrag) {
    auto window = std::make_shared<Window>();
    auto scroll = std::make_shared<ScrollView>(Rect::make(0, 0, 375, 667));
    scroll->setContentSize({375 * 2, 667});  // scrolls sideways too
    window->addSubview(scroll);
    auto slider = std::make_shared<Slider>(Rect::make(0, 100, 228, 31));
    scroll->addSubview(slider);
    // The content is twice the scroll view's width, so this sideways drag could scroll it; the
    // unchanged offset shows that the slider kept the touch.
    dragFrom(*window, {14, 115}, {64, 114});
    EXPECT_EQ(slider->value(), 0.5);
    EXPECT_EQ(scroll->contentOffset().x, 0);
}
