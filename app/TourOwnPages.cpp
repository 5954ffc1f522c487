// The tour's walk through the signed-in seeker's own pages and the company visitor's settings.
// Each group of steps has a function of its own below.
#include "app/Tour.h"

#include "Classes/Foundation/KQScanViewController.h"
#include "Classes/Foundation/ShareHelper.h"
#include "platform/kits/Share.h"
#include "platform/kits/ShareSheetView.h"
#include "platform/ui/Button.h"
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

void Tour::scanAndShareSteps() {
    // The camera sees the desk of its fixture picture: no code, so the screen stays and scans.
    step("scan-screen", [&] {
        auto scan = std::make_shared<KQScanViewController>();
        if (!pushOnMeTab(scan)) return false;
        driver_.settle(1);
        return scan->isScanning() && driver_.hasText(KQScanViewController::kHint) && scan->btnPhoto() &&
               driver_.isVisible(*scan->btnPhoto());
    });
    // The "me" page shares the app: the backend's texts, then the sheet over the page.
    step("share-sheet", [&] {
        driver_.tapBack();
        driver_.settle(1);
        auto navigation = driver_.navigationController();
        if (!navigation || navigation->viewControllers().size() != 1) return false;
        ShareHelper::shareAppWithViewController(navigation->topViewController());
        const bool shown = waitFor([] { return kits::Share::shared().presentedSheetView() != nullptr; });
        driver_.settle(1);
        return shown && driver_.hasText(kits::ShareSheetView::kTitle) && driver_.hasText("微信朋友圈");
    });
    driver_.tapText(kits::ShareSheetView::kCancelTitle);
    driver_.settle(0.5);
}

// ---------------------------------------------------------------------------------------------
// The sign-out from settings: the last step of the walk.

void Tour::signOutStep() {}

// ---------------------------------------------------------------------------------------------
// The company visitor's settings.

void Tour::companyVisitorSettings() {}

}  // namespace kqx::app
