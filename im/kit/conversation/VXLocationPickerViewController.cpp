/*
 * Feeds a map and a list of places from one data source and hands the chosen spot to a delegate.
 * viewDidLoad takes the map and pin from the source, builds the table and its footer, then starts
 * location tracking. Fixes go to the source as map regions; places come back through the handler
 * set by installResultHandler to onPoiSearchResult, which updates pois_ and currentSelectedPoi_
 * and reloads the table. The table and footer are null until viewDidLoad, so code that can run
 * earlier checks for them.
 */
#include "im/kit/conversation/VXLocationPickerViewController.h"

#include <cstdio>

#include "im/kit/conversation/VXLocationPickerMKMapViewDataSource.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/NotificationCenter.h"
#include "platform/device/ChinaDatum.h"
#include "platform/device/MapView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

// The downcast is unchecked, so pass only a weak pointer taken from a picker. Once the picker is
// gone this gives null, which is why each caller tests the result before using it.
std::shared_ptr<VXLocationPickerViewController> lockedPicker(const std::weak_ptr<ui::ViewController>& weak) {
    return std::static_pointer_cast<VXLocationPickerViewController>(weak.lock());
}

// "%lf" of the phone's formats: six decimals.
std::string sixDecimals(double value) {
    // A coordinate needs far less than this: -179.5 becomes "-179.500000", 11 characters. snprintf
    // cuts off anything longer instead of writing past the end.
    char text[64];
    std::snprintf(text, sizeof text, "%lf", value);
    return text;
}

}  // namespace

VXLocationPickerViewController::VXLocationPickerViewController() = default;

VXLocationPickerViewController::VXLocationPickerViewController(
    std::shared_ptr<VXLocationPickerViewControllerDataSource> dataSource)
    : dataSource_(std::move(dataSource)) {
    // Works inside the constructor because the handler relies on alive_, already set by its member
    // initialiser; weak_from_this() would still be empty here.
    installResultHandler();
}

VXLocationPickerViewController::~VXLocationPickerViewController() {
    if (locationManager_) stopTrackingLocation();
    // viewDidLoad registers its observers under this address, so they have to go before the
    // address stops being valid.
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<VXLocationPickerViewControllerDataSource> VXLocationPickerViewController::dataSource() {
    // Other methods fetch the source through this function instead of reading dataSource_, so a
    // picker made without one gets it at whichever call comes first. The handler is installed
    // before the source is returned, ahead of any search the caller may cause.
    if (!dataSource_) {
        dataSource_ = VXLocationPickerMKMapViewDataSource::make();
        installResultHandler();
    }
    return dataSource_;
}

void VXLocationPickerViewController::installResultHandler() {
    // A null source given to the constructor ends here; dataSource() then makes the default one
    // later and calls this again.
    if (!dataSource_) return;
    // The picker is reached only while it lives (the data source may outlive it).
    std::weak_ptr<int> alive = alive_;
    // The lambda holds a raw this, valid only while alive_ exists. It must not hold a shared
    // pointer to the picker: the picker owns the source and the source keeps the handler, so
    // neither would be freed.
    dataSource_->setOnPoiSearchResult([this, alive](const std::vector<VXLocationPickerPoi>& pois, bool clear,
                                                    bool hasMore, const std::optional<std::string>& error) {
        if (alive.lock()) onPoiSearchResult(pois, clear, hasMore, error);
    });
}

void VXLocationPickerViewController::setOnPoiSearchResult(VXLocationPickerPoiSearchResult completion) {
    // VXLocationPickerMKMapViewDataSource keeps a single completion, so there this call takes the
    // place of the picker's own handler. The list then fills only if the new completion passes its
    // results to onPoiSearchResult.
    dataSource()->setOnPoiSearchResult(std::move(completion));
}

void VXLocationPickerViewController::onPoiSearchResult(const std::vector<VXLocationPickerPoi>& pois,
                                                       bool clearPreviousResult, bool hasMore,
                                                       const std::optional<std::string>&) {
    // Clearing also moves the tick to row 0, since the old index belonged to the old list. Without
    // clearing, places are only added at the end, so the tick stays on its place: with 10 places
    // and row 3 ticked, 5 more give 15 rows and row 3 still ticked.
    if (clearPreviousResult) {
        pois_.clear();
        currentSelectedPoi_ = 0;
    }
    pois_.insert(pois_.end(), pois.begin(), pois.end());
    if (tableView_) tableView_->reloadData();
    // Runs for empty results and errors too, so that the footer leaves its busy state after every
    // answer; with nothing more to fetch it is removed altogether.
    setBusyIndicatorHidden(false, !hasMore);
}

// --- Set-up

void VXLocationPickerViewController::viewDidLoad() {
    VXBaseViewController::viewDidLoad();
    auto root = view();
    const ui::Rect bounds = root->bounds();
    // The container may have been made already, as loadMapViewContainer is public. It must exist
    // before the map and pin, which are placed in it and measured from it.
    if (!mapViewContainer_) loadMapViewContainer();
    if (title().empty()) setTitle(VXKitLocalizedString("PickLocation"));
    navigationItem().title = title();

    auto source = dataSource();
    mapView_ = source->mapView();
    if (mapView_) {
        mapView_->layer().shadowColor = ui::Color::black().withAlpha(0.6);
        mapView_->layer().shadowRadius = 3;
        // The shadow falls outside the map's bounds and would be cut off by clipping.
        mapView_->setClipsToBounds(false);
        mapView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        mapView_->setFrame(mapViewContainer_->bounds());
        mapViewContainer_->addSubview(mapView_);
    }
    annotationLayer_ = source->annotationLayer();
    if (annotationLayer_) {
        // The tip of the pin is its reference point.
        annotationLayer_->layer().anchorPoint = {0.5, 1.0};
        // Touches pass through the pin to the map beneath; otherwise a drag starting on the pin
        // would not move the map.
        annotationLayer_->setUserInteractionEnabled(false);
        mapViewContainer_->addSubview(annotationLayer_);
        placeAnnotationLayer();
    }

    tableView_ = std::make_shared<ui::TableView>(
        ui::Rect::make(bounds.x(), bounds.height() / 2, bounds.width(), bounds.height() / 2),
        ui::TableViewStyle::Plain);
    // shared_from_this() gives the base ui::ViewController, which is unrelated to the table
    // interfaces, so the pointer goes down to the picker first and then up to each interface.
    auto self = std::static_pointer_cast<VXLocationPickerViewController>(shared_from_this());
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    root->addSubview(tableView_);

    // Only built here. setBusyIndicatorHidden attaches it to the table once a result reports that
    // more places can be fetched.
    tableViewFooterView_ = std::make_shared<ui::View>(ui::Rect::make(0, 0, bounds.width(), kFooterHeight));
    tableViewFooterView_->setBackgroundColor(ui::Color::clear());
    moreLabel_ = std::make_shared<ui::Label>(tableViewFooterView_->bounds());
    moreLabel_->setText(VXKitLocalizedString("More"));
    moreLabel_->setTextAlignment(ui::TextAlignment::Center);
    moreLabel_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    tableViewFooterView_->addSubview(moreLabel_);
    busyIndicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    busyIndicator_->setCenter({bounds.width() / 2, kFooterHeight / 2});
    tableViewFooterView_->addSubview(busyIndicator_);
    // Covers the whole footer and is added last, so a tap on the label or the spinner lands on the
    // button.
    auto more = ui::Button::make(ui::ButtonType::Custom, tableViewFooterView_->bounds());
    more->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // Held weakly by the button and both observers: the picker owns the footer, and a strong
    // pointer in its button would keep the picker alive for good.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    more->addTarget(this, ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto picker = lockedPicker(weak)) picker->loadMorePoi();
    });
    tableViewFooterView_->addSubview(more);

    configureNavigationBar();
    // Comes after the map and table are in place, since a fix moves the map and may lead to a new
    // list.
    startStandardUpdates();
    auto& center = base::NotificationCenter::defaultCenter();
    center.addObserver(this, ui::kApplicationDidEnterBackgroundNotification,
                       [weak](const base::Notification&) {
                           if (auto picker = lockedPicker(weak)) picker->appSuspend();
                       });
    center.addObserver(this, ui::kApplicationWillEnterForegroundNotification,
                       [weak](const base::Notification&) {
                           if (auto picker = lockedPicker(weak)) picker->appResume();
                       });
}

void VXLocationPickerViewController::loadMapViewContainer() {
    auto root = view();
    const ui::Rect bounds = root->bounds();
    mapViewContainer_ = std::make_shared<ui::View>(
        ui::Rect::make(bounds.x(), bounds.y(), bounds.width(), bounds.height() / 2));
    root->addSubview(mapViewContainer_);
}

void VXLocationPickerViewController::placeAnnotationLayer() {
    if (!annotationLayer_ || !mapViewContainer_) return;
    // For a container of 320 by 240 and a pin of 35 by 35, the frame starts at x = 160 - 17.5 =
    // 142.5 and y = 120 - 35 = 85. Its bottom edge is then at 120, the container's middle.
    const ui::Rect container = mapViewContainer_->bounds();
    const ui::Rect pin = annotationLayer_->frame();
    // The bottom-centre point (its anchor) on the container's centre.
    annotationLayer_->setFrame(ui::Rect::make(container.midX() - pin.width() / 2,
                                              container.midY() - pin.height(), pin.width(), pin.height()));
}

void VXLocationPickerViewController::viewDidLayoutSubviews() {
    VXBaseViewController::viewDidLayoutSubviews();
    // The root's size can change after viewDidLoad, so both halves are computed again. The
    // container is resized before the pin is placed, because placeAnnotationLayer reads the
    // container's new bounds.
    const ui::Rect bounds = view()->bounds();
    if (mapViewContainer_) {
        mapViewContainer_->setFrame(
            ui::Rect::make(bounds.x(), bounds.y(), bounds.width(), bounds.height() / 2));
    }
    placeAnnotationLayer();
    if (tableView_) {
        tableView_->setFrame(
            ui::Rect::make(bounds.x(), bounds.height() / 2, bounds.width(), bounds.height() / 2));
    }
}

void VXLocationPickerViewController::configureNavigationBar() {
    const ui::Color tint = VXIM::sharedVXIM().globalNavigationBarTintColor();
    auto back = VXKitUtility::makeBackButton(VXKitLocalizedString("Back"), 40, tint);
    // The picker owns its navigation item and so these buttons; a strong capture would form a
    // cycle.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    back->addTarget(this, ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto picker = lockedPicker(weak)) picker->leftBarButtonItemPressed();
    });
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(back));
    auto done = ui::BarButtonItem::withTitle(VXKitLocalizedString("Done"), [weak](ui::BarButtonItem&) {
        if (auto picker = lockedPicker(weak)) picker->rightBarButtonItemPressed();
    });
    done->tintColor = tint;
    navigationItem().setRightBarButtonItem(done);
}

void VXLocationPickerViewController::viewWillAppear(bool animated) {
    VXBaseViewController::viewWillAppear(animated);
    // Checked at every appearance. Only an outright denial raises the alert; a user who has not
    // been asked yet passes.
    if (device::LocationManager::authorizationStatus() != device::AuthorizationStatus::Denied) return;
    auto alert =
        ui::AlertView::make("", VXKitLocalizedString("Location_Service"), {}, VXKitLocalizedString("OK"));
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The button index is ignored, so any button of the alert leaves the screen.
    alert->clickedHandler = [weak](ui::AlertView&, int) {
        if (auto picker = lockedPicker(weak)) picker->leftBarButtonItemPressed();
    };
    alert->show();
}

// --- Buttons

void VXLocationPickerViewController::leftBarButtonItemPressed() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void VXLocationPickerViewController::rightBarButtonItemPressed() {
    auto receiver = delegate.lock();
    // With no delegate left, "Done" does nothing and the screen stays open.
    if (!receiver) return;
    receiver->locationPickerDidSelectLocation(*this, currentLocationCoordinate2D(), currentLocationName(),
                                              currentMapScreenShot());
}

device::Coordinate2D VXLocationPickerViewController::currentLocationCoordinate2D() {
    // The ticked row plays no part: the coordinate is the map's centre, and whether choosing a row
    // moves the map is up to the data source's userSelectPlaceMark.
    return dataSource()->mapViewCenter();
}

std::string VXLocationPickerViewController::currentLocationName() {
    // A ticked place without a title gives an empty name, not the coordinate text.
    if (!pois_.empty() && currentSelectedPoi_ >= 0 && currentSelectedPoi_ < static_cast<int>(pois_.size())) {
        return dataSource()->titleOfPlaceMark(pois_[static_cast<size_t>(currentSelectedPoi_)]).value_or("");
    }
    // For longitude 121.5 and latitude 31.25 the text reads "Longitude:121.500000
    // Latitude:31.250000", with both words localized.
    const device::Coordinate2D centre = currentLocationCoordinate2D();
    return VXKitLocalizedString("Longitude") + ":" + sixDecimals(centre.longitude) + " " +
           VXKitLocalizedString("Latitude") + ":" + sixDecimals(centre.latitude);
}

std::shared_ptr<const ui::Image> VXLocationPickerViewController::currentMapScreenShot() {
    return dataSource()->mapViewScreenShot();
}

// --- The footer

void VXLocationPickerViewController::loadMorePoi() {
    // The spinner is shown before the request: a source that answers at once calls
    // onPoiSearchResult within the next line, and that must be the last to set the footer.
    setBusyIndicatorHidden(true, false);
    dataSource()->beginFetchPoisOfCurrentLocation();
}

void VXLocationPickerViewController::setBusyIndicatorHidden(bool busy, bool hidden) {
    if (!tableView_ || !tableViewFooterView_) return;
    // hidden wins over busy: the footer is detached and its label and spinner are left as they
    // were.
    if (hidden) {
        tableView_->setTableFooterView(nullptr);
        return;
    }
    // Attached only when it is not showing already; after that, either the label or the spinner is
    // visible, never both.
    if (!tableViewFooterView_->superview()) tableView_->setTableFooterView(tableViewFooterView_);
    moreLabel_->setHidden(busy);
    busyIndicator_->setHidden(!busy);
}

double VXLocationPickerViewController::contentLeftBelow(const ui::ScrollView& scrollView) {
    // With 1000 points of content, an offset of 560 and a frame of 420, 20 are left, which is
    // under kFetchMoreDistance. Content shorter than the frame can give a negative value, which
    // also counts as near the end.
    return scrollView.contentSize().height - scrollView.contentOffset().y - scrollView.frame().height();
}

void VXLocationPickerViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    // An attached footer is the sign that the last result promised more, so without it no request
    // is made.
    if (!tableView_ || !tableView_->tableFooterView() || contentLeftBelow(scrollView) >= kFetchMoreDistance)
        return;
    dataSource()->beginFetchPoisOfCurrentLocation();
    setBusyIndicatorHidden(true, false);
}

void VXLocationPickerViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) {
    if (contentLeftBelow(scrollView) < kFetchMoreDistance) dataSource()->beginFetchPoisOfCurrentLocation();
}

// --- The list

int VXLocationPickerViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(pois_.size());
}

std::shared_ptr<ui::TableViewCell> VXLocationPickerViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    const int row = indexPath.row;
    if (row < 0 || row >= static_cast<int>(pois_.size())) return cell;
    cell->textLabel()->setText(dataSource()->titleOfPlaceMark(pois_[static_cast<size_t>(row)]).value_or(""));
    cell->textLabel()->setAdjustsFontSizeToFitWidth(true);
    // Set both ways, because a reused cell may still carry the tick of another row.
    cell->setAccessoryType(row == currentSelectedPoi_ ? ui::TableViewCellAccessoryType::Checkmark
                                                      : ui::TableViewCellAccessoryType::None);
    return cell;
}

void VXLocationPickerViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) {
    const int row = indexPath.row;
    if (row < 0 || row >= static_cast<int>(pois_.size())) return;
    dataSource()->userSelectPlaceMark(pois_[static_cast<size_t>(row)]);
    currentSelectedPoi_ = row;
    // Reloads every visible row, so that the old tick goes as the new one appears.
    tableView.reloadData();
}

// --- Location

void VXLocationPickerViewController::startStandardUpdates() {
    // The manager is created and configured once; later calls only start tracking again.
    if (!locationManager_) {
        locationManager_ = device::LocationManager::create();
        locationManager_->setDelegate(std::static_pointer_cast<device::LocationManagerDelegate>(
            std::static_pointer_cast<VXLocationPickerViewController>(shared_from_this())));
        locationManager_->setDesiredAccuracy(device::kLocationAccuracyKilometer);
        // Small movements bring no new fix, which matters because each fix recentres the map,
        // wherever the user has dragged it.
        locationManager_->setDistanceFilter(kLocationDistanceFilter);
    }
    startTrackingLocation();
}

void VXLocationPickerViewController::startTrackingLocation() {
    if (locationManager_) locationManager_->startTrackingWhenInUse();
}

void VXLocationPickerViewController::stopTrackingLocation() {
    if (locationManager_) locationManager_->stopTrackingWhenInUse();
}

void VXLocationPickerViewController::appSuspend() {
    // Paired with appResume through the two application notifications, so that no updates run
    // while the app is in the background.
    stopTrackingLocation();
}

void VXLocationPickerViewController::appResume() {
    startTrackingLocation();
}

void VXLocationPickerViewController::didChangeAuthorizationStatus(device::LocationManager& manager,
                                                                  device::AuthorizationStatus status) {
    // Changes no view: the notice about a denial comes from viewWillAppear.
    manager.followAuthorizationChange(status);
}

void VXLocationPickerViewController::didUpdateLocations(device::LocationManager&,
                                                        const std::vector<device::Location>& locations) {
    // back() on an empty vector is undefined, hence this check before the last fix is read.
    if (locations.empty()) return;
    // The receiver's coordinate, shown where the map draws it.
    const device::Coordinate2D fix = device::ChinaDatum::wgsToGcj(locations.back().coordinate);
    // Jumps to the fix first, so the animated region change below only has to adjust the zoom. A
    // source whose view is not a device::MapView, or is null, skips the jump and still receives
    // the region.
    if (auto map = std::dynamic_pointer_cast<device::MapView>(mapView_)) map->setCenterCoordinate(fix, false);
    dataSource()->setMapViewCoordinateRegion({fix, {kFixSpanDegrees, kFixSpanDegrees}}, true);
}
