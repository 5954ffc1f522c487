/*
 * Lists the resumes received for one position and reports how many are still unread. The paged
 * list requests pages for ID_ and puts their records into rows_, which the table shows and the
 * unread count is taken from. Opening a row pushes the details screen, which can flag the list for
 * a reload; the flag is acted on when the list next appears. ID_ has to be set before the view
 * loads, because that starts the first request.
 */
#include "Classes/Talent/KQPositonRecieveResumeController.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Talent/KQPositonRecieveResumeCell.h"
#include "Classes/Talent/KQResumeDetailsController.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

// The two refusals differ only in their notice: both end the list, but a refused first page stays
// silent here because firstPageAnswered shows its own message, and a second notice would compete
// with it.
KQPagePolicy positionResumesPolicy() {
    return KQPagePolicy{
        .action = "GetResumePersonalInfo",
        .style = KQPagePolicy::Style::AnchorTime,
        .pageSize = KQPositonRecieveResumeController::kPageSize,
        .end = KQPagePolicy::End::ShortPage,
        .firstPage = KQPagePolicy::FirstPage::PullHeader,
        // A refused first page says why by its Count: the screen's own step.
        .refusedFirst = {.notice = KQRefusalNotice::Nothing, .endsList = true},
        .refusedNext = {.notice = KQRefusalNotice::NoMoreData, .endsList = true},
    };
}

}  // namespace

void KQPositonRecieveResumeController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<KQPositonRecieveResumeController>(); });
}

KQPositonRecieveResumeController::KQPositonRecieveResumeController()
    : KQRecordTableController(
          {.reuseIdentifier = KQPositonRecieveResumeCell::kReuseIdentifier,
           .make = [] { return KQPositonRecieveResumeCell::make(); },
           .bind = [](KQPositonRecieveResumeCell& cell, const std::shared_ptr<KQReceiveResumeModel>& record,
                      const ui::IndexPath&) { cell.setModel(record); },
           .rowHeight = KQPositonRecieveResumeCell::kRowHeight,
           .select =
               [this](const std::shared_ptr<KQReceiveResumeModel>& record, const ui::IndexPath&) {
                   // Read as the details load; the dot goes now, without a request of its own.
                   record->EnterpriseUnreadStatus = false;
                   // The details screen shares this record rather than a copy, so the flag cleared
                   // above is already false there.
                   auto details = std::make_shared<KQResumeDetailsController>();
                   details->setModel(record);
                   details->setPositionId(ID_);
                   details->setIsShowInterviewInfo(true);
                   // The block is handed to another screen, so it is tied to this list's lifetime.
                   // It only sets the flag; the reload waits for viewWillAppear.
                   details->setNeedsRefreshData(base::whileAlive(
                       *this,
                       [](KQPositonRecieveResumeController& list) { list.isNeedsRefreshData_ = true; }));
                   if (auto navigation = navigationController())
                       navigation->pushViewController(details, true);
               },
           .deselectAnimated = false}),
      pages_(positionResumesPolicy(),
             {.fields =
                  [this] {
                      // ID_ is read when the fields are asked for, not at construction, when it is
                      // still empty.
                      return KQPagedList::ExtraFields{.leading = {{"PositionManagementId", ID_}}};
                  },
              .take =
                  [this](const nlohmann::json& userInfo, KQPagedList::Placement placement) {
                      return KQTakeRecords(rows_.records, userInfo, placement);
                  },
              .answered =
                  [this](const nlohmann::json& envelope, bool firstPage, bool carried) {
                      if (firstPage) firstPageAnswered(envelope, carried);
                  }}) {}

// The cell is registered and the paging attached to the table before start() asks for data.
void KQPositonRecieveResumeController::viewDidLoad() {
    setTitle(kTitle);
    setUpTable(KQPositonRecieveResumeCell::kRowHeight);
    auto table = tableView();
    KQPositonRecieveResumeCell::registerWithTable(*table);
    pages_.attach(*this, table);
    pages_.start();
}

void KQPositonRecieveResumeController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    // A row opened since shows without its dot.
    tableView()->reloadData();
    if (!isNeedsRefreshData_) return;
    isNeedsRefreshData_ = false;
    // The unread count is the position's again only once the reload's first page came.
    resumesLoaded_ = false;
    // The records are cleared and the table told so before paging restarts, so no row refers to a
    // record that is gone while the new first page is on its way.
    rows_.records.clear();
    tableView()->reloadData();
    pages_.reset();
}

// This also runs when the details screen is pushed. The row's flag was cleared before the push, so
// with three unread resumes, opening one reports 2. During a reload nothing is reported, since the
// emptied list would give 0.
void KQPositonRecieveResumeController::viewWillDisappear(bool animated) {
    ui::TableViewController::viewWillDisappear(animated);
    if (resumesLoaded_ && needsRefreshData_) needsRefreshData_(unreadCount());
}

// Counts only the records loaded so far: with one page of twenty, unread resumes on later pages
// are not included.
long KQPositonRecieveResumeController::unreadCount() const {
    return static_cast<long>(
        std::count_if(rows_.records.begin(), rows_.records.end(),
                      [](const auto& record) { return record->EnterpriseUnreadStatus; }));
}

// A refusal leaves resumesLoaded_ as it was, so after a reload it stays false and no count is
// reported. A Count other than zero gives the "no new resumes for now" text, zero the "no resumes
// found" one.
void KQPositonRecieveResumeController::firstPageAnswered(const nlohmann::json& envelope, bool accepted) {
    if (accepted) {
        resumesLoaded_ = true;
        return;
    }
    KQProgressHUD::showMessageWithoutImage(
        KQBackendRequest::count(envelope) != 0 ? "暂时没有新简历，请稍后再试" : "没有找到简历哦");
}
