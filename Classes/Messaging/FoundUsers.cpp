#include "Classes/Messaging/FoundUsers.h"

#include "Classes/Messaging/MessagingScenes.h"
#include "Classes/Messaging/PersonalDetailsPageViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/Storyboard.h"

namespace FoundUsers {

void loadMore(KQPagedList& pages, std::size_t held, int64_t count, ui::TableView* table) {
    if (pages.pageIndex() != 0 && static_cast<int64_t>(held) >= count) {
        if (auto footer = table ? table->refreshFooter() : nullptr) footer->endRefreshingWithNoMoreData();
        return;
    }
    pages.loadMore();
}

void openDetails(ui::ViewController& screen, const std::string& userId) {
    auto storyboard = ui::Storyboard::storyboardWithName(kChatStoryboardName);
    auto details =
        storyboard
            ? std::dynamic_pointer_cast<PersonalDetailsPageViewController>(
                  storyboard->instantiateViewControllerWithIdentifier("PersonalDetailsPageViewController"))
            : nullptr;
    auto navigation = screen.navigationController();
    if (!details || !navigation) return;
    details->clientUserId = userId;
    details->isHiddenToolBar = true;
    navigation->pushViewController(details, true);
}

}  // namespace FoundUsers
