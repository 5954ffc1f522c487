/*
 * Loads the city lists from two bundled property lists, filters them as the user types and shows
 * them in a sectioned table. The fixed lists are written only by loadData; search builds the shown
 * lists from them, and the table methods read only the shown ones. A location update starts a
 * reverse lookup, whose city insertNowCity puts in front of the shown sections. Code that changes
 * the shown keys or cities must reload the table afterwards, or its rows and sections go out of
 * step with the lists.
 */
#include "Classes/Foundation/ChooseCityViewController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Classes/Foundation/KQMapScreens.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Bundle.h"
#include "platform/base/PropertyList.h"
#include "platform/base/Queue.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace {

constexpr const char* kCityCellIdentifier = "cell";

// Gives nullopt without trying to read when the bundle has no such plist, so callers test a single
// optional.
std::optional<nlohmann::json> readList(const std::string& name) {
    const auto path = base::Bundle::main().pathForResource(name, "plist");
    return path ? base::readPropertyList(*path) : std::nullopt;
}

// Keeps the strings in their order and drops other items, so ["A", 3, "B"] gives A and B; a value
// that is no array gives an empty list.
std::vector<std::string> textsOf(const nlohmann::json& list) {
    std::vector<std::string> texts;
    if (!list.is_array()) return texts;
    for (const auto& item : list) {
        if (item.is_string()) texts.push_back(item.get<std::string>());
    }
    return texts;
}

}  // namespace

void ChooseCityViewController::loadView() {
    auto root = KQMapScreens::rootView();
    const ui::Rect b = root->bounds();
    auto field = std::make_shared<ui::TextField>(ui::Rect::make(8, 8, b.width() - 16, 32));
    field->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    field->borderStyle = ui::TextBorderStyle::RoundedRect;
    field->setPlaceholder(std::string("输入城市名查找"));
    field->font = ui::Font::systemFont(14);
    field->setAccessibilityLabel("searchTextField");
    root->addSubview(field);
    // The screen keeps only weak pointers to the field and the table, which live in the view tree;
    // before loadView their getters return null.
    searchTextField_ = field;

    // 48 is the field's top of 8, its height of 32 and a gap of 8; a root 568 high leaves the
    // table 520.
    auto table = std::make_shared<ui::TableView>(ui::Rect::make(0, 48, b.width(), b.height() - 48));
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    table->setAccessibilityLabel("tableView");
    root->addSubview(table);
    tableView_ = table;
    setView(root);
}

void ChooseCityViewController::viewDidLoad() {
    setTitle(kTitle);
    auto self = std::static_pointer_cast<ChooseCityViewController>(shared_from_this());
    auto field = searchTextField();
    KQFormControls::setSearchIcon(*field);
    field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    // The field hangs in this screen's own view, so a strong capture would form a cycle and keep
    // the screen alive.
    std::weak_ptr<ViewController> weak = self;
    field->addTarget(this, ui::ControlEventEditingChanged, [weak](ui::Control&) {
        if (auto screen = std::static_pointer_cast<ChooseCityViewController>(weak.lock())) screen->search();
    });
    auto table = tableView();
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    // No separators below the last city.
    table->setTableFooterView(std::make_shared<ui::View>());
    // The data source is in place by now, so the reload inside loadData finds it. Locating starts
    // last, when there are lists to add its city to.
    loadData();
    updateLocation();
}

void ChooseCityViewController::viewWillAppear(bool animated) {
    kits::Analytics::shared().beginLogPageView(kPageName);
}

void ChooseCityViewController::viewWillDisappear(bool animated) {
    kits::Analytics::shared().endLogPageView(kPageName);
}

void ChooseCityViewController::viewDidDisappear(bool animated) {
    // This stops locating but not a lookup already under way, whose callback holds the screen
    // weakly.
    locating_.stop();
}

// --- Lists

void ChooseCityViewController::loadData() {
    // A list that is missing or of the wrong shape leaves the screen empty.
    const auto keys = readList("cityKey");
    // Both fixed lists are replaced, not added to, so a repeated loadData keeps no old cities.
    fixedCityKeys_ = keys ? textsOf(*keys) : std::vector<std::string>{};
    fixedCityDic_.clear();
    if (const auto cities = readList("cityDic"); cities && cities->is_object()) {
        for (const auto& [key, list] : cities->items()) fixedCityDic_[key] = textsOf(list);
    }
    // The shown lists start as full copies, so filtering them leaves the fixed ones whole.
    cityKeys_ = fixedCityKeys_;
    cityDic_ = fixedCityDic_;
    insertNowCity();
    if (auto table = tableView()) table->reloadData();
}

void ChooseCityViewController::search() {
    auto field = searchTextField();
    const std::string text = field ? field->text() : std::string();
    if (text.empty()) {
        // An empty filter brings back all loaded keys, even those without an entry in the
        // dictionary; these show as sections without rows.
        cityKeys_ = fixedCityKeys_;
        cityDic_ = fixedCityDic_;
    } else {
        CityLists kept;
        for (const std::string& key : fixedCityKeys_) {
            auto it = fixedCityDic_.find(key);
            if (it == fixedCityDic_.end()) continue;
            for (const std::string& city : it->second) {
                // A plain byte match, so case counts. With B holding 北京 and 保定 and S holding 上海,
                // the text 京 keeps only B with 北京. A key enters kept on its first match, so no
                // empty section appears.
                if (city.find(text) != std::string::npos) kept[key].push_back(city);
            }
        }
        cityDic_ = std::move(kept);
        cityKeys_.clear();
        for (const auto& [key, cities] : cityDic_) cityKeys_.push_back(key);
        std::sort(cityKeys_.begin(), cityKeys_.end());
    }
    // Must follow the sort: the key belongs in front, while sorting by bytes would place its
    // Chinese text after Latin letters. The located city is added whatever the filter text is.
    insertNowCity();
    if (auto table = tableView()) table->reloadData();
}

void ChooseCityViewController::insertNowCity() {
    // The key is still there when the lists were not rebuilt since an earlier call; a second
    // insert would give two sections for one key.
    if (nowCity_.empty() || cityDic_.count(kNowCityKey)) return;
    cityDic_[kNowCityKey] = {nowCity_};
    // The other sections move down by one, so callers reload the table after this.
    cityKeys_.insert(cityKeys_.begin(), kNowCityKey);
}

// --- Locating

void ChooseCityViewController::updateLocation() {
    auto self = std::static_pointer_cast<ChooseCityViewController>(shared_from_this());
    if (!locating_.start(std::static_pointer_cast<device::LocationManagerDelegate>(self)))
        KQProgressHUD::showError(kLocatingOffText);
}

void ChooseCityViewController::didChangeAuthorizationStatus(device::LocationManager&,
                                                            device::AuthorizationStatus status) {
    // The manager reports to this screen, but the locating state is kept in the helper, so the
    // event is handed on.
    locating_.didChangeAuthorizationStatus(status);
}

void ChooseCityViewController::didFailWithError(device::LocationManager& manager,
                                                const device::LocationError& error) {
    locating_.didFailWithError(manager, error);
}

void ChooseCityViewController::didUpdateLocations(device::LocationManager&,
                                                  const std::vector<device::Location>& locations) {
    // Calling back() on an empty vector is undefined, so this check must come first.
    if (locations.empty()) return;
    // The latest fix's city counts; an older lookup still running is dropped.
    geocoder_.cancelGeocode();
    std::weak_ptr<ViewController> weak = weak_from_this();
    geocoder_.reverseGeocodeLocation(
        locations.back(), [weak](const std::vector<device::Placemark>& found, const auto&) {
            auto self = std::static_pointer_cast<ChooseCityViewController>(weak.lock());
            // The screen may have gone while the lookup ran. With no placemark the last known city
            // stays.
            if (!self || found.empty()) return;
            self->nowCity_ = KQLocationUpdates::cityOf(found.front());
            self->insertNowCity();
            if (auto table = self->tableView()) table->reloadData();
        });
}

// --- Table

const std::vector<std::string>* ChooseCityViewController::citiesInSection(int section) const {
    // Null stands for a section out of range and, below, for a key without cities; callers treat
    // both as having no rows.
    if (section < 0 || static_cast<size_t>(section) >= cityKeys_.size()) return nullptr;
    auto it = cityDic_.find(cityKeys_[section]);
    return it == cityDic_.end() ? nullptr : &it->second;
}

int ChooseCityViewController::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<int>(cityKeys_.size());
}

int ChooseCityViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
    const auto* cities = citiesInSection(section);
    return cities ? static_cast<int>(cities->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> ChooseCityViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCityCellIdentifier);
    if (!cell)
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCityCellIdentifier);
    const auto* cities = citiesInSection(indexPath.section);
    // A negative row becomes a huge value here and so fails the check against the size.
    const auto row = static_cast<size_t>(indexPath.row);
    // The text is set on each call, even to an empty one, because a reused cell still carries the
    // city of its former row.
    cell->textLabel()->setText(cities && row < cities->size() ? (*cities)[row] : std::string());
    return cell;
}

std::optional<std::string> ChooseCityViewController::tableViewTitleForHeaderInSection(ui::TableView&,
                                                                                      int section) {
    if (section < 0 || static_cast<size_t>(section) >= cityKeys_.size()) return std::nullopt;
    return cityKeys_[section];
}

std::vector<std::string> ChooseCityViewController::sectionIndexTitlesForTableView(ui::TableView&) {
    std::vector<std::string> titles = cityKeys_;
    // Only the copy changes: cityKeys_ must keep the full key, which finds the cities and serves
    // as the header. The titles stay one per section, in section order.
    if (!titles.empty() && titles.front() == kNowCityKey) titles.front() = kNowCityIndexTitle;
    return titles;
}

void ChooseCityViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                                const ui::IndexPath& indexPath) {
    const auto* cities = citiesInSection(indexPath.section);
    const auto row = static_cast<size_t>(indexPath.row);
    if (!cities || row >= cities->size()) return;
    // The button's title is the only result handed back. If the opener's button is gone, the
    // screen still pops.
    if (auto button = cityBtn()) button->setTitle((*cities)[row], ui::ControlStateNormal);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
