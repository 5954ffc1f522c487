#include "im/kit/core/VXMessageBubbleTipView.h"

#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "platform/ui/Render.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

namespace {

// A 46 x 46 portrait on a white screen, the badge at its top right as the list cell puts it.
class VXMessageBubbleTipViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window->setBackgroundColor(ui::Color::white());
        window->makeKeyAndVisible();
        portrait = std::make_shared<ui::View>(ui::Rect::make(100, 200, 46, 46));
        portrait->setBackgroundColor(ui::Color::white());
        window->addSubview(portrait);
        badge = VXMessageBubbleTipView::initWithParentView(portrait, 1);
        badge->isShowNotificationNumber = true;
    }

    // Whether the screen shows the badge's red over most of the badge's frame (the text and
    // the rounded corners take the rest).
    bool redAtBadgeCentre() const {
        const ui::Rect frame = badge->frame();
        auto image = ui::renderToImage(*window, 1);
        int red = 0;
        for (int y = 0; y < static_cast<int>(frame.height()); ++y)
            for (int x = 0; x < static_cast<int>(frame.width()); ++x) {
                const ui::Color c = image->pixelColor(static_cast<int>(100 + frame.minX()) + x,
                                                      static_cast<int>(200 + frame.minY()) + y);
                red += c.red > 0.8 && c.green < 0.3 && c.blue < 0.3;
            }
        return red * 2 > static_cast<int>(frame.width() * frame.height());
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> portrait;
    std::shared_ptr<VXMessageBubbleTipView> badge;
    ui::testing::Driver driver;
};

TEST_F(VXMessageBubbleTipViewTest, CountsGiveTextSizeAndPlaceAtTheTopRight) {
    struct Case {
        int32_t count;
        const char* text;
        ui::Rect frame;
    };
    const Case cases[] = {
        {7, "7", ui::Rect::make(34, -6, 18, 18)},
        {42, "42", ui::Rect::make(31, -6, 24, 18)},
        {99, "99", ui::Rect::make(31, -6, 24, 18)},
        {100, "\u00B7\u00B7\u00B7", ui::Rect::make(29, -6, 28, 18)},
        {5000, "\u00B7\u00B7\u00B7", ui::Rect::make(29, -6, 28, 18)},
    };
    for (const Case& c : cases) {
        badge->setBubbleTipNumber(c.count);
        EXPECT_EQ(badge->bubbleTipText(), c.text) << c.count;
        EXPECT_EQ(badge->frame(), c.frame) << c.count;
        EXPECT_FALSE(badge->isHidden()) << c.count;
        EXPECT_TRUE(driver.hasText(c.text)) << c.count;
        EXPECT_TRUE(redAtBadgeCentre()) << c.count;
    }
}

TEST_F(VXMessageBubbleTipViewTest, DotModeShowsASmallDotWithoutNumber) {
    badge->isShowNotificationNumber = false;
    badge->setBubbleTipNumber(7);
    EXPECT_EQ(badge->bubbleTipText(), " ");
    EXPECT_EQ(badge->frame(), ui::Rect::make(39, -4, 10, 10));
    EXPECT_FALSE(driver.hasText("7"));
    EXPECT_TRUE(redAtBadgeCentre());
    badge->setBubbleTipNumber(250);
    EXPECT_EQ(badge->bubbleTipText(), " ");
    EXPECT_EQ(badge->frame(), ui::Rect::make(39, -4, 10, 10));
}

TEST_F(VXMessageBubbleTipViewTest, NoUnreadHidesTheBadgeAndTheNextCountShowsItAgain) {
    badge->setBubbleTipNumber(7);
    for (int32_t none : {0, -3}) {
        badge->setBubbleTipNumber(none);
        EXPECT_TRUE(badge->isHidden()) << none;
        EXPECT_EQ(badge->bubbleTipText(), "7") << none;  // the text stays
        EXPECT_FALSE(driver.hasText("7")) << none;
        EXPECT_FALSE(redAtBadgeCentre()) << none;
    }
    badge->setBubbleTipNumber(1);
    EXPECT_FALSE(badge->isHidden());
    EXPECT_TRUE(driver.hasText("1"));
    EXPECT_EQ(badge->frame(), ui::Rect::make(34, -6, 18, 18));
    EXPECT_TRUE(redAtBadgeCentre());
}

TEST_F(VXMessageBubbleTipViewTest, EachAlignmentPlacesTheBadgeAndKeepsItThereOnResize) {
    struct Case {
        long alignment;
        unsigned mask;
        ui::Point origin;  // "42" on the 46 x 46 portrait: badge 24 x 18, text width 16
    };
    const Case cases[] = {
        {0, 36, {-12, -9}}, {1, 33, {31, -6}},  {2, 37, {11, -9}},   {3, 44, {-12, 14}}, {4, 41, {34, 14}},
        // Bottom left centres on the text width, not the badge's.
        {5, 12, {-8, 37}},  {6, 9, {34, 37}},   {7, 13, {11, 37}},   {8, 45, {11, 14}},
    };
    for (const Case& c : cases) {
        badge->setBubbleTipAlignment(c.alignment);
        badge->setBubbleTipNumber(42);
        EXPECT_EQ(badge->autoresizingMask(), c.mask) << c.alignment;
        EXPECT_EQ(badge->frame().origin, c.origin) << c.alignment;
    }
    // The same alignment again leaves the mask alone; one outside 0-8 keeps mask and place.
    badge->setBubbleTipAlignment(1);
    badge->setAutoresizingMask(ui::AutoresizingNone);
    badge->setBubbleTipAlignment(1);
    EXPECT_EQ(badge->autoresizingMask(), ui::AutoresizingNone);
    badge->setBubbleTipNumber(42);
    badge->setBubbleTipAlignment(9);
    badge->setBubbleTipNumber(42);
    EXPECT_EQ(badge->autoresizingMask(), ui::AutoresizingNone);
    EXPECT_EQ(badge->frame().origin, (ui::Point{31, -6}));
}

TEST_F(VXMessageBubbleTipViewTest, AGivenRectangleAndAnAdjustmentMoveTheBadge) {
    badge->frameToPositionInRelationWith = ui::Rect::make(5, 5, 60, 60);
    badge->setBubbleTipNumber(7);
    EXPECT_EQ(badge->frame(), ui::Rect::make(48, -6, 18, 18));
    badge->setBubbleTipPositionAdjustment(ui::Point{-2.5, 1.5});
    badge->setBubbleTipNumber(7);
    // Whole points: the smallest such rectangle holding the moved one.
    EXPECT_EQ(badge->frame(), ui::Rect::make(45, -5, 19, 19));
}

}  // namespace
