/*
 * Keeps the vendor identifier in the keychain under the app's bundle identifier. Each read first
 * adds an entry if none exists, so the first stored value wins.
 */
#include "Classes/Foundation/KQDeviceIdentifier.h"

#include "platform/base/Bundle.h"
#include "platform/device/Keychain.h"

namespace {

constexpr char kAccount[] = "deviceIdentifier";

}  // namespace

void KQDeviceIdentifier::syncDeviceIdentifier() {
    (void)device::Keychain::addIfAbsent(base::Bundle::main().identifier(), kAccount,
                                        device::vendorIdentifier());
}

std::optional<std::string> KQDeviceIdentifier::deviceIdentifier() {
    syncDeviceIdentifier();
    return device::Keychain::read(base::Bundle::main().identifier(), kAccount);
}
