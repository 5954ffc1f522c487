#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "im/kit/conversation/VXLocationPickerViewController.h"
#include "platform/device/Location.h"
#include "platform/device/MapView.h"

namespace device {
class Geocoder;
}
namespace ui {
class ImageView;
}

// The location picker's map and places on the platform's map, location and geocoding
// services. The map follows the user's first fixes for kFollowSeconds, then stays where the
// user puts it; every stop of the map kMinSearchMoveMetres or more from the last search
// reverse-geocodes its centre, and the placemarks found (device::Placemark values) replace the
// picker's list. It offers no further pages. Make it with make(); main thread only.
class VXLocationPickerMKMapViewDataSource
    : public VXLocationPickerViewControllerDataSource,
      public device::MapViewDelegate,
      public std::enable_shared_from_this<VXLocationPickerMKMapViewDataSource> {
  public:
    static constexpr double kMapSize = 100;
    static constexpr double kAnnotationSize = 35;
    // The pin drawn into the map's picture.
    static constexpr double kScreenShotPinSize = 32;
    static constexpr double kFollowSeconds = 1.5;
    static constexpr double kMinSearchMoveMetres = 5;
    static constexpr double kUserSpanDegrees = 0.01;
    // Longitudes closer to 0 than this are taken for no fix yet.
    static constexpr double kMinUsableLongitude = 0.000001;

    static std::shared_ptr<VXLocationPickerMKMapViewDataSource> make();
    struct Key {};
    explicit VXLocationPickerMKMapViewDataSource(Key);
    ~VXLocationPickerMKMapViewDataSource() override;

    std::shared_ptr<ui::View> mapView() override;
    std::shared_ptr<ui::View> annotationLayer() override;
    // A device::Placemark's name; nullopt for anything else.
    std::optional<std::string> titleOfPlaceMark(const VXLocationPickerPoi& place) override;
    device::Coordinate2D locationCoordinate2DOfPlaceMark(const VXLocationPickerPoi& place) override;
    void setMapViewCenter(device::Coordinate2D center, bool animated) override;
    void setMapViewCoordinateRegion(const device::CoordinateRegion& region, bool animated) override;
    void userSelectPlaceMark(const VXLocationPickerPoi&) override {}
    device::Coordinate2D mapViewCenter() override;
    void setOnPoiSearchResult(VXLocationPickerPoiSearchResult completion) override {
        completion_ = std::move(completion);
    }
    void beginFetchPoisOfCurrentLocation() override {}
    // The map as it shows, upright, at the screen's scale, with the pin (kScreenShotPinSize)
    // standing on its centre; an image of scale 1 whose pixels are the map's size in pixels.
    std::shared_ptr<const ui::Image> mapViewScreenShot() override;

    // A user location of the map: while within kFollowSeconds of the first usable one, the map
    // centres on it. Invalid coordinates and longitudes within kMinUsableLongitude of 0 count
    // as none.
    void followUserLocation(device::Coordinate2D coordinate);
    void mapViewDidUpdateUserLocation(device::MapView& mapView,
                                      const device::UserLocation& userLocation) override;
    void mapViewRegionDidChangeAnimated(device::MapView& mapView, bool animated) override;

    [[nodiscard]] const std::shared_ptr<device::MapView>& map() const { return mapView_; }
    [[nodiscard]] std::optional<double> firstTimeLocationChanged() const { return firstTimeLocationChanged_; }
    [[nodiscard]] const std::optional<device::Location>& lastPoiLocation() const { return lastPoiLocation_; }
    // Reverse-geocoding requests started so far.
    [[nodiscard]] int searchCount() const { return searchCount_; }

  private:
    std::shared_ptr<device::MapView> mapView_;
    std::shared_ptr<ui::ImageView> annotationLayer_;
    VXLocationPickerPoiSearchResult completion_;
    std::optional<double> firstTimeLocationChanged_;  // the clock's uptime
    std::optional<device::Location> lastPoiLocation_;
    int searchCount_ = 0;
    std::vector<std::unique_ptr<device::Geocoder>> searches_;
};
