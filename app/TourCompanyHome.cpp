// The tour's look at the demo company's home tab after its password login: the home with its
// banner, talents and hot ads, the banner a turn (3 s) later, the confirmation of refreshing all
// positions, and the posted positions opened by their shortcut; back on the home at the end.
#include "app/Tour.h"

#include "Classes/Company/KQCompanyHomePage.h"
#include "Classes/Company/KQPositonManageController.h"
#include "Classes/Company/KQRefreshAllPositions.h"
#include "Classes/Kit/widgets/KQHomeCarousel.h"
#include "platform/base/Clock.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TableView.h"

namespace kqx::app {

namespace {

std::shared_ptr<KQCompanyHomePage> companyHomeOn(const ui::testing::Driver& driver) {
    auto navigation = driver.navigationController();
    return navigation && !navigation->viewControllers().empty()
               ? std::dynamic_pointer_cast<KQCompanyHomePage>(navigation->viewControllers().front())
               : nullptr;
}

}  // namespace

void Tour::companyHomeSteps() {
    step("company-home", [&] {
        if (!selectTab(0)) return false;
        auto home = companyHomeOn(driver_);
        return home && waitFor([&] { return tabLoaded(); });
    });
    step("company-home-banner-turned", [&] {
        auto home = companyHomeOn(driver_);
        if (!home || !home->pageControl()) return false;
        const int before = home->pageControl()->currentPage();
        base::Clock::advance(3.0);
        driver_.settle(1);
        return home->pageControl()->currentPage() != before;
    });
    step("company-home-refreshed-all", [&] {
        auto refresh = driver_.findByAccessibilityLabel("refreshPosition", true);
        if (!refresh || !driver_.tap(refresh)) return false;
        return waitFor([&] { return driver_.hasText(KQRefreshAllPositions::kRefreshedText); });
    });
    step("company-home-positions", [&] {
        // Past the confirmation first.
        driver_.settle(KQRefreshAllPositions::kHudSeconds + 0.5);
        auto manage = driver_.findByAccessibilityLabel("positionManage", true);
        if (!manage || !driver_.tap(manage)) return false;
        driver_.settle(1);
        auto positions = topScreen<KQPositonManageController>();
        // The list's first page, not its pull-down spinner over no rows.
        return positions && waitFor([&] { return !positions->dataArr().empty() && networkIdle(); }) &&
               (driver_.settle(1), true);
    });
    step("company-home-again", [&] {
        auto navigation = driver_.navigationController();
        if (!navigation) return false;
        navigation->popToRootViewControllerAnimated(false);
        driver_.settle(1.5);
        return companyHomeOn(driver_) != nullptr;
    });
}

}  // namespace kqx::app
