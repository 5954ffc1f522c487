#pragma once

#include "platform/device/Location.h"

// Converts between the three datums the app meets: WGS-84 from the location service, GCJ-02 of
// the maps shown in China and BD-09 of every coordinate the backend stores. Stateless; no method
// fails.
//
// The GCJ-02 -> BD-09 rule is not the textbook one (it takes a square root of lat * pi and
// multiplies by pi instead of x_pi). It is kept on purpose: every coordinate the app has ever sent
// to the backend was made with it, so a "corrected" rule would put new points about 20 m away from
// the stored ones. Its reverse (BD-09 -> GCJ-02) is the textbook one, so a round trip drifts by
// about 0.0002 degrees; callers must not rely on round trips.
class KQLocationConverter {
  public:
    // Latitude then longitude, in degrees: the platform's coordinate.
    using Coordinate = device::Coordinate2D;

    KQLocationConverter() = delete;

    [[nodiscard]] static Coordinate transformFromWGSToGCJ(Coordinate wgsLoc);
    // A search over a shrinking box of WGS-84 candidates, at most 31 rounds.
    [[nodiscard]] static Coordinate transformFromGCJToWGS(Coordinate gcjLoc);
    [[nodiscard]] static Coordinate transformFromGCJToBaidu(Coordinate gcjLoc);
    [[nodiscard]] static Coordinate transformFromBaiduToGCJ(Coordinate bdLoc);
    // Outside China GCJ-02 equals WGS-84. Points exactly on a bound count as inside.
    [[nodiscard]] static bool isLocationOutOfChina(Coordinate location);
    [[nodiscard]] static double transformLatWithX(double x, double y);
    [[nodiscard]] static double transformLonWithX(double x, double y);
};
