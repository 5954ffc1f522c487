// The tour's walk through a position's pages as the signed-in seeker: the details container with
// the position tab, its comments, the comment composer with a comment sent, and the company tab.
#include "app/Tour.h"

#include "Classes/Jobs/KQCompanyDetailsController.h"
#include "Classes/Jobs/KQPositionAndCompanyDetailsController.h"
#include "Classes/Jobs/KQPositionCommentInfoModel.h"
#include "Classes/Jobs/KQPositionCommentView.h"
#include "Classes/Jobs/KQPositionDetailsController.h"
#include "Classes/Kit/models/KQPositionDetailsModel.h"
#include "Classes/Kit/models/KQShowsPosition.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace kqx::app {

namespace {

// A demo position with comments of other seekers.
constexpr const char* kCommentedPosition = "810003";
// Typed by the composer step and compared by the step that sends it, so both must use this one
// constant.
constexpr const char* kTourComment = "环境很好，请问试用期多久？";

// Returns the first child of the wanted class, or nullptr while the container has none, which lets
// callers poll it.
std::shared_ptr<KQPositionDetailsController> positionTab(
    const KQPositionAndCompanyDetailsController& screen) {
    for (const auto& child : screen.childViewControllers()) {
        if (auto tab = std::dynamic_pointer_cast<KQPositionDetailsController>(child)) return tab;
    }
    return nullptr;
}

}  // namespace

// The steps form a chain on one pushed screen: the comments loaded by the first are scrolled to by
// the second, and the composer opened by the third is sent by the fourth. Their order can't be
// changed freely.
void Tour::positionPagesSteps() {
    std::weak_ptr<KQPositionAndCompanyDetailsController> details;
    // Looks the tab up afresh on each call, so a wait can notice a child added after the push, and
    // a container that has gone gives nullptr.
    auto tab = [&]() -> std::shared_ptr<KQPositionDetailsController> {
        auto screen = details.lock();
        return screen ? positionTab(*screen) : nullptr;
    };

    step("position-details", [&] {
        // As every position list opens it: by name, with the position's id.
        auto board = ui::Storyboard::storyboardWithName(KQShowsPosition::kStoryboard);
        auto screen = std::dynamic_pointer_cast<KQPositionAndCompanyDetailsController>(
            board ? board->instantiateInitialViewController() : nullptr);
        // A screen of the wrong class fails here, before the tab is switched.
        if (!screen || !selectTab(1)) return false;
        // The id and the flag are set before the push, so the screen has them by the time it is
        // shown.
        screen->setPositionManagementId(kCommentedPosition);
        screen->setIsAdd("1");
        // Must precede the wait below, which reaches the screen through tab() and so through this
        // pointer.
        details = screen;
        auto navigation = driver_.navigationController();
        if (!navigation) return false;
        navigation->pushViewController(screen, true);
        driver_.settle(1);
        // Waiting for a non-empty list also gives the next step its row 0.
        return waitFor([&] { return tab() != nullptr && !tab()->commentArray().empty(); });
    });
    step("position-details-comments", [&] {
        auto page = tab();
        if (!page) return false;
        page->tableView()->scrollToRowAtIndexPath(ui::IndexPath{0, 0}, ui::TableViewScrollPosition::Top,
                                                  false);
        driver_.settle(0.5);
        return page->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}) != nullptr;
    });
    step("position-details-composer", [&] {
        auto page = tab();
        if (!page || !page->commentBtn() || !driver_.tap(page->commentBtn())) return false;
        driver_.settle(0.5);
        // No field is tapped first: the text relies on the comment button having put the focus in
        // the composer.
        driver_.typeText(kTourComment);
        driver_.settle(0.3);
        auto reply = page->replyView();
        return reply && !reply->isHidden() && ui::testing::Driver::keyWindow()->isKeyboardVisible();
    });
    step("position-details-comment-sent", [&] {
        auto page = tab();
        auto reply = page ? page->replyView() : nullptr;
        // A null page gives a null reply, so this one check also covers the uses of page below.
        if (!reply || !driver_.tap(reply->sendCommentBtn())) return false;
        const bool added = waitFor([&] {
            const auto& comments = page->commentArray();
            // The sent comment has to be the first entry with exactly the typed text; one added
            // further down would not count.
            return !comments.empty() && comments.front()->Content == kTourComment;
        });
        driver_.settle(1.5);
        page->tableView()->scrollToRowAtIndexPath(ui::IndexPath{0, 0}, ui::TableViewScrollPosition::Top,
                                                  false);
        // Passing also needs the composer to have closed, besides the comment being in the list.
        return added && reply->isHidden();
    });
    step("position-details-company-tab", [&] {
        auto screen = details.lock();
        if (!screen || !screen->gs() || !driver_.tap(screen->gs())) return false;
        driver_.settle(1);
        std::shared_ptr<KQCompanyDetailsController> company;
        for (const auto& child : screen->childViewControllers()) {
            // There is no break, so the last matching child would win; without a match company
            // stays null and shown is false.
            if (auto tab = std::dynamic_pointer_cast<KQCompanyDetailsController>(child)) company = tab;
        }
        // The company's positions under its head.
        const bool shown = company && screen->gs()->isSelected() && !screen->gsView()->isHidden() &&
                           waitFor([&] { return !company->postList().empty(); });
        // Records the follow state under the company's id only when the tab was shown and the id
        // is present. Otherwise companyFollowed_ is left as it was, so a reader can't count on an
        // entry for this company.
        if (const auto& record = screen->model(); shown && record && record->CompanyId)
            companyFollowed_[*record->CompanyId] = record->IsAttention;
        return shown;
    });
    // Back to the search tab's own page for the steps after these.
    if (auto navigation = driver_.navigationController()) {
        // Stands outside the steps and removes the details screen that they all shared, after
        // which the weak pointer may be empty.
        navigation->popToRootViewControllerAnimated(false);
        driver_.settle(1);
    }
}

}  // namespace kqx::app
