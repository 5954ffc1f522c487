/*
 * Draws a map's pins and the user's dot, and builds the callout of a selected annotation. A change
 * of annotation, selection or callout permission ends in updateCallout, which alone creates and
 * removes the bubble. The views know nothing of the map's region: they draw within their own
 * bounds, and the map sets their centres. The callout is a subview standing above those bounds,
 * which hit testing has to allow for.
 */
#include "platform/device/MapAnnotation.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace device {
namespace {

constexpr double kCalloutHeight = 36;
constexpr double kCalloutPadding = 10;
constexpr double kCalloutMaxWidth = 260;

ui::Color colorOf(PinAnnotationColor color) {
    switch (color) {
        case PinAnnotationColor::Green:
            return ui::Color::rgb255(76, 175, 80);
        case PinAnnotationColor::Purple:
            return ui::Color::rgb255(142, 68, 173);
        case PinAnnotationColor::Red:
            break;
    }
    // Red leaves the switch to land here, as would a value outside the enumerators, so that every
    // path returns a colour.
    return ui::Color::rgb255(229, 57, 53);
}

}  // namespace

// Before the first fix this is a default coordinate, not a place; location() tells the two apart.
Coordinate2D UserLocation::coordinate() const {
    return location_ ? location_->coordinate : Coordinate2D{};
}

AnnotationView::AnnotationView(std::shared_ptr<Annotation> annotation, ui::Size size, std::string reuseIdentifier)
    : ui::View(ui::Rect{{0, 0}, size}), annotation_(std::move(annotation)), reuseIdentifier_(std::move(reuseIdentifier)) {}

void AnnotationView::setAnnotation(std::shared_ptr<Annotation> annotation) {
    // Setting the same annotation again keeps its selection and callout. MapView::addAnnotations
    // relies on this call being harmless for a view already built with its annotation.
    if (annotation == annotation_) return;
    annotation_ = std::move(annotation);
    selected_ = false;
    // With the selection cleared this takes the removal path, so the old annotation's texts cannot
    // stay on a reused view.
    updateCallout();
}

void AnnotationView::setCanShowCallout(bool canShow) {
    canShowCallout_ = canShow;
    updateCallout();
}

void AnnotationView::setSelected(bool selected, bool animated) {
    (void)animated;  // the callout appears at once
    selected_ = selected;
    updateCallout();
}

bool AnnotationView::pointInside(ui::Point point) const {
    if (ui::View::pointInside(point)) return true;
    // The callout's frame is in this view's coordinates with a negative y, so the test of the
    // bounds alone would miss touches on it.
    return callout_ && callout_->frame().contains(point);
}

void AnnotationView::updateCallout() {
    const bool show = selected_ && canShowCallout_ && annotation_ && !annotation_->title().empty();
    if (!show) {
        if (callout_) callout_->removeFromSuperview();
        callout_.reset();
        return;
    }
    // The texts are read when the callout is built; one already showing keeps those it has.
    if (callout_) return;
    std::string text = annotation_->title();
    if (!annotation_->subtitle().empty()) text += "\n" + annotation_->subtitle();
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(ui::Font::systemFont(14));
    label->setNumberOfLines(2);
    label->setTextAlignment(ui::TextAlignment::Center);
    const ui::Size fits = label->sizeThatFits({kCalloutMaxWidth - 2 * kCalloutPadding, kCalloutHeight});
    // A fitted width of 100 gives a bubble of 120, and 240 reaches the cap of 260. A fitted height
    // of 20 stays at the minimum of 36, while 34 gives 46.
    const double width = std::min(fits.width + 2 * kCalloutPadding, kCalloutMaxWidth);
    const double height = std::max(kCalloutHeight, fits.height + 12);
    // Centred over the view's top edge, standing on it.
    callout_ = std::make_shared<ui::View>(
        ui::Rect::make((bounds().width() - width) / 2, -height - 4, width, height));
    callout_->setBackgroundColor(ui::Color::white());
    callout_->layer().cornerRadius = 8;
    callout_->layer().borderWidth = 0.5;
    callout_->layer().borderColor = ui::Color::lightGray();
    label->setFrame(ui::Rect::make(kCalloutPadding, 0, width - 2 * kCalloutPadding, height));
    callout_->addSubview(label);
    addSubview(callout_);
}

PinAnnotationView::PinAnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier)
    : AnnotationView(std::move(annotation), {20, 36}, std::move(reuseIdentifier)) {
    // The needle's tip, at the bottom centre, marks the point.
    setCenterOffset({0, -18});
    // The base class starts with callouts off; pins turn them on. The offset of -18 above is half
    // the height of 36.
    setCanShowCallout(true);
}

void PinAnnotationView::draw(ui::Canvas& canvas, const ui::Rect& rect) const {
    (void)rect;
    const ui::Rect b = bounds();
    const ui::Color color = colorOf(pinColor_);
    // The needle goes first and starts at 14, inside the head that ends at 16, so the head covers
    // the join.
    canvas.drawLine({b.midX(), 14}, {b.midX(), b.maxY()}, ui::Color::darkGray(), 2);
    canvas.fillEllipse(ui::Rect::make(b.midX() - 8, 0, 16, 16), color);
    canvas.strokeEllipse(ui::Rect::make(b.midX() - 8, 0, 16, 16), ui::Color::white(0.2, 0.6), 1);
    canvas.fillEllipse(ui::Rect::make(b.midX() - 5, 3, 5, 5), ui::Color::white(1, 0.7));
}

UserLocationView::UserLocationView(std::shared_ptr<UserLocation> userLocation)
    : AnnotationView(std::move(userLocation), {22, 22}) {}

void UserLocationView::draw(ui::Canvas& canvas, const ui::Rect& rect) const {
    (void)rect;
    const ui::Rect b = bounds();
    canvas.fillEllipse(b, ui::Color::rgb255(0, 122, 255, 0.18));
    // The insets of 4 and 6 turn the 22 point halo into a white disc of 14 and a blue one of 10,
    // leaving a white ring 2 points wide.
    canvas.fillEllipse(b.insetBy(4, 4), ui::Color::white());
    canvas.fillEllipse(b.insetBy(6, 6), ui::Color::rgb255(0, 122, 255));
}

}  // namespace device
