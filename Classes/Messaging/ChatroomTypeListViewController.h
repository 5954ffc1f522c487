#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQRecordTableController.h"

class KQADView;

// The chat tab's chat-room section: an ad banner above the industry categories of the chat
// rooms, all in one answer; a tap opens the category's rooms. A refused or failed load keeps the
// categories shown. A scene of the storyboard "KQChat". Main thread only.
class ChatroomTypeListViewController : public KQTableScreen {
  public:
    static constexpr const char* kAdType = "4";
    static constexpr const char* kAdOrderId = "0";

    std::string className() const override { return "ChatroomTypeListViewController"; }
    void viewDidLoad() override;

    // The industry class entries of the last accepted load, in answer order.
    [[nodiscard]] const std::vector<nlohmann::json>& chatroomTypes() const { return chatroomTypes_; }
    // The place above the list the banner takes (0 high while there is none).
    [[nodiscard]] std::shared_ptr<ui::View> adView() const { return adView_.lock(); }
    [[nodiscard]] double adViewHeight() const;

    void reloadFriendData();

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    void loadBanner();
    void setAdViewHeight(double height);
    void endRefreshing();

    std::vector<nlohmann::json> chatroomTypes_;
    std::weak_ptr<ui::View> adView_;
    std::shared_ptr<KQADView> banner_;
};
