/*
 * Lists the friends who can be invited to a group, each with a check box, and sends the chosen ids
 * in one request. viewDidLoad builds the confirm button and the table, then reloadFriendData asks
 * for the friends and friendsAnswered fills the rows. A tap runs from the cell's ApplyToJoin to
 * friendChecked, which edits selectedFriendIDs_; binding a row reads that list back, so the list
 * and not the cell decides what is checked. groupId must be set before the view loads, because the
 * first request is sent from there.
 */
#include "Classes/Messaging/FriendListForJoinGroupTableViewController.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Messaging/ChatDataSource.h"
#include "Classes/Messaging/ContactsRequests.h"
#include "Classes/Messaging/GroupMemberCollectionViewController.h"
#include "platform/base/Queue.h"
#include "platform/base/Text.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace {

// The friends who may join, all in one page.
const KQPagePolicy& friendsForGroupPolicy() {
    // One page of 10000 with further loading turned off, so a single answer is treated as the
    // whole list. The static is built on first use and lives on, which makes returning a reference
    // valid.
    static const KQPagePolicy policy{
        .service = KQService::Contacts,
        .controller = ContactsRequests::kController,
        .action = "GetMyFriendForJoinGroup",
        .style = KQPagePolicy::Style::PageIndexMore,
        .pageSize = 10000,
        .loadsMore = false,
        .lowerCamelPagingKeys = true,
    };
    return policy;
}

const ui::Color& confirmColor() {
    static const ui::Color color = ui::Color::rgb255(19, 181, 177);
    return color;
}

}  // namespace

std::shared_ptr<FriendListForJoinGroupTableViewCell> FriendListForJoinGroupTableViewCell::make(
    std::string reuseIdentifier) {
    auto cell = std::make_shared<FriendListForJoinGroupTableViewCell>(std::move(reuseIdentifier));
    // layOut has to come first, since it is what creates the button used below. It titles the
    // button for the normal state; the title added for the selected state makes a toggle change
    // the wording without further code.
    layOut(*cell, "选择", FriendListForJoinGroupTableViewController::kRowHeight);
    auto check = cell->selectBtn();
    check->setAccessibilityLabel("selectBtn");
    check->setTitle("已选", ui::ControlStateSelected);
    return cell;
}

void FriendListForJoinGroupTableViewCell::ApplyToJoin() {
    auto check = selectBtn();
    if (!check) return;
    // The button flips first, so the picker is told the new state. If the picker is gone, nothing
    // but the button changes.
    check->setSelected(!check->isSelected());
    if (auto picker = tableViewController.lock()) picker->friendChecked(ID, check->isSelected());
}

FriendListForJoinGroupTableViewController::FriendListForJoinGroupTableViewController()
    : KQRecordTableController(
          {.reuseIdentifier = FriendListForJoinGroupTableViewCell::kReuseIdentifier,
           .make = [] { return FriendListForJoinGroupTableViewCell::make(); },
           .bind =
               [this](FriendListForJoinGroupTableViewCell& cell, const std::shared_ptr<UserSeachEntry>& entry,
                      const ui::IndexPath&) {
                   cell.show(entry->FriendName, entry->Signature, entry->FriendHeadPath, entry->FriendId);
                   // shared_from_this works here because it runs when a row is bound; in the
                   // constructor itself no shared_ptr owns the picker yet.
                   cell.tableViewController =
                       std::dynamic_pointer_cast<FriendListForJoinGroupTableViewController>(
                           shared_from_this());
                   if (auto check = cell.selectBtn())
                       check->setSelected(std::find(selectedFriendIDs_.begin(), selectedFriendIDs_.end(),
                                                    entry->FriendId) != selectedFriendIDs_.end());
               },
           .rowHeight = kRowHeight}) {}

void FriendListForJoinGroupTableViewController::viewDidLoad() {
    setTitle("邀请好友");
    auto root = view();
    root->setBackgroundColor(ui::Color::groupTableViewBackground());
    auto confirm = std::make_shared<ui::Button>();
    confirm->setAccessibilityLabel("rightBtn");
    confirm->setFrame(ui::Rect::make(0, 0, 90, 20));
    // Stands until an accepted answer brings the count or a row is checked.
    confirm->setTitle("确定(0/0)");
    confirm->setTitleColor(confirmColor());
    confirm->titleLabel()->setFont(ui::Font::systemFont(14));
    confirm->setBackgroundColor(ui::Color::white());
    confirm->addTarget(this, ui::ControlEventTouchUpInside,
                       base::whileAlive(*this, [](FriendListForJoinGroupTableViewController& picker,
                                                  ui::Control&) { picker.joinGroup(); }));
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(confirm));
    // Held weakly; the navigation item's custom view keeps the button alive.
    rightBtn_ = confirm;

    // The table must exist before it is set up and has its cell class registered, and all of that
    // comes before the request whose answer reloads it.
    makeTable(root->bounds())
        ->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    setUpTable(kRowHeight);
    tableView()->registerClass(
        [](const std::string& identifier) { return FriendListForJoinGroupTableViewCell::make(identifier); },
        FriendListForJoinGroupTableViewCell::kReuseIdentifier);
    reloadFriendData();
}

void FriendListForJoinGroupTableViewController::reloadFriendData() {
    // The first callback receives the answer, accepted or not. The second gets no envelope and
    // merely redraws the table, leaving the friends and the count as they were.
    KQPagedList::requestFirstPage(
        friendsForGroupPolicy(), {.leading = {{"groupId", groupId}}},
        base::whileAlive(*this, [](FriendListForJoinGroupTableViewController& picker,
                                   const nlohmann::json& envelope) { picker.friendsAnswered(envelope); }),
        base::whileAlive(*this, [](FriendListForJoinGroupTableViewController& picker) {
            if (auto table = picker.tableView()) table->reloadData();
        }));
}

void FriendListForJoinGroupTableViewController::friendsAnswered(const nlohmann::json& envelope) {
    // Any answer replaces the friends; only an accepted one brings any, and the count.
    rows_.records.clear();
    if (KQBackendRequest::accepted(envelope)) {
        // The count is read as text and converted, and it is stored before the title is rebuilt
        // from it.
        count_ = base::text::intValue(KQBackendRequest::text(envelope, "count"));
        setRightBtnTitle();
        const auto userInfo = envelope.find("userInfo");
        // A missing "userInfo" is passed on as a null value, because the end iterator must not be
        // dereferenced.
        KQTakeRecords(rows_.records, userInfo != envelope.end() ? *userInfo : nlohmann::json(),
                      KQPagedList::Placement::Back);
        ChatDataSource::shareInstance().takeFriends(envelope);
    }
    // Needed after a refused answer too: the records were cleared above, and the table would
    // otherwise still show the old rows.
    if (auto table = tableView()) table->reloadData();
}

// Has to be called whenever either number changes; 3 chosen with a count of 12 gives "确定(3/12)".
void FriendListForJoinGroupTableViewController::setRightBtnTitle() {
    if (auto confirm = rightBtn())
        confirm->setTitle("确定(" + std::to_string(selectedFriendIDs_.size()) + "/" + std::to_string(count_) +
                          ")");
}

void FriendListForJoinGroupTableViewController::friendChecked(const std::string& friendId, bool checked) {
    // Erasing first keeps an id from being listed twice, even if the same state is reported again.
    // It also means a friend unchecked and checked again moves to the end: a, b, c becomes b, c,
    // a.
    std::erase(selectedFriendIDs_, friendId);
    if (checked) selectedFriendIDs_.push_back(friendId);
    setRightBtnTitle();
}

void FriendListForJoinGroupTableViewController::joinGroup() {
    if (selectedFriendIDs_.empty()) {
        ui::AlertView::make("提示", "请先选择好友", {}, "我知道了")->show();
        return;
    }
    std::string ids;
    // The comma goes in front of each id but the first, so 7 and 9 become "7,9" with nothing to
    // trim.
    for (const auto& id : selectedFriendIDs_) ids += (ids.empty() ? "" : ",") + id;
    auto headers = ContactsRequests::accountHeaders();
    headers.emplace_back("groupId", groupId);
    headers.emplace_back("beAddedUserId", ids);
    KQRequest request{KQService::Contacts, ContactsRequests::kController, "LordAddGroupItems",
                      std::move(headers)};
    request.busyText = "操作中...";
    request.oneAtATime = "";
    // The friends are in the group whether the picker is still there or not: the member grid
    // below reloads either way.
    KQBackendRequest::sendOutlivingAccepted(
        *this, std::move(request),
        [weak = weak_from_this(), grid = superViewController](const nlohmann::json&) {
            KQProgressHUD::showSuccess("操作成功");
            // The flag is set before the test for the picker, and through the captured copy of the
            // grid pointer, so it does not depend on the picker still existing.
            if (auto members = grid.lock()) members->needRefresh = true;
            auto picker = std::static_pointer_cast<FriendListForJoinGroupTableViewController>(weak.lock());
            if (!picker) return;
            // The picker can also disappear during the delay, so the delayed step checks again
            // that it is alive and still has a navigation controller before popping.
            base::mainQueue().asyncAfter(
                kPopDelay, base::whileAlive(*picker, [](FriendListForJoinGroupTableViewController& shown) {
                    if (auto navigation = shown.navigationController())
                        navigation->popViewControllerAnimated(true);
                }));
        });
}
