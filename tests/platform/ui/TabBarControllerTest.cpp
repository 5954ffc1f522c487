/*
 * Puts three navigation stacks in a tab bar controller and checks selection, appearance callbacks,
 * badges, custom bars and hiding of the bar. The screens and the delegate write to one shared log,
 * so the order of events across tabs can be compared as a single list. The fixture shows the
 * window, lets it settle and empties the log before each test, which leaves tab 0 selected and
 * nothing recorded. Bar buttons take their content from the tab bar items of the navigation
 * controllers, not from the root screens.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarButton.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;

namespace {

using Log = std::vector<std::string>;

// Appends its callbacks to a log it does not own, so the log has to outlive the screen.
struct Tab : ViewController {
    // The parameter hides the member and has already been moved from, so the title must be read
    // through this->name.
    Tab(std::string name, Log* log) : name(std::move(name)), log(log) { setTitle(this->name); }
    std::string name;
    Log* log;
    void viewWillAppear(bool) override { log->push_back(name + ".willAppear"); }
    void viewDidAppear(bool) override { log->push_back(name + ".didAppear"); }
    void viewWillDisappear(bool) override { log->push_back(name + ".willDisappear"); }
    void viewDidDisappear(bool) override { log->push_back(name + ".didDisappear"); }
};

struct TabsFixture : ::testing::Test {
    // Declared before the screens that point to it, and so destroyed after them.
    Log log;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::vector<std::shared_ptr<Tab>> roots{std::make_shared<Tab>("首页", &log),
                                            std::make_shared<Tab>("消息", &log),
                                            std::make_shared<Tab>("我的", &log)};
    std::vector<std::shared_ptr<NavigationController>> navs;
    std::shared_ptr<TabBarController> tabs = std::make_shared<TabBarController>();
    ui::testing::Driver driver;

    void SetUp() override {
        std::vector<std::shared_ptr<ViewController>> children;
        for (auto& r : roots) {
            navs.push_back(NavigationController::withRootViewController(r));
            navs.back()->tabBarItem()->setTitle(r->name);
            children.push_back(navs.back());
        }
        tabs->setViewControllers(children);
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        driver.settle();
        // Drops the callbacks of the first appearance, so a test's log starts with its own
        // actions.
        log.clear();
    }

    std::shared_ptr<TabBarButton> button(size_t i) { return tabs->tabBar()->itemButtons().at(i); }
};

// The controllers it is asked about are navigation controllers, so it reads the title of their
// first child. It logs before answering, which means a refused tab still leaves a "should" entry.
struct Choosy : TabBarControllerDelegate {
    Log* log;
    size_t refused;
    Choosy(Log* l, size_t r) : log(l), refused(r) {}
    bool shouldSelectViewController(TabBarController& t, ViewController& c) override {
        log->push_back("should " + c.childViewControllers().front()->title());
        return c.childViewControllers().front()->title() != "我的";
    }
    void didSelectViewController(TabBarController&, ViewController& c) override {
        log->push_back("did " + c.childViewControllers().front()->title());
    }
};

}  // namespace

TEST_F(TabsFixture, TappingATabAsksTheDelegateAndSwitchesAppearance) {
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_TRUE(roots[0]->isVisible());
    EXPECT_EQ(roots[0]->view()->window(), window.get());
    auto delegate = std::make_shared<Choosy>(&log, 2);
    tabs->setDelegate(delegate);

    EXPECT_TRUE(driver.tap(button(1)));
    // The incoming screen's willAppear comes before the outgoing one's willDisappear, and its
    // didAppear comes last. The delegate's two calls enclose the whole exchange.
    EXPECT_EQ(log, (Log{"should 消息", "消息.willAppear", "首页.willDisappear", "首页.didDisappear",
                        "消息.didAppear", "did 消息"}));
    EXPECT_EQ(tabs->selectedViewController(), navs[1]);
    EXPECT_TRUE(button(1)->isSelected());
    EXPECT_FALSE(button(0)->isSelected());
    EXPECT_EQ(driver.navigationStack(), (std::vector<std::string>{"消息"}));

    log.clear();
    driver.tap(button(2));  // refused by the delegate
    EXPECT_EQ(log, (Log{"should 我的"}));
    EXPECT_EQ(tabs->selectedIndex(), 1u);

    log.clear();
    // Tab 2 is the one the delegate has just refused, so reaching it shows that selection in code
    // does not ask.
    tabs->setSelectedIndex(2);  // in code: no delegate
    EXPECT_EQ(log, (Log{"我的.willAppear", "消息.willDisappear", "消息.didDisappear", "我的.didAppear"}));
    tabs->setSelectedIndex(7);  // out of range: ignored
    EXPECT_EQ(tabs->selectedIndex(), 2u);
    // The content ends at 618, where the bar begins; 618 + 49 = 667, the full height.
    EXPECT_EQ(tabs->tabBar()->frame(), Rect::make(0, 618, 375, 49));
    EXPECT_EQ(navs[2]->view()->frame(), Rect::make(0, 0, 375, 618));
}

TEST_F(TabsFixture, ButtonsMirrorTheirItemsThroughTheObservers) {
    auto item = navs[1]->tabBarItem();
    item->setBadgeValue("3");
    EXPECT_EQ(button(1)->badgeLabel()->text(), "3");
    EXPECT_FALSE(button(1)->badgeLabel()->isHidden());
    EXPECT_EQ(driver.badge(1), "3");
    EXPECT_TRUE(driver.findByText("3"));

    item->setTitle("聊天");
    EXPECT_EQ(button(1)->titleLabel()->text(), "聊天");
    item->setBadgeValue(std::nullopt);
    EXPECT_TRUE(button(1)->badgeLabel()->isHidden());
    EXPECT_EQ(driver.badge(1), std::nullopt);
    // There are three tabs, so index 9 has no badge to report and gives nullopt.
    EXPECT_EQ(driver.badge(9), std::nullopt);

    // Replaced items are no longer observed by the bar.
    tabs->setViewControllers({navs[0], navs[2]});
    // The item is still alive through navs[1], so a bar that kept observing it could still react
    // to this change.
    item->setBadgeValue("5");
    EXPECT_EQ(tabs->tabBar()->itemButtons().size(), 2u);
    for (auto& b : tabs->tabBar()->itemButtons()) EXPECT_TRUE(b->badgeLabel()->isHidden());
}

TEST_F(TabsFixture, TheAppCanRemoveTheSystemButtonsAndDrawItsOwnBar) {
    // Walks a copy, because removing a subview changes the list being walked.
    for (auto& sub : std::vector(tabs->tabBar()->subviews()))
        if (sub->className() == "UITabBarButton") sub->removeFromSuperview();
    auto custom = std::make_shared<View>(tabs->tabBar()->bounds());
    tabs->tabBar()->addSubview(custom);
    tabs->tabBar()->setBackgroundImage(Image::withColor(Color::white(), {1, 1}));

    navs[2]->tabBarItem()->setBadgeValue("9");
    tabs->setSelectedIndex(1);
    // Neither the badge, the selection nor this layout pass may bring the removed buttons back;
    // the custom view stays the one subview.
    tabs->tabBar()->layoutSubviews();
    EXPECT_TRUE(driver.findAllByClassName("UITabBarButton").empty());
    EXPECT_EQ(tabs->tabBar()->subviews().size(), 1u);
    // With the buttons gone, the badge has to be read from the item.
    EXPECT_EQ(driver.badge(2), "9");
    EXPECT_TRUE(driver.isTabBarVisible());
}

TEST_F(TabsFixture, ScreensThatHideTheBottomBarHideItWhileInTheStack) {
    tabs->navigationItem().title = "人才库";  // its own title, for a bar above it
    EXPECT_TRUE(driver.isTabBarVisible());
    auto detail = std::make_shared<Tab>("详情", &log);
    detail->setHidesBottomBarWhenPushed(true);
    navs[0]->pushViewController(detail, true);
    // Checked before settling: the bar goes and the content grows from 618 to 667 as soon as the
    // animated push starts.
    EXPECT_FALSE(driver.isTabBarVisible());
    EXPECT_EQ(navs[0]->view()->frame(), Rect::make(0, 0, 375, 667));
    driver.settle();

    // This screen does not ask for the bar to be hidden; the detail screen below it in the stack
    // still does.
    auto deeper = std::make_shared<Tab>("更多", &log);
    navs[0]->pushViewController(deeper, false);
    driver.settle();
    EXPECT_FALSE(driver.isTabBarVisible());

    navs[0]->popToRootViewControllerAnimated(true);
    EXPECT_TRUE(driver.isTabBarVisible());
    EXPECT_EQ(navs[0]->view()->frame(), Rect::make(0, 0, 375, 618));

    // Another tab's stack does not hide it.
    navs[1]->pushViewController(std::make_shared<Tab>("x", &log), false);
    // Tab 0 is still selected, so the flag in tab 1's stack has no effect on the bar.
    navs[1]->viewControllers().back()->setHidesBottomBarWhenPushed(true);
    EXPECT_TRUE(driver.isTabBarVisible());
    EXPECT_EQ(tabs->navigationItem().title, "人才库");
}
