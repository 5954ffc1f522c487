/*
 * Shows one place on a map with its address below and hands it to the maps app for directions. A
 * stored point is pinned at once and looked up in reverse for its address; without one, the
 * address text is geocoded and the pin follows with the answer. Both lookups fill the same
 * placemark, which the directions button prefers over the raw point. Coordinates change system on
 * the way: stored points are BD-09, the map is given GCJ-02 and the reverse lookup WGS.
 */
#include "Classes/Foundation/KQShowLocationViewController.h"

#include "Classes/Foundation/KQMapScreens.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/device/MapItem.h"
#include "platform/device/MapView.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"

namespace {

constexpr double kTextHeight = 96;
constexpr double kButtonHeight = 44;

}  // namespace

std::optional<std::string> KQShowLocationViewController::pageName() const {
    return kPageName;
}

void KQShowLocationViewController::loadView() {
    auto root = KQMapScreens::rootView();
    const ui::Rect b = root->bounds();
    // The map gets what the two fixed rows leave: with a root 568 high it takes 428, the text runs
    // from 428 to 524 and the button from 524 to 568.
    const double mapHeight = b.height() - kTextHeight - kButtonHeight;

    auto map = std::make_shared<device::MapView>(ui::Rect::make(0, 0, b.width(), mapHeight));
    map->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    map->setAccessibilityLabel("mapView");
    root->addSubview(map);
    mapView_ = map;

    auto text = std::make_shared<ui::TextView>(ui::Rect::make(8, mapHeight, b.width() - 16, kTextHeight));
    // On a resize the map absorbs the change in height, while the flexible top margin keeps the
    // text and the button at the bottom with their heights unchanged.
    text->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
    text->setEditable(false);
    text->font = ui::Font::systemFont(14);
    text->setAccessibilityLabel("textView");
    root->addSubview(text);
    textView_ = text;

    auto directions =
        std::make_shared<ui::Button>(ui::Rect::make(0, b.height() - kButtonHeight, b.width(), kButtonHeight));
    directions->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
    directions->setTitle(std::string(kDirectionsTitle));
    directions->setTitleColor(ui::Color::white());
    directions->setBackgroundColor(KQThemeColor());
    directions->setAccessibilityLabel("openMapApp");
    std::weak_ptr<ViewController> weak = weak_from_this();
    directions->addTarget(this, ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto self = std::static_pointer_cast<KQShowLocationViewController>(weak.lock()))
            self->openMapApp(static_cast<ui::Button&>(sender));
    });
    root->addSubview(directions);
    directionsButton_ = directions;
    // The members hold the three views weakly, so the root's subview list is what keeps them alive
    // after this method; the root must be handed over here.
    setView(root);
}

void KQShowLocationViewController::viewDidLoad() {
    setTitle(kTitle);
    auto map = mapView();
    map->setShowsUserLocation(true);
    map->showsScale = KQMapScreens::showsScale();
    auto text = textView();
    text->setText(text_);
    // One non-zero part is enough to count as a point: (0, 116) is used, and only (0, 0) falls
    // through to geocoding.
    if (userCoordinate_.latitude != 0 || userCoordinate_.longitude != 0) {
        setUserPointWithCoordinate(userCoordinate_, false);
        reverseGeocodeUserLocation();
        return;
    }
    geocodeUserLocation();
    // Without a stored point the pin is only as good as the address: say so under it.
    ui::AttributedString shown(text_, {.font = ui::Font::systemFont(14)});
    ui::TextAttributes grey;
    grey.font = ui::Font::systemFont(14);
    grey.foregroundColor = ui::Color::gray();
    shown.append(std::string("\n\n") + kAccuracyNote, grey);
    // Replaces the plain text set above with the address, a blank line and the grey note. text_
    // itself stays the bare address, so the note never enters the geocoding query.
    text->setAttributedText(shown);
}

void KQShowLocationViewController::setUserPointWithCoordinate(KQLocationConverter::Coordinate coordinate,
                                                              bool isGCJ02) {
    // Converting a point that is already GCJ-02 would shift the pin, so callers must pass the flag
    // that matches their source. Every call adds a pin and removes none.
    if (!isGCJ02) coordinate = KQLocationConverter::transformFromBaiduToGCJ(coordinate);
    auto map = mapView();
    if (!map) return;
    KQMapScreens::showAround(*map, coordinate);
    auto pin = std::make_shared<device::PointAnnotation>();
    pin->setCoordinate(coordinate);
    pin->setTitle(pointTitle_);
    map->addAnnotation(pin);
    map->selectAnnotation(pin, true);
}

void KQShowLocationViewController::reverseGeocodeUserLocation() {
    device::Location location;
    // Two steps, BD-09 to GCJ-02 and then to WGS. The result serves only this lookup; the pin
    // stays where the stored point put it.
    location.coordinate = KQLocationConverter::transformFromGCJToWGS(
        KQLocationConverter::transformFromBaiduToGCJ(userCoordinate_));
    std::weak_ptr<ViewController> weak = weak_from_this();
    geocoder_.reverseGeocodeLocation(
        location, [weak](const std::vector<device::Placemark>& found, const auto&) {
            auto self = std::static_pointer_cast<KQShowLocationViewController>(weak.lock());
            // Keeps the first match. When nothing is found the placemark stays empty and
            // directions fall back to the stored point.
            if (self && !found.empty()) self->userPlacemark_ = found.front();
        });
}

void KQShowLocationViewController::geocodeUserLocation() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    geocoder_.geocodeAddressString(text_, [weak](const std::vector<device::Placemark>& found, const auto&) {
        auto self = std::static_pointer_cast<KQShowLocationViewController>(weak.lock());
        if (!self || found.empty()) return;
        self->userPlacemark_ = found.front();
        // The geocoder's coordinate is passed as GCJ-02, so it is pinned without conversion. If no
        // place is found, no pin appears.
        self->setUserPointWithCoordinate(found.front().location.coordinate, true);
    });
}

void KQShowLocationViewController::openMapApp(ui::Button& sender) {
    (void)sender;
    device::Placemark destination;
    if (userPlacemark_) {
        // A copy, because the destination is moved from below and a second tap needs the placemark
        // intact.
        destination = *userPlacemark_;
    } else {
        // A place without an address, at the stored point; (0, 0) stays (0, 0).
        destination.location.coordinate = KQLocationConverter::transformFromBaiduToGCJ(userCoordinate_);
    }
    device::MapsLaunchOptions options;
    options.directionsMode = KQMapScreens::directionsMode();
    // The order matters: the route starts at the first item, the current location, and ends at the
    // second.
    device::MapsApp::openMapsWithItems(
        {device::MapItem::forCurrentLocation(), device::MapItem::withPlacemark(std::move(destination))},
        options);
}
