/*
 * Fills a grid with the members of one chat room and gives the navigation bar one action on that
 * room. The opener has to set ChatroomID, ChatroomName and purview before the view loads, because
 * viewDidLoad picks the bar action from purview and starts the first load at once. That load and
 * the pull-to-refresh take the same path, through loadGroupMembers to membersAnswered or to the
 * no-network branch. The grid callbacks read members_, which changes only with an accepted answer,
 * so a refused or failed load leaves the old grid in place.
 */
#include "Classes/Messaging/ChatroomMemberCollectionViewController.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "Classes/Kit/lists/KQHeaderRefresh.h"
#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Messaging/ContactsRequests.h"
#include "Classes/Messaging/GroupMemberCollectionViewCell.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "Classes/Messaging/PersonalDetailsPageViewController.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"

namespace {

// Goes into the report sent from here and into the record handed to the details page, so both name
// a chat room as the place reported from.
constexpr const char* kRoomReportFrom = "2";
constexpr const char* kMembersBusyText = "正在操作";

KQRequestHeaders roomHeaders(const std::string& roomId) {
    auto headers = ContactsRequests::accountHeaders();
    headers.emplace_back("roomId", roomId);
    return headers;
}

}  // namespace

ChatroomMemberCollectionViewController::ChatroomMemberCollectionViewController()
    : ui::CollectionViewController(GroupMemberCollectionViewCell::gridLayout()) {}

// An absent purview ends the test before the pointer is read. The text is compared as a number:
// "100" gives true, while "1" or text without leading digits (read as 0) gives false.
bool ChatroomMemberCollectionViewController::isOwner() const {
    return purview && std::atoi(purview->c_str()) == 100;
}

void ChatroomMemberCollectionViewController::viewDidLoad() {
    ui::CollectionViewController::viewDidLoad();
    setTitle("聊天室成员列表");
    auto collection = collectionView();
    collection->setBackgroundColor(ui::Color::white());
    collection->alwaysBounceVertical = true;
    GroupMemberCollectionViewCell::registerWithCollection(*collection);
    collection->setRefreshHeader(KQHeaderRefresh::make(
        base::whileAlive(*this, &ChatroomMemberCollectionViewController::loadGroupMembers)));
    // Read once and captured by value, so title and action cannot disagree; a purview set after
    // the view has loaded changes neither.
    const bool owner = isOwner();
    // The screen's navigation item holds the button and the button holds this handler, so the
    // handler keeps only a weak pointer; a strong one would close a ring and keep the screen
    // alive.
    auto item = ui::BarButtonItem::withTitle(
        owner ? "解散" : "举报", [weak = weak_from_this(), owner](ui::BarButtonItem&) {
            auto self = std::static_pointer_cast<ChatroomMemberCollectionViewController>(weak.lock());
            if (!self) return;
            if (owner)
                self->rightBarButtonItemClicked();
            else
                self->reportBtnClick();
        });
    item->tintColor = ui::Color::white();
    navigationItem().rightBarButtonItems = {item};
    loadGroupMembers();
}

void ChatroomMemberCollectionViewController::loadGroupMembers() {
    auto policy = ContactsRequests::wholeList("GetMyChatRoomItems");
    policy.busyText = kMembersBusyText;
    KQPagedList::requestFirstPage(
        policy, {.leading = {{"roomId", ChatroomID}}},
        base::whileAlive(*this, &ChatroomMemberCollectionViewController::membersAnswered),
        base::whileAlive(*this, [](ChatroomMemberCollectionViewController& grid) {
            // The header has to be closed here too, since membersAnswered does not run when no
            // answer comes.
            KQProgressHUD::showNotNetWork();
            grid.endRefreshing();
        }));
}

void ChatroomMemberCollectionViewController::membersAnswered(const nlohmann::json& envelope) {
    if (KQBackendRequest::accepted(envelope)) {
        members_.clear();
        // rowsOf returns pointers into the envelope, which is only lent for this call, so each row
        // is copied into members_.
        for (const auto* row : ContactsRequests::rowsOf(envelope)) members_.push_back(*row);
        collectionView()->reloadData();
    } else {
        KQBackendRequest::showRefusal(envelope);
    }
    // Stands after both branches, so a refusal closes the header as well.
    endRefreshing();
}

void ChatroomMemberCollectionViewController::endRefreshing() {
    if (auto header = collectionView()->refreshHeader()) header->endRefreshing();
}

void ChatroomMemberCollectionViewController::rightBarButtonItemClicked() {
    // shared_from_this yields a base class pointer: the static cast brings it down to this class,
    // the dynamic one across to the delegate interface. The result shares ownership with the
    // screen's other holders.
    auto delegate = std::dynamic_pointer_cast<ui::AlertViewDelegate>(
        std::static_pointer_cast<ChatroomMemberCollectionViewController>(shared_from_this()));
    ui::AlertView::make("提示", kDismissQuestion, delegate, "取消", {"确定"})->show();
}

// Index 1 is the confirming button, the one title given after the cancel title; any other index
// leaves the room as it is.
void ChatroomMemberCollectionViewController::clickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
    if (buttonIndex == 1) dismissRoom();
}

// Reached only through the confirmed alert. The request carries the room's name beside its id, and
// the jump to the root happens only in the handler for an accepted answer.
void ChatroomMemberCollectionViewController::dismissRoom() {
    auto headers = roomHeaders(ChatroomID);
    headers.emplace_back("roomName", ChatroomName);
    KQRequest request{KQService::Contacts, ContactsRequests::kController, "DestroyVexaroRoom",
                      std::move(headers)};
    request.busyText = kMembersBusyText;
    request.oneAtATime = "";
    (void)KQBackendRequest::sendAccepted(
        *this, std::move(request), [](ChatroomMemberCollectionViewController& grid, const nlohmann::json&) {
            KQProgressHUD::showSuccess("操作成功!");
            // The screen may have left its navigation stack while the request ran, so the
            // controller is looked up now and may be null.
            if (auto navigation = grid.navigationController())
                navigation->popToRootViewControllerAnimated(true);
        });
}

void ChatroomMemberCollectionViewController::reportBtnClick() {
    ContactsRequests::reportGroupOrRoom(*this, kRoomReportFrom, ChatroomID, "举报此聊天室");
}

int ChatroomMemberCollectionViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(members_.size());
}

std::shared_ptr<ui::CollectionViewCell>
ChatroomMemberCollectionViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<GroupMemberCollectionViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kMemberCellIdentifier, indexPath));
    // The cast turns a negative row into a huge number, so the one comparison with size() covers
    // both ends of the range; such a cell goes back unfilled.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (!cell || row >= members_.size()) return cell;
    const auto& member = members_[row];
    // A room's members are not removed here: no delegate, no remove button.
    cell->delegate.reset();
    // Cells are reused, so the button is hidden on every pass and not just when a cell is first
    // made.
    if (auto remove = cell->delBtn()) remove->setHidden(true);
    cell->show(KQBackendRequest::text(member, "UserId"), KQBackendRequest::text(member, "Name"),
               KQBackendRequest::text(member, "strHeadPath"));
    return cell;
}

void ChatroomMemberCollectionViewController::collectionViewDidSelectItemAtIndexPath(
    ui::CollectionView&, const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    auto page = chatSceneAs<PersonalDetailsPageViewController>("PersonalDetailsPageViewController");
    auto navigation = navigationController();
    // Checked before members_ is indexed; a row out of range, a missing scene or a missing
    // navigation controller makes the tap do nothing.
    if (row >= members_.size() || !page || !navigation) return;
    const std::string userId = KQBackendRequest::text(members_[row], "UserId");
    page->clientUserId = userId;
    // The record is filled before the push, so the page already has its user and the room to
    // report from when it comes up.
    auto& record = page->model();
    record.userId = userId;
    record.reportFrom = kRoomReportFrom;
    record.groupOrRoomId = ChatroomID;
    record.reportInfo = std::string();
    navigation->pushViewController(page, true);
}
