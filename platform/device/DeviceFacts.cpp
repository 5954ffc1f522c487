#include "platform/device/DeviceFacts.h"

#include <cstdlib>

#include "platform/base/Settings.h"

namespace device {

std::string DeviceFacts::systemVersion() {
    return base::Settings::string("device.systemVersion", "10.3");
}

int DeviceFacts::systemMajorVersion() {
    const std::string version = systemVersion();
    return std::atoi(version.c_str());
}

}  // namespace device
