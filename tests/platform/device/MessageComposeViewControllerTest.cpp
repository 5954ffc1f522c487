/*
 * Checks the text message composer: whether it is available, what it shows, and how it reports its
 * end. The fixture presents a composer from a root controller in a window, the driver taps titles
 * as a user would, and the result travels to a logging delegate that dismisses the composer.
 * Settings overrides decide whether text can be sent and whether sending fails, so they must be in
 * force before the step they affect.
 */
#include "platform/device/MessageComposeViewController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/support/SettingsOverride.h"

using device::MessageComposeResult;
using device::MessageComposeViewController;
using kqx::testing::SettingsOverride;

namespace {

struct ResultLog : device::MessageComposeViewControllerDelegate {
    // A list rather than the last value, so that a result told twice can be noticed.
    std::vector<MessageComposeResult> results;
    void messageComposeViewControllerDidFinishWithResult(MessageComposeViewController& controller,
                                                         MessageComposeResult result) override {
        results.push_back(result);
        // Dismissing is done by the delegate here, from inside the callback. It is not animated.
        controller.dismissViewControllerAnimated(false);
    }
};

struct ComposerFixture : ::testing::Test {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<ResultLog> log = std::make_shared<ResultLog>();
    ui::testing::Driver driver;

    void SetUp() override {
        // The root has to be in a visible window before anything is presented from it or looked up
        // by the driver.
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        driver.settle();
    }

    // Returns once the presentation has settled, so callers can tap at once.
    std::shared_ptr<MessageComposeViewController> present() {
        auto composer = MessageComposeViewController::make();
        composer->setRecipients({"0755-1234", "13800138000"});
        composer->setBody("你好");
        composer->setMessageComposeDelegate(log);
        root->presentViewController(composer, true);
        driver.settle();
        return composer;
    }
};

}  // namespace

TEST(MessageComposeSettingTest, CanSendTextIsASettingOnByDefault) {
    {
        // An empty object leaves the setting absent, which must count as able to send. The block
        // ends this override before the next one starts.
        SettingsOverride settings("{}");
        EXPECT_TRUE(MessageComposeViewController::canSendText());
    }
    SettingsOverride settings(R"({"device.canSendText": false})");
    EXPECT_FALSE(MessageComposeViewController::canSendText());
}

TEST_F(ComposerFixture, ShowsRecipientsAndBodyUnderTheAppsTitleAndItems) {
    // Does not use present(), because the title and the left item have to be set between making
    // the composer and presenting it.
    auto composer = MessageComposeViewController::make();
    composer->setRecipients({"0755-1234", "13800138000"});
    composer->setBody("你好");
    // The app titles the top screen and gives it a left item before presenting it.
    auto top = composer->topViewController();
    ASSERT_NE(top, nullptr);
    bool backed = false;
    top->navigationItem().title = "发送短信";
    top->navigationItem().setLeftBarButtonItem(
        ui::BarButtonItem::withTitle("返回", [&](ui::BarButtonItem&) { backed = true; }));
    root->presentViewController(composer, true);
    driver.settle();
    EXPECT_EQ(root->presentedViewController(), composer);
    EXPECT_TRUE(driver.hasText("收件人：0755-1234、13800138000"));
    EXPECT_TRUE(driver.hasText("你好"));
    EXPECT_TRUE(driver.hasText("发送短信"));
    // The app's left item must not displace the composer's own cancel item.
    EXPECT_TRUE(driver.hasText(MessageComposeViewController::kCancelTitle));
    ASSERT_TRUE(driver.tapText("返回"));
    EXPECT_TRUE(backed);
    // The left item is the app's: the composer is not finished by it.
    EXPECT_FALSE(composer->isFinished());
}

TEST_F(ComposerFixture, EachWayOfEndingTellsTheDelegateOnce) {
    struct Case {
        const char* name;
        const char* settings;
        const char* tap;  // nullptr: the test picks the result
        MessageComposeResult result;
    } cases[] = {
        {"cancel", "{}", MessageComposeViewController::kCancelTitle, MessageComposeResult::Cancelled},
        {"send", "{}", MessageComposeViewController::kSendTitle, MessageComposeResult::Sent},
        {"send fails", R"({"device.textMessageSendFails": true})", MessageComposeViewController::kSendTitle,
         MessageComposeResult::Failed},
        {"picked by the test", "{}", nullptr, static_cast<MessageComposeResult>(7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsOverride settings(c.settings);
        // All rows share one log, so it is emptied for the count of one to apply to the current
        // row.
        log->results.clear();
        auto composer = present();
        if (c.tap) {
            ASSERT_TRUE(driver.tapText(c.tap));
        } else {
            composer->finishWithResult(c.result);
        }
        driver.settle();
        ASSERT_EQ(log->results.size(), 1u);
        EXPECT_EQ(log->results.front(), c.result);
        EXPECT_TRUE(composer->isFinished());
        // The delegate's dismissal has taken effect, which also leaves the root free to present in
        // the next row.
        EXPECT_EQ(root->presentedViewController(), nullptr);
        // A second end after the first changes nothing.
        composer->finishWithResult(MessageComposeResult::Sent);
        // The composer is still owned by the local pointer after its dismissal, so the late call
        // is valid and simply goes unreported.
        EXPECT_EQ(log->results.size(), 1u);
    }
}
