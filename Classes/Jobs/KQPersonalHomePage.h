#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQADModel.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQHomePageAdModel.h"
#include "Classes/Kit/models/KQLocationUpdates.h"
#include "Classes/Kit/widgets/KQHomeTabParts.h"
#include "Classes/Kit/widgets/KQResumeRefresh.h"
#include "platform/device/Geocoder.h"
#include "platform/device/LocationManager.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/TableViewController.h"

class KQExchangeImageTitleButton;
class KQHomeCarousel;
struct KQSearResultModel;

namespace ui {
class Button;
class CollectionView;
class NavigationBar;
class PageControl;
class ScrollView;
}  // namespace ui

// The job seeker's home tab root (initial scene of the storyboard "KQPersonalHomePage"). Open to
// visitors. A list of recommended positions under a header of the carousel, the shortcuts and
// the hot tiles, all from one home-service call made when the view loads and on every pull to
// refresh; its own navigation bar (city, search box, rewards) fades with the pull. The shortcut
// searches open the position results by scene name with ready-made criteria; the screens of
// other subsystems (resume states, resume preview and editor, rewards, recommended companies)
// are opened by name too. Main thread only.
class KQPersonalHomePage : public ui::TableViewController,
                           public KQAllowGuestAccess,
                           public ui::CollectionViewDataSource,
                           public ui::CollectionViewDelegate,
                           public device::LocationManagerDelegate {
  public:
    static constexpr const char* kStoryboard = "KQPersonalHomePage";
    static constexpr const char* kPageName = "个人首页";
    static constexpr const char* kDefaultCity = KQHomeTabParts::kDefaultCity;
    static constexpr const char* kSearchPlaceholder = "请输入要搜索的职位关键字";
    static constexpr const char* kSearchingText = "正在搜索...";
    static constexpr const char* kNoLocationText = "无法获取到您的位置";
    static constexpr const char* kLocatingOffText = "定位服务当前可能尚未打开，请设置打开！";
    static constexpr const char* kRefreshedText = KQResumeRefresh::kRefreshedText;
    static constexpr const char* kPopularKeyword = "热门职位";
    static constexpr const char* kNearestName = "距离最近";
    // The recommended companies: a scene of this storyboard.
    static constexpr const char* kCompaniesScene = "KQRecommendCompanyController";
    static constexpr const char* kTileIdentifier = "cell";
    // The bar is gone after this much pull.
    static constexpr double kFadeDistance = KQHomeTabParts::kFadeDistance;

    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    KQPersonalHomePage();
    ~KQPersonalHomePage() override;
    std::string className() const override { return "KQPersonalHomePage"; }
    std::optional<std::string> pageName() const override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // --- Actions of the bar and the header.
    void goSearch();
    void leftClick();
    void rightClick();
    void beViewed();
    void interview();
    void nearPosition();
    void recommendPosition();
    void resumePreview();
    void resumeEdit();
    void refreshResume();
    void shareApp();
    void morePopulaiPosition();
    void moreCompanies();
    // A carousel page by its index into adArr (a page without a record does nothing).
    void imageBtnClick(int tag);

    // --- Steps.
    // The home data (the pull-to-refresh header's action).
    void getData();
    // type "1" recommended, "2" nearby: the seeker's desired position as keyword, then the search.
    void searchPositionWithSearchType(const std::string& type);
    void searchPositionWithKeyWord(const std::string& keyWord, const std::string& type);
    void updateLocation();

    // --- State.
    [[nodiscard]] const std::vector<KQHomePageAdModel>& adArr() const { return adArr_; }
    [[nodiscard]] const std::vector<std::shared_ptr<KQSearResultModel>>& recommendJobArr() const {
        return recommendJobArr_;
    }
    [[nodiscard]] const std::optional<std::vector<KQADModel>>& hotArr() const { return hotArr_; }
    [[nodiscard]] int kImageCount() const;
    // The carousel's rotation runs.
    [[nodiscard]] bool isTimerRunning() const;
    [[nodiscard]] const std::optional<device::Location>& location() const { return location_; }
    [[nodiscard]] const std::shared_ptr<device::LocationManager>& locationManager() const {
        return locating_.manager();
    }

    // --- Outlets.
    [[nodiscard]] std::shared_ptr<ui::View> tableHeaderView() const { return tableHeaderView_.lock(); }
    [[nodiscard]] std::shared_ptr<KQHomeCarousel> carousel() const { return carousel_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ScrollView> headerScrollView() const;
    [[nodiscard]] std::shared_ptr<ui::PageControl> pageControl() const;
    [[nodiscard]] std::shared_ptr<ui::CollectionView> popularRecommendCollectionView() const {
        return popularRecommendCollectionView_.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::NavigationBar> navBar() const { return navBar_.lock(); }
    [[nodiscard]] std::shared_ptr<KQExchangeImageTitleButton> cityBtn() const { return cityBtn_.lock(); }

    // --- Rows.
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // The table's scrolling moves and fades the bar (the tiles' scrolling does nothing).
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // --- Hot tiles.
    int collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;

    // --- Location.
    void didUpdateLocations(device::LocationManager& manager,
                            const std::vector<device::Location>& locations) override;
    void didFailWithError(device::LocationManager& manager, const device::LocationError& error) override;
    void didChangeAuthorizationStatus(device::LocationManager& manager,
                                      device::AuthorizationStatus status) override;

  private:
    void setupNaviBar();
    void buildHeader();
    void buildShortcuts(ui::View& header, double top);
    void buildTiles(ui::View& header, double top);
    void setupScrollViewAndPageContol();
    void homeDataAnswered(const nlohmann::json& envelope);
    void endRefreshing();
    void push(const std::shared_ptr<ui::ViewController>& screen);

    std::vector<KQHomePageAdModel> adArr_;
    std::vector<std::shared_ptr<KQSearResultModel>> recommendJobArr_;
    std::optional<std::vector<KQADModel>> hotArr_;
    std::optional<device::Location> location_;
    KQLocationUpdates locating_;
    device::Geocoder geocoder_;

    // Holds the navigation item of the screen's own bar.
    std::shared_ptr<ui::ViewController> barItem_;
    std::weak_ptr<ui::View> tableHeaderView_;
    std::weak_ptr<KQHomeCarousel> carousel_;
    std::weak_ptr<ui::CollectionView> popularRecommendCollectionView_;
    std::weak_ptr<ui::NavigationBar> navBar_;
    std::weak_ptr<KQExchangeImageTitleButton> cityBtn_;
};
