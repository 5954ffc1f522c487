/*
 * Drives registration from the login screen's quick-register entry to a stored account, checking
 * what the user is told and what the backend receives. The first fixture opens the screen where a
 * person or a company is chosen, so those tests walk through the phone code step. The second
 * fixture pushes the password step directly, with the values the code step would have supplied.
 * The tests script the backend first, then tap, then wait for a visible result or a recorded
 * request, because answers arrive later than the tap. Only after that do they count requests or
 * read the stored account.
 */
#include "Classes/Foundation/KQRegisterViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>

#include "Classes/Foundation/KQChooseRegisterViewController.h"
#include "Classes/Foundation/KQCompanyRegisterViewController.h"
#include "Classes/Foundation/KQDeviceIdentifier.h"
#include "Classes/Foundation/KQLoginViewController.h"
#include "Classes/Foundation/KQRegisterViewController2.h"
#include "Classes/Kit/forms/KQCodeCountdown.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQFromRegister.h"
#include "Classes/Kit/models/KQLocationConverter.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Messaging/ChatDataSource.h"
#include "platform/device/LocationServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/Storyboard.h"
#include "sandbox/DemoBackend.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

using kqx::testing::waitFor;

// Stands in for the resume's form, which lives in a library of its own.
class FormProbe : public ui::ViewController, public KQFromRegister {
  public:
    std::string className() const override { return "FormProbe"; }
    // Keeps the flag so a test can tell that the registration flow marked the form. It starts out
    // false, so a true value proves this setter was called.
    void setIsFromRegister(bool value) override { fromRegister = value; }
    bool fromRegister = false;
};

// The request carries coordinates as text, so the expected value is printed the same way. "%lf"
// gives six decimals: 39.9 becomes "39.900000". The longest coordinate, such as "-180.000000",
// takes 11 characters and fits the buffer easily.
std::string coordinate(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%lf", value);
    return text;
}

class KQRegisterViewControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    // The scene is registered before any screen is shown, so that the flow gets a FormProbe when
    // it asks the storyboard for the form. A failed assertion here keeps the test body from
    // running.
    void SetUp() override {
        AccountScreensTest::SetUp();
        ui::Storyboard::registerScene("KQProfileViewController", "KQPersonalInfoController2",
                                      [] { return std::make_shared<FormProbe>(); });
        show(std::make_shared<KQLoginViewController>());
        ASSERT_TRUE(tap("fastRegister"));
        driver.settle();
    }

    // Requests the code and follows the countdown second by second to its end.
    void sendCodeAndCountDown(const std::shared_ptr<ui::View>& button, const char* hud) {
        // An ASSERT in a helper returns from the helper only. The calling test goes on, and its
        // later checks may fail as a consequence.
        ASSERT_TRUE(driver.tap(button));
        ASSERT_TRUE(waitForHud(hud));
        ASSERT_TRUE(waitFor([&] { return titleOf(button) == "59秒后重新发送"; }));
        EXPECT_FALSE(button->isUserInteractionEnabled());
        // 59 has been seen already, so the loop follows 58 down to 1. One more step brings the
        // plain title back. The streamed number names the second at which a run broke off.
        for (int left = 58; left >= 1; --left) {
            ASSERT_TRUE(tickTo(button, KQCodeCountdown::titleFor(left))) << left;
        }
        // With one second left the button must still be locked. It unlocks together with the
        // return of its first title.
        EXPECT_FALSE(button->isUserInteractionEnabled());
        ASSERT_TRUE(tickTo(button, "发送验证码"));
        EXPECT_TRUE(button->isUserInteractionEnabled());
    }

    // Fills both fields alike, so the equality check passes, and taps without waiting for an
    // answer. Each caller waits for the outcome it expects, be it a new root, a request or a HUD.
    void choosePassword(const std::string& password) {
        type("passwd", password);
        type("passwd2", password);
        ASSERT_TRUE(tap("register"));
    }
};

// Covers the whole path of a person: code, password, form, stored account, request content and a
// fresh login. Later parts rely on earlier ones, so the order of the blocks matters.
TEST_F(KQRegisterViewControllerTest, APersonRegistersEndToEndAndLandsInThePersonalInformationForm) {
    ASSERT_TRUE(tap("personalRegister"));
    driver.settle();
    type("account", "13712345678");
    sendCodeAndCountDown(find("verifyBtn"), "短信已下发到您的手机，请注意查收");
    // Once the code is sent the phone field is locked, which keeps the number the same as the one
    // the code went to.
    EXPECT_FALSE(std::static_pointer_cast<ui::Control>(find("account"))->isEnabled());

    type("verifyNum", sandbox::DemoBackend::kDemoSmsCode);
    ASSERT_TRUE(tap("nextBtn"));
    // Both steps carry the same title, so the wait is for the depth of the stack, which grows from
    // three to four, and not for a title.
    ASSERT_TRUE(waitFor([&] { return driver.navigationStack().size() == 4; }));
    EXPECT_EQ(driver.navigationStack(),
              (std::vector<std::string>{"登录", "快速注册", "个人注册", "个人注册"}));
    driver.settle();  // the location fix arrives
    choosePassword("abc123");

    // Declared outside the lambda so that the form found by the last poll is still at hand
    // afterwards. While the root is another controller the cast gives null and the polling goes
    // on.
    std::shared_ptr<FormProbe> form;
    ASSERT_TRUE(waitFor([&] {
        auto navigation =
            std::dynamic_pointer_cast<KQCustormNavigationController>(window->rootViewController());
        form = navigation ? std::dynamic_pointer_cast<FormProbe>(navigation->viewControllers().front())
                          : nullptr;
        return form != nullptr;
    }));
    EXPECT_TRUE(form->fromRegister);

    auto account = KQAccountTool::account();
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->UserType, "0");
    // The account holds the password in its enciphered form, so the expected text goes through the
    // same cipher.
    EXPECT_EQ(account->passwd, Des::encryp("abc123"));
    // The same user must be left pending for the chat. The assertion comes first because the next
    // line dereferences the pending account.
    ASSERT_TRUE(ChatDataSource::shareInstance().pendingAccount());
    EXPECT_EQ(ChatDataSource::shareInstance().pendingAccount()->UserId, account->UserId);

    auto request = backend->lastRequest("PersonalRegister");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->userId, account->UserId);
    EXPECT_EQ(request->value("phoneNo"), "13712345678");
    EXPECT_EQ(request->value("recommendedPhone"), "");
    EXPECT_EQ(request->value("Udid"), KQDeviceIdentifier::deviceIdentifier());
    // The expected position starts from the device's own fix and takes two conversions, WGS to GCJ
    // and then GCJ to Baidu. The second needs the output of the first, so they can't be swapped.
    // The fix must have arrived by now, as it is dereferenced.
    const auto fix = *device::LocationServices::fix();
    const auto bd = KQLocationConverter::transformFromGCJToBaidu(
        KQLocationConverter::transformFromWGSToGCJ({fix.coordinate.latitude, fix.coordinate.longitude}));
    EXPECT_EQ(request->value("MachineLatitude"), coordinate(bd.latitude));
    EXPECT_EQ(request->value("MachineLongitude"), coordinate(bd.longitude));

    // The new account signs in with its phone number.
    show(std::make_shared<KQLoginViewController>());
    type("account", "13712345678");
    type("passwd", "abc123");
    // Logging in through the screen shows that the backend kept the new account under this phone
    // number and password.
    ASSERT_TRUE(tap("login"));
    EXPECT_TRUE(waitFor([&] { return rootClassName() == "KQCustormTabBarController"; }));
}

TEST_F(KQRegisterViewControllerTest, ACompanyRegistersWithoutEmailAndWithoutLocationPermission) {
    // Permission is withdrawn before any registration screen opens, so no step of this flow starts
    // out with access to a position.
    device::LocationServices::setStatus(device::AuthorizationStatus::Denied);
    ASSERT_TRUE(tap("companyRegister"));
    driver.settle();
    type("name", "金辉珠宝");
    type("phoneNum", "15912345678");
    sendCodeAndCountDown(find("verifyBtn"), "验证码已经下发到您的手机，请注意查收");
    type("verifyNum", sandbox::DemoBackend::kDemoSmsCode);
    ASSERT_TRUE(tap("nextBtn"));
    ASSERT_TRUE(waitFor([&] { return driver.navigationStack().size() == 4; }));
    EXPECT_EQ(driver.navigationStack().back(), "企业注册");
    choosePassword("abc123");

    // A company goes straight to the tab bar, whereas a person is first led to the form.
    ASSERT_TRUE(waitFor([&] { return rootClassName() == "KQCustormTabBarController"; }));
    auto request = backend->lastRequest("CompanyRegister");
    ASSERT_TRUE(request);
    EXPECT_EQ(rawHeader(*request, "email"), "");  // empty and unenciphered
    EXPECT_EQ(request->value("companyNname"), "金辉珠宝");
    // value() gives the deciphered text and rawHeader() the header as it was sent. Checking both
    // shows that a missing position still travels enciphered, unlike the email.
    EXPECT_EQ(request->value("MachineLatitude"), "");
    EXPECT_EQ(request->value("MachineLongitude"), "");
    EXPECT_EQ(rawHeader(*request, "MachineLatitude"), Des::encryp(""));
    auto account = KQAccountTool::account();
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->UserType, "1");
    EXPECT_EQ(account->CompanyName, "金辉珠宝");
}

// A valid number has 11 digits; the short ones here have 10. The cases also pin the order of
// checks. On the person's screen "next" reports a malformed number before a missing code, while
// the company's screen asks for the code. The company's email may be left out, yet one that is
// filled in must be well formed, and this is checked before the code.
TEST_F(KQRegisterViewControllerTest, StepOneRefusesBadInputBeforeAnyRequest) {
    struct Case {
        const char* screen;
        std::vector<std::pair<const char*, const char*>> fields;
        const char* button;
        const char* hud;
    } cases[] = {
        {"personalRegister", {{"account", ""}}, "verifyBtn", "手机号不能为空"},
        {"personalRegister", {{"account", "1371234567"}}, "verifyBtn", "账号名必须为电话号码"},
        {"personalRegister",
         {{"account", "1371234567"}, {"verifyNum", "1"}},
         "nextBtn",
         "请输入正确的手机号码"},
        {"personalRegister", {{"account", "13712345678"}, {"verifyNum", "1"}}, "nextBtn", "请先获取验证码"},
        {"companyRegister", {{"phoneNum", "1591234567"}}, "verifyBtn", "账号名必须为电话号码"},
        {"companyRegister", {{"name", "金辉"}, {"phoneNum", "15912345678"}}, "nextBtn", "必填项必须填写完整"},
        {"companyRegister",
         {{"name", "金辉"}, {"email", "jinhui@"}, {"phoneNum", "15912345678"}, {"verifyNum", "1"}},
         "nextBtn",
         "请输入正确的邮箱地址"},
        {"companyRegister",
         {{"name", "金辉"}, {"phoneNum", "1591234567"}, {"verifyNum", "1"}},
         "nextBtn",
         "请先获取验证码"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hud);
        ASSERT_TRUE(tap(c.screen));
        driver.settle();
        for (const auto& [outlet, text] : c.fields) type(outlet, text);
        ASSERT_TRUE(tap(c.button));
        EXPECT_TRUE(waitForHud(c.hud));
        // Gives the message time to go, so that it can't be taken for the next case's message.
        // Popping then leads back to the choice screen, where the next case opens a new screen
        // with fresh fields.
        driver.settle(1.5);
        driver.navigationController()->popViewControllerAnimated(false);
        driver.settle();
    }
    // Looked at once after the loop, so a single request from any of the cases fails the test.
    EXPECT_TRUE(backend->requests().empty());
}

// The refusal must not start the countdown: the button keeps its first title and stays enabled, so
// another number can be tried at once.
TEST_F(KQRegisterViewControllerTest, ARegisteredNumberIsSentToTheLogin) {
    ASSERT_TRUE(tap("personalRegister"));
    driver.settle();
    type("account", kSeekerPhone);
    ASSERT_TRUE(tap("verifyBtn"));
    ASSERT_TRUE(waitForAlert("该手机号码已经注册过了，赶快去登陆吧！"));
    EXPECT_EQ(driver.alertButtonTitles(), std::vector<std::string>{"好的"});
    EXPECT_EQ(titleOf(find("verifyBtn")), "发送验证码");
    EXPECT_TRUE(find("verifyBtn")->isUserInteractionEnabled());
}

TEST_F(KQRegisterViewControllerTest, ARepeatedTapWhileTheCodeRequestRunsSendsNothingMore) {
    struct Case {
        const char* screen;
        const char* phoneField;
        const char* action;
        const char* idKey;
        const char* hud;
    } cases[] = {
        {"personalRegister", "account", "GetPersonalSecurityCode", "userId",
         "短信已下发到您的手机，请注意查收"},
        {"companyRegister", "phoneNum", "GetCompanySecurityCode", "companyNo",
         "验证码已经下发到您的手机，请注意查收"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // The answer is held back for 300 ms, so the second and third taps fall while the first
        // request is still open. The case is captured by value because the backend keeps the
        // handler beyond this statement.
        backend->handleRaw("RegisterContacts", c.action, [this, c](const sandbox::BackendRequest&) {
            sandbox::RawAnswer answer;
            answer.body = backend->encodeAnswer(
                sandbox::envelope("11", "", nlohmann::json::array({{{c.idKey, "900001"}}})));
            answer.delay = std::chrono::milliseconds(300);
            return answer;
        });
        ASSERT_TRUE(tap(c.screen));
        driver.settle();
        type(c.phoneField, "13712345678");
        auto button = find("verifyBtn");
        // The results of the taps are not asserted, since a locked button may turn the later ones
        // down. What counts is the number of requests.
        driver.tap(button);
        driver.tap(button);
        driver.tap(button);
        ASSERT_TRUE(waitForHud(c.hud));
        driver.settle();
        EXPECT_EQ(requestCount(c.action), 1u);
        auto top = driver.navigationController()->topViewController();
        // The id from the answer must end up on the screen, as userId for a person and as
        // companyNo for a company.
        if (auto person = std::dynamic_pointer_cast<KQRegisterViewController>(top)) {
            EXPECT_EQ(person->userId(), "900001");
        } else if (auto company = std::dynamic_pointer_cast<KQCompanyRegisterViewController>(top)) {
            EXPECT_EQ(company->companyNo(), "900001");
        }
        driver.navigationController()->popViewControllerAnimated(false);
        driver.settle();
    }
}

TEST_F(KQRegisterViewControllerTest, AWrongCodeIsToldInAnAlert) {
    ASSERT_TRUE(tap("personalRegister"));
    driver.settle();
    type("account", "13712345678");
    ASSERT_TRUE(tap("verifyBtn"));
    ASSERT_TRUE(waitForHud("短信已下发到您的手机，请注意查收"));
    // The code is requested successfully first, so the complaint is about the code itself and not
    // about a missing request.
    type("verifyNum", "000000");
    ASSERT_TRUE(tap("nextBtn"));
    ASSERT_TRUE(waitForAlert("验证码错误"));
    EXPECT_TRUE(driver.findByText("验证提示"));
    // Three screens mean that the user is still on the first step: login, choice and phone number.
    EXPECT_EQ(driver.navigationStack().size(), 3u);
}

class KQRegisterViewController2Test : public KQRegisterViewControllerTest {
  protected:
    // Sets by hand what the first step would have handed over. The fields are filled before the
    // push, so the screen has them by the time it appears.
    std::shared_ptr<KQRegisterViewController2> pushStepTwo() {
        auto step2 = std::make_shared<KQRegisterViewController2>();
        step2->titleName = "个人注册";
        step2->userId = "900001";
        step2->phoneNo = "13712345678";
        step2->securityCode = "1";
        return push(step2);
    }
};

// The first case has a valid password, so only the missing consent can stop it. A half-empty pair
// also differs, and its message shows that emptiness is checked before equality. The lengths tried
// are 5 and 17, just outside the allowed 6 to 16, and both mix letters and digits so that only the
// length is wrong.
TEST_F(KQRegisterViewController2Test, PasswordRulesAreCheckedInOrderBeforeAnyRequest) {
    auto step2 = pushStepTwo();
    EXPECT_EQ(step2->title(), "个人注册");
    struct Case {
        const char* password;
        const char* confirmation;
        bool agree;
        const char* hud;
    } cases[] = {
        {"abc123", "abc123", false, "您必须阅读并同意《宽桥轩用户协议》"},
        {"", "abc123", true, "您必须输入密码并确认密码"},
        {"abc123", "", true, "您必须输入密码并确认密码"},
        {"abc123", "abc124", true, "两次输入的密码必须相同"},
        {"abc12", "abc12", true, "密码必须为6-16位"},
        {"abc1234567890abcd", "abc1234567890abcd", true, "密码必须为6-16位"},
        {"abcdef", "abcdef", true, "密码至少包含一个数字和一个字母"},
        {"123456", "123456", true, "密码至少包含一个数字和一个字母"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hud);
        step2->agreeBtn()->setSelected(c.agree);
        type("passwd", c.password);
        type("passwd2", c.confirmation);
        ASSERT_TRUE(tap("register"));
        EXPECT_TRUE(waitForHud(c.hud));
        // Some neighbouring cases expect the same text, so the old message must be gone before the
        // next tap or it would satisfy the next wait.
        driver.settle(1.5);
    }
    EXPECT_TRUE(backend->requests().empty());
}

TEST_F(KQRegisterViewController2Test, ARefusedRegistrationIsSentOnceMoreAndThenOnlyTold) {
    // This handler refuses every attempt, so the number of requests depends on the screen alone.
    backend->handle("RegisterContacts", "PersonalRegister",
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("0", "注册人数过多"); });
    auto step2 = pushStepTwo();
    choosePassword("abc123");
    // There was one tap, so the second request is the screen's own retry.
    ASSERT_TRUE(waitForRequest("PersonalRegister", 2));
    ASSERT_TRUE(waitFor([&] { return !driver.findByText("正在注册"); }));  // the second answer is in
    EXPECT_TRUE(hudShows("注册人数过多"));
    // Leaves time for an unwanted third request to show up before the count is taken.
    driver.settle(3);
    EXPECT_EQ(requestCount("PersonalRegister"), 2u);
    EXPECT_TRUE(step2->isFailed());
    EXPECT_EQ(KQAccountTool::account(), nullptr);

    // The retry is spent for the screen's life.
    ASSERT_TRUE(tap("register"));
    ASSERT_TRUE(waitForRequest("PersonalRegister", 3));
    ASSERT_TRUE(waitFor([&] { return !driver.findByText("正在注册"); }));
    driver.settle(3);
    // One tap, one retry and one more tap make three. A fourth request would mean that the second
    // tap had been given a retry of its own.
    EXPECT_EQ(requestCount("PersonalRegister"), 3u);
}

// A second tap while the registration ran used to register again, and its answer ("number
// registered") showed over the screen the first one opened.
TEST_F(KQRegisterViewController2Test, ASecondTapWhileTheRegistrationRunsSendsNothing) {
    backend->handle("RegisterContacts", "PersonalRegister", [](const sandbox::BackendRequest&) {
        return sandbox::envelope("11", "", nlohmann::json::array({{{"UserId", "900001"}, {"UserType", "0"}}}));
    });
    // Holding the answer keeps the registration open for as long as the test needs, with no
    // reliance on timing.
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == "PersonalRegister"; });
    pushStepTwo();
    choosePassword("abc123");
    // One held answer proves that the first request has reached the backend, so the next tap
    // surely falls in the middle of it.
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    ASSERT_TRUE(tapBesideBusyView("register"));
    driver.settle();
    EXPECT_EQ(requestCount("PersonalRegister"), 1u);
    backend->releaseHeld();
    ASSERT_TRUE(waitFor([&] {
        auto navigation = std::dynamic_pointer_cast<KQCustormNavigationController>(window->rootViewController());
        return navigation && std::dynamic_pointer_cast<FormProbe>(navigation->viewControllers().front());
    }));
    // The final count waits until all answers are in; a late second registration would otherwise
    // be missed.
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount("PersonalRegister"), 1u);
    auto account = KQAccountTool::account();
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->UserId, "900001");
}

TEST_F(KQRegisterViewController2Test, WithoutADeviceIdentifierTheRegistrationLeavesUdidOut) {
    keychainKeepsNothing();
    pushStepTwo();
    choosePassword("abc123");
    ASSERT_TRUE(waitForRequest("PersonalRegister"));
    auto request = backend->lastRequest("PersonalRegister");
    ASSERT_TRUE(request);
    // nullopt means that the header is absent, which differs from a header sent empty. The
    // registration itself still goes out.
    EXPECT_EQ(rawHeader(*request, "Udid"), std::nullopt);
    EXPECT_EQ(request->value("phoneNo"), "13712345678");
}

TEST_F(KQRegisterViewController2Test, NoNetworkIsToldAndTheRetryIsKept) {
    auto step2 = pushStepTwo();
    // The backend stops before the tap, so the request can't get through. This failure must not
    // set the flag that a refusal sets, which leaves the automatic retry unspent.
    backend->stop();
    choosePassword("abc123");
    ASSERT_TRUE(waitForHud(KQProgressHUD::kNotNetWorkText));
    EXPECT_FALSE(step2->isFailed());
}

}  // namespace
