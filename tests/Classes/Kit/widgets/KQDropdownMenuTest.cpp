/*
 * Shows a drop-down list under a button in a window and checks its geometry, choices, closing and
 * reloading. The controller provides the list and reports a chosen item to its delegate, while the
 * menu places the controller's view and reports showing and dismissal to its own. One events
 * object serves as both delegates, so a test can see which side spoke. Choosing an item and
 * closing the menu are separate steps: a tap on a row leaves the menu open until dismiss() is
 * called.
 */
#include "Classes/Kit/widgets/KQDropdownMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/widgets/KQDropdownMenuController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

namespace {

struct DropdownMenuEvents : DropdownMenuDelegate, DropdownMenuControllerDelegate {
    int shown = 0;
    int dismissed = 0;
    std::vector<std::string> chosen;
    void dropdownMenuDidShow(KQDropdownMenu&) override { ++shown; }
    void dropdownMenuDidDismiss(KQDropdownMenu&) override { ++dismissed; }
    void dropdownMenuControllerSlectedItem(KQDropdownMenuController&, const std::string& item) override {
        chosen.push_back(item);
    }
};

// Builds the chain the tests rely on: a key window, the source button inside it, then a controller
// with three items handed to the menu. The menu itself is not shown, so each test starts with it
// off the window.
class KQDropdownMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window->makeKeyAndVisible();
        // The filter button of the position list, under the navigation bar.
        source = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(0, 64, 188, 40));
        source->setTitle("职位类型");
        window->addSubview(source);
        events = std::make_shared<DropdownMenuEvents>();
        controller = std::make_shared<KQDropdownMenuController>();
        controller->setDelegate(events);
        controller->setDataArr({"全部", "在招", "已暂停"});
        menu = KQDropdownMenu::menu();
        menu->setDelegate(events);
        menu->setContentController(controller);
    }
    bool onWindow() const { return menu->superview().get() == window.get(); }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::Button> source;
    std::shared_ptr<DropdownMenuEvents> events;
    std::shared_ptr<KQDropdownMenuController> controller;
    std::shared_ptr<KQDropdownMenu> menu;
    ui::testing::Driver driver;
};

TEST_F(KQDropdownMenuTest, ANewMenuIsClearAndEmpty) {
    auto fresh = KQDropdownMenu::menu();
    EXPECT_EQ(fresh->frame(), ui::Rect{});
    EXPECT_EQ(fresh->backgroundColor(), ui::Color::clear());
    EXPECT_EQ(fresh->content(), nullptr);
    // The content starts at the menu's zero size.
    EXPECT_EQ(menu->content(), controller->view());
    EXPECT_EQ(menu->content()->frame(), ui::Rect{});
}

TEST_F(KQDropdownMenuTest, TheListHangsFromTheSourceOverADimmedWindow) {
    menu->showFrom(*source);
    ASSERT_TRUE(onWindow());
    EXPECT_EQ(events->shown, 1);
    EXPECT_EQ(menu->frame(), window->bounds());

    // The content grew to the window's size and hangs from the button's bottom, centred on it.
    const ui::Rect content = menu->content()->frame();
    EXPECT_EQ(content.size, window->bounds().size);
    // The source spans x 0 to 188 and y 64 to 104, which puts its middle at 94 and its bottom at
    // 104. The content is as wide as the window, so its left edge lies off the screen.
    EXPECT_DOUBLE_EQ(content.midX(), 94);
    EXPECT_EQ(content.y(), 104);
    EXPECT_EQ(controller->view()->backgroundColor(), ui::Color::black().withAlpha(0.3));

    // The list across the top of the content, 40 points per item.
    auto table = controller->tableView();
    EXPECT_EQ(table->frame(), ui::Rect::make(0, 0, 375, 120));
    EXPECT_EQ(table->rowHeight, 40);
    EXPECT_FALSE(table->bounces());
    EXPECT_FALSE(table->drawsSeparatorsBelowLastRow());
    // Layout runs before a cell is asked for, so that the rows are in place; row 1 is the second
    // item.
    menu->layoutIfNeeded();
    auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "KQDropdownMenuCell");
    EXPECT_EQ(cell->style(), ui::TableViewCellStyle::Value1);
    EXPECT_EQ(cell->textLabel()->text(), "在招");
    EXPECT_EQ(cell->textLabel()->font(), ui::Font::systemFont(14));
    EXPECT_EQ(cell->textLabel()->textColor(), ui::Color::black().withAlpha(0.9));
}

TEST_F(KQDropdownMenuTest, AChoiceIsToldAndLeavesTheMenuOpen) {
    menu->showFrom(*source);
    ASSERT_TRUE(driver.tapText("已暂停"));
    EXPECT_EQ(events->chosen, std::vector<std::string>{"已暂停"});
    EXPECT_TRUE(onWindow());
    EXPECT_EQ(events->dismissed, 0);

    // The screen closes it after the choice.
    menu->dismiss();
    EXPECT_FALSE(onWindow());
    EXPECT_EQ(events->dismissed, 1);
}

TEST_F(KQDropdownMenuTest, ATouchOutsideTheListClosesTheMenu) {
    struct Case {
        const char* name;
        ui::Point point;
    };
    // With three items the list covers y 104 to 224 of the window, so 400 lies on the dimmed part
    // of the content and 80 lies above its top edge.
    const Case cases[] = {
        {"dimmed part below the list", {187, 400}},
        {"above the content, over the source", {300, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same menu is shown again in each pass, so the count starts from zero to belong to
        // this tap alone.
        events->dismissed = 0;
        menu->showFrom(*source);
        ASSERT_TRUE(onWindow());
        ASSERT_TRUE(driver.tapAt(c.point));
        EXPECT_FALSE(onWindow());
        EXPECT_EQ(events->dismissed, 1);
        EXPECT_TRUE(events->chosen.empty());
    }
}

TEST_F(KQDropdownMenuTest, NewItemsReloadTheListAndResizeIt) {
    menu->showFrom(*source);
    controller->setDataArr({"全职", "兼职"});
    // The height follows the new item count at once, 2 * 40 = 80, before the layout pass below.
    EXPECT_EQ(controller->tableView()->frame().height(), 80);
    menu->layoutIfNeeded();
    EXPECT_TRUE(driver.hasText("兼职"));
    EXPECT_FALSE(driver.hasText("已暂停"));
    ASSERT_TRUE(driver.tapText("兼职"));
    EXPECT_EQ(events->chosen, std::vector<std::string>{"兼职"});
}

TEST_F(KQDropdownMenuTest, WithoutAWindowShowingDoesNothing) {
    // The source is detached as well, so neither the fixture nor the button leads to a window and
    // the menu has nothing to be added to.
    window.reset();
    source->removeFromSuperview();
    menu->showFrom(*source);
    EXPECT_EQ(menu->superview(), nullptr);
    EXPECT_EQ(events->shown, 0);
    // A menu whose delegate is gone closes quietly.
    menu->setDelegate({});
    menu->dismiss();
    EXPECT_EQ(events->dismissed, 0);
}

}  // namespace
