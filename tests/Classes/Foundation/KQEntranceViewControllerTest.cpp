/*
 * Drives the entrance screen through its buttons and checks what each one leads to. A visitor
 * button sends a Login request, and success stores the account and makes the tab bar controller
 * the root, while a refusal or a missing answer leaves no account and shows a notice. The login
 * and privacy buttons push a screen onto the same navigation controller. The tests work through
 * the fixture's driver, window and backend, so requests and stored accounts can be checked beside
 * what is on screen.
 */
#include "Classes/Foundation/KQEntranceViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/WebViewController.h"
#include "Classes/Messaging/ChatDataSource.h"
#include "platform/base/Settings.h"
#include "platform/kits/Analytics.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

using kqx::testing::waitFor;

class KQEntranceViewControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    // The base set-up has to come first, because show() puts the screen into the surroundings it
    // prepares.
    void SetUp() override {
        AccountScreensTest::SetUp();
        screen = show(std::make_shared<KQEntranceViewController>());
    }

    std::shared_ptr<KQEntranceViewController> screen;
};

TEST_F(KQEntranceViewControllerTest, ShowsItsTitleAndFourWaysOn) {
    EXPECT_EQ(driver.navigationStack(), (std::vector<std::string>{"宽桥轩欢迎您"}));
    for (const char* outlet : {"zhaogongzuo", "zhaorencai", "login", "lookPrivacyPolicy"}) {
        EXPECT_NE(find(outlet), nullptr) << outlet;
    }
    // The log may hold earlier events as well, so just the latest one is compared, after a check
    // that there is one.
    auto events = kits::Analytics::loggedEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().event, "begin");
    EXPECT_EQ(events.back().page, "宽桥轩入口页");
}

TEST_F(KQEntranceViewControllerTest, VisitorButtonsLogInTheirVisitorAccount) {
    // The two visitors differ in user id and in UserType, "0" for the first button and "1" for the
    // second. Both are expected to send the personal visitor account's password.
    struct Case {
        const char* outlet;
        const char* userId;
        const char* userType;
    } cases[] = {{"zhaogongzuo", "69135588", "0"}, {"zhaorencai", "91437669", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outlet);
        // The first round ends with a stored account and the tab bar as root. Removing the account
        // and showing a new entrance means that what is checked below can come just from this
        // round's login.
        KQAccountTool::removeAccount();
        screen = show(std::make_shared<KQEntranceViewController>());
        ASSERT_TRUE(tap(c.outlet));
        ASSERT_TRUE(waitFor([&] { return rootClassName() == "KQCustormTabBarController"; }));
        auto request = backend->lastRequest("Login");
        ASSERT_TRUE(request);
        EXPECT_EQ(request->userId, c.userId);
        // The visitor's password is configured in request form and travels as it is.
        EXPECT_EQ(rawHeader(*request, "userPwd"), KQAccount::personalVisitorAccount().passwd);
        auto stored = KQAccountTool::account();
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->UserId, c.userId);
        EXPECT_EQ(stored->UserType, c.userType);
        EXPECT_TRUE(stored->visitor);
        EXPECT_FALSE(ChatDataSource::shareInstance().pendingAccount());
        EXPECT_FALSE(driver.hasText("正在登陆"));
        driver.settle(1.5);
    }
}

TEST_F(KQEntranceViewControllerTest, RefusedVisitorLoginShowsTheBackendsMessage) {
    // The backend does answer here, but with status "01" and a message. The screen has to show
    // that message as it is, store nothing and keep its navigation controller as root.
    backend->handle("LoginContacts", "Login", [](const sandbox::BackendRequest&) {
        return nlohmann::json{{"status", "01"}, {"message", "游客账号已停用"}};
    });
    ASSERT_TRUE(tap("zhaogongzuo"));
    ASSERT_TRUE(waitForHud("游客账号已停用"));
    EXPECT_EQ(KQAccountTool::account(), nullptr);
    EXPECT_EQ(rootClassName(), "KQCustormNavigationController");
}

TEST_F(KQEntranceViewControllerTest, VisitorLoginWithoutAnAnswerShowsTheNoNetworkNotice) {
    // Points the requests at a loopback port where no answer is expected. The override is a local
    // object, so it stays in place through the waits below.
    kqx::testing::SettingsOverride unreachable(
        nlohmann::json{{"backend.centerRoot", "http://127.0.0.1:1/center"}});
    ASSERT_TRUE(tap("zhaorencai"));
    ASSERT_TRUE(waitForHud(KQProgressHUD::kNotNetWorkText));
    EXPECT_FALSE(driver.hasText("正在登陆"));
    EXPECT_EQ(KQAccountTool::account(), nullptr);
}

TEST_F(KQEntranceViewControllerTest, LoginAndPrivacyPolicyArePushed) {
    ASSERT_TRUE(tap("login"));
    driver.settle();
    auto navigation = driver.navigationController();
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(navigation->viewControllers().back()->className(), "KQLoginViewController");
    // Going back brings the entrance to the top again, so that its privacy button can be tapped.
    // The navigation pointer taken above is used for both pushes.
    driver.tapBack();
    driver.settle();

    ASSERT_TRUE(tap("lookPrivacyPolicy"));
    driver.settle();
    auto web = std::dynamic_pointer_cast<WebViewController>(navigation->viewControllers().back());
    ASSERT_NE(web, nullptr);
    // A page without an address yields an empty string, which cannot equal the expected text
    // ending in "/services.html", so the check fails without reading an empty optional.
    EXPECT_EQ(web->url().value_or(""), base::Settings::string("web.productAddress") + "/services.html");
}

}  // namespace
