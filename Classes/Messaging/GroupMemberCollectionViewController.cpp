/*
 * Loads a group's members with one request and shows them as tiles, followed for the owner by two
 * action tiles. The records in members_ and the removal mode flag together decide the item count,
 * the cell at an index and the effect of a tap, so changes to them are followed by reloadData(). A
 * confirmed removal arrives from a tile, is sent to the service and leads to a fresh load. The
 * opener has to set ID before the view loads, because viewDidLoad() already sends the first
 * request.
 */
#include "Classes/Messaging/GroupMemberCollectionViewController.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "Classes/Kit/lists/KQHeaderRefresh.h"
#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Messaging/ContactsRequests.h"
#include "Classes/Messaging/FriendListForJoinGroupTableViewController.h"
#include "Classes/Messaging/GroupDetailsTableViewController.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "Classes/Messaging/PersonalDetailsPageViewController.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"

namespace {

constexpr const char* kGroupMembersBusyText = "正在操作";
constexpr const char* kAddImage = "groupMember_add";
constexpr const char* kRemoveImage = "groupMember_remove";

// The owner's "+" and "-" tiles: a picture where a member's portrait would be.
std::shared_ptr<ui::CollectionViewCell> actionTile(const char* imageName, const char* outlet) {
    auto cell = std::make_shared<ui::CollectionViewCell>();
    auto picture = std::make_shared<ui::ImageView>(ui::Image::named(imageName));
    picture->setAccessibilityLabel(outlet);
    const double portrait = GroupMemberCollectionViewCell::kPortrait;
    // The same frame as a member's portrait, x 10, y 8 and 50 square, so the action pictures line
    // up with the portraits in their row.
    picture->setFrame(ui::Rect::make((GroupMemberCollectionViewCell::kWidth - portrait) / 2,
                                     GroupMemberCollectionViewCell::kPortraitTop, portrait, portrait));
    cell->contentView()->addSubview(picture);
    return cell;
}

KQRequestHeaders memberGridHeaders(const std::string& groupId) {
    auto headers = ContactsRequests::accountHeaders();
    headers.emplace_back("groupId", groupId);
    return headers;
}

}  // namespace

GroupMemberCollectionViewController::GroupMemberCollectionViewController()
    : ui::CollectionViewController(GroupMemberCollectionViewCell::gridLayout()) {}

bool GroupMemberCollectionViewController::isOwner() const {
    // The standing is compared as a number: "100" passes, text without leading digits becomes 0
    // and fails, and an unset standing fails before atoi sees it.
    return purview && std::atoi(purview->c_str()) == 100;
}

bool GroupMemberCollectionViewController::showsExtraTiles() const {
    return isOwner() && !isDeleteStatus_;
}

void GroupMemberCollectionViewController::viewDidLoad() {
    ui::CollectionViewController::viewDidLoad();
    auto collection = collectionView();
    collection->setBackgroundColor(ui::Color::white());
    collection->alwaysBounceVertical = true;
    GroupMemberCollectionViewCell::registerWithCollection(*collection);
    collection->registerClass([](const std::string&) { return actionTile(kAddImage, "addMember"); },
                              kAddCellIdentifier);
    collection->registerClass([](const std::string&) { return actionTile(kRemoveImage, "removeMember"); },
                              kRemoveCellIdentifier);
    // Pulling down runs the same load as opening the grid, so the paths that finish a load stop
    // the header whichever of the two began it.
    collection->setRefreshHeader(KQHeaderRefresh::make(
        base::whileAlive(*this, &GroupMemberCollectionViewController::loadGroupMembers)));
    loadGroupMembers();
}

void GroupMemberCollectionViewController::viewWillAppear(bool animated) {
    ui::CollectionViewController::viewWillAppear(animated);
    // On the first appearance the flag is normally still false, which keeps this from repeating
    // the load of viewDidLoad(). Only an accepted answer clears it, so after a refused or failed
    // load the next appearance tries again.
    if (!needRefresh) return;
    markDetailsForRefresh();
    loadGroupMembers();
}

void GroupMemberCollectionViewController::markDetailsForRefresh() {
    if (auto details = superViewController.lock()) details->needRefresh = true;
}

void GroupMemberCollectionViewController::loadGroupMembers() {
    auto policy = ContactsRequests::wholeList("GetChatGroupItems");
    policy.busyText = kGroupMembersBusyText;
    KQPagedList::requestFirstPage(
        policy, {.leading = {{"groupId", ID}}},
        base::whileAlive(*this, &GroupMemberCollectionViewController::membersAnswered),
        base::whileAlive(*this, [](GroupMemberCollectionViewController& grid) {
            KQProgressHUD::showNotNetWork();
            grid.endRefreshing();
        }));
}

void GroupMemberCollectionViewController::membersAnswered(const nlohmann::json& envelope) {
    if (KQBackendRequest::accepted(envelope)) {
        members_.clear();
        // The rows come as pointers and are copied here, so members_ does not depend on the
        // envelope after this call.
        for (const auto* row : ContactsRequests::rowsOf(envelope)) members_.push_back(*row);
        // The service's own count is preferred for the title. If it is empty the loaded records
        // are counted, so 12 records give "群成员列表(12)".
        std::string count = KQBackendRequest::text(envelope, "count");
        if (count.empty()) count = std::to_string(members_.size());
        setTitle("群成员列表(" + count + ")");
        collectionView()->reloadData();
        needRefresh = false;
    } else {
        KQBackendRequest::showRefusal(envelope);
    }
    // Reached by accepted and refused answers alike; otherwise a refusal would leave the header
    // spinning.
    endRefreshing();
}

void GroupMemberCollectionViewController::endRefreshing() {
    if (auto header = collectionView()->refreshHeader()) header->endRefreshing();
}

void GroupMemberCollectionViewController::deleteGroupMember(const std::string& userId) {
    auto headers = memberGridHeaders(ID);
    headers.emplace_back("kickUserId", userId);
    KQRequest request{KQService::Contacts, ContactsRequests::kController, "KickChatGroupItem",
                      std::move(headers)};
    request.busyText = kGroupMembersBusyText;
    request.oneAtATime = "";
    (void)KQBackendRequest::sendAccepted(
        *this, std::move(request), [](GroupMemberCollectionViewController& grid, const nlohmann::json&) {
            KQProgressHUD::showSuccess("操作成功!");
            // Empty until the members come again; removal mode stays.
            grid.members_.clear();
            // members_ is already empty, so the reloadData() below clears the tiles at once, and
            // membersAnswered() fills them again later.
            grid.loadGroupMembers();
            grid.collectionView()->reloadData();
            // The details page is marked without waiting for the new list, since the removal
            // itself has been accepted by now.
            grid.markDetailsForRefresh();
        });
}

void GroupMemberCollectionViewController::startDeleteStatus() {
    isDeleteStatus_ = true;
    // Asks for the count and the cells again, which drops the action tiles and shows the remove
    // buttons: an owner's grid of 6 members goes from 8 items to 6.
    collectionView()->reloadData();
    // The bar item belongs to this controller's navigation item, so its handler keeps only a weak
    // pointer; a strong one would form a cycle.
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withSystemItem(
        ui::BarButtonSystemItem::Done, [weak = weak_from_this()](ui::BarButtonItem&) {
            if (auto self = std::static_pointer_cast<GroupMemberCollectionViewController>(weak.lock()))
                self->Done();
        }));
    if (auto navigation = navigationController()) navigation->titleChanged(*this);
}

void GroupMemberCollectionViewController::Done() {
    isDeleteStatus_ = false;
    // With the flag already off, this hides the remove buttons and brings the two action tiles
    // back.
    collectionView()->reloadData();
    navigationItem().setRightBarButtonItem(nullptr);
    if (auto navigation = navigationController()) navigation->titleChanged(*this);
}

void GroupMemberCollectionViewController::addMembers() {
    auto picker =
        chatSceneAs<FriendListForJoinGroupTableViewController>("FriendListForJoinGroupTableViewController");
    auto navigation = navigationController();
    // Without the scene or a navigation controller the tap does nothing; both are checked before
    // the picker is filled in.
    if (!picker || !navigation) return;
    picker->groupId = ID;
    // Gives the picker its way back to this grid, whose needRefresh makes viewWillAppear() reload
    // the members.
    picker->superViewController =
        std::static_pointer_cast<GroupMemberCollectionViewController>(shared_from_this());
    navigation->pushViewController(picker, true);
}

void GroupMemberCollectionViewController::openMember(const nlohmann::json& member) {
    auto page = chatSceneAs<PersonalDetailsPageViewController>("PersonalDetailsPageViewController");
    auto navigation = navigationController();
    if (!page || !navigation) return;
    const std::string userId = KQBackendRequest::text(member, "UserId");
    page->clientUserId = userId;
    // A reference into the page's own model, filled before the push so that the page has the
    // member and the group when it comes up.
    auto& record = page->model();
    record.userId = userId;
    record.reportFrom = kGroupReportFrom;
    record.groupOrRoomId = ID;
    record.reportInfo = std::string();
    navigation->pushViewController(page, true);
}

int GroupMemberCollectionViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
    // For 5 members an owner gets 7 items, or 5 in removal mode; anybody else gets 5 in both
    // cases.
    return static_cast<int>(members_.size()) + (showsExtraTiles() ? 2 : 0);
}

std::shared_ptr<ui::CollectionViewCell>
GroupMemberCollectionViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                          const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // With 5 members, rows 0 to 4 are members, row 5 is "+" and row 6 is "-". The mode need not be
    // checked here, because the item count grants rows past the members only when the extra tiles
    // show. This order must match the one in the selection handler.
    if (row == members_.size())
        return collectionView.dequeueReusableCellWithReuseIdentifier(kAddCellIdentifier, indexPath);
    if (row > members_.size())
        return collectionView.dequeueReusableCellWithReuseIdentifier(kRemoveCellIdentifier, indexPath);
    auto cell = std::dynamic_pointer_cast<GroupMemberCollectionViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(GroupMemberCollectionViewCell::kReuseIdentifier,
                                                              indexPath));
    if (!cell) return collectionView.dequeueReusableCellWithReuseIdentifier("", indexPath);
    const auto& member = members_[row];
    const std::string userId = KQBackendRequest::text(member, "UserId");
    cell->delegate = std::static_pointer_cast<GroupMemberCollectionViewController>(shared_from_this());
    // Set both ways on every binding, because a reused tile still has the state of its previous
    // member: one that showed the button may now stand for the creator.
    if (auto remove = cell->delBtn()) remove->setHidden(!isDeleteStatus_ || userId == createID);
    cell->show(userId, KQBackendRequest::text(member, "UserName"),
               KQBackendRequest::text(member, "HeadPath"));
    return cell;
}

void GroupMemberCollectionViewController::collectionViewDidSelectItemAtIndexPath(
    ui::CollectionView&, const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Members open their page in removal mode too; only the remove button on the tile starts a
    // removal.
    if (row < members_.size()) return openMember(members_[row]);
    if (!showsExtraTiles()) return;
    if (row == members_.size()) return addMembers();
    if (row == members_.size() + 1) startDeleteStatus();
}
