#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQADModel.h"
#include "Classes/Kit/models/KQHomePageAdModel.h"
#include "platform/base/RecordMapper.h"
#include "platform/device/Geocoder.h"
#include "platform/ui/Geometry.h"

class KQExchangeImageTitleButton;
class KQHomeCarousel;

namespace ui {
class CollectionView;
class CollectionViewCell;
class CollectionViewDataSource;
class CollectionViewDelegate;
class NavigationBar;
class TableView;
class View;
class ViewController;
struct IndexPath;
}  // namespace ui

// What the two home tabs (the seeker's and the company's) build alike: their own navigation bar
// over the list (city button, search box, rewards), the bar following and fading with the list's
// scrolling, the strip of hot ads, the carousel's page images and the city of a placemark. The
// actions given run as they are: hand in callables that hold the screen weakly. Main thread only.
namespace KQHomeTabParts {

// The bar's own navigation item, and the views a screen keeps of it.
struct Bar {
    std::shared_ptr<ui::NavigationBar> bar;
    std::shared_ptr<KQExchangeImageTitleButton> city;
    // Holds the bar's navigation item (the hidden navigation bar must not take its views).
    std::shared_ptr<ui::ViewController> itemHolder;
};

inline constexpr const char* kDefaultCity = "深圳";
// The bar is gone after this much pull.
inline constexpr double kFadeDistance = 50;

// A 64-point bar as wide as the screen, added to table, with the city button ("深圳"), the search
// box titled placeholder and the rewards item; target keys the controls' actions.
Bar makeBar(ui::TableView& table, const void* target, const std::string& placeholder, std::function<void()> city,
            std::function<void()> search, std::function<void()> rewards);
// The bar stays at the top of the scrolled table: it fades while pulled down, and its background
// grows from the gradient to the opaque header image as the list scrolls up.
void followScroll(ui::TableView& table, ui::NavigationBar& bar);

// A shortcut of the header: its title, the outlet name (accessibility label), the name of its
// icon among the resources' images and its action.
struct Shortcut {
    std::string title;
    std::string outlet;
    std::string image;
    std::function<void()> action;
};
inline constexpr double kShortcutRowHeight = 75;
// The shortcuts four to a row of kShortcutRowHeight from top down, each its icon above its title
// as a phone's home grid shows its apps, with a rule under the last row.
void addShortcuts(ui::View& header, double top, const void* target, const std::vector<Shortcut>& shortcuts);
// A bold heading on the left of the band and a link in the theme colour on its right.
void addBand(ui::View& header, ui::Rect band, const std::string& heading, const std::string& link,
             const std::string& outlet, const void* target, std::function<void()> action);

// The horizontal strip of hot ads, dataSource and delegate its screen.
std::shared_ptr<ui::CollectionView> makeHotStrip(ui::Rect frame,
                                                 const std::shared_ptr<ui::CollectionViewDataSource>& dataSource,
                                                 const std::shared_ptr<ui::CollectionViewDelegate>& delegate);
// The strip's cell at indexPath showing the ad's image (ads outside the list show none).
std::shared_ptr<ui::CollectionViewCell> hotCell(ui::CollectionView& strip, const ui::IndexPath& indexPath,
                                                const std::vector<KQADModel>& ads);

// Lays out one carousel page per ad and loads each page's image.
void showPages(KQHomeCarousel& carousel, const std::vector<KQHomePageAdModel>& ads);

// The records of the list under key of a home answer's record; none when it is not a list.
template <class Record>
std::vector<Record> recordsAt(const nlohmann::json& info, const char* key) {
    auto list = info.find(key);
    if (list == info.end() || !list->is_array()) return {};
    return base::recordsFromJson<Record>(*list);
}

// The home tabs hide the navigation controller's bar while they show (animated only when it was
// visible); the screens pushed over them get the bar back.
void willAppear(ui::ViewController& screen, bool animated);
void willDisappear(ui::ViewController& screen, bool animated);

// Names the city of the last location on the button (when both are still there), by reverse
// geocoding; no placemark changes nothing.
void showCityOf(device::Geocoder& geocoder, const device::Location& location,
                std::weak_ptr<KQExchangeImageTitleButton> cityButton);

}  // namespace KQHomeTabParts
