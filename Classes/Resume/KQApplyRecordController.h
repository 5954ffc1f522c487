#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQRecordDataSource.h"
#include "Classes/Resume/KQSeekerPagesController.h"

class KQApplyRecordCell;
struct KQSearResultModel;

// The positions the job seeker applied to, in the backend's order, twenty a page (scene
// kScene of the seeker's "me" storyboard, reached by its segue); a row opens the position's
// details from the lists.
class KQApplyRecordController : public KQSeekerPagesController {
  public:
    static constexpr const char* kScene = "KQApplyRecordController";
    static constexpr const char* kTitle = "职位申请记录";
    static constexpr const char* kPageName = "职位申请记录页";

    // Makes the scene and its segue (same name) known to the seeker's "me" storyboard.
    static void registerScene();

    KQApplyRecordController();
    std::string className() const override { return "KQApplyRecordController"; }
    void viewDidLoad() override;

    [[nodiscard]] const std::vector<std::shared_ptr<KQSearResultModel>>& dataArr() const {
        return rows_.records;
    }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    KQRecordDataSource<KQSearResultModel, KQApplyRecordCell> rows_;
};
