#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQRecordTableController.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The rooms of one chat-room category, one batch of ten at a time under the category's picture
// and name; the row below them brings the next batch, and after the last one the first again
// (once the batch number times ten exceeds the rooms counted). A batch that is refused or does
// not come leaves the batch shown and its number: the next tap asks for the same batch again.
// A tap on a room opens its conversation. A scene of the storyboard "KQChat". Main thread only.
class ChatroomListViewController : public KQTableScreen {
  public:
    static constexpr int kBatchSize = 10;
    static constexpr const char* kReplaceCellIdentifier = "replaceCell";
    static constexpr double kReplaceRowHeight = 30;
    static constexpr double kHeaderHeight = 70;
    static constexpr int kChatroomConversationType = 4;

    ChatroomListViewController();
    std::string className() const override { return "ChatroomListViewController"; }
    std::optional<std::string> pageName() const override { return "聊天室列表页"; }
    void viewDidLoad() override;

    // Set by the opener before the view loads: the class's picture and name.
    std::string typeImgPath;
    std::string typeName;

    // The rooms of the batch shown.
    [[nodiscard]] const std::vector<nlohmann::json>& chatrooms() const { return chatrooms_; }
    // The batch shown (0 before the first came).
    [[nodiscard]] int64_t pageIndex() const { return pages_.pageIndex(); }
    // The category's rooms as the last accepted batch counted them.
    [[nodiscard]] int64_t count() const { return count_; }
    [[nodiscard]] std::shared_ptr<ui::ImageView> typeImgView() const { return typeImgView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> typeNameLab() const { return typeNameLab_.lock(); }

    // The next batch (the first once the last was shown).
    void loadChatroomsData();

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    void openRoom(const nlohmann::json& entry);

    std::vector<nlohmann::json> chatrooms_;
    int64_t count_ = 0;
    std::weak_ptr<ui::ImageView> typeImgView_;
    std::weak_ptr<ui::Label> typeNameLab_;
    KQPagedList pages_;
};
