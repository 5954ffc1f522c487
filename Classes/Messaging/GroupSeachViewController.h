#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQRecordTableController.h"
#include "Classes/Messaging/GroupModel.h"
#include "platform/ui/TextField.h"

namespace ui {
class Label;
}  // namespace ui

// The search for groups the user has not joined, by name, ten a page with load-more, the
// number found and a last row that shows every match at once ("查看全部") or that there are no
// more. A row's button opens the join request form. Every answer is a page, whatever its
// status; one that does not arrive changes nothing and is asked for again by the next load.
// Opened with the text of the group list's search field. Main thread only.
class GroupSeachViewController : public KQTableScreen, public ui::TextFieldDelegate {
  public:
    static constexpr int kPageSize = 10;
    static constexpr double kRowHeight = 60;
    static constexpr const char* kAllText = "查看全部";
    static constexpr const char* kNoMoreText = "没有更多了";

    GroupSeachViewController();
    std::string className() const override { return "GroupSeachViewController"; }
    std::optional<std::string> pageName() const override { return "搜索群页"; }
    void viewDidLoad() override;

    // A new search from page 1; its answer replaces the rows.
    void seach(const std::string& text);
    void loadMoreData();
    // Every match in one page, when fewer are shown than the last answer counted.
    void showAllResults();
    void cancelBtnClick();

    [[nodiscard]] std::shared_ptr<ui::TextField> groupSeachTextField() const { return field_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> seachResultCountLab() const { return countLab_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TableView> seachResultTableView() const { return tableView(); }
    [[nodiscard]] const std::vector<std::shared_ptr<GroupModel>>& seachResults() const { return results_; }
    [[nodiscard]] const std::string& seachText() const { return seachText_; }
    // Pages of ten shown: 1 after a first page or every match.
    [[nodiscard]] int32_t loadMorePage() const { return pages_.pageIndex(); }
    // The timeFlag of the last first page or all-matches answer, which further pages go on from.
    [[nodiscard]] const std::string& creatDateTime() const { return pages_.anchor(); }
    // The total the last answer counted.
    [[nodiscard]] int64_t count() const { return count_; }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  private:
    void countAnswered(const nlohmann::json& envelope);
    void allResultsAnswered(const nlohmann::json& envelope);
    [[nodiscard]] bool showsAll() const;

    std::weak_ptr<ui::TextField> field_;
    std::weak_ptr<ui::Label> countLab_;
    std::vector<std::shared_ptr<GroupModel>> results_;
    std::string seachText_;
    int64_t count_ = 0;
    // Raised by each search: an all-matches answer for an earlier one is dropped.
    int64_t searches_ = 0;
    KQPagedList pages_;
};
