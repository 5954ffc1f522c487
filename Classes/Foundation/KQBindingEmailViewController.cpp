/*
 * Collects the current password and an address, checks both on the device and asks the backend to
 * bind the address. ok runs the checks, copies the address and submits; the answer block then
 * writes that copy into the account through storeAndPop.
 */
#include "Classes/Foundation/KQBindingEmailViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/forms/KQFormCell.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

KQBindingEmailViewController::KQBindingEmailViewController()
    : KQSettingsFormController("绑定电子邮箱", "绑定电子邮箱页") {}

void KQBindingEmailViewController::viewDidLoad() {
    KQSettingsFormController::viewDidLoad();
    addStaticSection();
    pwd_ = addStaticCell(KQFormCell::makeField("pwd", "请输入当前密码", true))->field();
    email_ = addStaticCell(KQFormCell::makeField("email", "请输入电子邮箱"))->field();
    email_->keyboardType = ui::KeyboardType::EmailAddress;
    addStaticSection();
    okButton_ =
        addStaticCell(KQFormCell::makeButton(
                          "ok", "确定", KQFormControls::action(*this, &KQBindingEmailViewController::ok)))
            ->button();
}

// The view is loaded first because viewDidLoad creates the fields read below, which are null until
// then.
void KQBindingEmailViewController::ok() {
    (void)view();
    // The check captures this copy of the pointer, so it needs no access to the controller.
    auto address = email_;
    // This screen words a wrong password its own way.
    if (!passes({passwordCheck(pwd_, "密码错误"), [address]() -> std::optional<std::string> {
                     if (Des::isValidateEmail(address->text())) return std::nullopt;
                     return "邮箱格式错误";
                 }})) {
        return;
    }
    auto account = KQAccountTool::account();
    // Copied once, so the address sent and the address stored are the same even if the field is
    // edited while the request runs.
    const std::string newAddress = email_->text();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("Email", newAddress);
    submit<KQBindingEmailViewController>(
        okButton_, "MemberContacts", "UpdateUserEmail", headers,
        [account, newAddress](KQBindingEmailViewController* screen, const nlohmann::json&) {
            // The block shares ownership of account, so the raw pointer given here is still valid
            // when the answer comes.
            storeAndPop(screen, "已向您的邮箱发送验证邮件,请进入该邮箱绑定", account.get(),
                        [&newAddress](KQAccount& bound) {
                            bound.Email = newAddress;
                            // Verified only once the user follows the mail.
                            bound.EmailState = "0";
                        });
        });
}
