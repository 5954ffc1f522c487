/*
 * Builds the login form in code and turns its taps into a password login or a visitor login. A
 * typed login is checked locally and sent through KQLoginRequest; its answer either saves the
 * account, swaps the window's root and connects messaging, in that order, or leaves the form up
 * with a message chosen by the status. Visitor logins hand the saving and the swap to
 * KQLoginRequest::visitorLogin, so just the keyboard is dealt with here. Answers may arrive after
 * the screen is gone, which is why their blocks hold it weakly.
 */
#include "Classes/Foundation/KQLoginViewController.h"

#include "Classes/Foundation/KQChooseRegisterViewController.h"
#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Foundation/KQForgetPassWdViewController.h"
#include "Classes/Foundation/KQLoginRequest.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQChatService.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/WebViewController.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kLoginPageName = "登陆页";

}  // namespace

KQLoginViewController::KQLoginViewController() = default;
KQLoginViewController::~KQLoginViewController() = default;

std::optional<std::string> KQLoginViewController::pageName() const {
    return kLoginPageName;
}

std::shared_ptr<KQLoginViewController> KQLoginViewController::self() {
    // shared_from_this() needs a shared_ptr that already owns the screen, so this cannot be called
    // from the constructor; viewDidLoad() is the earliest use here.
    return std::static_pointer_cast<KQLoginViewController>(shared_from_this());
}

void KQLoginViewController::viewDidLoad() {
    setTitle("登录");
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    using F = KQFormControls;
    KQFormRows rows(root, 90);
    account_ = F::field(root, "account", rows.next(), "请输入账号/手机号");
    account_->returnKeyType = ui::ReturnKeyType::Next;
    passwd_ = F::field(root, "passwd", rows.next(), "请输入密码", true);
    passwd_->returnKeyType = ui::ReturnKeyType::Go;
    const auto [agreement, protocol] = rows.nextHalves();
    // Made without an action because agreeBtnClick() takes the button as its argument; addTarget()
    // below attaches it. The box starts out ticked, so the check in login() passes until the user
    // clears it.
    agreeBtn_ = F::button(root, "agreeBtn", agreement, "我已阅读并同意", nullptr);
    agreeBtn_->setTitle("✓ 我已阅读并同意", ui::ControlStateSelected);
    agreeBtn_->setSelected(true);
    agreeBtn_->addTarget(this, ui::ControlEventTouchUpInside,
                         F::action(*this, &KQLoginViewController::agreeBtnClick));
    F::button(root, "userProtocol", protocol, "《宽桥轩用户协议》",
              F::action(*this, &KQLoginViewController::userProtocol));
    F::button(root, "login", rows.next(), "登录", F::action(*this, &KQLoginViewController::login));
    const auto [registration, forgotten] = rows.nextHalves();
    F::button(root, "fastRegister", registration, "快速注册",
              F::action(*this, &KQLoginViewController::fastRegister));
    F::button(root, "forgetPasswd", forgotten, "忘记密码？",
              F::action(*this, &KQLoginViewController::forgetPasswd));
    const auto [seeker, company] = rows.nextHalves();
    F::button(root, "personalVisitorLogin", seeker, "求职者游客登录",
              F::action(*this, &KQLoginViewController::personalVisitorLogin));
    F::button(root, "corporationVisitorLogin", company, "企业游客登录",
              F::action(*this, &KQLoginViewController::corporationVisitorLogin));
    F::endEditingOnTap(*this, F::action(*this, &KQLoginViewController::finishInput));
    // The fields get weak pointers: the screen owns them, and a strong pointer back would keep
    // both alive for good.
    account_->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self()));
    passwd_->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self()));
}

void KQLoginViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Pushed inside a tab, only the app's own tab bar may show: the system's item buttons go.
    if (auto tabs = tabBarController()) {
        auto bar = tabs->tabBar();
        // A copy of the list, since removeFromSuperview() changes the bar's own while the loop
        // runs.
        auto subviews = bar->subviews();
        for (const auto& subview : subviews) {
            // The cast picks out views derived from ui::Control; plain views among the bar's
            // subviews stay.
            if (dynamic_cast<ui::Control*>(subview.get())) subview->removeFromSuperview();
        }
    }
}

// Static, so that an accepted login can call it after its screen is gone. Without a key window it
// does nothing.
void KQLoginViewController::showTabBar() {
    auto* window = ui::Application::shared().keyWindow();
    if (!window) return;
    window->setRootViewController(std::make_shared<KQCustormTabBarController>());
}

// Loads the view before reading the fields, as they are null until viewDidLoad() has made them.
// Empty input and a cleared agreement each end the login here, before anything is sent.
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
    // Converted once and captured below: outcomeOf() needs the form that was sent, whatever the
    // field holds by the time the answer comes.
    const KQRequestForm sentPassword = KQRequestForm::of(password);
    KQRequest request = KQLoginRequest::request(name, sentPassword);
    request.busyText = "正在登陆";
    // One login at a time: a second tap would swap the tab bar and connect messaging twice.
    request.oneAtATime = "";
    std::weak_ptr<KQLoginViewController> weak = self();
    // An accepted login signs in whether or not the screen still shows.
    KQBackendRequest::sendOutliving(*this, std::move(request), [weak, sentPassword](const KQAnswer& answer) {
        // Returns before outcomeOf(), so a missing network gets its own notice instead of being
        // read as a login status.
        if (answer.outcome == KQRequestOutcome::NoNetwork) {
            KQProgressHUD::showNotNetWork();
            return;
        }
        const auto outcome = KQLoginRequest::outcomeOf(answer, sentPassword);
        auto screen = weak.lock();
        if (outcome.account) {
            // Saved before showTabBar(), because screens such as KQPersonalCentre read
            // KQAccountTool::account() while they load.
            KQAccountTool::saveAccount(*outcome.account);
            base::UserDefaults::standard().setBool(true, "isNewLogin");
            // The isViewLoaded() test keeps view() from loading a view just to drop its keyboard.
            if (screen && screen->isViewLoaded()) screen->view()->endEditing(true);
            showTabBar();
            KQChatService::connect(*outcome.account);
        } else if (outcome.status == KQStatus::kUnknownUser) {
            // The alert needs the screen as its delegate to lead on to registration, so it is left
            // out when the screen is gone.
            if (!screen) return;
            ui::AlertView::make("提示", "该用户不存在", std::weak_ptr<ui::AlertViewDelegate>(screen), "取消",
                                {"去注册"})
                ->show();
        } else if (outcome.status == KQStatus::kWrongPassword) {
            KQProgressHUD::showError("用户名或者密码不正确");
            if (screen) screen->passwd_->becomeFirstResponder();
        } else {
            // Statuses without a case of their own end in the kit's common handling of the answer.
            KQBackendRequest::end(answer);
        }
    });
}

// Shared by both visitor buttons, which differ in the account they pass. The block deals with
// focus alone: an accepted login drops the keyboard, a refused one puts the cursor in the password
// field.
void KQLoginViewController::visitorLoginWithAccount(const KQAccount& visitor) {
    (void)view();
    view()->endEditing(true);
    std::weak_ptr<KQLoginViewController> weak = self();
    KQLoginRequest::visitorLogin(*this, visitor, [weak](bool accepted) {
        auto screen = weak.lock();
        if (!screen) return;
        if (accepted) {
            if (screen->isViewLoaded()) screen->view()->endEditing(true);
        } else {
            screen->passwd_->becomeFirstResponder();
        }
    });
}

void KQLoginViewController::personalVisitorLogin() {
    visitorLoginWithAccount(KQAccount::personalVisitorAccount());
}

void KQLoginViewController::corporationVisitorLogin() {
    visitorLoginWithAccount(KQAccount::corporationVisitorAccount());
}

// The selected state is the sole record of the consent; login() reads it back from the button.
void KQLoginViewController::agreeBtnClick(ui::Button& sender) {
    sender.setSelected(!sender.isSelected());
}

// Static and returned unpushed, so a caller can show it on a navigation controller of its own. The
// address is the configured product site followed by "/services.html".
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

// Index 0 is the cancel button "取消" and 1 the first of the others, "去注册". The alert is not
// examined, as the unknown-user one is the single alert this file makes.
void KQLoginViewController::clickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
    if (buttonIndex == 1) fastRegister();
}

// Fields are told apart by address. Return in the account field moves on to the password; in the
// password field it submits through login(), so the same checks apply as for the button.
bool KQLoginViewController::textFieldShouldReturn(ui::TextField& field) {
    if (&field == account_.get()) {
        passwd_->becomeFirstResponder();
    } else if (&field == passwd_.get()) {
        login();
    }
    return true;
}
