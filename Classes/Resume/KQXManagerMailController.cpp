/*
 * Lists the letters to the seeker by joining two helpers: the inherited paged list loads the
 * pages, and rows_ holds the records and makes and fills their cells. The hook given to the base
 * class carries each loaded page into rows_. Showing and measuring a row both go through
 * configureCell() or the same binding, so heights match what is drawn.
 */
#include "Classes/Resume/KQXManagerMailController.h"

#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Resume/KQManagerMailCell.h"
#include "Classes/Resume/KQManagerMailModel.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

void KQXManagerMailController::registerScene() {
    const std::string storyboard = KQCustormTabBarController::kProfileStoryboard;
    ui::Storyboard::registerScene(storyboard, kScene, [] { return std::make_shared<KQXManagerMailController>(); });
    ui::Storyboard::registerSegue(storyboard, kScene, kScene);
}

// The base class is built before rows_, so the hook may capture this but must not run during
// construction. It is first needed when viewDidLoad() starts the loading.
KQXManagerMailController::KQXManagerMailController()
    : KQSeekerPagesController("GetHRLetter", "正在获取经理来信", kPageName,
                              {.take =
                                   [this](const nlohmann::json& userInfo, KQPagedList::Placement placement) {
                                       return KQTakeRecords(rows_.records, userInfo, placement);
                                   }}),
      rows_({.reuseIdentifier = KQManagerMailCell::kReuseIdentifier,
             .make = [] { return KQManagerMailCell::make(); },
             .bind = [](KQManagerMailCell& cell, const std::shared_ptr<KQManagerMailModel>& letter,
                        const ui::IndexPath&) { cell.setModel(letter); }}) {}

void KQXManagerMailController::viewDidLoad() {
    setTitle(kTitle);
    auto table = tableView();
    table->estimatedRowHeight = kEstimatedRowHeight;
    KQManagerMailCell::registerWithTable(*table);
    // Called last because it starts the first page; the cell and the estimated height have to be
    // in place by then.
    KQSeekerPagesController::viewDidLoad();
}

void KQXManagerMailController::configureCell(ui::TableViewCell& cell, const ui::IndexPath& indexPath) {
    // A cell of another type is left untouched.
    if (auto* letter = dynamic_cast<KQManagerMailCell*>(&cell)) rows_.bindCell(*letter, indexPath);
}

int KQXManagerMailController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return rows_.numberOfRows();
}

std::shared_ptr<ui::TableViewCell> KQXManagerMailController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    return rows_.cellForRow(tableView, indexPath);
}

std::optional<double> KQXManagerMailController::tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                                                const ui::IndexPath& indexPath) {
    // The measured letter plus the margin: a cell measured at 120 gives a row of 150. The callback
    // holds indexPath by reference, so it may only run within this call.
    return tableView.heightForCellWithIdentifier(
               KQManagerMailCell::kReuseIdentifier, indexPath,
               [this, &indexPath](ui::TableViewCell& cell) { configureCell(cell, indexPath); }) +
           kMargin;
}
