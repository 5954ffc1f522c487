/*
 * Proves a phone number in two requests before a password may be reset. verify asks for an SMS
 * code through the shared code flow, and next sends number and code to the server for checking.
 * When the check succeeds, both values are handed to the second step, which is pushed on the same
 * navigation stack.
 */
#include "Classes/Foundation/KQForgetPassWdViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Foundation/KQForgetPassWdViewController2.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/forms/KQSecurityCodeFlow.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

namespace {
constexpr const char* kForgetPasswdPageName = "找回密码页";
// What sets this request apart from other uses of the code flow: its endpoint, the status that
// counts as sent and the texts shown. A refusal is worded as an unknown user, because recovery
// needs an existing account.
const KQSecurityCodeFlow::Request kForgetPasswdCodeRequest{
    .controller = "LoginContacts",
    .action = "GetForgetPwdSecurityCode",
    .invalidPhoneMessage = "请输入正确的手机号码",
    .focusCode = true,
    .sentStatuses = {KQStatus::kAccountAccepted},
    .sentMessage = "短信已下发到您的手机，请注意查收",
    .refusedAlert = "该用户不存在，赶快去注册吧！",
};
}  // namespace

std::optional<std::string> KQForgetPassWdViewController::pageName() const {
    return kForgetPasswdPageName;
}

void KQForgetPassWdViewController::viewDidLoad() {
    setTitle("找回密码");
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    using F = KQFormControls;
    KQFormRows rows(root, 90);
    phoneNum_ = F::field(root, "phoneNum", rows.next(), "请输入注册时的手机号码");
    phoneNum_->keyboardType = ui::KeyboardType::NumberPad;
    auto codeRow = F::codeRow(root, rows, F::action(*this, &KQForgetPassWdViewController::verify));
    verifyNum_ = codeRow.field;
    verifyBtn_ = codeRow.button;
    F::button(root, "next", rows.next(), "下一步", F::action(*this, &KQForgetPassWdViewController::next));
    F::endEditingOnTap(*this, F::action(*this, &KQForgetPassWdViewController::finishInput));
}

void KQForgetPassWdViewController::finishInput() {
    // The check keeps this call from loading the view just to close a keyboard.
    if (isViewLoaded()) view()->endEditing(true);
}

// Asking for the view first makes viewDidLoad run if it has not yet, because the fields and the
// button passed on are created there. next does the same.
void KQForgetPassWdViewController::verify() {
    (void)view();
    codeFlow_.send<KQForgetPassWdViewController>(*this, phoneNum_, verifyNum_, verifyBtn_,
                                                 kForgetPasswdCodeRequest, nullptr);
}

void KQForgetPassWdViewController::next() {
    (void)view();
    // These copies are what the server checks and what step 2 receives, so editing the fields
    // while the request runs cannot make the two differ.
    const std::string phone = phoneNum_->text();
    const std::string code = verifyNum_->text();
    // Empty input is caught before the format check, so a blank number gets the message about
    // incomplete input and not the one about a wrong number.
    if (phone.empty() || code.empty()) {
        KQProgressHUD::showError("手机号码和验证码必须填写完整");
        return;
    }
    if (!Des::isValidatePhoneNumber(phone)) {
        KQProgressHUD::showError("请输入正确的手机号码");
        return;
    }
    KQSecurityCodeFlow::check<KQForgetPassWdViewController>(
        *this, "LoginContacts", "CheckForgetPwdSecurityCode", {{"phoneNo", phone}, {"securityCode", code}},
        "提示", "好的", [phone, code](KQForgetPassWdViewController& screen) {
            auto step2 = std::make_shared<KQForgetPassWdViewController2>();
            // Both values are set before the push, since the second screen sends them with its own
            // request.
            step2->phoneNum = phone;
            step2->securityCode = code;
            if (auto navigation = screen.navigationController()) navigation->pushViewController(step2, true);
        });
}
