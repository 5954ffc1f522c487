#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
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
#include "Classes/Kit/widgets/KQFilterBar.h"
#include "platform/device/Geocoder.h"
#include "platform/device/LocationManager.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

class KQEducationFilterController;
class KQResumeMoreFilterController;
class KQSearchResumeResultCell;
class KQWorkExperienceFilterController;
class KQZhaopinSearchTextView;
struct KQReceiveResumeModel;
struct KQSearchPositonModel;
struct KQShaixuanModel;

namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
class View;
}  // namespace ui

// The company's resumes matching a search (scene "KQSearchResumeResultController" of the
// storyboard "KQSearchResumeController"). Whoever opens it makes the scene by name, hands it the
// criteria through KQShowsSearchResults and pushes it; when its view loads it makes them its own:
// the area cut to its last piece, the ordinary order, no nearby area, the job type as its first
// filter. It pages through the backend's matches twenty at a time, narrows them through three
// panels (work years, education, further filters) and a nearby switch, takes a new keyword from
// the field in its navigation bar, puts every answered search on top of the resume search history
// and opens a candidate's resume from a row. Open to visitors.
//
// Every new search empties the list and asks for the first page through a new pull-to-refresh
// header, which goes once that page is answered. Answers to requests sent before the latest new
// search are dropped (KQPagedList), so a slow answer of an earlier search never lands in a newer
// one. The device is located once, when the view loads; nearby searches send the located area's
// text. Main thread only.
class KQSearchResumeResultController : public ui::ViewController,
                                       public KQShowsSearchResults,
                                       public KQAllowGuestAccess,
                                       public KQTakesCompanyFilters,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public device::LocationManagerDelegate {
  public:
    static constexpr const char* kStoryboard = kResumeStoryboard;
    static constexpr const char* kScene = kResumeResultsScene;
    static constexpr const char* kPageName = "简历搜索结果页";
    static constexpr int kPageSize = 20;
    static constexpr const char* kNoLocationText = "没有获取到你的位置,无法使用附近功能!";
    static constexpr const char* kWorkExperienceTitle = "工作经验";
    static constexpr const char* kEducationTitle = "学历要求";
    static constexpr const char* kMoreScreeningTitle = "更多筛选";
    static constexpr double kFilterBarHeight = 40;
    static constexpr double kFooterHeight = 49;

    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    KQSearchResumeResultController();
    ~KQSearchResumeResultController() override;
    std::string className() const override { return "KQSearchResumeResultController"; }
    std::optional<std::string> pageName() const override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Only keeps the criteria; the screen changes them in place, and the opener sees the changes.
    void setSearchModel(std::shared_ptr<KQSearchPositonModel> searchModel) override {
        searchModel_ = std::move(searchModel);
    }
    [[nodiscard]] const std::shared_ptr<KQSearchPositonModel>& searchModel() const { return searchModel_; }
    // The filters over the criteria; made when the view loads. A screen pushed above may write
    // into it and set isNeedRefresh, so that the next showing searches again.
    [[nodiscard]] const std::shared_ptr<KQShaixuanModel>& model() const override { return model_; }
    [[nodiscard]] bool isNeedRefresh() const { return isNeedRefresh_; }
    void setIsNeedRefresh(bool isNeedRefresh) override { isNeedRefresh_ = isNeedRefresh; }

    // --- Actions of the filter bar and the panels' bar.
    void selectedWorkExperience();
    void selectedEducation();
    void selectedMoreScreening();
    void clickNearbyBtn(ui::Button& sender);
    void reSelection();
    void okSelection();
    void hideFilterView();

    // --- Steps.
    void loadNewData() { pages_.refresh(); }
    void loadMoreData() { pages_.loadMore(); }
    // The criteria take the count of hits and go on top of the resume search history.
    void saveSearchModle(int32_t count);

    // --- State, as the screen shows it.
    [[nodiscard]] const std::vector<std::shared_ptr<KQReceiveResumeModel>>& dataArr() const {
        return rows_.records;
    }
    [[nodiscard]] int loadNewPage() const { return pages_.newPage(); }
    // The page of the next load-more: a first page on its way without an anchor is page 1 of the
    // load-more pages, so it counts as asked.
    [[nodiscard]] int loadMorePage() const {
        return pages_.nextPage() + (pages_.loadingFirstPage() && pages_.anchor().empty() ? 1 : 0);
    }
    [[nodiscard]] const std::string& creatDateTime() const { return pages_.anchor(); }
    // The located area ("province-city-district"); empty until the device was located.
    [[nodiscard]] const std::string& SerachArea() const { return SerachArea_; }

    // --- Outlets.
    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> headerView() const { return headerView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> footer2View() const { return footer2View_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> workExperienceLab() const { return tabs_[kWorkTab].label; }
    [[nodiscard]] std::shared_ptr<ui::ImageView> workExperienceImg() const { return tabs_[kWorkTab].image; }
    [[nodiscard]] std::shared_ptr<ui::Label> educationLab() const { return tabs_[kEducationTab].label; }
    [[nodiscard]] std::shared_ptr<ui::ImageView> educationImg() const { return tabs_[kEducationTab].image; }
    [[nodiscard]] std::shared_ptr<ui::Label> moreScreeningLab() const { return tabs_[kMoreTab].label; }
    [[nodiscard]] std::shared_ptr<ui::ImageView> moreScreeningImg() const { return tabs_[kMoreTab].image; }
    [[nodiscard]] std::shared_ptr<ui::Button> nearbyBtn() const { return nearbyBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<KQZhaopinSearchTextView> searchTextView() const {
        return searchTextView_.lock();
    }
    [[nodiscard]] std::shared_ptr<KQWorkExperienceFilterController> workExperienceFilterController() const {
        return workExperienceFilterController_.lock();
    }
    [[nodiscard]] std::shared_ptr<KQEducationFilterController> educationFilterController() const {
        return educationFilterController_.lock();
    }
    [[nodiscard]] std::shared_ptr<KQResumeMoreFilterController> resumeMoreFilterController() const {
        return resumeMoreFilterController_.lock();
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
    enum TabIndex { kWorkTab, kEducationTab, kMoreTab };

    void setupSearchField();
    void buildLayout();
    void initFilter();
    void updateLocation();
    // A new search: see the class comment.
    void resetList();
    void showKeyword();
    void retitleTabs();
    void openTab(TabIndex tab);
    void closePanels();
    void setSwipeBack(bool enabled);
    // The nearby check the further panel asks before its nearby order: the criteria take the
    // located area, or without one the error shows and the answer is no.
    bool takeNearbyArea();

    [[nodiscard]] KQPagedList::ExtraFields searchFields() const;
    void firstPageAnswered(const nlohmann::json& envelope, bool accepted);

    std::shared_ptr<KQSearchPositonModel> searchModel_;
    std::shared_ptr<KQShaixuanModel> model_;
    KQRecordDataSource<KQReceiveResumeModel, KQSearchResumeResultCell> rows_;
    KQPagedList pages_;
    std::string SerachArea_;
    // Updates until the first fix (the screen stops it then) or until the screen goes away.
    KQLocationUpdates locating_{0};
    device::Geocoder geocoder_;
    bool located_ = false;
    bool isNeedRefresh_ = false;

    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::View> headerView_;
    std::weak_ptr<ui::View> footer2View_;
    std::vector<KQFilterBar::TabViews> tabs_{3};
    std::weak_ptr<ui::Button> nearbyBtn_;
    std::weak_ptr<KQZhaopinSearchTextView> searchTextView_;
    std::weak_ptr<KQWorkExperienceFilterController> workExperienceFilterController_;
    std::weak_ptr<KQEducationFilterController> educationFilterController_;
    std::weak_ptr<KQResumeMoreFilterController> resumeMoreFilterController_;
};
