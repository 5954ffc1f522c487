/*
 * Drives a tab bar in a visible window and checks its layout, its selection and what it tells its
 * delegate. Tabs are added through the fixture, which also lays the bar out, and a recorder
 * collects each from/to pair in order. Adding the tabs already produces one call, so tests about
 * later changes clear the recorder first.
 */
#include "Classes/Foundation/KQTabbar.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Classes/Foundation/KQTabbarButton.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

namespace {

class TabSelectionRecorder : public KQTabBarDelegate {
  public:
    void tabBarDidSelectedButtonFromTo(KQTabbar&, int from, int to) override { calls.emplace_back(from, to); }
    std::vector<std::pair<int, int>> calls;
};

class KQTabbarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
        window->makeKeyAndVisible();
        bar = std::make_shared<KQTabbar>(ui::Rect::make(0, 618, 375, 49));
        bar->setDelegate(recorder);
        window->addSubview(bar);
    }

    // Keeps the items in the order they were added, so items[i] belongs to button i. The layout is
    // forced at the end because the tests read frames and tap right away.
    void addTabs(int count) {
        for (int i = 0; i < count; ++i) {
            auto item = std::make_shared<ui::TabBarItem>();
            item->setTitle("tab " + std::to_string(i));
            items.push_back(item);
            bar->addTabBarButtonWithItem(item);
        }
        bar->layoutIfNeeded();
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<KQTabbar> bar;
    std::shared_ptr<TabSelectionRecorder> recorder = std::make_shared<TabSelectionRecorder>();
    std::vector<std::shared_ptr<ui::TabBarItem>> items;
    ui::testing::Driver driver;
};

TEST_F(KQTabbarTest, ButtonsShareTheWidthFourPointsBelowTheTopAndTheFirstIsSelected) {
    addTabs(5);
    ASSERT_EQ(bar->tabBarButtons().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const auto& button = bar->tabBarButtons()[size_t(i)];
        // 375 / 5 = 75, so button 3 starts at 225. At y = 4 with the full height of 49, a button
        // reaches 4 points below the bar.
        EXPECT_EQ(button->frame(), ui::Rect::make(75.0 * i, 4, 75, 49)) << i;
        EXPECT_EQ(button->tag(), i);
        EXPECT_EQ(button->item(), items[size_t(i)]);
    }
    EXPECT_EQ(bar->selectedButton(), bar->tabBarButtons()[0]);
    EXPECT_TRUE(bar->tabBarButtons()[0]->isSelected());
    // The first tab selects itself with no earlier tab to leave, so from and to are both 0; the
    // other four add no call.
    EXPECT_EQ(recorder->calls, (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST_F(KQTabbarTest, TheDelegateHearsFromAndToAlsoForTheSelectedTab) {
    addTabs(3);
    recorder->calls.clear();
    ASSERT_TRUE(driver.tap(bar->tabBarButtons()[2]));
    ASSERT_TRUE(driver.tap(bar->tabBarButtons()[2]));
    bar->selectedBtnIndex(1);
    bar->selectedBtnIndex(7);  // past the buttons: nothing
    // Tapping the selected tab again reports {2, 2}, and index 7 with three buttons adds no call.
    EXPECT_EQ(recorder->calls, (std::vector<std::pair<int, int>>{{0, 2}, {2, 2}, {2, 1}}));
    EXPECT_EQ(bar->selectedButton(), bar->tabBarButtons()[1]);
    EXPECT_FALSE(bar->tabBarButtons()[2]->isSelected());
}

TEST_F(KQTabbarTest, TheTabChangesWhenTheFingerGoesDown) {
    addTabs(2);
    recorder->calls.clear();
    // No touch-up follows, so a bar that waited for the finger to lift would record nothing.
    bar->tabBarButtons()[1]->sendActionsForControlEvents(ui::ControlEventTouchDown);
    EXPECT_EQ(recorder->calls, (std::vector<std::pair<int, int>>{{0, 1}}));
}

}  // namespace
