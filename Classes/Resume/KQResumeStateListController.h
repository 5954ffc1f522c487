#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/ui/TableViewController.h"

struct KQResumeStateCellModel;

// What the three resume-state lists share: one page of ten rows at a time from
// MemberContacts/GetEmploymentMessage with the list's code, a pull-to-refresh header that runs
// at once when the view loads, a load-more footer, and a reload from page 1 each time the
// list comes into view again after its first time. A row opens the application's interview
// details.
//
// A refresh that does not arrive lays the no-network placeholder over the list and ends the
// header; the rows, the page to ask for next and the footer's state stay as they were. An
// answer to a load-more that a later refresh replaced is dropped. Main thread only.
class KQResumeStateListController : public ui::TableViewController {
  public:
    static constexpr int kPageSize = 10;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The first page (the header's action).
    void refresh();
    // The next page (the footer's action).
    void loadMore();

    [[nodiscard]] const std::vector<std::shared_ptr<KQResumeStateCellModel>>& dataArr() const { return dataArr_; }
    // The page to ask for next.
    [[nodiscard]] int32_t PageIndex() const { return PageIndex_; }
    [[nodiscard]] bool isNeedsRefreshData() const { return isNeedsRefreshData_; }

    // The list code sent as `ResumeType` and the analytics page name.
    [[nodiscard]] virtual const char* resumeType() const = 0;
    [[nodiscard]] virtual const char* pageName() const = 0;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  protected:
    // The row at the path; nullptr outside the list.
    [[nodiscard]] virtual std::shared_ptr<KQResumeStateCellModel> rowAt(const ui::IndexPath& indexPath) const;
    // Runs after every change of dataArr (the interview list groups its rows by day).
    virtual void rowsChanged() {}
    // The reuse identifier of the rows' cells.
    [[nodiscard]] virtual std::string cellIdentifier() const;
    // The lists of every row but the interview scene draw plain separators without insets.
    [[nodiscard]] virtual bool setsSeparators() const { return true; }

  private:
    [[nodiscard]] KQBackendRequest::Headers pageHeaders(int32_t page) const;
    void refreshAnswered(const nlohmann::json& envelope);
    void refreshMissed(int32_t pageIndexBefore, bool footerEndedBefore);
    void moreAnswered(const nlohmann::json& envelope);
    // Appends the rows of a good answer; returns how many came.
    size_t appendRows(const nlohmann::json& envelope);

    std::vector<std::shared_ptr<KQResumeStateCellModel>> dataArr_;
    int32_t PageIndex_ = 1;
    bool isNeedsRefreshData_ = false;
    // Raised by every refresh: the answer of an older load-more is not for the rows shown now.
    uint64_t generation_ = 0;
};
