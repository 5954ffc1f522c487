/*
 * Supplies a location picker with a map, a pin and the places around the map's centre. The map
 * reports through delegate calls: user fixes move it for a limited time, and region changes start
 * a reverse geocoding whose places go to completion_. Objects come from make(), because the
 * delegate link and the weak pointers in the searches need a shared owner.
 */
#include "im/kit/conversation/VXLocationPickerMKMapViewDataSource.h"

#include <algorithm>
#include <cmath>

#include "im/kit/core/VXKitUtility.h"
#include "platform/base/Clock.h"
#include "platform/device/ChinaDatum.h"
#include "platform/device/Geocoder.h"
#include "platform/device/MapAnnotation.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Render.h"
#include "platform/ui/Screen.h"

std::shared_ptr<VXLocationPickerMKMapViewDataSource> VXLocationPickerMKMapViewDataSource::make() {
    auto source = std::make_shared<VXLocationPickerMKMapViewDataSource>(Key{});
    // Set here and not in the constructor, where no shared pointer to the object exists yet.
    source->mapView_->setDelegate(std::static_pointer_cast<device::MapViewDelegate>(source));
    return source;
}

VXLocationPickerMKMapViewDataSource::VXLocationPickerMKMapViewDataSource(Key)
    : mapView_(std::make_shared<device::MapView>(ui::Rect::make(0, 0, kMapSize, kMapSize))),
      annotationLayer_(std::make_shared<ui::ImageView>(VXKitImage("map_annotation"))) {
    mapView_->setShowsUserLocation(true);
    annotationLayer_->setFrame(ui::Rect::make(0, 0, kAnnotationSize, kAnnotationSize));
}

VXLocationPickerMKMapViewDataSource::~VXLocationPickerMKMapViewDataSource() = default;

std::shared_ptr<ui::View> VXLocationPickerMKMapViewDataSource::mapView() {
    return mapView_;
}

std::shared_ptr<ui::View> VXLocationPickerMKMapViewDataSource::annotationLayer() {
    return annotationLayer_;
}

std::optional<std::string> VXLocationPickerMKMapViewDataSource::titleOfPlaceMark(
    const VXLocationPickerPoi& place) {
    // The pointer form of any_cast gives null instead of throwing, so an empty place or one of
    // another type simply has no title.
    if (const auto* mark = std::any_cast<device::Placemark>(&place)) return mark->name;
    return std::nullopt;
}

device::Coordinate2D VXLocationPickerMKMapViewDataSource::locationCoordinate2DOfPlaceMark(
    const VXLocationPickerPoi& place) {
    // A place that holds no Placemark gives a default coordinate, which the caller can't tell
    // apart by type.
    if (const auto* mark = std::any_cast<device::Placemark>(&place)) return mark->location.coordinate;
    return {};
}

void VXLocationPickerMKMapViewDataSource::setMapViewCenter(device::Coordinate2D center, bool animated) {
    mapView_->setCenterCoordinate(center, animated);
}

void VXLocationPickerMKMapViewDataSource::setMapViewCoordinateRegion(const device::CoordinateRegion& region,
                                                                     bool animated) {
    mapView_->setRegion(region, animated);
}

device::Coordinate2D VXLocationPickerMKMapViewDataSource::mapViewCenter() {
    return mapView_->centerCoordinate();
}

std::shared_ptr<const ui::Image> VXLocationPickerMKMapViewDataSource::mapViewScreenShot() {
    const ui::Rect bounds = mapView_->bounds();
    // The pin goes on a clear sheet of the map's size drawn over it: its tip on the centre.
    auto sheet = std::make_shared<ui::View>(ui::Rect::make(0, 0, bounds.width(), bounds.height()));
    // Any opaque background would hide the map drawn beneath the sheet.
    sheet->setBackgroundColor(ui::Color::clear());
    // The shot gets a pin of its own size, and annotationLayer_ stays untouched wherever the
    // picker has placed it.
    auto pin = std::make_shared<ui::ImageView>(VXKitImage("map_annotation"));
    pin->setFrame(ui::Rect::make(bounds.width() / 2 - kScreenShotPinSize / 2,
                                 bounds.height() / 2 - kScreenShotPinSize, kScreenShotPinSize,
                                 kScreenShotPinSize));
    sheet->addSubview(pin);
    auto picture = ui::renderToImage(std::vector<const ui::View*>{mapView_.get(), sheet.get()},
                                     ui::Screen::main().scale());
    // A failed rendering is passed on as null, so callers have to test the result.
    return picture ? picture->withScale(1) : nullptr;
}

void VXLocationPickerMKMapViewDataSource::followUserLocation(device::Coordinate2D coordinate) {
    // West of Greenwich longitudes are negative: only a longitude close to 0 either way (the
    // map's "no fix yet") or an invalid coordinate counts as none.
    if (!coordinate.isValid() || std::fabs(coordinate.longitude) < kMinUsableLongitude) return;
    const double now = base::Clock::uptime();
    // The first usable fix opens the follow window; fixes rejected above don't. Once
    // kFollowSeconds have passed, further fixes leave the map where it is, so they can't pull it
    // away from a spot the user moved to.
    if (!firstTimeLocationChanged_) firstTimeLocationChanged_ = now;
    if (now - *firstTimeLocationChanged_ > kFollowSeconds) return;
    const ui::Rect frame = mapView_->frame();
    // Fits the second span to the map's shape: a 300 x 400 map gives 0.75 of kUserSpanDegrees. A
    // map without height uses 1 to avoid dividing by zero.
    const double aspect = frame.height() > 0 ? frame.width() / frame.height() : 1;
    mapView_->setRegion({coordinate, {kUserSpanDegrees, kUserSpanDegrees * aspect}}, false);
}

void VXLocationPickerMKMapViewDataSource::mapViewDidUpdateUserLocation(
    device::MapView&, const device::UserLocation& userLocation) {
    // An update without a fix is ignored.
    if (const auto& fix = userLocation.location()) followUserLocation(fix->coordinate);
}

void VXLocationPickerMKMapViewDataSource::mapViewRegionDidChangeAnimated(device::MapView& mapView, bool) {
    device::Location centre;
    centre.coordinate = mapView.centerCoordinate();
    // Measured from the last searched centre, not the last reported one, so small drags add up.
    // Two moves of 0.6 times the limit in one direction skip the first search and run the second.
    if (lastPoiLocation_ && lastPoiLocation_->distanceFromLocation(centre) < kMinSearchMoveMetres) return;
    // Stored before any answer, so a search that fails isn't repeated until the map has moved far
    // enough.
    lastPoiLocation_ = centre;
    // Each search has a geocoder of its own, kept until it answered (answers are never
    // cancelled: a later one replaces the list again); none reaches a data source that is gone.
    std::erase_if(searches_, [](const std::unique_ptr<device::Geocoder>& g) { return !g->isGeocoding(); });
    // The reference is to the geocoder itself, not to its slot in searches_, so it doesn't depend
    // on where the list keeps its pointers.
    auto& geocoder = *searches_.emplace_back(std::make_unique<device::Geocoder>());
    ++searchCount_;
    // The map's points are in its datum; the places are known by the receiver's coordinates.
    device::Location place;
    // Only the search uses the converted point; lastPoiLocation_ stays in the map's datum, so the
    // distance check compares like with like.
    place.coordinate = device::ChinaDatum::gcjToWgs(centre.coordinate);
    std::weak_ptr<VXLocationPickerMKMapViewDataSource> weak = weak_from_this();
    geocoder.reverseGeocodeLocation(place, [weak](const std::vector<device::Placemark>& placemarks,
                                                  const std::optional<device::GeocodeError>&) {
        auto self = weak.lock();
        // An error is not looked at separately: without placemarks the handler isn't called, and
        // the list it received before stays.
        if (!self || placemarks.empty() || !self->completion_) return;
        // Wraps each Placemark as a general place, the form that titleOfPlaceMark and
        // locationCoordinate2DOfPlaceMark unpack again.
        std::vector<VXLocationPickerPoi> pois(placemarks.begin(), placemarks.end());
        self->completion_(pois, true, false, std::nullopt);
    });
}
