#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQRecordTableController.h"
#include "Classes/Talent/KQCommonResumeManageCell.h"

struct KQCommonResumeManageCellModel;

// What the company's pending and all-resumes lists share: ten resumes a page from
// MemberContacts/GetRecruitmentMessage with the list's resume type, a pull-to-refresh header that
// runs at once when the view loads, a load-more footer, and a reload from page 1 each time the
// list comes into view again after its first time (or after the resume details changed a state).
// A row opens the resume details with the interview.
//
// A first page empties the list whatever it says, a refusal silently. A first page that does not
// arrive lays the no-network placeholder over the list and ends the header; the next page that
// comes lifts it. Answers of requests sent before a reload are dropped. Main thread only.
class KQResumeManageListController
    : public KQRecordTableController<KQCommonResumeManageCellModel, KQCommonResumeManageCell> {
  public:
    static constexpr int kPageSize = 10;

    // GetRecruitmentMessage as these lists and the interview-day list page through it.
    [[nodiscard]] static KQPagePolicy recruitmentPolicy();
    // Pushes the row's resume details with the interview on from's navigation stack; refreshed
    // (may be null) runs when a state changed there.
    static void openDetails(ui::ViewController& from, const KQCommonResumeManageCellModel& record,
                            std::function<void()> refreshed);

    KQResumeManageListController(std::string resumeType, std::string pageName);

    std::optional<std::string> pageName() const override { return pageName_; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void loadNewData() { pages_.refresh(); }
    void loadMoreData() { pages_.loadMore(); }

    [[nodiscard]] const std::vector<std::shared_ptr<KQCommonResumeManageCellModel>>& dataArr() const {
        return rows_.records;
    }
    // The page the next load-more asks for.
    [[nodiscard]] int32_t PageIndex() const { return pages_.nextPage(); }
    [[nodiscard]] bool isNeedsRefreshData() const { return isNeedsRefreshData_; }
    // The list's code sent as `ResumeType`.
    [[nodiscard]] const std::string& resumeType() const { return resumeType_; }

  private:
    const std::string resumeType_;
    const std::string pageName_;
    bool isNeedsRefreshData_ = false;
    KQPagedList pages_;
};
