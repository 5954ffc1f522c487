#include "Classes/Messaging/ChatroomMemberCollectionViewController.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQHeaderRefresh.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Messaging/ContactsRequests.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "Classes/Messaging/PersonalDetailsPageViewController.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"

namespace {

constexpr double kMemberItemWidth = 70;
constexpr double kMemberItemHeight = 90;
constexpr double kMemberPortrait = 50;
constexpr const char* kRoomReportFrom = "2";
constexpr const char* kMembersBusyText = "正在操作";

// A member of the grid: round portrait over the name.
class ChatroomMemberCell : public ui::CollectionViewCell {
  public:
    std::string className() const override { return "ChatroomMemberCell"; }
    void build() {
        auto& content = *contentView();
        auto portrait = std::make_shared<ui::ImageView>();
        portrait->setAccessibilityLabel("imgView");
        portrait->setFrame(
            ui::Rect::make((kMemberItemWidth - kMemberPortrait) / 2, 8, kMemberPortrait, kMemberPortrait));
        portrait->layer().cornerRadius = kMemberPortrait / 2;
        portrait->setClipsToBounds(true);
        portrait->setContentMode(ui::ContentMode::ScaleAspectFill);
        portrait->setBackgroundColor(ui::Color::groupTableViewBackground());
        content.addSubview(portrait);
        imgView = portrait;
        nameLab = KQFormControls::label(content, "nameLab", ui::Rect::make(0, 62, kMemberItemWidth, 20), 13,
                                        ui::Color::black(), ui::TextAlignment::Center);
    }
    std::shared_ptr<ui::ImageView> imgView;
    std::shared_ptr<ui::Label> nameLab;
    std::string userId;
};

std::shared_ptr<ui::CollectionViewFlowLayout> memberGridLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->itemSize = {kMemberItemWidth, kMemberItemHeight};
    layout->minimumInteritemSpacing = 5;
    layout->minimumLineSpacing = 5;
    layout->sectionInset = {10, 10, 10, 10};
    return layout;
}

KQRequestHeaders roomHeaders(const std::string& roomId) {
    auto headers = ContactsRequests::accountHeaders();
    headers.emplace_back("roomId", roomId);
    return headers;
}

}  // namespace

ChatroomMemberCollectionViewController::ChatroomMemberCollectionViewController()
    : ui::CollectionViewController(memberGridLayout()) {}

bool ChatroomMemberCollectionViewController::isOwner() const {
    return purview && std::atoi(purview->c_str()) == 100;
}

void ChatroomMemberCollectionViewController::viewDidLoad() {
    ui::CollectionViewController::viewDidLoad();
    setTitle("聊天室成员列表");
    auto collection = collectionView();
    collection->setBackgroundColor(ui::Color::white());
    collection->alwaysBounceVertical = true;
    collection->registerClass(
        [](const std::string&) {
            auto cell = std::make_shared<ChatroomMemberCell>();
            cell->build();
            return cell;
        },
        kMemberCellIdentifier);
    collection->setRefreshHeader(KQHeaderRefresh::make(
        base::whileAlive(*this, &ChatroomMemberCollectionViewController::loadGroupMembers)));
    const bool owner = isOwner();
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
    auto headers = roomHeaders(ChatroomID);
    ContactsRequests::appendWholeList(headers);
    KQRequest request{KQService::Contacts, ContactsRequests::kController, "GetMyChatRoomItems",
                      std::move(headers)};
    request.busyText = kMembersBusyText;
    (void)KQBackendRequest::send(*this, std::move(request),
                                 [](ChatroomMemberCollectionViewController& grid, const KQAnswer& answer) {
                                     if (answer.accepted()) {
                                         grid.members_.clear();
                                         for (const auto* row : ContactsRequests::rowsOf(answer.envelope))
                                             grid.members_.push_back(*row);
                                         grid.collectionView()->reloadData();
                                     } else {
                                         KQBackendRequest::end(answer);
                                     }
                                     if (auto header = grid.collectionView()->refreshHeader())
                                         header->endRefreshing();
                                 });
}

void ChatroomMemberCollectionViewController::rightBarButtonItemClicked() {
    auto delegate = std::dynamic_pointer_cast<ui::AlertViewDelegate>(
        std::static_pointer_cast<ChatroomMemberCollectionViewController>(shared_from_this()));
    ui::AlertView::make("提示", kDismissQuestion, delegate, "取消", {"确定"})->show();
}

void ChatroomMemberCollectionViewController::clickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
    if (buttonIndex == 1) dismissRoom();
}

void ChatroomMemberCollectionViewController::dismissRoom() {
    auto headers = roomHeaders(ChatroomID);
    headers.emplace_back("roomName", ChatroomName);
    KQRequest request{KQService::Contacts, ContactsRequests::kController, "DestroyVexaroRoom",
                      std::move(headers)};
    request.busyText = kMembersBusyText;
    request.oneAtATime = "";
    (void)KQBackendRequest::send(*this, std::move(request),
                                 [](ChatroomMemberCollectionViewController& grid, const KQAnswer& answer) {
                                     if (!answer.accepted()) return KQBackendRequest::end(answer);
                                     KQProgressHUD::showSuccess("操作成功!");
                                     if (auto navigation = grid.navigationController())
                                         navigation->popToRootViewControllerAnimated(true);
                                 });
}

void ChatroomMemberCollectionViewController::reportBtnClick() {
    auto headers = ContactsRequests::accountHeaders();
    headers.emplace_back("beReportedUserId", "-1");
    headers.emplace_back("reportFrom", kRoomReportFrom);
    headers.emplace_back("groupOrRoomId", ChatroomID);
    headers.emplace_back("reportInfo", "举报此聊天室");
    KQRequest request{KQService::Contacts, ContactsRequests::kController, "VexaroChatReport",
                      std::move(headers)};
    request.busyText = "正在举报";
    request.oneAtATime = "";
    // Received only when the service says so; a refusal says why.
    (void)KQBackendRequest::send(*this, std::move(request),
                                 [](ChatroomMemberCollectionViewController&, const KQAnswer& answer) {
                                     if (!answer.accepted()) return KQBackendRequest::end(answer);
                                     KQProgressHUD::showSuccess(kReportedText);
                                 });
}

int ChatroomMemberCollectionViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(members_.size());
}

std::shared_ptr<ui::CollectionViewCell>
ChatroomMemberCollectionViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<ChatroomMemberCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kMemberCellIdentifier, indexPath));
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (!cell || row >= members_.size()) return cell;
    const auto& member = members_[row];
    cell->imgView->setImage(nullptr);
    KQLoadeRemoteImage::kq_setImageWithURLString(*cell->imgView,
                                                 KQBackendRequest::text(member, "strHeadPath"));
    cell->nameLab->setText(KQBackendRequest::text(member, "Name"));
    cell->userId = KQBackendRequest::text(member, "UserId");
    return cell;
}

void ChatroomMemberCollectionViewController::collectionViewDidSelectItemAtIndexPath(
    ui::CollectionView&, const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    auto page = chatSceneAs<PersonalDetailsPageViewController>("PersonalDetailsPageViewController");
    auto navigation = navigationController();
    if (row >= members_.size() || !page || !navigation) return;
    const std::string userId = KQBackendRequest::text(members_[row], "UserId");
    page->clientUserId = userId;
    auto& record = page->model();
    record.userId = userId;
    record.reportFrom = kRoomReportFrom;
    record.groupOrRoomId = ChatroomID;
    record.reportInfo = std::string();
    navigation->pushViewController(page, true);
}
