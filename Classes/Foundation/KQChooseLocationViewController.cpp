/*
 * Lets the user choose a place under a marker fixed at the map's centre and hands its address text
 * and coordinate to okBlock_. loadView builds the views, then viewDidLoad wires them and picks the
 * starting point. A drag or a search answer sets isMoveMap_; the next region change clears it and
 * looks up the address of the new centre for the text field. The map works in GCJ-02, the opener
 * in BD-09, and lookUpCentre converts to WGS-84 for the geocoder. The views are held weakly, so
 * their accessors can return null.
 */
#include "Classes/Foundation/KQChooseLocationViewController.h"

#include "Classes/Foundation/KQMapScreens.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/device/LocalSearch.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kSearchBarHeight = 44;
constexpr double kMapShare = 0.55;  // of the height below the search bar
constexpr const char* kPlaceCellIdentifier = "cell";

// Cuts every match in one pass from left to right. The search resumes at the cut, so a match that
// forms across it and starts earlier stays: taking "ab" out of "aabb" leaves "ab".
std::string removingAll(std::string text, const std::string& part) {
    // An empty part is found at every position, so without this return the loop would erase
    // nothing and never end.
    if (part.empty()) return text;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

}  // namespace

std::string KQChooseLocationViewController::clipAddressWithPlacemark(const device::Placemark& placemark) {
    const device::AddressDictionary& address = placemark.addressDictionary;
    const std::string line =
        address.FormattedAddressLines.empty() ? std::string() : address.FormattedAddressLines.back();
    // Builds the exact run of text that formatted lines begin with. For a municipality State and
    // City are equal and must count once: 中国, 北京市, 北京市, 朝阳区 give 中国北京市朝阳区, and 中国北京市朝阳区建国路1号 is
    // cut to 建国路1号. A line that does not contain the whole run is kept as it is.
    std::string prefix = address.Country + address.State;
    if (address.City != address.State) prefix += address.City;
    prefix += address.SubLocality;
    const std::string rest = removingAll(line, prefix);
    // Nothing is left when there was no address line or when it held just the region, so the
    // place's name stands in.
    return rest.empty() ? placemark.name : rest;
}

void KQChooseLocationViewController::loadView() {
    auto root = KQMapScreens::rootView();
    const ui::Rect b = root->bounds();
    // The button's handler holds the screen weakly, since a strong pointer stored in the screen's
    // own view tree would keep both alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<KQChooseLocationViewController>(weak.lock()); };

    auto field = std::make_shared<ui::TextField>(ui::Rect::make(8, 7, b.width() - 80, kSearchBarHeight - 14));
    field->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    field->borderStyle = ui::TextBorderStyle::RoundedRect;
    field->setPlaceholder(std::string("输入地址查找位置"));
    field->font = ui::Font::systemFont(14);
    field->returnKeyType = ui::ReturnKeyType::Search;
    field->setAccessibilityLabel("address");
    root->addSubview(field);
    address_ = field;

    auto searchButton =
        std::make_shared<ui::Button>(ui::Rect::make(b.width() - 66, 7, 58, kSearchBarHeight - 14));
    searchButton->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    searchButton->setTitle(std::string(kSearchTitle));
    searchButton->setTitleColor(ui::Color::white());
    searchButton->setBackgroundColor(KQThemeColor());
    searchButton->layer().cornerRadius = 4;
    searchButton->setAccessibilityLabel("search");
    searchButton->addTarget(this, ui::ControlEventTouchUpInside, [self](ui::Control&) {
        if (auto screen = self()) screen->search();
    });
    root->addSubview(searchButton);

    // Rounded down to keep the edge between map and table on a whole point. With a height of 568,
    // 524 * 0.55 = 288.2 becomes 288, so the table starts at 332 and gets the remaining 236.
    const double mapHeight = std::floor((b.height() - kSearchBarHeight) * kMapShare);
    auto map = std::make_shared<device::MapView>(ui::Rect::make(0, kSearchBarHeight, b.width(), mapHeight));
    map->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    map->setAccessibilityLabel("mapView");
    root->addSubview(map);
    mapView_ = map;

    // The place chosen is the map's centre: a pin stands there while the map moves under it.
    auto marker = std::make_shared<device::PinAnnotationView>(nullptr);
    // Touches must pass through to the map, or a drag that starts on the pin would not move it.
    marker->setUserInteractionEnabled(false);
    marker->setPinColor(device::PinAnnotationColor::Purple);
    // The offset puts the pin's tip, not the middle of its image, on the map's centre, which is
    // the point that ok() reads.
    marker->setCenter({b.midX(), kSearchBarHeight + mapHeight / 2 + marker->centerOffset().y});
    marker->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin);
    marker->setAccessibilityLabel("centreMarker");
    root->addSubview(marker);

    const double tableTop = kSearchBarHeight + mapHeight;
    auto table =
        std::make_shared<ui::TableView>(ui::Rect::make(0, tableTop, b.width(), b.height() - tableTop));
    // The map keeps its height when the root view is resized, and the table takes up the
    // difference.
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // An empty footer stops the table from drawing separators for rows that do not exist.
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setAccessibilityLabel("tableView");
    root->addSubview(table);
    tableView_ = table;
    setView(root);
}

void KQChooseLocationViewController::viewDidLoad() {
    setTitle(kTitle);
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        kOkTitle,
        [weak](ui::BarButtonItem&) {
            if (auto self = std::static_pointer_cast<KQChooseLocationViewController>(weak.lock())) self->ok();
        },
        ui::BarButtonItemStyle::Plain));

    // The delegates are set before the map is moved, and the field gets its text before search(),
    // which reads it. The starting values must be set before the view loads, because nothing looks
    // at them again to place the map.
    auto self = std::static_pointer_cast<KQChooseLocationViewController>(shared_from_this());
    auto map = mapView();
    map->setShowsUserLocation(true);
    map->setDelegate(std::static_pointer_cast<device::MapViewDelegate>(self));
    map->showsScale = KQMapScreens::showsScale();
    address()->setText(userAddress_);

    // Both parts must be zero to mean "none"; a point on the equator such as (0, 100) still counts
    // as given.
    if (userCoordinate_.latitude != 0 || userCoordinate_.longitude != 0) {
        // Converted in place, so this must run once for each value set; a second pass would shift
        // the point again.
        userCoordinate_ = KQLocationConverter::transformFromBaiduToGCJ(userCoordinate_);
        KQMapScreens::showAround(*map, userCoordinate_);
        // Keeps the first location fix from pulling the map away from the opener's point.
        // isMoveMap_ stays false here, so the opener's address text is not replaced by a lookup.
        notMoveToUserLocation_ = true;
    } else if (!rootAddress_.empty()) {
        search();
    }
    auto table = tableView();
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    address()->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
}

void KQChooseLocationViewController::viewWillAppear(bool animated) {
    kits::Analytics::shared().beginLogPageView(kPageName);
}

void KQChooseLocationViewController::viewWillDisappear(bool animated) {
    kits::Analytics::shared().endLogPageView(kPageName);
}

// --- Following the user and the finger

void KQChooseLocationViewController::mapViewDidUpdateUserLocation(device::MapView& map,
                                                                  const device::UserLocation& userLocation) {
    // Once, and only when the opener gave no starting point: the map already shows that.
    if (notMoveToUserLocation_ || !userLocation.location()) return;
    KQMapScreens::showAround(map, userLocation.location()->coordinate);
    notMoveToUserLocation_ = true;
}

void KQChooseLocationViewController::mapViewTouchesMoved(device::MapView&, const ui::Touches&) {
    // Marks the coming region change as the user's own. Moves made by code leave the flag alone
    // unless they want the address looked up too.
    isMoveMap_ = true;
}

void KQChooseLocationViewController::mapViewDidAddAnnotationViews(
    device::MapView&, const std::vector<std::shared_ptr<device::AnnotationView>>& views) {
    for (const auto& view : views) view->setCanShowCallout(false);
}

void KQChooseLocationViewController::mapViewRegionDidChangeAnimated(device::MapView&, bool) {
    if (!isMoveMap_) return;
    // Cleared before the lookup so that one drag or search answer leads to one lookup.
    isMoveMap_ = false;
    lookUpCentre();
}

// Replaces the field's text with the address of the map's centre. The answer arrives later; if the
// screen has gone or no place was found, the text stays as it was.
void KQChooseLocationViewController::lookUpCentre() {
    auto map = mapView();
    if (!map) return;
    KQLocationConverter::Coordinate centre = map->centerCoordinate();
    // The map's coordinates are shifted to GCJ-02 inside China only, so a centre outside it goes
    // to the geocoder unchanged.
    if (!KQLocationConverter::isLocationOutOfChina(centre))
        centre = KQLocationConverter::transformFromGCJToWGS(centre);
    device::Location location;
    location.coordinate = centre;
    // Only the latest movement's address counts.
    geocoder_.cancelGeocode();
    std::weak_ptr<ViewController> weak = weak_from_this();
    geocoder_.reverseGeocodeLocation(
        location, [weak](const std::vector<device::Placemark>& found, const auto&) {
            auto self = std::static_pointer_cast<KQChooseLocationViewController>(weak.lock());
            if (!self || found.empty()) return;
            if (auto field = self->address()) field->setText(clipAddressWithPlacemark(found.front()));
        });
}

// --- Search

bool KQChooseLocationViewController::textFieldShouldReturn(ui::TextField&) {
    search();
    return true;
}

// Started by the button, by the keyboard's return key, and by viewDidLoad when the opener gave a
// region but no point. The answer is handled in searchAnswered.
void KQChooseLocationViewController::search() {
    auto field = address();
    auto map = mapView();
    if (!field || !map) return;
    field->resignFirstResponder();
    KQProgressHUD::showMessage(kSearchingText);
    device::LocalSearchRequest request;
    // The region already chosen goes in front of the typed text to narrow the query, and the
    // visible map region is passed along with it.
    request.naturalLanguageQuery = rootAddress_ + " " + field->text();
    request.region = map->region();
    device::LocalSearch localSearch(std::move(request));
    // Each search takes the next number and its handler remembers it. If search 2 starts while 1
    // is running, the answer to 1 finds 1 != 2 and is dropped, leaving the progress message up for
    // 2.
    const int generation = ++searchGeneration_;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The search runs on after this object goes, as the platform's does.
    localSearch.startWithCompletionHandler([weak, generation](const auto& response, const auto&) {
        auto self = std::static_pointer_cast<KQChooseLocationViewController>(weak.lock());
        if (!self || generation != self->searchGeneration_) return;
        // Hidden before the answer is handled, because searchAnswered may put up an error of its
        // own.
        KQProgressHUD::hideHUD();
        self->searchAnswered(response);
    });
}

void KQChooseLocationViewController::searchAnswered(
    const std::optional<device::LocalSearchResponse>& response) {
    auto map = mapView();
    if (!response) {
        // The previous results stay, and the map stays where it is.
        KQProgressHUD::showError(kNotFoundText);
        return;
    }
    // Set ahead of the map move below, so that its region change looks up the new centre and the
    // field shows an address instead of the typed query.
    isMoveMap_ = true;
    // The rows are read from mapItems_, so it must be replaced before the table reloads.
    mapItems_ = response->mapItems;
    if (auto table = tableView()) table->reloadData();
    if (!map) return;
    // Clears the pins of the previous search. The centre marker is a plain subview, not an
    // annotation, and stays.
    map->removeAnnotations(map->annotations());
    std::vector<std::shared_ptr<device::Annotation>> pins;
    for (const device::MapItem& item : mapItems_) {
        auto pin = std::make_shared<device::PointAnnotation>();
        pin->setCoordinate(item.placemark.location.coordinate);
        pin->setTitle(item.name);
        pins.push_back(pin);
    }
    map->addAnnotations(pins);
    // A single result is centred at the current zoom; several are framed together by the region
    // that came with the answer.
    if (mapItems_.size() == 1)
        map->setCenterCoordinate(mapItems_.front().placemark.location.coordinate, true);
    else
        map->setRegion(response->boundingRegion, true);
}

// --- Results table

int KQChooseLocationViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(mapItems_.size());
}

std::shared_ptr<ui::TableViewCell> KQChooseLocationViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kPlaceCellIdentifier);
    if (!cell)
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kPlaceCellIdentifier);
    const auto row = static_cast<size_t>(indexPath.row);
    // Cells are reused, so the text is set each time, and a row past the end is blanked rather
    // than left with an old name.
    cell->textLabel()->setText(row < mapItems_.size() ? mapItems_[row].placemark.name : std::string());
    cell->textLabel()->setFont(ui::Font::systemFont(14));
    return cell;
}

std::optional<double> KQChooseLocationViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                       const ui::IndexPath&) {
    return kRowHeight;
}

void KQChooseLocationViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                                      const ui::IndexPath& indexPath) {
    const auto row = static_cast<size_t>(indexPath.row);
    // A negative row becomes a huge value in the cast, so this one test covers both ends.
    if (row >= mapItems_.size()) return;
    const device::Placemark& placemark = mapItems_[row].placemark;
    if (auto field = address()) field->setText(clipAddressWithPlacemark(placemark));
    // isMoveMap_ is not set, so moving to the place does not overwrite the address just written
    // from its placemark.
    if (auto map = mapView()) map->setCenterCoordinate(placemark.location.coordinate, true);
}

// --- Result

void KQChooseLocationViewController::ok() {
    auto map = mapView();
    auto field = address();
    if (!map || !field) return;
    // The coordinate is read from the map at this moment, while the text is passed as it stands in
    // the field.
    KQLocationConverter::Coordinate centre = map->centerCoordinate();
    if (!KQLocationConverter::isLocationOutOfChina(centre))
        centre = KQLocationConverter::transformFromGCJToBaidu(centre);
    // The opener gets its answer before the pop starts, while this screen is still on the stack.
    if (okBlock_) okBlock_(field->text(), centre.latitude, centre.longitude);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
