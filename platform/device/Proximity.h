#pragma once

namespace device {

// Posted (object: none) on the thread that moved the device, only while monitoring is on.
inline constexpr const char* kDeviceProximityStateDidChangeNotification =
    "DeviceProximityStateDidChangeNotification";

// The proximity sensor. There is none here: tests move the device with setNear(). The
// state reads false (far) while monitoring is off, as a phone's does. Thread-safe;
// base::resetForTests() switches monitoring off and moves the device away.
class Proximity {
  public:
    static void setMonitoringEnabled(bool enabled);
    [[nodiscard]] static bool isMonitoringEnabled();
    // True while something (an ear) is near the screen and monitoring is on.
    [[nodiscard]] static bool state();

    // Moves the device; posts the change when monitoring is on and the state changed.
    static void setNear(bool near);
};

}  // namespace device
