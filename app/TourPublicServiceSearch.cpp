// The tour's walk through the public-service profile and search on the chat tab, pushed as a
// host pushes them: the job service's profile opened from its conversation, a key typed into
// the search, its results, the profile of a service the seeker does not follow, and that
// service followed. The follow is taken back afterwards, so that the walk can run again.
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "app/Tour.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXPublicServiceProfile.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXPublicServiceChatViewController.h"
#include "im/kit/services/VXPublicServiceListViewCell.h"
#include "im/kit/services/VXPublicServiceProfileActionCell.h"
#include "im/kit/services/VXPublicServiceProfileRcvdMsgCell.h"
#include "im/kit/services/VXPublicServiceProfileViewController.h"
#include "im/kit/services/VXPublicServiceSearchViewController.h"
#include "platform/base/Queue.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace kqx::app {
namespace {

// The demo job service the seeker follows, and a service nobody follows that the key finds.
constexpr const char* kProfileTourJobsId = "kqx-jobs";
// Given to the conversation as its title by the tour, because the screen is built directly and not
// opened from a list row that could name it.
constexpr const char* kProfileTourJobsName = "珠宝招聘助手";
// Typed into the search bar and then compared with the search's own key, so both uses have to stay
// the same text.
constexpr const char* kSearchTourKey = "珠宝";
// Must be a service the seeker does not follow when the walk starts: the profile step checks for
// that, and the clean-up unsubscribes this same id.
constexpr const char* kSearchTourNewServiceId = "kqx-auction";

// Whether the profile's portrait has come.
bool profilePortraitShown(const VXPublicServiceProfileViewController& profile) {
    // The view itself may not be there yet, so it is tested before its image. No view, no image
    // and the default picture all count as not yet come, which lets waitFor call this from the
    // moment the profile is on screen.
    const auto& portrait = profile.headerPortrait();
    return portrait && portrait->image() && portrait->image() != VXKitImage("default_portrait");
}

// The row of the search results that shows the service; none when it does not.
std::optional<int> resultRow(const VXPublicServiceSearchViewController& search, const std::string& id) {
    // The results are absent until there are some to hold, and that is answered like a service
    // that was not found, so the function can be polled while the search runs. A service in third
    // place gives 2, which the caller uses as the row in section 0.
    const auto& results = search.searchResults();
    if (!results) return std::nullopt;
    for (size_t row = 0; row < results->size(); ++row) {
        if ((*results)[row]->publicServiceId == id) return static_cast<int>(row);
    }
    return std::nullopt;
}

// Whether every visible result shows its portrait.
bool resultPortraitsShown(VXPublicServiceSearchViewController& search) {
    // The results are shown in the search display controller's table, not in a table of the search
    // screen itself.
    auto table = search.mySearchDisplayController()->searchResultsTableView();
    table->layoutIfNeeded();
    const auto placeholder = VXKitImage("default_portrait");
    const auto cells = table->visibleCells();
    // Without this an empty table would run through the loop and be taken for one with all its
    // portraits.
    if (cells.empty()) return false;
    for (const auto& cell : cells) {
        auto row = std::dynamic_pointer_cast<VXPublicServiceListViewCell>(cell);
        if (!row || !row->headerImageView()->image() || row->headerImageView()->image() == placeholder)
            return false;
    }
    return true;
}

// Takes the cell as it comes from the profile, null included: a missing row and a button without a
// title both give an empty string, so callers can compare the result directly.
std::string buttonTitle(const std::shared_ptr<VXPublicServiceProfileActionCell>& row) {
    return row ? row->button()->currentTitle().value_or("") : std::string();
}

}  // namespace

// Runs in a fixed order, since each step uses the screen the last one left: the followed service's
// profile, the typed key, the results, the new service's profile, the follow. The screens are
// passed on as weak pointers and the stack keeps them alive, so the unfollow at the end has to
// come before the final pop.
void Tour::publicServiceSearchSteps() {
    std::shared_ptr<ui::NavigationController> chat;
    step("public-service-profile-followed", [&] {
        if (!selectTab(kChatTab) || !(chat = driver_.navigationController())) return false;
        // Built straight from a conversation type and an id, with no list to open it from. The
        // type and the id together must name the service the seeker follows, or the profile opened
        // next would show the wrong state.
        auto conversation =
            std::make_shared<VXPublicServiceChatViewController>(8, std::string(kProfileTourJobsId));
        conversation->setTitle(kProfileTourJobsName);
        chat->pushViewController(conversation, true);
        driver_.settle(1);
        // Pressing the bar item runs the conversation's own way of opening the profile, which is
        // what the check of fromConversation below is about.
        auto profileButton = conversation->navigationItem().rightBarButtonItem();
        if (!profileButton) return why("no profile button");
        profileButton->press();
        driver_.settle(1);
        auto profile =
            std::dynamic_pointer_cast<VXPublicServiceProfileViewController>(chat->topViewController());
        if (!profile) return why("no profile");
        if (!waitFor([&] { return profilePortraitShown(*profile); })) return why("no portrait");
        // The push status comes from the library.
        if (!waitFor([&] {
                // Each try first lets the screen run a little, then reads the switch. The cell is
                // tested before the switch because it may not have been made yet.
                driver_.settle(0.1);
                return profile->rcvdMsgCell() && profile->rcvdMsgCell()->switcher()->isOn();
            }))
            return why("no push status");
        driver_.settle(1);
        // A followed service offers to enter its conversation; one that is not followed offers to
        // follow it, as the later profile step checks.
        return profile->fromConversation &&
               buttonTitle(profile->actionCell()) == VXKitLocalizedString("EnterOfficialAccount");
    });
    std::weak_ptr<VXPublicServiceSearchViewController> searching;
    step("public-service-search-key", [&] {
        if (!chat) return false;
        // Drops the conversation and the profile, so that the search stands directly on the tab's
        // root.
        chat->popToRootViewControllerAnimated(false);
        auto search = std::make_shared<VXPublicServiceSearchViewController>();
        searching = search;
        chat->pushViewController(search, true);
        driver_.settle(1);
        // The tap comes first to put the cursor in the field, and the typing is skipped if the tap
        // fails.
        if (!driver_.tap(search->mySearchBar()->searchField()) || !driver_.typeText(kSearchTourKey))
            return why("no search bar");
        driver_.settle(1);
        // Typing alone does not search: it makes a row that offers the search for this key, and
        // the next step taps that row.
        return search->searchItem() && search->searchKey() == std::string(kSearchTourKey);
    });
    step("public-service-search-results", [&] {
        auto search = searching.lock();
        if (!search || !driver_.tap(search->searchItem())) return why("no search row");
        // Waits for the one service the walk needs rather than for any result, so the next step
        // can rely on finding its row.
        if (!waitFor([&] {
                driver_.settle(0.1);
                return resultRow(*search, kSearchTourNewServiceId).has_value();
            }))
            return why("no results");
        if (!waitFor([&] { return resultPortraitsShown(*search); })) return why("no result portraits");
        driver_.settle(1);
        return search->searchResults()->size() >= 4;
    });
    std::weak_ptr<VXPublicServiceProfileViewController> opened;
    step("public-service-profile-new", [&] {
        auto search = searching.lock();
        // The row is looked up again instead of being remembered from the last step, so it is
        // right even if the results have changed since.
        const auto row = search ? resultRow(*search, kSearchTourNewServiceId) : std::nullopt;
        if (!row ||
            !driver_.selectRow(search->mySearchDisplayController()->searchResultsTableView(), 0, *row))
            return why("no new service row");
        driver_.settle(1);
        auto profile =
            std::dynamic_pointer_cast<VXPublicServiceProfileViewController>(chat->topViewController());
        // Stored before the portrait is waited for, so the later steps and the clean-up can still
        // reach the profile when its picture never comes.
        opened = profile;
        if (!profile || !waitFor([&] { return profilePortraitShown(*profile); })) return why("no profile");
        driver_.settle(1);
        // Makes sure of the starting state: if the service were already followed, the follow step
        // would prove nothing.
        return !profile->serviceProfile()->isFollowed() &&
               buttonTitle(profile->actionCell()) == VXKitLocalizedString("Attention");
    });
    step("public-service-followed", [&] {
        auto profile = opened.lock();
        if (!profile || !driver_.tapText(VXKitLocalizedString("Attention"))) return why("no follow button");
        // The follow is finished only when the profile says so and no progress message is left, so
        // the texts checked below are not read from under it.
        if (!waitFor([&] {
                driver_.settle(0.1);
                return profile->serviceProfile()->isFollowed() && driver_.hudTexts().empty();
            }))
            return why("not followed");
        driver_.settle(1);
        // The same profile must have changed in place: it now has the row with the push switch,
        // and its button enters the conversation where it used to follow, with an unfollow button
        // beside it.
        return profile->rcvdMsgCell() != nullptr &&
               buttonTitle(profile->actionCell()) == VXKitLocalizedString("EnterOfficialAccount") &&
               driver_.hasText(VXKitLocalizedString("Unfollow"));
    });
    // The demo world as it was: nobody follows the service.
    if (auto profile = opened.lock(); profile && profile->serviceProfile()->isFollowed()) {
        // Shared with both callbacks because the wait below can end before an answer comes, and a
        // late callback must still have a flag to write to. It is atomic so that the callback may
        // arrive on another thread.
        auto done = std::make_shared<std::atomic<bool>>(false);
        VXIMClient::sharedVXIMClient().unsubscribePublicService(
            profile->serviceProfile()->publicServiceType, kSearchTourNewServiceId, [done] { *done = true; },
            [done](int) { *done = true; });
        // Success and failure both set the flag, so a refused unfollow ends the wait early instead
        // of using up the whole time. The outcome is not reported.
        waitFor([&] { return done->load(); });
    }
    if (chat) {
        chat->popToRootViewControllerAnimated(false);
        driver_.settle(1);
    }
}

}  // namespace kqx::app
