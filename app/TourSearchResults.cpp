// The tour's walk through the signed-in seeker's position search results on the search tab: a
// keyword's results, each filter panel, the nearest-first order, the nearby switch and two ticked
// positions collected.
#include "app/Tour.h"

#include "Classes/Jobs/KQMoreFilterController.h"
#include "Classes/Jobs/KQSalaryRangeController.h"
#include "Classes/Jobs/KQSearchOrderByTableViewController.h"
#include "Classes/Jobs/KQSearchResultCell.h"
#include "Classes/Jobs/KQSearchResultController.h"
#include "Classes/Jobs/KQZhaopinSearchTextView.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/models/KQShowsSearchResults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace kqx::app {

namespace {

// The criteria are complete before the screen is handed out, so the caller can push it at once and
// it already knows its search. Everything but the keyword is left at 不限, no limit. Returns nullptr
// if the scene can't be built.
std::shared_ptr<KQSearchResultController> resultsFor(const std::string& keyword) {
    auto board = ui::Storyboard::storyboardWithName(KQSearchResultController::kStoryboard);
    auto screen = std::dynamic_pointer_cast<KQSearchResultController>(
        board ? board->instantiateViewControllerWithIdentifier(KQSearchResultController::kScene) : nullptr);
    if (!screen) return nullptr;
    auto criteria = std::make_shared<KQSearchPositonModel>();
    criteria->keyWord = keyword;
    criteria->area = "不限";
    criteria->publicTime = "不限";
    criteria->jobType = "不限";
    screen->setSearchModel(criteria);
    return screen;
}

// The first page of the screen's current search has been answered and shows.
bool answered(const KQSearchResultController& screen) {
    // A refresh header on the table means that a load is still under way. A search that finds
    // nothing never counts as answered, so the keyword has to have matches.
    auto table = screen.tableView();
    return table && !table->refreshHeader() && !screen.dataArr().empty();
}

}  // namespace

void Tour::searchResultsSteps() {
    // Weak, so the walk doesn't keep the page alive after it is popped. Each step locks it for its
    // own duration and fails if it is gone.
    std::weak_ptr<KQSearchResultController> results;
    auto screen = [&] { return results.lock(); };
    // The pause comes even after a failed tap, and the tap's own result is returned, so callers
    // can go straight on to check what it opened.
    auto tapOutlet = [&](const std::string& outlet) {
        auto view = driver_.findByAccessibilityLabel(outlet, true);
        const bool tapped = view && driver_.tap(view);
        driver_.settle(0.5);
        return tapped;
    };
    auto panelShows = [&](const std::shared_ptr<ui::ViewController>& panel) {
        return panel && ui::testing::Driver::isVisible(*panel->view());
    };

    step("search-results", [&] {
        auto page = resultsFor("珠宝");
        results = page;
        if (!page || !selectTab(1)) return false;
        auto navigation = driver_.navigationController();
        if (!navigation) return false;
        navigation->pushViewController(page, true);
        driver_.settle(1);
        // The location arrives apart from the results, so both are waited for. The count is
        // compared only by its first character because the number depends on the data.
        return waitFor([&] { return answered(*page) && page->location().has_value(); }) &&
               page->searchTextView()->postCountLabel()->text().starts_with("共");
    });
    step("search-results-sort-panel", [&] {
        auto page = screen();
        if (!page || !tapOutlet("orderBy")) return false;
        auto sort = page->searchOrderByController();
        // The panel can show before its choices have come, so its rows are waited for separately.
        return panelShows(sort) && waitFor([&] { return sort->tableView()->numberOfRowsInSection(0) > 0; });
    });
    step("search-results-salary-panel", [&] {
        auto page = screen();
        // No step closes its panel: this tap has to replace the sort panel with the salary panel,
        // as the next has to replace this one. The footer is checked along with it.
        return page && tapOutlet("SalaryRange") && panelShows(page->salaryRangeController()) &&
               !page->footer2View()->isHidden();
    });
    step("search-results-more-panel", [&] {
        auto page = screen();
        return page && tapOutlet("MoreScreening") && panelShows(page->moreFilterController()) &&
               !page->footer2View()->isHidden();
    });
    step("search-results-nearest", [&] {
        auto page = screen();
        if (!page || !tapOutlet("orderBy")) return false;
        auto sort = page->searchOrderByController();
        auto table = sort ? sort->tableView() : nullptr;
        if (!table) return false;
        // The order is found by its title, not by a fixed position. A row without a cell is passed
        // over, and the search ends with the first match; if there is none, the step fails.
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = table->cellForRowAtIndexPath({0, row});
            if (!cell || cell->textLabel()->text() != "距离最近") continue;
            if (!driver_.selectRow(table, 0, row)) return false;
            driver_.settle(0.5);
            // The old results could still pass as answered just after the tap. The label and a
            // distance on the first position show that the new order has taken hold; front is read
            // only once the list is known not to be empty.
            return waitFor([&] {
                if (!answered(*page)) return false;
                auto first = page->dataArr().front();
                return first->distance.has_value() && page->orderbyLabel()->text() == "距离最近";
            });
        }
        return false;
    });
    step("search-results-nearby", [&] {
        auto page = screen();
        if (!page || !tapOutlet("nearbyBtn")) return false;
        // The switch and the reloaded results are tested together on every poll, so neither alone
        // ends the wait.
        return waitFor([&] { return answered(*page) && page->nearbyBtn()->isSelected(); });
    });
    step("search-results-two-ticks", [&] {
        auto page = screen();
        if (!page) return false;
        auto table = page->tableView();
        for (int row : {0, 1}) {
            auto cell = std::dynamic_pointer_cast<KQSearchResultCell>(table->cellForRowAtIndexPath({0, row}));
            if (!cell || !driver_.tap(cell->selectedBtn())) return false;
        }
        // Exactly two, so the step also fails if a tick was left from before or if one tap didn't
        // register.
        return page->seletedArr().size() == 2;
    });
    step("search-results-ticks-collected", [&] {
        auto page = screen();
        if (!page || !tapOutlet("shoucang")) return false;
        // The message and the cleared selection have to hold in the same poll. If the message
        // shows while positions are still ticked, the result is false and the wait goes on.
        return waitFor([&] {
            for (const auto& text : driver_.hudTexts())
                if (text == "收藏成功") return page->seletedArr().empty();
            return false;
        });
    });
    // Back to the search tab's own page for the steps after these.
    if (auto navigation = driver_.navigationController()) {
        // Removes the results page together with whatever panel it still shows, so the next steps
        // don't meet it.
        navigation->popToRootViewControllerAnimated(false);
        driver_.settle(1);
    }
}

}  // namespace kqx::app
