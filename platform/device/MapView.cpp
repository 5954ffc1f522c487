/*
 * Shows a region of the earth as a grid with annotation views, the user's dot and a scale bar, and
 * lets a finger pan it. Everything on screen is derived from region_ and the view's bounds through
 * metresPerPoint, so a change to either must be followed by placeAnnotationViews. Programmatic
 * changes pass through changeRegion and panning edits the centre directly, but both tell the
 * delegate before the change and, by way of the main queue, after it. A location manager exists
 * only while the user's position is wanted and the map is in a window.
 */
#include "platform/device/MapView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/Queue.h"
#include "platform/device/ChinaDatum.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Window.h"

namespace device {
namespace {

// As a phone's map opens before it is told where to look: the whole country.
constexpr CoordinateRegion kDefaultRegion{{35.0, 105.0}, {40.0, 60.0}};

// Grid and scale steps in metres: 1, 2, 5 times powers of ten.
double niceStep(double metres) {
    // The largest power of ten not above metres; the floor of 1 keeps the logarithm away from
    // zero. For 340 the power is 100, the factors 1 and 2 fall short, and 5 gives 500.
    const double power = std::pow(10.0, std::floor(std::log10(std::max(metres, 1.0))));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= metres) return factor * power;
    }
    return 10 * power;
}

std::string distanceText(double metres) {
    char text[32];
    // 1500 becomes "1.5 km", 2000 "2 km" and 500 "500 m", since %g drops trailing zeros.
    if (metres >= 1000)
        std::snprintf(text, sizeof text, "%g km", metres / 1000);
    else
        std::snprintf(text, sizeof text, "%g m", metres);
    return text;
}

const ui::Color kLand = ui::Color::rgb255(242, 239, 233);
const ui::Color kGridLine = ui::Color::rgb255(221, 216, 206);
const ui::Color kMajorGridLine = ui::Color::rgb255(200, 194, 182);

}  // namespace

// Hears the map's location manager; holds the map weakly, as the manager holds it.
class MapView::Locator : public LocationManagerDelegate {
  public:
    explicit Locator(MapView* map) : map_(map) {}
    void didUpdateLocations(LocationManager&, const std::vector<Location>& locations) override {
        // Only the last location of a batch is shown.
        if (map_ && !locations.empty()) map_->userLocationArrived(locations.back());
    }
    void didFailWithError(LocationManager&, const LocationError& error) override {
        if (map_) map_->userLocationFailed(error);
    }
    // The map calls this before it drops the locator or is destroyed; from then on a late report
    // finds no map and does nothing.
    void detach() { map_ = nullptr; }

  private:
    MapView* map_;
};

MapView::MapView(ui::Rect frame)
    : ui::View(frame), region_(kDefaultRegion), userLocation_(std::make_shared<UserLocation>()) {
    setClipsToBounds(true);
    setBackgroundColor(kLand);
    userLocationView_ = std::make_shared<UserLocationView>(userLocation_);
    // The dot has no place until a fix arrives; userLocationArrived uncovers it.
    userLocationView_->setHidden(true);
    userLocationView_->setUserInteractionEnabled(false);
    addSubview(userLocationView_);
    region_ = regionThatFits(region_);
}

MapView::~MapView() {
    if (pendingDidChange_) pendingDidChange_->cancel();
    // Detached before the manager stops, so nothing it still reports can reach a map that is being
    // destroyed.
    if (locator_) locator_->detach();
    if (locationManager_) locationManager_->stopUpdatingLocation();
}

// --- Region

double MapView::metresPerPoint() const {
    const ui::Size size = bounds().size;
    if (size.width <= 0 || size.height <= 0) return 0;
    return std::max(
        region_.span.latitudeDelta * kMetresPerDegreeLatitude / size.height,
        region_.span.longitudeDelta * metresPerDegreeLongitude(region_.center.latitude) / size.width);
}

CoordinateRegion MapView::regionThatFits(const CoordinateRegion& region) const {
    const ui::Size size = bounds().size;
    if (size.width <= 0 || size.height <= 0) return region;
    const double perDegreeLon = metresPerDegreeLongitude(region.center.latitude);
    // The larger scale wins, so the fitted region never cuts off any of the one asked for. At the
    // equator, 2 by 2 degrees in a view 300 wide and 600 high needs about 371 metres per point
    // vertically and 742 horizontally; 742 is taken, and the latitude span grows to 4 degrees.
    const double metres = std::max(region.span.latitudeDelta * kMetresPerDegreeLatitude / size.height,
                                   region.span.longitudeDelta * perDegreeLon / size.width);
    // A region without extent gives no scale to fit to and is returned as it is.
    if (metres <= 0) return region;
    return {region.center,
            {metres * size.height / kMetresPerDegreeLatitude, metres * size.width / perDegreeLon}};
}

void MapView::setRegion(const CoordinateRegion& region, bool animated) {
    changeRegion(regionThatFits(region), animated);
}

void MapView::setCenterCoordinate(Coordinate2D center, bool animated) {
    // The span is fitted again because the length of a degree of longitude depends on the new
    // centre's latitude, so the old span may no longer match the view's shape.
    changeRegion(regionThatFits({center, region_.span}), animated);
}

void MapView::changeRegion(const CoordinateRegion& region, bool animated) {
    // The delegate hears this while region_ still holds the old region. The views then jump to
    // their new places at once; animated only delays the closing notice and is passed on to the
    // delegate.
    if (auto delegate = delegate_.lock()) delegate->mapViewRegionWillChangeAnimated(*this, animated);
    region_ = region;
    placeAnnotationViews();
    scheduleDidChange(animated);
}

void MapView::scheduleDidChange(bool animated) {
    // A change that overtakes a running one ends it: only the last is told.
    if (pendingDidChange_) pendingDidChange_->cancel();
    // Held weakly, so a waiting notice does not keep the map alive.
    std::weak_ptr<View> weak = weak_from_this();
    pendingDidChange_ = base::mainQueue().asyncAfter(animated ? kAnimationDuration : 0, [weak, animated] {
        auto self = std::static_pointer_cast<MapView>(weak.lock());
        if (!self) return;
        // Cleared before the delegate is called: if the delegate changes the region again, that
        // change stores its own pending notice here, and clearing afterwards would lose it.
        self->pendingDidChange_.reset();
        if (auto delegate = self->delegate_.lock()) delegate->mapViewRegionDidChangeAnimated(*self, animated);
    });
}

// --- Points and coordinates

ui::Point MapView::convertCoordinateToPoint(Coordinate2D c, const ui::View* view) const {
    const ui::Rect b = bounds();
    const double perPoint = metresPerPoint();
    // The centre of the view stands for the centre of the region, and also for every coordinate
    // while the view has no area.
    ui::Point local{b.midX(), b.midY()};
    if (perPoint > 0) {
        local.x += (c.longitude - region_.center.longitude) *
                   metresPerDegreeLongitude(region_.center.latitude) / perPoint;
        // Subtracted because y grows downwards while latitude grows northwards. At 10 metres per
        // point, 0.01 degrees north is about 111 points up.
        local.y -= (c.latitude - region_.center.latitude) * kMetresPerDegreeLatitude / perPoint;
    }
    return convertPointToView(local, view);
}

Coordinate2D MapView::convertPointToCoordinate(ui::Point point, const ui::View* view) const {
    const ui::Point local = convertPointFromView(point, view);
    const ui::Rect b = bounds();
    const double perPoint = metresPerPoint();
    // The inverse of convertCoordinateToPoint, with the same scale and the same centre latitude
    // for longitudes. Without a scale every point gives the region's centre.
    return {region_.center.latitude - (local.y - b.midY()) * perPoint / kMetresPerDegreeLatitude,
            region_.center.longitude +
                (local.x - b.midX()) * perPoint / metresPerDegreeLongitude(region_.center.latitude)};
}

// --- Annotations

void MapView::addAnnotation(const std::shared_ptr<Annotation>& annotation) {
    addAnnotations({annotation});
}

void MapView::addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations) {
    std::vector<std::shared_ptr<AnnotationView>> added;
    auto delegate = delegate_.lock();
    for (const auto& annotation : annotations) {
        // views_ is filled within this loop, so an annotation listed twice in one call is also
        // added only once.
        if (!annotation || views_.count(annotation.get())) continue;
        std::shared_ptr<AnnotationView> view;
        if (delegate) view = delegate->mapViewViewForAnnotation(*this, annotation);
        if (!view) view = std::make_shared<PinAnnotationView>(annotation);
        // A view the delegate took from the pool has no annotation yet; this ties it to the one it
        // is about to show.
        view->setAnnotation(annotation);
        annotations_.push_back(annotation);
        // The key is a raw pointer; the entry in annotations_ keeps the annotation alive as long
        // as the key is in use.
        views_[annotation.get()] = view;
        // Above the user's dot, which stays at the back: a pin on the user's own place shows.
        addSubview(view);
        place(*view);
        added.push_back(view);
    }
    // Told once for the whole call, after the new views are in the hierarchy and placed.
    if (delegate && !added.empty()) delegate->mapViewDidAddAnnotationViews(*this, added);
}

void MapView::removeAnnotation(const std::shared_ptr<Annotation>& annotation) {
    removeAnnotations({annotation});
}

void MapView::removeAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations) {
    for (const auto& annotation : annotations) {
        if (!annotation) continue;
        auto it = views_.find(annotation.get());
        if (it == views_.end()) continue;
        // An owning copy, because erasing the entry below would otherwise drop the map's hold on a
        // view still needed for the pool.
        auto view = it->second;
        view->removeFromSuperview();
        views_.erase(it);
        if (!view->reuseIdentifier().empty()) {
            // Emptying the view also clears its selection and callout, so it leaves the pool
            // without traces of its last use.
            view->setAnnotation(nullptr);
            reusableViews_.emplace(view->reuseIdentifier(), view);
        }
        std::erase(annotations_, annotation);
        // Removal forgets the selection without a deselect notice to the delegate.
        if (selected_ == annotation) selected_.reset();
    }
}

std::shared_ptr<AnnotationView> MapView::dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier) {
    auto it = reusableViews_.find(identifier);
    if (it == reusableViews_.end()) return nullptr;
    auto view = it->second;
    // Taken out of the pool, so the same view cannot be handed out for two annotations.
    reusableViews_.erase(it);
    return view;
}

std::shared_ptr<AnnotationView> MapView::viewForAnnotation(const Annotation* annotation) const {
    // The dot's view is kept apart from views_ and needs its own check. Null or an annotation not
    // on the map gives nullptr.
    if (annotation == userLocation_.get()) return userLocationView_;
    auto it = views_.find(annotation);
    return it == views_.end() ? nullptr : it->second;
}

void MapView::selectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated) {
    auto view = viewForAnnotation(annotation.get());
    // Selecting the current selection again does nothing, so the delegate gets no second notice.
    if (!view || selected_ == annotation) return;
    if (selected_) deselectAnnotation(selected_, animated);
    selected_ = annotation;
    view->setSelected(true, animated);
    // In front of the other pins, which could otherwise cover the callout.
    bringSubviewToFront(view.get());
    if (auto delegate = delegate_.lock()) delegate->mapViewDidSelectAnnotationView(*this, *view);
}

void MapView::deselectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated) {
    if (!annotation || selected_ != annotation) return;
    selected_.reset();
    if (auto view = viewForAnnotation(annotation.get())) {
        view->setSelected(false, animated);
        if (auto delegate = delegate_.lock()) delegate->mapViewDidDeselectAnnotationView(*this, *view);
    }
}

std::vector<std::shared_ptr<Annotation>> MapView::selectedAnnotations() const {
    if (!selected_) return {};
    return {selected_};
}

void MapView::place(AnnotationView& view) const {
    if (!view.annotation()) return;
    // A place off the globe (or not a number) has no point on the map: its pin stays away.
    const Coordinate2D coordinate = view.annotation()->coordinate();
    // The dot is left out because its visibility depends on having a fix and is managed by the
    // locating code.
    if (&view != userLocationView_.get()) view.setHidden(!coordinate.isValid());
    if (!coordinate.isValid()) return;
    const ui::Point point = convertCoordinateToPoint(coordinate, this);
    const ui::Point offset = view.centerOffset();
    // The offset shifts the view's centre away from the point: a pin's -18 puts its bottom edge
    // there.
    view.setCenter({point.x + offset.x, point.y + offset.y});
}

void MapView::placeAnnotationViews() {
    for (auto& [annotation, view] : views_) place(*view);
    // Without a fix the dot's annotation would report a default coordinate, so it is not placed.
    if (userLocation_->location_) place(*userLocationView_);
}

// --- The user's location

void MapView::setShowsUserLocation(bool shows) {
    showsUserLocation_ = shows;
    updateLocating();
}

bool MapView::isUserLocationVisible() const {
    // Judged by the region alone, with both coordinates in the map's datum.
    return showsUserLocation_ && userLocation_->location_ && region_.contains(userLocation_->coordinate());
}

void MapView::didMoveToWindow() {
    updateLocating();
}

void MapView::updateLocating() {
    // Runs both when the switch changes and when the map enters or leaves a window. Repeating it
    // in the same state neither starts a second manager nor stops one twice.
    const bool wanted = showsUserLocation_ && window() != nullptr;
    if (wanted && !locationManager_) {
        locator_ = std::make_shared<Locator>(this);
        locationManager_ = LocationManager::create();
        // The delegate is set before updates start, so that no report goes unheard. The map's own
        // locator_ keeps it alive.
        locationManager_->setDelegate(locator_);
        locationManager_->startUpdatingLocation();
    } else if (!wanted && locationManager_) {
        locationManager_->stopUpdatingLocation();
        locationManager_.reset();
        locator_->detach();
        locator_.reset();
    }
    userLocation_->updating_ = locationManager_ != nullptr;
    // Leaving the window only stops the updates, and the last fix and the dot remain; switching
    // the feature off forgets both.
    if (!showsUserLocation_) {
        userLocation_->location_.reset();
        userLocationView_->setHidden(true);
    }
}

void MapView::userLocationArrived(const Location& wgsFix) {
    Location shown = wgsFix;
    // Only the coordinate is converted; the other values of the fix are kept. Without this the dot
    // would be offset from annotations, which use the map's datum.
    shown.coordinate = ChinaDatum::wgsToGcj(wgsFix.coordinate);
    userLocation_->location_ = shown;
    // place() never changes the dot's hidden state, so it is uncovered here.
    userLocationView_->setHidden(false);
    place(*userLocationView_);
    if (auto delegate = delegate_.lock()) delegate->mapViewDidUpdateUserLocation(*this, *userLocation_);
}

void MapView::userLocationFailed(const LocationError& error) {
    // A failure leaves the last fix and the dot as they were.
    if (auto delegate = delegate_.lock()) delegate->mapViewDidFailToLocateUserWithError(*this, error);
}

// --- View

void MapView::setFrame(const ui::Rect& frame) {
    // The base class goes first, because regionThatFits reads the new bounds.
    ui::View::setFrame(frame);
    // The same metres per point in the new shape: the region's span follows the view.
    region_ = regionThatFits(region_);
    placeAnnotationViews();
}

void MapView::layoutSubviews() {
    // Recomputes the positions from the current region; the region stays as it is and the delegate
    // hears nothing.
    placeAnnotationViews();
}

void MapView::draw(ui::Canvas& canvas, const ui::Rect& rect) const {
    (void)rect;
    drawGrid(canvas);
    if (showsScale) drawScale(canvas);
}

void MapView::drawGrid(ui::Canvas& canvas) const {
    const double perPoint = metresPerPoint();
    if (perPoint <= 0) return;
    // Lines about every 60 points, on whole multiples of the step from the datum's origin, so
    // that they move with the map.
    const double step = niceStep(perPoint * 60);
    const ui::Rect b = bounds();
    // At 10 metres per point the step is 1000 metres, the next nice value above 600, so lines lie
    // 100 points apart and about 0.009 degrees of latitude.
    const double latStep = step / kMetresPerDegreeLatitude;
    const double lonStep = step / metresPerDegreeLongitude(region_.center.latitude);
    const Coordinate2D topLeft = convertPointToCoordinate({b.minX(), b.minY()}, this);
    const Coordinate2D bottomRight = convertPointToCoordinate({b.maxX(), b.maxY()}, this);
    // Every fifth line is heavier, counted from latitude or longitude 0. The absolute value treats
    // south and west alike, and the comparison with 0.5 avoids testing a double for equality.
    auto major = [](double index) { return std::fmod(std::fabs(index), 5.0) < 0.5; };
    // Latitude falls towards the bottom of the view, so the loop runs from the bottom edge up,
    // beginning with the first whole multiple inside it.
    for (double i = std::ceil(bottomRight.latitude / latStep); i * latStep <= topLeft.latitude; ++i) {
        const double y = convertCoordinateToPoint({i * latStep, region_.center.longitude}, this).y;
        canvas.drawLine({b.minX(), y}, {b.maxX(), y}, major(i) ? kMajorGridLine : kGridLine,
                        major(i) ? 1.5 : 0.75);
    }
    // The same walk from west to east, with a step in degrees fitted to the centre's latitude.
    for (double i = std::ceil(topLeft.longitude / lonStep); i * lonStep <= bottomRight.longitude; ++i) {
        const double x = convertCoordinateToPoint({region_.center.latitude, i * lonStep}, this).x;
        canvas.drawLine({x, b.minY()}, {x, b.maxY()}, major(i) ? kMajorGridLine : kGridLine,
                        major(i) ? 1.5 : 0.75);
    }
}

void MapView::drawScale(ui::Canvas& canvas) const {
    const double perPoint = metresPerPoint();
    if (perPoint <= 0) return;
    // At 10 metres per point the wanted 800 metres round up to 1000, which gives a bar 100 points
    // long marked "1 km".
    const double metres = niceStep(perPoint * 80);
    const double length = metres / perPoint;
    const ui::Point origin{12, 14};
    const ui::Color ink = ui::Color::darkGray();
    canvas.drawLine({origin.x, origin.y + 16}, {origin.x + length, origin.y + 16}, ink, 2);
    canvas.drawLine({origin.x, origin.y + 11}, {origin.x, origin.y + 17}, ink, 1.5);
    canvas.drawLine({origin.x + length, origin.y + 11}, {origin.x + length, origin.y + 17}, ink, 1.5);
    canvas.drawText(distanceText(metres), ui::Rect::make(origin.x, origin.y - 4, std::max(length, 60.0), 14),
                    ui::Font::systemFont(10), ink);
}

// --- Panning

void MapView::touchesBegan(const ui::Touches& touches) {
    if (touches.empty()) return;
    panFrom_ = touches.front().locationInView(this);
    // Stays false until the finger moves, which is how touchesEnded tells a tap from a pan.
    panned_ = false;
}

void MapView::touchesMoved(const ui::Touches& touches) {
    if (touches.empty() || !panFrom_) return;
    const ui::Point to = touches.front().locationInView(this);
    const double perPoint = metresPerPoint();
    if (!panned_) {
        // The notice of an earlier change must not arrive in the middle of the pan; endPan
        // schedules one for the final region. This block runs on the first move only, so the
        // delegate gets one opening notice per pan.
        if (pendingDidChange_) pendingDidChange_->cancel();
        pendingDidChange_.reset();
        if (auto delegate = delegate_.lock()) delegate->mapViewRegionWillChangeAnimated(*this, false);
    }
    panned_ = true;
    // The ground under the finger follows it.
    region_.center.latitude += (to.y - panFrom_->y) * perPoint / kMetresPerDegreeLatitude;
    // Dragging 20 points to the right at 10 metres per point moves the centre 200 metres west. The
    // span is left alone.
    region_.center.longitude -=
        (to.x - panFrom_->x) * perPoint / metresPerDegreeLongitude(region_.center.latitude);
    // Each move is measured from the previous one, so the steps add up without counting any
    // distance twice.
    panFrom_ = to;
    placeAnnotationViews();
    if (auto delegate = delegate_.lock()) delegate->mapViewTouchesMoved(*this, touches);
}

void MapView::touchesEnded(const ui::Touches& touches) {
    if (!panned_ && !touches.empty()) {
        // A tap: on a pin selects it, elsewhere lets the selection go.
        auto view = std::dynamic_pointer_cast<AnnotationView>(touches.front().view.lock());
        // A tap on the user's dot counts as a tap elsewhere.
        if (view && view->annotation() && view.get() != userLocationView_.get())
            selectAnnotation(view->annotation(), true);
        else if (selected_)
            deselectAnnotation(selected_, true);
    }
    endPan();
}

void MapView::touchesCancelled(const ui::Touches& touches) {
    (void)touches;
    // A cancelled touch selects nothing, but ground already moved stays moved and is still
    // reported.
    endPan();
}

void MapView::endPan() {
    panFrom_.reset();
    // A tap changed no region, so it causes no closing notice. The flag is read here before it is
    // cleared.
    if (panned_) scheduleDidChange(false);
    panned_ = false;
}

}  // namespace device
