/*
 * Checks alerts and action sheets from the outside: a test shows one over a real Window, presses
 * its buttons through the Driver, and compares what the delegate was told as lines of text. A
 * press on an alert logs the click and the coming dismissal at once, while didDismiss waits for
 * the fade, so tests move base::Clock by hand to get it. The cases cover button numbering, two
 * alerts up together, dismissal from code, a modal presented under an alert, and the sheet's
 * different numbering.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Queue.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;

namespace {

using Log = std::vector<std::string>;

// One log serves both kinds of view; the overloads are told apart by the type of their first
// argument. Lines start with the view's title, so a test with two alerts can tell whose button was
// pressed.
struct AlertLog : AlertViewDelegate, ActionSheetDelegate {
    Log log;
    void clickedButtonAtIndex(AlertView& a, int i) override {
        log.push_back(a.title() + " clicked " + std::to_string(i));
    }
    void willDismissWithButtonIndex(AlertView& a, int i) override {
        log.push_back(a.title() + " willDismiss " + std::to_string(i));
    }
    void didDismissWithButtonIndex(AlertView& a, int i) override {
        log.push_back(a.title() + " didDismiss " + std::to_string(i));
    }
    void clickedButtonAtIndex(ActionSheet& s, int i) override {
        log.push_back(s.title() + " clicked " + std::to_string(i));
    }
    // Left empty so that the sheet test sees clicks only and can compare its whole log with a
    // single line.
    void willDismissWithButtonIndex(ActionSheet&, int) override {}
    void didDismissWithButtonIndex(ActionSheet&, int) override {}
};

// The fixture holds the delegate for the whole test, because an alert does not keep its delegate
// alive.
struct AlertFixture : ::testing::Test {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    std::shared_ptr<AlertLog> delegate = std::make_shared<AlertLog>();
    ui::testing::Driver driver;
    void SetUp() override {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
};

}  // namespace

TEST_F(AlertFixture, ButtonIndexesFollowThePlatformsNumbering) {
    struct Case {
        std::optional<std::string> cancel;
        std::vector<std::string> others;
        int cancelIndex;
        int firstOther;
        std::string pressed;
        int expectedIndex;
    };
    // Cancel takes 0 when there is one, which puts 从相册选择, the second of the others, at 2. Without
    // a cancel title its index is -1 and the others start at 0; with no others,
    // firstOtherButtonIndex is -1.
    const std::vector<Case> cases{
        {"取消", {"确定"}, 0, 1, "确定", 1},
        {"取消", {"确定"}, 0, 1, "取消", 0},
        {"取消", {"拍照", "从相册选择"}, 0, 1, "从相册选择", 2},
        {std::nullopt, {"确定"}, -1, 0, "确定", 0},
        {"知道了", {}, 0, -1, "知道了", 0},
    };
    for (const auto& tc : cases) {
        delegate->log.clear();
        auto alert = AlertView::make("提示", "内容", delegate, tc.cancel, tc.others);
        EXPECT_EQ(alert->cancelButtonIndex(), tc.cancelIndex);
        EXPECT_EQ(alert->firstOtherButtonIndex(), tc.firstOther);
        alert->show();
        EXPECT_TRUE(alert->isVisible());
        EXPECT_TRUE(driver.hasText("内容"));
        ASSERT_TRUE(driver.pressAlertButton(tc.pressed)) << tc.pressed;
        const std::string i = std::to_string(tc.expectedIndex);
        // Comparing the whole log also proves that didDismiss has not been sent yet, although
        // isVisible turns false at the press.
        EXPECT_EQ(delegate->log, (Log{"提示 clicked " + i, "提示 willDismiss " + i})) << tc.pressed;
        EXPECT_FALSE(alert->isVisible());
        base::Clock::advance(AlertView::kFadeDuration);
        EXPECT_EQ(delegate->log.back(), "提示 didDismiss " + i);
    }
    auto alert = AlertView::make("t", "", delegate, "取消");
    EXPECT_EQ(alert->addButtonWithTitle("更多"), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "更多");
    // An index past the last button gives an empty title rather than a failure.
    EXPECT_EQ(alert->buttonTitleAtIndex(5), "");
}

TEST_F(AlertFixture, TwoAlertsUpAtOnceKeepEachOthersButtons) {
    auto first = AlertView::make("第一", "", delegate, "取消", {"确定"});
    auto second = AlertView::make("第二", "", delegate, "关闭", {"好的"});
    first->show();
    second->show();
    EXPECT_EQ(driver.alertButtonTitles(), (std::vector<std::string>{"关闭", "好的"}));
    EXPECT_FALSE(driver.hasText("第一"));  // behind the second

    ASSERT_TRUE(driver.pressAlertButton("好的"));
    EXPECT_EQ(delegate->log.front(), "第二 clicked 1");
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(driver.alertButtonTitles(), (std::vector<std::string>{"取消", "确定"}));
    ASSERT_TRUE(driver.pressAlertButtonAtIndex(0));
    // Entries 0 and 1 are the second alert's click and willDismiss. Its didDismiss is still
    // waiting, as the clock has not moved, so the first alert's click is entry 2.
    EXPECT_EQ(delegate->log[2], "第一 clicked 0");
    EXPECT_EQ(driver.topmostAlertView(), nullptr);
    EXPECT_EQ(AlertWindow::showing(), nullptr);
}

TEST_F(AlertFixture, DismissingInCodeSkipsTheClickAndADeadDelegateIsNoProblem) {
    auto alert = AlertView::make("自动", "1 秒后关闭", delegate, std::nullopt, {});
    alert->show();
    base::performAfterDelay(this, 1.0, [alert] { alert->dismissWithClickedButtonIndex(0, true); });
    base::Clock::advance(1.0);
    // The delay ends exactly at 1.0, so only willDismiss is there; the fade's 0.25 seconds start
    // now.
    EXPECT_EQ(delegate->log, (Log{"自动 willDismiss 0"}));
    base::Clock::advance(0.25);
    EXPECT_EQ(delegate->log, (Log{"自动 willDismiss 0", "自动 didDismiss 0"}));
    alert->dismissWithClickedButtonIndex(0, true);  // twice: nothing more
    EXPECT_EQ(delegate->log.size(), 2u);

    auto orphan = AlertView::make("孤儿", "", std::make_shared<AlertLog>(), "取消");  // delegate already gone
    // Starts at -1 so that a handler that never ran cannot pass for a press on button 0.
    int handled = -1;
    orphan->clickedHandler = [&](AlertView&, int i) { handled = i; };
    orphan->show();
    EXPECT_TRUE(driver.pressAlertButton("取消"));
    driver.settle();
    EXPECT_EQ(handled, 0);
}

TEST_F(AlertFixture, AlertsStayAboveAModalPresentedAfterThemAndBlockTouchesBelow) {
    auto alert = AlertView::make("网络错误", "", delegate, "确定");
    alert->show();
    auto modal = std::make_shared<ViewController>();
    int taps = 0;
    // Large enough to lie under the alert, so a tap on it shows which of the two gets the touch.
    auto button = Button::make(ButtonType::Custom, Rect::make(0, 0, 375, 667));
    button->setTitle("下一步");
    button->addTarget(this, ControlEventTouchUpInside, [&](Control&) { ++taps; });
    modal->view()->addSubview(button);
    root->presentViewController(modal, false);
    driver.settle();
    EXPECT_EQ(driver.topmostAlertView(), alert);
    driver.tap(button);
    EXPECT_EQ(taps, 0);
    driver.pressAlertButton("确定");
    driver.tap(button);
    EXPECT_EQ(taps, 1);
}

TEST_F(AlertFixture, ActionSheetNumbersDestructiveFirstAndCancelLast) {
    auto sheet = ActionSheet::make("头像", delegate, "取消", "删除", {"拍照", "从相册选择"});
    // Destructive is 0, the two others are 1 and 2, and cancel comes after them at 3.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    // The new button takes 3, the index cancel had, and pushes cancel to 4. An index read before
    // adding a button is therefore stale afterwards.
    EXPECT_EQ(sheet->addButtonWithTitle("保存"), 3);
    EXPECT_EQ(sheet->cancelButtonIndex(), 4);
    sheet->showInView(nullptr);
    EXPECT_TRUE(driver.pressAlertButton("从相册选择"));
    EXPECT_EQ(delegate->log, (Log{"头像 clicked 2"}));

    // A tap outside the sheet is the cancel button.
    sheet->showInView(window.get());
    EXPECT_TRUE(driver.tapAt({187, 100}));
    EXPECT_EQ(delegate->log.back(), "头像 clicked 4");
    EXPECT_FALSE(sheet->isVisible());

    auto plain = ActionSheet::make("", delegate, std::nullopt, std::nullopt, {"一", "二"});
    EXPECT_EQ(plain->cancelButtonIndex(), -1);
    EXPECT_EQ(plain->destructiveButtonIndex(), -1);
    EXPECT_EQ(plain->firstOtherButtonIndex(), 0);
    plain->show();
    driver.tapAt({187, 100});  // no cancel button: stays up
    EXPECT_TRUE(plain->isVisible());
    EXPECT_TRUE(driver.pressAlertButtonAtIndex(1));
    // The sheet's title is empty, so the logged line begins with the space before "clicked".
    EXPECT_EQ(delegate->log.back(), " clicked 1");
}
