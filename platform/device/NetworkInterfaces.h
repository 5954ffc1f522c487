#pragma once

#include <string>
#include <vector>

namespace device {

// One IPv4 entry of the phone's interface list.
struct NetworkInterface {
    std::string name;         // "lo0", "en0" (Wi-Fi), "pdp_ip0" (cellular)
    std::string ipv4Address;  // dotted
};

// The phone's interface list, as a call's media bridge reads it for its own address. A desktop
// has none of the phone's interfaces (and net::Reachability watches the machine's own), so the
// list is made from settings: "lo0" always carries 127.0.0.1; "en0" carries the address of
// "device.wifiAddress" (default 127.0.0.1, so that calls here stay on loopback; empty: not on
// Wi-Fi); "pdp_ip0" the address of "device.cellularAddress" (default none). Thread-safe.
class NetworkInterfaces {
  public:
    [[nodiscard]] static std::vector<NetworkInterface> list();
};

}  // namespace device
