/*
 * Covers the navigation controller's guest gate, along with its back button, tab bar hiding, HUD
 * clean-up and bar button look. The gate reads the stored account: for a visitor, a screen that
 * does not declare KQAllowGuestAccess is replaced by the login screen, both when pushed and as a
 * root. Tests therefore sign in first, then build the window with its tabs, and then push. Small
 * local screens stand for the open and closed cases.
 */
#include <gtest/gtest.h>

#include "Classes/Community/KQProfileViewController.h"
#include "Classes/Foundation/KQCustormNavigationController.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Messaging/KQChatViewController.h"
#include "platform/base/Clock.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

namespace {

// Does not declare KQAllowGuestAccess, which is all it takes to be closed to visitors.
struct ClosedScreen : ui::ViewController {
    std::string className() const override { return "ClosedScreen"; }
};

// Declares the interface but answers false: still open, only the declaration counts.
struct OpenButNoScreen : ui::ViewController, KQAllowGuestAccess {
    std::string className() const override { return "OpenButNoScreen"; }
    bool allowGuestAccess() const override { return false; }
};

// Declares the interface and keeps its default answer, so it can be the first tab's root for
// visitors too.
struct OpenRoot : ui::ViewController, KQAllowGuestAccess {
    std::string className() const override { return "OpenRoot"; }
    void viewDidLoad() override { setTitle("首页"); }
};

// The controllers are built by showTabs() and not in SetUp, because the gate already applies to
// the root screens. An account stored later would not change a root that is in place.
class GateTest : public ::testing::Test {
  protected:
    void signIn(bool visitor) {
        // A visitor is also a stored account, made by the model itself. That is a different state
        // from having no account, which the gate lets through.
        KQAccount account = visitor ? KQAccount::personalVisitorAccount() : KQAccount{};
        if (!visitor) {
            account.UserId = "238514";
            account.UserType = "0";
        }
        KQAccountTool::saveAccount(account);
    }

    // A window with a tab bar of two tabs: an open root and the chat tab.
    void showTabs() {
        // A second call replaces the window and both stacks, so a test can start afresh with
        // another account.
        window = std::make_shared<ui::Window>();
        tabs = std::make_shared<ui::TabBarController>();
        home = KQCustormNavigationController::withRootViewController(std::make_shared<OpenRoot>());
        chat =
            KQCustormNavigationController::withRootViewController(std::make_shared<KQChatViewController>());
        tabs->setViewControllers({home, chat});
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        driver.settle();
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<KQCustormNavigationController> home, chat;
    ui::testing::Driver driver;
};

}  // namespace

TEST_F(GateTest, VisitorPushOfAClosedScreenGetsTheLoginScreenWithBackButtonAndNoTabBar) {
    signIn(true);
    showTabs();
    // The caller pushes its own screen and does not check for visitors; the swap happens inside
    // the push.
    home->pushViewController(std::make_shared<ClosedScreen>(), false);
    driver.settle();
    // Two screens, the root and the login screen: the login takes the closed screen's place and is
    // not stacked above it.
    ASSERT_EQ(home->viewControllers().size(), 2u);
    auto top = home->topViewController();
    EXPECT_EQ(top->className(), "KQLoginViewController");
    EXPECT_TRUE(top->hidesBottomBarWhenPushed());
    EXPECT_NE(top->navigationItem().leftBarButtonItem(), nullptr);
    EXPECT_FALSE(driver.isTabBarVisible());
    // Nothing at all (a screen that checks isVisitor and pushes no screen) gives the same.
    home->popViewControllerAnimated(false);
    driver.settle();
    home->pushViewController(nullptr, false);
    driver.settle();
    EXPECT_EQ(home->topViewController()->className(), "KQLoginViewController");
}

TEST_F(GateTest, VisitorsChatTabRootIsTheLoginScreenWithTabBarAndNoBackButton) {
    signIn(true);
    showTabs();
    tabs->setSelectedIndex(1);
    driver.settle();
    // As a tab's root the login screen has nothing beneath it, so it gets no back button and the
    // tab bar stays, unlike the pushed one above.
    ASSERT_EQ(chat->viewControllers().size(), 1u);
    auto root = chat->topViewController();
    EXPECT_EQ(root->className(), "KQLoginViewController");
    EXPECT_FALSE(root->hidesBottomBarWhenPushed());
    EXPECT_EQ(root->navigationItem().leftBarButtonItem(), nullptr);
    EXPECT_TRUE(driver.isTabBarVisible());
}

TEST_F(GateTest, ScreensThatDeclareTheInterfaceOpenForVisitorsWhateverItsValue) {
    signIn(true);
    showTabs();
    home->pushViewController(std::make_shared<OpenButNoScreen>(), false);
    driver.settle();
    EXPECT_EQ(home->topViewController()->className(), "OpenButNoScreen");
    // An open screen still gets the usual treatment of a pushed one: the tab bar goes away.
    EXPECT_TRUE(home->topViewController()->hidesBottomBarWhenPushed());
}

TEST_F(GateTest, ProfilePageKeepsTheTabBarButGetsABackButton) {
    signIn(false);
    showTabs();
    auto profile = std::make_shared<KQProfileViewController>();
    home->pushViewController(profile, false);
    driver.settle();
    // The profile page is the exception to the hiding of the tab bar. The account is a real one
    // here, so the gate plays no part in the result.
    EXPECT_FALSE(profile->hidesBottomBarWhenPushed());
    EXPECT_NE(profile->navigationItem().leftBarButtonItem(), nullptr);
    EXPECT_TRUE(driver.isTabBarVisible());
}

TEST_F(GateTest, RealAccountsAndSignedOutUsersPushWithoutTheGate) {
    // Both states without a visitor account are tried: nobody signed in, then a real user. The
    // closed screen must come up itself each time.
    for (bool signedIn : {false, true}) {
        if (signedIn)
            signIn(false);
        else
            KQAccountTool::removeAccount();
        showTabs();
        home->pushViewController(std::make_shared<ClosedScreen>(), false);
        driver.settle();
        EXPECT_EQ(home->topViewController()->className(), "ClosedScreen");
    }
}

TEST_F(GateTest, BackButtonPopsAndEveryPopHidesTheHudOneSecondLater) {
    signIn(false);
    showTabs();
    home->pushViewController(std::make_shared<ClosedScreen>(), false);
    driver.settle();
    auto back = home->topViewController()->navigationItem().leftBarButtonItem();
    // The back button is a custom view inside the bar item, and the tap needs that view, so both
    // are required before going on.
    ASSERT_TRUE(back && back->customView);
    ASSERT_TRUE(driver.tap(back->customView));
    driver.settle();
    EXPECT_EQ(home->viewControllers().size(), 1u);
    base::Clock::advance(1.0);  // the back button's own pop hides the HUD by then

    home->pushViewController(std::make_shared<ClosedScreen>(), false);
    driver.settle();
    KQProgressHUD::showMessage("加载中");  // the busy view stays until a hide
    ASSERT_TRUE(driver.hasText("加载中"));
    // Popped from code this time, to show that the hiding belongs to each pop and not only to the
    // back button.
    home->popViewControllerAnimated(false);
    // The clock is moved in two steps around the one-second mark: at 0.9 the busy view must still
    // be there, and at 1.0 the hide falls due. The half second after that leaves time for the view
    // to disappear.
    base::Clock::advance(0.9);
    EXPECT_TRUE(driver.hasText("加载中"));
    base::Clock::advance(0.1);
    driver.settle(0.5);
    EXPECT_FALSE(driver.hasText("加载中"));
}

TEST_F(GateTest, BarButtonTitlesAreWhiteInSeventeenPointsAndGreyWhenDisabled) {
    auto screen = std::make_shared<OpenRoot>();
    auto send = ui::BarButtonItem::withTitle("发送");
    auto save = ui::BarButtonItem::withTitle("保存");
    // Disabled before the bar is built, so the bar has to pick the colour from the item's state.
    save->enabled = false;
    screen->navigationItem().rightBarButtonItems = {send, save};
    window = std::make_shared<ui::Window>();
    home = KQCustormNavigationController::withRootViewController(screen);
    window->setRootViewController(home);
    window->makeKeyAndVisible();
    driver.settle();

    // The views come in the order of the items, so index 0 is the enabled "发送" and index 1 the
    // disabled "保存".
    const auto views = home->navigationBar()->rightItemViews();
    ASSERT_EQ(views.size(), 2u);
    const struct {
        const char* name;
        size_t index;
        ui::Color color;
    } cases[] = {
        {"enabled", 0, ui::Color::white()},
        {"disabled", 1, ui::Color::rgb(0.6, 0.6, 0.6, 0.7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto button = std::dynamic_pointer_cast<ui::Button>(views[c.index]);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->currentTitleColor(), c.color);
        EXPECT_DOUBLE_EQ(button->titleLabel()->font().pointSize(), 17);
    }
}
