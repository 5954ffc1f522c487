/*
 * Declares a screen that acts as its own table data source, table delegate, text field delegate
 * and location delegate, so a shared_ptr must own it before viewDidLoad runs. The cities are held
 * as a pair, a vector of keys for the section order and a map for the lookup, once as loaded and
 * once as shown. The list getters return references, so what they show changes with the next load,
 * search or located city.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQLocationUpdates.h"
#include "platform/device/Geocoder.h"
#include "platform/device/LocationManager.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class TableView;
}  // namespace ui

// The cities of the app's list under their letters, with a filter, and the city the device is
// in on top. The opener hands over its city button; a choice becomes the button's title and
// the screen pops. Open to visitors.
class ChooseCityViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public ui::TextFieldDelegate,
                                 public device::LocationManagerDelegate,
                                 public KQAllowGuestAccess {
  public:
    static constexpr const char* kNibName = "ChooseCityViewController";
    static constexpr const char* kTitle = "选择城市";
    static constexpr const char* kPageName = "城市选择页";
    // Serves as the map key and as the section header of the located city. A loaded key with the
    // same text would keep the located city from being inserted.
    static constexpr const char* kNowCityKey = "定位城市";
    // Replaces the long key in the index titles only; the header keeps the full text.
    static constexpr const char* kNowCityIndexTitle = "#";
    static constexpr const char* kLocatingOffText = "定位服务当前可能尚未打开，请设置打开！";
    // Locating runs this long (seconds) once started.
    static constexpr double kUpdatingSeconds = KQLocationUpdates::kUpdatingSeconds;

    using CityLists = std::map<std::string, std::vector<std::string>>;

    std::string className() const override { return "ChooseCityViewController"; }

    [[nodiscard]] std::shared_ptr<ui::TextField> searchTextField() const { return searchTextField_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    [[nodiscard]] const std::vector<std::string>& fixedCityKeys() const { return fixedCityKeys_; }
    [[nodiscard]] const CityLists& fixedCityDic() const { return fixedCityDic_; }
    [[nodiscard]] const std::vector<std::string>& cityKeys() const { return cityKeys_; }
    [[nodiscard]] const CityLists& cityDic() const { return cityDic_; }
    [[nodiscard]] const std::shared_ptr<device::LocationManager>& locationManager() const {
        return locating_.manager();
    }
    // Empty until a lookup has named a city.
    [[nodiscard]] const std::string& nowCity() const { return nowCity_; }
    // Held weakly: the button belongs to the opener.
    void setCityBtn(const std::shared_ptr<ui::Button>& button) { cityBtn_ = button; }
    [[nodiscard]] std::shared_ptr<ui::Button> cityBtn() const { return cityBtn_.lock(); }

    // Reads both lists anew and shows them in full, even if the search field still holds text.
    void loadData();
    // Filters the fixed lists, not the last result, so deleting a character brings cities back.
    void search();
    // Relies on shared_from_this, which throws if no shared_ptr owns the screen.
    void updateLocation();
    // Does nothing while no city is known or its section is already there. It leaves reloading the
    // table to the caller.
    void insertNowCity();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Table.
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView& tableView,
                                                                int section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView& tableView) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // Location.
    void didUpdateLocations(device::LocationManager& manager,
                            const std::vector<device::Location>& locations) override;
    void didFailWithError(device::LocationManager& manager, const device::LocationError& error) override;
    void didChangeAuthorizationStatus(device::LocationManager& manager,
                                      device::AuthorizationStatus status) override;

  private:
    // The pointer leads into cityDic_, so use it at once and don't keep it across a change of the
    // lists.
    [[nodiscard]] const std::vector<std::string>* citiesInSection(int section) const;

    std::weak_ptr<ui::TextField> searchTextField_;
    std::weak_ptr<ui::TableView> tableView_;
    std::vector<std::string> fixedCityKeys_;
    CityLists fixedCityDic_;
    // A section number is an index into this vector; the map only answers lookups by key.
    std::vector<std::string> cityKeys_;
    CityLists cityDic_;
    // Its delegate is the screen itself, which hands failures and authorization changes back to
    // it.
    KQLocationUpdates locating_;
    std::string nowCity_;
    std::weak_ptr<ui::Button> cityBtn_;
    // One geocoder serves the whole screen, so a new fix can cancel the lookup started for the one
    // before.
    device::Geocoder geocoder_;
};
