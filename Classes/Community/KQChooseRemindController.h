#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/KQRemindFansModel.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class SegmentedControl;
class TableView;
}  // namespace ui

// "提醒谁看": the author of a status or a repost picks at most ten friends to mention, from
// two lists (persons, companies) under a two-segment switch. The caller gives the ids already
// mentioned and a confirm block, which gets the chosen persons, then the chosen companies,
// each in list order. Going back without confirming changes nothing.
class KQChooseRemindController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "提醒谁看";
    static constexpr const char* kPageName = "提醒好友看动态页";
    static constexpr const char* kAction = "GetMyFriendsUserInfo";
    static constexpr const char* kBusyText = "正在加载";
    static constexpr int64_t kLimit = 10;

    using RefreshBlock = std::function<void(const std::vector<KQRemindFansModel>&)>;

    std::string className() const override { return "KQChooseRemindController"; }
    std::optional<std::string> pageName() const override { return std::string(kPageName); }
    void viewDidLoad() override;

    void setSelectedArr(std::vector<std::string> ids) { selectedArr_ = std::move(ids); }
    void setRefreshBlock(RefreshBlock block) { refreshBlock_ = std::move(block); }

    void changeSegment(ui::SegmentedControl& control);
    void comfirm();

    [[nodiscard]] int64_t selectedCount() const { return selectedCount_; }
    [[nodiscard]] bool isPersonal() const { return isPersonal_; }
    [[nodiscard]] const std::vector<KQRemindFansModel>& dataArrP() const { return dataArrP_; }
    [[nodiscard]] const std::vector<KQRemindFansModel>& dataArrC() const { return dataArrC_; }

    int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& table, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    std::weak_ptr<ui::Button> rightNavBtn;
    std::weak_ptr<ui::TableView> tableView;
    std::weak_ptr<ui::SegmentedControl> segment;

  private:
    // userType "0" persons, "1" companies.
    void getData(const std::string& userType);
    void friendsAnswered(const std::string& userType, const nlohmann::json& envelope);
    std::vector<KQRemindFansModel>& shown() { return isPersonal_ ? dataArrP_ : dataArrC_; }
    void showCount(int64_t count);

    std::vector<KQRemindFansModel> dataArrP_;
    std::vector<KQRemindFansModel> dataArrC_;
    bool isPersonal_ = true;
    int64_t selectedCount_ = 0;
    std::vector<std::string> selectedArr_;
    RefreshBlock refreshBlock_;
};
