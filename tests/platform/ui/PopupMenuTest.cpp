/*
 * Shows a popup menu of three rows over a root view and checks its look, its placement beside a
 * source rectangle, and the ways it closes. The fixture builds the rows so that each one appends
 * its title to a list when chosen, which lets a test tell a choice from a plain dismissal. Taps go
 * through the driver to the window, and the outcome is read after settling. One menu at most is up
 * at a time, held in static state that TearDown clears for the next test.
 */
#include "platform/ui/PopupMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;

namespace {

struct PopupMenuFixture : ::testing::Test {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    ui::testing::Driver driver;
    std::vector<std::string> chosen;

    void SetUp() override {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        driver.settle();
    }
    void TearDown() override { PopupMenu::dismiss(); }

    std::vector<PopupMenuItem> items(std::vector<std::string> titles) {
        std::vector<PopupMenuItem> list;
        // The title is captured by value: the action runs after this loop and its argument are
        // gone. It also uses the fixture through this, which outlives the menu because TearDown
        // dismisses it.
        for (const auto& title : titles)
            list.push_back({title, [this, title] { chosen.push_back(title); }, TextAlignment::Center, nullptr});
        return list;
    }

    // The rectangle is in the root view's coordinates, and the menu is laid out beside it.
    std::shared_ptr<PopupMenu> show(const Rect& from, PopupMenuOptions options = {}) {
        auto menu = PopupMenu::showMenuInView(*root->view(), from, items({"电话联系", "发短信", "站内沟通"}), options);
        driver.settle();
        return menu;
    }
};

}  // namespace

TEST_F(PopupMenuFixture, RowsKeepOrderLookAndRunTheirActionAfterClosing) {
    PopupMenuOptions options;
    options.titleFont = Font::systemFont(12);
    options.marginX = 7;
    options.marginY = 7;
    options.textColor = Color::rgb(0.4, 0.4, 0.4);
    auto menu = show(Rect::make(10, 500, 60, 55), options);
    ASSERT_EQ(PopupMenu::shownMenu(), menu);
    ASSERT_EQ(menu->rowButtons().size(), 3u);
    // A row is one line of its font plus marginY above and below: 7 + 7 = 14.
    const double rowHeight = Font::systemFont(12).lineHeight() + 14;
    for (size_t i = 0; i < 3; ++i) {
        const auto& row = menu->rowButtons()[i];
        EXPECT_EQ(row->accessibilityText(), menu->items()[i].title);
        EXPECT_DOUBLE_EQ(row->frame().size.height, rowHeight);
        EXPECT_EQ(row->titleLabel()->font().pointSize(), 12);
        EXPECT_EQ(row->contentHorizontalAlignment, ControlContentHorizontalAlignment::Center);
    }
    // The mask dims the view under the menu.
    ASSERT_TRUE(menu->backgroundColor().has_value());
    EXPECT_GT(menu->backgroundColor()->alpha, 0);
    // The menu view itself covers the whole root view, so it can catch taps beside the bubble; the
    // bubble's own rectangle is menuFrame().
    EXPECT_EQ(menu->frame(), root->view()->bounds());

    ASSERT_TRUE(driver.tapText("发短信"));
    driver.settle();
    EXPECT_EQ(chosen, std::vector<std::string>{"发短信"});
    EXPECT_EQ(PopupMenu::shownMenu(), nullptr);
    EXPECT_EQ(menu->superview(), nullptr);
}

TEST_F(PopupMenuFixture, ATapOutsideTheBubbleClosesWithoutAChoice) {
    for (bool mask : {true, false}) {
        SCOPED_TRACE(mask);
        PopupMenuOptions options;
        options.maskToBackground = mask;
        auto menu = show(Rect::make(10, 100, 60, 55), options);
        if (!mask) EXPECT_EQ(menu->backgroundColor()->alpha, 0);
        // The band of the arrow, beside the arrow, is still the bubble.
        ASSERT_EQ(menu->arrowDirection(), PopupMenuArrowDirection::Up);
        const Rect bubble = menu->menuFrame();
        // Two points in from the bubble's top right corner, level with the arrow but far from its
        // tip. The bubble is in the root view's coordinates and tapAt takes the window's, hence
        // the conversion.
        ASSERT_TRUE(driver.tapAt(root->view()->convertPointToView({bubble.maxX() - 2, bubble.minY() + 2}, nullptr)));
        driver.settle();
        EXPECT_NE(PopupMenu::shownMenu(), nullptr);
        // The arrow points up at the rectangle's bottom edge, y = 100 + 55 = 155, and the bubble
        // hangs below it, so a tap at y 100 misses it however wide the rows are.
        ASSERT_TRUE(driver.tapAt(root->view()->convertPointToView({300, 100}, nullptr)));
        driver.settle();
        EXPECT_EQ(PopupMenu::shownMenu(), nullptr);
        EXPECT_TRUE(chosen.empty());
    }
}

TEST_F(PopupMenuFixture, TheArrowPointsAtTheRectangleAndTheBubbleStaysInside) {
    const Rect bounds = root->view()->bounds();
    // The first rectangle touches the bottom of the view, which leaves no room below, so the menu
    // goes above it and points down. The other two have room and get a menu below that points up.
    struct Case {
        const char* name;
        Rect from;
        PopupMenuArrowDirection direction;
    } cases[] = {
        {"bottom bar, left corner", Rect::make(0, bounds.size.height - 55, 60, 55), PopupMenuArrowDirection::Down},
        {"top, right corner", Rect::make(bounds.size.width - 40, 70, 40, 30), PopupMenuArrowDirection::Up},
        {"middle", Rect::make(150, 200, 20, 20), PopupMenuArrowDirection::Up},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PopupMenuOptions options;
        options.arrowSize = 9;
        options.cornerRadius = 0;
        auto menu = show(c.from, options);
        EXPECT_EQ(menu->arrowDirection(), c.direction);
        const Rect bubble = menu->menuFrame();
        EXPECT_GE(bubble.minX(), PopupMenu::kEdgeGap);
        EXPECT_LE(bubble.maxX(), bounds.size.width - PopupMenu::kEdgeGap);
        EXPECT_GE(bubble.minY(), 0);
        EXPECT_LE(bubble.maxY(), bounds.size.height);
        // The tip touches the edge of the rectangle that faces the menu. For "middle", y runs from
        // 200 to 220 and the arrow points up, so the tip is at 220.
        const double tipY = c.direction == PopupMenuArrowDirection::Up ? c.from.maxY() : c.from.minY();
        EXPECT_DOUBLE_EQ(menu->arrowTip().y, tipY);
        // Over the rectangle unless that would put the arrow on the bubble's edge.
        EXPECT_GE(menu->arrowTip().x, bubble.minX() + options.arrowSize);
        EXPECT_LE(menu->arrowTip().x, bubble.maxX() - options.arrowSize);
        // The tip is held to the rectangle's centre only if that centre is at least 9 points
        // inside both sides of the bubble. Near a corner of the view the bubble may be pushed away
        // from it, and then just the two limits above apply.
        if (c.from.midX() - bubble.minX() >= options.arrowSize && bubble.maxX() - c.from.midX() >= options.arrowSize)
            EXPECT_DOUBLE_EQ(menu->arrowTip().x, c.from.midX());
        // The rows sit in the bubble past the arrow.
        const double top = c.direction == PopupMenuArrowDirection::Up ? options.arrowSize : 0;
        EXPECT_DOUBLE_EQ(menu->rowButtons().front()->frame().origin.y, top);
        PopupMenu::dismiss();
    }
}

TEST_F(PopupMenuFixture, ShowingASecondMenuClosesTheFirst) {
    auto first = show(Rect::make(10, 300, 60, 55));
    auto second = show(Rect::make(100, 300, 60, 55));
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(PopupMenu::shownMenu(), second);
    // Both menus have the same titles, so a row left over from the first would make this two.
    EXPECT_EQ(driver.findAllByText("发短信").size(), 1u);
}
