#include "Classes/Foundation/KQChangePasswdController.h"

#include <nlohmann/json.hpp>

#include "Classes/Foundation/KQAccount.h"
#include "Classes/Foundation/KQAccountTool.h"
#include "Classes/Foundation/KQBackendRequest.h"
#include "Classes/Foundation/KQFormControls.h"
#include "Classes/Foundation/KQLoginViewController.h"
#include "Classes/Foundation/KQProgressHUD.h"
#include "Classes/Foundation/KQRegisterViewController2.h"
#include "Classes/Foundation/KQSignOut.h"
#include "Classes/Foundation/NSString+Des.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"

namespace {
constexpr const char* kPageName = "修改密码页";
}

void KQChangePasswdController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQChangePasswdController>(); });
}

void KQChangePasswdController::viewDidLoad() {
    setTitle("修改密码");
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    using F = KQFormControls;
    KQFormRows rows(root, 90);
    orginPasswd_ = F::field(root, "orginPasswd", rows.next(), "请输入原始密码", true);
    passwd1_ = F::field(root, "passwd1", rows.next(), "请输入6-16位新密码", true);
    passwd2_ = F::field(root, "passwd2", rows.next(), "请再次输入新密码", true);
    F::button(root, "chage", rows.next(), "确认修改", F::action(*this, &KQChangePasswdController::chage));
    F::endEditingOnTap(*this, F::action(*this, &KQChangePasswdController::finishInput));
}

void KQChangePasswdController::viewWillAppear(bool) {
    kits::Analytics::shared().beginLogPageView(kPageName);
}

void KQChangePasswdController::viewWillDisappear(bool) {
    kits::Analytics::shared().endLogPageView(kPageName);
}

void KQChangePasswdController::finishInput() {
    if (isViewLoaded()) view()->endEditing(true);
}

void KQChangePasswdController::chage() {
    (void)view();
    const std::string current = orginPasswd_->text();
    const std::string password = passwd1_->text();
    const std::string confirmation = passwd2_->text();
    if (current.empty() || password.empty() || confirmation.empty()) {
        KQProgressHUD::showError("您必须输入密码并确认密码");
        return;
    }
    // The stored password is the request form of what was typed; deciphered it is the
    // typed text after request escaping, so the current text is compared in that form.
    auto account = KQAccountTool::account();
    if (!account || Des::decryp(account->passwd) != Des::decryp(Des::encryp(current))) {
        KQProgressHUD::showError("原始密码错误");
        return;
    }
    if (auto error = KQRegisterViewController2::passwordError(password, confirmation)) {
        KQProgressHUD::showError(*error);
        return;
    }
    KQProgressHUD::showMessage("正在保存修改");
    const std::string cipheredPassword = Des::encryp(confirmation);
    auto weak = std::weak_ptr<KQChangePasswdController>(
        std::static_pointer_cast<KQChangePasswdController>(shared_from_this()));
    KQBackendRequest::post(
        KQService::Center, "LoginContacts", "ResetPassword",
        {{"userId", Des::encryp(account->UserId)}, {"oldPwd", account->passwd}, {"newPwd", cipheredPassword}},
        [weak, account, cipheredPassword](const nlohmann::json& answer) {
            KQProgressHUD::hideHUD();
            if (KQBackendRequest::status(answer) != "1") {
                KQProgressHUD::showError(KQBackendRequest::message(answer));
                return;
            }
            KQAccount changed = *account;
            changed.passwd = cipheredPassword;
            KQAccountTool::saveAccount(changed);
            auto screen = weak.lock();
            if (!screen) return;
            ui::AlertView::make("提示", "密码修改成功,请重新登录!",
                                std::weak_ptr<ui::AlertViewDelegate>(screen), "好的")
                ->show();
        },
        [] {
            KQProgressHUD::hideHUD();
            KQProgressHUD::showNotNetWork();
        });
}

void KQChangePasswdController::clickedButtonAtIndex(ui::AlertView&, int) {
    KQSignOut::signOut(*this, std::make_shared<KQLoginViewController>());
}
