/*
 * Loads the view from its nib, without a window, and checks the look it wakes with and how its
 * badge text is handed to the badge button.
 */
#include "Classes/Foundation/KQRightBarButtonView.h"

#include <gtest/gtest.h>

#include "Classes/Kit/widgets/KQExchangeImageTitleButton.h"

namespace {

TEST(KQRightBarButtonViewTest, WakesAsARedNotificationButtonWithARoundBadge) {
    auto view = KQRightBarButtonView::loadFromNib();
    ASSERT_NE(view, nullptr);
    auto button = view->button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->currentTitle(), "通知");
    EXPECT_EQ(button->backgroundColor(), ui::Color::rgb(1, 0, 0));
    EXPECT_EQ(button->contentHorizontalAlignment, ui::ControlContentHorizontalAlignment::Right);
    ASSERT_NE(view->badgeNumBtn(), nullptr);
    EXPECT_DOUBLE_EQ(view->badgeNumBtn()->layer().cornerRadius, 8);
}

TEST(KQRightBarButtonViewTest, TheBadgeTextBecomesTheBadgeTitleAndTheButtonDoesNothing) {
    auto view = KQRightBarButtonView::loadFromNib();
    ASSERT_NE(view, nullptr);
    view->setBadgeNumStr("9");
    EXPECT_EQ(view->badgeNumStr(), "9");
    EXPECT_EQ(view->badgeNumBtn()->currentTitle(), "9");
    // Taking the text away must leave the badge without a title, not with the old "9".
    view->setBadgeNumStr(std::nullopt);
    EXPECT_EQ(view->badgeNumBtn()->currentTitle(), std::nullopt);
    // The touch comes after the badge was cleared, so a badge text that is still absent shows the
    // action set none.
    view->button()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(view->badgeNumStr(), std::nullopt);
}

}  // namespace
