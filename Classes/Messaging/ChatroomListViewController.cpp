/*
 * Shows the rooms of one category a batch at a time, under a header with the category's picture
 * and name. A tap on the row below the rooms runs loadChatroomsData, which asks pages_ for the
 * next batch; the answer replaces chatrooms_ and renews count_, and the next tap compares count_
 * with the batch number to go on or start over. A tap on a room pushes its conversation. typeName
 * and typeImgPath must be set before the view loads, since viewDidLoad copies them into the header
 * and sends the first request.
 */
#include "Classes/Messaging/ChatroomListViewController.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Messaging/ChatroomConversationViewController.h"
#include "Classes/Messaging/ChatroomListTableViewCell.h"
#include "Classes/Messaging/ContactsRequests.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace {

constexpr int kRoomsSection = 0;
constexpr double kRoomListPicture = 50;

// One batch of a category's rooms per request; each batch replaces the one shown. Every batch
// goes as a next page, so that the batch number moves on only with an accepted answer.
KQPagePolicy chatroomsPolicy() {
    return {
        .service = KQService::Contacts,
        .controller = ContactsRequests::kController,
        .action = "GetMyChatRoom",
        .style = KQPagePolicy::Style::PageIndexMore,
        .pageSize = ChatroomListViewController::kBatchSize,
        .refusedNext = {.notice = KQRefusalNotice::Message},
        .loadsMore = false,
        .lowerCamelPagingKeys = true,
        .countKey = "count",
    };
}

}  // namespace

ChatroomListViewController::ChatroomListViewController()
    : pages_(chatroomsPolicy(),
             {.fields =
                  [this] {
                      // Once the header exists its label decides the category, so a typeName
                      // changed after the view has loaded does not reach the requests.
                      auto label = typeNameLab();
                      return KQPagedList::ExtraFields{
                          .leading = {{"category", label ? label->text() : typeName}}};
                  },
              .take =
                  [this](const nlohmann::json& userInfo, KQPagedList::Placement) {
                      // The old batch goes even when the answer holds no list, which leaves the
                      // rooms section empty. Rows that are not objects are dropped here, so
                      // openRoom and the cells can look up keys in each entry; the number returned
                      // counts only the rows kept.
                      chatrooms_.clear();
                      if (userInfo.is_array())
                          for (const auto& row : userInfo)
                              if (row.is_object()) chatrooms_.push_back(row);
                      return chatrooms_.size();
                  },
              .answered =
                  [this](const nlohmann::json& envelope, bool, bool carried) {
                      // Without a carried batch the total and the scroll position stay as they
                      // were.
                      if (!carried) return;
                      // The total comes as text, and text that is no number reads as 0: the next
                      // tap after a first batch then starts over, as 1 * kBatchSize is greater
                      // than 0.
                      count_ = std::atoll(KQBackendRequest::text(envelope, "count").c_str());
                      // A new batch is read from its first room: the tap that asked for it was
                      // at the list's end, and the old offset would show it from the middle.
                      if (auto table = tableView()) table->setContentOffset({0, -table->contentInset().top});
                  }}) {}

void ChatroomListViewController::viewDidLoad() {
    setTitle(typeName);
    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    const double width = root->bounds().width();
    auto header = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kHeaderHeight));
    header->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    header->setBackgroundColor(ui::Color::groupTableViewBackground());
    root->addSubview(header);
    auto picture = std::make_shared<ui::ImageView>();
    picture->setAccessibilityLabel("typeImgView");
    picture->setFrame(
        ui::Rect::make(10, (kHeaderHeight - kRoomListPicture) / 2, kRoomListPicture, kRoomListPicture));
    picture->layer().cornerRadius = kRoomListPicture / 2;
    picture->setClipsToBounds(true);
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    header->addSubview(picture);
    KQLoadeRemoteImage::kq_setImageWithURLString(*picture, typeImgPath, ui::ImageBox(picture->frame().size));
    typeImgView_ = picture;
    // The label starts at 20 + 50 = 70 and leaves 10 free on the right: in a width of 320 it is
    // 240 wide and ends at 310.
    auto name = KQFormControls::label(
        *header, "typeNameLab", ui::Rect::make(20 + kRoomListPicture, 24, width - 30 - kRoomListPicture, 22),
        17, ui::Color::black());
    // Must be set before the first load below, because the request takes its category from this
    // label.
    name->setText(typeName);
    typeNameLab_ = name;

    auto table = makeTable(ui::Rect::make(0, kHeaderHeight, width, root->bounds().height() - kHeaderHeight));
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    table->setAccessibilityLabel("tableView");
    table->setTableFooterView(std::make_shared<ui::View>());
    table->separatorInset = {};
    table->layoutMargins = {};
    ChatroomListTableViewCell::registerWithTable(*table);
    // The table is attached before the first request, so that pages_ has it when the answer comes.
    pages_.attach(*this, table);
    loadChatroomsData();
}

void ChatroomListViewController::loadChatroomsData() {
    // One batch at a time: the one on its way decides what comes next.
    if (pages_.loadingMore()) return;
    // Past the last batch (greater than, not at least: 20 rooms have an empty third batch) the
    // first comes again.
    if (pages_.pageIndex() * kBatchSize > count_) pages_.moveTo({});
    // Shown only past the check above, so a tap that sends no request brings up no notice.
    KQProgressHUD::showMessage("加载中");
    pages_.loadMore();
}

int ChatroomListViewController::numberOfSectionsInTableView(ui::TableView&) {
    return 2;
}

int ChatroomListViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
    // The second section keeps its single row even when there are no rooms, so another batch can
    // still be asked for.
    return section == kRoomsSection ? static_cast<int>(chatrooms_.size()) : 1;
}

std::shared_ptr<ui::TableViewCell> ChatroomListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section != kRoomsSection) {
        // viewDidLoad registers only the room cell, so this one is made here when there is none to
        // reuse. Its text and colours are the same at each use and need setting only once.
        auto cell = tableView.dequeueReusableCellWithIdentifier(kReplaceCellIdentifier);
        if (!cell) {
            cell =
                std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kReplaceCellIdentifier);
            cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
            cell->textLabel()->setText("换一批");
            cell->textLabel()->setTextAlignment(ui::TextAlignment::Center);
            cell->textLabel()->setTextColor(ui::Color::rgb255(130, 130, 130));
        }
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<ChatroomListTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(ChatroomListTableViewCell::kReuseIdentifier));
    if (!cell) cell = ChatroomListTableViewCell::make();
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A new batch may be shorter than the last; the check keeps a row number from the longer one
    // from reading past the end.
    if (row < chatrooms_.size()) {
        const auto& entry = chatrooms_[row];
        // The rows of this list never show the popular mark, so it is hidden whatever the reused
        // cell had.
        cell->bind(KQBackendRequest::text(entry, "RoomHeadPath"), KQBackendRequest::text(entry, "RoomName"),
                   KQBackendRequest::text(entry, "Info"), false);
    }
    return cell;
}

std::optional<double> ChatroomListViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    return indexPath.section == kRoomsSection ? ChatroomListTableViewCell::kHeight : kReplaceRowHeight;
}

void ChatroomListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // The row below the rooms opens nothing: it asks for the next batch, or does nothing while one
    // is on its way.
    if (indexPath.section != kRoomsSection) {
        loadChatroomsData();
        return;
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < chatrooms_.size()) openRoom(chatrooms_[row]);
}

void ChatroomListViewController::openRoom(const nlohmann::json& entry) {
    auto conversation = std::make_shared<ChatroomConversationViewController>();
    conversation->setConversationType(kChatroomConversationType);
    conversation->setTargetId(KQBackendRequest::text(entry, "RoomId"));
    conversation->setTitle(KQBackendRequest::text(entry, "RoomName"));
    // A row without the key leaves the standing at nullopt, which the member list can tell from an
    // empty text.
    if (entry.contains("Purview")) conversation->setPurview(KQBackendRequest::text(entry, "Purview"));
    // Pushed last, when the id, title and standing are in place; without a navigation controller
    // the new conversation is simply dropped.
    if (auto navigation = navigationController()) navigation->pushViewController(conversation, true);
}
