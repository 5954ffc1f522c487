/*
 * Drives a segmented control through window touches to see which taps are reported, and through
 * direct calls to see how the selected index follows edits to the segments.
 */
#include <gtest/gtest.h>

#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Window.h"

using namespace ui;

TEST(SegmentedControl, TapsSelectSegmentsAndSendValueChangedOnlyOnAChange) {
    auto window = std::make_shared<Window>();
    auto segments = std::make_shared<SegmentedControl>(std::vector<std::string>{"全部", "未读", "已读"},
                                                       Rect::make(0, 100, 300, 30));
    window->addSubview(segments);
    EXPECT_EQ(segments->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    std::vector<int> seen;
    segments->addTarget(nullptr, ControlEventValueChanged, [&](Control& c) {
        seen.push_back(static_cast<SegmentedControl&>(c).selectedSegmentIndex());
    });
    // The 300 points split into three segments of 100, so x = 50, 150 and 250 hit indexes 0, 1 and
    // 2.
    auto tap = [&](double x) {
        window->touchBegan(1, {x, 115});
        window->touchEnded(1, {x, 115});
    };
    tap(150);
    tap(150);
    tap(250);
    segments->setEnabledForSegmentAtIndex(false, 0);
    tap(50);
    // The repeated tap on 1 and the tap on the disabled 0 add nothing.
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    segments->momentary = true;
    // A momentary control has already dropped its selection when the handler reads it.
    tap(150);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, SegmentedControl::kNoSegment}));
}

TEST(SegmentedControl, InsertingAndRemovingSegmentsKeepsTheSelectionOnItsSegment) {
    SegmentedControl segments({"a", "b"});
    segments.setSelectedSegmentIndex(1);
    // Inserting before the selected "b" moves its index from 1 to 2; removing index 2 then removes
    // "b" and the selection with it.
    segments.insertSegmentWithTitle("z", 0);
    EXPECT_EQ(segments.selectedSegmentIndex(), 2);
    EXPECT_EQ(segments.titleForSegmentAtIndex(0), "z");
    segments.removeSegmentAtIndex(2);
    EXPECT_EQ(segments.selectedSegmentIndex(), SegmentedControl::kNoSegment);
    segments.setSelectedSegmentIndex(7);
    EXPECT_EQ(segments.selectedSegmentIndex(), SegmentedControl::kNoSegment);
    EXPECT_EQ(segments.titleForSegmentAtIndex(9), "");
}
