/*
 * Puts alerts and action sheets on a plain window and answers them by touching the middle of a
 * button found by its title. An alert is built, given its actions and then presented; the clock is
 * moved on after presenting and after a tap, before the outcome is read. Handlers write to locals
 * captured by reference, which shows which of them ran and how often.
 */
#include "Classes/Foundation/GJAlertController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Foundation/GJAlertAction.h"
#include "platform/base/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// Walks the view tree depth first, a parent before its subviews, and appends to `out` without
// clearing it. A hidden view ends its branch, so buttons beneath it are left out even when they
// are not hidden themselves.
void collectButtons(const std::shared_ptr<ui::View>& view, std::vector<std::shared_ptr<ui::Button>>& out) {
    if (view->isHidden()) return;
    if (auto b = std::dynamic_pointer_cast<ui::Button>(view)) out.push_back(b);
    for (const auto& sub : view->subviews()) collectButtons(sub, out);
}

// A visible button without a title counts as an empty string, so an unexpected one shows up in the
// comparison instead of going unnoticed.
std::vector<std::string> buttonTitles(ui::ViewController& alert) {
    std::vector<std::shared_ptr<ui::Button>> buttons;
    collectButtons(alert.view(), buttons);
    std::vector<std::string> titles;
    for (const auto& b : buttons) titles.push_back(b->currentTitle().value_or(""));
    return titles;
}

// A person's tap on the alert's button with that title, through the window's touch path.
bool tapButton(ui::Window& window, ui::ViewController& alert, const std::string& title) {
    std::vector<std::shared_ptr<ui::Button>> buttons;
    collectButtons(alert.view(), buttons);
    for (const auto& b : buttons) {
        // The first button with the title is the one tapped; a second one of the same name cannot
        // be reached this way.
        if (b->currentTitle().value_or("") != title) continue;
        // The bounds are in the button's own coordinates, while the window takes its touches in
        // window coordinates, which the null target asks for.
        const ui::Rect r = b->convertRectToView(b->bounds(), nullptr);
        const ui::Point p{r.midX(), r.midY()};
        window.touchBegan(7, p);
        window.touchEnded(7, p);
        // True means that the touches were sent. Whether a handler ran is for the caller to check
        // after settling.
        return true;
    }
    return false;
}

class GJAlertControllerTest : public ::testing::Test {
  protected:
    // The window must be visible with root in place before an alert is shown: root presents some
    // of the alerts itself, and an alert shown without a view ends up on it as well.
    void SetUp() override {
        window = std::make_shared<ui::Window>();
        root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    // One second is enough for an alert to finish opening or closing; presentedViewController is
    // read after it.
    void settle() { base::Clock::advance(1); }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
};

TEST_F(GJAlertControllerTest, AlertShowsButtonsInOrderAndRunsOnlyTheTappedHandlerOnce) {
    auto alert = GJAlertController::alertControllerWithTitle("提示", "确定要删除吗？",
                                                             ui::AlertControllerStyle::Alert);
    // Keeps the address of the action passed to the handler, so the test can tell that it was `ok`
    // itself and that it came once.
    std::vector<ui::AlertAction*> called;
    auto cancel = GJAlertAction::actionWithTitle("取消", ui::AlertActionStyle::Default);
    auto ok = GJAlertAction::actionWithTitle("确定", ui::AlertActionStyle::Default,
                                             [&](ui::AlertAction& a) { called.push_back(&a); });
    alert->addAction(cancel);
    alert->addAction(ok);
    EXPECT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->preferredAction(), nullptr);
    EXPECT_EQ(alert->message(), "确定要删除吗？");
    root->presentViewController(alert, true);
    settle();
    EXPECT_EQ(buttonTitles(*alert), (std::vector<std::string>{"取消", "确定"}));

    ASSERT_TRUE(tapButton(*window, *alert, "确定"));
    settle();
    ASSERT_EQ(called.size(), 1u);
    EXPECT_EQ(called.front(), ok.get());
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // Cancel without a handler only closes the alert.
    auto again = GJAlertController::alertControllerWithTitle("提示", "", ui::AlertControllerStyle::Alert);
    again->addAction(GJAlertAction::actionWithTitle("取消", ui::AlertActionStyle::Default));
    // The same action goes into a second alert, handler included, so `called` would grow to 2 if
    // cancelling ran it.
    again->addAction(ok);
    root->presentViewController(again, true);
    settle();
    ASSERT_TRUE(tapButton(*window, *again, "取消"));
    settle();
    EXPECT_EQ(called.size(), 1u);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(GJAlertControllerTest, ASecondAlertLeavesTheFirstOnesButtonsAlone) {
    int firstRan = 0;
    auto first = GJAlertController::alertControllerWithTitle("一", "", ui::AlertControllerStyle::Alert);
    first->addAction(GJAlertAction::actionWithTitle("好的", ui::AlertActionStyle::Default,
                                                    [&](ui::AlertAction&) { ++firstRan; }));
    root->presentViewController(first, true);
    settle();

    // Built while the first is on screen, in another style, but not presented. Anything the two
    // shared would show up as a changed title or action list in the first.
    auto second =
        GJAlertController::alertControllerWithTitle("二", "", ui::AlertControllerStyle::ActionSheet);
    second->addAction(GJAlertAction::actionWithTitle("拍照", ui::AlertActionStyle::Default));
    EXPECT_NE(first, second);
    ASSERT_EQ(first->actions().size(), 1u);
    EXPECT_EQ(first->actions().front()->title(), "好的");
    EXPECT_EQ(first->title(), "一");

    ASSERT_TRUE(tapButton(*window, *first, "好的"));
    settle();
    EXPECT_EQ(firstRan, 1);
}

TEST_F(GJAlertControllerTest, ActionSheetDropsTheMessageAndClosesWithItsCancelAction) {
    auto sheet = GJAlertController::alertControllerWithTitle("选择", "不会显示",
                                                             ui::AlertControllerStyle::ActionSheet);
    // The factory drops the message for a sheet, while the same argument is kept for the Alert
    // style.
    EXPECT_EQ(sheet->message(), "");
    EXPECT_EQ(sheet->preferredStyle(), ui::AlertControllerStyle::ActionSheet);
    int cancelled = 0;
    int deleted = 0;
    sheet->addAction(GJAlertAction::actionWithTitle("删除", ui::AlertActionStyle::Destructive,
                                                    [&](ui::AlertAction&) { ++deleted; }));
    sheet->addAction(GJAlertAction::actionWithTitle("取消", ui::AlertActionStyle::Cancel,
                                                    [&](ui::AlertAction&) { ++cancelled; }));
    // The refused call leaves nothing presented and the sheet unharmed, so the same object can be
    // shown with a view right after.
    EXPECT_FALSE(sheet->gj_showInView(nullptr));  // a sheet needs a view to show in
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(sheet->gj_showInView(root->view().get()));
    settle();
    EXPECT_EQ(root->presentedViewController(), sheet);
    const auto titles = buttonTitles(*sheet);
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back(), "取消");  // the cancel action closes the sheet, at its bottom

    ASSERT_TRUE(tapButton(*window, *sheet, "取消"));
    settle();
    // Both counters are read, since closing through one action must not run the other's handler.
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(GJAlertControllerTest, ShowInViewAlsoWorksFromAViewOutsideAnyScreen) {
    auto alert =
        GJAlertController::alertControllerWithTitle("提示", "网络错误", ui::AlertControllerStyle::Alert);
    alert->addAction(GJAlertAction::actionWithTitle("确定", ui::AlertActionStyle::Cancel));
    EXPECT_TRUE(alert->gj_showInView(nullptr));  // an alert goes up on the last window's screen
    settle();
    EXPECT_EQ(root->presentedViewController(), alert);
}

}  // namespace
