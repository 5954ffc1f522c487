#include "Classes/Foundation/KQChooseRegisterViewController.h"

#include "Classes/Foundation/KQCompanyRegisterViewController.h"
#include "Classes/Foundation/KQFormControls.h"
#include "Classes/Foundation/KQLoginViewController.h"
#include "Classes/Foundation/KQRegisterViewController.h"
#include "platform/base/Settings.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"

namespace {
constexpr const char* kPageName = "选择注册类型页";
}

void KQChooseRegisterViewController::viewDidLoad() {
    setTitle("快速注册");
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    auto run = [weak](void (KQChooseRegisterViewController::*action)()) {
        return [weak, action] {
            if (auto screen = std::static_pointer_cast<KQChooseRegisterViewController>(weak.lock()))
                (screen.get()->*action)();
        };
    };
    using F = KQFormControls;
    F::button(root, "personalRegister", F::kLeft, 100, F::kWidth, "个人注册",
              run(&KQChooseRegisterViewController::personalRegister));
    F::button(root, "companyRegister", F::kLeft, 160, F::kWidth, "企业注册",
              run(&KQChooseRegisterViewController::companyRegister));
    F::button(root, "lookPrivacyPolicy", F::kLeft, 220, F::kWidth, "《宽桥轩用户协议》",
              run(&KQChooseRegisterViewController::lookPrivacyPolicy));
    F::endEditingOnTap(*this, run(&KQChooseRegisterViewController::finishInput));
}

void KQChooseRegisterViewController::viewWillAppear(bool animated) {
    kits::Analytics::shared().beginLogPageView(kPageName);
}

void KQChooseRegisterViewController::viewWillDisappear(bool animated) {
    kits::Analytics::shared().endLogPageView(kPageName);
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
    if (auto navigation = navigationController())
        navigation->pushViewController(KQLoginViewController::userAgreementPage(), true);
}

void KQChooseRegisterViewController::finishInput() {
    if (isViewLoaded()) view()->endEditing(true);
}
