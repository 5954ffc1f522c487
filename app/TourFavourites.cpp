// The tour's walk through the signed-in seeker's favourite positions: the list pushed on the "me"
// tab, one favourite opened in the position page from lists with its position and company tabs,
// and the list's last page.
#include "app/Tour.h"

#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Jobs/KQMyavouriteJobTableViewController.h"
#include "Classes/Jobs/KQSearchResultDetailController.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace kqx::app {

namespace {

// Yields nullptr when the storyboard is missing or the scene is of another class; pushOnTab()
// turns a null screen into false, so the caller needs no check of its own.
std::shared_ptr<KQMyavouriteJobTableViewController> favouritesPage() {
    auto board = ui::Storyboard::storyboardWithName(KQCustormTabBarController::kProfileStoryboard);
    return std::dynamic_pointer_cast<KQMyavouriteJobTableViewController>(
        board ? board->instantiateViewControllerWithIdentifier(KQMyavouriteJobTableViewController::kScene)
              : nullptr);
}

}  // namespace

void Tour::favouritesSteps() {
    // Shared by the steps below without keeping either page alive: each later step locks its
    // pointer and fails if the page has gone.
    std::weak_ptr<KQMyavouriteJobTableViewController> favourites;
    std::weak_ptr<KQSearchResultDetailController> detail;

    step("favourites", [&] {
        auto page = favouritesPage();
        favourites = page;
        // The order matters: pushOnMeTab() is false for a null page, so the wait never
        // dereferences one. The exact 20 is the count that the last-page step must see exceeded.
        return pushOnMeTab(page) && waitFor([&] { return page->dataArr().size() == 20; });
    });
    step("favourite-position-tab", [&] {
        auto page = favourites.lock();
        if (!page || !driver_.selectRow(page->tableView(), 0, 0)) return false;
        driver_.settle(1);
        auto top = std::dynamic_pointer_cast<KQSearchResultDetailController>(
            driver_.navigationController()->topViewController());
        // Stored before the checks, so the company step can still find the page when one of them
        // fails; a failed cast leaves it empty.
        detail = top;
        return top && top->toolBar() && !top->zwScrollView()->isHidden() &&
               !top->scBtn()->isEnabled() && driver_.hasText("岗位职责");
    });
    step("favourite-company-tab", [&] {
        auto page = detail.lock();
        if (!page || !driver_.tap(page->gs())) return false;
        driver_.settle(0.5);
        // The tap must swap the two scroll views, the reverse of what the previous step saw.
        return page->zwScrollView()->isHidden() && !page->gsScrollView()->isHidden() &&
               driver_.hasText(" 公司介绍");
    });
    step("favourites-last-page", [&] {
        // Leaves the position page first, since the scrolling below is for the list under it.
        if (!driver_.tapBack()) return false;
        driver_.settle(1);
        auto page = favourites.lock();
        if (!page) return false;
        auto table = page->tableView();
        // The distance is what remains to the end: with a maximum of 900 and an offset of 200 it
        // is 700.
        driver_.scroll(table, table->maxContentOffset().y - table->contentOffset().y);
        if (!waitFor([&] { return page->dataArr().size() > 20; })) return false;
        driver_.settle(0.5);
        // Measured afresh, because the added rows have moved the end of the table.
        driver_.scroll(table, table->maxContentOffset().y - table->contentOffset().y);
        driver_.settle(0.5);
        return table->refreshFooter()->state() == ui::RefreshState::NoMoreData;
    });
    // The later segments start from the "me" tab's root again.
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(1);
}

}  // namespace kqx::app
