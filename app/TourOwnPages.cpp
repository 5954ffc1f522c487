// The tour's walk through the signed-in seeker's own pages and the company visitor's settings.
// Each group of steps has a function of its own below.
#include "app/Tour.h"

#include "Classes/Foundation/KQAboutController.h"
#include "Classes/Foundation/KQAdviseController.h"
#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Foundation/KQHelpViewController.h"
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

void Tour::settingsSteps() {}

// ---------------------------------------------------------------------------------------------
// About, usage help, feedback and the ad banner.

void Tour::aboutHelpAndAdsSteps() {
    auto centreScene = [](const char* scene) {
        auto storyboard = ui::Storyboard::storyboardWithName(KQCustormTabBarController::kProfileStoryboard);
        return storyboard ? storyboard->instantiateViewControllerWithIdentifier(scene) : nullptr;
    };
    auto backToMe = [&] {
        if (auto navigation = driver_.navigationController())
            navigation->popToRootViewControllerAnimated(false);
        driver_.settle(0.5);
    };
    step("about", [&] {
        backToMe();
        return pushOnMeTab(centreScene(KQAboutController::kScene)) && driver_.hasText("宽桥轩 v2.3.0 (230)");
    });
    std::shared_ptr<KQHelpViewController> help;
    step("help", [&] {
        backToMe();
        help = std::make_shared<KQHelpViewController>();
        if (!pushOnMeTab(help)) return false;
        const bool listed = waitFor([&] { return !help->data().empty(); });
        driver_.settle(1);
        return listed;
    });
    step("help-page", [&] {
        if (!help || help->data().empty() || !driver_.selectRow(help->tableView(), 0, 1)) return false;
        const std::string title = help->data()[1].KeyName.value_or("");
        const bool loaded = waitFor([&] {
            auto navigation = driver_.navigationController();
            return navigation && navigation->topViewController()->title() == title;
        });
        driver_.settle(1);
        return loaded;
    });
    help.reset();
    step("feedback", [&] {
        backToMe();
        if (!pushOnMeTab(centreScene(KQAdviseController::kScene))) return false;
        auto advise = driver_.findByAccessibilityLabel("advise");
        auto contact = driver_.findByAccessibilityLabel("contact");
        if (!advise || !contact || !driver_.tap(advise)) return false;
        driver_.typeText("希望职位搜索能按珠宝品类筛选，比如黄金、翡翠和钻石。");
        driver_.tap(contact);
        driver_.typeText("13800138000");
        driver_.settle(0.5);
        return true;
    });
    step("feedback-sent", [&] {
        auto commit = driver_.findByAccessibilityLabel("commit");
        if (!commit || !driver_.tap(commit)) return false;
        return waitFor([&] { return driver_.hasText(KQAdviseController::kThanksText); });
    });
    // The form thanks, then goes back to the "me" page.
    driver_.settle(KQAdviseController::kThanksDuration + 0.5);
    backToMe();
}

// ---------------------------------------------------------------------------------------------
// A company on the map, the place chooser and the city chooser.

void Tour::mapAndCitySteps() {}

// ---------------------------------------------------------------------------------------------
// The QR scan screen and the share sheet.

void Tour::scanAndShareSteps() {}

// ---------------------------------------------------------------------------------------------
// The sign-out from settings: the last step of the walk.

void Tour::signOutStep() {}

// ---------------------------------------------------------------------------------------------
// The company visitor's settings.

void Tour::companyVisitorSettings() {}

}  // namespace kqx::app
