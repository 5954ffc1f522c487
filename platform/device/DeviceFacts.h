#pragma once

#include <string>

namespace device {

// What the app may ask of the device it runs on. The system version comes from the setting
// "device.systemVersion" (default "10.3").
class DeviceFacts {
  public:
    [[nodiscard]] static std::string systemVersion();
    // The leading number of the system version (10 for "10.3"); 0 when it has none.
    [[nodiscard]] static int systemMajorVersion();
};

}  // namespace device
