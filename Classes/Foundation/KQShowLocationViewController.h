#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQLocationConverter.h"
#include "platform/device/Geocoder.h"
#include "platform/ui/ViewController.h"

namespace device {
class MapView;
}
namespace ui {
class Button;
class TextView;
}  // namespace ui

// One address on a map: a pin at the opener's coordinate (BD-09, as the backend stores it),
// or, without one, at the place the address text geocodes to. The directions button hands the
// place to the maps app. The opener sets the texts and the coordinate before pushing it. Open
// to visitors.
class KQShowLocationViewController : public ui::ViewController, public KQAllowGuestAccess {
  public:
    static constexpr const char* kNibName = "KQShowLocationViewController";
    static constexpr const char* kTitle = "查看位置";
    static constexpr const char* kPageName = "查看位置与坐标页";
    static constexpr const char* kAccuracyNote = "(地图上的坐标准确性由此地址的详细程度决定!)";
    static constexpr const char* kDirectionsTitle = "到这里去";

    std::string className() const override { return "KQShowLocationViewController"; }

    [[nodiscard]] std::shared_ptr<device::MapView> mapView() const { return mapView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextView> textView() const { return textView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> directionsButton() const { return directionsButton_.lock(); }

    // BD-09; (0, 0) means none.
    [[nodiscard]] KQLocationConverter::Coordinate userCoordinate() const { return userCoordinate_; }
    void setUserCoordinate(KQLocationConverter::Coordinate coordinate) { userCoordinate_ = coordinate; }
    [[nodiscard]] const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    [[nodiscard]] const std::string& pointTitle() const { return pointTitle_; }
    void setPointTitle(std::string title) { pointTitle_ = std::move(title); }
    // Empty until geocoding succeeds.
    [[nodiscard]] const std::optional<device::Placemark>& userPlacemark() const { return userPlacemark_; }

    // Places the pin; a coordinate that is not GCJ-02 is taken as BD-09 and converted.
    void setUserPointWithCoordinate(KQLocationConverter::Coordinate coordinate, bool isGCJ02);
    void reverseGeocodeUserLocation();
    void geocodeUserLocation();
    void openMapApp(ui::Button& sender);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

  private:
    std::weak_ptr<device::MapView> mapView_;
    std::weak_ptr<ui::TextView> textView_;
    std::weak_ptr<ui::Button> directionsButton_;
    KQLocationConverter::Coordinate userCoordinate_;
    std::string text_;
    std::string pointTitle_;
    std::optional<device::Placemark> userPlacemark_;
    device::Geocoder geocoder_;
};
