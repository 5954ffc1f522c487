#include "Classes/Foundation/KQLoginViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Foundation/KQAccount.h"
#include "Classes/Foundation/KQAccountRequest.h"
#include "Classes/Foundation/KQAccountTool.h"
#include "Classes/Foundation/KQChooseRegisterViewController.h"
#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Foundation/KQDeviceIdentifier.h"
#include "Classes/Foundation/KQForgetPassWdViewController.h"
#include "Classes/Foundation/KQFormControls.h"
#include "Classes/Foundation/KQProgressHUD.h"
#include "Classes/Foundation/NSString+Des.h"
#include "Classes/Foundation/WebViewController.h"
#include "Classes/Messaging/ChatDataSource.h"
#include "platform/base/RecordMapper.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kPageName = "登陆页";

}  // namespace

KQLoginViewController::KQLoginViewController() = default;
KQLoginViewController::~KQLoginViewController() = default;

std::shared_ptr<KQLoginViewController> KQLoginViewController::self() {
    return std::static_pointer_cast<KQLoginViewController>(shared_from_this());
}

void KQLoginViewController::viewDidLoad() {
    setTitle("登录");
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    using F = KQFormControls;
    account_ = F::field(root, "account", 90, "请输入账号/手机号");
    account_->returnKeyType = ui::ReturnKeyType::Next;
    passwd_ = F::field(root, "passwd", 140, "请输入密码", true);
    passwd_->returnKeyType = ui::ReturnKeyType::Go;
    std::weak_ptr<KQLoginViewController> weak = self();
    auto run = [weak](void (KQLoginViewController::*action)()) {
        return [weak, action] {
            if (auto screen = weak.lock()) (screen.get()->*action)();
        };
    };
    agreeBtn_ = F::button(root, "agreeBtn", F::kLeft, 190, 150, "我已阅读并同意", nullptr);
    agreeBtn_->setTitle("✓ 我已阅读并同意", ui::ControlStateSelected);
    agreeBtn_->setSelected(true);
    agreeBtn_->addTarget(this, ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto screen = weak.lock()) screen->agreeBtnClick(static_cast<ui::Button&>(sender));
    });
    F::button(root, "userProtocol", 175, 190, 180, "《宽桥轩用户协议》",
              run(&KQLoginViewController::userProtocol));
    F::button(root, "login", F::kLeft, 240, F::kWidth, "登录", run(&KQLoginViewController::login));
    F::button(root, "fastRegister", F::kLeft, 290, 160, "快速注册",
              run(&KQLoginViewController::fastRegister));
    F::button(root, "forgetPasswd", 195, 290, 160, "忘记密码？", run(&KQLoginViewController::forgetPasswd));
    F::button(root, "personalVisitorLogin", F::kLeft, 340, 160, "求职者游客登录",
              run(&KQLoginViewController::personalVisitorLogin));
    F::button(root, "corporationVisitorLogin", 195, 340, 160, "企业游客登录",
              run(&KQLoginViewController::corporationVisitorLogin));
    F::endEditingOnTap(*this, run(&KQLoginViewController::finishInput));
    account_->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self()));
    passwd_->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self()));
}

void KQLoginViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Pushed inside a tab, only the app's own tab bar may show: the system's item buttons go.
    if (auto tabs = tabBarController()) {
        auto bar = tabs->tabBar();
        auto subviews = bar->subviews();
        for (const auto& subview : subviews) {
            if (dynamic_cast<ui::Control*>(subview.get())) subview->removeFromSuperview();
        }
    }
    kits::Analytics::shared().beginLogPageView(kPageName);
}

void KQLoginViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    kits::Analytics::shared().endLogPageView(kPageName);
}

void KQLoginViewController::showTabBar() {
    auto* window = ui::Application::shared().keyWindow();
    if (!window) return;
    window->setRootViewController(std::make_shared<KQCustormTabBarController>());
}

void KQLoginViewController::login() {
    (void)view();
    const std::string name = account_->text();
    const std::string password = passwd_->text();
    if (name.empty() || password.empty()) {
        KQProgressHUD::showError("请输入账号和密码");
        return;
    }
    if (!agreeBtn_->isSelected()) {
        KQProgressHUD::showError("您必须阅读并同意《宽桥轩用户协议》");
        return;
    }
    view()->endEditing(true);
    KQProgressHUD::showMessage("正在登陆");
    const std::string cipheredPassword = Des::encryp(password);
    std::weak_ptr<KQLoginViewController> weak = self();
    KQAccountRequest::post(
        "LoginContacts", "Login",
        {{"userId", Des::encryp(name)},
         {"userPwd", cipheredPassword},
         {"Udid", Des::encryptWithString(KQDeviceIdentifier::deviceIdentifier())}},
        [weak, cipheredPassword](const nlohmann::json& answer) {
            KQProgressHUD::hideHUD();
            auto screen = weak.lock();
            const std::string status = KQAccountRequest::status(answer);
            if (status == "11") {
                auto account = base::recordFromJson<KQAccount>(KQAccountRequest::lastUserInfo(answer));
                account.passwd = cipheredPassword;
                KQAccountTool::saveAccount(account);
                base::UserDefaults::standard().setBool(true, "isNewLogin");
                if (screen && screen->isViewLoaded()) screen->view()->endEditing(true);
                showTabBar();
                ChatDataSource::shareInstance().connectWithAccount(account);
            } else if (status == "00") {
                if (!screen) return;
                ui::AlertView::make("提示", "该用户不存在", std::weak_ptr<ui::AlertViewDelegate>(screen),
                                    "取消", {"去注册"})
                    ->show();
            } else if (status == "01") {
                KQProgressHUD::showError("用户名或者密码不正确");
                if (screen) screen->passwd_->becomeFirstResponder();
            } else {
                KQProgressHUD::showError(KQAccountRequest::message(answer));
            }
        },
        [] {
            KQProgressHUD::hideHUD();
            KQProgressHUD::showNotNetWork();
        });
}

void KQLoginViewController::visitorLoginWithAccount(const KQAccount& visitor) {
    (void)view();
    view()->endEditing(true);
    KQProgressHUD::showMessage("正在登陆");
    // The visitor's password is kept in request form already.
    const std::string storedPassword = visitor.passwd;
    std::weak_ptr<KQLoginViewController> weak = self();
    KQAccountRequest::post(
        "LoginContacts", "Login",
        {{"userId", Des::encryp(visitor.UserId)},
         {"userPwd", storedPassword},
         {"Udid", Des::encryptWithString(KQDeviceIdentifier::deviceIdentifier())}},
        [weak, storedPassword](const nlohmann::json& answer) {
            KQProgressHUD::hideHUD();
            auto screen = weak.lock();
            if (KQAccountRequest::status(answer) == "11") {
                auto account = base::recordFromJson<KQAccount>(KQAccountRequest::lastUserInfo(answer));
                account.passwd = storedPassword;
                account.setVisitor(true);
                KQAccountTool::saveAccount(account);
                if (screen && screen->isViewLoaded()) screen->view()->endEditing(true);
                showTabBar();
                return;
            }
            KQProgressHUD::showError(KQAccountRequest::message(answer));
            if (screen) screen->passwd_->becomeFirstResponder();
        },
        [] {
            KQProgressHUD::hideHUD();
            KQProgressHUD::showNotNetWork();
        });
}

void KQLoginViewController::personalVisitorLogin() {
    visitorLoginWithAccount(KQAccount::personalVisitorAccount());
}

void KQLoginViewController::corporationVisitorLogin() {
    visitorLoginWithAccount(KQAccount::corporationVisitorAccount());
}

void KQLoginViewController::agreeBtnClick(ui::Button& sender) {
    sender.setSelected(!sender.isSelected());
}

std::shared_ptr<ui::ViewController> KQLoginViewController::userAgreementPage() {
    auto web = std::make_shared<WebViewController>();
    web->setUrl(base::Settings::string("web.productAddress") + "/services.html");
    return web;
}

void KQLoginViewController::userProtocol() {
    if (auto navigation = navigationController()) navigation->pushViewController(userAgreementPage(), true);
}

void KQLoginViewController::fastRegister() {
    if (auto navigation = navigationController()) {
        navigation->pushViewController(std::make_shared<KQChooseRegisterViewController>(), true);
    }
}

void KQLoginViewController::forgetPasswd() {
    if (auto navigation = navigationController()) {
        navigation->pushViewController(std::make_shared<KQForgetPassWdViewController>(), true);
    }
}

void KQLoginViewController::finishInput() {
    if (isViewLoaded()) view()->endEditing(true);
}

void KQLoginViewController::clickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
    if (buttonIndex == 1) fastRegister();
}

bool KQLoginViewController::textFieldShouldReturn(ui::TextField& field) {
    if (&field == account_.get()) {
        passwd_->becomeFirstResponder();
    } else if (&field == passwd_.get()) {
        login();
    }
    return true;
}
