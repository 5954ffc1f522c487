/*
 * Checks that a tab bar button follows the item it is given and places its badge, image and title
 * as expected. Each test starts with a button 75 points wide and one item already attached. The
 * tests then change the item, not the button, and read the button back at once, so title, images
 * and badge must follow synchronously. The last test covers the other end of that link, where a
 * destroyed button must leave the item's observer list.
 */
#include "Classes/Foundation/KQTabbarButton.h"

#include <gtest/gtest.h>

#include "Classes/Foundation/KQBadgeButton.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Image.h"

namespace {

class KQTabbarButtonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        button = KQTabbarButton::make();
        button->setFrame(ui::Rect::make(0, 4, 75, 49));
        item = std::make_shared<ui::TabBarItem>();
        item->setTitle("招聘");
        button->setItem(item);
    }
    std::shared_ptr<KQTabbarButton> button;
    std::shared_ptr<ui::TabBarItem> item;
};

TEST_F(KQTabbarButtonTest, MirrorsItsItem) {
    EXPECT_EQ(button->titleForState(ui::ControlStateNormal), "招聘");
    EXPECT_EQ(button->titleForState(ui::ControlStateSelected), "招聘");

    auto image = ui::Image::withColor(ui::Color::gray(), {20, 20});
    auto selectedImage = ui::Image::withColor(ui::Color::black(), {20, 20});
    item->setTitle("动态");
    item->setImage(image);
    item->setSelectedImage(selectedImage);
    EXPECT_EQ(button->titleForState(ui::ControlStateNormal), "动态");
    EXPECT_EQ(button->imageForState(ui::ControlStateNormal), image);
    EXPECT_EQ(button->imageForState(ui::ControlStateSelected), selectedImage);

    item->setBadgeValue("4");
    EXPECT_FALSE(button->badgeButton()->isHidden());
    EXPECT_EQ(button->badgeButton()->badgeValue(), "4");
}

TEST_F(KQTabbarButtonTest, ADotSitsThirteenPointsFurtherLeftThanANumberWouldStart) {
    item->setBadgeValue("5");
    auto badge = button->badgeButton();
    const double numberX = badge->frame().x();
    // The right edge of a number badge lies 10 points inside the button, at 65 of 75, whatever
    // width the text needs.
    EXPECT_DOUBLE_EQ(numberX, 75 - badge->frame().width() - 10);
    EXPECT_DOUBLE_EQ(badge->frame().y(), 3);

    item->setBadgeValue(".");
    EXPECT_DOUBLE_EQ(badge->frame().width(), 10);
    // This gives x = 42 and a right edge at 52, where a number badge of the same width would start
    // at 55.
    EXPECT_DOUBLE_EQ(badge->frame().x(), 75 - 10 - 10 - 13);
    EXPECT_DOUBLE_EQ(badge->frame().y(), 3);

    item->setBadgeValue("0");
    EXPECT_TRUE(badge->isHidden());
}

TEST_F(KQTabbarButtonTest, TheBadgeKeepsItsPlaceWhenTheButtonResizes) {
    item->setBadgeValue("5");
    auto badge = button->badgeButton();
    // This is 75 - 65 = 10, so after widening to 120 the badge must end at 110.
    const double fromRight = 75 - badge->frame().maxX();
    button->setFrame(ui::Rect::make(0, 4, 120, 49));
    EXPECT_DOUBLE_EQ(120 - badge->frame().maxX(), fromRight);
}

TEST_F(KQTabbarButtonTest, HasNoHighlightedLookAndLaysOutImageOverTitle) {
    button->setHighlighted(true);
    EXPECT_FALSE(button->isHighlighted());
    const auto content = ui::Rect::make(0, 0, 75, 49);
    EXPECT_EQ(button->imageRectForContentRect(content), ui::Rect::make(0, 0, 75, 49 * 0.6));
    // The image takes 29.4 of the 49 points and the title starts at 24.4, overlapping it by 5 and
    // filling the remaining 24.6.
    const double top = 49 * 0.6 - 5;
    EXPECT_EQ(button->titleRectForContentRect(content), ui::Rect::make(0, top, 75, 49 - top));
}

TEST_F(KQTabbarButtonTest, AMissingBadgeIsMadeAgain) {
    button->badgeButton()->removeFromSuperview();
    auto badge = button->badgeButton();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->superviewPtr(), button.get());
}

TEST_F(KQTabbarButtonTest, AReleasedButtonStopsObservingItsItem) {
    auto other = KQTabbarButton::make();
    other->setItem(item);
    const size_t bothObserving = item->observers().count();
    // Without this, a button that observed nothing would pass the halving check below as 0 == 0.
    ASSERT_GT(bothObserving, 0u);

    std::weak_ptr<KQTabbarButton> released = button;
    button.reset();
    // Proves that the reset dropped the last reference; an observer that kept the button alive
    // would stop the test here.
    ASSERT_TRUE(released.expired());
    EXPECT_EQ(item->observers().count(), bothObserving / 2);

    item->setBadgeValue("3");  // reaches only the button still there
    EXPECT_EQ(other->badgeButton()->badgeValue(), "3");
    other.reset();
    EXPECT_EQ(item->observers().count(), 0u);
}

}  // namespace
