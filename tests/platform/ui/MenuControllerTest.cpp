/*
 * Drives the shared menu controller and the shared application object as a user or the system
 * would, and checks what reaches the screen. A menu gets its items and target, is shown, and a
 * tapped item's action travels from the first responder up to whichever responder says it can
 * perform it. The screen and field below record what they receive, so the tests can tell who took
 * an action. The last test follows the notifications around a status bar change. Since these
 * objects are shared between tests, state is reset before and after each one.
 */
#include "platform/ui/MenuController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/base/Reset.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

namespace {

// A screen that offers the actions it was told to and records what it performed.
class ActionScreen : public ui::ViewController {
  public:
    std::vector<std::string> offered;
    std::vector<std::string> performed;
    // Reads the list at the time of the call, so a test can change what the screen offers between
    // two menus.
    bool canPerformAction(std::string_view action) const override {
        return std::find(offered.begin(), offered.end(), action) != offered.end();
    }
    // Stores a copy of the name, as the view passed in need not outlive the call. It doesn't check
    // the offered list, so an action sent without asking first would show up in the record.
    void performAction(std::string_view action) override { performed.emplace_back(action); }
};

// A field that takes "copy:" itself.
class CopyingField : public ui::TextField {
  public:
    using ui::TextField::TextField;
    int copies = 0;
    bool canPerformAction(std::string_view action) const override { return action == "copy:"; }
    // No name is recorded: a count is enough, because the field accepts a single action.
    void performAction(std::string_view) override { ++copies; }
};

struct MenuControllerFixture : ::testing::Test {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ActionScreen> screen = std::make_shared<ActionScreen>();
    std::shared_ptr<ui::View> bubble = std::make_shared<ui::View>(ui::Rect::make(100, 300, 150, 40));
    std::shared_ptr<CopyingField> field = std::make_shared<CopyingField>(ui::Rect::make(10, 600, 300, 36));
    ui::testing::Driver driver;

    void SetUp() override {
        // The reset comes before the window is made key, since it would otherwise act on the state
        // this setup has just built.
        base::resetForTests();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        screen->view()->addSubview(bubble);
        // The field has to be inside the screen's view, so that an action it refuses can climb
        // from it to the screen.
        screen->view()->addSubview(field);
        driver.settle();
    }
    void TearDown() override { base::resetForTests(); }

    void showMenu() {
        auto& menu = ui::MenuController::sharedMenuController();
        menu.setMenuItems({{"复制", "copy:"}, {"删除", "onDeleteMessage:"}});
        // The rectangle is in the coordinates of the view passed with it. The bubble's frame is
        // relative to its superview, which is the screen's view, so the two match.
        menu.setTargetRect(bubble->frame(), screen->view());
        menu.setMenuVisible(true, true);
    }
};

}  // namespace

TEST_F(MenuControllerFixture, ATappedItemGoesUpTheChainToTheFirstResponderThatOffersIt) {
    screen->offered = {"onDeleteMessage:"};
    showMenu();
    auto& menu = ui::MenuController::sharedMenuController();
    ASSERT_TRUE(menu.isMenuVisible());
    // Both titles are expected although the screen offers only the second action: items are not
    // filtered by who can perform them.
    EXPECT_EQ(driver.menuItemTitles(), (std::vector<std::string>{"复制", "删除"}));
    // Above the target, centred on it, in the window.
    const ui::Rect shown = menu.menuView()->frame();
    EXPECT_LT(shown.maxY(), 300);
    EXPECT_NEAR(shown.midX(), bubble->frame().midX(), 0.5);
    EXPECT_TRUE(driver.hasText("删除"));
    // Each title is laid out inside its item at once.
    for (const auto& button : menu.itemButtons()) {
        const ui::Rect title = button->titleLabel()->frame();
        EXPECT_FALSE(title.isEmpty());
        // The intersection equals the title's frame only if the title lies wholly within the
        // button.
        EXPECT_TRUE(button->bounds().intersection(title) == title);
    }

    ASSERT_TRUE(driver.tapMenuItem("删除"));
    EXPECT_EQ(screen->performed, std::vector<std::string>{"onDeleteMessage:"});
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_FALSE(driver.hasText("删除"));

    // With the field first responder the chain starts there: it takes "copy:" before the screen.
    screen->offered = {"copy:", "onDeleteMessage:"};
    ASSERT_TRUE(field->becomeFirstResponder());
    showMenu();
    ASSERT_TRUE(driver.tapMenuItem("复制"));
    // The screen offers "copy:" too, so this count shows that the field was asked first.
    EXPECT_EQ(field->copies, 1);
    showMenu();
    ASSERT_TRUE(driver.tapMenuItem("删除"));
    // The record goes on from the first tap, hence two entries. That "copy:" is not among them
    // shows the screen never received it.
    EXPECT_EQ(screen->performed, (std::vector<std::string>{"onDeleteMessage:", "onDeleteMessage:"}));
}

TEST_F(MenuControllerFixture, AnItemNobodyOffersSendsNothingAndAMenuWithoutTargetDoesNotShow) {
    showMenu();
    // The screen's offered list is empty here, so a valid item finds no taker. Index 7 lies beyond
    // the two items and must be refused in the same way.
    EXPECT_FALSE(ui::MenuController::sharedMenuController().performItem(1));
    EXPECT_FALSE(ui::MenuController::sharedMenuController().performItem(7));
    EXPECT_TRUE(screen->performed.empty());

    // A target near the top puts the menu below it.
    auto& menu = ui::MenuController::sharedMenuController();
    menu.setTargetRect(ui::Rect::make(0, 0, 375, 20), screen->view());
    menu.setMenuVisible(true);
    ASSERT_TRUE(menu.isMenuVisible());
    EXPECT_GE(menu.menuView()->frame().minY(), 20);

    // This view was never added to a window, so there is nowhere to show a menu for it. The menu
    // is still up from the step before, and must end up hidden.
    auto loose = std::make_shared<ui::View>(ui::Rect::make(0, 0, 10, 10));
    menu.setTargetRect(loose->bounds(), loose);
    menu.setMenuVisible(true);
    EXPECT_FALSE(menu.isMenuVisible());
}

TEST(StatusBarTest, AHeightChangeIsAnnouncedBeforeAndAfterWithTheNewFrame) {
    base::resetForTests();
    auto& app = ui::Application::shared();
    std::vector<std::string> seen;
    auto& center = base::NotificationCenter::defaultCenter();
    // Only the address matters: it identifies both observers, so one removal at the end takes them
    // both away.
    int key = 0;
    center.addObserver(
        &key, ui::kApplicationWillChangeStatusBarFrameNotification, [&](const base::Notification& note) {
            // Reads the application's height during the notification: 20 next to the announced 40
            // proves that the change has not happened yet. A missing frame would fall back to an
            // empty one and show as height 0.
            seen.push_back("will " + std::to_string(note.value<ui::Rect>("newStatusBarFrame", {}).height()) +
                           " from " + std::to_string(app.statusBarHeight()));
        });
    center.addObserver(
        &key, ui::kApplicationDidChangeStatusBarFrameNotification, [&](const base::Notification& note) {
            seen.push_back("did " + std::to_string(note.value<ui::Rect>("statusBarFrame", {}).height()));
        });
    EXPECT_EQ(app.statusBarHeight(), 20);
    app.setStatusBarHeight(ui::Application::kInCallStatusBarHeight);
    // Setting the same height again must announce nothing, which is why just two entries are
    // expected.
    app.setStatusBarHeight(ui::Application::kInCallStatusBarHeight);
    EXPECT_EQ(app.statusBarFrame().height(), 40);
    EXPECT_EQ(seen, (std::vector<std::string>{"will 40.000000 from 20.000000", "did 40.000000"}));
    // The observers refer to local variables of this test, so they have to go before it returns.
    center.removeObserver(&key);
    base::resetForTests();
    EXPECT_EQ(app.statusBarHeight(), 20);
}
