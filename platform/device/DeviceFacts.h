#pragma once

#include <optional>
#include <string>

namespace device {

// What the app may ask of the device it runs on. The system version comes from the setting
// "device.systemVersion" (default "10.3", the phone system the app compares versions with);
// the machine identifier is the kernel's machine name (uname); a desktop has no SIM, so
// the carrier's codes and the radio access technology are absent. Tests may set these;
// base::resetForTests() returns them to the device's own. Thread-safe.
class DeviceFacts {
  public:
    [[nodiscard]] static std::string systemVersion();
    // The leading number of the system version (10 for "10.3"); 0 when it has none.
    [[nodiscard]] static int systemMajorVersion();
    // The hardware machine identifier ("x86_64" on a PC, "iPhone7,2" on a phone).
    [[nodiscard]] static std::string machine();
    // The carrier's mobile country and network codes ("460", "01"); nullopt without a SIM.
    [[nodiscard]] static std::optional<std::string> mobileCountryCode();
    [[nodiscard]] static std::optional<std::string> mobileNetworkCode();
    // The cellular radio in use ("CTRadioAccessTechnologyLTE"); nullopt when unknown.
    [[nodiscard]] static std::optional<std::string> radioAccessTechnology();

    // nullopt returns a fact to the device's own. (The system version is a setting.)
    static void setMachine(std::optional<std::string> machine);
    static void setCarrier(std::optional<std::string> mobileCountryCode, std::optional<std::string> mobileNetworkCode);
    static void setRadioAccessTechnology(std::optional<std::string> technology);
};

}  // namespace device
