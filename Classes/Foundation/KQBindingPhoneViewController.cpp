/*
 * Changes the bound number in two steps that share the same fields. getSecutityCodeClick hands
 * codeFlow_ a description of the code request, and binding later submits the number with the typed
 * code. Both start from passwordAndNumberChecks, so the code is requested under the same
 * conditions as the change itself, apart from the code. An accepted change is written to the
 * account through storeAndPop.
 */
#include "Classes/Foundation/KQBindingPhoneViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/forms/KQFormCell.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

KQBindingPhoneViewController::KQBindingPhoneViewController()
    : KQSettingsFormController("绑定手机号码", "绑定手机号码页") {}

void KQBindingPhoneViewController::viewDidLoad() {
    KQSettingsFormController::viewDidLoad();
    using F = KQFormControls;
    addStaticSection();
    pwd_ = addStaticCell(KQFormCell::makeField("pwd", "请输入当前密码", true))->field();
    auto phoneCell = KQFormCell::makeField("bindPhone", "请输入新的手机号码");
    bindPhone_ = phoneCell->field();
    bindPhone_->keyboardType = ui::KeyboardType::NumberPad;
    addStaticCell(phoneCell);
    // Field and button share one cell, so both pointers are taken from it.
    auto codeCell = KQFormCell::makeFieldWithButton(
        "secutityCode", "请输入验证码", "getSecutityCode", KQCodeCountdown::kGetTitle,
        F::action(*this, &KQBindingPhoneViewController::getSecutityCodeClick));
    secutityCode_ = codeCell->field();
    secutityCode_->keyboardType = ui::KeyboardType::NumberPad;
    getSecutityCode_ = codeCell->button();
    addStaticCell(codeCell);
    addStaticSection();
    bindingButton_ =
        addStaticCell(KQFormCell::makeButton("binding", "确认绑定",
                                             F::action(*this, &KQBindingPhoneViewController::binding)))
            ->button();
}

// The order decides which error shows first when both inputs are wrong: the password's comes
// before the number's.
std::vector<KQSettingsFormController::Check> KQBindingPhoneViewController::passwordAndNumberChecks() const {
    return {passwordCheck(pwd_, "密码不正确"), phoneNumberCheck(bindPhone_, "新手机号码填写不正确")};
}

void KQBindingPhoneViewController::getSecutityCodeClick() {
    (void)view();
    // The description only says how to check, address and word the request; codeFlow_ runs it. The
    // checks are built now, while the headers block reads the account when the flow calls it, with
    // the number the flow passes in.
    KQSecurityCodeFlow::Request request{
        .controller = "MemberContacts",
        .action = "GetRegisPhone",
        .check = [checks = passwordAndNumberChecks()](const std::string&) { return firstFailure(checks); },
        .headers =
            [](const std::string& number) {
                auto headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get());
                headers.emplace_back("Phone", number);
                return headers;
            },
        .focusCode = false,
        .sentStatuses = {KQStatus::kAccepted},
        .sentMessage = "短信已下发到您的手机，请注意查收",
    };
    codeFlow_.send<KQBindingPhoneViewController>(*this, bindPhone_, secutityCode_, getSecutityCode_, request,
                                                 nullptr);
}

void KQBindingPhoneViewController::binding() {
    (void)view();
    auto checks = passwordAndNumberChecks();
    // Added last, so a bad code is reported only after password and number pass.
    checks.push_back(codeCheck(secutityCode_));
    if (!passes(checks)) return;
    auto account = KQAccountTool::account();
    // The number stored on success is this copy, the one that was sent, whatever the field holds
    // when the answer comes.
    const std::string number = bindPhone_->text();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("Phone", number);
    headers.emplace_back("SecutityCode", secutityCode_->text());
    submit<KQBindingPhoneViewController>(
        bindingButton_, "MemberContacts", "UpdateRegisPhone", headers,
        [account, number](KQBindingPhoneViewController* screen, const nlohmann::json&) {
            storeAndPop(screen, "修改绑定手机号成功", account.get(),
                        [&number](KQAccount& bound) { bound.Phone = number; });
        });
}
