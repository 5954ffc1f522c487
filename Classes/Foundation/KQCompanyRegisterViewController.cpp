#include "Classes/Foundation/KQCompanyRegisterViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Foundation/KQAccountRequest.h"
#include "Classes/Foundation/KQFormControls.h"
#include "Classes/Foundation/KQProgressHUD.h"
#include "Classes/Foundation/KQRegisterViewController2.h"
#include "Classes/Foundation/NSString+Des.h"
#include "Classes/Foundation/NSString+DesUtilities.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

namespace {
constexpr const char* kPageName = "公司注册页";
}

void KQCompanyRegisterViewController::viewDidLoad() {
    setTitle("企业注册");
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    auto run = [weak](void (KQCompanyRegisterViewController::*action)()) {
        return [weak, action] {
            if (auto screen = std::static_pointer_cast<KQCompanyRegisterViewController>(weak.lock()))
                (screen.get()->*action)();
        };
    };
    using F = KQFormControls;
    name_ = F::field(root, "name", 80, "请输入企业名称");
    email_ = F::field(root, "email", 125, "请输入邮箱（选填）");
    email_->keyboardType = ui::KeyboardType::EmailAddress;
    phoneNum_ = F::field(root, "phoneNum", 170, "请输入手机号码");
    phoneNum_->keyboardType = ui::KeyboardType::NumberPad;
    verifyNum_ = F::field(root, "verifyNum", 215, "请输入验证码");
    verifyNum_->setFrame(ui::Rect::make(F::kLeft, 215, 205, F::kRowHeight));
    verifyNum_->keyboardType = ui::KeyboardType::NumberPad;
    verifyBtn_ = F::button(root, "verifyBtn", 235, 215, 120, KQCodeCountdown::kSendTitle,
                           run(&KQCompanyRegisterViewController::getVerifyNum));
    recommendedPhoneText_ = F::field(root, "recommendedPhoneText", 260, "推荐人手机号码（选填）");
    F::button(root, "nextBtn", F::kLeft, 305, F::kWidth, "下一步",
              run(&KQCompanyRegisterViewController::next));
    F::endEditingOnTap(*this, run(&KQCompanyRegisterViewController::finishInput));
}

void KQCompanyRegisterViewController::viewWillAppear(bool) {
    kits::Analytics::shared().beginLogPageView(kPageName);
}

void KQCompanyRegisterViewController::viewWillDisappear(bool) {
    kits::Analytics::shared().endLogPageView(kPageName);
}

void KQCompanyRegisterViewController::finishInput() {
    if (isViewLoaded()) view()->endEditing(true);
}

bool KQCompanyRegisterViewController::isValidateEmail(const std::string& text) {
    return Des::isValidateEmail(text);
}

void KQCompanyRegisterViewController::getVerifyNum() {
    (void)view();
    if (requestingCode_) return;
    const std::string phone = phoneNum_->text();
    if (phone.empty()) {
        KQProgressHUD::showError("手机号不能为空");
        return;
    }
    if (!Des::isValidatePhoneNumber(phone)) {
        KQProgressHUD::showError("账号名必须为电话号码");
        return;
    }
    requestingCode_ = true;
    verifyBtn_->setUserInteractionEnabled(false);
    auto weak = std::weak_ptr<KQCompanyRegisterViewController>(
        std::static_pointer_cast<KQCompanyRegisterViewController>(shared_from_this()));
    KQAccountRequest::post(
        "RegisterContacts", "GetCompanySecurityCode", {{"phoneNo", Des::encryp(phone)}},
        [weak](const nlohmann::json& answer) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->requestingCode_ = false;
            const std::string status = KQAccountRequest::status(answer);
            // While the countdown runs the button stays closed; it opens it when it ends.
            if (status != "01" && status != "11") screen->verifyBtn_->setUserInteractionEnabled(true);
            if (status == "01" || status == "11") {
                KQProgressHUD::showSuccess("验证码已经下发到您的手机，请注意查收");
                screen->companyNo_ =
                    KQAccountRequest::text(KQAccountRequest::lastUserInfo(answer), "companyNo");
                screen->phoneNum_->setEnabled(false);
                screen->countdown_.start(screen->verifyBtn_);
            } else if (status == "00") {
                ui::AlertView::make("提示", "该手机号码已经注册过了，赶快去登陆吧！", {}, "好的")->show();
            } else {
                KQProgressHUD::showError(KQAccountRequest::message(answer));
            }
        },
        [weak] {
            if (auto screen = weak.lock()) {
                screen->requestingCode_ = false;
                screen->verifyBtn_->setUserInteractionEnabled(true);
            }
            KQProgressHUD::showNotNetWork();
        });
}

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
    if (!mail.empty() && !isValidateEmail(mail)) {
        KQProgressHUD::showError("请输入正确的邮箱地址");
        return;
    }
    if (companyNo_.empty()) {
        KQProgressHUD::showError("请先获取验证码");
        return;
    }
    KQProgressHUD::showMessage("正在检验验证码");
    auto weak = std::weak_ptr<KQCompanyRegisterViewController>(
        std::static_pointer_cast<KQCompanyRegisterViewController>(shared_from_this()));
    KQAccountRequest::post(
        "RegisterContacts", "CheckCompanySecurityCode",
        {{"companyNo", Des::encryp(companyNo_)}, {"securityCode", Des::encryp(code)}},
        [weak, company, mail, phone, code](const nlohmann::json& answer) {
            KQProgressHUD::hideHUD();
            auto screen = weak.lock();
            if (!screen) return;
            if (KQAccountRequest::status(answer) != "1") {
                ui::AlertView::make("验证提示", KQAccountRequest::message(answer), {}, "确定")->show();
                return;
            }
            auto step2 = std::make_shared<KQRegisterViewController2>();
            step2->titleName = "企业注册";
            step2->phoneNo = phone;
            step2->securityCode = code;
            step2->companyNo = screen->companyNo_;
            step2->companyName = company;
            step2->email = mail;
            step2->recommendedPhone = screen->recommendedPhoneText_->text();
            if (auto navigation = screen->navigationController()) navigation->pushViewController(step2, true);
        },
        [] {
            KQProgressHUD::hideHUD();
            KQProgressHUD::showNotNetWork();
        });
}
