#pragma once

#include <vector>

#include "platform/device/Location.h"

namespace device {

// Degrees of a map's region.
struct CoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
    friend bool operator==(const CoordinateSpan&, const CoordinateSpan&) = default;
};

struct CoordinateRegion {
    Coordinate2D center;
    CoordinateSpan span;

    [[nodiscard]] bool contains(Coordinate2D coordinate) const;
};

// Metres along a meridian per degree of latitude (the sphere of the WGS-84 equatorial radius).
inline constexpr double kMetresPerDegreeLatitude = 111319.49079327357;

// Metres along the parallel at latitude per degree of longitude.
[[nodiscard]] double metresPerDegreeLongitude(double latitude);

// The region that is latitudinalMetres tall and longitudinalMetres wide around center.
[[nodiscard]] CoordinateRegion coordinateRegionMakeWithDistance(Coordinate2D center, double latitudinalMetres,
                                                                double longitudinalMetres);

// The smallest region holding every coordinate, widened by margin (a fraction of each
// span on every side) and to at least minimumMetres each way. No coordinates: an empty
// region at (0, 0).
[[nodiscard]] CoordinateRegion regionBounding(const std::vector<Coordinate2D>& coordinates, double margin,
                                              double minimumMetres);

}  // namespace device
