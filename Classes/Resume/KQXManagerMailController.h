#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQRecordDataSource.h"
#include "Classes/Resume/KQSeekerPagesController.h"

class KQManagerMailCell;
struct KQManagerMailModel;

namespace ui {
class TableViewCell;
}

// The recruiters' interview letters to the job seeker, twenty a page (scene kScene of the
// seeker's "me" storyboard, reached by its segue). Read only: a row has no action. Rows are
// as high as their letter, measured once per row by the table's height cache, plus kMargin.
class KQXManagerMailController : public KQSeekerPagesController {
  public:
    static constexpr const char* kScene = "KQXManagerMailController";
    static constexpr const char* kTitle = "人事经理来信";
    static constexpr const char* kPageName = "人事经理来信页";
    static constexpr double kMargin = 30;
    static constexpr double kEstimatedRowHeight = 130;

    // Makes the scene and its segue (same name) known to the seeker's "me" storyboard.
    static void registerScene();

    KQXManagerMailController();
    std::string className() const override { return "KQXManagerMailController"; }
    void viewDidLoad() override;

    [[nodiscard]] const std::vector<std::shared_ptr<KQManagerMailModel>>& dataArr() const {
        return rows_.records;
    }

    // Fills a row's cell, for showing and for measuring alike.
    void configureCell(ui::TableViewCell& cell, const ui::IndexPath& indexPath);

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;

  private:
    KQRecordDataSource<KQManagerMailModel, KQManagerMailCell> rows_;
};
