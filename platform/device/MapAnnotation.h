#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/device/Location.h"
#include "platform/ui/View.h"

namespace ui {
class Label;
}

namespace device {

// Something placed on a map at a coordinate of the map's datum (GCJ-02 in China).
class Annotation {
  public:
    virtual ~Annotation() = default;
    [[nodiscard]] virtual Coordinate2D coordinate() const = 0;
    [[nodiscard]] virtual std::string title() const { return {}; }
    [[nodiscard]] virtual std::string subtitle() const { return {}; }
};

// A plain annotation whose coordinate and texts the owner sets.
class PointAnnotation : public Annotation {
  public:
    [[nodiscard]] Coordinate2D coordinate() const override { return coordinate_; }
    void setCoordinate(Coordinate2D coordinate) { coordinate_ = coordinate; }
    [[nodiscard]] std::string title() const override { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    [[nodiscard]] std::string subtitle() const override { return subtitle_; }
    void setSubtitle(std::string subtitle) { subtitle_ = std::move(subtitle); }

  private:
    Coordinate2D coordinate_;
    std::string title_;
    std::string subtitle_;
};

// The device's own position as the map shows it: the receiver's WGS-84 fix moved into the
// map's datum. No location until the first fix.
class UserLocation : public Annotation {
  public:
    static constexpr const char* kTitle = "我的位置";

    [[nodiscard]] Coordinate2D coordinate() const override;
    [[nodiscard]] std::string title() const override { return kTitle; }
    // The fix with its coordinate in the map's datum.
    [[nodiscard]] const std::optional<Location>& location() const { return location_; }
    [[nodiscard]] bool isUpdating() const { return updating_; }

  private:
    friend class MapView;
    std::optional<Location> location_;
    bool updating_ = false;
};

// How an annotation is drawn: a view whose centre (plus centerOffset) sits on the annotation's
// point. When selected and allowed to, it shows a callout above it with the annotation's
// title and subtitle. A view with a reuse identifier goes back to its map's pool when its
// annotation is removed, for the map's delegate to take out again for another annotation.
class AnnotationView : public ui::View {
  public:
    AnnotationView(std::shared_ptr<Annotation> annotation, ui::Size size, std::string reuseIdentifier = {});
    std::string className() const override { return "AnnotationView"; }

    [[nodiscard]] const std::shared_ptr<Annotation>& annotation() const { return annotation_; }
    // A new annotation lets the old one's selection and callout go.
    void setAnnotation(std::shared_ptr<Annotation> annotation);
    [[nodiscard]] const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    [[nodiscard]] bool canShowCallout() const { return canShowCallout_; }
    void setCanShowCallout(bool canShow);
    [[nodiscard]] bool isSelected() const { return selected_; }
    void setSelected(bool selected, bool animated = false);
    [[nodiscard]] ui::Point centerOffset() const { return centerOffset_; }
    void setCenterOffset(ui::Point offset) { centerOffset_ = offset; }
    // The callout while it shows, else nullptr.
    [[nodiscard]] std::shared_ptr<ui::View> calloutView() const { return callout_; }

    bool pointInside(ui::Point point) const override;

  private:
    void updateCallout();

    std::shared_ptr<Annotation> annotation_;
    std::string reuseIdentifier_;
    std::shared_ptr<ui::View> callout_;
    ui::Point centerOffset_;
    bool canShowCallout_ = false;
    bool selected_ = false;
};

enum class PinAnnotationColor { Red, Green, Purple };

// The standard pin: a round head on a needle whose tip marks the point.
class PinAnnotationView : public AnnotationView {
  public:
    explicit PinAnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier = {});
    std::string className() const override { return "PinAnnotationView"; }

    [[nodiscard]] PinAnnotationColor pinColor() const { return pinColor_; }
    void setPinColor(PinAnnotationColor color) { pinColor_ = color; }
    bool animatesDrop = false;

    void draw(ui::Canvas& canvas, const ui::Rect& rect) const override;

  private:
    PinAnnotationColor pinColor_ = PinAnnotationColor::Red;
};

// The blue dot of the user's position.
class UserLocationView : public AnnotationView {
  public:
    explicit UserLocationView(std::shared_ptr<UserLocation> userLocation);
    std::string className() const override { return "UserLocationView"; }
    void draw(ui::Canvas& canvas, const ui::Rect& rect) const override;
};

}  // namespace device
