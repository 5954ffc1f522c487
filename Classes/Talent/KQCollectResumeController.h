#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQRecordDataSource.h"
#include "platform/ui/TableViewController.h"

class KQCollectResumeCell;
struct KQReceiveResumeModel;

// The resumes the signed-in company collected, newest first, twenty a page. The first page comes
// through a pull-to-refresh header that goes once it is answered (a refusal included); a first
// page that does not arrive leaves the header for another pull. Rows are removed by a swipe or in
// editing mode; a row opens the resume's information page as a search result.
//
// A removal leaves the list at once and comes back at its place, saying why, when the backend
// refuses it or cannot be reached. A page that does not arrive is asked for again. Main thread only.
class KQCollectResumeController : public ui::TableViewController {
  public:
    static constexpr const char* kTitle = "收藏的简历";
    static constexpr const char* kPageName = "收藏的简历页";
    static constexpr int kPageSize = 20;

    KQCollectResumeController();
    std::string className() const override { return "KQCollectResumeController"; }
    std::optional<std::string> pageName() const override;
    void viewDidLoad() override;

    // Made plainly and pushed with animation.
    static std::shared_ptr<KQCollectResumeController> open(ui::ViewController& from);

    // --- Actions.
    // The right bar item: enters or leaves editing mode ("编辑" / "完成").
    void edit();
    void loadNewData() { pages_.refresh(); }
    void loadMoreData() { pages_.loadMore(); }

    [[nodiscard]] const std::vector<std::shared_ptr<KQReceiveResumeModel>>& dataArr() const {
        return rows_.records;
    }
    // The page the next load-more asks for.
    [[nodiscard]] int32_t loadMorePage() const { return pages_.nextPage(); }

    // --- Rows.
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& tableView,
                                                      ui::TableViewCellEditingStyle style,
                                                      const ui::IndexPath& indexPath) override;

  private:
    void firstPageAnswered(const nlohmann::json& envelope, bool accepted);

    KQRecordDataSource<KQReceiveResumeModel, KQCollectResumeCell> rows_;
    KQPagedList pages_;
};
