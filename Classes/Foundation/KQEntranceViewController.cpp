#include "Classes/Foundation/KQEntranceViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Foundation/KQAccount.h"
#include "Classes/Foundation/KQAccountRequest.h"
#include "Classes/Foundation/KQAccountTool.h"
#include "Classes/Foundation/KQDeviceIdentifier.h"
#include "Classes/Foundation/KQFormControls.h"
#include "Classes/Foundation/KQLoginViewController.h"
#include "Classes/Foundation/KQProgressHUD.h"
#include "Classes/Foundation/NSString+Des.h"
#include "platform/base/RecordMapper.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace {

const ui::Color kTheme = ui::Color::rgb255(19, 181, 177);

std::shared_ptr<ui::Label> makeLabel(ui::View& parent, const ui::Rect& frame, const std::string& text,
                                     const ui::Font& font, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(ui::TextAlignment::Center);
    parent.addSubview(label);
    return label;
}

}  // namespace

void KQEntranceViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle(kTitle);
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());

    auto banner = std::make_shared<ui::View>(ui::Rect::make(0, 0, 375, 200));
    banner->setBackgroundColor(kTheme);
    root.addSubview(banner);
    makeLabel(*banner, ui::Rect::make(0, 50, 375, 50), "宽桥轩", ui::Font::boldSystemFont(36),
              ui::Color::white());
    makeLabel(*banner, ui::Rect::make(0, 110, 375, 30), "珠宝行业的招聘平台", ui::Font::systemFont(16),
              ui::Color::white());

    std::weak_ptr<KQEntranceViewController> weak =
        std::static_pointer_cast<KQEntranceViewController>(shared_from_this());
    auto run = [weak](void (KQEntranceViewController::*action)()) {
        return [weak, action] {
            if (auto screen = weak.lock()) (screen.get()->*action)();
        };
    };
    using F = KQFormControls;
    auto job = F::button(root, "zhaogongzuo", F::kLeft, 240, F::kWidth, "我要找工作",
                         run(&KQEntranceViewController::zhaogongzuo));
    auto talent = F::button(root, "zhaorencai", F::kLeft, 300, F::kWidth, "我要找人才",
                            run(&KQEntranceViewController::zhaorencai));
    auto login =
        F::button(root, "login", F::kLeft, 360, F::kWidth, "登录", run(&KQEntranceViewController::login));
    for (const auto& button : {job, talent}) {
        button->setBackgroundColor(kTheme);
        button->setTitleColor(ui::Color::white());
    }
    login->setTitleColor(kTheme);
    auto policy = F::button(root, "lookPrivacyPolicy", F::kLeft, 530, F::kWidth, "隐私政策",
                            run(&KQEntranceViewController::lookPrivacyPolicy));
    policy->setTitleColor(ui::Color::rgb255(120, 120, 120));
}

void KQEntranceViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    kits::Analytics::shared().beginLogPageView(kPageName);
}

void KQEntranceViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    kits::Analytics::shared().endLogPageView(kPageName);
}

void KQEntranceViewController::zhaogongzuo() {
    visitorLoginWithAccount(KQAccount::personalVisitorAccount());
}

void KQEntranceViewController::zhaorencai() {
    visitorLoginWithAccount(KQAccount::corporationVisitorAccount());
}

void KQEntranceViewController::login() {
    if (auto navigation = navigationController()) {
        navigation->pushViewController(std::make_shared<KQLoginViewController>(), true);
    }
}

void KQEntranceViewController::lookPrivacyPolicy() {
    if (auto navigation = navigationController()) {
        navigation->pushViewController(KQLoginViewController::userAgreementPage(), true);
    }
}

void KQEntranceViewController::visitorLoginWithAccount(const KQAccount& visitor) {
    KQProgressHUD::showMessage("正在登陆");
    const std::string storedPassword = visitor.passwd;
    KQAccountRequest::post(
        "LoginContacts", "Login",
        {{"userId", Des::encryp(visitor.UserId)},
         // Already in request form: sent as it is.
         {"userPwd", storedPassword},
         {"Udid", Des::encryptWithString(KQDeviceIdentifier::deviceIdentifier())}},
        [storedPassword](const nlohmann::json& answer) {
            KQProgressHUD::hideHUD();
            if (KQAccountRequest::status(answer) != "11") {
                KQProgressHUD::showError(KQAccountRequest::message(answer));
                return;
            }
            auto account = base::recordFromJson<KQAccount>(KQAccountRequest::lastUserInfo(answer));
            account.passwd = storedPassword;
            account.setVisitor(true);
            KQAccountTool::saveAccount(account);
            KQLoginViewController::showTabBar();
        },
        [] {
            KQProgressHUD::hideHUD();
            KQProgressHUD::showNotNetWork();
        });
}
