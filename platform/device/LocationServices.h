#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/device/LocationManager.h"

namespace device {

// The device's side of location: whether services are on, the app's authorisation, the
// user's answer to the next request and the fix the receiver reports. Each comes from the
// settings until a test (or a developer tool) sets it:
//   "device.locationServicesEnabled"  default true
//   "device.locationAuthorization"    the answer: "authorizedWhenInUse" (default),
//                                     "authorizedAlways", "denied", "restricted" or
//                                     "notDetermined" (the user never answers)
//   "device.latitude", "device.longitude", "device.altitude", "device.horizontalAccuracy"
//                                     the fix, WGS-84; default 22.5470, 114.1220 (Shenzhen)
// Changes reach the managers on the main queue. Thread-safe; base::resetForTests() returns
// everything to the settings.
class LocationServices {
  public:
    [[nodiscard]] static bool enabled();
    // Turning services off fails every updating manager with LocationErrorDenied; turning
    // them on again resumes its fixes.
    static void setEnabled(bool enabled);

    [[nodiscard]] static AuthorizationStatus status();
    // The user changes the app's authorisation in the system's settings: every manager's
    // delegate hears of it, and updating managers get a fix or a denial.
    static void setStatus(AuthorizationStatus status);

    [[nodiscard]] static AuthorizationStatus answer();
    static void setAnswer(AuthorizationStatus answer);

    // The fix the receiver would report now; nullopt when none can be had (no sky, or a
    // configured coordinate that is out of range).
    [[nodiscard]] static std::optional<Location> fix();
    // The receiver moves: updating managers report the new fix, subject to their distance filter.
    static void setFix(const Location& location);
    static void setFix(double latitude, double longitude);
    static void setNoFix();
    static void useConfiguredFix();

  private:
    friend class LocationManager;
    static void add(const std::weak_ptr<LocationManager>& manager);
    // The user answers a request (on the main queue).
    static void answerRequest();
    // On the main queue: tells every live manager.
    static void notifyStatus(AuthorizationStatus status);
    static void notifyFixChanged();
};

// The settings' text for a status ("authorizedWhenInUse", ...) and back; nullopt for an
// unknown text. The numbers 0-4 are read as well.
std::string authorizationStatusName(AuthorizationStatus status);
std::optional<AuthorizationStatus> authorizationStatusFromName(const std::string& name);

}  // namespace device
