// The tour's walk through the company pages as the signed-in seeker: the recommended companies
// and their next page, a company's introduction, its positions, one of them, the map of the
// company, and the company tab of the position details.
#include "app/Tour.h"

#include "Classes/Jobs/KQCompanyDetailsController.h"
#include "Classes/Jobs/KQPersonSkipCompanyInfoController.h"
#include "Classes/Jobs/KQRecommendCompanyController.h"
#include "Classes/Jobs/KQShowAllPositionController.h"
#include "Classes/Kit/models/KQPositionDetailsModel.h"
#include "Classes/Kit/models/KQRecommendCompanyModel.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace kqx::app {

// Walks the company pages on one navigation stack, most steps going on from the screen the last
// one left. The list and the introduction are held weakly because later steps return to them: the
// map step pops back to the introduction, and the last step builds its page from the list's first
// row. That step also needs companyFollowed_ to hold an entry for this company beforehand. The
// final return to the root stands outside the steps, so it doesn't hang on the result of the last
// one.
void Tour::companyPagesSteps() {
    std::weak_ptr<KQRecommendCompanyController> companies;
    std::weak_ptr<KQPersonSkipCompanyInfoController> intro;
    // Gives null when there is no navigation controller. A cast of null is null too, so callers
    // have one pointer to check.
    auto top = [&] {
        auto navigation = driver_.navigationController();
        return navigation ? navigation->topViewController() : nullptr;
    };

    step("recommended-companies", [&] {
        auto board = ui::Storyboard::storyboardWithName(KQRecommendCompanyController::kStoryboard);
        auto list = std::dynamic_pointer_cast<KQRecommendCompanyController>(
            board ? board->instantiateViewControllerWithIdentifier(KQRecommendCompanyController::kScene) : nullptr);
        companies = list;
        // Waits for exactly 20 rows, the first page, and only if the push succeeded.
        return pushOnMeTab(list) && waitFor([&] { return list->dataArr().size() == 20; });
    });
    step("recommended-companies-next-page", [&] {
        auto list = companies.lock();
        if (!list) return false;
        auto table = list->tableView();
        table->refreshFooter()->beginRefreshing();
        // The second page is added to the first: 20 rows become 40. A list that ended at 33 would
        // never meet this, and the step would fail when the wait ran out.
        if (!waitFor([&] { return list->dataArr().size() == 40; })) return false;
        driver_.settle(0.5);
        driver_.scroll(table, 1400);
        driver_.settle(1);
        return true;
    });
    step("company-introduction", [&] {
        auto list = companies.lock();
        if (!list) return false;
        auto table = list->tableView();
        // The step before scrolled the list down by 1400, so it goes back to the top before row 0
        // is selected.
        table->setContentOffset({0, 0});
        driver_.settle(0.5);
        if (!driver_.selectRow(table, 0, 0)) return false;
        driver_.settle(1);
        auto page = std::dynamic_pointer_cast<KQPersonSkipCompanyInfoController>(top());
        intro = page;
        // A company without a name is expected to show "-" on its page.
        return page && page->name()->text() == list->dataArr()[0]->companyName.value_or("-");
    });
    step("company-positions", [&] {
        auto view = driver_.findByAccessibilityLabel("pushToCheckAllPosition", true);
        if (!view || !driver_.tap(view)) return false;
        driver_.settle(1);
        auto positions = std::dynamic_pointer_cast<KQShowAllPositionController>(top());
        return positions && waitFor([&] { return !positions->dataArr().empty(); }) && (driver_.settle(0.5), true);
    });
    step("company-position", [&] {
        auto positions = std::dynamic_pointer_cast<KQShowAllPositionController>(top());
        if (!positions || !driver_.selectRow(positions->tableView(), 0, 0)) return false;
        driver_.settle(1.5);
        // Opening the position must also mark its row in the list as read. The list is covered by
        // now, but positions still holds it.
        return topScreenClassName() == "KQSearchResultDetailController" && positions->dataArr()[0]->isRead;
    });
    step("company-map", [&] {
        auto page = intro.lock();
        auto navigation = driver_.navigationController();
        if (!page || !navigation) return false;
        // The positions list and the position's details lie above the introduction, and this one
        // pop takes both off.
        navigation->popToViewController(page, false);
        driver_.settle(0.5);
        auto view = driver_.findByAccessibilityLabel("showOnMapView", true);
        if (!view || !driver_.tap(view)) return false;
        driver_.settle(1.5);
        return topScreenClassName() == "KQShowLocationViewController";
    });
    step("company-tab", [&] {
        auto list = companies.lock();
        auto navigation = driver_.navigationController();
        if (!list || !navigation || list->dataArr().empty()) return false;
        // The company tab as the position details show it, for the same company.
        const KQRecommendCompanyModel& company = *list->dataArr()[0];
        // The follow state is taken from what was recorded for this company's user id. With no
        // record the step fails, since the last check would have nothing to compare the button
        // with.
        const auto followed = companyFollowed_.find(company.userId.value_or(""));
        if (followed == companyFollowed_.end())
            return why("no position details gave the company's follow state");
        auto record = std::make_shared<KQPositionDetailsModel>();
        record->IsAttention = followed->second;
        record->CompanyId = company.userId;
        record->CompanyName = company.companyName;
        // The type, size and tag are fixed texts. The other fields, apart from the follow state,
        // are copied from the list's row.
        record->CompanyType = "民营企业";
        record->CompanySize = "101-500人";
        record->DisplayTag = "认证企业";
        record->CompanyInformation = company.companyInformation;
        record->Website = company.website;
        record->Address = company.address;
        record->Latitude = company.Latitude;
        record->Longitude = company.Longitude;
        auto tab = std::make_shared<KQCompanyDetailsController>();
        tab->setModel(record);
        navigation->pushViewController(tab, true);
        driver_.settle(1);
        // The result is kept so that the page settles whether or not the posts came.
        const bool listed = waitFor([&] { return !tab->postList().empty(); });
        driver_.settle(0.5);
        return listed && tab->guanzhuBtn() && tab->guanzhuBtn()->isSelected() == record->IsAttention;
    });
    // Back to the tab's own page for the steps after these.
    if (auto navigation = driver_.navigationController()) {
        navigation->popToRootViewControllerAnimated(false);
        driver_.settle(1);
    }
}

}  // namespace kqx::app
