/*
 * Offers the two kinds of registration and the user agreement, each behind a button that pushes
 * its own screen. viewDidLoad lays out the buttons and ties them to the public methods, which do
 * nothing when the screen is not inside a navigation controller. The appear and disappear calls
 * bracket the page view in the analytics.
 */
#include "Classes/Foundation/KQChooseRegisterViewController.h"

#include "Classes/Foundation/KQCompanyRegisterViewController.h"
#include "Classes/Foundation/KQLoginViewController.h"
#include "Classes/Foundation/KQRegisterViewController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "platform/base/Settings.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"

namespace {
// Begin and end must use the same name for the page view to be closed, hence one constant.
constexpr const char* kChooseRegisterPageName = "选择注册类型页";
}

void KQChooseRegisterViewController::viewDidLoad() {
    setTitle("快速注册");
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    using F = KQFormControls;
    // Each rows.next() takes the following row, so the order of these calls is the order on
    // screen.
    KQFormRows rows(root, 100, 20);
    F::button(root, "personalRegister", rows.next(), "个人注册",
              F::action(*this, &KQChooseRegisterViewController::personalRegister));
    F::button(root, "companyRegister", rows.next(), "企业注册",
              F::action(*this, &KQChooseRegisterViewController::companyRegister));
    F::button(root, "lookPrivacyPolicy", rows.next(), "《宽桥轩用户协议》",
              F::action(*this, &KQChooseRegisterViewController::lookPrivacyPolicy));
    F::endEditingOnTap(*this, F::action(*this, &KQChooseRegisterViewController::finishInput));
}

void KQChooseRegisterViewController::viewWillAppear(bool animated) {
    kits::Analytics::shared().beginLogPageView(kChooseRegisterPageName);
}

void KQChooseRegisterViewController::viewWillDisappear(bool animated) {
    kits::Analytics::shared().endLogPageView(kChooseRegisterPageName);
}

void KQChooseRegisterViewController::personalRegister() {
    if (auto navigation = navigationController())
        navigation->pushViewController(std::make_shared<KQRegisterViewController>(), true);
}

void KQChooseRegisterViewController::companyRegister() {
    if (auto navigation = navigationController())
        navigation->pushViewController(std::make_shared<KQCompanyRegisterViewController>(), true);
}

void KQChooseRegisterViewController::lookPrivacyPolicy() {
    // The login controller builds the agreement page through a static function, so no login screen
    // is needed here.
    if (auto navigation = navigationController())
        navigation->pushViewController(KQLoginViewController::userAgreementPage(), true);
}

void KQChooseRegisterViewController::finishInput() {
    // Asking for view() would load it, so a call before the screen is shown must stop at this
    // test.
    if (isViewLoaded()) view()->endEditing(true);
}
