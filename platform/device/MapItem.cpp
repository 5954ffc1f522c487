/*
 * Builds map items and records each hand-off to the maps app in one process-wide log, whose mutex
 * guards adding, copying and clearing.
 */
#include "platform/device/MapItem.h"

#include <mutex>

#include "platform/base/Reset.h"

namespace device {
namespace {

struct Log {
    std::mutex mutex;
    std::vector<MapsAppOpening> openings;
};

Log& log() {
    // Created once, on first use, and never deleted, so the pointer held by the reset callback
    // stays valid.
    static Log* instance = [] {
        auto* created = new Log;
        base::registerReset([created] {
            std::lock_guard lock(created->mutex);
            created->openings.clear();
        });
        return created;
    }();
    return *instance;
}

}  // namespace

MapItem MapItem::forCurrentLocation() {
    MapItem item;
    item.name = "当前位置";
    item.isCurrentLocation = true;
    return item;
}

MapItem MapItem::withPlacemark(Placemark placemark) {
    MapItem item;
    // The name is copied before the placemark is moved from.
    item.name = placemark.name;
    item.placemark = std::move(placemark);
    return item;
}

bool MapsApp::openMapsWithItems(const std::vector<MapItem>& items, const MapsLaunchOptions& options) {
    if (items.empty()) return false;
    Log& l = log();
    std::lock_guard lock(l.mutex);
    l.openings.push_back({items, options});
    return true;
}

std::vector<MapsAppOpening> MapsApp::openings() {
    Log& l = log();
    std::lock_guard lock(l.mutex);
    // The copy is made under the lock, so callers can read it while others append.
    return l.openings;
}

}  // namespace device
