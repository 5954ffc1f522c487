#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQRecordDataSource.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQLocationUpdates.h"
#include "Classes/Kit/models/KQShowsSearchResults.h"
#include "Classes/Kit/models/KQTakesCompanyFilters.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/device/LocationManager.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

class KQMoreFilterController;
class KQSalaryRangeController;
class KQSearchOrderByTableViewController;
class KQSearchResultCell;
class KQZhaopinSearchTextView;
struct KQSearResultModel;
struct KQSearchPositonModel;
struct KQShaixuanModel;

namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
class View;
}  // namespace ui

// The job seeker's positions matching a search (scene "KQSearchResultController" of the
// storyboard "KQSearchPositionController"). The search screens hand it their criteria through
// KQShowsSearchResults and push it. It pages through the backend's answer twenty at a time, hosts
// the keyword field in its navigation bar, filters and sorts through three panels (sort, salary,
// more) and a nearby switch, puts every answered search on top of the position search history,
// and collects or applies to the ticked positions in one request. Open to visitors.
//
// Every new search resets the list: the items and both tick lists go, the pages start again and a
// new pull-to-refresh header sends the first page. Answers to requests sent before the latest
// reset are dropped (KQPagedList), so a slow answer of an earlier search never lands in a newer
// one. Main thread only.
class KQSearchResultController : public ui::ViewController,
                                 public KQShowsSearchResults,
                                 public KQAllowGuestAccess,
                                 public KQTakesCompanyFilters,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public device::LocationManagerDelegate {
  public:
    static constexpr const char* kStoryboard = "KQSearchPositionController";
    static constexpr const char* kScene = "KQSearchResultController";
    static constexpr const char* kPageName = "职位搜索结果页";
    static constexpr int kPageSize = 20;
    static constexpr const char* kNoLocationText = "没有获取到你的位置,无法使用附近功能!";
    static constexpr const char* kDefaultOrderName = "智能排序";
    static constexpr double kFilterBarHeight = 40;
    static constexpr double kButtonBarHeight = 49;

    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    KQSearchResultController();
    std::string className() const override { return "KQSearchResultController"; }
    std::optional<std::string> pageName() const override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The criteria; must be set before the view loads. The screen changes them in place (area,
    // keyword, coordinates, order, count of hits), and the opener sees the changes.
    void setSearchModel(std::shared_ptr<KQSearchPositonModel> searchModel) override {
        searchModel_ = std::move(searchModel);
    }
    [[nodiscard]] const std::shared_ptr<KQSearchPositonModel>& searchModel() const { return searchModel_; }
    // The filters; made when the view loads. A screen pushed above (the company choosers) may write
    // into it and set isNeedRefresh, so that the next appearance searches again.
    [[nodiscard]] const std::shared_ptr<KQShaixuanModel>& model() const override { return model_; }
    void setModel(std::shared_ptr<KQShaixuanModel> model) { model_ = std::move(model); }
    [[nodiscard]] bool isNeedRefresh() const { return isNeedRefresh_; }
    void setIsNeedRefresh(bool isNeedRefresh) override { isNeedRefresh_ = isNeedRefresh; }

    // --- Actions of the filter bar, the panels' buttons and the button bar.
    void orderBy();
    void SalaryRange();
    void MoreScreening();
    void reSelection();
    void okSelection();
    void clickNearbyBtn(ui::Button& sender);
    void shoucang();
    void shenqing();
    // A row's tick button (its tag is the row).
    void selectedBtnClick(ui::Button& sender);

    // --- Steps.
    // The first page of the current search (the pull-to-refresh header's action).
    void loadNewData() { pages_.refresh(); }
    // The next page (the load-more footer's action).
    void loadMoreData() { pages_.loadMore(); }
    // The criteria, with their count of hits, go on top of the position search history.
    void saveSearchModle();
    void hideFilterView();

    // --- State, as the screen shows it.
    [[nodiscard]] const std::vector<std::shared_ptr<KQSearResultModel>>& dataArr() const {
        return rows_.records;
    }
    [[nodiscard]] const std::vector<std::string>& seletedArr() const { return seletedArr_; }
    [[nodiscard]] const std::vector<std::string>& seletedCompanyArr() const { return seletedCompanyArr_; }
    [[nodiscard]] int loadNewPage() const { return pages_.newPage(); }
    // The page of the next load-more: a first page on its way without an anchor is page 1 of the
    // load-more pages, so it counts as asked.
    [[nodiscard]] int loadMorePage() const {
        return pages_.nextPage() + (pages_.loadingFirstPage() && pages_.anchor().empty() ? 1 : 0);
    }
    [[nodiscard]] const std::string& creatDateTime() const { return pages_.anchor(); }
    [[nodiscard]] const std::optional<device::Location>& location() const { return location_; }

    // --- Outlets.
    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> headerView() const { return headerView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> footer2View() const { return footer2View_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> orderbyLabel() const { return orderbyLabel_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ImageView> orderbyImg() const { return orderbyImg_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> xinzhiLabel() const { return xinzhiLabel_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ImageView> xinzhiImg() const { return xinzhiImg_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> gengduoLabel() const { return gengduoLabel_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ImageView> gengduoImg() const { return gengduoImg_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> nearbyBtn() const { return nearbyBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<KQZhaopinSearchTextView> searchTextView() const {
        return searchTextView_.lock();
    }
    [[nodiscard]] std::shared_ptr<KQSearchOrderByTableViewController> searchOrderByController() const {
        return searchOrderByController_.lock();
    }
    [[nodiscard]] std::shared_ptr<KQSalaryRangeController> salaryRangeController() const {
        return salaryRangeController_.lock();
    }
    [[nodiscard]] std::shared_ptr<KQMoreFilterController> moreFilterController() const {
        return moreFilterController_.lock();
    }

    // --- Rows.
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // --- Location.
    void didUpdateLocations(device::LocationManager& manager,
                            const std::vector<device::Location>& locations) override;
    void didFailWithError(device::LocationManager& manager, const device::LocationError& error) override;
    void didChangeAuthorizationStatus(device::LocationManager& manager,
                                      device::AuthorizationStatus status) override;

  private:
    enum class Tab { Sort, Salary, More };

    void setupNaviBar();
    void buildLayout();
    void buildFilterBar(ui::View& root);
    void buildButtonBars(ui::View& root);
    void initFilter();
    void updateLocation();
    // A new search: see the class comment.
    void resetList();
    void refreshSortName();
    void showKeyword();

    // The search's own header fields, around the paging ones.
    [[nodiscard]] KQPagedList::ExtraFields searchFields() const;
    // What every first-page answer does beyond the list: the count, the history, the notice.
    void firstPageAnswered(const nlohmann::json& envelope, bool accepted);
    void bindRow(KQSearchResultCell& cell, const std::shared_ptr<KQSearResultModel>& item,
                 const ui::IndexPath& indexPath);

    void openTab(Tab tab);
    void highlightTab(std::optional<Tab> tab);
    void setSwipeBack(bool enabled);
    // The BD-09 of the device's location into the criteria's coordinates; false without one.
    bool takeLocation();
    void sendTicks(bool apply);
    void clearTicks();

    std::shared_ptr<KQSearchPositonModel> searchModel_;
    std::shared_ptr<KQShaixuanModel> model_;
    KQRecordDataSource<KQSearResultModel, KQSearchResultCell> rows_;
    KQPagedList pages_;
    std::vector<std::string> seletedArr_;
    std::vector<std::string> seletedCompanyArr_;
    std::optional<device::Location> location_;
    // Updates until the first fix (the screen stops it then) or until the screen goes away.
    KQLocationUpdates locating_{0};
    bool isNeedRefresh_ = false;

    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::View> headerView_;
    std::weak_ptr<ui::View> footer2View_;
    std::weak_ptr<ui::Label> orderbyLabel_;
    std::weak_ptr<ui::ImageView> orderbyImg_;
    std::weak_ptr<ui::Label> xinzhiLabel_;
    std::weak_ptr<ui::ImageView> xinzhiImg_;
    std::weak_ptr<ui::Label> gengduoLabel_;
    std::weak_ptr<ui::ImageView> gengduoImg_;
    std::weak_ptr<ui::Button> nearbyBtn_;
    std::weak_ptr<KQZhaopinSearchTextView> searchTextView_;
    std::weak_ptr<KQSearchOrderByTableViewController> searchOrderByController_;
    std::weak_ptr<KQSalaryRangeController> salaryRangeController_;
    std::weak_ptr<KQMoreFilterController> moreFilterController_;
};
