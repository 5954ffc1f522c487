#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/LocationManager.h"
#include "platform/device/MapAnnotation.h"
#include "platform/device/MapGeometry.h"
#include "platform/ui/View.h"

namespace base {
class DelayedCall;
}

namespace device {

class MapView;

// Every method is optional. Calls come on the main thread; region changes are told after the
// change (a moment later, or when its animation ends), never from inside the call that made it.
class MapViewDelegate {
  public:
    virtual ~MapViewDelegate() = default;
    virtual void mapViewRegionWillChangeAnimated(MapView& mapView, bool animated) {}
    virtual void mapViewRegionDidChangeAnimated(MapView& mapView, bool animated) {}
    // Each fix while the map shows the user's location, in the map's datum.
    virtual void mapViewDidUpdateUserLocation(MapView& mapView, const UserLocation& userLocation) {}
    virtual void mapViewDidFailToLocateUserWithError(MapView& mapView, const LocationError& error) {}
    // nullptr: the map's standard pin, which may show a callout.
    virtual std::shared_ptr<AnnotationView> mapViewViewForAnnotation(
        MapView& mapView, const std::shared_ptr<Annotation>& annotation) {
        return nullptr;
    }
    virtual void mapViewDidAddAnnotationViews(MapView& mapView,
                                              const std::vector<std::shared_ptr<AnnotationView>>& views) {}
    virtual void mapViewDidSelectAnnotationView(MapView& mapView, AnnotationView& view) {}
    virtual void mapViewDidDeselectAnnotationView(MapView& mapView, AnnotationView& view) {}
    // A finger moved on the map (it pans the map as well).
    virtual void mapViewTouchesMoved(MapView& mapView, const ui::Touches& touches) {}
};

// A map without tiles: a grid of the map's datum drawn to scale, the annotations' pins and
// the user's dot. The region is a centre and a span in degrees of GCJ-02 (WGS-84 outside
// China), drawn as a plain projection around the centre with equal metres per point both
// ways. A finger pans it. Showing the user's location runs a location manager of the map's
// own while the map is in a window.
class MapView : public ui::View {
  public:
    // How long an animated region change takes, in seconds of the clock.
    static constexpr double kAnimationDuration = 0.3;

    explicit MapView(ui::Rect frame = {});
    ~MapView() override;
    std::string className() const override { return "MapView"; }

    // Held weakly.
    void setDelegate(std::weak_ptr<MapViewDelegate> delegate) { delegate_ = std::move(delegate); }
    [[nodiscard]] std::shared_ptr<MapViewDelegate> delegate() const { return delegate_.lock(); }

    // --- Region. The region set is first fitted to the view's shape.
    [[nodiscard]] CoordinateRegion region() const { return region_; }
    void setRegion(const CoordinateRegion& region, bool animated);
    // The region as the map would show it: the span widened in one direction so that both
    // directions have the same metres per point. A view without size leaves it unchanged.
    [[nodiscard]] CoordinateRegion regionThatFits(const CoordinateRegion& region) const;
    [[nodiscard]] Coordinate2D centerCoordinate() const { return region_.center; }
    void setCenterCoordinate(Coordinate2D center, bool animated);
    // Metres on the ground per point of the view, at the centre.
    [[nodiscard]] double metresPerPoint() const;

    // --- Points and coordinates (view is nullptr: the window).
    [[nodiscard]] ui::Point convertCoordinateToPoint(Coordinate2D coordinate, const ui::View* view) const;
    [[nodiscard]] Coordinate2D convertPointToCoordinate(ui::Point point, const ui::View* view) const;

    // --- The user's location.
    [[nodiscard]] bool showsUserLocation() const { return showsUserLocation_; }
    void setShowsUserLocation(bool shows);
    [[nodiscard]] const std::shared_ptr<UserLocation>& userLocation() const { return userLocation_; }
    [[nodiscard]] bool isUserLocationVisible() const;
    bool showsScale = false;

    // --- Annotations, in the order added.
    void addAnnotation(const std::shared_ptr<Annotation>& annotation);
    void addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations);
    void removeAnnotation(const std::shared_ptr<Annotation>& annotation);
    void removeAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations);
    [[nodiscard]] const std::vector<std::shared_ptr<Annotation>>& annotations() const { return annotations_; }
    // A view of a removed annotation with that reuse identifier, taken out of the pool; or
    // nullptr when none waits.
    [[nodiscard]] std::shared_ptr<AnnotationView> dequeueReusableAnnotationViewWithIdentifier(
        const std::string& identifier);
    // The view drawing the annotation, or nullptr.
    [[nodiscard]] std::shared_ptr<AnnotationView> viewForAnnotation(const Annotation* annotation) const;
    // One annotation is selected at a time.
    void selectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated);
    void deselectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated);
    [[nodiscard]] std::vector<std::shared_ptr<Annotation>> selectedAnnotations() const;

    // --- View.
    void setFrame(const ui::Rect& frame) override;
    void layoutSubviews() override;
    void draw(ui::Canvas& canvas, const ui::Rect& rect) const override;
    void didMoveToWindow() override;
    void touchesBegan(const ui::Touches& touches) override;
    void touchesMoved(const ui::Touches& touches) override;
    void touchesEnded(const ui::Touches& touches) override;
    void touchesCancelled(const ui::Touches& touches) override;

  private:
    class Locator;
    void changeRegion(const CoordinateRegion& region, bool animated);
    void scheduleDidChange(bool animated);
    void placeAnnotationViews();
    void place(AnnotationView& view) const;
    void updateLocating();
    void userLocationArrived(const Location& wgsFix);
    void userLocationFailed(const LocationError& error);
    void endPan();
    void drawGrid(ui::Canvas& canvas) const;
    void drawScale(ui::Canvas& canvas) const;

    std::weak_ptr<MapViewDelegate> delegate_;
    CoordinateRegion region_;
    std::shared_ptr<base::DelayedCall> pendingDidChange_;
    std::vector<std::shared_ptr<Annotation>> annotations_;
    std::map<const Annotation*, std::shared_ptr<AnnotationView>> views_;
    std::multimap<std::string, std::shared_ptr<AnnotationView>> reusableViews_;
    std::shared_ptr<Annotation> selected_;
    bool showsUserLocation_ = false;
    std::shared_ptr<UserLocation> userLocation_;
    std::shared_ptr<UserLocationView> userLocationView_;
    std::shared_ptr<Locator> locator_;
    std::shared_ptr<LocationManager> locationManager_;
    std::optional<ui::Point> panFrom_;
    bool panned_ = false;
};

}  // namespace device
