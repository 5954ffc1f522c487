/*
 * Collects a company's details and proves its phone number before the second registration step.
 * getVerifyNum requests the SMS code and keeps the company number from the answer in companyNo_.
 * next() checks the fields, has the code checked against that number and, once it is accepted,
 * passes everything on to a KQRegisterViewController2. The code must therefore be requested before
 * next() can get through.
 */
#include "Classes/Foundation/KQCompanyRegisterViewController.h"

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
constexpr const char* kCompanyRegisterPageName = "公司注册页";
// The fixed part of the code request that getVerifyNum hands to codeFlow_. The phone number serves
// as the account name, which is what the message for an invalid one tells the user.
const KQSecurityCodeFlow::Request kCompanyCodeRequest{
    .controller = "RegisterContacts",
    .action = "GetCompanySecurityCode",
    .invalidPhoneMessage = "账号名必须为电话号码",
    .focusCode = false,
    .sentStatuses = {KQStatus::kCodeSentAgain, KQStatus::kAccountAccepted},
    .sentMessage = "验证码已经下发到您的手机，请注意查收",
    .refusedAlert = "该手机号码已经注册过了，赶快去登陆吧！",
};
}  // namespace

std::optional<std::string> KQCompanyRegisterViewController::pageName() const {
    return kCompanyRegisterPageName;
}

void KQCompanyRegisterViewController::viewDidLoad() {
    setTitle("企业注册");
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    using F = KQFormControls;
    // Six rows: a little closer together than on the other account screens.
    KQFormRows rows(root, 80, 5);
    name_ = F::field(root, "name", rows.next(), "请输入企业名称");
    email_ = F::field(root, "email", rows.next(), "请输入邮箱（选填）");
    email_->keyboardType = ui::KeyboardType::EmailAddress;
    phoneNum_ = F::field(root, "phoneNum", rows.next(), "请输入手机号码");
    phoneNum_->keyboardType = ui::KeyboardType::NumberPad;
    // The code row gets the rows object itself instead of a single row and returns both its field
    // and its button.
    auto codeRow = F::codeRow(root, rows, F::action(*this, &KQCompanyRegisterViewController::getVerifyNum));
    verifyNum_ = codeRow.field;
    verifyBtn_ = codeRow.button;
    recommendedPhoneText_ = F::field(root, "recommendedPhoneText", rows.next(), "推荐人手机号码（选填）");
    F::button(root, "nextBtn", rows.next(), "下一步",
              F::action(*this, &KQCompanyRegisterViewController::next));
    F::endEditingOnTap(*this, F::action(*this, &KQCompanyRegisterViewController::finishInput));
}

void KQCompanyRegisterViewController::finishInput() {
    // Does not load the view just to close a keyboard that cannot be open yet.
    if (isViewLoaded()) view()->endEditing(true);
}

bool KQCompanyRegisterViewController::isValidateEmail(const std::string& text) {
    return Des::isValidateEmail(text);
}

// Loads the view first, because the fields and the button passed on are null until viewDidLoad has
// run. The handler keeps the company number, which next() needs to have the code checked.
void KQCompanyRegisterViewController::getVerifyNum() {
    (void)view();
    codeFlow_.send<KQCompanyRegisterViewController>(
        *this, phoneNum_, verifyNum_, verifyBtn_, kCompanyCodeRequest,
        [](KQCompanyRegisterViewController& screen, const nlohmann::json& answer) {
            screen.companyNo_ = KQBackendRequest::text(KQBackendRequest::lastUserInfo(answer), "companyNo");
        });
}

// Reports the first problem found and stops there: missing required fields, then a malformed
// e-mail, then a code that was never requested. The view is loaded first so that the fields exist.
void KQCompanyRegisterViewController::next() {
    (void)view();
    const std::string company = name_->text();
    const std::string mail = email_->text();
    const std::string phone = phoneNum_->text();
    const std::string code = verifyNum_->text();
    if (company.empty() || phone.empty() || code.empty()) {
        KQProgressHUD::showError("必填项必须填写完整");
        return;
    }
    // The e-mail is optional, so an empty one passes and anything else must be well formed.
    if (!mail.empty() && !isValidateEmail(mail)) {
        KQProgressHUD::showError("请输入正确的邮箱地址");
        return;
    }
    // Without a company number the check request would have nothing to match the code with.
    if (companyNo_.empty()) {
        KQProgressHUD::showError("请先获取验证码");
        return;
    }
    KQSecurityCodeFlow::check<KQCompanyRegisterViewController>(
        *this, "RegisterContacts", "CheckCompanySecurityCode",
        {{"companyNo", companyNo_}, {"securityCode", code}}, "验证提示", "确定",
        [company, mail, phone, code](KQCompanyRegisterViewController& screen) {
            auto step2 = std::make_shared<KQRegisterViewController2>();
            step2->titleName = "企业注册";
            step2->phoneNo = phone;
            step2->securityCode = code;
            step2->companyNo = screen.companyNo_;
            step2->companyName = company;
            step2->email = mail;
            step2->recommendedPhone = screen.recommendedPhoneText_->text();
            if (auto navigation = screen.navigationController()) navigation->pushViewController(step2, true);
        });
}
