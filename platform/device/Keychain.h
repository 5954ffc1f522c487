#pragma once

#include <optional>
#include <string>

namespace device {

// Generic passwords by service and account. Kept in one owner-only file,
// home/Library/Keychain/keychain.json, that outlives the app's own state (preferences,
// documents) but not a wipe of the whole sandbox. Thread-safe; values are never logged.
class Keychain {
  public:
    static std::optional<std::string> read(const std::string& service, const std::string& account);
    // True when the entry was added now; false when one exists already (it is left as it
    // is) or the keychain could not be written.
    [[nodiscard]] static bool addIfAbsent(const std::string& service, const std::string& account,
                                          const std::string& value);
    // Adds or replaces the entry; false when it could not be written.
    [[nodiscard]] static bool set(const std::string& service, const std::string& account,
                                  const std::string& value);
    // True when an entry was removed.
    static bool remove(const std::string& service, const std::string& account);
};

// This device's identifier for the app's maker: an upper-case UUID of 36 characters, made
// once and kept in the standard user defaults under "device.vendorIdentifier".
std::string vendorIdentifier();

}  // namespace device
