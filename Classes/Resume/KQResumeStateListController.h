#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQPagedList.h"
#include "platform/ui/TableViewController.h"

struct KQResumeStateCellModel;

// What the three resume-state lists share: one page of ten rows at a time from
// MemberContacts/GetEmploymentMessage with the list's code, a pull-to-refresh header that runs
// at once when the view loads, a load-more footer, and a reload from page 1 each time the
// list comes into view again after its first time. A row opens the application's interview
// details.
//
// A refresh that does not arrive lays the no-network placeholder over the list and ends the
// header; the rows, the page to ask for next and the footer's state stay as they were. A
// refused refresh empties the list and a refused page ends it, neither saying why. Main thread
// only.
class KQResumeStateListController : public ui::TableViewController {
  public:
    static constexpr int kPageSize = 10;

    KQResumeStateListController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The first page (the header's action).
    void refresh() { pages_.refresh(); }
    // The next page (the footer's action).
    void loadMore() { pages_.loadMore(); }

    [[nodiscard]] const std::vector<std::shared_ptr<KQResumeStateCellModel>>& dataArr() const { return dataArr_; }
    // The page to ask for next.
    [[nodiscard]] int32_t PageIndex() const { return pages_.nextPage(); }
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
    std::vector<std::shared_ptr<KQResumeStateCellModel>> dataArr_;
    bool isNeedsRefreshData_ = false;
    KQPagedList pages_;
};
