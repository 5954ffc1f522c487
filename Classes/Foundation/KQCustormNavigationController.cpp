#include "Classes/Foundation/KQCustormNavigationController.h"

#include "Classes/Foundation/KQLoginViewController.h"
#include "Classes/Foundation/KQPageViews.h"
#include "Classes/Kit/categories/UIBarButtonItem+Extension.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/base/Queue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Window.h"

namespace {

bool isOpenToVisitors(const ui::ViewController* screen) {
    return screen && dynamic_cast<const KQAllowGuestAccess*>(screen) != nullptr;
}

bool isVisitorSignedIn() {
    auto account = KQAccountTool::account();
    return account && account->isVisitor();
}

}  // namespace

KQCustormNavigationController::KQCustormNavigationController() {
    // The app-wide look, in place before this controller makes its bar.
    setupNavBarItem();
    setupNavBarTheme();
    // Every screen the app pushes shows inside one of these.
    KQPageViews::install();
}

std::shared_ptr<KQCustormNavigationController> KQCustormNavigationController::withRootViewController(
    std::shared_ptr<ui::ViewController> root) {
    auto nav = std::make_shared<KQCustormNavigationController>();
    nav->initWithRootViewController(root);
    return nav;
}

void KQCustormNavigationController::setupNavBarTheme() {
    // White titles on the app's teal bar with the "head_bg" image; light status bar text.
    auto& look = ui::NavigationBar::appearance();
    look.backgroundImage = ui::Image::named("head_bg");
    look.barTintColor = KQThemeColor();
    look.barStyle = ui::BarStyle::Black;
    look.titleColor = ui::Color::white();
    look.titleFont = ui::Font::systemFont(19);
}

void KQCustormNavigationController::setupNavBarItem() {
    // Bar item titles: white in the system font of 17 points; disabled ones grey, half seen.
    auto& look = ui::NavigationBar::appearance();
    look.tintColor = ui::Color::white();
    look.itemFont = ui::Font::systemFont(17);
    look.itemColor = ui::Color::white();
    look.disabledItemColor = ui::Color::rgb(0.6, 0.6, 0.6, 0.7);
}

void KQCustormNavigationController::viewDidLoad() {
    ui::NavigationController::viewDidLoad();
    navigationBar()->setTranslucent(false);
}

void KQCustormNavigationController::dressForPush(ui::ViewController& screen, bool hidesTabBar) {
    if (hidesTabBar) screen.setHidesBottomBarWhenPushed(true);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    screen.navigationItem().setLeftBarButtonItem(Extension::itemWithTarget(
        this,
        [weakSelf] {
            if (auto self = std::dynamic_pointer_cast<KQCustormNavigationController>(weakSelf.lock()))
                self->back();
        },
        "back", "back"));
}

void KQCustormNavigationController::pushViewController(const std::shared_ptr<ui::ViewController>& screen,
                                                       bool animated) {
    // A push of no screen is how screens send a visitor to the login, and there no stored account
    // counts as a visitor too; a real screen with no account stored is the entrance's own flow.
    const bool visitor = screen ? isVisitorSignedIn() : KQAccountTool::isVisitor();
    if (!visitor || isOpenToVisitors(screen.get())) {
        if (!screen) return;  // a caller error for real accounts; nothing to show
        if (!viewControllers().empty()) {
            // The seeker's personal centre keeps the tab bar visible.
            dressForPush(*screen, screen->className() != "KQProfileViewController");
        }
        ui::NavigationController::pushViewController(screen, animated);
        return;
    }
    // A visitor asked for a screen that needs a real account: the login screen instead.
    auto login = std::make_shared<KQLoginViewController>();
    const bool chatTab = screen && screen->className() == "KQChatViewController";
    if (!chatTab) dressForPush(*login, true);
    ui::NavigationController::pushViewController(login, animated);
}

std::shared_ptr<ui::ViewController> KQCustormNavigationController::popViewControllerAnimated(bool animated) {
    base::mainQueue().asyncAfter(1.0, [] { KQProgressHUD::hideHUD(); });
    if (auto* key = ui::Application::shared().keyWindow()) key->endEditing(true);
    return ui::NavigationController::popViewControllerAnimated(animated);
}

void KQCustormNavigationController::back() {
    goBack(true);
}
