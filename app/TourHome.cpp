// The tour's walk through the seeker's home tab: the tab with its carousel, tiles and
// recommended positions, scrolled so that its bar is opaque, and the nearby results it opens;
// the seeker visitor's home tab and the recommended positions a visitor gets.
#include "app/Tour.h"

#include "Classes/Jobs/KQPersonalHomePage.h"
#include "Classes/Jobs/KQSearchResultController.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"

namespace kqx::app {

namespace {

// The home tab on top of the selected tab's navigation, or nullptr.
std::shared_ptr<KQPersonalHomePage> homeOn(const ui::testing::Driver& driver) {
    // Also null when another screen is on top, so the steps use it both to fetch the page and to
    // prove that a pop ended there.
    auto navigation = driver.navigationController();
    return navigation ? std::dynamic_pointer_cast<KQPersonalHomePage>(navigation->topViewController()) : nullptr;
}

// The results on top have answered their first page.
bool resultsAnswered(const ui::testing::Driver& driver, const std::string& searchType) {
    // True once the table has no refresh header, there are rows and the search type matches. An
    // empty answer stays false, so a search without hits fails the step that waits for it. A
    // non-null table implies non-null results, which makes the later dereferences sound.
    auto navigation = driver.navigationController();
    auto results =
        navigation ? std::dynamic_pointer_cast<KQSearchResultController>(navigation->topViewController()) : nullptr;
    auto table = results ? results->tableView() : nullptr;
    return table && !table->refreshHeader() && !results->dataArr().empty() &&
           results->searchModel()->SearchType == searchType;
}

}  // namespace

void Tour::seekerHomeSteps() {
    step("home-tab", [&] {
        if (!selectTab(0)) return false;
        auto home = homeOn(driver_);
        // The signed-in tab must also have a location; seekerVisitorHome() waits for the loaded
        // tab alone.
        return home && waitFor([&] { return tabLoaded() && home->location().has_value(); });
    });
    step("home-tab-scrolled", [&] {
        auto home = homeOn(driver_);
        if (!home) return false;
        // Scrolls well past the 100 points checked below, so the exact resting offset doesn't
        // matter, while the bar's alpha must be exactly 1.
        driver_.scroll(home->tableView(), 320);
        driver_.settle(0.5);
        auto bar = home->navBar();
        return bar && bar->alpha() == 1 && home->tableView()->contentOffset().y > 100;
    });
    step("home-nearby-results", [&] {
        auto home = homeOn(driver_);
        if (!home) return false;
        // Undoes the scroll of the previous step before the tile is looked up and tapped.
        home->tableView()->setContentOffset({0, 0});
        auto nearby = driver_.findByAccessibilityLabel("nearPosition", true);
        if (!nearby || !driver_.tap(nearby)) return false;
        driver_.settle(1);
        // The type tells the two entries apart: "2" for the nearby tile here, "1" for the
        // recommended positions of the visitor.
        return waitFor([&] { return resultsAnswered(driver_, "2"); });
    });
    step("home-back", [&] {
        auto navigation = driver_.navigationController();
        if (!navigation) return false;
        // Takes the results off the stack; homeOn() then confirms that the root is the home tab.
        navigation->popToRootViewControllerAnimated(false);
        driver_.settle(1);
        return homeOn(driver_) != nullptr;
    });
}

// Its last step pops the results again, so the walk leaves this tab at its root.
void Tour::seekerVisitorHome() {
    step("seeker-visitor-home", [&] {
        if (!selectTab(0)) return false;
        auto home = homeOn(driver_);
        return home && waitFor([&] { return tabLoaded(); });
    });
    step("seeker-visitor-recommended", [&] {
        auto recommended = driver_.findByAccessibilityLabel("recommendPosition", true);
        if (!recommended || !driver_.tap(recommended)) return false;
        driver_.settle(1);
        const bool shown = waitFor([&] { return resultsAnswered(driver_, "1"); });
        auto navigation = driver_.navigationController();
        // Fetched again because resultsAnswered() reports only true or false, and the keyword has
        // still to be read from the screen.
        auto results =
            navigation ? std::dynamic_pointer_cast<KQSearchResultController>(navigation->topViewController()) : nullptr;
        // Only a keyword that is present and empty passes: "" gives true, while an absent one
        // becomes "?" and fails, as does any real text.
        return shown && results && results->searchModel()->keyWord.value_or("?").empty();
    });
    step("seeker-visitor-home-again", [&] {
        auto navigation = driver_.navigationController();
        if (!navigation) return false;
        navigation->popToRootViewControllerAnimated(false);
        driver_.settle(1);
        return homeOn(driver_) != nullptr;
    });
}

}  // namespace kqx::app
