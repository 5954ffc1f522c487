/*
 * Drives the change-password screen against the sandbox backend, from the typed fields to the new
 * login. Local checks come first, then one ResetPassword request. On success the new password is
 * saved and an alert appears, and only its button signs the user out to a login screen. The
 * fixture stores an account before the screen is built, since the current password is checked
 * against it.
 */
#include "Classes/Foundation/KQChangePasswdController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Classes/Foundation/KQCustormNavigationController.h"
#include "Classes/Foundation/KQLoginViewController.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/Files.h"
#include "platform/ui/Storyboard.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

using kqx::testing::waitFor;

class KQChangePasswdControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        KQAccount account;
        account.UserId = kSeekerId;
        account.UserType = "0";
        // The password is stored ciphered, and the request later sends this stored text unchanged
        // as its old password.
        account.passwd = Des::encryp(kPassword);
        KQAccountTool::saveAccount(account);
        // The scene has to be registered before the storyboard is asked for it by identifier;
        // otherwise the cast below would leave a null screen.
        KQChangePasswdController::registerScene();
        auto scene = ui::Storyboard::storyboardWithName("Settings")
                         ->instantiateViewControllerWithIdentifier("KQChangePasswdController");
        screen = std::dynamic_pointer_cast<KQChangePasswdController>(scene);
        ASSERT_NE(screen, nullptr);
        // An empty controller goes in first, so the screen under test is pushed on top of another
        // and does not become the root.
        show(std::make_shared<ui::ViewController>());
        push(screen);
    }

    // Replaces the text of all three fields, so a case does not inherit input from the one before
    // it.
    void fill(const std::string& current, const std::string& password, const std::string& confirmation) {
        type("orginPasswd", current);
        type("passwd1", password);
        type("passwd2", confirmation);
    }

    std::shared_ptr<KQChangePasswdController> screen;
};

TEST_F(KQChangePasswdControllerTest, ASecondTapWhileTheChangeRunsSendsNothing) {
    fill(kPassword, "abc789", "abc789");
    // Only the answers to this action are held back; other requests are answered as usual.
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == "ResetPassword"; });
    ASSERT_TRUE(tap("chage"));
    // A held answer proves that the first request reached the backend, so the second tap falls
    // while the change is still running.
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    ASSERT_TRUE(tap("chage"));
    driver.settle();
    EXPECT_EQ(requestCount("ResetPassword"), 1u);
    backend->releaseHeld();
    ASSERT_TRUE(waitForAlert("密码修改成功,请重新登录!"));
    // Counted again after the release, because a request that the second tap had merely put off
    // would show up only now.
    EXPECT_EQ(requestCount("ResetPassword"), 1u);
}

TEST_F(KQChangePasswdControllerTest, AChangeSavesTheNewPasswordThenSignsOutToALoginRoot) {
    EXPECT_EQ(screen->title(), "修改密码");
    fill(kPassword, "abc789", "abc789");
    ASSERT_TRUE(tap("chage"));
    ASSERT_TRUE(waitForAlert("密码修改成功,请重新登录!"));

    auto request = backend->lastRequest("ResetPassword");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->userId, kSeekerId);
    EXPECT_EQ(rawHeader(*request, "oldPwd"), Des::encryp(kPassword));  // sent as stored
    EXPECT_EQ(rawHeader(*request, "newPwd"), Des::encryp("abc789"));
    auto saved = KQAccountTool::account();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->passwd, Des::encryp("abc789"));

    // At this point the new password is already stored, but the user is still signed in. The
    // alert's button does the signing out.
    EXPECT_EQ(VXIM::sharedVXIM().logoutCount(), 0);
    ASSERT_TRUE(driver.pressAlertButton("好的"));
    driver.settle();
    EXPECT_EQ(VXIM::sharedVXIM().logoutCount(), 1);
    EXPECT_EQ(KQAccountTool::account(), nullptr);
    EXPECT_FALSE(base::files::exists(KQAccountTool::accountPath()));
    auto navigation = std::dynamic_pointer_cast<KQCustormNavigationController>(window->rootViewController());
    ASSERT_NE(navigation, nullptr);
    // The login screen must be the only one on the stack, so no way leads back into the signed-out
    // account.
    ASSERT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<KQLoginViewController>(navigation->viewControllers().front()),
              nullptr);

    // The backend took the new password.
    type("account", kSeekerId);
    type("passwd", "abc789");
    ASSERT_TRUE(tap("login"));
    EXPECT_TRUE(waitFor([&] { return rootClassName() == "KQCustormTabBarController"; }));
}

TEST_F(KQChangePasswdControllerTest, LocalChecksComeBeforeAnyRequest) {
    // The rows also fix the order of the checks. With "" and "abc789" the two entries differ as
    // well, yet the message is the one for a missing entry. "abc78" has five characters, one short
    // of the minimum of six, and "abcdefgh" is long enough but has no digit.
    struct Case {
        const char* current;
        const char* password;
        const char* confirmation;
        const char* hud;
    } cases[] = {
        {"", "abc789", "abc789", "您必须输入密码并确认密码"},
        {"demo123", "", "abc789", "您必须输入密码并确认密码"},
        {"demo124", "abc789", "abc789", "原始密码错误"},
        {"demo123", "abc789", "abc788", "两次输入的密码必须相同"},
        {"demo123", "abc78", "abc78", "密码必须为6-16位"},
        {"demo123", "abcdefgh", "abcdefgh", "密码至少包含一个数字和一个字母"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hud);
        fill(c.current, c.password, c.confirmation);
        ASSERT_TRUE(tap("chage"));
        EXPECT_TRUE(waitForHud(c.hud));
        driver.settle(1.5);
    }
    EXPECT_TRUE(backend->requests().empty());
    EXPECT_EQ(KQAccountTool::account()->passwd, Des::encryp(kPassword));
}

TEST_F(KQChangePasswdControllerTest, TheSamePasswordAgainIsLeftToTheBackendAndARefusalIsShown) {
    // Replaces the sandbox's own answer with a refusal that carries a message, so the text shown
    // can only come from the backend.
    backend->handle("LoginContacts", "ResetPassword", [](const sandbox::BackendRequest&) {
        return sandbox::envelope("0", "新密码不能与原密码相同");
    });
    // The old password meets every local rule, so the screen sends it and leaves the decision to
    // the server.
    fill(kPassword, kPassword, kPassword);
    ASSERT_TRUE(tap("chage"));
    ASSERT_TRUE(waitForHud("新密码不能与原密码相同"));
    EXPECT_EQ(KQAccountTool::account()->passwd, Des::encryp(kPassword));
    EXPECT_EQ(driver.navigationController()->topViewController(), screen);
}

}  // namespace
