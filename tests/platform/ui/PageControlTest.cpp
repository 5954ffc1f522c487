/*
 * Drives a page control with touches through its window, and checks both the page each tap lands
 * on and the pages the value-changed action recorded. A second test uses the control alone: hiding
 * at one page, hit testing while hidden, and width by page count.
 */
#include <gtest/gtest.h>

#include "platform/ui/PageControl.h"
#include "platform/ui/Window.h"

using namespace ui;

TEST(PageControl, TapsBesideTheCurrentDotTurnPagesAndSendValueChanged) {
    auto window = std::make_shared<Window>();
    auto pages = std::make_shared<PageControl>(Rect::make(0, 600, 375, 37));
    pages->setNumberOfPages(3);
    window->addSubview(pages);
    std::vector<int> seen;
    pages->addTarget(nullptr, ControlEventValueChanged,
                     [&](Control& c) { seen.push_back(static_cast<PageControl&>(c).currentPage()); });
    auto tap = [&](double x) {
        window->touchBegan(1, {x, 618});
        window->touchEnded(1, {x, 618});
    };
    tap(300);
    tap(300);
    tap(300);  // already the last page: nothing
    tap(20);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 1}));
    // Page 9 of three is clamped to the last index, 2. The list of seen pages stays at three
    // entries, so a page set in code sends no event.
    pages->setCurrentPage(9);
    EXPECT_EQ(pages->currentPage(), 2);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(PageControl, HidesForASinglePageWhenAsked) {
    auto pages = std::make_shared<PageControl>(Rect::make(0, 0, 100, 37));
    pages->setNumberOfPages(1);
    EXPECT_FALSE(pages->isEffectivelyHidden());
    pages->setHidesForSinglePage(true);
    EXPECT_TRUE(pages->isEffectivelyHidden());
    EXPECT_EQ(pages->hitTest({50, 18}), nullptr);
    pages->setNumberOfPages(2);
    EXPECT_FALSE(pages->isEffectivelyHidden());
    EXPECT_EQ(pages->sizeForNumberOfPages(2).width, 2 * PageControl::kDotSize + PageControl::kDotSpacing);
}
