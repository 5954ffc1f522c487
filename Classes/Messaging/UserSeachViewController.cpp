/*
 * Searches for users by name and lists them page by page. The text of the last search, the rows
 * and the total are the shared state: seach resets them and restarts pages_, whose callbacks
 * supply the name for a request, store the arriving records and renew the total. loadMoreData then
 * continues from the number of rows held and that total. The table must exist and pages_ be
 * attached to it before the first search, which viewDidLoad starts itself.
 */
#include "Classes/Messaging/UserSeachViewController.h"

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Messaging/ContactsRequests.h"
#include "Classes/Messaging/FoundUsers.h"
#include "platform/base/Text.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace {

// Paging stops by comparing with the total the answer carries under countKey, the same key the
// answered callback reads for the label.
KQPagePolicy userSeachPolicy() {
    return KQPagePolicy{
        .service = KQService::Contacts,
        .controller = ContactsRequests::kController,
        .action = "GetNoMyGoodFriend",
        .style = KQPagePolicy::Style::PageIndexMore,
        .pageSize = UserSeachViewController::kPageSize,
        .end = KQPagePolicy::End::ReachesCount,
        // The search reads no status: every answer is a page.
        .onlyAcceptedCarryPage = false,
        .firstPage = KQPagePolicy::FirstPage::Quietly,
        // A page that does not come, the first one too, shows nothing and only stops the
        // footer; the next load asks for it again.
        .failedFirst = KQPagePolicy::FailedFirst::Nothing,
        .failedNextShowsNotice = false,
        .lowerCamelPagingKeys = true,
        .countKey = "count",
    };
}

}  // namespace

UserSeachViewController::UserSeachViewController()
    : KQRecordTableController(
          {.reuseIdentifier = UserSeachTableViewCell::kReuseIdentifier,
           .make = [] { return UserSeachTableViewCell::make(); },
           .bind =
               [](UserSeachTableViewCell& cell, const std::shared_ptr<UserSeachEntry>& entry,
                  const ui::IndexPath&) {
                   // A user named Ann with id 1024 is titled "Ann (1024)"; the id also goes to the
                   // cell for its add button.
                   cell.show(entry->FriendName + " (" + entry->FriendId + ")", entry->Signature,
                             entry->FriendHeadPath, entry->FriendId);
               },
           .rowHeight = UserSeachTableViewCell::kHeight,
           .select = [this](const std::shared_ptr<UserSeachEntry>& entry,
                            const ui::IndexPath&) { FoundUsers::openDetails(*this, entry->FriendId); }}),
      pages_(userSeachPolicy(),
             {.fields =
                  [this] {
                      // Read when the callback runs, not when it is made, so later pages carry the
                      // text last searched for, even if the field has been edited since.
                      return KQPagedList::ExtraFields{.leading = {{"name", seachText_}}};
                  },
              .take =
                  [this](const nlohmann::json& userInfo, KQPagedList::Placement placement) {
                      return KQTakeRecords(rows_.records, userInfo, placement);
                  },
              .rowCount = [this] { return rows_.records.size(); },
              .answered =
                  [this](const nlohmann::json& envelope, bool, bool) {
                      // The total is used twice: as text in the label and as a number for paging.
                      // An answer with "23" shows "搜索结果(23)" and sets count_ to 23, which happens
                      // even when the label is gone.
                      const std::string total = KQBackendRequest::text(envelope, "count");
                      if (auto label = seachResultCountLab()) label->setText("搜索结果(" + total + ")");
                      count_ = base::text::intValue(total);
                  }}) {}

void UserSeachViewController::viewDidLoad() {
    setTitle("添加好友");
    auto root = view();
    const double width = root->bounds().width();
    // shared_from_this needs a controller already owned by a shared_ptr, so this belongs here and
    // not in the constructor. The field gets only a weak reference to its delegate.
    const auto searchTop = FoundUsers::layOutSearchTop(
        *this,
        std::weak_ptr<ui::TextFieldDelegate>(
            std::dynamic_pointer_cast<UserSeachViewController>(shared_from_this())),
        "userSeachTextField", "请输入昵称");
    auto field = searchTop.field;
    field_ = field;
    countLab_ = searchTop.countLab;

    const double top = searchTop.tableTop;
    // The table is made first because the set-up, the cell registration and the attaching of the
    // pages below all work on it.
    makeTable(ui::Rect::make(0, top, width, root->bounds().height() - top))
        ->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    setUpTable(UserSeachTableViewCell::kHeight);
    UserSeachTableViewCell::registerWithTable(*tableView());
    pages_.attach(*this, tableView());
    // Opening the screen already searches, with whatever the field holds at that moment.
    seach(textOf(field));
}

void UserSeachViewController::seach(const std::string& text) {
    // Text and total are set before the restart, since a request takes its name from seachText_
    // and the old total says nothing about the new search.
    seachText_ = text;
    count_ = 0;
    FoundUsers::restart(pages_, rows_.records, tableView().get());
}

void UserSeachViewController::loadMoreData() {
    FoundUsers::loadMore(pages_, rows_.records.size(), count_, tableView().get());
}

void UserSeachViewController::cancelBtnClick() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

bool UserSeachViewController::textFieldShouldReturn(ui::TextField& field) {
    // Return both closes the keyboard and starts a new search from the field's current text.
    field.endEditing(true);
    seach(field.text());
    return false;
}

void UserSeachViewController::scrollViewDidScroll(ui::ScrollView&) {
    // Scrolling only ends editing: seachText_ stays as it was, so an unsent edit does not affect
    // the paging.
    view()->endEditing(true);
}
