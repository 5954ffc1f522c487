#pragma once

#include <memory>
#include <string>

#include "platform/device/LocationManager.h"

namespace base {
class DelayedCall;
}
namespace device {
struct Placemark;
}

// The screens' one-shot locating (the city chooser, the seeker's home tab, the position results):
// a location manager that updates for a while (kUpdatingSeconds by default; 0: until the screen
// stops it) once it may, asking for when-in-use permission first when
// the user has not decided yet. The screen stays the manager's delegate and hands on the
// authorisation changes and failures it hears of. Main thread only.
class KQLocationUpdates {
  public:
    static constexpr double kUpdatingSeconds = 10;

    explicit KQLocationUpdates(double updatingSeconds = kUpdatingSeconds);
    ~KQLocationUpdates();
    KQLocationUpdates(const KQLocationUpdates&) = delete;
    KQLocationUpdates& operator=(const KQLocationUpdates&) = delete;

    // Makes the manager with the delegate and starts it, or asks for permission. False, with
    // nothing made, while location services are off, restricted or denied.
    bool start(std::weak_ptr<device::LocationManagerDelegate> delegate);
    // A permission granted later starts the updates.
    void didChangeAuthorizationStatus(device::AuthorizationStatus status);
    // A denial stops the updates and drops the delegate; other errors change nothing.
    void didFailWithError(device::LocationManager& manager, const device::LocationError& error);
    // Stops the updates and drops the delegate (the screen went away).
    void stop();

    [[nodiscard]] const std::shared_ptr<device::LocationManager>& manager() const { return manager_; }

    // The city a located placemark names, as the city lists spell it: its locality, else its
    // administrative area, without a final "市" ("深圳市" is listed and shown as "深圳").
    [[nodiscard]] static std::string cityOf(const device::Placemark& place);

    // A located placemark's address as province, city and district joined by "-": its state, then
    // its city when that differs from the state, then its district, each only when not empty (a
    // municipality gives state and district).
    [[nodiscard]] static std::string formattedAddress(const device::Placemark& place);

  private:
    void startUpdatingForAWhile();

    double updatingSeconds_;
    std::shared_ptr<device::LocationManager> manager_;
    std::shared_ptr<base::DelayedCall> stopUpdating_;
};
