#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQRecordDataSource.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQLocationUpdates.h"
#include "Classes/Kit/models/KQShowsSearchResults.h"
#include "Classes/Kit/models/KQTakesCompanyFilters.h"
#include "platform/device/LocationManager.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"

class KQZhaopinSearchTextView;
struct KQSearchPositonModel;
struct KQShaixuanModel;

namespace ui {
class Button;
class TableView;
class View;
}  // namespace ui

// What the two search results screens (the seeker's positions, the company's resumes) share: the
// criteria the search screens hand over and the filters over them, the keyword field in the
// navigation bar, the list paged twenty at a time by the search's anchor, a new search on every
// change, the first page's count going into the search history, the filter bar's outlets and the
// device located while the screen shows. Each screen keeps its rows, panels and nearby search.
//
// Every new search empties the list and asks for the first page through a new pull-to-refresh
// header, which goes once that page is answered. Answers to requests sent before the latest new
// search are dropped (KQPagedList), so a slow answer of an earlier search never lands in a newer
// one. Main thread only.
class KQSearchResultsScreen : public ui::ViewController,
                              public KQShowsSearchResults,
                              public KQAllowGuestAccess,
                              public KQTakesCompanyFilters,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public device::LocationManagerDelegate {
  public:
    static constexpr int kPageSize = 20;
    static constexpr const char* kNoLocationText = "没有获取到你的位置,无法使用附近功能!";
    static constexpr double kFilterBarHeight = 40;

    // The criteria; must be set before the view loads. The screen changes them in place (area,
    // keyword, nearby search, count of hits), and the opener sees the changes.
    void setSearchModel(std::shared_ptr<KQSearchPositonModel> searchModel) override {
        searchModel_ = std::move(searchModel);
    }
    [[nodiscard]] const std::shared_ptr<KQSearchPositonModel>& searchModel() const { return searchModel_; }
    // The filters over the criteria; made when the view loads. A screen pushed above (the company
    // choosers) may write into it and set isNeedRefresh, so that the next appearance searches again.
    [[nodiscard]] const std::shared_ptr<KQShaixuanModel>& model() const override { return model_; }
    [[nodiscard]] bool isNeedRefresh() const { return isNeedRefresh_; }
    void setIsNeedRefresh(bool isNeedRefresh) override { isNeedRefresh_ = isNeedRefresh; }

    void viewWillAppear(bool animated) override;

    // --- Steps.
    // The first page of the current search (the pull-to-refresh header's action).
    void loadNewData() { pages_.refresh(); }
    // The next page (the load-more footer's action).
    void loadMoreData() { pages_.loadMore(); }

    // --- State, as the screen shows it.
    [[nodiscard]] int loadNewPage() const { return pages_.newPage(); }
    // The page of the next load-more: a first page on its way without an anchor is page 1 of the
    // load-more pages, so it counts as asked.
    [[nodiscard]] int loadMorePage() const {
        return pages_.nextPage() + (pages_.loadingFirstPage() && pages_.anchor().empty() ? 1 : 0);
    }
    [[nodiscard]] const std::string& creatDateTime() const { return pages_.anchor(); }

    // --- Outlets.
    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> headerView() const { return headerView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> footer2View() const { return footer2View_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> nearbyBtn() const { return nearbyBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<KQZhaopinSearchTextView> searchTextView() const {
        return searchTextView_.lock();
    }

    // --- Location: a denial stops the updates; a permission granted later starts them.
    void didFailWithError(device::LocationManager& manager, const device::LocationError& error) override;
    void didChangeAuthorizationStatus(device::LocationManager& manager,
                                      device::AuthorizationStatus status) override;

  protected:
    // What tells one search apart: its backend action, what the keyword field shows, the notice
    // when a first page finds nothing and the history its searches go into.
    struct Search {
        const char* action;
        const char* placeholder;
        ui::ReturnKeyType returnKey;
        const char* noneFoundText;
        std::string (*historyPath)();
    };

    explicit KQSearchResultsScreen(const Search& search);
    ~KQSearchResultsScreen() override;

    // The screen's rows (KQSearchResultsList); a page's records are taken where the answer's
    // reader is.
    virtual void clearRows() = 0;
    virtual std::size_t takeRows(const nlohmann::json& userInfo, KQPagedList::Placement placement) = 0;
    [[nodiscard]] virtual std::size_t rowCount() const = 0;
    // The search's own header fields, around the paging ones.
    [[nodiscard]] virtual KQPagedList::ExtraFields searchFields() const = 0;

    // The criteria and the filters the screen starts from: the area cut to its last piece and the
    // job type as the first filter.
    void takeCriteria();
    void installSearchField();
    // The list under the filter bar, filling `frame`, with this screen as its source and delegate.
    std::shared_ptr<ui::TableView> addTable(const ui::Rect& frame);
    // A new search: see the class comment.
    void resetList();
    void showKeyword();
    // The criteria take the count of hits and go on top of the search's history.
    void saveSearch(int count);
    void setSwipeBack(bool enabled);
    void startLocating();
    void stopLocating();

    std::shared_ptr<KQSearchPositonModel> searchModel_;
    std::shared_ptr<KQShaixuanModel> model_;
    KQPagedList pages_;
    bool isNeedRefresh_ = false;

    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::View> headerView_;
    std::weak_ptr<ui::View> footer2View_;
    std::weak_ptr<ui::Button> nearbyBtn_;
    std::weak_ptr<KQZhaopinSearchTextView> searchTextView_;

  private:
    // What every first-page answer does beyond the list: the history, the notice, the count.
    void firstPageAnswered(const nlohmann::json& envelope, bool accepted);

    Search search_;
    // Updates until the first fix (the screen stops it then) or until the screen goes away.
    KQLocationUpdates locating_{0};
};

// A search results screen whose rows are its records of `Record`, one `Cell` each. The screen says
// what a row shows and does in the rows it hands over, and takes the records of each page.
template <class Record, class Cell>
class KQSearchResultsList : public KQSearchResultsScreen {
  public:
    [[nodiscard]] const std::vector<std::shared_ptr<Record>>& dataArr() const { return rows_.records; }

    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return rows_.numberOfRows(); }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        return rows_.cellForRow(tableView, indexPath);
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return rows_.heightForRow();
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        rows_.didSelectRow(tableView, indexPath);
    }

  protected:
    KQSearchResultsList(const Search& search, typename KQRecordDataSource<Record, Cell>::Rows rows)
        : KQSearchResultsScreen(search), rows_(std::move(rows)) {}

    void clearRows() override { rows_.records.clear(); }
    [[nodiscard]] std::size_t rowCount() const override { return rows_.records.size(); }

    KQRecordDataSource<Record, Cell> rows_;
};
