#pragma once

#include "platform/ui/Geometry.h"

namespace ui {

// Posted (base::NotificationCenter, no object) on the main thread when the device has turned;
// the screen's bounds already have the new size.
inline constexpr const char* kDeviceOrientationDidChangeNotification = "DeviceOrientationDidChangeNotification";

// The phone's screen: 375 by 667 points at scale 2 unless a test picks another size.
class Screen {
public:
    static Screen& main();
    Rect bounds() const { return bounds_; }
    double scale() const { return scale_; }
    void setBounds(const Rect& bounds) { bounds_ = bounds; }
    void setScale(double scale) { scale_ = scale; }

private:
    Rect bounds_ = Rect::make(0, 0, 375, 667);
    double scale_ = 2;
};

}  // namespace ui
