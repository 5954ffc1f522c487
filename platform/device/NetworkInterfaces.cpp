/*
 * Builds the list afresh from the settings on each call, loopback first, so a changed address
 * shows in the next list and an empty one drops its entry.
 */
#include "platform/device/NetworkInterfaces.h"

#include "platform/base/Settings.h"

namespace device {

std::vector<NetworkInterface> NetworkInterfaces::list() {
    std::vector<NetworkInterface> interfaces{{"lo0", "127.0.0.1"}};
    const std::string wifi = base::Settings::string("device.wifiAddress", "127.0.0.1");
    if (!wifi.empty()) interfaces.push_back({"en0", wifi});
    const std::string cellular = base::Settings::string("device.cellularAddress");
    if (!cellular.empty()) interfaces.push_back({"pdp_ip0", cellular});
    return interfaces;
}

}  // namespace device
