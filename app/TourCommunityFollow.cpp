// The tour's community segment of follows, fans and blocks, for the signed-in seeker, pushed on
// the feed tab: the blocked users with one block lifted; from the seeker's own home page's
// header the users it follows, persons and companies, and its fans with the unfollow sheet of a
// fan it follows back, unfollowed, then followed again.
#include <functional>
#include <memory>
#include <string>

#include "Classes/Community/KQFocusAndFansCell.h"
#include "Classes/Community/KQFocusAndFansController.h"
#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Community/KQPersonalPageHeader.h"
#include "Classes/Community/KQShieldUsersCell.h"
#include "Classes/Community/KQShieldUsersController.h"
#include "app/Tour.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace kqx::app {
namespace {

// The feed tab, whose navigation the community's screens are pushed on.
constexpr size_t kFollowTourTab = 3;
// The status segment compares the mentioned user's homeID with this same literal, so the two must
// change together.
constexpr const char* kFollowTourSeekerId = "238514";

// Gives the cell of a row in section 0, or null in three cases: the table is null, it has no cell
// for that row, or the cell is of another class. Callers test the result once and need not tell
// the cases apart.
template <class Cell>
std::shared_ptr<Cell> followTourCell(const std::shared_ptr<ui::TableView>& table, int row) {
    return table
               ? std::dynamic_pointer_cast<Cell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)))
               : nullptr;
}

// The button is held weakly by its cell, so one that is gone reads as an empty title, as does one
// with no title set. The polls below therefore go on waiting instead of dereferencing null.
std::string followTourTitle(const KQFocusAndFansCell& cell) {
    auto button = cell.stateBtn.lock();
    return button ? button->titleForState(ui::ControlStateNormal).value_or("") : "";
}

}  // namespace

// The steps hand their screens on through locals captured by reference: blocked for the first two,
// then home, list and mutual. A step that could not get its screen leaves these null or unset,
// which is why later steps test them again. The navigation between steps stands outside the step
// lambdas, so it runs whatever the steps returned.
void Tour::communityFollowSteps() {
    const auto loaded = [this] {
        picturesArrived();
        driver_.settle(1);
    };
    std::shared_ptr<KQShieldUsersController> blocked;
    step("community-blocked-users", [&] {
        // As the message centre's fourth row opens it: the scene of the centre's storyboard.
        auto board = ui::Storyboard::storyboardWithName(KQShieldUsersController::kStoryboard);
        blocked = std::dynamic_pointer_cast<KQShieldUsersController>(
            board ? board->instantiateViewControllerWithIdentifier(KQShieldUsersController::kScene)
                  : nullptr);
        if (!pushOnTab(kFollowTourTab, blocked)) return why("no blocked users screen");
        // The rows come with an answer that arrives some time after the push, so the step polls
        // the data instead of trusting a fixed delay.
        if (!waitFor([&] { return !blocked->dataArr().empty(); })) return why("no blocked users came");
        loaded();
        // An exact count: the demo world must hold three blocked users when this runs. Adding one
        // to the demo data, or lifting a block in an earlier segment, fails the step.
        return blocked->dataArr().size() == 3;
    });
    step("community-blocked-user-lifted", [&] {
        auto cell = blocked ? followTourCell<KQShieldUsersCell>(blocked->tableView(), 0) : nullptr;
        auto button = cell ? cell->shieldBtn.lock() : nullptr;
        if (!button || !driver_.tap(button)) return why("no lift button on the first row");
        // The poll watches the very button that was tapped, kept alive by the shared pointer, and
        // takes its selected state as the sign that the block is lifted.
        if (!waitFor([&] { return button->isSelected(); })) return why("the block was not lifted");
        driver_.settle(1);
        return true;
    });
    // Takes the blocked users off the tab, so that the home page is pushed on the root and not on
    // top of them.
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);

    std::shared_ptr<KQPersonalHomePageController> home;
    std::shared_ptr<KQFocusAndFansController> list;
    // Opens the list a label of the own home page's header opens.
    const auto openFromHeader = [&](const char* which) {
        auto header = home ? home->pageHeaderView() : nullptr;
        // Just the exact word "fans" picks fansLabel; any other word, such as "follows", picks
        // guanzhuLabel.
        auto label =
            header ? (std::string(which) == "fans" ? header->fansLabel.lock() : header->guanzhuLabel.lock())
                   : nullptr;
        if (!label || !driver_.tap(label)) return why("no header label to tap");
        driver_.settle(0.5);
        auto navigation = driver_.navigationController();
        // The shared list is replaced on each opening, so after the fans are opened it no longer
        // means the follows. If the tap pushed nothing, the top screen is still the home page, the
        // cast gives null and the next test reports it.
        list = navigation
                   ? std::dynamic_pointer_cast<KQFocusAndFansController>(navigation->topViewController())
                   : nullptr;
        if (!list || !waitFor([&] { return !list->dataArr().empty(); })) return why("the list did not come");
        loaded();
        return true;
    };
    step("community-follows-persons", [&] {
        home = std::make_shared<KQPersonalHomePageController>();
        home->setHomeID(kFollowTourSeekerId);
        if (!pushOnTab(kFollowTourTab, home)) return false;
        // A header may be there before its model, and the labels tapped next belong to a header
        // that has its user, so both are awaited.
        if (!waitFor([&] { return home->pageHeaderView() && home->pageHeaderView()->model(); }))
            return why("the own home page did not load");
        driver_.settle(0.5);
        // The order matters: list is set inside openFromHeader, and may be dereferenced just when
        // that returned true.
        return openFromHeader("follows") && list->isPersonal() && list->title() == "关注";
    });
    step("community-follows-companies", [&] {
        if (!list || !driver_.tap(list->companyTabBtn())) return why("no companies tab");
        // Rows alone prove nothing here, because the persons already filled dataArr before the
        // tap. The wait ends when the list has left the personal tab, its first entry has an
        // attentionId and the table itself has rows to show.
        if (!waitFor([&] {
                return !list->dataArr().empty() && !list->dataArr().front()->attentionId.empty() &&
                       !list->isPersonal() && list->tableView()->numberOfRowsInSection(0) > 0;
            }))
            return why("the companies did not come");
        loaded();
        return true;
    });
    // Goes back one screen, not to the root: the fans are opened from the header of the same home
    // page.
    if (auto navigation = driver_.navigationController()) navigation->popViewControllerAnimated(false);
    driver_.settle(0.5);

    // Stays -1 until a fan is found; the next steps use it as the row of that fan's cell.
    int mutual = -1;
    step("community-fans", [&] {
        if (!openFromHeader("fans") || list->title() != "粉丝") return false;
        // The test on mutual ends the loop at the first match. If the second and third fans both
        // hold "3", i = 1 sets mutual to 1 and the third is not looked at.
        for (int i = 0; i < static_cast<int>(list->dataArr().size()) && mutual < 0; ++i)
            if (list->dataArr()[static_cast<size_t>(i)]->isAttention == "3") mutual = i;
        return mutual >= 0;
    });
    step("community-fans-unfollow-sheet", [&] {
        auto cell = list ? followTourCell<KQFocusAndFansCell>(list->tableView(), mutual) : nullptr;
        if (!cell || !driver_.tap(cell->stateBtn.lock())) return why("no state button on a mutual fan");
        driver_.settle(0.5);
        // The tap changes nothing yet, it brings up a sheet to confirm. The sheet is left open for
        // the next step.
        return driver_.hasText(KQFocusAndFansCell::kConfirmTitle);
    });
    step("community-fans-unfollowed", [&] {
        // Presses the button of the sheet the step before left open. Without a sheet the step ends
        // here, before list is used.
        if (!driver_.pressAlertButton(KQFocusAndFansCell::kConfirmButtonTitle))
            return why("no sheet to confirm");
        auto cell = followTourCell<KQFocusAndFansCell>(list->tableView(), mutual);
        // The row's button changing to kAddTitle is what counts as unfollowed, read afresh from
        // the cell on each poll.
        if (!cell || !waitFor([&] { return followTourTitle(*cell) == KQFocusAndFansCell::kAddTitle; }))
            return why("the fan was not unfollowed");
        driver_.settle(1);
        return true;
    });
    // The fan followed back again, so that the demo world is as it was.
    if (auto cell = list ? followTourCell<KQFocusAndFansCell>(list->tableView(), mutual) : nullptr) {
        // Calls the handler directly and confirms no sheet. The result of the wait is dropped, so
        // a follow that does not come through is not reported as a step.
        cell->stateBtnClick();
        waitFor([&] { return followTourTitle(*cell) == KQFocusAndFansCell::kMutualTitle; });
    }
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
}

}  // namespace kqx::app
