/*
 * Lists the positions the seeker applied to. The base controller is given the request's name and a
 * callback that puts each arriving page into rows_.records, while rows_ knows how to make, bind,
 * size and open a row. The table's callbacks just forward to rows_, so the loaded records and the
 * visible rows come from one place. A tap opens the detail screen of the tapped record.
 */
#include "Classes/Resume/KQApplyRecordController.h"

#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Jobs/KQSearchResultDetailController.h"
#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Resume/KQApplyRecordCell.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

// The scene and the segue share the name kScene, and both must be registered before something asks
// the profile storyboard for them.
void KQApplyRecordController::registerScene() {
    const std::string storyboard = KQCustormTabBarController::kProfileStoryboard;
    ui::Storyboard::registerScene(storyboard, kScene, [] { return std::make_shared<KQApplyRecordController>(); });
    ui::Storyboard::registerSegue(storyboard, kScene, kScene);
}

KQApplyRecordController::KQApplyRecordController()
    : KQSeekerPagesController("MyReceiveCV", "正在获取职位申请记录", kPageName,
                              {.take =
                                   [this](const nlohmann::json& userInfo, KQPagedList::Placement placement) {
                                       // The base is constructed before rows_, so this callback is
                                       // only stored at that point; running it during the base's
                                       // construction would touch a member that does not exist
                                       // yet.
                                       return KQTakeRecords(rows_.records, userInfo, placement);
                                   }}),
      rows_(
          {.reuseIdentifier = KQApplyRecordCell::kReuseIdentifier,
           .make = [] { return std::make_shared<KQApplyRecordCell>(); },
           .bind = [](KQApplyRecordCell& cell, const std::shared_ptr<KQSearResultModel>& record,
                      const ui::IndexPath&) { cell.setModel(record); },
           .rowHeight = KQShowAllPositionCell::kRowHeight,
           .select = [this](const std::shared_ptr<KQSearResultModel>& record,
                            const ui::IndexPath&) { KQSearchResultDetailController::open(*this, record); }}) {
}

void KQApplyRecordController::viewDidLoad() {
    setTitle(kTitle);
    // Registered ahead of the base's viewDidLoad, so the table knows the cell class whatever the
    // base sets going there.
    KQApplyRecordCell::registerWithTable(*tableView());
    KQSeekerPagesController::viewDidLoad();
}

int KQApplyRecordController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    // The section is ignored because the records form a single list.
    return rows_.numberOfRows();
}

std::shared_ptr<ui::TableViewCell> KQApplyRecordController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    return rows_.cellForRow(tableView, indexPath);
}

std::optional<double> KQApplyRecordController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                               const ui::IndexPath&) {
    // One fixed height for the whole list, the kRowHeight given in the constructor, so the record
    // plays no part.
    return rows_.heightForRow();
}

void KQApplyRecordController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                              const ui::IndexPath& indexPath) {
    // Ends in the select callback from the constructor, which passes the record itself on and not
    // just an id.
    rows_.didSelectRow(tableView, indexPath);
}
