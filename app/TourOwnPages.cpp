// The tour's walk through the signed-in seeker's own pages and the company visitor's settings.
// Each group of steps has a function of its own below.
#include "app/Tour.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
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

void Tour::aboutHelpAndAdsSteps() {}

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
