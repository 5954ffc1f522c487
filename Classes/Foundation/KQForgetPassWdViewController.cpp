#include "Classes/Foundation/KQForgetPassWdViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Foundation/KQAccountRequest.h"
#include "Classes/Foundation/KQForgetPassWdViewController2.h"
#include "Classes/Foundation/KQFormControls.h"
#include "Classes/Foundation/KQProgressHUD.h"
#include "Classes/Foundation/NSString+Des.h"
#include "Classes/Foundation/NSString+DesUtilities.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

namespace {
constexpr const char* kPageName = "找回密码页";
}

void KQForgetPassWdViewController::viewDidLoad() {
    setTitle("找回密码");
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    auto run = [weak](void (KQForgetPassWdViewController::*action)()) {
        return [weak, action] {
            if (auto screen = std::static_pointer_cast<KQForgetPassWdViewController>(weak.lock()))
                (screen.get()->*action)();
        };
    };
    using F = KQFormControls;
    phoneNum_ = F::field(root, "phoneNum", 90, "请输入注册时的手机号码");
    phoneNum_->keyboardType = ui::KeyboardType::NumberPad;
    verifyNum_ = F::field(root, "verifyNum", 140, "请输入验证码");
    verifyNum_->setFrame(ui::Rect::make(F::kLeft, 140, 205, F::kRowHeight));
    verifyNum_->keyboardType = ui::KeyboardType::NumberPad;
    verifyBtn_ = F::button(root, "verifyBtn", 235, 140, 120, KQCodeCountdown::kSendTitle,
                           run(&KQForgetPassWdViewController::verify));
    F::button(root, "next", F::kLeft, 190, F::kWidth, "下一步", run(&KQForgetPassWdViewController::next));
    F::endEditingOnTap(*this, run(&KQForgetPassWdViewController::finishInput));
}

void KQForgetPassWdViewController::viewWillAppear(bool) {
    kits::Analytics::shared().beginLogPageView(kPageName);
}

void KQForgetPassWdViewController::viewWillDisappear(bool) {
    kits::Analytics::shared().endLogPageView(kPageName);
}

void KQForgetPassWdViewController::finishInput() {
    if (isViewLoaded()) view()->endEditing(true);
}

void KQForgetPassWdViewController::verify() {
    (void)view();
    if (requestingCode_) return;
    const std::string phone = phoneNum_->text();
    if (phone.empty()) {
        KQProgressHUD::showError("手机号不能为空");
        return;
    }
    if (!Des::isValidatePhoneNumber(phone)) {
        KQProgressHUD::showError("请输入正确的手机号码");
        return;
    }
    verifyNum_->becomeFirstResponder();
    requestingCode_ = true;
    verifyBtn_->setUserInteractionEnabled(false);
    auto weak = std::weak_ptr<KQForgetPassWdViewController>(
        std::static_pointer_cast<KQForgetPassWdViewController>(shared_from_this()));
    KQAccountRequest::post(
        "LoginContacts", "GetForgetPwdSecurityCode", {{"phoneNo", Des::encryp(phone)}},
        [weak](const nlohmann::json& answer) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->requestingCode_ = false;
            const std::string status = KQAccountRequest::status(answer);
            if (status == "11") {
                KQProgressHUD::showSuccess("短信已下发到您的手机，请注意查收");
                screen->phoneNum_->setEnabled(false);
                screen->countdown_.start(screen->verifyBtn_);
                return;
            }
            screen->verifyBtn_->setUserInteractionEnabled(true);
            if (status == "00") {
                ui::AlertView::make("提示", "该用户不存在，赶快去注册吧！", {}, "好的")->show();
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

void KQForgetPassWdViewController::next() {
    (void)view();
    const std::string phone = phoneNum_->text();
    const std::string code = verifyNum_->text();
    if (phone.empty() || code.empty()) {
        KQProgressHUD::showError("手机号码和验证码必须填写完整");
        return;
    }
    if (!Des::isValidatePhoneNumber(phone)) {
        KQProgressHUD::showError("请输入正确的手机号码");
        return;
    }
    KQProgressHUD::showMessage("正在检验验证码");
    auto weak = std::weak_ptr<KQForgetPassWdViewController>(
        std::static_pointer_cast<KQForgetPassWdViewController>(shared_from_this()));
    KQAccountRequest::post(
        "LoginContacts", "CheckForgetPwdSecurityCode",
        {{"phoneNo", Des::encryp(phone)}, {"securityCode", Des::encryp(code)}},
        [weak, phone, code](const nlohmann::json& answer) {
            KQProgressHUD::hideHUD();
            auto screen = weak.lock();
            if (!screen) return;
            if (KQAccountRequest::status(answer) != "1") {
                ui::AlertView::make("提示", KQAccountRequest::message(answer), {}, "好的")->show();
                return;
            }
            auto step2 = std::make_shared<KQForgetPassWdViewController2>();
            step2->phoneNum = phone;
            step2->securityCode = code;
            if (auto navigation = screen->navigationController()) navigation->pushViewController(step2, true);
        },
        [] {
            KQProgressHUD::hideHUD();
            KQProgressHUD::showNotNetWork();
        });
}
