#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/device/Geocoder.h"

namespace device {

// A place the maps app can be handed: a placemark (coordinates in the map's datum) and a
// name, or the device's own position.
struct MapItem {
    Placemark placemark;
    std::string name;
    bool isCurrentLocation = false;

    static MapItem forCurrentLocation();
    // The place of a placemark, named after it.
    static MapItem withPlacemark(Placemark placemark);
};

enum class DirectionsMode { Driving, Walking, Transit };

struct MapsLaunchOptions {
    std::optional<DirectionsMode> directionsMode;  // none: show the items, no directions
};

// One hand-off to the maps app.
struct MapsAppOpening {
    std::vector<MapItem> items;
    MapsLaunchOptions options;
};

// The platform's maps app. There is none to switch to: each hand-off is kept, in order, for
// tests and diagnostics to read. Thread-safe; base::resetForTests() forgets them.
class MapsApp {
  public:
    // True when the app took the items (at least one).
    static bool openMapsWithItems(const std::vector<MapItem>& items, const MapsLaunchOptions& options);
    [[nodiscard]] static std::vector<MapsAppOpening> openings();
};

}  // namespace device
