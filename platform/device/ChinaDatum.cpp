#include "platform/device/ChinaDatum.h"

#include <cmath>

namespace device {
namespace {

// Written out as the stored coordinates of the app were made with them; deriving them
// (a * (1 - ee)) could differ in the last bit.
constexpr double kPi = 3.141592653589793;
constexpr double kA = 6378245.0;
constexpr double kEe = 0.006693421622965943;
constexpr double kAOneMinusEe = 6335552.717000426;

}  // namespace

bool ChinaDatum::isOutOfChina(Coordinate2D c) {
    return c.longitude < 72.004 || c.longitude > 137.8347 || c.latitude < 0.8293 || c.latitude > 55.8271;
}

double ChinaDatum::latitudeOffset(double x, double y) {
    double ret = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x));
    ret += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
    ret += (20.0 * std::sin(y * kPi) + 40.0 * std::sin(y * kPi / 3.0)) * 2.0 / 3.0;
    ret += (160.0 * std::sin(y * kPi / 12.0) + 320.0 * std::sin(y * kPi / 30.0)) * 2.0 / 3.0;
    return ret;
}

double ChinaDatum::longitudeOffset(double x, double y) {
    double ret = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x));
    ret += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
    ret += (20.0 * std::sin(x * kPi) + 40.0 * std::sin(x * kPi / 3.0)) * 2.0 / 3.0;
    ret += (150.0 * std::sin(x * kPi / 12.0) + 300.0 * std::sin(x * kPi / 30.0)) * 2.0 / 3.0;
    return ret;
}

Coordinate2D ChinaDatum::wgsToGcj(Coordinate2D wgs) {
    if (isOutOfChina(wgs)) return wgs;
    const double lat = wgs.latitude;
    const double lon = wgs.longitude;
    double dLat = latitudeOffset(lon - 105.0, lat - 35.0);
    double dLon = longitudeOffset(lon - 105.0, lat - 35.0);
    const double radLat = lat / 180.0 * kPi;
    const double s = std::sin(radLat);
    const double magic = s * (s * -kEe) + 1.0;
    const double sqrtMagic = std::sqrt(magic);
    dLat = (dLat * 180.0) / ((kAOneMinusEe / (magic * sqrtMagic)) * kPi);
    dLon = (dLon * 180.0) / ((kA / sqrtMagic) * std::cos(radLat) * kPi);
    return {lat + dLat, lon + dLon};
}

Coordinate2D ChinaDatum::gcjToWgs(Coordinate2D gcj) {
    if (isOutOfChina(gcj)) return gcj;
    // The offset changes slowly with the position: a few steps of taking the offset found at
    // the guess back off the map's point settle far below a centimetre.
    Coordinate2D wgs = gcj;
    for (int step = 0; step < 4; ++step) {
        const Coordinate2D shown = wgsToGcj(wgs);
        wgs.latitude += gcj.latitude - shown.latitude;
        wgs.longitude += gcj.longitude - shown.longitude;
    }
    return wgs;
}

}  // namespace device
