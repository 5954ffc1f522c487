#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "im/kit/core/VXBaseViewController.h"
#include "platform/device/LocationManager.h"
#include "platform/device/MapGeometry.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {
class ActivityIndicatorView;
class Image;
class Label;
class TableView;
class View;
}  // namespace ui

class VXLocationPickerViewController;

// A place of the picker's list: an object of its data source's own kind, opaque to the picker.
using VXLocationPickerPoi = std::any;
// The places found (in the order to show), whether they replace the list, whether more can be
// fetched, and an error (ignored by the picker).
using VXLocationPickerPoiSearchResult =
    std::function<void(const std::vector<VXLocationPickerPoi>& pois, bool clearPreviousResult, bool hasMore,
                       const std::optional<std::string>& error)>;

// Who receives the chosen place. The picker does not close itself: the delegate pops it.
class VXLocationPickerViewControllerDelegate {
  public:
    virtual ~VXLocationPickerViewControllerDelegate() = default;
    virtual void locationPickerDidSelectLocation(VXLocationPickerViewController& picker,
                                                 device::Coordinate2D location,
                                                 const std::string& locationName,
                                                 const std::shared_ptr<const ui::Image>& mapScreenShot) = 0;
};

// The map, its pin and the places near the map's centre. Every operation has a harmless
// default; the picker calls all of them but locationCoordinate2DOfPlaceMark and
// setMapViewCenter. Main thread only.
class VXLocationPickerViewControllerDataSource {
  public:
    virtual ~VXLocationPickerViewControllerDataSource() = default;
    virtual std::shared_ptr<ui::View> mapView() { return nullptr; }
    // The pin; the picker places its bottom-centre point on the map's centre.
    virtual std::shared_ptr<ui::View> annotationLayer() { return nullptr; }
    virtual std::optional<std::string> titleOfPlaceMark(const VXLocationPickerPoi& place) {
        return std::nullopt;
    }
    virtual device::Coordinate2D locationCoordinate2DOfPlaceMark(const VXLocationPickerPoi& place) {
        return {};
    }
    virtual void setMapViewCenter(device::Coordinate2D center, bool animated) {}
    virtual void setMapViewCoordinateRegion(const device::CoordinateRegion& region, bool animated) {}
    virtual void userSelectPlaceMark(const VXLocationPickerPoi& place) {}
    virtual device::Coordinate2D mapViewCenter() { return {}; }
    // Where the places go whenever a search answers.
    virtual void setOnPoiSearchResult(VXLocationPickerPoiSearchResult completion) {}
    // Asks for further places of the same centre.
    virtual void beginFetchPoisOfCurrentLocation() {}
    virtual std::shared_ptr<const ui::Image> mapViewScreenShot() { return nullptr; }
};

// The screen in which a place to send is chosen: the upper half a map with a fixed pin at its
// centre, moved under the pin by the user; the lower half the named places around the map's
// centre, the first ticked. "Done" hands the map centre, the ticked place's name (or the
// coordinate as text while no place is listed) and a picture of the map to the delegate.
// Location updates run while the app is in the foreground and the user allowed them; a
// denial shows an alert whose button leaves. Main thread only.
class VXLocationPickerViewController : public VXBaseViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public device::LocationManagerDelegate {
  public:
    static constexpr const char* kCellIdentifier = "LocationCell";
    // Degrees each way of the region shown around a fix.
    static constexpr double kFixSpanDegrees = 0.01;
    static constexpr double kLocationDistanceFilter = 200;  // metres
    static constexpr double kFooterHeight = 44;
    // A scroll ending with less than this much content below asks for further places.
    static constexpr double kFetchMoreDistance = 30;

    // init: the data source is made (a VXLocationPickerMKMapViewDataSource) on first need.
    VXLocationPickerViewController();
    // initWithDataSource:
    explicit VXLocationPickerViewController(
        std::shared_ptr<VXLocationPickerViewControllerDataSource> dataSource);
    ~VXLocationPickerViewController() override;
    std::string className() const override { return "VXLocationPickerViewController"; }

    std::weak_ptr<VXLocationPickerViewControllerDelegate> delegate;
    // The data source, made on first ask when none was given; the picker's result handler is
    // installed on it.
    std::shared_ptr<VXLocationPickerViewControllerDataSource> dataSource();
    // Forwards to the data source.
    void setOnPoiSearchResult(VXLocationPickerPoiSearchResult completion);
    void onPoiSearchResult(const std::vector<VXLocationPickerPoi>& pois, bool clearPreviousResult,
                           bool hasMore, const std::optional<std::string>& error);

    [[nodiscard]] const std::shared_ptr<ui::View>& mapViewContainer() const { return mapViewContainer_; }
    [[nodiscard]] const std::shared_ptr<ui::View>& mapView() const { return mapView_; }
    [[nodiscard]] const std::shared_ptr<ui::View>& annotationLayer() const { return annotationLayer_; }
    [[nodiscard]] const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    [[nodiscard]] const std::shared_ptr<device::LocationManager>& locationManager() const {
        return locationManager_;
    }
    [[nodiscard]] const std::vector<VXLocationPickerPoi>& pois() const { return pois_; }
    [[nodiscard]] int currentSelectedPoi() const { return currentSelectedPoi_; }
    [[nodiscard]] const std::shared_ptr<ui::View>& tableViewFooterView() const {
        return tableViewFooterView_;
    }
    [[nodiscard]] const std::shared_ptr<ui::Label>& moreLabel() const { return moreLabel_; }
    [[nodiscard]] const std::shared_ptr<ui::ActivityIndicatorView>& busyIndicator() const {
        return busyIndicator_;
    }

    [[nodiscard]] device::Coordinate2D currentLocationCoordinate2D();
    // The ticked place's title, or "<Longitude>:<lon> <Latitude>:<lat>" (six decimals) while
    // the list is empty.
    [[nodiscard]] std::string currentLocationName();
    [[nodiscard]] std::shared_ptr<const ui::Image> currentMapScreenShot();
    void loadMorePoi();
    void setBusyIndicatorHidden(bool busy, bool hidden);
    void startStandardUpdates();
    void startTrackingLocation();
    void stopTrackingLocation();
    void appSuspend();
    void appResume();
    void configureNavigationBar();
    void loadMapViewContainer();
    void leftBarButtonItemPressed();
    void rightBarButtonItemPressed();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;

    void didUpdateLocations(device::LocationManager& manager,
                            const std::vector<device::Location>& locations) override;
    void didChangeAuthorizationStatus(device::LocationManager& manager,
                                      device::AuthorizationStatus status) override;

  private:
    void installResultHandler();
    void placeAnnotationLayer();
    [[nodiscard]] static double contentLeftBelow(const ui::ScrollView& scrollView);

    std::shared_ptr<VXLocationPickerViewControllerDataSource> dataSource_;
    // Lets the data source's result handler reach the picker only while it lives.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::shared_ptr<ui::View> mapViewContainer_;
    std::shared_ptr<ui::View> mapView_;
    std::shared_ptr<ui::View> annotationLayer_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<device::LocationManager> locationManager_;
    std::vector<VXLocationPickerPoi> pois_;
    int currentSelectedPoi_ = 0;
    std::shared_ptr<ui::View> tableViewFooterView_;
    std::shared_ptr<ui::Label> moreLabel_;
    std::shared_ptr<ui::ActivityIndicatorView> busyIndicator_;
};
