// The settings' account screens: binding a phone number or an e-mail address, and cancelling
// the account.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "Classes/Foundation/KQBindingEmailViewController.h"
#include "Classes/Foundation/KQBindingPhoneViewController.h"
#include "Classes/Foundation/KQCancelAccountViewController.h"
#include "Classes/Foundation/KQCustormNavigationController.h"
#include "Classes/Foundation/KQEntranceViewController.h"
#include "Classes/Foundation/KQLoginRequest.h"
#include "Classes/Kit/forms/KQCodeCountdown.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/Files.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "sandbox/DemoBackend.h"
#include "tests/Classes/Foundation/SettingsScreensTesting.h"

namespace {

// Eleven digits starting with 1, so it passes the screen's own check. The failing cases below use
// a number of ten digits and one that starts with 2.
constexpr const char* kNewPhone = "13700137000";

// Every test starts with a stored account and the settings page open, and reaches its screen
// through that page's rows. The outlets are addressed by name, with the spelling the screens use.
class KQBindingScreensTest : public SettingsScreensTest {
  protected:
    void SetUp() override {
        SettingsScreensTest::SetUp();
        // The account is stored before the settings page opens, so the page and the screens pushed
        // from it start out signed in.
        KQAccountTool::saveAccount(account(false));
        openSettings();
    }

    // Opens a screen from the settings page's account rows, as the user does.
    void openFromSettings(int section, int row, const std::string& className) {
        // A failed ASSERT_ in this helper returns from the helper only. The calling test runs on,
        // so its own later checks can fail as a consequence.
        ASSERT_TRUE(pickRow(section, row));
        auto top = topScreen();
        ASSERT_NE(top, nullptr);
        ASSERT_EQ(top->className(), className);
    }
    // The cancellation row does not push its screen directly: it raises an alert first, and the
    // screen comes only after the alert's "注销账号" button is pressed.
    void openCancellation() {
        ASSERT_TRUE(pickRow(3, 0));
        ASSERT_TRUE(driver.pressAlertButton("注销账号"));
        driver.settle();
        ASSERT_NE(std::dynamic_pointer_cast<KQCancelAccountViewController>(topScreen()), nullptr);
    }

    // Sends the code from the screen on top and follows its button from 59 to 01 and back.
    void countDownFrom59(const std::string& sentAction) {
        // The button is looked up once and kept, so every title below is read from the same
        // object.
        auto button = find("getSecutityCode");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(titleOf(button), "获取验证码");
        ASSERT_TRUE(tap("getSecutityCode"));
        ASSERT_TRUE(waitForHud("短信已下发到您的手机，请注意查收"));
        // The countdown starts only after the backend's answer, so the first title is waited for
        // and not read straight after the tap.
        ASSERT_TRUE(waitFor([&] { return titleOf(button) == "59秒后重新发送"; }));
        EXPECT_EQ(requestCount(sentAction), 1u);
        // 59 was checked above, so this walks the remaining titles 58, 57 and so on down to 1. A
        // skipped second fails the test, and the streamed number tells which one it was.
        for (int left = 58; left >= 1; --left) {
            ASSERT_TRUE(tickTo(button, KQCodeCountdown::titleFor(left))) << left;
        }
        // With one second left the button still refuses touches; it takes them again only once its
        // first title is back.
        EXPECT_FALSE(button->isUserInteractionEnabled());
        ASSERT_TRUE(tickTo(button, "获取验证码"));
        EXPECT_TRUE(button->isUserInteractionEnabled());
    }
};

}  // namespace

TEST_F(KQBindingScreensTest, FailedChecksShowTheirTextAndSendNothing) {
    // Each case taps one button with one bad input and names the message expected. The
    // "getSecutityCode" cases type no code at all, while the cases for an empty code have a
    // correct password and number, so that the code is the one thing left to complain about.
    struct Case {
        const char* screen;  // "phone", "email" or "cancel"
        const char* action;  // the outlet tapped
        std::vector<std::pair<const char*, const char*>> typed;
        const char* hud;
    } cases[] = {
        {"phone", "getSecutityCode", {{"pwd", "demo124"}, {"bindPhone", kNewPhone}}, "密码不正确"},
        {"phone",
         "getSecutityCode",
         {{"pwd", "demo123"}, {"bindPhone", "1370013700"}},
         "新手机号码填写不正确"},
        {"phone",
         "binding",
         {{"pwd", ""}, {"bindPhone", kNewPhone}, {"secutityCode", "246810"}},
         "密码不正确"},
        {"phone", "binding", {{"pwd", "demo123"}, {"bindPhone", "23700137000"}}, "新手机号码填写不正确"},
        {"phone",
         "binding",
         {{"pwd", "demo123"}, {"bindPhone", kNewPhone}, {"secutityCode", ""}},
         "请填写验证码"},
        {"email", "ok", {{"pwd", "demo12"}, {"email", "new@example.com"}}, "密码错误"},
        {"email", "ok", {{"pwd", "demo123"}, {"email", "new@example"}}, "邮箱格式错误"},
        {"cancel", "getSecutityCode", {{"phone", " 13800138000"}, {"pwd", "demo123"}}, "手机号填写不正确"},
        {"cancel", "getSecutityCode", {{"phone", "13800138000"}, {"pwd", "demo"}}, "密码不正确"},
        {"cancel", "CancelAccount", {{"phone", "+8613800138000"}, {"pwd", "demo123"}}, "手机号填写不正确"},
        {"cancel", "CancelAccount", {{"phone", "13800138000"}, {"pwd", "demo321"}}, "密码不正确"},
        {"cancel",
         "CancelAccount",
         {{"phone", "13800138000"}, {"pwd", "demo123"}, {"secutityCode", ""}},
         "请填写验证码"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.action + " " + c.hud);
        // Copied into a std::string so that the comparisons below compare text and not pointers.
        const std::string screen = c.screen;
        if (screen == "phone") openFromSettings(1, 1, "KQBindingPhoneViewController");
        if (screen == "email") openFromSettings(1, 2, "KQBindingEmailViewController");
        if (screen == "cancel") openCancellation();
        for (const auto& [outlet, text] : c.typed) type(outlet, text);
        ASSERT_TRUE(tap(c.action));
        EXPECT_TRUE(waitForHud(c.hud));
        // Time passes before the next case, so that a message still on the screen is not taken for
        // the next one's.
        driver.settle(1.5);
        // Each case must end on the settings page again, because the next one opens its screen
        // from a row there.
        ASSERT_TRUE(driver.tapBack());
        driver.settle();
    }
    // One check after the loop covers all the cases, and also shows that opening these screens
    // sends no request by itself.
    EXPECT_TRUE(backend->requests().empty());
}

TEST_F(KQBindingScreensTest, APhoneBindingCountsDownThenBindsAndSettingsShowsTheNewNumber) {
    openFromSettings(1, 1, "KQBindingPhoneViewController");
    EXPECT_EQ(topScreen()->title(), "绑定手机号码");
    type("pwd", kPassword);
    type("bindPhone", kNewPhone);
    countDownFrom59("GetRegisPhone");
    auto sent = backend->lastRequest("GetRegisPhone");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->controller, "MemberContacts");
    EXPECT_EQ(sent->userId, kSeekerId);
    // The headers carry ciphered text. Comparing them with a fresh encryption works because the
    // same input gives the same cipher text.
    EXPECT_EQ(rawHeader(*sent, "userPwd"), Des::encryp(kPassword));
    EXPECT_EQ(rawHeader(*sent, "Phone"), Des::encryp(kNewPhone));
    // The number stays as the code was asked for.
    EXPECT_FALSE(std::dynamic_pointer_cast<ui::TextField>(find("bindPhone"))->isEnabled());

    // The sandbox backend accepts this fixed code, so the test has no need to read a message from
    // a phone.
    type("secutityCode", sandbox::DemoBackend::kDemoSmsCode);
    ASSERT_TRUE(tap("binding"));
    ASSERT_TRUE(waitForHud("修改绑定手机号成功"));
    driver.settle();
    auto bound = backend->lastRequest("UpdateRegisPhone");
    ASSERT_TRUE(bound);
    EXPECT_EQ(rawHeader(*bound, "SecutityCode"), Des::encryp(sandbox::DemoBackend::kDemoSmsCode));
    // The new number has to arrive in two places: the stored account and the label of the settings
    // page, which was already open underneath. The screen on top must be that same page object,
    // not a new one.
    EXPECT_EQ(KQAccountTool::account()->Phone, kNewPhone);
    EXPECT_EQ(topScreen(), settings);
    EXPECT_EQ(settings->nowPhone()->text(), kNewPhone);
    EXPECT_TRUE(driver.hasText(kNewPhone));
}

TEST_F(KQBindingScreensTest, ACodeButtonSendsOneRequestAtATime) {
    // The answer is held until the gate opens, which keeps the first request under way while the
    // button is tapped again.
    auto gate = holdAnswer("MemberContacts", "GetRegisPhone", sandbox::envelope("1", "验证码已发送"));
    openFromSettings(1, 1, "KQBindingPhoneViewController");
    type("pwd", kPassword);
    type("bindPhone", kNewPhone);
    ASSERT_TRUE(tap("getSecutityCode"));
    // The further taps must come after the backend has received the first request; otherwise they
    // would not test a request that is still running.
    ASSERT_TRUE(waitForRequest("GetRegisPhone"));
    // The results of these two taps are ignored on purpose: whether a tap lands does not matter,
    // only how many requests come of it.
    tap("getSecutityCode");
    tap("getSecutityCode");
    gate->open();
    ASSERT_TRUE(waitFor([&] { return titleOf(find("getSecutityCode")) == "59秒后重新发送"; }));
    // A second request could arrive late, so two more seconds pass before the count is read.
    driver.settle(2);
    EXPECT_EQ(requestCount("GetRegisPhone"), 1u);
}

TEST_F(KQBindingScreensTest, ARefusedBindingShowsTheMessageAndChangesNothing) {
    openFromSettings(1, 1, "KQBindingPhoneViewController");
    type("pwd", kPassword);
    type("bindPhone", kNewPhone);
    // A code the backend refuses. Since it is not empty, it passes the local check and the refusal
    // comes from the server's answer.
    type("secutityCode", "000000");
    ASSERT_TRUE(tap("binding"));
    ASSERT_TRUE(waitForHud("验证码错误"));
    EXPECT_EQ(KQAccountTool::account()->Phone, kSeekerPhone);
    // The typed code stays in its field after the refusal, and the screen stays open for another
    // try.
    EXPECT_EQ(std::dynamic_pointer_cast<ui::TextField>(find("secutityCode"))->text(), "000000");
    EXPECT_EQ(topScreen()->className(), "KQBindingPhoneViewController");
}

TEST_F(KQBindingScreensTest, AnEmailBindingLeavesTheNewAddressUnverifiedInSettings) {
    openFromSettings(1, 2, "KQBindingEmailViewController");
    EXPECT_EQ(topScreen()->title(), "绑定电子邮箱");
    type("pwd", kPassword);
    type("email", "new@example.com");
    ASSERT_TRUE(tap("ok"));
    ASSERT_TRUE(waitForHud("已向您的邮箱发送验证邮件,请进入该邮箱绑定"));
    driver.settle();
    auto sent = backend->lastRequest("UpdateUserEmail");
    ASSERT_TRUE(sent);
    EXPECT_EQ(rawHeader(*sent, "Email"), Des::encryp("new@example.com"));
    auto stored = KQAccountTool::account();
    EXPECT_EQ(stored->Email, "new@example.com");
    // State "0" goes with the "(未验证)" that the settings page puts after the address, as checked
    // below.
    EXPECT_EQ(stored->EmailState, "0");
    EXPECT_EQ(topScreen(), settings);
    EXPECT_EQ(settings->nowEmail()->text(), "new@example.com(未验证)");
}

TEST_F(KQBindingScreensTest, TheCancellationCodeCountsAsSentOnlyFor11) {
    // Status "1" is the answer that starts the countdown on the phone screen. Here the same status
    // must count as a refusal: the message is shown, and the button and the number field stay
    // usable.
    backend->handle("LoginContacts", "GetForgetPwdSecurityCode",
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("1", "请稍后再试"); });
    openCancellation();
    EXPECT_EQ(topScreen()->title(), "注销账号");
    type("phone", kSeekerPhone);
    type("pwd", kPassword);
    ASSERT_TRUE(tap("getSecutityCode"));
    ASSERT_TRUE(waitForHud("请稍后再试"));
    EXPECT_EQ(titleOf(find("getSecutityCode")), "获取验证码");
    EXPECT_TRUE(find("getSecutityCode")->isUserInteractionEnabled());
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::TextField>(find("phone"))->isEnabled());
    // The number alone: the recovery code's action takes no account headers.
    auto sent = backend->lastRequest("GetForgetPwdSecurityCode");
    ASSERT_TRUE(sent);
    EXPECT_EQ(rawHeader(*sent, "phoneNo"), Des::encryp(kSeekerPhone));
    EXPECT_EQ(rawHeader(*sent, "userPwd"), std::nullopt);

    // "00" is a refusal like any other here: its message, no alert.
    backend->handle("LoginContacts", "GetForgetPwdSecurityCode",
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("00", "该用户不存在"); });
    // Lets the first message pass before the second attempt.
    driver.settle(1.5);
    ASSERT_TRUE(tap("getSecutityCode"));
    ASSERT_TRUE(waitForHud("该用户不存在"));
    EXPECT_EQ(driver.topmostAlertView(), nullptr);
}

TEST_F(KQBindingScreensTest, ACancelledAccountIsSignedOutAndItsLoginGets00) {
    openCancellation();
    type("phone", kSeekerPhone);
    type("pwd", kPassword);
    countDownFrom59("GetForgetPwdSecurityCode");
    type("secutityCode", sandbox::DemoBackend::kDemoSmsCode);
    ASSERT_TRUE(tap("CancelAccount"));
    // The account is gone only after the backend has agreed, so the checks on the file, the chat
    // logout and the new root screen come after this message.
    ASSERT_TRUE(waitForHud("账号已注销"));
    driver.settle();
    auto sent = backend->lastRequest("CancelUsers");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->userId, kSeekerId);
    EXPECT_EQ(rawHeader(*sent, "SecutityCode"), Des::encryp(sandbox::DemoBackend::kDemoSmsCode));
    // Signing out has to remove the stored file as well, or the next start would find the
    // cancelled account again.
    EXPECT_FALSE(base::files::exists(KQAccountTool::accountPath()));
    EXPECT_EQ(VXIM::sharedVXIM().logoutCount(), 1);
    auto navigation = std::dynamic_pointer_cast<KQCustormNavigationController>(window->rootViewController());
    ASSERT_NE(navigation, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<KQEntranceViewController>(navigation->topViewController()), nullptr);

    std::optional<std::string> status;
    // Logs in through the request itself and not through the login screen, to read the bare
    // status. The last callback does nothing: if only that one ran, the status would stay empty
    // and the wait below would fail.
    KQLoginRequest::post(
        kSeekerPhone, KQRequestForm::of(kPassword),
        [&](const KQLoginRequest::Outcome& outcome) { status = outcome.status; }, [] {});
    ASSERT_TRUE(waitFor([&] { return status.has_value(); }));
    EXPECT_EQ(status, "00");
}
