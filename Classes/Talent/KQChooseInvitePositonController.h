#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQRecordDataSource.h"
#include "Classes/Talent/KQInvitePositonModel.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {
class TableView;
}  // namespace ui

// "选择职位": the company's positions that may be offered to one candidate, in one page of up
// to 200. Positions the candidate was invited for already are grey, marked "已邀请" and take no
// touches. A tapped row goes to selectedBlock and the chooser pops.
class KQChooseInvitePositonController : public ui::ViewController,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate {
  public:
    using SelectedBlock = std::function<void(const std::shared_ptr<KQInvitePositonModel>& position)>;

    static constexpr const char* kTitle = "选择职位";
    static constexpr const char* kAction = "GetInviteJobOffers";
    static constexpr const char* kBusyText = "加载数据中";
    static constexpr const char* kReuseIdentifier = "KQChooseInvitePositonCell";
    static constexpr const char* kInvitedText = "已邀请";
    static constexpr double kRowHeight = 40;
    static constexpr int kPageSize = 200;

    KQChooseInvitePositonController();
    std::string className() const override { return "KQChooseInvitePositonController"; }
    void viewDidLoad() override;

    // The candidate's user id; empty asks for the list under the company's own id.
    std::string inviteID;
    SelectedBlock selectedBlock;
    [[nodiscard]] const std::vector<std::shared_ptr<KQInvitePositonModel>>& dataArr() const {
        return rows_.records;
    }
    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }

    // Loads the same list without showing it and hands the first position whose ID is postID
    // to selectedBlock, as a tap would; nothing when none matches or the list does not come.
    // The block runs on the main queue whenever the answer comes: a caller that must not
    // outlive it holds itself weakly in it.
    static void getDataWithInviteUserID(const std::string& inviteUserID, const std::string& postID,
                                        SelectedBlock selectedBlock);

    // ui::TableViewDataSource / ui::TableViewDelegate
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    // The list's request under the candidate's id (the account's own when it is empty).
    [[nodiscard]] static KQPagedList::ExtraFields fieldsFor(const std::string& inviteUserID);

    KQRecordDataSource<KQInvitePositonModel, ui::TableViewCell> rows_;
    KQPagedList pages_;
    std::weak_ptr<ui::TableView> tableView_;
};
