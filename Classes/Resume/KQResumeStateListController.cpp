/*
 * Drives a table from a paged request. pages_ asks for the pages and hands each answer's records
 * to the take callback, which stores them in dataArr_ and then calls rowsChanged. The table's
 * methods look rows up through the virtual rowAt, so a subclass can arrange the same records
 * differently. Subclasses also supply the list code and the page name.
 */
#include "Classes/Resume/KQResumeStateListController.h"

#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Resume/KQCommonResumeStateCell.h"
#include "Classes/Resume/KQInterviewDetailsController.h"
#include "Classes/Resume/KQResumeStateCellModel.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace {

KQPagePolicy resumeStatesPolicy() {
    return KQPagePolicy{
        .action = "GetEmploymentMessage",
        .passwordHeader = "LoginPwd",
        .style = KQPagePolicy::Style::PageIndex,
        .pageSize = KQResumeStateListController::kPageSize,
        .end = KQPagePolicy::End::ShortPage,
        .firstPage = KQPagePolicy::FirstPage::PullHeader,
        .refusedFirst = {.emptiesList = true, .endsList = true},
        .refusedNext = {.endsList = true},
    };
}

}  // namespace

KQResumeStateListController::KQResumeStateListController()
    : pages_(resumeStatesPolicy(),
             {.fields =
                  [this] {
                      // resumeType() is pure virtual, so it is called inside the lambda, when the
                      // fields are asked for, and not while this constructor runs, when the
                      // subclass part does not exist yet.
                      return KQPagedList::ExtraFields{.leading = {{"ResumeType", resumeType()}}};
                  },
              .take =
                  [this](const nlohmann::json& userInfo, KQPagedList::Placement placement) {
                      // The placement tells how the new records join those already in dataArr_.
                      // rowsChanged must follow at once, so that whatever a subclass derives from
                      // dataArr_ matches it before control goes back to pages_.
                      const size_t rows = KQTakeRecords(dataArr_, userInfo, placement);
                      rowsChanged();
                      return rows;
                  }}) {}

void KQResumeStateListController::viewDidLoad() {
    auto table = tableView();
    table->setAccessibilityLabel("tableView");
    table->rowHeight = KQCommonResumeStateCell::kRowHeight;
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setBackgroundColor(ui::Color::groupTableViewBackground());
    if (setsSeparators()) {
        table->separatorStyle = ui::TableViewCellSeparatorStyle::SingleLine;
        table->separatorColor = ui::Color::groupTableViewBackground();
        table->separatorInset = {};
        table->layoutMargins = {};
    }
    // Uses the same virtual identifier as the dequeue below; the two must agree. Registration
    // comes before pages_.start(), which can bring the first rows.
    KQCommonResumeStateCell::registerWithTable(*table, cellIdentifier());
    pages_.attach(*this, table);
    pages_.start();
}

void KQResumeStateListController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    // The first time, the header's first refresh is already under way.
    if (isNeedsRefreshData_)
        refresh();
    else
        isNeedsRefreshData_ = true;
    kits::Analytics::shared().beginLogPageView(pageName());
}

void KQResumeStateListController::viewWillDisappear(bool) {
    kits::Analytics::shared().endLogPageView(pageName());
}

// --- Rows

std::string KQResumeStateListController::cellIdentifier() const {
    return KQCommonResumeStateCell::kReuseIdentifier;
}

std::shared_ptr<KQResumeStateCellModel> KQResumeStateListController::rowAt(const ui::IndexPath& indexPath) const {
    // The sign is checked before the cast, since a negative row would turn into a huge size_t.
    if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= static_cast<int>(dataArr_.size()))
        return nullptr;
    return dataArr_[static_cast<size_t>(indexPath.row)];
}

int KQResumeStateListController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    // Ignores the section because rows sit in a single one here. An override of rowAt that spreads
    // them over sections needs its own count as well.
    return static_cast<int>(dataArr_.size());
}

std::shared_ptr<ui::TableViewCell> KQResumeStateListController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell =
        std::dynamic_pointer_cast<KQCommonResumeStateCell>(tableView.dequeueReusableCellWithIdentifier(cellIdentifier()));
    // The cast also gives null for a cell of another type, so a fresh one is made in that case
    // too.
    if (!cell) cell = KQCommonResumeStateCell::make(cellIdentifier());
    cell->setModel(rowAt(indexPath));
    return cell;
}

void KQResumeStateListController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell& cell,
                                                                          const ui::IndexPath&) {
    if (!setsSeparators()) return;
    cell.separatorInset = ui::EdgeInsets{};
    cell.layoutMargins = {};
}

void KQResumeStateListController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    // Asking rowAt keeps the tapped row and the drawn row the same in subclasses that regroup. The
    // details share this record with the list.
    auto row = rowAt(indexPath);
    if (!row) return;
    auto details = std::make_shared<KQInterviewDetailsController>();
    // Read when its view loads, which the push may already do.
    details->setModel(row);
    if (auto navigation = navigationController()) navigation->pushViewController(details, true);
}
