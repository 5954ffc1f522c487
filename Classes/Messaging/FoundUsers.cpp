/*
 * Gives the screens that list found users their common steps: laying out the search field and
 * count label, deciding whether another page is worth asking for, and opening a user's details.
 * The functions keep no state; callers pass in their own paged list, row count and table, and
 * start the list at the returned tableTop.
 */
#include "Classes/Messaging/FoundUsers.h"

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "Classes/Messaging/PersonalDetailsPageViewController.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"

namespace FoundUsers {

void loadMore(KQPagedList& pages, std::size_t held, int64_t count, ui::TableView* table) {
    // While the page index is 0 the totals are not compared, so an initial 0 of 0 is not taken for
    // the end. Later, 20 held of 20 ends the list and 10 of 11 asks again. The cast keeps the
    // comparison signed.
    if (pages.pageIndex() != 0 && static_cast<int64_t>(held) >= count) {
        if (auto footer = table ? table->refreshFooter() : nullptr) footer->endRefreshingWithNoMoreData();
        return;
    }
    pages.loadMore();
}

SearchTop layOutSearchTop(ui::ViewController& screen, const std::weak_ptr<ui::TextFieldDelegate>& delegate,
                          const std::string& fieldOutlet, const std::string& placeholder) {
    constexpr double kFieldHeight = 44;
    constexpr double kCountHeight = 30;
    auto root = screen.view();
    root->setBackgroundColor(ui::Color::groupTableViewBackground());
    const double width = root->bounds().width();
    // The screen owns the cancel item, so the handler must not own the screen in turn.
    std::weak_ptr<ui::ViewController> shown = screen.shared_from_this();
    screen.navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle("取消", [shown](ui::BarButtonItem&) {
            auto page = shown.lock();
            if (auto navigation = page ? page->navigationController() : nullptr)
                navigation->popViewControllerAnimated(true);
        }));
    SearchTop top;
    top.field = KQFormControls::field(*root, fieldOutlet, ui::Rect::make(10, 7, width - 20, 30), placeholder);
    KQFormControls::setSearchIcon(*top.field);
    top.field->returnKeyType = ui::ReturnKeyType::Search;
    top.field->setDelegate(delegate);
    top.countLab = KQFormControls::label(*root, "seachResultCountLab",
                                         ui::Rect::make(10, kFieldHeight, width - 20, kCountHeight), 13,
                                         ui::Color::rgb255(130, 130, 130));
    // The list starts at 44 + 30 = 74, right under the count label.
    top.tableTop = kFieldHeight + kCountHeight;
    return top;
}

void openDetails(ui::ViewController& screen, const std::string& userId) {
    auto storyboard = ui::Storyboard::storyboardWithName(kChatStoryboardName);
    auto details =
        storyboard
            ? std::dynamic_pointer_cast<PersonalDetailsPageViewController>(
                  storyboard->instantiateViewControllerWithIdentifier("PersonalDetailsPageViewController"))
            : nullptr;
    auto navigation = screen.navigationController();
    // A missing storyboard or a scene of another class also leaves details null, and the tap then
    // does nothing.
    if (!details || !navigation) return;
    details->clientUserId = userId;
    details->isHiddenToolBar = true;
    navigation->pushViewController(details, true);
}

}  // namespace FoundUsers
