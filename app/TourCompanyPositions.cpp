// The tour's walk through the demo company's posted positions: a fresh launch and the password
// login of 561207, its home tab (TourCompanyHome.cpp), its position list pushed on the home tab
// as the company tabs will open it, the state dropdown and the open positions, one previewed as
// seekers see it, and the posted position detail pushed above the list. The posting form's steps
// follow.
#include "app/Tour.h"

#include <algorithm>

#include "Classes/Company/KQPositonDetailController.h"
#include "Classes/Company/KQPositonManageController.h"
#include "Classes/Jobs/KQPositionDetailsController.h"
#include "Classes/Kit/models/KQPositionDetailsModel.h"
#include "Classes/Kit/models/KQPositionInfoModel.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace kqx::app {

void Tour::companyPositionsSteps() {
    freshLaunch("fresh-launch-company-password");
    walkWelcomePages();
    passwordLogin("company", kCompanyLogin, kCompanyPassword);
    companyHomeSteps();

    std::weak_ptr<KQPositonManageController> positions;
    auto list = [&] { return positions.lock(); };
    auto backToList = [&] {
        auto navigation = driver_.navigationController();
        auto screen = list();
        if (!navigation || !screen) return false;
        navigation->popToViewController(screen, true);
        driver_.settle(1);
        return topScreenClassName() == "KQPositonManageController";
    };

    step("company-positions", [&] {
        auto board = ui::Storyboard::storyboardWithName(KQPositonManageController::kStoryboard);
        auto screen = std::dynamic_pointer_cast<KQPositonManageController>(
            board ? board->instantiateViewControllerWithIdentifier(KQPositonManageController::kScene) : nullptr);
        positions = screen;
        return pushOnTab(0, screen) && waitFor([&] { return !screen->dataArr().empty(); });
    });
    step("company-positions-state-dropdown", [&] {
        auto screen = list();
        if (!screen || !driver_.tap(driver_.findByAccessibilityLabel("stateFilter", true))) return false;
        driver_.settle(0.5);
        return screen->menu() && screen->menu()->superview() && driver_.hasText(KQPositonManageController::kClosedState);
    });
    step("company-positions-closed", [&] {
        auto screen = list();
        if (!screen || !driver_.tapText(KQPositonManageController::kClosedState)) return false;
        const bool loaded = waitFor([&] {
            const auto& rows = screen->dataArr();
            return !rows.empty() && std::all_of(rows.begin(), rows.end(), [](const auto& row) { return !row->isOpen(); });
        });
        driver_.settle(1);
        return loaded;
    });
    step("company-positions-open", [&] {
        auto screen = list();
        if (!screen || !driver_.tap(driver_.findByAccessibilityLabel("stateFilter", true))) return false;
        driver_.settle(0.5);
        if (!driver_.tapText(KQPositonManageController::kOpenState)) return false;
        const bool loaded = waitFor([&] {
            const auto& rows = screen->dataArr();
            return !rows.empty() && std::all_of(rows.begin(), rows.end(), [](const auto& row) { return row->isOpen(); });
        });
        driver_.settle(1);
        return loaded;
    });
    step("company-position-preview", [&] {
        auto screen = list();
        if (!screen || !driver_.selectRow(screen->tableView(), 0, 0)) return false;
        driver_.settle(1.5);
        auto navigation = driver_.navigationController();
        auto details = std::dynamic_pointer_cast<KQPositionDetailsController>(
            navigation ? navigation->topViewController() : nullptr);
        return details && details->isHiddenBottomView() && details->model() &&
               details->model()->ID == screen->dataArr()[0]->ID;
    });
    step("company-position-detail", [&] {
        auto screen = list();
        if (!screen || !backToList() || screen->dataArr().empty()) return false;
        // No screen opens it yet: the first row, as a position list item by property name,
        // directly above the list.
        auto detail = std::make_shared<KQPositonDetailController>();
        detail->setModel(std::make_shared<KQSearResultModel>(screen->dataArr()[0]->searResultModel()));
        driver_.navigationController()->pushViewController(detail, true);
        driver_.settle(1);
        return topScreenClassName() == "KQPositonDetailController" && driver_.hasText("岗位职责");
    });
    step("company-positions-again", [&] { return backToList(); });

    companyPostingFormSteps();
}

}  // namespace kqx::app
