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
#include "platform/device/Geocoder.h"
#include "platform/device/LocationManager.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/TableViewController.h"

class KQExchangeImageTitleButton;
class KQHomeCarousel;
struct KQReceiveResumeModel;

namespace ui {
class CollectionView;
class NavigationBar;
class PageControl;
class ScrollView;
}  // namespace ui

// The company's home tab root (initial scene of the storyboard "KQCompanyHomePage"). Open to
// visitors. A list of popular talents under a header of the banner, the shortcuts into resume
// management, position management and the company information, and the hot ads, all from one
// home-service call made when the view loads and on every pull to refresh; its own navigation bar
// (city, search box, rewards) fades with the pull. The banner's rotation holds the screen's
// carousel weakly and ends with it. Main thread only.
class KQCompanyHomePage : public ui::TableViewController,
                          public KQAllowGuestAccess,
                          public ui::CollectionViewDataSource,
                          public ui::CollectionViewDelegate,
                          public device::LocationManagerDelegate {
  public:
    static constexpr const char* kStoryboard = "KQCompanyHomePage";
    static constexpr const char* kPageName = "企业首页";
    static constexpr const char* kSearchPlaceholder = "请输入要搜索的简历关键字";
    static constexpr const char* kLocatingOffText = "定位服务当前可能尚未打开，请设置打开！";
    static constexpr const char* kSmartSearchKeyword = "一键智搜";
    static constexpr const char* kPopularKeyword = "热门人才";

    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    KQCompanyHomePage();
    ~KQCompanyHomePage() override;
    std::string className() const override { return "KQCompanyHomePage"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // --- Actions of the bar and the header.
    void pending();
    void interview();
    void allResume();
    void companyInfo();
    void positionManage();
    void refreshPosition();
    void recommendResume();
    void morePopular();
    void shareApp();
    void leftClick();
    void goSearch();
    void rightClick();
    // A banner page by its index into adArr (a page without a record does nothing).
    void imageBtnClick(int tag);

    // --- Steps.
    // The home data (the pull-to-refresh header's action).
    void getData();
    void updateLocation();

    // --- State.
    [[nodiscard]] const std::vector<KQHomePageAdModel>& adArr() const { return adArr_; }
    [[nodiscard]] const std::vector<std::shared_ptr<KQReceiveResumeModel>>& popularArr() const {
        return popularArr_;
    }
    [[nodiscard]] const std::vector<KQADModel>& hotArr() const { return hotArr_; }
    // The number of banner pages.
    [[nodiscard]] int kImageCount() const;
    [[nodiscard]] bool isTimerRunning() const;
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
    // The table's scrolling moves and fades the bar.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // --- Hot ads.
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
    void homeDataAnswered(const nlohmann::json& envelope);
    void endRefreshing();
    void push(const std::shared_ptr<ui::ViewController>& screen);
    void openResumeManagement(int index);
    void openResumeResults(const std::string& keyWord);

    std::vector<KQHomePageAdModel> adArr_;
    std::vector<std::shared_ptr<KQReceiveResumeModel>> popularArr_;
    std::vector<KQADModel> hotArr_;
    KQLocationUpdates locating_;
    device::Geocoder geocoder_;

    std::shared_ptr<ui::ViewController> barItem_;
    std::weak_ptr<ui::View> tableHeaderView_;
    std::weak_ptr<KQHomeCarousel> carousel_;
    std::weak_ptr<ui::CollectionView> popularRecommendCollectionView_;
    std::weak_ptr<ui::NavigationBar> navBar_;
    std::weak_ptr<KQExchangeImageTitleButton> cityBtn_;
};
