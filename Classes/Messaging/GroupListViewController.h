#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQRecordTableController.h"
#include "Classes/Messaging/GroupListTableViewCell.h"
#include "Classes/Messaging/GroupModel.h"
#include "platform/ui/TextField.h"

class KQADView;

namespace ui {
class Button;
}  // namespace ui

// The chat tab's group section: the signed-in user's groups, all of them in one answer, each
// row opening the group's conversation. Every appearance and pull reloads them; an accepted
// load also fills the app's and the kit's group caches, any other outcome leaves the rows and
// the caches as they were. Return in the search field opens the search for groups to join, the
// create button the group creation form. An ad banner, when there are ads, takes the top. A
// scene of the storyboard "KQChat". Main thread only.
class GroupListViewController
    : public KQRecordTableController<GroupModel, GroupListTableViewCell, KQTableScreen>,
      public ui::TextFieldDelegate {
  public:
    static constexpr const char* kAdType = "3";
    static constexpr double kBarHeight = 44;
    static constexpr int kGroupConversationType = 3;

    GroupListViewController();
    std::string className() const override { return "GroupListViewController"; }
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void reloadGroupData();
    void createGroupBtnClick();

    // The groups of the last accepted load, in answer order (none before the first).
    [[nodiscard]] const std::vector<std::shared_ptr<GroupModel>>& groups() const { return rows_.records; }
    [[nodiscard]] std::shared_ptr<ui::TableView> groupTableView() const { return tableView(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> seachTextField() const { return seachTextField_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> createGroupBtn() const { return createGroupBtn_.lock(); }
    // The room the banner takes above the field and the list: 0 without ads.
    [[nodiscard]] double adViewHeight() const { return adViewHeight_; }

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

  private:
    void groupsAnswered(const nlohmann::json& envelope);
    void endRefreshing();
    void openGroup(const GroupModel& group);
    void addAdView();
    void layOut();

    std::weak_ptr<ui::TextField> seachTextField_;
    std::weak_ptr<ui::Button> createGroupBtn_;
    std::shared_ptr<KQADView> adView_;
    double adViewHeight_ = 0;
};
