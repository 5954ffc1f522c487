#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/Location.h"

namespace base {
class DelayedCall;
}

namespace device {

// The app's location authorisation, numbered as the phone numbers it.
enum class AuthorizationStatus : int {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    AuthorizedAlways = 3,
    AuthorizedWhenInUse = 4,
};

enum LocationErrorCode : int {
    LocationErrorLocationUnknown = 0,  // no fix can be had now
    LocationErrorDenied = 1,           // the user refused, or location services are off
};

struct LocationError {
    int code = LocationErrorLocationUnknown;
    std::string message;
};

inline constexpr double kLocationAccuracyBest = -1.0;
inline constexpr double kLocationAccuracyKilometer = 1000.0;
inline constexpr double kDistanceFilterNone = -1.0;

class LocationManager;

// Every method is optional. Calls come on the main thread, always from the main queue and
// never from inside the manager call that caused them.
class LocationManagerDelegate {
  public:
    virtual ~LocationManagerDelegate() = default;
    virtual void didUpdateLocations(LocationManager& manager, const std::vector<Location>& locations) {
        (void)manager;
        (void)locations;
    }
    virtual void didFailWithError(LocationManager& manager, const LocationError& error) {
        (void)manager;
        (void)error;
    }
    virtual void didChangeAuthorizationStatus(LocationManager& manager, AuthorizationStatus status) {
        (void)manager;
        (void)status;
    }
};

// Location updates for one client. The fixes and the user's answers come from the sandbox
// (see LocationServices): no receiver is asked. Main thread only; a manager that is
// destroyed gets no further delivery.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
  public:
    static std::shared_ptr<LocationManager> create();
    ~LocationManager();

    // Device-wide location services (settings "device.locationServicesEnabled", default on).
    [[nodiscard]] static bool locationServicesEnabled();
    // The app's authorisation; NotDetermined until the user answers a request.
    [[nodiscard]] static AuthorizationStatus authorizationStatus();

    // Held weakly: the delegate (usually the screen owning the manager) outlives nothing here.
    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate);
    [[nodiscard]] std::shared_ptr<LocationManagerDelegate> delegate() const;

    void setDesiredAccuracy(double metres);
    [[nodiscard]] double desiredAccuracy() const;
    // A new fix is reported only when it lies at least this far from the last one reported.
    void setDistanceFilter(double metres);
    [[nodiscard]] double distanceFilter() const;

    // Ask the user once: while the status is NotDetermined and services are on, the answer
    // arrives on the main queue and every manager's delegate hears of the change.
    void requestWhenInUseAuthorization();
    void requestAlwaysAuthorization();

    // Authorised: a fix arrives a moment later on the main queue. Denied, restricted or
    // services off: didFailWithError with LocationErrorDenied. Not determined: nothing until
    // the user allows it. No fix to be had: LocationErrorLocationUnknown.
    void startUpdatingLocation();
    void stopUpdatingLocation();
    [[nodiscard]] bool isUpdatingLocation() const;

    // The when-in-use flow of a client that follows the user. Start: not determined asks the
    // user (when-in-use), authorised (always or when in use) starts updating, refused or
    // restricted does nothing. Stop: stops updating while authorised. An authorisation change
    // asks again while not determined and starts once authorised.
    void startTrackingWhenInUse();
    void stopTrackingWhenInUse();
    void followAuthorizationChange(AuthorizationStatus status);

    // The last fix reported to this manager.
    [[nodiscard]] std::optional<Location> location() const;

    // How long a fix takes to arrive, in seconds of the clock.
    static constexpr double kFixDelay = 0.1;

    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

  private:
    struct Key {};

  public:
    explicit LocationManager(Key);

  private:
    friend class LocationServices;
    void requestAuthorization();
    void scheduleFix();
    void scheduleFailure(int code);
    void deliverFix();
    void authorizationChanged(AuthorizationStatus status);
    void fixChanged();

    std::weak_ptr<LocationManagerDelegate> delegate_;
    double desiredAccuracy_ = kLocationAccuracyBest;
    double distanceFilter_ = kDistanceFilterNone;
    bool updating_ = false;
    std::optional<Location> location_;
    std::shared_ptr<base::DelayedCall> pending_;
};

}  // namespace device
