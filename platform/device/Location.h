#pragma once

#include "platform/base/Date.h"

namespace device {

// Degrees. Fixes are WGS-84, as a phone's satellite receiver reports them.
struct Coordinate2D {
    double latitude = 0;
    double longitude = 0;

    // Latitude within ±90, longitude within ±180, both finite.
    [[nodiscard]] bool isValid() const;
};

// One fix of the location manager.
struct Location {
    Coordinate2D coordinate;
    double altitude = 0;            // metres above sea level
    double horizontalAccuracy = 0;  // metres; negative means the coordinate is not valid
    double verticalAccuracy = 0;    // metres; negative means the altitude is not valid
    base::Date timestamp;

    // Metres along the great circle between the two coordinates (altitude is ignored).
    [[nodiscard]] double distanceFromLocation(const Location& other) const;
};

}  // namespace device
