#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQLocationConverter.h"
#include "platform/device/Geocoder.h"
#include "platform/device/MapItem.h"
#include "platform/device/MapView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace device {
struct LocalSearchResponse;
}
namespace ui {
class TableView;
}

// Picks a place on a map, by panning it (the address of the centre is looked up) or by a
// place search, and hands back the address text and the centre in BD-09. The opener may give
// a starting point (BD-09), its address and the region already chosen (province, city and
// district), sets okBlock and pushes it. Open to visitors.
class KQChooseLocationViewController : public ui::ViewController,
                                       public device::MapViewDelegate,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public ui::TextFieldDelegate,
                                       public KQAllowGuestAccess {
  public:
    static constexpr const char* kNibName = "KQChooseLocationViewController";
    static constexpr const char* kTitle = "选取位置";
    static constexpr const char* kPageName = "选择位置与坐标页";
    static constexpr const char* kOkTitle = "确定";
    static constexpr const char* kSearchTitle = "搜索";
    static constexpr const char* kSearchingText = "查找中";
    static constexpr const char* kNotFoundText = "没有找到此地址";
    static constexpr double kRowHeight = 40;

    // Address text, latitude, longitude (BD-09; outside China the map's own coordinate).
    using OkBlock = std::function<void(const std::string& address, double latitude, double longitude)>;

    std::string className() const override { return "KQChooseLocationViewController"; }

    [[nodiscard]] std::shared_ptr<device::MapView> mapView() const { return mapView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> address() const { return address_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }

    // BD-09 as the opener gives it; GCJ-02 once the view has loaded. (0, 0) means none.
    [[nodiscard]] KQLocationConverter::Coordinate userCoordinate() const { return userCoordinate_; }
    void setUserCoordinate(KQLocationConverter::Coordinate coordinate) { userCoordinate_ = coordinate; }
    [[nodiscard]] const std::string& userAddress() const { return userAddress_; }
    void setUserAddress(std::string address) { userAddress_ = std::move(address); }
    [[nodiscard]] const std::string& rootAddress() const { return rootAddress_; }
    void setRootAddress(std::string address) { rootAddress_ = std::move(address); }
    void setOkBlock(OkBlock block) { okBlock_ = std::move(block); }
    [[nodiscard]] const std::vector<device::MapItem>& mapItems() const { return mapItems_; }
    [[nodiscard]] bool notMoveToUserLocation() const { return notMoveToUserLocation_; }
    [[nodiscard]] bool isMoveMap() const { return isMoveMap_; }

    void search();
    void ok();
    // The place's address without the country, province, city and district it starts with.
    [[nodiscard]] static std::string clipAddressWithPlacemark(const device::Placemark& placemark);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Map.
    void mapViewRegionDidChangeAnimated(device::MapView& mapView, bool animated) override;
    void mapViewDidUpdateUserLocation(device::MapView& mapView,
                                      const device::UserLocation& userLocation) override;
    void mapViewDidAddAnnotationViews(
        device::MapView& mapView, const std::vector<std::shared_ptr<device::AnnotationView>>& views) override;
    void mapViewTouchesMoved(device::MapView& mapView, const ui::Touches& touches) override;
    // Results table.
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // Address field: return searches.
    bool textFieldShouldReturn(ui::TextField& field) override;

  private:
    void searchAnswered(const std::optional<device::LocalSearchResponse>& response);
    void lookUpCentre();

    std::weak_ptr<device::MapView> mapView_;
    std::weak_ptr<ui::TextField> address_;
    std::weak_ptr<ui::TableView> tableView_;
    KQLocationConverter::Coordinate userCoordinate_;
    std::string userAddress_;
    std::string rootAddress_;
    std::vector<device::MapItem> mapItems_;
    bool notMoveToUserLocation_ = false;
    bool isMoveMap_ = false;
    OkBlock okBlock_;
    device::Geocoder geocoder_;
    // Answers of a search that a newer one replaced are dropped.
    int searchGeneration_ = 0;
};
