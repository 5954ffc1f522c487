/*
 * Takes a new password twice, checks it on the device and sends it with the phone number and code
 * from step 1. The fields are made when the view loads, and save reads them. Acceptance by the
 * server raises an alert, and its button call leads back to the root of the stack. After a failed
 * check the screen stays as it is, so the user can correct the input.
 */
#include "Classes/Foundation/KQForgetPassWdViewController2.h"

#include <nlohmann/json.hpp>

#include "Classes/Foundation/KQRegisterViewController2.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

namespace {
constexpr const char* kResetPasswdPageName = "重设密码页";
}

std::optional<std::string> KQForgetPassWdViewController2::pageName() const {
    return kResetPasswdPageName;
}

void KQForgetPassWdViewController2::viewDidLoad() {
    setTitle("找回密码");
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    using F = KQFormControls;
    KQFormRows rows(root, 90);
    passwd_ = F::field(root, "passwd", rows.next(), "请输入6-16位新密码", true);
    passwd2_ = F::field(root, "passwd2", rows.next(), "请再次输入新密码", true);
    F::button(root, "save", rows.next(), "保存", F::action(*this, &KQForgetPassWdViewController2::save));
    F::endEditingOnTap(*this, F::action(*this, &KQForgetPassWdViewController2::finishInput));
}

void KQForgetPassWdViewController2::finishInput() {
    if (isViewLoaded()) view()->endEditing(true);
}

// The view is asked for first so that the password fields exist before they are read.
void KQForgetPassWdViewController2::save() {
    (void)view();
    const std::string confirmation = passwd2_->text();
    // The registration screen's rule is reused, so both screens accept the same passwords. A
    // returned text is the error to show; no value means the pair passed and the request may go
    // out.
    if (auto error = KQRegisterViewController2::passwordError(passwd_->text(), confirmation)) {
        KQProgressHUD::showError(*error);
        return;
    }
    KQRequest request{KQService::Center,
                      "LoginContacts",
                      "ResetForgetPassword",
                      {{"phoneNo", phoneNum}, {"userPwd", confirmation}, {"securityCode", securityCode}}};
    request.busyText = "正在保存密码";
    request.oneAtATime = "";
    KQBackendRequest::sendAccepted<KQForgetPassWdViewController2>(
        *this, std::move(request), [](KQForgetPassWdViewController2& screen, const nlohmann::json&) {
            // shared_from_this yields a plain view controller pointer, so a dynamic cast is needed
            // to reach the delegate base of the same object.
            auto delegate = std::dynamic_pointer_cast<ui::AlertViewDelegate>(screen.shared_from_this());
            ui::AlertView::make("提示", "密码重置成功，赶快去登陆试试吧", delegate, "好的")->show();
        });
}

// The button index is ignored, so whichever button is tapped leaves the recovery screens.
void KQForgetPassWdViewController2::clickedButtonAtIndex(ui::AlertView&, int) {
    // The keyboard goes with the screens that are popped.
    finishInput();
    // Popping to the root removes both recovery steps at once, so the user does not return to a
    // code that has been used.
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(false);
}
