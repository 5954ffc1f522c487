#pragma once

#include <memory>
#include <string>
#include <vector>

#include "im/client/VXUserInfo.h"
#include "im/kit/core/VXConversationSettingTableViewCell.h"
#include "im/kit/core/VXConversationSettingTableViewHeader.h"
#include "platform/ui/TableViewController.h"

// A conversation's settings: three rows (top, new-message notification, clear history) under
// an optional grid of the members. The row actions are left to screens built on it.
//
// The rows are built once, on first use, and kept: the switch setters always reach the rows
// on screen. The screen observes the device turning from viewDidLoad until it goes.
class VXConversationSettingTableViewController : public ui::TableViewController,
                                                 public VXConversationSettingTableViewHeaderDelegate {
  public:
    static constexpr double kRowHeight = 44;
    static constexpr double kSectionHeaderHeight = 20;

    VXConversationSettingTableViewController();
    ~VXConversationSettingTableViewController() override;
    std::string className() const override { return "VXConversationSettingTableViewController"; }

    // The three rows, in order: top, notification, clear history.
    const std::vector<std::shared_ptr<ui::TableViewCell>>& defaultCells();
    bool headerHidden = false;
    bool switch_isTop() const { return switch_isTop_; }
    bool switch_newMessageNotify() const { return switch_newMessageNotify_; }
    // Main thread only: callers on other threads hop to the main queue first.
    void setSwitch_isTop(bool on);
    void setSwitch_newMessageNotify(bool on);
    std::vector<std::shared_ptr<VXUserInfo>> users;
    std::shared_ptr<VXConversationSettingTableViewHeader> header;
    std::shared_ptr<ui::View> headerView;
    std::shared_ptr<VXConversationSettingTableViewCell> cell_isTop;
    std::shared_ptr<VXConversationSettingTableViewCell> cell_newMessageNotify;

    // Shows these members in the grid (nothing when absent).
    void addUsers(const std::optional<std::vector<std::shared_ptr<VXUserInfo>>>& members);
    void disableDeleteMemberEvent(bool disable);
    void disableInviteMemberEvent(bool disable);

    // Row actions; nothing here.
    virtual void onClickIsTopSwitch(ui::Switch& sender) {}
    virtual void onClickNewMessageNotificationSwitch(ui::Switch& sender) {}
    virtual void onClickClearMessageHistory(ui::Button& sender) {}

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSectionsInTableView(ui::TableView& tableView) override { return 1; }
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;

  private:
    // Fits the header view to the grid's content and shows it (or no header when hidden).
    void sizeHeader();

    bool switch_isTop_ = false;
    bool switch_newMessageNotify_ = false;
    std::vector<std::shared_ptr<ui::TableViewCell>> defaultCells_;
};
