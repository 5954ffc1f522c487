// The tour's walk through the kit's public-service screens on the chat tab, pushed as a host
// pushes them (no screen of the app opens them): the seeker's followed services in letter
// sections with their index, the job service's conversation with its single and multi-article
// cards and its menu's pop-up, and the list of public-service conversations.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "app/Tour.h"
#include "im/client/VXPublicServiceMultiRichContentMessage.h"
#include "im/client/VXPublicServiceProfile.h"
#include "im/client/VXPublicServiceRichContentMessage.h"
#include "im/kit/conversation/VXChatSessionInputBarControl.h"
#include "im/kit/conversation/VXMessageModel.h"
#include "im/kit/conversation/VXPublicServicePopupMenuView.h"
#include "im/kit/core/VXConversationCell.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXPublicServiceArticleRowCell.h"
#include "im/kit/services/VXPublicServiceChatListViewController.h"
#include "im/kit/services/VXPublicServiceChatViewController.h"
#include "im/kit/services/VXPublicServiceImgTxtMsgCell.h"
#include "im/kit/services/VXPublicServiceListViewCell.h"
#include "im/kit/services/VXPublicServiceListViewController.h"
#include "im/kit/services/VXPublicServiceMultiImgTxtCell.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace kqx::app {
namespace {

// The demo job service: it sends both kinds of article and its menu has a group.
constexpr const char* kTourJobsServiceId = "kqx-jobs";
// The visible label of the menu group. The pop-up step finds the group by tapping this text, so it
// must match the menu's wording exactly.
constexpr const char* kTourJobsMenuGroup = "行业知识";

// Where the followed list shows the service; none when it does not.
std::optional<ui::IndexPath> rowOfService(const VXPublicServiceListViewController& list,
                                          const std::string& id) {
    // Sections follow the order of allKeys, and each key looks up its rows in allFriends, so the
    // two indexes found here are the table's own section and row. A service held first under the
    // second key gives section 1, row 0. at() throws if a key has no entry, so both members must
    // be filled together.
    for (size_t section = 0; section < list.allKeys.size(); ++section) {
        const auto& rows = list.allFriends.at(list.allKeys[section]);
        for (size_t row = 0; row < rows.size(); ++row) {
            if (rows[row]->publicServiceId == id)
                return ui::IndexPath::forRow(static_cast<int>(row), static_cast<int>(section));
        }
    }
    // The caller must check for this before it selects a row: nothing is returned both for an
    // empty list and for a service that is not in it.
    return std::nullopt;
}

// Whether every visible row of the followed list shows its portrait rather than the default.
bool portraitsShown(VXPublicServiceListViewController& list) {
    // A row that still shows this picture counts as not loaded, the same as a row with no picture
    // at all.
    const auto placeholder = VXKitUtility::imageNamed("default_portrait", kVexaroResourceBundle);
    auto table = list.tableView();
    // Lays the table out first, so that visibleCells() answers for the rows as they stand now, not
    // for an earlier layout.
    table->layoutIfNeeded();
    const auto cells = table->visibleCells();
    // all_of is true for an empty range, so without the test for empty cells a table that has no
    // rows yet would pass at once. A visible cell of another class also fails the check.
    return !cells.empty() && std::all_of(cells.begin(), cells.end(), [&](const auto& cell) {
        auto row = std::dynamic_pointer_cast<VXPublicServiceListViewCell>(cell);
        return row && row->headerImageView()->image() && row->headerImageView()->image() != placeholder;
    });
}

// Whether the article pictures on screen have loaded.
bool articlePicturesShown(VXConversationViewController& screen) {
    // Looks only at cells on screen. Cards scrolled out of view are not waited for, which is why
    // the caller tests the loaded messages separately with showsBothArticleKinds.
    auto list = screen.conversationMessageCollectionView();
    if (!list) return false;
    list->layoutIfNeeded();
    // Stays false until an article cell is met, so a conversation showing only other messages, or
    // none yet, does not count as loaded.
    bool any = false;
    for (const auto& cell : list->visibleCells()) {
        if (auto single = std::dynamic_pointer_cast<VXPublicServiceImgTxtMsgCell>(cell)) {
            if (!single->imageView()->image()) return false;
            any = true;
        }
        if (auto multi = std::dynamic_pointer_cast<VXPublicServiceMultiImgTxtCell>(cell)) {
            // The multi-article card holds a table of its own, so its pictures are found one level
            // down, a row at a time. One row without a picture is enough to make the caller's wait
            // go on.
            for (const auto& row : multi->tableView()->visibleCells()) {
                auto article = std::dynamic_pointer_cast<VXPublicServiceArticleRowCell>(row);
                if (!article || !article->headerImageView()->image()) return false;
            }
            any = true;
        }
    }
    return any;
}

// Reads the conversation's data rather than its cells, so a card counts even when it is scrolled
// off screen. One message of each kind is enough, in either order: once a flag is true, later rows
// cannot clear it.
bool showsBothArticleKinds(const VXConversationViewController& screen) {
    bool single = false, multi = false;
    for (const auto& row : screen.conversationDataRepository()) {
        single = single || std::dynamic_pointer_cast<VXPublicServiceRichContentMessage>(row->content);
        multi = multi || std::dynamic_pointer_cast<VXPublicServiceMultiRichContentMessage>(row->content);
    }
    return single && multi;
}

}  // namespace

// The steps build on one another: the list is pushed first, the conversation is opened from its
// row, the menu is tapped in that conversation, and the last step leaves it before pushing the
// conversation list. Moving or dropping a step takes away the screen the next one looks for.
void Tour::publicServiceScreensSteps() {
    std::shared_ptr<ui::NavigationController> chat;
    // Held weakly, here and for the conversation below, so that the tour does not keep a screen
    // alive once it has left the navigation stack. Later steps must lock it and deal with null.
    std::weak_ptr<VXPublicServiceListViewController> followed;
    step("public-service-list", [&] {
        if (!selectTab(kChatTab) || !(chat = driver_.navigationController())) return false;
        auto list = std::make_shared<VXPublicServiceListViewController>();
        // Set only after chat is known to be there, so in the next step a list that can be locked
        // also means that chat is not null.
        followed = list;
        chat->pushViewController(list, true);
        driver_.settle(1);
        // The services must be in before the portraits are looked at, and waiting for them apart
        // tells an empty list from slow pictures in the reported reason.
        if (!waitFor([&] { return !list->allKeys.empty(); })) return why("no followed services");
        if (!waitFor([&] { return portraitsShown(*list); })) return why("no portraits");
        driver_.settle(1);
        // The index needs at least four titles, so three would fail, and the "#" section must come
        // first.
        return !list->hideSectionHeader && list->tableView()->sectionIndexTitles().size() > 3 &&
               list->allKeys.front() == "#";
    });
    std::weak_ptr<VXPublicServiceChatViewController> conversation;
    step("public-service-articles", [&] {
        auto list = followed.lock();
        // A list that is gone and a service that is not listed both end as an empty row, so the
        // single test below covers the two cases.
        const auto row = list ? rowOfService(*list, kTourJobsServiceId) : std::nullopt;
        if (!row || !driver_.selectRow(list->tableView(), row->section, row->row))
            return why("no job service row");
        driver_.settle(1);
        // The conversation is made by the list when the row is selected, not by the tour, so it is
        // picked up from the top of the stack after the push has settled. The cast gives null if
        // some other screen is there.
        auto screen = std::dynamic_pointer_cast<VXPublicServiceChatViewController>(chat->topViewController());
        conversation = screen;
        if (!screen || !waitFor([&] { return showsBothArticleKinds(*screen); }))
            return why("no article cards");
        // Comes after the wait for the messages, since the pictures belong to cells that exist
        // only once their messages do.
        if (!waitFor([&] { return articlePicturesShown(*screen); })) return why("no article pictures");
        driver_.settle(1);
        return screen->targetId() == kTourJobsServiceId;
    });
    step("public-service-menu-popup", [&] {
        auto screen = conversation.lock();
        if (!screen || !driver_.tapText(kTourJobsMenuGroup)) return why("no menu group");
        driver_.settle(1);
        // The height is what tells an opened pop-up from a closed one here, and the group must
        // have exactly two entries.
        auto popup = screen->chatSessionInputBarControl()->publicServicePopupMenu();
        return popup->frame().height() > 0 && popup->itemViews().size() == 2;
    });
    step("public-service-conversations", [&] {
        // Leaves through the screen's own back action instead of popping the stack from outside.
        // If the conversation is already gone, the step carries on with the new list.
        if (auto screen = conversation.lock()) screen->backButtonPressed();
        driver_.settle(1);
        auto list = std::make_shared<VXPublicServiceChatListViewController>();
        // The host names the screen: the list puts its own title on a tab bar controller's item.
        list->setTitle(VXKitLocalizedString("OfficialAccounts"));
        chat->pushViewController(list, true);
        driver_.settle(1);
        if (!waitFor([&] { return list->conversationListDataSource.size() >= 2; }))
            return why("no conversations");
        // The services' portraits, from the file server.
        const auto placeholder = VXKitUtility::imageNamed("default_portrait", kVexaroResourceBundle);
        // The result is not used: a portrait that fails to come costs the waiting time but does
        // not fail the step. What decides the step is the row types checked below.
        waitFor([&] {
            list->conversationListTableView->layoutIfNeeded();
            const auto cells = list->conversationListTableView->visibleCells();
            return std::all_of(cells.begin(), cells.end(), [&](const auto& cell) {
                auto row = std::dynamic_pointer_cast<VXConversationCell>(cell);
                return row && row->headerImageView->image() && row->headerImageView->image() != placeholder;
            });
        });
        driver_.settle(1);
        // Each row in the data is checked, including those off screen, and a single conversation
        // of another type fails the step.
        for (const auto& row : list->conversationListDataSource) {
            if (row->conversationType != 7 && row->conversationType != 8) return why("a row of another type");
        }
        return true;
    });
    // Stands outside the steps so that the tab is put back at its root even after a step has
    // returned false. chat is still null if the first step never reached the tab.
    if (chat) {
        chat->popToRootViewControllerAnimated(false);
        driver_.settle(1);
    }
}

}  // namespace kqx::app
