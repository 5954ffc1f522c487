/*
 * Lists collected resumes page by page, opens one on a tap and deletes them in editing mode.
 * pages_ requests the pages and puts them into rows_.records; the table's callbacks forward to
 * rows_, which makes the cells, answers taps and removes rows. The right bar button switches
 * editing on and off, its title being the only record of the mode kept here. A first page that is
 * not accepted is explained by a message chosen from the answer's count.
 */
#include "Classes/Talent/KQCollectResumeController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Talent/KQCollectResumeCell.h"
#include "Classes/Talent/KQResumeInfoController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace {

// Not just captions: edit() compares the button's title with the first of them to learn the mode,
// so the button must start with it.
constexpr const char* kCollectEditTitle = "编辑";
constexpr const char* kCollectDoneTitle = "完成";

// A refusal ends the list on the first page as on later ones. They differ in the notice: the
// policy shows one for later pages and keeps silent for the first, where firstPageAnswered speaks,
// so the user does not get two.
KQPagePolicy collectedResumesPolicy() {
    return KQPagePolicy{
        .action = "MyCollectionCVInfos",
        .style = KQPagePolicy::Style::AnchorTime,
        .pageSize = KQCollectResumeController::kPageSize,
        .end = KQPagePolicy::End::ShortPage,
        // The pull serves the first load only: it goes with the first answer.
        .firstPage = KQPagePolicy::FirstPage::PullHeaderUntilAnswered,
        // A refused first page says why by its Count: the screen's own step.
        .refusedFirst = {.notice = KQRefusalNotice::Nothing, .endsList = true},
        .refusedNext = {.notice = KQRefusalNotice::NoMoreData, .endsList = true},
    };
}

}  // namespace

std::optional<std::string> KQCollectResumeController::pageName() const {
    return kPageName;
}

// rows_ owns the records; pages_ adds to them through take and counts them through rowCount. No
// extra request fields are given, as this list has no filters.
KQCollectResumeController::KQCollectResumeController()
    : rows_({.reuseIdentifier = KQCollectResumeCell::kReuseIdentifier,
             .make = [] { return KQCollectResumeCell::make(); },
             .bind = [](KQCollectResumeCell& cell, const std::shared_ptr<KQReceiveResumeModel>& record,
                        const ui::IndexPath&) { cell.setModel(record); },
             .rowHeight = KQCollectResumeCell::kRowHeight,
             .select =
                 [this](const std::shared_ptr<KQReceiveResumeModel>& record, const ui::IndexPath&) {
                     // A new page for each tap. The record and the flag are set before the push,
                     // so both are in place when the page comes on screen.
                     auto info = std::make_shared<KQResumeInfoController>();
                     info->setModel(record);
                     info->setIsFromeSearchResume(true);
                     if (auto navigation = navigationController()) navigation->pushViewController(info, true);
                 }}),
      pages_(collectedResumesPolicy(),
             {.take =
                  [this](const nlohmann::json& userInfo, KQPagedList::Placement placement) {
                      return KQTakeRecords(rows_.records, userInfo, placement);
                  },
              .rowCount = [this] { return rows_.records.size(); },
              .answered =
                  [this](const nlohmann::json& envelope, bool firstPage, bool carried) {
                      // Later pages are left to the policy's refusedNext.
                      if (firstPage) firstPageAnswered(envelope, carried);
                  }}) {}

// The screen is returned even when from has no navigation controller; it is then not shown, and
// the returned pointer is its only owner.
std::shared_ptr<KQCollectResumeController> KQCollectResumeController::open(ui::ViewController& from) {
    auto screen = std::make_shared<KQCollectResumeController>();
    if (auto navigation = from.navigationController()) navigation->pushViewController(screen, true);
    return screen;
}

void KQCollectResumeController::viewDidLoad() {
    setTitle(kTitle);
    // The button hands itself to its handler, but edit() takes no argument and looks the item up
    // again, so the inner lambda drops it.
    auto edit = ui::BarButtonItem::withTitle(
        kCollectEditTitle, [run = KQFormControls::action(*this, &KQCollectResumeController::edit)](
                               ui::BarButtonItem&) { run(); });
    navigationItem().setRightBarButtonItem(edit);
    auto table = tableView();
    table->setAccessibilityLabel("tableView");
    table->setBackgroundColor(ui::Color::groupTableViewBackground());
    table->setTableFooterView(std::make_shared<ui::View>());
    table->separatorStyle = ui::TableViewCellSeparatorStyle::SingleLine;
    // The table is attached before the start, so the first load already has a table to work with.
    pages_.attach(*this, table);
    pages_.start();
}

// With the title "编辑" a tap starts editing and sets "完成"; the next tap finds another title, stops
// editing and sets "编辑" again.
void KQCollectResumeController::edit() {
    auto item = navigationItem().rightBarButtonItem();
    if (!item) return;
    // Worked out once, before the title changes, since both the table and the new title depend on
    // it.
    const bool start = item->title == kCollectEditTitle;
    tableView()->setEditing(start, true);
    item->title = start ? kCollectDoneTitle : kCollectEditTitle;
}

// An accepted page needs nothing here, its rows being taken by the take callback. Otherwise a
// count of 0 tells the user that no resume has been collected, while a count of 3 says there is no
// new data for now.
void KQCollectResumeController::firstPageAnswered(const nlohmann::json& envelope, bool accepted) {
    if (accepted) return;
    KQProgressHUD::showMessageWithoutImage(
        KQBackendRequest::count(envelope) != 0 ? "暂时没有新数据哦，请稍后再试" : "您还没有收藏简历咯");
}

// --- Rows

int KQCollectResumeController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return rows_.numberOfRows();
}

std::shared_ptr<ui::TableViewCell> KQCollectResumeController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    return rows_.cellForRow(tableView, indexPath);
}

std::optional<double> KQCollectResumeController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                  const ui::IndexPath&) {
    return rows_.heightForRow();
}

void KQCollectResumeController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&,
                                                                          ui::TableViewCell& cell,
                                                                          const ui::IndexPath&) {
    // Separators run the whole width.
    cell.separatorInset = ui::EdgeInsets{0, 0, 0, 0};
    cell.layoutMargins = ui::EdgeInsets{0, 0, 0, 0};
}

// Leads to the select callback from the constructor, which opens the resume page.
void KQCollectResumeController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                 const ui::IndexPath& indexPath) {
    rows_.didSelectRow(tableView, indexPath);
}

void KQCollectResumeController::tableViewCommitEditingStyleForRowAtIndexPath(
    ui::TableView& tableView, ui::TableViewCellEditingStyle style, const ui::IndexPath& indexPath) {
    // Only a deletion is handled; an insert, for example, changes nothing and sends nothing.
    if (style != ui::TableViewCellEditingStyle::Delete) return;
    // The row's removal and its request go through one call; the lambda only describes the request
    // for the record it is given.
    rows_.removeRowSending(*this, tableView, indexPath, [](const KQReceiveResumeModel& record) {
        // The raw pointer is good only for this call: the shared pointer it comes from is a
        // temporary that ends with the statement.
        auto headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get());
        // Names the collected resume by its owner's user id, not by the account's; a record
        // without one sends an empty value.
        headers.emplace_back("CollectionUserId", record.UserId.value_or(""));
        return KQRequest{KQService::Center, kMemberContacts, "DelMyCollectionCVInfos", std::move(headers)};
    });
}
