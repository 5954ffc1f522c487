#pragma once

#include <memory>

#include "Classes/Kit/models/KQLocationConverter.h"
#include "platform/device/MapItem.h"
#include "platform/ui/Color.h"

namespace device {
class MapView;
}
namespace ui {
class View;
}

// What the two map screens share: their root view, the system-dependent choices
// (the scale from system 9 on; directions by transit from 9 on, on foot before) and the
// 2000 m view around a point.
class KQMapScreens {
  public:
    KQMapScreens() = delete;

    static constexpr double kRegionMetres = 2000;

    [[nodiscard]] static std::shared_ptr<ui::View> rootView();
    [[nodiscard]] static bool showsScale();
    [[nodiscard]] static device::DirectionsMode directionsMode();
    // The map shows kRegionMetres both ways around coordinate (GCJ-02), fitted, animated.
    static void showAround(device::MapView& map, KQLocationConverter::Coordinate coordinate);
};
