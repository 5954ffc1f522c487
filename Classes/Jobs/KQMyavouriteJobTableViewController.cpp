/*
 * Shows the signed-in user's collected positions as a paged table whose rows can be opened or
 * deleted. Most of the work is delegated: pages_ requests the pages and hands each answer to
 * rows_, which holds the records and serves the table callbacks. The constructor joins the two
 * through closures, and viewDidLoad attaches the table and starts the first request. Deleting a
 * row goes through rows_ too, with a request built from the record concerned.
 */
#include "Classes/Jobs/KQMyavouriteJobTableViewController.h"

#include <nlohmann/json.hpp>


#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Jobs/KQMyFavoriteJobCell.h"
#include "Classes/Jobs/KQSearchResultDetailController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

// These two titles also serve as the state of editing mode: edit() compares the button's title
// with kEditTitle to decide which way to switch.
constexpr const char* kEditTitle = "编辑";
constexpr const char* kDoneTitle = "完成";

KQPagePolicy favouritesPolicy() {
    return KQPagePolicy{
        .action = "MyCollectionJobs",
        .style = KQPagePolicy::Style::PageIndexMore,
        .pageSize = KQMyavouriteJobTableViewController::kPageSize,
        .end = KQPagePolicy::End::ShortPage,
        .firstPage = KQPagePolicy::FirstPage::BusyHud,
        .busyText = "正在获取收藏的职位",
        .refusedFirst = {.notice = KQRefusalNotice::Message},
        .refusedNext = {.notice = KQRefusalNotice::Message},
    };
}

}  // namespace

std::optional<std::string> KQMyavouriteJobTableViewController::pageName() const {
    return kPageName;
}

void KQMyavouriteJobTableViewController::registerScene() {
    ui::Storyboard::registerScene(KQCustormTabBarController::kProfileStoryboard, kScene,
                                  [] { return std::make_shared<KQMyavouriteJobTableViewController>(); });
}

// The closures hold a plain this pointer, which is sound because rows_ and pages_ are members and
// the closures stored in them go away with the controller. The take closure appends to or replaces
// rows_.records as the placement directs, so the pager never holds the records itself.
KQMyavouriteJobTableViewController::KQMyavouriteJobTableViewController()
    : rows_(
          {.reuseIdentifier = KQMyFavoriteJobCell::kReuseIdentifier,
           .make = [] { return KQMyFavoriteJobCell::make(); },
           .bind = [](KQMyFavoriteJobCell& cell, const std::shared_ptr<KQSearResultModel>& record,
                      const ui::IndexPath&) { cell.setModel(record); },
           .rowHeight = KQShowAllPositionCell::kRowHeight,
           .select = [this](const std::shared_ptr<KQSearResultModel>& record,
                            const ui::IndexPath&) { KQSearchResultDetailController::open(*this, record); }}),
      pages_(favouritesPolicy(),
             {.take = [this](const nlohmann::json& userInfo, KQPagedList::Placement placement) {
                 return KQTakeRecords(rows_.records, userInfo, placement);
             }}) {}

void KQMyavouriteJobTableViewController::viewDidLoad() {
    setTitle("我收藏的职位");
    auto edit = ui::BarButtonItem::withTitle(
        kEditTitle, [run = KQFormControls::action(*this, &KQMyavouriteJobTableViewController::edit)](
                        ui::BarButtonItem&) { run(); });
    navigationItem().setRightBarButtonItem(edit);
    auto table = tableView();
    table->setAccessibilityLabel("tableView");
    // The cell class is registered before paging starts, so that the identifier is known to the
    // table by the time arriving records make it ask for cells.
    KQMyFavoriteJobCell::registerWithTable(*table);
    table->setTableFooterView(std::make_shared<ui::View>());
    // The pager is given its controller and table before start(), which sends it off for the first
    // page.
    pages_.attach(*this, table);
    pages_.start();
}

void KQMyavouriteJobTableViewController::edit() {
    auto item = navigationItem().rightBarButtonItem();
    if (!item) return;
    // With the title "编辑", start is true: the table enters editing mode and the title becomes
    // "完成". The next tap finds "完成", so start is false and both go back. Without a right bar
    // button nothing changes.
    const bool start = item->title == kEditTitle;
    tableView()->setEditing(start, true);
    item->title = start ? kDoneTitle : kEditTitle;
}

// --- Rows

int KQMyavouriteJobTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return rows_.numberOfRows();
}

std::shared_ptr<ui::TableViewCell> KQMyavouriteJobTableViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    return rows_.cellForRow(tableView, indexPath);
}

std::optional<double> KQMyavouriteJobTableViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                          const ui::IndexPath&) {
    return rows_.heightForRow();
}

void KQMyavouriteJobTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                         const ui::IndexPath& indexPath) {
    rows_.didSelectRow(tableView, indexPath);
}

void KQMyavouriteJobTableViewController::tableViewCommitEditingStyleForRowAtIndexPath(
    ui::TableView& tableView, ui::TableViewCellEditingStyle style, const ui::IndexPath& indexPath) {
    // Other editing styles are ignored; only a delete may reach the request below.
    if (style != ui::TableViewCellEditingStyle::Delete) return;
    // The closure only describes the request; rows_ removes the row and does the sending. The
    // record's ID goes in as a header after the account's own headers, and an absent ID is sent as
    // an empty value.
    rows_.removeRowSending(*this, tableView, indexPath, [](const KQSearResultModel& record) {
        auto headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get());
        headers.emplace_back("PositionManagementId", record.ID.value_or(""));
        return KQRequest{KQService::Center, kMemberContacts, "DelMyCollectionJobs", std::move(headers)};
    });
}
