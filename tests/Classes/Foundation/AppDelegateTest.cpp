/*
 * Starts the app delegate through ui::Application and checks which screen, stored account and
 * messaging connection result. What a launch does depends on state set beforehand: the
 * first-launch flag, the account on disk, the network status and the backend's handlers, so tests
 * prepare these and then call launch(). From there the path leads to the guide, the entrance or,
 * after an automatic login, the tab bar. Later tests feed system and messaging callbacks into the
 * running app. Many checks read process-wide shared objects, whereas the screens are read from the
 * delegate's own window.
 */
#include "Classes/Foundation/AppDelegate.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

#include "Classes/Foundation/KQDeviceIdentifier.h"
#include "Classes/Foundation/KQEntranceViewController.h"
#include "Classes/Foundation/KQVersionsUpdateUtil.h"
#include "Classes/Foundation/WelcomePageViewController.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQUnreadMessagesCount.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Messaging/ChatDataSource.h"
#include "im/client/VXIMClient.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/kits/Analytics.h"
#include "platform/kits/HotPatch.h"
#include "platform/kits/Push.h"
#include "platform/kits/PushRegistration.h"
#include "platform/kits/Share.h"
#include "platform/net/HttpEngine.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

using kqx::testing::waitFor;

// The whole app as the system starts it, against the demo backend on loopback.
class AppDelegateTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        // The machine's own interfaces must not decide whether a launch shows the notice.
        net::Reachability::shared().setStatusForTesting(net::NetworkStatus::ReachableViaWiFi);
    }

    // The base settles first, so late answers still find the delegate alive. Only then is it taken
    // off the shared application and released.
    void TearDown() override {
        AccountScreensTest::TearDown();
        ui::Application::shared().setDelegate(nullptr);
        app.reset();
    }

    // settle: let the screens come up (answers already on their way may land meanwhile).
    void launch(bool settle = true) {
        app = std::make_shared<AppDelegate>();
        // The delegate has to be in place before launch(), which is what sets the app going.
        ui::Application::shared().setDelegate(app);
        ASSERT_TRUE(ui::Application::shared().launch());
        if (settle) driver.settle();
    }

    // A second launch: the guide was seen, the account of an earlier sign-in is on disk.
    void storeAccount(const std::string& userId, const std::string& password, const std::string& token) {
        // Without this flag the launch shows the guide and makes no automatic login, even with an
        // account on disk.
        base::UserDefaults::standard().setBool(true, AppDelegate::kNotFirstLaunchKey);
        KQAccount stored;
        stored.UserId = userId;
        stored.UserType = "0";
        // The account holds the password in ciphered form, the same form the login sends in its
        // userPwd header.
        stored.passwd = Des::encryp(password);
        stored.Token = token;
        KQAccountTool::saveAccount(stored);
    }

    // Reads the window the delegate made, not the fixture's own window member, which stays empty
    // of app screens. Null before launch().
    std::shared_ptr<ui::ViewController> appRoot() const {
        auto window = app ? app->window() : nullptr;
        return window ? window->rootViewController() : nullptr;
    }
    std::string appRootClass() const {
        auto root = appRoot();
        return root ? root->className() : std::string();
    }
    // Looks at the bottom of the navigation stack, so screens pushed on top make no difference. A
    // root of another kind, such as the guide or the tab bar, gives null, which lets a non-null
    // result prove that the entrance is the root screen.
    std::shared_ptr<KQEntranceViewController> entrance() const {
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(appRoot());
        if (!navigation || navigation->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<KQEntranceViewController>(navigation->viewControllers().front());
    }
    bool waitForTabBar() {
        return waitFor([&] { return appRootClass() == "KQCustormTabBarController"; });
    }

    // Null until launch() runs, which is why appRoot() checks it.
    std::shared_ptr<AppDelegate> app;
};

TEST_F(AppDelegateTest, LaunchStartsTheOutsideServicesAndTheMessagingKit) {
    launch();

    EXPECT_TRUE(kits::HotPatch::shared().isStarted());
    EXPECT_EQ(kits::HotPatch::shared().appKey(), "7e4dc20a02c5a719");
    auto& analytics = kits::Analytics::shared();
    EXPECT_EQ(analytics.appKey(), "b2a12adc4129cb8919e0a2c3");
    EXPECT_FALSE(analytics.isLogEnabled());
    EXPECT_EQ(analytics.appVersion(), "2.3.0");
    EXPECT_EQ(kits::Share::shared().appKey(), "b2a12adc4129cb8919e0a2c3");
    EXPECT_EQ(kits::PushRegistration::shared().registeredTypes(), 7);
    EXPECT_TRUE(kits::PushRegistration::shared().isSetUp());
    // The tag is derived from the app version: 2.3.0 gets a leading v and underscores for its
    // dots, giving v2_3_0.
    EXPECT_EQ(kits::Push::shared().tags(), (std::set<std::string>{"v2_3_0"}));

    auto& im = VXIM::sharedVXIM();
    EXPECT_EQ(im.appKey(), "k7tq2mzr9hvy4");
    EXPECT_EQ(im.globalConversationAvatarStyle(), 1);
    EXPECT_EQ(im.globalMessageAvatarStyle(), 1);
    EXPECT_EQ(im.connectionStatusDelegate(), app);
    EXPECT_EQ(im.receiveMessageDelegate(), app);
    // The app's info provider answers the kit's user and group lookups.
    EXPECT_EQ(im.userInfoDataSource().get(),
              static_cast<VXIMUserInfoDataSource*>(ChatDataSource::sharedPointer().get()));
    // One object serves as both data sources. Its base parts can lie at different addresses, so
    // the cast picks the matching part before the pointers are compared.
    EXPECT_EQ(im.groupInfoDataSource().get(),
              static_cast<VXIMGroupInfoDataSource*>(ChatDataSource::sharedPointer().get()));

    auto& application = ui::Application::shared();
    EXPECT_EQ(application.registeredNotificationTypes(), 7u);
    EXPECT_TRUE(application.isRegisteredForRemoteNotifications());
    ASSERT_NE(app->window(), nullptr);
    EXPECT_TRUE(app->window()->isKeyWindow());
    // The delegate watches the same shared object that setStatusForTesting() changes, so tests can
    // steer the network status it sees.
    EXPECT_EQ(app->hostReach(), &net::Reachability::shared());
}

TEST_F(AppDelegateTest, FirstLaunchShowsTheWelcomePagesAndThenTheEntrance) {
    launch();
    auto welcome = std::dynamic_pointer_cast<WelcomePageViewController>(appRoot());
    ASSERT_NE(welcome, nullptr);
    auto scroll = welcome->scrollView();
    ASSERT_NE(scroll, nullptr);
    // Four pages side by side, each as wide as the 375-point screen, make a content width of 1500.
    EXPECT_EQ(scroll->contentSize().width, 4 * 375);
    EXPECT_EQ(scroll->contentSize().height, 667);
    for (const char* page : {"welcome1", "welcome2", "welcome3", "welcome4"}) {
        auto image = std::dynamic_pointer_cast<ui::ImageView>(driver.findByAccessibilityLabel(page));
        ASSERT_NE(image, nullptr) << page;
        EXPECT_NE(image->image(), nullptr) << page;
    }
    EXPECT_FALSE(KQDeviceIdentifier::deviceIdentifier().value_or("").empty());
    auto events = kits::Analytics::loggedEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().page, WelcomePageViewController::kPageName);

    // Exactly 50 points past the last page is still the guide.
    scroll->setContentOffset({3 * 375 + 50, 0});
    driver.settle();
    EXPECT_FALSE(welcome->guideEnded());
    // The flag is still unset while the guide is up; it is written when the guide ends.
    EXPECT_FALSE(base::UserDefaults::standard().boolForKey("notFirstLaunch"));

    // The last page starts at 3 * 375 = 1125. An offset of 1175 kept the guide, and 1176 ends it,
    // so the limit of 50 is exclusive.
    scroll->setContentOffset({3 * 375 + 51, 0});
    // Checked without settling: the guide ends, and the flag is written, within the scroll event
    // itself.
    EXPECT_TRUE(welcome->guideEnded());
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey("notFirstLaunch"));
    auto presented = welcome->presentedViewController();
    ASSERT_NE(presented, nullptr);
    EXPECT_EQ(presented->modalTransitionStyle, ui::ModalTransitionStyle::FlipHorizontal);
    // The finger is still down: further scroll events end nothing more.
    scroll->setContentOffset({3 * 375 + 90, 0});
    scroll->setContentOffset({3 * 375 + 120, 0});
    EXPECT_EQ(welcome->presentedViewController(), presented);

    // After the flip the entrance is the window's root, and the guide is gone.
    driver.settle(1);
    // The controller that was presented becomes the root itself; no second entrance is built.
    EXPECT_EQ(appRoot(), presented);
    EXPECT_NE(entrance(), nullptr);
    EXPECT_TRUE(driver.hasText("我要找工作"));
    EXPECT_EQ(driver.navigationStack(), (std::vector<std::string>{"宽桥轩欢迎您"}));
    // With no stored account there is nothing to log in with.
    EXPECT_EQ(requestCount("Login"), 0u);
}

TEST_F(AppDelegateTest, FirstLaunchWithAStoredAccountEndsTheGuideOnTheTabBarWithoutALogin) {
    // Built by hand because storeAccount() would also set the first-launch flag, and the guide
    // would be skipped.
    KQAccount stored;
    stored.UserId = kSeekerId;
    stored.UserType = "0";
    stored.passwd = Des::encryp(kPassword);
    stored.Token = "token-stored";
    KQAccountTool::saveAccount(stored);
    launch();
    auto welcome = std::dynamic_pointer_cast<WelcomePageViewController>(appRoot());
    ASSERT_NE(welcome, nullptr);  // no automatic login on a first launch

    // 1125 + 60 = 1185 lies beyond the 1175 limit, so this one event ends the guide.
    welcome->scrollView()->setContentOffset({3 * 375 + 60, 0});
    driver.settle(1.5);
    EXPECT_EQ(appRootClass(), "KQCustormTabBarController");
    auto connected = ChatDataSource::shareInstance().pendingAccount();
    ASSERT_TRUE(connected);
    // No login ran, so messaging is given the token that was on disk.
    EXPECT_EQ(connected->Token, "token-stored");
    EXPECT_EQ(requestCount("Login"), 0u);
}

TEST_F(AppDelegateTest, SecondLaunchLogsInAgainWithTheStoredCipheredPassword) {
    storeAccount(kSeekerId, kPassword, "token-before");
    // Read before the launch, because the login saves the account anew.
    const std::string storedPassword = KQAccountTool::account()->passwd;
    // Not settling keeps the login under way, so its progress text can still be seen on the
    // entrance.
    launch(false);
    ASSERT_NE(entrance(), nullptr);
    EXPECT_TRUE(driver.hasText(AppDelegate::kAutoLoginText));

    ASSERT_TRUE(waitForTabBar());
    auto request = backend->lastRequest("Login");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->userId, kSeekerId);
    EXPECT_EQ(rawHeader(*request, "userPwd"), storedPassword);  // not ciphered twice
    EXPECT_TRUE(request->has("Udid"));
    EXPECT_FALSE(driver.hasText(AppDelegate::kAutoLoginText));

    // LoginName was not in the stored account, so finding it shows that the answer's record was
    // saved. The records in accounts() carry no passwd field; the ciphered one is carried over
    // from the old account.
    auto renewed = KQAccountTool::account();
    ASSERT_NE(renewed, nullptr);
    EXPECT_EQ(renewed->passwd, storedPassword);
    EXPECT_EQ(renewed->LoginName, "demo 238514");
    // Messaging connects with the token this login issued.
    auto connected = ChatDataSource::shareInstance().pendingAccount();
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->Token, "token-238514");
}

TEST_F(AppDelegateTest, AutomaticLoginWithoutATokenInTheAnswerConnectsWithTheStoredOne) {
    storeAccount(kSeekerId, kPassword, "token-before");
    // Registered after SetUp has installed the demo backend and before the launch sends its login.
    // The record it returns leaves out Token.
    backend->handle("LoginContacts", "Login", [](const sandbox::BackendRequest&) {
        return nlohmann::json{
            {"status", "11"}, {"message", ""}, {"userInfo", {{{"UserId", kSeekerId}, {"UserType", "0"}}}}};
    });
    launch();
    ASSERT_TRUE(waitForTabBar());
    auto connected = ChatDataSource::shareInstance().pendingAccount();
    ASSERT_TRUE(connected);
    // The missing token is filled from the stored account, so the connection is still made.
    EXPECT_EQ(connected->Token, "token-before");
    EXPECT_EQ(KQAccountTool::account()->UserId, kSeekerId);
}

TEST_F(AppDelegateTest, RefusedAutomaticLoginRemovesTheAccountAndStaysOnTheEntrance) {
    // The backend knows this user under another password, so it answers with a refusal.
    storeAccount(kSeekerId, "not the password", "token-before");
    launch();
    ASSERT_TRUE(waitForHud(AppDelegate::kAutoLoginFailedText));
    // A refusal deletes the stored account, unlike a login that gets no answer, which keeps it.
    // The next launch then has nothing to retry.
    EXPECT_EQ(KQAccountTool::account(), nullptr);
    EXPECT_NE(entrance(), nullptr);
    EXPECT_FALSE(ChatDataSource::shareInstance().pendingAccount());
}

TEST_F(AppDelegateTest, AutomaticLoginWithoutAnAnswerKeepsTheAccount) {
    storeAccount(kSeekerId, kPassword, "token-before");
    // A root where nothing listens.
    kqx::testing::SettingsOverride unreachable(
        nlohmann::json{{"backend.centerRoot", "http://127.0.0.1:1/center"}});
    // The override has to exist by now, since the automatic login goes out during the launch.
    launch();
    ASSERT_TRUE(waitForHud(KQProgressHUD::kNotNetWorkText));
    EXPECT_FALSE(driver.hasText(AppDelegate::kAutoLoginText));
    auto kept = KQAccountTool::account();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->UserId, kSeekerId);
    EXPECT_NE(entrance(), nullptr);
}

// Anyone on the plain-HTTP path can answer the launch's calls with a million nested arrays
// (about 2 MB): the version check shows nothing and the automatic login fails as for any
// answer that does not decode, keeping the stored account for the next launch.
TEST_F(AppDelegateTest, DeeplyNestedAnswersAtLaunchTakeTheFailurePaths) {
    constexpr int kDepth = 1'000'000;
    storeAccount(kSeekerId, kPassword, "token-before");
    const auto versionAnswer = deeplyNestedAnswer(
        sandbox::envelope(
            "1", "",
            nlohmann::json::array(
                {{{"URL", "https://example.com/app"}, {"Message", "新版本"}, {"UpdateType", 2}}})),
        kDepth);
    const auto loginAnswer = deeplyNestedAnswer(
        sandbox::envelope(
            "11", "",
            nlohmann::json::array({{{"UserId", kSeekerId}, {"UserType", "0"}, {"Token", "token-hostile"}}})),
        kDepth);
    // Each level costs an opening and a closing bracket, so a million levels take 2,000,000 bytes
    // and the envelope around them pushes the size above that.
    ASSERT_GT(versionAnswer.body.size(), 2'000'000u);
    backend->handleRaw("HomeContacts", "GetSysVersions",
                       [&](const sandbox::BackendRequest&) { return versionAnswer; });
    backend->handleRaw("LoginContacts", "Login", [&](const sandbox::BackendRequest&) { return loginAnswer; });

    // Both handlers are set before this point because the version check and the login start with
    // the launch.
    launch();
    ASSERT_TRUE(waitForHud(AppDelegate::kAutoLoginFailedText));
    ASSERT_EQ(requestCount("GetSysVersions"), 1u);
    // Both answers have been handed to their callers.
    ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));
    // Finished transfers may still have callbacks queued on the main loop. Running them first
    // gives the checks below, which expect that nothing happened, their meaning.
    base::RunLoop::main().runUntilIdle();

    EXPECT_EQ(driver.topmostAlertView(), nullptr);
    // The envelope does contain a URL, so an empty value shows that no part of the answer was
    // used.
    EXPECT_EQ(KQVersionsUpdateUtil::shareInstance().url(), std::nullopt);
    auto kept = KQAccountTool::account();
    ASSERT_NE(kept, nullptr);
    // The answer offered token-hostile; the old token proves it never reached the stored account.
    EXPECT_EQ(kept->Token.value_or(""), "token-before");
    EXPECT_NE(entrance(), nullptr);
    EXPECT_FALSE(ChatDataSource::shareInstance().pendingAccount());
}

TEST_F(AppDelegateTest, LoginElsewhereForcesTheSignOutWithItsAlert) {
    storeAccount(kSeekerId, kPassword, "token-before");
    launch();
    ASSERT_TRUE(waitForTabBar());
    driver.settle(1.5);

    // Statuses other than 6 change nothing.
    for (int status : {0, 1, 2, 3, 4, 5, -1, 11}) VXIM::sharedVXIM().onConnectionStatusChanged(status);
    EXPECT_EQ(appRootClass(), "KQCustormTabBarController");
    ASSERT_NE(KQAccountTool::account(), nullptr);

    VXIM::sharedVXIM().onConnectionStatusChanged(AppDelegate::kStatusLoginElsewhere);
    driver.settle();
    // The sign-out does not wait for the alert: account, messaging session and root screen have
    // all changed before the button is pressed.
    EXPECT_EQ(KQAccountTool::account(), nullptr);
    EXPECT_EQ(VXIM::sharedVXIM().logoutCount(), 1);
    EXPECT_NE(entrance(), nullptr);
    auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver.topmostAlertView());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "您的帐号在别的设备上登录，您被迫下线！");
    EXPECT_EQ(driver.alertButtonTitles(), (std::vector<std::string>{"知道了"}));
    EXPECT_TRUE(driver.pressAlertButton("知道了"));
    driver.settle();
    EXPECT_EQ(driver.topmostAlertView(), nullptr);
    EXPECT_NE(entrance(), nullptr);
}

TEST_F(AppDelegateTest, NoNetworkAtLaunchShowsTheNotice) {
    // Replaces the WiFi status from SetUp before the launch reads it.
    net::Reachability::shared().setStatusForTesting(net::NetworkStatus::NotReachable);
    launch();
    EXPECT_TRUE(hudShows(AppDelegate::kNoNetworkText));
    EXPECT_NE(std::dynamic_pointer_cast<WelcomePageViewController>(appRoot()), nullptr);
    // Gives the first notice time to go away, so that the next check cannot see a leftover.
    driver.settle(2);
    // Every later change to not reachable shows it again; reachable shows nothing.
    net::Reachability::shared().setStatusForTesting(net::NetworkStatus::ReachableViaWWAN);
    EXPECT_FALSE(hudShows(AppDelegate::kNoNetworkText));
    net::Reachability::shared().setStatusForTesting(net::NetworkStatus::NotReachable);
    // Checked right after the change without settling, so the notice must come up within the
    // status change itself.
    EXPECT_TRUE(hudShows(AppDelegate::kNoNetworkText));
}

TEST_F(AppDelegateTest, ReceivedMessagesSetTheBadgeOnlyAfterTheLastOfABatch) {
    launch();
    // The counts are kept as text; the badge is their sum, 2 + 3 = 5.
    KQUnreadMessagesCount::shareInstance().setMyCount("2");
    KQUnreadMessagesCount::shareInstance().setChatCount("3");
    ui::Application::shared().setApplicationIconBadgeNumber(0);

    // The callback arrives on a thread other than the main one. join() makes sure it has returned,
    // and settle() then lets work handed to the main loop run. The second argument is 2, so more
    // of the batch is to come and the badge stays 0.
    std::thread receiver([] { VXIM::sharedVXIM().onReceived(nullptr, 2); });
    receiver.join();
    driver.settle();
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);

    // A second argument of 0 marks the end of the batch, and both the icon and the push service
    // get the new badge.
    std::thread last([] { VXIM::sharedVXIM().onReceived(nullptr, 0); });
    last.join();
    driver.settle();
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 5);
    EXPECT_EQ(kits::Push::shared().badge(), 5);
}

TEST_F(AppDelegateTest, SystemCallbacksHandOnWhatTheyReceive) {
    launch();
    auto& application = ui::Application::shared();

    application.receiveDeviceToken("<1a2b3c4d 5e6f7a8b>");
    // Messaging gets the token without angle brackets and spaces, while the push service gets it
    // exactly as the system wrote it.
    EXPECT_EQ(VXIMClient::sharedVXIMClient().deviceToken(), "1a2b3c4d5e6f7a8b");
    EXPECT_EQ(kits::Push::shared().deviceToken(), "<1a2b3c4d 5e6f7a8b>");

    // The payload nests its numbers under businesskey; they end up in the shared counts as the
    // strings 4 and 1.
    application.receiveRemoteNotification(
        {{"businesskey", std::map<std::string, std::any>{{"myself", 4}, {"chat", 1}}}});
    EXPECT_EQ(KQUnreadMessagesCount::shareInstance().myCount(), "4");
    EXPECT_EQ(KQUnreadMessagesCount::shareInstance().chatCount(), "1");
    EXPECT_EQ(kits::PushRegistration::shared().receivedPayloads().size(), 1u);
    // The icon badge waits for the next badge update.
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
    application.enterBackground();
    // Entering the background is such an update: 4 + 1 = 5.
    EXPECT_EQ(application.applicationIconBadgeNumber(), 5);

    struct Case {
        const char* url;
        bool accepted;
    } cases[] = {{"kqx://anything", true}, {"KQX:open", true}, {"mailto:someone@example.com", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The scheme alone decides: it is compared without regard to case, and KQX:open passes
        // without slashes.
        EXPECT_EQ(application.openURLFromOutside(c.url), c.accepted);
    }
    // Even the accepted URLs are not passed on to the share kit.
    EXPECT_TRUE(kits::Share::shared().handledURLs().empty());
}

// Both functions are static and work on text alone, so this test needs no fixture and no running
// app. An empty version still yields the prefix v, and an empty token stays empty.
TEST(AppDelegateNames, PushTagsAndDeviceTokens) {
    struct Case {
        const char* version;
        const char* tag;
    } tags[] = {{"2.3.0", "v2_3_0"}, {"2.3", "v2_3"}, {"10", "v10"}, {"", "v"}};
    for (const auto& c : tags) EXPECT_EQ(AppDelegate::pushTagForVersion(c.version), c.tag);
    EXPECT_EQ(AppDelegate::deviceTokenText("<ab cd>"), "abcd");
    EXPECT_EQ(AppDelegate::deviceTokenText(""), "");
}

}  // namespace
