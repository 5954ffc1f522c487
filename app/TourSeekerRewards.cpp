// The tour's walk through the signed-in seeker's rewards: from the "me" tab the gold coins (their
// second page loaded), the experience with its bar, the lottery in the middle of a run, the prize
// the backend drew, the records of wins and the lottery's rules; then the recommendation rewards
// as the home tab's bar opens them.
#include <memory>
#include <string>

#include "Classes/Community/CrazyLotteryViewController.h"
#include "Classes/Community/ExperienceDetailsViewController.h"
#include "Classes/Community/KQProfileViewController.h"
#include "Classes/Community/LotteryDetailsTableViewController.h"
#include "Classes/Community/LotteryResultViewController.h"
#include "Classes/Community/RecommendedRewardsViewController.h"
#include "Classes/Community/WealthDetailsViewController.h"
#include "app/Tour.h"
#include "platform/base/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/TableView.h"

namespace kqx::app {

namespace {

// Opens the reward screens one after another, waiting in most steps for a list of a known size and
// for its pictures before checking the screen. fromCentre() resets the "me" tab, runs the opener
// it is given and waits for the expected class. The lottery steps share one weak pointer and must
// keep their order: the first starts a run, the second moves the clock on until the result shows,
// and the last two pop back to the same lottery screen. This constant is the tab index for the
// final step, which starts from the home tab instead.
constexpr size_t kRewardsHomeTab = 0;

}  // namespace

// The waits compare with exact sizes (50 then 100 gold coin entries, 50 for experience, 8 prizes,
// 10 win records), so a change to the backend's data or page sizes makes these steps fail.
void Tour::seekerRewardsSteps() {
    // The "me" tab at its centre, one of its controls tapped and the screen it pushes settled.
    auto fromCentre = [&](const std::function<bool()>& open, const char* screen) {
        if (!selectTab(kMeTab)) return why("no me tab");
        auto navigation = driver_.navigationController();
        if (!navigation) return why("no navigation");
        navigation->popToRootViewControllerAnimated(false);
        driver_.settle(1.5);
        auto centre = topScreen<KQProfileViewController>();
        if (!centre) return why("not on the centre");
        centre->tableView()->setContentOffset({0, 0});
        driver_.settle(0.5);
        if (!open()) return why(std::string("nothing opens ") + screen);
        // Waits only for the class, not for the network; the steps wait for their own data
        // afterwards.
        const bool pushed = waitFor([&] { return topScreenClassName() == screen; });
        return pushed || why(std::string("not on ") + screen);
    };
    // Returns a function, so the label is looked up when fromCentre() calls it, not when the step
    // builds it. Only the pointer is captured, so the outlet text must outlive that call, as the
    // literals used here do.
    auto tapOutlet = [&](const char* outlet) {
        return [this, outlet] {
            auto control = driver_.findByAccessibilityLabel(outlet);
            return control && driver_.tap(control);
        };
    };

    step("seeker-gold-coins-page-2", [&] {
        if (!fromCentre(tapOutlet("jinbi"), "WealthDetailsViewController")) return false;
        auto gold = topScreen<WealthDetailsViewController>();
        // The first page must be in before the footer is started. Going from 50 to 100 then shows
        // that the second page was added to the first rather than replacing it.
        if (!(waitFor([&] { return gold->data().size() == 50; }) && picturesArrived()))
            return why("no first page");
        gold->tableView()->refreshFooter()->beginRefreshing();
        if (!(waitFor([&] { return gold->data().size() == 100; }) && picturesArrived()))
            return why("no second page");
        driver_.settle(0.5);
        auto table = gold->tableView();
        // Counting from 0, the first page fills entries 0 to 49, so 52 is the third entry of the
        // second page and the screen ends up showing what was loaded last.
        table->scrollToRowAtIndexPath(ui::IndexPath::forRow(52, 0), ui::TableViewScrollPosition::Top, false);
        driver_.settle(0.5);
        return gold->loadMorePage() == 2;
    });
    step("seeker-experience", [&] {
        if (!fromCentre(tapOutlet("jingyan"), "ExperienceDetailsViewController")) return false;
        auto experience = topScreen<ExperienceDetailsViewController>();
        const bool filled = waitFor([&] { return experience->data().size() == 50; }) && picturesArrived();
        driver_.settle(0.5);
        // expView is weak, so it is locked before use; a width above 0 shows that the bar was
        // actually drawn out for the experience.
        auto bar = experience->expView.lock();
        return (filled || why("no experience came")) && bar && bar->frame().width() > 0;
    });

    // Weak, so the tour does not hold the screen. The records and rules steps return to this very
    // screen and fail if it is gone.
    std::weak_ptr<CrazyLotteryViewController> lottery;
    step("seeker-lottery-running", [&] {
        // This entry is a table row, not a labelled control, so the opener selects row 0 of the
        // service section.
        const bool opened = fromCentre(
            [&] {
                auto centre = topScreen<KQProfileViewController>();
                return centre &&
                       driver_.selectRow(centre->tableView(), KQProfileViewController::kServiceSection, 0);
            },
            "CrazyLotteryViewController");
        if (!opened) return false;
        auto screen = topScreen<CrazyLotteryViewController>();
        lottery = screen;
        if (!(waitFor([&] { return screen->data().size() == 8; }) && picturesArrived()))
            return why("no prizes");
        driver_.settle(0.5);
        // The agreement is tapped before the draw button, and a failed first tap leaves the draw
        // untouched.
        if (!driver_.tap(screen->agreeBtn()) || !driver_.tap(screen->button())) return why("no draw button");
        // Moves the clock only part of the way and asks at once, so that the run is caught before
        // it ends.
        base::Clock::advance(1.45);
        return screen->isLottery();
    });
    step("seeker-lottery-result", [&] {
        // Carries on the run the step before left going, one lottery step per advance, and only
        // then waits for the result screen.
        for (int i = 0; i < 25; ++i) base::Clock::advance(CrazyLotteryViewController::kStepSeconds);
        const bool shown = waitFor([&] { return topScreenClassName() == "LotteryResultViewController"; }) &&
                           picturesArrived();
        driver_.settle(1);
        auto result = topScreen<LotteryResultViewController>();
        return (shown || why("no result")) && result && !result->data().PrizeName.empty();
    });
    step("seeker-lottery-records", [&] {
        auto navigation = driver_.navigationController();
        if (!navigation || !lottery.lock()) return why("the lottery is gone");
        // Takes the result screen off by popping to the lottery itself, not to the root, since the
        // records are opened from there.
        navigation->popToViewController(lottery.lock(), false);
        driver_.settle(1);
        // Calls the button's handler directly instead of tapping the bar.
        lottery.lock()->rightBtnClick();
        auto records = [&] { return topScreen<LotteryDetailsTableViewController>(); };
        const bool listed =
            waitFor([&] { return records() && records()->data().size() == 10; }) && picturesArrived();
        driver_.settle(0.5);
        // count() is compared with a lower bound while the loaded rows must be exactly 10: with 10
        // rows loaded and a count of 24 the step passes. If the rows never came, records() is not
        // dereferenced.
        return (listed || why("no records")) && records()->count() >= 23;
    });
    step("seeker-lottery-rules", [&] {
        auto navigation = driver_.navigationController();
        if (!navigation || !lottery.lock()) return why("the lottery is gone");
        navigation->popToViewController(lottery.lock(), false);
        driver_.settle(1);
        if (!driver_.tap(driver_.findByAccessibilityLabel("userProtocol"))) return why("no rules link");
        const bool shown =
            waitFor([&] { return topScreenClassName() == "ActivityRuleDetailsViewController"; }) &&
            picturesArrived();
        driver_.settle(0.5);
        return (shown || why("no rules")) && driver_.hasText("宽桥轩抽奖活动规则");
    });
    step("seeker-rewards-from-home", [&] {
        // This pop clears the stack of the tab being left. The controller is fetched again after
        // the tab change so that the second pop works on the home tab.
        if (auto navigation = driver_.navigationController())
            navigation->popToRootViewControllerAnimated(false);
        if (!selectTab(kRewardsHomeTab)) return why("no home tab");
        auto navigation = driver_.navigationController();
        if (!navigation) return why("no navigation");
        navigation->popToRootViewControllerAnimated(false);
        driver_.settle(1);
        auto bar =
            std::dynamic_pointer_cast<ui::NavigationBar>(driver_.findByAccessibilityLabel("navBar", true));
        if (!bar || bar->rightItemViews().empty() || !driver_.tap(bar->rightItemViews().front()))
            return why("no rewards button");
        auto page = [&] { return topScreen<RecommendedRewardsViewController>(); };
        // The page counts as loaded once its activity ID is no longer 0; being pushed is not
        // enough.
        const bool opened = waitFor([&] { return page() && page()->activityID() != 0; }) && picturesArrived();
        driver_.settle(1);
        return opened || why("no rewards came");
    });
    // Back on the home and on the centre, the bar shown again.
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(1);
    selectTab(kMeTab);
    // Fetched again because the selected tab has just changed.
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(1);
}

}  // namespace kqx::app
