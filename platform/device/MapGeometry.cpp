/*
 * Converts between metres and degrees for map regions, treating the ground around a region's
 * centre as flat. A degree of latitude has one fixed length, while a degree of longitude shrinks
 * with the cosine of the latitude.
 */
#include "platform/device/MapGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace device {

// The edges count as inside: a centre of 35 with a span of 40 holds latitudes 15 to 55.
bool CoordinateRegion::contains(Coordinate2D c) const {
    return std::fabs(c.latitude - center.latitude) <= span.latitudeDelta / 2 &&
           std::fabs(c.longitude - center.longitude) <= span.longitudeDelta / 2;
}

// At 60 degrees the cosine is 0.5, giving about 55,660 metres. Callers divide by the result.
double metresPerDegreeLongitude(double latitude) {
    // Never zero, so that a region at a pole still has a width.
    return std::max(kMetresPerDegreeLatitude * std::cos(latitude * std::numbers::pi / 180), 1.0);
}

CoordinateRegion coordinateRegionMakeWithDistance(Coordinate2D center, double latitudinalMetres,
                                                  double longitudinalMetres) {
    return {center,
            {latitudinalMetres / kMetresPerDegreeLatitude,
             longitudinalMetres / metresPerDegreeLongitude(center.latitude)}};
}

CoordinateRegion regionBounding(const std::vector<Coordinate2D>& coordinates, double margin,
                                double minimumMetres) {
    if (coordinates.empty()) return {};
    // Starting from the first coordinate needs no sentinel extremes.
    double minLat = coordinates.front().latitude, maxLat = minLat;
    double minLon = coordinates.front().longitude, maxLon = minLon;
    for (const Coordinate2D& c : coordinates) {
        minLat = std::min(minLat, c.latitude);
        maxLat = std::max(maxLat, c.latitude);
        minLon = std::min(minLon, c.longitude);
        maxLon = std::max(maxLon, c.longitude);
    }
    const Coordinate2D center{(minLat + maxLat) / 2, (minLon + maxLon) / 2};
    const CoordinateRegion least = coordinateRegionMakeWithDistance(center, minimumMetres, minimumMetres);
    // A spread of 2 degrees with a margin of 0.1 becomes 2.4. A single coordinate has no spread,
    // so the minimum decides.
    return {center,
            {std::max((maxLat - minLat) * (1 + 2 * margin), least.span.latitudeDelta),
             std::max((maxLon - minLon) * (1 + 2 * margin), least.span.longitudeDelta)}};
}

}  // namespace device
