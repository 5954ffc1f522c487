#pragma once

#include <optional>
#include <string>

// A stable identifier of this device for the login and registration calls: the vendor
// identifier as it was at the first call, kept in the keychain (account "deviceIdentifier",
// service = the app's bundle identifier), so it survives reinstalling the app and a later
// change of the vendor identifier.
class KQDeviceIdentifier {
  public:
    // Stores the current vendor identifier unless an entry exists; failures are ignored.
    static void syncDeviceIdentifier();
    // The stored entry after a sync; nullopt when the keychain could not keep one.
    [[nodiscard]] static std::optional<std::string> deviceIdentifier();
};
