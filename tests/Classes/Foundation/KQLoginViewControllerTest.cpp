/*
 * Drives the login screen through its buttons and text fields against a test backend, then checks
 * what the user sees, what is stored and what was sent. SetUp shows a login screen; a test types
 * or taps, waits for a visible effect such as the tab bar, a message or an alert, and only then
 * reads the results, since the answer arrives after the tap. Those results live in state shared
 * across the process: the stored account, the user defaults, the messaging data source and the
 * backend's request log. Tests that log in several times therefore show a new screen per round and
 * reset or overwrite what the round before left.
 */
#include "Classes/Foundation/KQLoginViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/WebViewController.h"
#include "Classes/Messaging/ChatDataSource.h"
#include "platform/base/UserDefaults.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

using kqx::testing::waitFor;

class KQLoginViewControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        // The base set-up goes first because show() and the driver behind it belong to the base
        // fixture.
        AccountScreensTest::SetUp();
        screen = show(std::make_shared<KQLoginViewController>());
    }

    // Fills both fields and taps the button, without waiting for the answer. A failed ASSERT_TRUE
    // only leaves this helper, not the calling test, so callers still have to wait for the outcome
    // they expect.
    void login(const std::string& name, const std::string& password) {
        type("account", name);
        type("passwd", password);
        ASSERT_TRUE(tap("login"));
    }

    // A successful login is recognised by the window's root controller being replaced. After a
    // failed one the root is still KQCustormNavigationController, which the failure tests check.
    bool waitForTabBar() {
        return waitFor([&] { return rootClassName() == "KQCustormTabBarController"; });
    }

    // The screen made by SetUp. Tests that show another one must assign it here if they read it
    // later; tap() and type() need only an outlet name.
    std::shared_ptr<KQLoginViewController> screen;
};

TEST_F(KQLoginViewControllerTest, PasswordLoginSavesTheAccountConnectsMessagingAndShowsTheTabBar) {
    EXPECT_EQ(screen->title(), "登录");
    login(kSeekerPhone, kPassword);

    ASSERT_TRUE(waitForTabBar());
    // Read only after the tab bar came up, so this is the request whose answer was accepted.
    auto request = backend->lastRequest("Login");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->userId, kSeekerPhone);  // the typed name, before the request id's "|"
    EXPECT_TRUE(request->has("Udid"));
    auto account = KQAccountTool::account();
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->UserId, kSeekerId);
    EXPECT_EQ(account->Token, "token-238514");
    // Later requests authenticate with exactly what the login sent.
    EXPECT_EQ(account->passwd, Des::encryp(kPassword));
    // The raw header is compared, so the stored cipher and the sent one must be the same text, not
    // just decipher to the same password.
    EXPECT_EQ(rawHeader(*request, "userPwd"), account->passwd);
    EXPECT_FALSE(account->isVisitor());
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey("isNewLogin"));
    // The account handed to messaging. The visitor tests expect this to be empty, which is how
    // they tell that no connection was asked for.
    auto connected = ChatDataSource::shareInstance().pendingAccount();
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->UserId, kSeekerId);
}

TEST_F(KQLoginViewControllerTest, InputErrorsAreShownAndNothingIsSent) {
    // The rounds share one screen and rely on type() replacing the old text: if "demo123" stayed
    // in the field, the second case would have both a name and a password and would be sent.
    struct Case {
        const char* name;
        const char* password;
        bool untickAgreement;
        const char* hud;
    } cases[] = {
        {"", "demo123", false, "请输入账号和密码"},
        {"13800138000", "", false, "请输入账号和密码"},
        {"13800138000", "demo123", true, "您必须阅读并同意《宽桥轩用户协议》"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hud);
        // Each round starts ticked, so the tap below turns the tick off instead of toggling
        // whatever the last round left.
        screen->agreeBtn()->setSelected(true);
        if (c.untickAgreement) ASSERT_TRUE(tap("agreeBtn"));
        login(c.name, c.password);
        EXPECT_TRUE(waitForHud(c.hud));
        // Gives the message time to go. The first two cases expect the same text, so a leftover
        // one could pass for the second.
        driver.settle(1.5);
    }
    // Counted once after the loop, which covers the three cases together.
    EXPECT_EQ(requestCount("Login"), 0u);
    EXPECT_EQ(KQAccountTool::account(), nullptr);
}

TEST_F(KQLoginViewControllerTest, UnknownUserIsOfferedTheRegistration) {
    login("13700000000", kPassword);
    ASSERT_TRUE(waitForAlert("该用户不存在"));
    EXPECT_EQ(driver.alertButtonTitles(), (std::vector<std::string>{"取消", "去注册"}));

    // Cancelling must keep both the screen and the typed name, so the user can correct the number
    // or try again.
    ASSERT_TRUE(driver.pressAlertButton("取消"));
    driver.settle();
    EXPECT_EQ(driver.navigationStack(), std::vector<std::string>{"登录"});
    EXPECT_EQ(screen->account()->text(), "13700000000");

    // Nothing is retyped: the second attempt uses the texts still in the fields and gets the same
    // alert, this time answered with the other button.
    ASSERT_TRUE(tap("login"));
    ASSERT_TRUE(waitForAlert("该用户不存在"));
    ASSERT_TRUE(driver.pressAlertButton("去注册"));
    driver.settle();
    EXPECT_EQ(driver.navigationStack(), (std::vector<std::string>{"登录", "快速注册"}));
}

TEST_F(KQLoginViewControllerTest, WrongPasswordIsToldAndThePasswordFieldTakesTheFocus) {
    login(kSeekerPhone, "wrong99");
    ASSERT_TRUE(waitForHud("用户名或者密码不正确"));
    // The focus goes to the field that has to be corrected, so the user can type again at once.
    EXPECT_TRUE(screen->passwd()->isFirstResponder());
    EXPECT_EQ(KQAccountTool::account(), nullptr);
    EXPECT_EQ(rootClassName(), "KQCustormNavigationController");
}

TEST_F(KQLoginViewControllerTest, VisitorLoginsStoreAVisitorAndNeverConnectMessaging) {
    struct Case {
        const char* button;
        const char* userId;
    } cases[] = {{"personalVisitorLogin", "69135588"}, {"corporationVisitorLogin", "91437669"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // After the first round the tab bar is the root. Without a new login screen there would be
        // no second button to tap, and waitForTabBar would succeed at once.
        show(std::make_shared<KQLoginViewController>());
        // Cleared before the tap, so a true value afterwards could only come from the visitor
        // login itself.
        base::UserDefaults::standard().setBool(false, "isNewLogin");
        ASSERT_TRUE(tap(c.button));
        ASSERT_TRUE(waitForTabBar());
        auto account = KQAccountTool::account();
        ASSERT_NE(account, nullptr);
        EXPECT_EQ(account->UserId, c.userId);
        EXPECT_TRUE(account->visitor);
        // Visitors type nothing, yet the store and the request both carry the cipher of one fixed
        // password, the same for both kinds of visitor.
        EXPECT_EQ(account->passwd, Des::encryp("908172k"));
        EXPECT_FALSE(base::UserDefaults::standard().boolForKey("isNewLogin"));
        EXPECT_FALSE(ChatDataSource::shareInstance().pendingAccount());
        auto request = backend->lastRequest("Login");
        ASSERT_TRUE(request);
        EXPECT_EQ(request->userId, c.userId);
        EXPECT_EQ(rawHeader(*request, "userPwd"), Des::encryp("908172k"));
    }
}

TEST_F(KQLoginViewControllerTest, WithoutADeviceIdentifierEveryLoginLeavesUdidOut) {
    // Has to come before the first login, as it takes away the place the device identifier would
    // be kept in.
    keychainKeepsNothing();
    struct Case {
        const char* name;
        std::function<void()> start;
    } cases[] = {
        {"password login", [&] { login(kSeekerPhone, kPassword); }},
        {"visitor login", [&] { ASSERT_TRUE(tap("personalVisitorLogin")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first round leaves a stored account behind; the second must start logged out as
        // well.
        KQAccountTool::removeAccount();
        // With the log emptied, lastRequest can only return this round's login.
        backend->clearRequests();
        show(std::make_shared<KQLoginViewController>());
        c.start();
        ASSERT_TRUE(waitForTabBar());
        auto request = backend->lastRequest("Login");
        ASSERT_TRUE(request);
        // Left out, not sent as the cipher of an empty text.
        EXPECT_EQ(rawHeader(*request, "Udid"), std::nullopt);
        EXPECT_FALSE(request->has("Udid"));
    }
}

TEST_F(KQLoginViewControllerTest, AVisitorLoginIsAVisitorWhateverIdTheAnswerCarries) {
    // The answer is a success, but its id 4242 is neither of the two ids the visitor buttons send.
    // Telling visitors by id alone would store an ordinary account here and connect messaging.
    backend->handle("LoginContacts", "Login", [](const sandbox::BackendRequest&) {
        return sandbox::envelope("11", "", nlohmann::json::array({{{"UserId", "4242"}, {"UserType", "0"}}}));
    });
    ASSERT_TRUE(tap("personalVisitorLogin"));
    ASSERT_TRUE(waitForTabBar());
    auto account = KQAccountTool::account();
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->UserId, "4242");
    EXPECT_TRUE(account->isVisitor());
    EXPECT_FALSE(ChatDataSource::shareInstance().pendingAccount());
}

TEST_F(KQLoginViewControllerTest, RefusedVisitorLoginShowsTheMessage) {
    // The refusal's wording comes from the backend's envelope and is shown as it is, not replaced
    // by a text of the app.
    backend->handle("LoginContacts", "Login",
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("0", "游客登录已关闭"); });
    ASSERT_TRUE(tap("corporationVisitorLogin"));
    ASSERT_TRUE(waitForHud("游客登录已关闭"));
    // The focus moves to the password field here too, although a visitor's button was tapped and
    // nothing was typed.
    EXPECT_TRUE(screen->passwd()->isFirstResponder());
    EXPECT_EQ(KQAccountTool::account(), nullptr);
}

TEST_F(KQLoginViewControllerTest, AnswersThatAreNotTheConventionOrNoAnswerAtAllKeepTheScreen) {
    // handleRaw sends the body as given, without the envelope, so the screen gets a text it cannot
    // decipher.
    backend->handleRaw("LoginContacts", "Login", [](const sandbox::BackendRequest&) {
        sandbox::RawAnswer answer;
        answer.body = "not an enciphered answer";
        return answer;
    });
    login(kSeekerPhone, kPassword);
    ASSERT_TRUE(waitForRequest("Login"));
    // A login that leaves the screen as it was has no new view to wait for, so the end of the busy
    // text is the signal.
    ASSERT_TRUE(waitFor([&] { return !driver.findByText("正在登陆"); }));  // the answer is in
    EXPECT_EQ(KQAccountTool::account(), nullptr);
    EXPECT_EQ(rootClassName(), "KQCustormNavigationController");
    // Lets any message of the first attempt go, so the one expected below belongs to the second.
    driver.settle(1.5);

    // From here on there is nothing to answer. The texts typed before are still in the fields, so
    // one tap starts the second attempt.
    backend->stop();
    ASSERT_TRUE(tap("login"));
    EXPECT_TRUE(waitForHud(KQProgressHUD::kNotNetWorkText));
    EXPECT_EQ(KQAccountTool::account(), nullptr);
}

// A login answer of a million nested arrays (about 2 MB) that starts like a success is
// undecodable: the screen stays and nothing is stored.
TEST_F(KQLoginViewControllerTest, DeeplyNestedAnswerKeepsTheScreen) {
    // The envelope alone would be a valid success with an id and a token, so if any part of it
    // were used, a stored account would give it away.
    const auto hostile = deeplyNestedAnswer(
        sandbox::envelope(
            "11", "",
            nlohmann::json::array({{{"UserId", kSeekerId}, {"UserType", "0"}, {"Token", "token-hostile"}}})),
        1'000'000);
    backend->handleRaw("LoginContacts", "Login", [&](const sandbox::BackendRequest&) { return hostile; });
    login(kSeekerPhone, kPassword);
    ASSERT_TRUE(waitForRequest("Login"));
    ASSERT_TRUE(waitFor([&] { return !driver.findByText("正在登陆"); }));  // the answer is in
    EXPECT_EQ(KQAccountTool::account(), nullptr);
    EXPECT_EQ(rootClassName(), "KQCustormNavigationController");
    EXPECT_FALSE(ChatDataSource::shareInstance().pendingAccount());
}

// A second tap while a login ran used to log in again: the tab bar was made twice and messaging
// connected twice. One login at a time, whichever of the screen's buttons asks.
TEST_F(KQLoginViewControllerTest, ASecondTapWhileALoginRunsSendsNothing) {
    // The pairs cover the same button twice and two different buttons. The second taps use a
    // helper of their own because the busy view is up by then.
    struct Case {
        const char* name;
        std::function<void()> first;
        std::function<void()> second;
    } cases[] = {
        {"password login twice", [&] { login(kSeekerPhone, kPassword); },
         [&] { ASSERT_TRUE(tapBesideBusyView("login")); }},
        {"visitor login twice", [&] { ASSERT_TRUE(tap("personalVisitorLogin")); },
         [&] { ASSERT_TRUE(tapBesideBusyView("personalVisitorLogin")); }},
        {"password login, then a visitor's", [&] { login(kSeekerPhone, kPassword); },
         [&] { ASSERT_TRUE(tapBesideBusyView("corporationVisitorLogin")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KQAccountTool::removeAccount();
        backend->clearRequests();
        screen = show(std::make_shared<KQLoginViewController>());
        // Holding the answer keeps the first login running for as long as the test needs, so the
        // second tap cannot land after its end by chance. It must be set before the first tap.
        backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == "Login"; });
        c.first();
        ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
        c.second();
        // Gives a wrongly sent second request time to show up before the count.
        driver.settle();
        EXPECT_EQ(requestCount("Login"), 1u);
        backend->releaseHeld();
        ASSERT_TRUE(waitForTabBar());
        ASSERT_TRUE(allAnswersLanded());
        // Counted again after the release, because a second tap that was put off instead of
        // dropped would send its request only now.
        EXPECT_EQ(requestCount("Login"), 1u);
        EXPECT_TRUE(driver.findAllByClassName("LoadingView").empty());
    }
}

TEST_F(KQLoginViewControllerTest, ReturnKeyMovesToThePasswordThenLogsIn) {
    ASSERT_TRUE(tap("account"));
    // The newline stands for the return key. Since it moves the focus, the password can be typed
    // below without tapping its field.
    driver.typeText(std::string(kSeekerPhone) + "\n");
    EXPECT_TRUE(screen->passwd()->isFirstResponder());
    driver.typeText(std::string(kPassword) + "\n");
    EXPECT_TRUE(waitForTabBar());
}

TEST_F(KQLoginViewControllerTest, LinksOpenRecoveryAndRegistrationAndPagesAreCounted) {
    ASSERT_TRUE(tap("forgetPasswd"));
    driver.settle();
    EXPECT_EQ(driver.navigationStack(), (std::vector<std::string>{"登录", "找回密码"}));
    std::vector<std::pair<std::string, std::string>> pages;
    for (const auto& event : kits::Analytics::loggedEvents()) pages.emplace_back(event.event, event.page);
    // The recovery page has begun but not ended, because it is still on top when the events are
    // read.
    std::vector<std::pair<std::string, std::string>> expected{
        {"begin", "登陆页"}, {"end", "登陆页"}, {"begin", "找回密码页"}};
    // Both lists are sorted, so the test fixes which events are logged and how often, but not
    // whether one page ends before the next begins.
    std::sort(pages.begin(), pages.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pages, expected);
    // The registration link is on the login screen, so the recovery page has to be left first.
    driver.navigationController()->popViewControllerAnimated(false);
    driver.settle();
    ASSERT_TRUE(tap("fastRegister"));
    driver.settle();
    EXPECT_EQ(driver.navigationStack(), (std::vector<std::string>{"登录", "快速注册"}));
}

TEST_F(KQLoginViewControllerTest, TheUserAgreementOpensInTheInAppWebPage) {
    // Replaces the fixture's override file: its service roots go along.
    kqx::testing::SettingsOverride settings(
        nlohmann::json{{"web.productAddress", "http://127.0.0.1:9/site"},
                       {"backend.centerRoot", backend->root(sandbox::Service::Center)}});
    // The agreement can be reached from the login screen directly or through the registration
    // page; each case lists the taps in order.
    struct Case {
        std::vector<const char*> taps;
    } cases[] = {{{"userProtocol"}}, {{"fastRegister", "lookPrivacyPolicy"}}};
    for (const auto& c : cases) {
        show(std::make_shared<KQLoginViewController>());
        for (const char* outlet : c.taps) {
            ASSERT_TRUE(tap(outlet)) << outlet;
            driver.settle();
        }
        // The cast gives null when another kind of screen is on top, which the assertion turns
        // into a failure before url() is called.
        auto web =
            std::dynamic_pointer_cast<WebViewController>(driver.navigationController()->topViewController());
        ASSERT_NE(web, nullptr);
        EXPECT_EQ(web->url(), "http://127.0.0.1:9/site/services.html");
        // The page fails to load (nothing listens there) and takes its busy view away.
        EXPECT_TRUE(waitFor([&] { return driver.findAllByClassName("LoadingView").empty(); }));
    }
}

TEST_F(KQLoginViewControllerTest, InsideATabOnlyTheAppsOwnTabBarShows) {
    // Counts only direct subviews that are controls, which is how the tab bar's standard buttons
    // are told from a plain view added by the app.
    auto countControls = [](const ui::View& bar) {
        return std::count_if(bar.subviews().begin(), bar.subviews().end(),
                             [](const auto& v) { return dynamic_cast<ui::Control*>(v.get()) != nullptr; });
    };
    auto tabs = std::make_shared<ui::TabBarController>();
    auto navigation =
        KQCustormNavigationController::withRootViewController(std::make_shared<ui::ViewController>());
    tabs->setViewControllers({navigation, std::make_shared<ui::ViewController>()});
    window->setRootViewController(tabs);
    driver.settle();
    // A plain view, not a control, so it is not counted and must survive when the buttons go.
    auto own = std::make_shared<ui::View>();
    tabs->tabBar()->addSubview(own);
    // Without buttons before the push, finding none after it would prove nothing.
    ASSERT_GT(countControls(*tabs->tabBar()), 0);

    navigation->pushViewController(std::make_shared<KQLoginViewController>(), false);
    driver.settle();
    EXPECT_EQ(countControls(*tabs->tabBar()), 0);
    EXPECT_EQ(own->superview(), tabs->tabBar());
}

}  // namespace
