/*
 * Pages a company's received resumes into a table and opens a row's details. The constructor only
 * wires things up: rows to cells, a tap to openDetails, and the pager to the record vector the
 * table shows. Loading starts in viewDidLoad, and viewWillAppear repeats it on later appearances.
 * The paging policy and openDetails are static, so other lists can use them without an instance of
 * this one.
 */
#include "Classes/Talent/KQResumeManageListController.h"

#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Talent/KQCommonResumeManageCell.h"
#include "Classes/Talent/KQCommonResumeManageCellModel.h"
#include "Classes/Talent/KQResumeDetailsController.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

// The two refusals differ: a refused first page empties and ends the list, while a refused later
// page only ends it and leaves the rows already loaded in place.
KQPagePolicy KQResumeManageListController::recruitmentPolicy() {
    return KQPagePolicy{
        .action = "GetRecruitmentMessage",
        .passwordHeader = "LoginPwd",
        .userIdHeader = "CompanyId",
        .style = KQPagePolicy::Style::PageIndex,
        .pageSize = kPageSize,
        .end = KQPagePolicy::End::ShortPage,
        .firstPage = KQPagePolicy::FirstPage::PullHeader,
        .refusedFirst = {.emptiesList = true, .endsList = true},
        .refusedNext = {.endsList = true},
    };
}

// An id the record lacks is passed as an empty string, which the details page takes as no position
// in the case of PositionId. Everything is set before the push, so it is in place when the details
// load their view. If from has no navigation controller, the details are dropped and refreshed
// never runs.
void KQResumeManageListController::openDetails(ui::ViewController& from,
                                               const KQCommonResumeManageCellModel& record,
                                               std::function<void()> refreshed) {
    auto details = std::make_shared<KQResumeDetailsController>();
    details->setToUserId(record.ToUserId.value_or(""));
    details->setPositionId(record.PositionId.value_or(""));
    details->setIsShowInterviewInfo(true);
    details->setNeedsRefreshData(std::move(refreshed));
    if (auto navigation = from.navigationController()) navigation->pushViewController(details, true);
}

// The base is constructed before resumeType_ and pages_, so the lambdas given to it may keep this
// but must not be run during construction.
KQResumeManageListController::KQResumeManageListController(std::string resumeType, std::string pageName)
    : KQRecordTableController(
          {.reuseIdentifier = KQCommonResumeManageCell::kReuseIdentifier,
           .make = [] { return KQCommonResumeManageCell::make(); },
           .bind = [](KQCommonResumeManageCell& cell,
                      const std::shared_ptr<KQCommonResumeManageCellModel>& record,
                      const ui::IndexPath&) { cell.setModel(record); },
           .rowHeight = KQCommonResumeManageCell::kRowHeight,
           .select =
               [this](const std::shared_ptr<KQCommonResumeManageCellModel>& record, const ui::IndexPath&) {
                   // The block only sets a flag; the reload itself waits until the list comes back
                   // into view.
                   openDetails(*this, *record,
                               base::whileAlive(*this, [](KQResumeManageListController& list) {
                                   list.isNeedsRefreshData_ = true;
                               }));
               },
           .deselectAnimated = false}),
      resumeType_(std::move(resumeType)),
      pageName_(std::move(pageName)),
      pages_(recruitmentPolicy(),
             {.fields =
                  [this] {
                      return KQPagedList::ExtraFields{
                          .leading = {{"InterviewTime", ""}, {"ResumeType", resumeType_}}};
                  },
              .take =
                  [this](const nlohmann::json& userInfo, KQPagedList::Placement placement) {
                      // Records go straight into the vector that dataArr exposes, so the list
                      // keeps no second copy to hold in step.
                      return KQTakeRecords(rows_.records, userInfo, placement);
                  }}) {}

void KQResumeManageListController::viewDidLoad() {
    // The order matters: the table must exist before it is fetched, and the cell is registered and
    // the pager attached before start can bring in rows.
    setUpTable(KQCommonResumeManageCell::kRowHeight);
    auto table = tableView();
    KQCommonResumeManageCell::registerWithTable(*table);
    pages_.attach(*this, table);
    pages_.start();
}

// The flag starts false and is never cleared once set: the first appearance only sets it, the
// second and later ones reload.
void KQResumeManageListController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    // The first time, the header's first load is already under way.
    if (isNeedsRefreshData_)
        loadNewData();
    else
        isNeedsRefreshData_ = true;
}
