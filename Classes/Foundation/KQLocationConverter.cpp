/*
 * Converts coordinates between the WGS, GCJ and Baidu systems, keeping no state, so calls need no
 * order. WGS to GCJ is computed directly: two offsets made of polynomials and sines are scaled to
 * degrees and added. GCJ to WGS searches for the point whose forward conversion lands on the
 * target. The Baidu conversions work on a point's distance and angle from the origin.
 */
#include "Classes/Foundation/KQLocationConverter.h"

#include <cmath>

namespace {

// The constants are written out as the stored coordinates were made with them; deriving them
// (a * (1 - ee), pi * 3000 / 180) could differ in the last bit.
constexpr double kPi = 3.141592653589793;
constexpr double kA = 6378245.0;
constexpr double kEe = 0.006693421622965943;
constexpr double kAOneMinusEe = 6335552.717000426;
constexpr double kXPi = 52.35987755982988;

// The bounds may come in either order and both ends count as inside, so callers need not sort the
// converted corners.
bool between(double value, double bound1, double bound2) {
    return value >= std::fmin(bound1, bound2) && value <= std::fmax(bound1, bound2);
}

bool targetBetween(KQLocationConverter::Coordinate target, KQLocationConverter::Coordinate corner,
                   KQLocationConverter::Coordinate mid) {
    return between(target.latitude, corner.latitude, mid.latitude) &&
           between(target.longitude, corner.longitude, mid.longitude);
}

}  // namespace

bool KQLocationConverter::isLocationOutOfChina(Coordinate location) {
    return location.longitude < 72.004 || location.longitude > 137.8347 || location.latitude < 0.8293 ||
           location.latitude > 55.8271;
}

// x and y are degrees east of 105 and north of 35. The result is a length, not degrees: at x = 0,
// y = 0 it is -100, and transformLonWithX gives 300.
double KQLocationConverter::transformLatWithX(double x, double y) {
    double ret = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x));
    ret += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
    ret += (20.0 * std::sin(y * kPi) + 40.0 * std::sin(y * kPi / 3.0)) * 2.0 / 3.0;
    ret += (160.0 * std::sin(y * kPi / 12.0) + 320.0 * std::sin(y * kPi / 30.0)) * 2.0 / 3.0;
    return ret;
}

double KQLocationConverter::transformLonWithX(double x, double y) {
    double ret = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x));
    ret += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
    ret += (20.0 * std::sin(x * kPi) + 40.0 * std::sin(x * kPi / 3.0)) * 2.0 / 3.0;
    ret += (150.0 * std::sin(x * kPi / 12.0) + 300.0 * std::sin(x * kPi / 30.0)) * 2.0 / 3.0;
    return ret;
}

KQLocationConverter::Coordinate KQLocationConverter::transformFromWGSToGCJ(Coordinate wgsLoc) {
    if (isLocationOutOfChina(wgsLoc)) return wgsLoc;
    const double lat = wgsLoc.latitude;
    const double lon = wgsLoc.longitude;
    double dLat = transformLatWithX(lon - 105.0, lat - 35.0);
    double dLon = transformLonWithX(lon - 105.0, lat - 35.0);
    const double radLat = lat / 180.0 * kPi;
    const double s = std::sin(radLat);
    // magic is 1 - ee * sin(lat)^2, from which the radii along the meridian and the parallel
    // follow; 180 / (radius * pi) turns a length into degrees. At latitude 35, longitude 105 the
    // offsets -100 and 300 become about -0.0009 and 0.0033. The range check above keeps the
    // latitude below 56, so cos(radLat) stays well away from zero.
    const double magic = s * (s * -kEe) + 1.0;
    const double sqrtMagic = std::sqrt(magic);
    dLat = (dLat * 180.0) / ((kAOneMinusEe / (magic * sqrtMagic)) * kPi);
    dLon = (dLon * 180.0) / ((kA / sqrtMagic) * std::cos(radLat) * kPi);
    return {lat + dLat, lon + dLon};
}

KQLocationConverter::Coordinate KQLocationConverter::transformFromGCJToBaidu(Coordinate gcjLoc) {
    const double x = gcjLoc.longitude;
    const double y = gcjLoc.latitude;
    const double z = std::sqrt(x * x + y * y) + 0.00002 * std::sqrt(y * kPi);
    const double theta = std::atan2(y, x) + 0.000003 * std::cos(x * kPi);
    return {z * std::sin(theta) + 0.006, z * std::cos(theta) + 0.0065};
}

// The fixed shift comes off first; the corrections to distance and angle are then computed from
// the shifted point. Latitude is the sine part and longitude the cosine part, matching atan2(y,
// x).
KQLocationConverter::Coordinate KQLocationConverter::transformFromBaiduToGCJ(Coordinate bdLoc) {
    const double x = bdLoc.longitude - 0.0065;
    const double y = bdLoc.latitude - 0.006;
    const double z = std::sqrt(x * x + y * y) - 0.00002 * std::sin(y * kXPi);
    const double theta = std::atan2(y, x) - 0.000003 * std::cos(x * kXPi);
    return {z * std::sin(theta), z * std::cos(theta)};
}

// Bisects a box of one degree a side around the target. The first midpoint is the target itself,
// so a point outside the converted range comes back at once, as the forward conversion leaves it
// unchanged.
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
        // Bounds the search: after 30 halvings the box is about 1e-9 degrees wide, and its
        // midpoint is returned even if the threshold was not met.
        if (--remaining < 0) return midPoint;
        if (std::fabs(mid.latitude - gcjLoc.latitude) + std::fabs(mid.longitude - gcjLoc.longitude) <=
            threshold) {
            return midPoint;
        }
        // The quarter whose converted corners enclose the target is kept; on a shared edge the
        // first match wins. The upper right quarter is not tested and takes whatever the other
        // three do not.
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
            minLat = midPoint.latitude;
            minLon = midPoint.longitude;
        }
    }
}
