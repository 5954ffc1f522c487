// The tour's walk through the signed-in seeker's own pages and the company visitor's settings.
// Each group of steps has a function of its own below.
#include "app/Tour.h"

#include "Classes/Foundation/KQLoginOutController.h"
#include "platform/base/Clock.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace kqx::app {

void Tour::seekerOwnPages() {
    settingsSteps();
    aboutHelpAndAdsSteps();
    mapAndCitySteps();
    scanAndShareSteps();
    // Later segments go here, before the sign-out that ends the walk.
    signOutStep();
}

bool Tour::pushOnMeTab(const std::shared_ptr<ui::ViewController>& screen) {
    if (!screen || !selectTab(4)) return false;
    auto navigation = driver_.navigationController();
    if (!navigation) return false;
    navigation->pushViewController(screen, true);
    driver_.settle(1);
    return topScreenClassName() == screen->className();
}

// ---------------------------------------------------------------------------------------------
// Settings, the own QR code page and binding a phone or an e-mail address.

namespace {

std::shared_ptr<KQLoginOutController> settingsPage() {
    auto board = ui::Storyboard::storyboardWithName(KQLoginOutController::kStoryboard);
    return std::dynamic_pointer_cast<KQLoginOutController>(
        board ? board->instantiateViewControllerWithIdentifier(KQLoginOutController::kScene) : nullptr);
}

}  // namespace

void Tour::settingsSteps() {
    std::weak_ptr<KQLoginOutController> settings;
    step("settings", [&] {
        auto page = settingsPage();
        settings = page;
        return pushOnMeTab(page) && driver_.hasText("清除缓存");
    });
    step("settings-qr-code", [&] {
        auto page = settings.lock();
        if (!page || !driver_.selectRow(page->tableView(), 0, 0)) return false;
        const bool shown = waitFor([&] { return topScreenClassName() == "WebViewController"; });
        driver_.settle(1.5);
        return shown && driver_.hasText("我的二维码");
    });
    step("settings-bind-phone-counting-down", [&] {
        auto page = settings.lock();
        if (!page || !driver_.tapBack()) return false;
        driver_.settle(1);
        if (!driver_.selectRow(page->tableView(), 1, 1)) return false;
        driver_.settle(1);
        auto field = [&](const char* outlet, const char* text) {
            auto view = driver_.findByAccessibilityLabel(outlet);
            return view && driver_.tap(view) && driver_.typeText(text);
        };
        if (!field("pwd", kSeekerPassword) || !field("bindPhone", "13700137000")) return false;
        auto button =
            std::dynamic_pointer_cast<ui::Button>(driver_.findByAccessibilityLabel("getSecutityCode"));
        if (!button || !driver_.tap(button)) return false;
        auto title = [&] { return button->currentTitle().value_or(""); };
        if (!waitFor([&] { return title() == "59秒后重新发送"; })) return false;
        // A few seconds on, so the picture shows the count going down.
        for (int second = 0; second < 3; ++second) base::Clock::advance(1);
        const bool counting = waitFor([&] { return title() == "56秒后重新发送"; });
        if (auto* window = ui::testing::Driver::keyWindow()) window->endEditing(true);
        driver_.settle(1.5);
        return counting;
    });
    // The later segments start from the "me" page again.
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(1);
}

// ---------------------------------------------------------------------------------------------
// About, usage help, feedback and the ad banner.

void Tour::aboutHelpAndAdsSteps() {}

// ---------------------------------------------------------------------------------------------
// A company on the map, the place chooser and the city chooser.

void Tour::mapAndCitySteps() {}

// ---------------------------------------------------------------------------------------------
// The QR scan screen and the share sheet.

void Tour::scanAndShareSteps() {}

// ---------------------------------------------------------------------------------------------
// The sign-out from settings: the last step of the walk.

void Tour::signOutStep() {
    step("signed-out-from-settings", [&] {
        if (!pushOnMeTab(settingsPage())) return false;
        auto signOut = driver_.findByAccessibilityLabel("loginOut");
        if (!signOut || !driver_.tap(signOut)) return false;
        driver_.settle(1);
        if (!driver_.hasText("是否要退出登录？") || !driver_.pressAlertButton("退出")) return false;
        driver_.settle(1.5);
        return rootClassName() == "KQCustormNavigationController" &&
               topScreenClassName() == "KQEntranceViewController";
    });
}

// ---------------------------------------------------------------------------------------------
// The company visitor's settings.

void Tour::companyVisitorSettings() {
    step("company-visitor-settings", [&] {
        // The company's own option shows as its third section.
        return pushOnMeTab(settingsPage()) && driver_.findByAccessibilityLabel("pushSwitch", true) != nullptr;
    });
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(1);
}

}  // namespace kqx::app
