/*
 * Removes the account after three inputs: bound number, password and SMS code.
 * getSecutityCodeClick requests the code through codeFlow_, and CancelAccount repeats the same two
 * checks, adds the one for the code and submits. The typed number serves only the checks and the
 * code request; the cancellation itself sends the account headers and the code. Its success ends
 * in KQSignOut rather than in a pop of the screen.
 */
#include "Classes/Foundation/KQCancelAccountViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Foundation/KQSignOut.h"
#include "Classes/Kit/forms/KQFormCell.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

KQCancelAccountViewController::KQCancelAccountViewController()
    : KQSettingsFormController("注销账号", "注销账号页") {}

void KQCancelAccountViewController::viewDidLoad() {
    KQSettingsFormController::viewDidLoad();
    using F = KQFormControls;
    addStaticSection();
    phone_ = addStaticCell(KQFormCell::makeField("phone", "请输入绑定的手机号码"))->field();
    phone_->keyboardType = ui::KeyboardType::NumberPad;
    pwd_ = addStaticCell(KQFormCell::makeField("pwd", "请输入当前密码", true))->field();
    auto codeCell = addStaticCell(KQFormCell::makeFieldWithButton(
        "secutityCode", "请输入验证码", "getSecutityCode", KQCodeCountdown::kGetTitle,
        F::action(*this, &KQCancelAccountViewController::getSecutityCodeClick)));
    secutityCode_ = codeCell->field();
    secutityCode_->keyboardType = ui::KeyboardType::NumberPad;
    getSecutityCode_ = codeCell->button();
    addStaticSection();
    cancelButton_ =
        addStaticCell(KQFormCell::makeButton("CancelAccount", "注销账号",
                                             F::action(*this, &KQCancelAccountViewController::CancelAccount)))
            ->button();
}

std::vector<KQSettingsFormController::Check> KQCancelAccountViewController::numberAndPasswordChecks() const {
    // A copy of the pointer goes into the check, which therefore does not use the controller.
    auto number = phone_;
    return {[number]() -> std::optional<std::string> {
                // Exactly the number as stored: no trimming, no other prefix.
                auto account = KQAccountTool::account();
                // Without an account or a stored number the check fails too. The right number
                // typed with a space after it is refused, since the texts must match character for
                // character.
                if (account && account->Phone && *account->Phone == number->text()) return std::nullopt;
                return "手机号填写不正确";
            },
            passwordCheck(pwd_, "密码不正确")};
}

// The view must be loaded before the checks are built, as phone_ and pwd_ are set in viewDidLoad.
void KQCancelAccountViewController::getSecutityCodeClick() {
    (void)view();
    KQSecurityCodeFlow::Request request{
        .controller = "LoginContacts",
        .action = "GetForgetPwdSecurityCode",
        .check = [checks = numberAndPasswordChecks()](const std::string&) { return firstFailure(checks); },
        // The password-recovery code: the number alone, no account headers.
        .headers = nullptr,
        .focusCode = false,
        .sentStatuses = {KQStatus::kAccountAccepted},
        .sentMessage = "短信已下发到您的手机，请注意查收",
    };
    codeFlow_.send<KQCancelAccountViewController>(*this, phone_, secutityCode_, getSecutityCode_, request,
                                                  nullptr);
}

void KQCancelAccountViewController::CancelAccount() {
    (void)view();
    auto checks = numberAndPasswordChecks();
    checks.push_back(codeCheck(secutityCode_));
    if (!passes(checks)) return;
    // The temporary account pointer lives until the end of this statement, so the raw pointer
    // stays valid during the call.
    auto headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get());
    headers.emplace_back("SecutityCode", secutityCode_->text());
    // The block captures nothing and receives the screen as a pointer that may be null, so it can
    // run after the controller is gone.
    submit<KQCancelAccountViewController>(
        cancelButton_, "LoginContacts", "CancelUsers", headers,
        [](KQCancelAccountViewController* screen, const nlohmann::json& answer) {
            KQProgressHUD::showSuccess(KQBackendRequest::message(answer));
            // The account is gone at the backend: the app leaves it even when the screen went first.
            if (screen) {
                KQSignOut::signOut(*screen);
            } else {
                KQSignOut::signOut(nullptr);
            }
        });
}
