/*
 * Checks coordinates and measures distances on a sphere of the earth's mean radius, leaving its
 * flattening out.
 */
#include "platform/device/Location.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace device {
namespace {

constexpr double kEarthRadiusMetres = 6'371'008.8;  // the mean radius

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

}  // namespace

bool Coordinate2D::isValid() const {
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90.0 &&
           std::abs(longitude) <= 180.0;
}

double Location::distanceFromLocation(const Location& other) const {
    // Haversine: well-conditioned for the short distances a distance filter compares.
    const double dLat = radians(other.coordinate.latitude - coordinate.latitude);
    // Crossing the 180th meridian needs no special case: from 179.9 to -179.9 the squared sine
    // below is that of a 0.2 degree step.
    const double dLon = radians(other.coordinate.longitude - coordinate.longitude);
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(radians(coordinate.latitude)) * std::cos(radians(other.coordinate.latitude)) *
                         std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding could lift the root above 1 for opposite points, where asin gives NaN.
    return 2 * kEarthRadiusMetres * std::asin(std::min(1.0, std::sqrt(a)));
}

}  // namespace device
