#pragma once

#include <memory>
#include <string>

#include "im/kit/core/VXBaseViewController.h"
#include "platform/device/Location.h"
#include "platform/device/MapAnnotation.h"
#include "platform/device/MapView.h"

// The pin of the location viewer: the shared place and its name as the callout's title.
class VXLocationViewControllerAnnotation : public device::Annotation {
  public:
    VXLocationViewControllerAnnotation(device::Coordinate2D location, std::string locationName)
        : coordinate_(location), title_(std::move(locationName)) {}

    [[nodiscard]] device::Coordinate2D coordinate() const override { return coordinate_; }
    void setCoordinate(device::Coordinate2D coordinate) { coordinate_ = coordinate; }
    [[nodiscard]] std::string title() const override { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    [[nodiscard]] std::string subtitle() const override { return subTitle; }

    std::string subTitle;  // never set by the kit

  private:
    device::Coordinate2D coordinate_;
    std::string title_;
};

// A location message opened full screen: a map centred on the place with one green pin whose
// callout shows the name, and a back button that dismisses the screen. The presenter sets
// location and locationName before the view loads and presents it in a navigation controller.
class VXLocationViewController : public VXBaseViewController, public device::MapViewDelegate {
  public:
    static constexpr const char* kPinReuseIdentifier = "PinAnnotationIdentifier";
    // Logged when the place lies outside ±90° latitude or ±180° longitude, or is not a number.
    static constexpr const char* kInvalidLocationLog = "经纬度无效！！！";
    // Degrees of latitude and longitude the map shows around the place.
    static constexpr double kSpanDegrees = 0.01;

    std::string className() const override { return "VXLocationViewController"; }

    device::Coordinate2D location;
    std::string locationName;
    [[nodiscard]] const std::shared_ptr<device::MapView>& mapView() const { return mapView_; }
    [[nodiscard]] const std::shared_ptr<VXLocationViewControllerAnnotation>& annotation() const {
        return annotation_;
    }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void configureNavigationBar();
    void leftBarButtonItemPressed();

    std::shared_ptr<device::AnnotationView> mapViewViewForAnnotation(
        device::MapView& mapView, const std::shared_ptr<device::Annotation>& annotation) override;

  private:
    std::shared_ptr<device::MapView> mapView_;
    std::shared_ptr<VXLocationViewControllerAnnotation> annotation_;
};
