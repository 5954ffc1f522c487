/*
 * Tests the base that the pickers share: a panel with a toolbar, built below the visible area,
 * which slides up on show() and down on hide(). initWithTitle has to come first, since it creates
 * the panel, works out both frames and adds the picker to the window if there is one. Either
 * button starts the hiding, and the picker leaves the window only when the slide has ended.
 */
#include "Classes/Kit/forms/KKPickerAbstract.h"

#include <string>
#include <vector>

#include "PickerTesting.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"

namespace {

using KKPickerAbstractTest = PickerTest;

TEST_F(KKPickerAbstractTest, BuildsItsPanelOffScreenOnTheWindowAndSlidesItUp) {
    auto picker = std::make_shared<KKPickerAbstract>();
    picker->initWithTitle("请选择");
    EXPECT_EQ(picker->superview().get(), window.get());
    EXPECT_EQ(picker->frame(), window->frame());
    // The panel is 260 high on a 375 by 667 window, so it rests at y = 407 when shown and starts
    // just below the bottom edge, at y = 667, when hidden.
    EXPECT_EQ(picker->componentViewShowFrame, ui::Rect::make(0, 667 - 260, 375, 260));
    EXPECT_EQ(picker->componentViewHideFrame, ui::Rect::make(0, 667, 375, 260));
    ASSERT_TRUE(picker->componentContainerView);
    EXPECT_EQ(picker->componentContainerView->frame(), picker->componentViewHideFrame);
    // No component view of its own: the container holds the toolbar alone.
    EXPECT_EQ(picker->componentContainerView->subviews().size(), 1u);

    auto toolbar = picker->toolbar();
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->frame(), ui::Rect::make(0, 0, 375, 44));
    std::vector<std::string> titles;
    for (const auto& item : toolbar->items()) titles.push_back(item->title);
    // The order matters beyond the look: the tests tap cancel as item 0 and confirm as item 4.
    EXPECT_EQ(titles, (std::vector<std::string>{"  取消", "", "请选择", "", "确定  "}));

    picker->show();
    settle();
    EXPECT_EQ(picker->componentContainerView->frame(), picker->componentViewShowFrame);
    ASSERT_TRUE(picker->backgroundColor());
    EXPECT_DOUBLE_EQ(picker->backgroundColor()->alpha, KKPickerAbstract::kDimAlpha);
}

TEST_F(KKPickerAbstractTest, EitherButtonHidesThePickerAndTakesItOffTheWindowOnce) {
    for (size_t item : {size_t(0), size_t(4)}) {
        SCOPED_TRACE(item);
        auto picker = std::make_shared<KKPickerAbstract>();
        picker->initWithTitle("标题");
        picker->show();
        settle();
        ASSERT_TRUE(tapToolbarItem(picker->toolbar(), item));
        EXPECT_TRUE(picker->isHiding());
        // The frame takes its end value at once, while the slide is still running.
        EXPECT_EQ(picker->componentContainerView->frame(), picker->componentViewHideFrame);
        EXPECT_EQ(picker->superview().get(), window.get());  // until the slide ends
        settle();
        EXPECT_EQ(picker->superview(), nullptr);
        EXPECT_EQ(countOnWindow<KKPickerAbstract>(), 0u);
    }
}

// Without a window the frames come from the screen size instead, and show() and hide() must still
// run through.
TEST_F(KKPickerAbstractTest, WithoutAWindowItIsBuiltForTheScreenAndShowsNowhere) {
    window.reset();
    auto picker = std::make_shared<KKPickerAbstract>();
    picker->initWithTitle("标题");
    EXPECT_EQ(picker->superview(), nullptr);
    EXPECT_EQ(picker->componentViewHideFrame, ui::Rect::make(0, 667, 375, 260));
    picker->show();
    picker->hide();
    settle();
}

}  // namespace
