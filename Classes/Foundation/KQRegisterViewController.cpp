#include "Classes/Foundation/KQRegisterViewController.h"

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
constexpr const char* kPageName = "个人注册页";
}

void KQRegisterViewController::viewDidLoad() {
    setTitle("个人注册");
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    auto run = [weak](void (KQRegisterViewController::*action)()) {
        return [weak, action] {
            if (auto screen = std::static_pointer_cast<KQRegisterViewController>(weak.lock()))
                (screen.get()->*action)();
        };
    };
    using F = KQFormControls;
    account_ = F::field(root, "account", 90, "请输入手机号码");
    account_->keyboardType = ui::KeyboardType::NumberPad;
    verifyNum_ = F::field(root, "verifyNum", 140, "请输入验证码");
    verifyNum_->setFrame(ui::Rect::make(F::kLeft, 140, 205, F::kRowHeight));
    verifyNum_->keyboardType = ui::KeyboardType::NumberPad;
    verifyBtn_ = F::button(root, "verifyBtn", 235, 140, 120, KQCodeCountdown::kSendTitle, nullptr);
    verifyBtn_->addTarget(this, ui::ControlEventTouchUpInside,
                          [run](ui::Control&) { run (&KQRegisterViewController::startTime)(); });
    recommendedPhoneText_ = F::field(root, "recommendedPhoneText", 190, "推荐人手机号码（选填）");
    nextBtn_ =
        F::button(root, "nextBtn", F::kLeft, 240, F::kWidth, "下一步", run(&KQRegisterViewController::next));
    nextBtn_->setEnabled(false);
    verifyNum_->addTarget(this, ui::ControlEventEditingChanged,
                          [run](ui::Control&) { run (&KQRegisterViewController::textChange)(); });
    F::endEditingOnTap(*this, run(&KQRegisterViewController::finishInput));
}

void KQRegisterViewController::viewWillAppear(bool) {
    kits::Analytics::shared().beginLogPageView(kPageName);
}

void KQRegisterViewController::viewWillDisappear(bool) {
    kits::Analytics::shared().endLogPageView(kPageName);
}

void KQRegisterViewController::textChange() {
    nextBtn_->setEnabled(!account_->text().empty() && !verifyNum_->text().empty());
}

void KQRegisterViewController::finishInput() {
    if (isViewLoaded()) view()->endEditing(true);
}

void KQRegisterViewController::startTime() {
    (void)view();
    if (requestingCode_) return;
    const std::string phone = account_->text();
    if (phone.empty()) {
        KQProgressHUD::showError("手机号不能为空");
        return;
    }
    if (!Des::isValidatePhoneNumber(phone)) {
        KQProgressHUD::showError("账号名必须为电话号码");
        return;
    }
    verifyNum_->becomeFirstResponder();
    requestingCode_ = true;
    verifyBtn_->setUserInteractionEnabled(false);
    auto weak = std::weak_ptr<KQRegisterViewController>(
        std::static_pointer_cast<KQRegisterViewController>(shared_from_this()));
    KQAccountRequest::post(
        "RegisterContacts", "GetPersonalSecurityCode", {{"phoneNo", Des::encryp(phone)}},
        [weak](const nlohmann::json& answer) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->requestingCode_ = false;
            const std::string status = KQAccountRequest::status(answer);
            // While the countdown runs the button stays closed; it opens it when it ends.
            if (status != "01" && status != "11") screen->verifyBtn_->setUserInteractionEnabled(true);
            if (status == "01" || status == "11") {
                screen->userId_ = KQAccountRequest::text(KQAccountRequest::lastUserInfo(answer), "userId");
                KQProgressHUD::showSuccess("短信已下发到您的手机，请注意查收");
                screen->account_->setEnabled(false);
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

void KQRegisterViewController::next() {
    (void)view();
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
    KQProgressHUD::showMessage("正在检验验证码");
    auto weak = std::weak_ptr<KQRegisterViewController>(
        std::static_pointer_cast<KQRegisterViewController>(shared_from_this()));
    KQAccountRequest::post(
        "RegisterContacts", "CheckPersonalSecurityCode",
        {{"userId", Des::encryp(userId_)}, {"securityCode", Des::encryp(code)}},
        [weak, phone, code](const nlohmann::json& answer) {
            KQProgressHUD::hideHUD();
            auto screen = weak.lock();
            if (!screen) return;
            if (KQAccountRequest::status(answer) != "1") {
                ui::AlertView::make("验证提示", KQAccountRequest::message(answer), {}, "好的")->show();
                return;
            }
            auto step2 = std::make_shared<KQRegisterViewController2>();
            step2->titleName = "个人注册";
            step2->phoneNo = phone;
            step2->securityCode = code;
            step2->userId = screen->userId_;
            step2->recommendedPhone = screen->recommendedPhoneText_->text();
            if (auto navigation = screen->navigationController()) navigation->pushViewController(step2, true);
        },
        [] {
            KQProgressHUD::hideHUD();
            KQProgressHUD::showNotNetWork();
        });
}
