/*
 * Drives a menu that covers the window and hangs a popover with a list under a title button. The
 * fixture makes the list controller the menu's content and leaves the menu closed; showFrom puts
 * it on the window and tells the delegate, and a touch outside the list takes it off and tells the
 * delegate again. A chosen row goes another way, through the block given to the list, and does not
 * close the menu. Tests that read cells or select rows lay the menu out after showing it.
 */
#include "Classes/Kit/widgets/KQTitleDropDownMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/widgets/KQTitleButton.h"
#include "Classes/Kit/widgets/KQTitleMenuViewController.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

namespace {

struct TitleMenuEvents : KQDropdownMenuDelegate {
    int shown = 0;
    int dismissed = 0;
    void dropdownMenuDidShow(KQTitleDropDownMenu&) override { ++shown; }
    void dropdownMenuDidDismiss(KQTitleDropDownMenu&) override { ++dismissed; }
};

class KQTitleDropDownMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window->makeKeyAndVisible();
        title = KQTitleButton::make();
        title->setTitle(std::string("我收到的赞"));
        title->setCenter({187.5, 42});
        window->addSubview(title);

        // As the community lists set it up: the list 125 wide and 60 high.
        events = std::make_shared<TitleMenuEvents>();
        list = std::make_shared<KQTitleMenuViewController>();
        list->setDataArr({"我收到的赞", "我发出的赞"});
        // The block writes into this fixture through a plain this, so it must not run after the
        // test object is gone.
        list->setChooseItemBlock([this](const std::string& item) { chosen.push_back(item); });
        // The list has its size before it becomes the content, because the container is fitted
        // around it.
        list->view()->setFrame(ui::Rect::make(0, 0, 125, 60));
        menu = KQTitleDropDownMenu::menu();
        menu->setDelegate(events);
        menu->setContentController(list);
    }
    // Open means that the window is the menu's direct parent.
    bool onWindow() const { return menu->superview().get() == window.get(); }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<KQTitleButton> title;
    std::shared_ptr<TitleMenuEvents> events;
    std::shared_ptr<KQTitleMenuViewController> list;
    std::shared_ptr<KQTitleDropDownMenu> menu;
    std::vector<std::string> chosen;
    ui::testing::Driver driver;
};

TEST_F(KQTitleDropDownMenuTest, TheContainerFramesTheListAndHangsUnderTheTitle) {
    auto container = menu->containerView();
    EXPECT_EQ(container->image()->name(), "popover_background");
    EXPECT_TRUE(container->isUserInteractionEnabled());
    EXPECT_EQ(container->superview().get(), menu.get());
    EXPECT_EQ(list->view()->superview().get(), container.get());
    // The list keeps its size and moves to (5, 15): 5 + 125 + 5 makes the container 135 wide, and
    // 15 + 60 leaves 11 of its 86 points below the list.
    EXPECT_EQ(list->view()->frame(), ui::Rect::make(5, 15, 125, 60));
    EXPECT_EQ(container->frame().size, (ui::Size{135, 86}));

    menu->showFrom(*title);
    ASSERT_TRUE(onWindow());
    EXPECT_EQ(events->shown, 1);
    EXPECT_EQ(menu->frame(), window->bounds());
    EXPECT_EQ(menu->backgroundColor(), ui::Color::clear());
    // The two frames can be compared directly, because the menu fills the window and so shares its
    // coordinates.
    EXPECT_DOUBLE_EQ(container->frame().midX(), title->frame().midX());
    EXPECT_DOUBLE_EQ(container->frame().y(), title->frame().maxY());
    // The container keeps its size on the full-window menu.
    EXPECT_EQ(container->frame().size, (ui::Size{135, 86}));
}

TEST_F(KQTitleDropDownMenuTest, TheListShowsWhiteRowsOnAClearTable) {
    auto table = list->tableView();
    EXPECT_EQ(table->rowHeight, 30);
    EXPECT_EQ(table->separatorStyle, ui::TableViewCellSeparatorStyle::None);
    EXPECT_EQ(table->backgroundColor(), ui::Color::clear());
    menu->showFrom(*title);
    menu->layoutIfNeeded();
    // Row comes before section here, so this is the second item of the data array.
    auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "cell");
    EXPECT_EQ(cell->style(), ui::TableViewCellStyle::Subtitle);
    EXPECT_EQ(cell->backgroundColor(), ui::Color::clear());
    EXPECT_EQ(cell->contentView()->backgroundColor(), ui::Color::clear());
    EXPECT_EQ(cell->textLabel()->text(), "我发出的赞");
    EXPECT_EQ(cell->textLabel()->textColor(), ui::Color::white());
    EXPECT_EQ(cell->textLabel()->font(), ui::Font::systemFont(15));
}

TEST_F(KQTitleDropDownMenuTest, AChoiceCallsTheBlockDeselectsAndLeavesTheMenuOpen) {
    menu->showFrom(*title);
    menu->layoutIfNeeded();
    auto table = list->tableView();
    // The driver takes section before row, the reverse of forRow above.
    ASSERT_TRUE(driver.selectRow(table, 0, 1));
    EXPECT_EQ(chosen, std::vector<std::string>{"我发出的赞"});
    driver.settle();
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
    EXPECT_TRUE(onWindow());
    EXPECT_EQ(events->dismissed, 0);
}

TEST_F(KQTitleDropDownMenuTest, ATouchOutsideTheListClosesTheMenu) {
    struct Case {
        const char* name;
        ui::Point offsetFromContainer;  // from the container's top-left
    };
    // The second point lies inside the container, but the list starts at y 15, so y 5 still counts
    // as outside.
    const Case cases[] = {
        {"far below the popover", {60, 400}},
        {"on the popover's frame above the list", {60, 5}},
        {"left of the popover", {-40, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one menu and one delegate, so the count starts afresh; reopening also
        // shows that a closed menu can be used again.
        events->dismissed = 0;
        menu->showFrom(*title);
        ASSERT_TRUE(onWindow());
        const ui::Point origin = menu->containerView()->frame().origin;
        // With the title centred at 187.5 and a container 135 wide, origin.x is 120, so the offset
        // -40 taps at x 80.
        ASSERT_TRUE(driver.tapAt({origin.x + c.offsetFromContainer.x, origin.y + c.offsetFromContainer.y}));
        EXPECT_FALSE(onWindow());
        EXPECT_EQ(events->dismissed, 1);
    }
    EXPECT_TRUE(chosen.empty());
}

TEST_F(KQTitleDropDownMenuTest, ReplacingTheContentRefitsTheContainer) {
    auto wider = std::make_shared<ui::View>(ui::Rect::make(0, 0, 140, 60));
    // A plain view without a controller serves as content too: 140 + 10 gives 150, and the
    // unchanged height of 60 gives 86 again.
    menu->setContent(wider);
    EXPECT_EQ(list->view()->superview(), nullptr);
    EXPECT_EQ(menu->containerView()->frame().size, (ui::Size{150, 86}));
    EXPECT_EQ(menu->containerView()->subviews().size(), 1u);
}

}  // namespace
