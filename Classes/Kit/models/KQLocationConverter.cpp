/*
 * Shifts coordinates between WGS-84, GCJ-02 and BD-09. The forward shift from WGS-84 is delegated
 * to the device layer, and the two BD-09 conversions are closed formulas in polar form. The way
 * back to WGS-84 is searched instead, by applying the forward shift to candidates until one lands
 * close enough to the target.
 */
#include "Classes/Kit/models/KQLocationConverter.h"

#include <cmath>

#include "platform/device/ChinaDatum.h"

namespace {

// The constants are written out as the stored coordinates were made with them; deriving them
// (pi * 3000 / 180) could differ in the last bit.
constexpr double kPi = 3.141592653589793;
constexpr double kXPi = 52.35987755982988;

// The bounds may come in either order, and both count as inside.
bool between(double value, double bound1, double bound2) {
    return value >= std::fmin(bound1, bound2) && value <= std::fmax(bound1, bound2);
}

bool targetBetween(KQLocationConverter::Coordinate target, KQLocationConverter::Coordinate corner,
                   KQLocationConverter::Coordinate mid) {
    return between(target.latitude, corner.latitude, mid.latitude) &&
           between(target.longitude, corner.longitude, mid.longitude);
}

}  // namespace

// The forward shift is the map's own datum, kept once in the device layer that draws the map.
bool KQLocationConverter::isLocationOutOfChina(Coordinate location) {
    return device::ChinaDatum::isOutOfChina(location);
}

double KQLocationConverter::transformLatWithX(double x, double y) {
    return device::ChinaDatum::latitudeOffset(x, y);
}

double KQLocationConverter::transformLonWithX(double x, double y) {
    return device::ChinaDatum::longitudeOffset(x, y);
}

KQLocationConverter::Coordinate KQLocationConverter::transformFromWGSToGCJ(Coordinate wgsLoc) {
    return device::ChinaDatum::wgsToGcj(wgsLoc);
}

KQLocationConverter::Coordinate KQLocationConverter::transformFromGCJToBaidu(Coordinate gcjLoc) {
    const double x = gcjLoc.longitude;
    const double y = gcjLoc.latitude;
    const double z = std::sqrt(x * x + y * y) + 0.00002 * std::sqrt(y * kPi);
    const double theta = std::atan2(y, x) + 0.000003 * std::cos(x * kPi);
    // sin goes with latitude and cos with longitude because theta came from atan2(latitude,
    // longitude). The constant offsets are added last, so the reverse conversion subtracts them
    // first.
    return {z * std::sin(theta) + 0.006, z * std::cos(theta) + 0.0065};
}

KQLocationConverter::Coordinate KQLocationConverter::transformFromBaiduToGCJ(Coordinate bdLoc) {
    const double x = bdLoc.longitude - 0.0065;
    const double y = bdLoc.latitude - 0.006;
    const double z = std::sqrt(x * x + y * y) - 0.00002 * std::sin(y * kXPi);
    const double theta = std::atan2(y, x) - 0.000003 * std::cos(x * kXPi);
    return {z * std::sin(theta), z * std::cos(theta)};
}

// Starts from a box one degree a side around the target and keeps one quarter per round. For 22.5,
// 114.0 the first midpoint is that same point; if the target lies between the shifted lower left
// corner and the shifted midpoint, the next box is 22.0 to 22.5 by 113.5 to 114.0.
KQLocationConverter::Coordinate KQLocationConverter::transformFromGCJToWGS(Coordinate gcjLoc) {
    const double threshold = 0.00001;
    double minLat = gcjLoc.latitude - 0.5;
    double maxLat = gcjLoc.latitude + 0.5;
    double minLon = gcjLoc.longitude - 0.5;
    double maxLon = gcjLoc.longitude + 0.5;
    int remaining = 30;
    while (true) {
        const Coordinate leftBottom = transformFromWGSToGCJ({minLat, minLon});
        const Coordinate rightBottom = transformFromWGSToGCJ({minLat, maxLon});
        const Coordinate leftUp = transformFromWGSToGCJ({maxLat, minLon});
        const Coordinate midPoint{(maxLat + minLat) * 0.5, (maxLon + minLon) * 0.5};
        const Coordinate mid = transformFromWGSToGCJ(midPoint);
        // Bounds the loop: the 31st round returns its midpoint even when it misses the threshold.
        if (--remaining < 0) return midPoint;
        if (std::fabs(mid.latitude - gcjLoc.latitude) + std::fabs(mid.longitude - gcjLoc.longitude) <=
            threshold) {
            return midPoint;
        }
        // The comparison uses shifted points, while the box itself stays in WGS-84.
        if (targetBetween(gcjLoc, leftBottom, mid)) {
            maxLat = midPoint.latitude;
            maxLon = midPoint.longitude;
        } else if (targetBetween(gcjLoc, rightBottom, mid)) {
            maxLat = midPoint.latitude;
            minLon = midPoint.longitude;
        } else if (targetBetween(gcjLoc, leftUp, mid)) {
            minLat = midPoint.latitude;
            maxLon = midPoint.longitude;
        } else {
            // The upper right quarter is taken untested, so a target that fits none of the tested
            // quarters also lands here.
            minLat = midPoint.latitude;
            minLon = midPoint.longitude;
        }
    }
}
