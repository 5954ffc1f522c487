#pragma once

#include "platform/device/Location.h"

namespace device {

// The offset datum (GCJ-02) that maps shown in China are drawn in. The location receiver
// reports WGS-84; the map view and the local search hand out GCJ-02, as the phone's maps do.
// Outside China the two are the same. Stateless and thread-safe.
class ChinaDatum {
  public:
    ChinaDatum() = delete;

    // Points exactly on a bound count as inside.
    [[nodiscard]] static bool isOutOfChina(Coordinate2D coordinate);
    [[nodiscard]] static Coordinate2D wgsToGcj(Coordinate2D wgs);
    // The receiver's coordinate of a point of the map (within a millionth of a degree).
    [[nodiscard]] static Coordinate2D gcjToWgs(Coordinate2D gcj);
    // The offsets in metres-like units before scaling, for x = lon - 105 and y = lat - 35.
    [[nodiscard]] static double latitudeOffset(double x, double y);
    [[nodiscard]] static double longitudeOffset(double x, double y);
};

}  // namespace device
