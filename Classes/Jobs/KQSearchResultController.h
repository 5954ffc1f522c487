#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Jobs/KQSearchResultsScreen.h"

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
// Every new search also drops both tick lists. Main thread only.
class KQSearchResultController : public KQSearchResultsList<KQSearResultModel, KQSearchResultCell> {
  public:
    static constexpr const char* kStoryboard = "KQSearchPositionController";
    static constexpr const char* kScene = "KQSearchResultController";
    static constexpr const char* kPageName = "职位搜索结果页";
    static constexpr const char* kDefaultOrderName = "智能排序";
    static constexpr double kButtonBarHeight = 49;

    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    KQSearchResultController();
    std::string className() const override { return "KQSearchResultController"; }
    std::optional<std::string> pageName() const override;
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

    void setModel(std::shared_ptr<KQShaixuanModel> model) { model_ = std::move(model); }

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
    // The criteria, with their count of hits, go on top of the position search history.
    void saveSearchModle();
    void hideFilterView();

    // --- State, as the screen shows it.
    [[nodiscard]] const std::vector<std::string>& seletedArr() const { return seletedArr_; }
    [[nodiscard]] const std::vector<std::string>& seletedCompanyArr() const { return seletedCompanyArr_; }
    [[nodiscard]] const std::optional<device::Location>& location() const { return location_; }

    // --- Outlets.
    [[nodiscard]] std::shared_ptr<ui::Label> orderbyLabel() const { return orderbyLabel_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ImageView> orderbyImg() const { return orderbyImg_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> xinzhiLabel() const { return xinzhiLabel_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ImageView> xinzhiImg() const { return xinzhiImg_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> gengduoLabel() const { return gengduoLabel_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ImageView> gengduoImg() const { return gengduoImg_.lock(); }
    [[nodiscard]] std::shared_ptr<KQSearchOrderByTableViewController> searchOrderByController() const {
        return searchOrderByController_.lock();
    }
    [[nodiscard]] std::shared_ptr<KQSalaryRangeController> salaryRangeController() const {
        return salaryRangeController_.lock();
    }
    [[nodiscard]] std::shared_ptr<KQMoreFilterController> moreFilterController() const {
        return moreFilterController_.lock();
    }

    // --- Location.
    void didUpdateLocations(device::LocationManager& manager,
                            const std::vector<device::Location>& locations) override;

  private:
    enum class Tab { Sort, Salary, More };

    void buildLayout();
    void buildFilterBar(ui::View& root);
    void buildButtonBars(ui::View& root);
    void initFilter();
    void refreshSortName();

    void clearRows() override;
    std::size_t takeRows(const nlohmann::json& userInfo, KQPagedList::Placement placement) override;
    [[nodiscard]] KQPagedList::ExtraFields searchFields() const override;
    void bindRow(KQSearchResultCell& cell, const std::shared_ptr<KQSearResultModel>& item,
                 const ui::IndexPath& indexPath);

    void openTab(Tab tab);
    void highlightTab(std::optional<Tab> tab);
    // The BD-09 of the device's location into the criteria's coordinates; false without one.
    bool takeLocation();
    void sendTicks(bool apply);
    void clearTicks();

    std::vector<std::string> seletedArr_;
    std::vector<std::string> seletedCompanyArr_;
    std::optional<device::Location> location_;

    std::weak_ptr<ui::Label> orderbyLabel_;
    std::weak_ptr<ui::ImageView> orderbyImg_;
    std::weak_ptr<ui::Label> xinzhiLabel_;
    std::weak_ptr<ui::ImageView> xinzhiImg_;
    std::weak_ptr<ui::Label> gengduoLabel_;
    std::weak_ptr<ui::ImageView> gengduoImg_;
    std::weak_ptr<KQSearchOrderByTableViewController> searchOrderByController_;
    std::weak_ptr<KQSalaryRangeController> salaryRangeController_;
    std::weak_ptr<KQMoreFilterController> moreFilterController_;
};
