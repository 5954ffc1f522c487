/*
 * Walks the password recovery from the login screen through its two steps. The first step asks for
 * a code by phone number and checks it, and the second takes a new password and sends it together
 * with the number and the code. The tests follow the whole path once, then probe single points:
 * input that must be stopped before a request goes out, taps repeated while an answer is pending,
 * and resets whose code was never proved. Tests of the second step alone push it directly with
 * just the phone number set.
 */
#include "Classes/Foundation/KQForgetPassWdViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Classes/Foundation/KQForgetPassWdViewController2.h"
#include "Classes/Foundation/KQLoginViewController.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "sandbox/DemoBackend.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

using kqx::testing::waitFor;

class KQForgetPassWdViewControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    // Recovery is opened from the login screen by its own button, so each test starts with two
    // controllers on the stack. The stack sizes checked below, 2 for a refused code and 3 after an
    // accepted one, count from there.
    void SetUp() override {
        AccountScreensTest::SetUp();
        show(std::make_shared<KQLoginViewController>());
        ASSERT_TRUE(tap("forgetPasswd"));
        driver.settle();
    }

    void requestCode(const std::string& phone) {
        type("phoneNum", phone);
        ASSERT_TRUE(tap("verifyBtn"));
    }

    // The new-password step for the demo seeker's number, pushed as the recovery pushes it.
    std::shared_ptr<KQForgetPassWdViewController2> pushStepTwo() {
        auto step2 = std::make_shared<KQForgetPassWdViewController2>();
        step2->phoneNum = kSeekerPhone;
        return push(step2);
    }

    // The step pushed, a valid new password typed twice and saved.
    std::shared_ptr<KQForgetPassWdViewController2> saveOnStepTwo() {
        auto step2 = pushStepTwo();
        type("passwd", "xyz789");
        type("passwd2", "xyz789");
        // EXPECT is used because an ASSERT macro returns without a value on failure and so cannot
        // stand in a function that returns a pointer.
        EXPECT_TRUE(tap("save"));
        return step2;
    }
};

TEST_F(KQForgetPassWdViewControllerTest, RecoveryEndToEndThenTheNewPasswordSignsIn) {
    requestCode(kSeekerPhone);
    ASSERT_TRUE(waitForHud("短信已下发到您的手机，请注意查收"));
    auto button = find("verifyBtn");
    // The countdown is already at 59 when the notice has appeared. Seeing it reach 58 as well
    // shows that the title is ticking and was not set just once.
    ASSERT_TRUE(waitFor([&] { return titleOf(button) == "59秒后重新发送"; }));
    EXPECT_FALSE(std::static_pointer_cast<ui::Control>(find("phoneNum"))->isEnabled());
    ASSERT_TRUE(tickTo(button, "58秒后重新发送"));

    type("verifyNum", sandbox::DemoBackend::kDemoSmsCode);
    ASSERT_TRUE(tap("next"));
    ASSERT_TRUE(waitFor([&] { return driver.navigationStack().size() == 3; }));
    // Both recovery steps carry the same title, so it is the third entry, not a new name, that
    // shows the second step was pushed.
    EXPECT_EQ(driver.navigationStack(), (std::vector<std::string>{"登录", "找回密码", "找回密码"}));

    type("passwd", "xyz789");
    type("passwd2", "xyz789");
    ASSERT_TRUE(tap("save"));
    ASSERT_TRUE(waitForAlert("密码重置成功，赶快去登陆试试吧"));
    auto reset = backend->lastRequest("ResetForgetPassword");
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->value("phoneNo"), kSeekerPhone);
    // The new password travels encrypted in a header, so it is compared with the encrypted form of
    // what was typed.
    EXPECT_EQ(rawHeader(*reset, "userPwd"), Des::encryp("xyz789"));
    // The reset carries the code that proved the number.
    EXPECT_EQ(reset->value("securityCode"), sandbox::DemoBackend::kDemoSmsCode);

    ASSERT_TRUE(driver.pressAlertButton("好的"));
    driver.settle();
    // Closing the alert drops both recovery steps at once and returns to the login screen. Signing
    // in there with "xyz789" then proves that the backend took the new password.
    EXPECT_EQ(driver.navigationStack(), std::vector<std::string>{"登录"});
    type("account", kSeekerPhone);
    type("passwd", "xyz789");
    ASSERT_TRUE(tap("login"));
    EXPECT_TRUE(waitFor([&] { return rootClassName() == "KQCustormTabBarController"; }));
}

TEST_F(KQForgetPassWdViewControllerTest, ANumberWithoutAccountIsSentToTheRegistration) {
    requestCode("13712345678");
    ASSERT_TRUE(waitForAlert("该用户不存在，赶快去注册吧！"));
    EXPECT_EQ(driver.alertButtonTitles(), std::vector<std::string>{"好的"});
    // The number field is enabled again after this refusal, unlike after a sent code, so the user
    // can correct the number.
    EXPECT_TRUE(std::static_pointer_cast<ui::Control>(find("phoneNum"))->isEnabled());
}

TEST_F(KQForgetPassWdViewControllerTest, ARepeatedTapWhileTheCodeRequestRunsSendsNothingMore) {
    backend->handleRaw("LoginContacts", "GetForgetPwdSecurityCode", [this](const sandbox::BackendRequest&) {
        sandbox::RawAnswer answer;
        answer.body = backend->encodeAnswer(sandbox::envelope("11"));
        // The answer takes 300 milliseconds, so the second of the two immediate taps falls while
        // the first request is still running.
        answer.delay = std::chrono::milliseconds(300);
        return answer;
    });
    type("phoneNum", kSeekerPhone);
    auto button = find("verifyBtn");
    // Neither tap's result is asserted, since the second may well be refused. What counts is the
    // single request at the end.
    driver.tap(button);
    driver.tap(button);
    ASSERT_TRUE(waitForHud("短信已下发到您的手机，请注意查收"));
    driver.settle();
    EXPECT_EQ(requestCount("GetForgetPwdSecurityCode"), 1u);
}

TEST_F(KQForgetPassWdViewControllerTest, InputErrorsAndAWrongCode) {
    // Each row fails one rule. "1380013800" has ten digits, one short of a mobile number. The
    // third row has a full number but no code. The last has a code and the short number, so the
    // complaint is about the number.
    struct Case {
        const char* phone;
        const char* code;
        const char* button;
        const char* hud;
    } cases[] = {
        {"", "", "verifyBtn", "手机号不能为空"},
        {"1380013800", "", "verifyBtn", "请输入正确的手机号码"},
        {"13800138000", "", "next", "手机号码和验证码必须填写完整"},
        {"1380013800", "1", "next", "请输入正确的手机号码"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hud);
        type("phoneNum", c.phone);
        type("verifyNum", c.code);
        ASSERT_TRUE(tap(c.button));
        EXPECT_TRUE(waitForHud(c.hud));
        driver.settle(1.5);
    }
    // All four inputs were stopped on the screen, so not one request may have reached the backend.
    EXPECT_TRUE(backend->requests().empty());

    // No code was requested: the check goes out anyway and the backend refuses it.
    type("phoneNum", kSeekerPhone);
    type("verifyNum", "000000");
    ASSERT_TRUE(tap("next"));
    ASSERT_TRUE(waitForAlert("验证码错误"));
    EXPECT_TRUE(driver.findByText("提示"));
    // The two entries are the login screen and the first recovery step: a wrong code must not open
    // the password step.
    EXPECT_EQ(driver.navigationStack().size(), 2u);
}

// A second tap on 保存 while the reset ran used to send it again.
TEST_F(KQForgetPassWdViewControllerTest, ASecondSaveWhileTheResetRunsSendsNothing) {
    backend->handle("LoginContacts", "ResetForgetPassword",
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("1", ""); });
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == "ResetForgetPassword"; });
    saveOnStepTwo();
    // The second tap counts as a repeat only while the first reset is unanswered, so the test
    // waits until the backend holds that answer.
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    ASSERT_TRUE(tapBesideBusyView("save"));
    driver.settle();
    // The count is taken twice, here with the answer held back and again once all answers have
    // landed, so that a second request sent late would be noticed too.
    EXPECT_EQ(requestCount("ResetForgetPassword"), 1u);
    backend->releaseHeld();
    ASSERT_TRUE(waitForAlert("密码重置成功，赶快去登陆试试吧"));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount("ResetForgetPassword"), 1u);
}

TEST_F(KQForgetPassWdViewControllerTest, AResetWithoutAProvenCodeIsRefusedAndTheScreenStays) {
    // pushStepTwo() fills in the phone number but no security code, so the reset goes out with no
    // proved code and the backend's refusal is shown.
    auto step2 = saveOnStepTwo();
    ASSERT_TRUE(waitForHud("请先验证手机号码"));
    EXPECT_EQ(driver.navigationController()->topViewController(), step2);
}

TEST_F(KQForgetPassWdViewControllerTest, AResetMustCarryTheCodeThatProvedTheNumber) {
    requestCode(kSeekerPhone);
    ASSERT_TRUE(waitForHud("短信已下发到您的手机，请注意查收"));
    type("verifyNum", sandbox::DemoBackend::kDemoSmsCode);
    ASSERT_TRUE(tap("next"));
    ASSERT_TRUE(waitFor([&] { return driver.navigationStack().size() == 3; }));
    auto step2 = std::dynamic_pointer_cast<KQForgetPassWdViewController2>(
        driver.navigationController()->topViewController());
    ASSERT_NE(step2, nullptr);
    // The number was proved with the demo code just before. Overwriting the code shows that an
    // earlier proof is not enough: the reset itself has to carry the matching code.
    step2->securityCode = "999999";
    type("passwd", "xyz789");
    type("passwd2", "xyz789");
    ASSERT_TRUE(tap("save"));
    ASSERT_TRUE(waitForHud("请先验证手机号码"));
    EXPECT_EQ(driver.navigationStack().size(), 3u);
}

TEST_F(KQForgetPassWdViewControllerTest, RecoveryPasswordRules) {
    pushStepTwo();
    // Each row breaks one rule: nothing typed, then two valid passwords that differ, then three
    // characters where at least six are needed, then seven letters without a digit.
    struct Case {
        const char* password;
        const char* confirmation;
        const char* hud;
    } cases[] = {
        {"", "", "您必须输入密码并确认密码"},
        {"abc123", "abc321", "两次输入的密码必须相同"},
        {"ab1", "ab1", "密码必须为6-16位"},
        {"abcdefg", "abcdefg", "密码至少包含一个数字和一个字母"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hud);
        type("passwd", c.password);
        type("passwd2", c.confirmation);
        ASSERT_TRUE(tap("save"));
        EXPECT_TRUE(waitForHud(c.hud));
        driver.settle(1.5);
    }
    // Every rule is checked before sending, so the backend has seen nothing after four taps on
    // save.
    EXPECT_TRUE(backend->requests().empty());
}

}  // namespace
