// The tour's walk through the company's centre, the "me" tab: the demo company's header, counts
// and rows once its member information and counts have landed, the logo panel, a logo taken with
// the camera, uploaded and shown; and the company visitor's centre with its login button.
#include "app/Tour.h"

#include <memory>

#include "Classes/Company/KQCompanyProfileTableViewController.h"
#include "Classes/Kit/widgets/KQPhotoChooser.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

namespace kqx::app {

std::shared_ptr<KQCompanyProfileTableViewController> Tour::companyCentre() {
    if (!selectTab(kMeTab)) return nullptr;
    auto navigation = driver_.navigationController();
    if (!navigation) return nullptr;
    navigation->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
    return std::dynamic_pointer_cast<KQCompanyProfileTableViewController>(navigation->topViewController());
}

void Tour::companyCentreSteps() {
    std::weak_ptr<KQCompanyProfileTableViewController> opened;
    step("company-centre", [&] {
        auto centre = companyCentre();
        opened = centre;
        if (!centre) return false;
        centre->tableView()->setContentOffset({0, 0});
        const bool filled = waitFor([&] {
            return networkIdle() && centre->name()->currentTitle() &&
                   !centre->name()->currentTitle()->empty() &&
                   !centre->countLabel("PendingN")->text().empty();
        });
        driver_.settle(1);
        return filled;
    });
    step("company-centre-logo-panel", [&] {
        auto centre = opened.lock();
        if (!centre || !driver_.tap(centre->icon())) return false;
        driver_.settle(1);
        return centre->photoChooser() && centre->photoChooser()->coverView() &&
               driver_.findByAccessibilityLabel("takePhoto", true) != nullptr;
    });
    step("company-centre-logo-uploaded", [&] {
        auto centre = opened.lock();
        return centre && portraitTaken(*centre);
    });
}

void Tour::companyVisitorCentre() {
    step("company-visitor-centre", [&] {
        auto centre = companyCentre();
        if (!centre) return false;
        driver_.settle(1);
        return centre->infoView()->superview() == nullptr && !centre->loginBtn()->isHidden() &&
               driver_.findByAccessibilityLabel("loginBtn", true) != nullptr;
    });
}

}  // namespace kqx::app
