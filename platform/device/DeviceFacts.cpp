/*
 * Answers questions about the device from a setting (system version), from uname (machine) and
 * from a process-wide set of overrides. The carrier codes and the radio technology have no source
 * but the overrides, so they stay absent until set. Access to the overrides is under one mutex,
 * and the registered reset empties them all.
 */
#include "platform/device/DeviceFacts.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <mutex>

#include "platform/base/Reset.h"
#include "platform/base/Settings.h"

namespace device {
namespace {

struct Overrides {
    std::mutex mutex;
    // All guarded by mutex.
    std::optional<std::string> machine;
    std::optional<std::string> mobileCountryCode;
    std::optional<std::string> mobileNetworkCode;
    std::optional<std::string> radioAccessTechnology;
};

Overrides& overrides() {
    static Overrides* shared = [] {
        auto* created = new Overrides;  // never destroyed: read until the process ends
        base::registerReset([created] {
            std::lock_guard lock(created->mutex);
            created->machine.reset();
            created->mobileCountryCode.reset();
            created->mobileNetworkCode.reset();
            created->radioAccessTechnology.reset();
        });
        return created;
    }();
    return *shared;
}

// The pointer to member lets one locked body serve all four facts. The result is a copy made while
// the lock is held, so callers never hold a reference into data that another thread may change.
std::optional<std::string> read(std::optional<std::string> Overrides::*fact) {
    Overrides& o = overrides();
    std::lock_guard lock(o.mutex);
    return o.*fact;
}

void write(std::optional<std::string> Overrides::*fact, std::optional<std::string> value) {
    Overrides& o = overrides();
    std::lock_guard lock(o.mutex);
    o.*fact = std::move(value);
}

}  // namespace

std::string DeviceFacts::systemVersion() {
    return base::Settings::string("device.systemVersion", "10.3");
}

int DeviceFacts::systemMajorVersion() {
    const std::string version = systemVersion();
    // atoi stops at the first character that cannot continue the number, here the dot.
    return std::atoi(version.c_str());
}

std::string DeviceFacts::machine() {
    // An override wins over the kernel's answer, even an empty string, since only nullopt counts
    // as unset.
    if (auto machine = read(&Overrides::machine)) return *machine;
    struct utsname name {};
    if (uname(&name) != 0) return "";
    return name.machine;
}

std::optional<std::string> DeviceFacts::mobileCountryCode() { return read(&Overrides::mobileCountryCode); }

std::optional<std::string> DeviceFacts::mobileNetworkCode() { return read(&Overrides::mobileNetworkCode); }

std::optional<std::string> DeviceFacts::radioAccessTechnology() { return read(&Overrides::radioAccessTechnology); }

void DeviceFacts::setMachine(std::optional<std::string> machine) { write(&Overrides::machine, std::move(machine)); }

void DeviceFacts::setCarrier(std::optional<std::string> mobileCountryCode,
                             std::optional<std::string> mobileNetworkCode) {
    // One lock for both codes: with two write() calls, two threads setting carriers could leave
    // the country code of one beside the network code of the other.
    Overrides& o = overrides();
    std::lock_guard lock(o.mutex);
    o.mobileCountryCode = std::move(mobileCountryCode);
    o.mobileNetworkCode = std::move(mobileNetworkCode);
}

void DeviceFacts::setRadioAccessTechnology(std::optional<std::string> technology) {
    write(&Overrides::radioAccessTechnology, std::move(technology));
}

}  // namespace device
