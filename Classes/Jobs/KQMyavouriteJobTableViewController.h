#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQRecordDataSource.h"
#include "platform/ui/TableViewController.h"

class KQMyFavoriteJobCell;
struct KQSearResultModel;

// The positions the signed-in job seeker has collected (scene kScene of the seeker's personal
// centre storyboard), twenty a page with load-more. Rows are removed by a swipe or in editing
// mode; a row opens the position's page from lists. The list is loaded once per visit.
//
// A removal leaves the list at once and comes back at its place, saying why, when the backend
// refuses it or cannot be reached. A page that does not arrive is asked for again by the next load-more. Main
// thread only.
class KQMyavouriteJobTableViewController : public ui::TableViewController {
  public:
    static constexpr const char* kScene = "KQMyavouriteJobTableViewController";
    static constexpr const char* kPageName = "收藏的职位页";
    static constexpr int kPageSize = 20;

    // Makes the scene known to the seeker's personal centre storyboard (repeating is harmless).
    static void registerScene();

    KQMyavouriteJobTableViewController();
    std::string className() const override { return "KQMyavouriteJobTableViewController"; }
    std::optional<std::string> pageName() const override;
    void viewDidLoad() override;

    // --- Actions.
    // The right bar button: enters or leaves editing mode ("编辑" / "完成").
    void edit();
    // The first page.
    void getData() { pages_.refresh(); }
    // The next page (the load-more footer's action).
    void getMoreData() { pages_.loadMore(); }

    [[nodiscard]] const std::vector<std::shared_ptr<KQSearResultModel>>& dataArr() const {
        return rows_.records;
    }
    // The last page that came (1 until a second one does).
    [[nodiscard]] int32_t PageIndex() const { return pages_.pageIndex() > 1 ? pages_.pageIndex() : 1; }

    // --- Rows.
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                                      const ui::IndexPath& indexPath) override;

  private:
    KQRecordDataSource<KQSearResultModel, KQMyFavoriteJobCell> rows_;
    KQPagedList pages_;
};
