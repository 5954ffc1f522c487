#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Company/KQPositionScreens.h"
#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/widgets/KQDropdownMenu.h"
#include "Classes/Kit/widgets/KQDropdownMenuController.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

struct KQPositionInfoModel;

namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
class View;
}  // namespace ui

// The company's own posted positions ("职位管理", scene kScene of the company's storyboard):
// all of them in one page of 200, newest first, filtered by kind of work and by state with two
// dropdowns that cannot be cleared again. Each row offers the received resumes, editing,
// closing or opening and refreshing its publication; selecting it previews the position as
// seekers see it. "新增职位" opens the posting form.
//
// A row action's answer goes to the record with the sent `ID` in the list as it is when the
// answer comes (a reload meanwhile may have moved or dropped it); the received-resumes screen's
// count likewise. The list reloads when shown after the posting form saved, and drops a row
// that the posted position detail deleted. Main thread only.
class KQPositonManageController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public DropdownMenuDelegate,
                                  public DropdownMenuControllerDelegate,
                                  public KQRefreshesPositions,
                                  public KQDropsDeletedPosition {
  public:
    static constexpr const char* kStoryboard = "KQCompanyProfileTableViewController";
    static constexpr const char* kScene = "KQPositonManageController";
    static constexpr const char* kFormScene = "AddWorkController";
    static constexpr const char* kPageName = "职位管理页";
    static constexpr int kPageSize = 200;
    static constexpr double kHeaderHeight = 40;
    static constexpr double kSectionGap = 10;
    // The dropdowns' titles and items.
    static constexpr const char* kTypeTitle = "类型";
    static constexpr const char* kStateTitle = "状态";
    static constexpr const char* kOpenState = "招聘中";
    static constexpr const char* kClosedState = "已关闭";

    // Makes the scene known to the company's storyboard (repeating is harmless).
    static void registerScene();

    KQPositonManageController();
    std::string className() const override { return "KQPositonManageController"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // --- Set by the screens above.
    void setIsNeedRefresh(bool isNeedRefresh) override { isNeedRefresh_ = isNeedRefresh; }
    void setIsNeedDelete(bool isNeedDelete) override { isNeedDelete_ = isNeedDelete; }
    void setDeleteID(const std::string& deleteID) override { deleteID_ = deleteID; }
    [[nodiscard]] bool isNeedRefresh() const { return isNeedRefresh_; }
    [[nodiscard]] bool isNeedDelete() const { return isNeedDelete_; }

    // --- Actions.
    // The refresh header's action: page 1 with the current filters.
    void getData() { pages_.refresh(); }
    void typeBtnClick();
    void stateBtnClick();
    // "新增职位": the posting form for a new position.
    void add();
    void modify(ui::Button& sender);
    void goResume(ui::Button& sender);
    void changeState(ui::Button& sender);
    void refresh(ui::Button& sender);

    // --- Dropdowns.
    void dropdownMenuControllerSlectedItem(KQDropdownMenuController& controller, const std::string& item) override;
    void dropdownMenuDidDismiss(KQDropdownMenu& menu) override;

    // --- What the screen shows.
    [[nodiscard]] const std::vector<std::shared_ptr<KQPositionInfoModel>>& dataArr() const { return dataArr_; }
    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> headerView() const { return headerView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> type() const { return type_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ImageView> typeArrow() const { return typeArrow_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> state() const { return state_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ImageView> stateArrow() const { return stateArrow_.lock(); }
    [[nodiscard]] const std::shared_ptr<KQDropdownMenu>& menu() const { return menu_; }

    // The `PostStatus` sent for the state filter's text: "" for none, "1" for "招聘中", else "2".
    [[nodiscard]] static std::string postStatusFor(const std::string& stateText);

    // --- Rows: one section per position.
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::optional<double> tableViewHeightForFooterInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    void buildHeader(ui::View& root);
    // Starts a load through the refresh header (or at once when it is refreshing already, so
    // that a filter chosen meanwhile is sent).
    void startRefresh() { pages_.start(); }
    void showMenu(const char* title, std::vector<std::string> items, ui::ImageView* arrow);
    void openForm(bool isAdd, std::shared_ptr<KQPositionInfoModel> model);
    // The record of the section a button names; nullptr for a section that is gone.
    [[nodiscard]] std::shared_ptr<KQPositionInfoModel> recordAt(int section) const;
    // The section of the record with that ID in the list as it is now.
    [[nodiscard]] std::optional<int> sectionOf(const std::string& ID) const;
    void stateChanged(const std::string& ID, const std::string& postStatus);
    void newCountChanged(const std::string& ID, long unread);
    [[nodiscard]] std::shared_ptr<KQPositonManageController> self();

    std::vector<std::shared_ptr<KQPositionInfoModel>> dataArr_;
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::View> headerView_;
    std::weak_ptr<ui::Label> type_;
    std::weak_ptr<ui::ImageView> typeArrow_;
    std::weak_ptr<ui::Label> state_;
    std::weak_ptr<ui::ImageView> stateArrow_;
    std::shared_ptr<KQDropdownMenu> menu_;
    bool isNeedRefresh_ = false;
    bool isNeedDelete_ = false;
    std::string deleteID_;
    // Only the newest load's answer replaces the list.
    KQPagedList pages_;
};
