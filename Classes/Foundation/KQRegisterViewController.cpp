/*
 * Builds a phone and code form and takes a new person through proving the number. startTime has
 * the code sent and keeps the user id from the answer; next checks the typed code under that id.
 * When the check passes, the phone, code, id and recommender's number are handed to
 * KQRegisterViewController2, which does the actual registration. The id ties the two requests
 * together, so startTime has to succeed before next can get through.
 */
#include "Classes/Foundation/KQRegisterViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Foundation/KQRegisterViewController2.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/forms/KQSecurityCodeFlow.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

namespace {
constexpr const char* kRegisterPageName = "个人注册页";
const KQSecurityCodeFlow::Request kPersonalCodeRequest{
    .controller = "RegisterContacts",
    .action = "GetPersonalSecurityCode",
    .invalidPhoneMessage = "账号名必须为电话号码",
    .focusCode = true,
    .sentStatuses = {KQStatus::kCodeSentAgain, KQStatus::kAccountAccepted},
    .sentMessage = "短信已下发到您的手机，请注意查收",
    .refusedAlert = "该手机号码已经注册过了，赶快去登陆吧！",
};
}  // namespace

std::optional<std::string> KQRegisterViewController::pageName() const {
    return kRegisterPageName;
}

void KQRegisterViewController::viewDidLoad() {
    setTitle("个人注册");
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    using F = KQFormControls;
    KQFormRows rows(root, 90);
    account_ = F::field(root, "account", rows.next(), "请输入手机号码");
    account_->keyboardType = ui::KeyboardType::NumberPad;
    auto codeRow = F::codeRow(root, rows, F::action(*this, &KQRegisterViewController::startTime));
    verifyNum_ = codeRow.field;
    verifyBtn_ = codeRow.button;
    recommendedPhoneText_ = F::field(root, "recommendedPhoneText", rows.next(), "推荐人手机号码（选填）");
    nextBtn_ =
        F::button(root, "nextBtn", rows.next(), "下一步", F::action(*this, &KQRegisterViewController::next));
    // Disabled until textChange finds text in both fields. Edits of the code field are what call
    // it, and next tests both texts again itself.
    nextBtn_->setEnabled(false);
    verifyNum_->addTarget(this, ui::ControlEventEditingChanged,
                          [textChange = F::action(*this, &KQRegisterViewController::textChange)](
                              ui::Control&) { textChange(); });
    F::endEditingOnTap(*this, F::action(*this, &KQRegisterViewController::finishInput));
}

// Looks only for emptiness: "1" in both fields is enough to enable the button. The number's format
// is left to next.
void KQRegisterViewController::textChange() {
    nextBtn_->setEnabled(!account_->text().empty() && !verifyNum_->text().empty());
}

void KQRegisterViewController::finishInput() {
    if (isViewLoaded()) view()->endEditing(true);
}

void KQRegisterViewController::startTime() {
    (void)view();
    codeFlow_.send<KQRegisterViewController>(
        *this, account_, verifyNum_, verifyBtn_, kPersonalCodeRequest,
        [](KQRegisterViewController& screen, const nlohmann::json& answer) {
            // Stays empty until an answer brings an id, which is how next knows that no code was
            // requested.
            screen.userId_ = KQBackendRequest::text(KQBackendRequest::lastUserInfo(answer), "userId");
        });
}

void KQRegisterViewController::next() {
    (void)view();
    // Copies taken at the tap: step 2 receives these even if the fields are edited while the check
    // runs.
    const std::string phone = account_->text();
    const std::string code = verifyNum_->text();
    if (phone.empty() || code.empty()) {
        KQProgressHUD::showError("手机号码和验证码必须填写完整");
        return;
    }
    if (!Des::isValidatePhoneNumber(phone)) {
        KQProgressHUD::showError("请输入正确的手机号码");
        return;
    }
    if (userId_.empty()) {
        KQProgressHUD::showError("请先获取验证码");
        return;
    }
    // The backend is sent the id and the code, not the phone number.
    KQSecurityCodeFlow::check<KQRegisterViewController>(
        *this, "RegisterContacts", "CheckPersonalSecurityCode", {{"userId", userId_}, {"securityCode", code}},
        "验证提示", "好的", [phone, code](KQRegisterViewController& screen) {
            // Everything is set before the push, since step 2 reads titleName when its view loads
            // and takes a non-empty userId to mean a person.
            auto step2 = std::make_shared<KQRegisterViewController2>();
            step2->titleName = "个人注册";
            step2->phoneNo = phone;
            step2->securityCode = code;
            step2->userId = screen.userId_;
            step2->recommendedPhone = screen.recommendedPhoneText_->text();
            if (auto navigation = screen.navigationController()) navigation->pushViewController(step2, true);
        });
}
