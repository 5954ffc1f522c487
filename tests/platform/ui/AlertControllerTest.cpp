/*
 * Drives alerts and action sheets as a user would, through a test driver that presses, taps and
 * types in a real window. Each test presents a controller, lets driver.settle() finish the
 * transitions, acts on it and settles again. Handlers run only after a presented alert has gone,
 * so checks made before the second settle() see the state in between. The fixture's log holds the
 * titles or texts that handlers left, in the order they ran.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;

namespace {

struct AlertControllerFixture : ::testing::Test {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    std::vector<std::string> log;
    ui::testing::Driver driver;
    void SetUp() override {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    // The handler only writes the action's title to log, so log shows which actions ran, how often
    // and in what order.
    std::shared_ptr<AlertAction> action(const std::string& title, AlertActionStyle style) {
        return AlertAction::actionWithTitle(title, style,
                                            [this](AlertAction& a) { log.push_back(a.title()); });
    }
};

}  // namespace

TEST_F(AlertControllerFixture, AnActionDismissesTheAlertThenRunsItsHandlerOnce) {
    auto alert =
        AlertController::alertControllerWithTitle("退出登录", "确定要退出吗？", AlertControllerStyle::Alert);
    alert->addAction(action("取消", AlertActionStyle::Cancel));
    alert->addAction(action("退出", AlertActionStyle::Destructive));
    root->presentViewController(alert, true);
    driver.settle();
    EXPECT_EQ(root->presentedViewController(), alert);
    EXPECT_EQ(driver.alertButtonTitles(),
              (std::vector<std::string>{"取消", "退出"}));  // cancel on the left of two
    auto texts = driver.visibleTexts();
    EXPECT_EQ(texts, (std::vector<std::string>{"退出登录", "确定要退出吗？", "取消", "退出"}));

    // The press starts the dismissal but the handler waits for its end, so it can present
    // something else or change the screen without the alert in the way.
    ASSERT_TRUE(driver.pressAlertButton("退出"));
    EXPECT_TRUE(log.empty());      // not before the alert is gone
    alert->pressActionAtIndex(0);  // a second tap during the fade does nothing
    driver.settle();
    EXPECT_EQ(log, (std::vector<std::string>{"退出"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(driver.topmostAlertView(), nullptr);
}

TEST_F(AlertControllerFixture, TextFieldsTakeTypingAndDisabledActionsDoNothing) {
    auto alert = AlertController::alertControllerWithTitle("备注", "", AlertControllerStyle::Alert);
    alert->addTextFieldWithConfigurationHandler(
        [](TextField& f) { f.setPlaceholder(std::string("请输入备注")); });
    // Capturing alert by reference keeps the action from owning the alert that owns it. The
    // variable must therefore outlive the settle() that runs the handler. The handler also shows
    // that the typed text can still be read after the dismissal.
    auto save = AlertAction::actionWithTitle("保存", AlertActionStyle::Default, [&](AlertAction&) {
        log.push_back(alert->textFields().front()->text());
    });
    save->enabled = false;
    alert->addAction(save);
    alert->addAction(action("取消", AlertActionStyle::Cancel));
    root->presentViewController(alert, false);
    driver.settle();
    ASSERT_EQ(alert->textFields().size(), 1u);
    // The field takes the focus on its own when the alert appears, so typing needs no tap first.
    EXPECT_TRUE(alert->textFields().front()->isFirstResponder());
    EXPECT_TRUE(driver.hasText("请输入备注"));
    EXPECT_TRUE(driver.typeText("周末面试"));
    EXPECT_EQ(alert->textFields().front()->text(), "周末面试");

    // A disabled action neither runs its handler nor closes the alert, which is why the same alert
    // can be pressed again below.
    driver.pressAlertButton("保存");
    driver.settle();
    EXPECT_TRUE(log.empty());
    // The alert shares the action object with the test, so enabling it after addAction() takes
    // effect at once. Index 0 is 保存, the first one added.
    save->enabled = true;
    alert->pressActionAtIndex(0);
    driver.settle();
    EXPECT_EQ(log, (std::vector<std::string>{"周末面试"}));

    auto sheet = AlertController::alertControllerWithTitle("", "", AlertControllerStyle::ActionSheet);
    sheet->addTextFieldWithConfigurationHandler();  // sheets have no fields
    EXPECT_TRUE(sheet->textFields().empty());
}

TEST_F(AlertControllerFixture, SheetsPresentedOverAModalCloseWithCancelOnAnOutsideTap) {
    auto modal = std::make_shared<ViewController>();
    root->presentViewController(modal, false);
    driver.settle();
    auto sheet = AlertController::alertControllerWithTitle("分享到", "", AlertControllerStyle::ActionSheet);
    sheet->addAction(action("微信", AlertActionStyle::Default));
    sheet->addAction(action("取消", AlertActionStyle::Cancel));
    root->presentViewController(sheet, true);  // from any controller: it goes on top of the modal
    driver.settle();
    EXPECT_EQ(modal->presentedViewController(), sheet);
    EXPECT_EQ(driver.topmostAlertView(), sheet->view());
    // The point lies above the sheet. A tap there counts as choosing the cancel action, so its
    // handler runs as well.
    EXPECT_TRUE(driver.tapAt({187, 100}));
    driver.settle();
    EXPECT_EQ(log, (std::vector<std::string>{"取消"}));
    EXPECT_EQ(modal->presentedViewController(), nullptr);
    // Only the sheet closes; the modal beneath it stays presented.
    EXPECT_EQ(root->presentedViewController(), modal);

    // An action pressed while nothing presents it still runs.
    auto loose = AlertController::alertControllerWithTitle("t", "m", AlertControllerStyle::Alert);
    loose->addAction(action("好", AlertActionStyle::Default));
    // With no dismissal to wait for, the handler runs inside the call, so no settle() is needed.
    loose->pressActionAtIndex(0);
    // The alert has one action, so index 3 is out of range and must be ignored.
    loose->pressActionAtIndex(3);
    EXPECT_EQ(log.back(), "好");
}

// A field that was being edited loses the keyboard to a sheet or alert and gets it back once that
// closes, unless the handler has ended the editing or removed the field. Each row goes through the
// same steps: type, present, cancel, then compare the focus and the keyboard with editsAfter.
TEST_F(AlertControllerFixture, TheKeyboardGivesWayWhileUpAndComesBackToTheFieldAfter) {
    // A field editing at the foot of a screen, as in a chat's input bar.
    auto screen = std::make_shared<ViewController>();
    auto field = std::make_shared<TextField>(Rect::make(10, 600, 355, 40));
    screen->view()->addSubview(field);
    root->presentViewController(screen, false);
    driver.settle();
    // Each sheet's 取消 taps, where the keyboard's panel stood, and what the handler then does.
    struct Case {
        const char* name;
        bool withField;  // an alert of its own field instead of a sheet
        std::function<void()> handler;
        // Whether the field is first responder again, with the keyboard up, after the dismissal
        // and the handler.
        bool editsAfter;
    };
    const Case cases[] = {
        {"cancelled", false, nullptr, true},
        {"alert with a field of its own", true, nullptr, true},
        {"the handler ends the editing", false, [&] { screen->view()->endEditing(true); }, false},
        {"the handler takes the field away", false, [&] { field->removeFromSuperview(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A row whose handler removes the field leaves it without a superview; it must be back on
        // screen before it can be tapped.
        if (!field->superviewPtr()) screen->view()->addSubview(field);
        ASSERT_TRUE(driver.tap(field));
        driver.typeText("明天");
        ASSERT_TRUE(window->isKeyboardVisible());
        const auto style = c.withField ? AlertControllerStyle::Alert : AlertControllerStyle::ActionSheet;
        auto sheet = AlertController::alertControllerWithTitle("", "", style);
        if (c.withField) sheet->addTextFieldWithConfigurationHandler();
        sheet->addAction(action("拍照", AlertActionStyle::Default));
        sheet->addAction(AlertAction::actionWithTitle("取消", AlertActionStyle::Cancel, [&](AlertAction&) {
            if (c.handler) c.handler();
        }));
        screen->presentViewController(sheet, true);
        driver.settle();
        EXPECT_FALSE(field->isFirstResponder());
        // An alert with a field keeps the keyboard for that field, and the typing lands there. A
        // sheet has nowhere to type, so the keyboard goes and typeText() reports false.
        if (c.withField) {
            EXPECT_TRUE(driver.typeText("备注"));
            EXPECT_EQ(sheet->textFields().front()->text(), "备注");
        } else {
            EXPECT_FALSE(window->isKeyboardVisible());
            EXPECT_FALSE(driver.typeText("x"));
        }
        ASSERT_TRUE(driver.pressAlertButton("取消"));
        driver.settle();
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        // By now the handler has run too, so a handler that ends the editing has the last word
        // over the returning focus.
        EXPECT_EQ(field->isFirstResponder(), c.editsAfter);
        EXPECT_EQ(window->isKeyboardVisible(), c.editsAfter);
        if (c.editsAfter) {
            EXPECT_TRUE(driver.typeText("下午"));
            // 下午 lands behind the 明天 typed before the sheet, so the field kept its text and goes
            // on where it stopped.
            EXPECT_EQ(field->text(), "明天下午");
        }
        // The rows share one field and window: each must start without a keyboard and with an
        // empty field, or the text compared above would pile up.
        screen->view()->endEditing(true);
        field->setText("");
    }
}
