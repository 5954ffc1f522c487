// The tour's walk through the search tab: the signed-in seeker's tab with an unfolded class and
// the history, the keyword field's class suggestions and the classifications screen; the company
// visitor's tab.
#include "app/Tour.h"

#include "Classes/Jobs/KQPositionClassificationsModel.h"
#include "Classes/Jobs/KQSearchPositionViewController.h"
#include "Classes/Jobs/KQZhaopinClassificationsViewController.h"
#include "Classes/Jobs/KQZhaopinSearchTextView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace kqx::app {

namespace {

// The classes of the demo world the walk unfolds.
constexpr const char* kSeekerClass = "珠宝设计";
constexpr const char* kClassificationsClass = "起版制作";

}  // namespace

// The search tab's root with its classes loaded, the tab selected; nullptr when it is not there.
std::shared_ptr<KQSearchPositionViewController> Tour::searchTab() {
    if (!selectTab(1)) return nullptr;
    auto navigation = driver_.navigationController();
    if (!navigation) return nullptr;
    navigation->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
    auto tab = std::dynamic_pointer_cast<KQSearchPositionViewController>(navigation->viewControllers().front());
    if (!tab || !waitFor([&] { return tab->data().has_value(); })) return nullptr;
    driver_.settle(0.5);
    return tab;
}

// Shows the class grid (its header's switch) and scrolls it to the top of the table.
bool Tour::showClassGrid(KQSearchPositionViewController& tab) {
    if (!tab.isShowClassifications()) {
        auto switchButton = driver_.findByAccessibilityLabel("switchBtn", true);
        if (!switchButton || !driver_.tap(switchButton)) return false;
        driver_.settle(0.5);
    }
    auto table = tab.tableView();
    table->setContentOffset({0, table->rectForHeaderInSection(KQSearchPositionViewController::kClassSection).origin.y});
    driver_.settle(0.5);
    return tab.isShowClassifications();
}

void Tour::searchTabSteps() {
    step("search-tab-unfolded-class", [&] {
        auto tab = searchTab();
        if (!tab || !showClassGrid(*tab)) return false;
        if (tab->selectedIndex() != 0 && !driver_.tapText(kSeekerClass)) return false;
        driver_.settle(0.5);
        showClassGrid(*tab);
        // The sub-classes of the first class show under its row, the history below the grid.
        return tab->selectedIndex() == 0 && driver_.hasText("首饰设计师") && driver_.hasText("职位分类") &&
               driver_.hasText("搜索历史");
    });
    step("search-tab-suggestions", [&] {
        auto tab = searchTab();
        auto field = tab ? tab->searchTextView() : nullptr;
        if (!field || !driver_.tap(field->searchTextField())) return false;
        driver_.settle(0.5);
        waitFor([] { return KQPositionClassificationsModel::shareInstance().allPosition().has_value(); });
        driver_.typeText("设计");
        driver_.settle(0.5);
        return field->isSearchStatus() && field->searchResults().size() > 1 && driver_.hasText("陈列设计师") &&
               driver_.hasText("取消");
    });
    if (auto tab = searchTab(); tab && tab->searchTextView() && tab->searchTextView()->isSearchStatus()) {
        tab->searchTextView()->cancel();
        driver_.settle(0.5);
    }
    step("search-classifications", [&] {
        auto tab = searchTab();
        if (!tab) return false;
        tab->tableView()->setContentOffset({0, 0});
        driver_.settle(0.5);
        auto entry = driver_.findByAccessibilityLabel("classificationsEntry", true);
        if (!entry || !driver_.tap(entry)) return false;
        driver_.settle(1);
        auto screen = std::dynamic_pointer_cast<KQZhaopinClassificationsViewController>(
            driver_.navigationController()->topViewController());
        if (!screen || !waitFor([&] { return screen->data().has_value(); })) return false;
        driver_.settle(0.5);
        if (!driver_.tapText(kClassificationsClass)) return false;
        driver_.settle(0.5);
        return screen->isPerson() && screen->selectedIndex() == 1 && driver_.hasText("雕蜡师") &&
               driver_.hasText("热门职位");
    });
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
}

void Tour::companyVisitorSearchTab() {
    step("company-visitor-search-tab", [&] {
        auto tab = searchTab();
        if (!tab || !showClassGrid(*tab)) return false;
        tab->tableView()->setContentOffset({0, 0});
        driver_.settle(0.5);
        auto field = tab->searchTextView();
        return field && field->searchTextField()->placeholder() == "搜索简历" && driver_.hasText("热门人才") &&
               driver_.hasText("人才分类");
    });
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
}

}  // namespace kqx::app
