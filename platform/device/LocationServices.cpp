/*
 * Holds the location state that all managers share: whether services are on, the authorisation,
 * the answer a request will get, and the fix. For all but the authorisation, a value set by a call
 * wins over the settings until a reset. Changes are passed to the live managers on the main queue,
 * while setAnswer and setNoFix notify nobody. The mutex is released before managers are called,
 * because they call back into enabled(), status() and fix(), which lock it again.
 */
#include "platform/device/LocationServices.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/base/Settings.h"

namespace device {
namespace {

constexpr double kDefaultLatitude = 22.5470;
constexpr double kDefaultLongitude = 114.1220;
constexpr double kDefaultAccuracy = 10.0;

// Settings reads the configured fix, Set uses the one given to setFix, and None reports that there
// is no fix.
enum class FixSource { Settings, Set, None };

struct LocationState {
    std::mutex mutex;
    // Empty means that the setting decides; the same holds for answer.
    std::optional<bool> enabled;
    // What a request will be answered with, not the present authorisation, which is status.
    std::optional<AuthorizationStatus> answer;
    AuthorizationStatus status = AuthorizationStatus::NotDetermined;
    FixSource fixSource = FixSource::Settings;
    // Read only while fixSource is Set, so a reset need not clear it.
    Location fix;
    std::vector<std::weak_ptr<LocationManager>> managers;
};

LocationState& locationState() {
    static LocationState* instance = [] {
        auto* created = new LocationState;
        base::registerReset([created] {
            std::lock_guard lock(created->mutex);
            created->enabled.reset();
            created->answer.reset();
            created->status = AuthorizationStatus::NotDetermined;
            created->fixSource = FixSource::Settings;
            // Managers join the list only when created, so one that outlives a reset hears of no
            // later changes.
            created->managers.clear();
        });
        return created;
    }();
    return *instance;
}

// The live managers, pruned of the dead.
std::vector<std::shared_ptr<LocationManager>> liveManagers() {
    // Returns strong pointers taken under the lock. Callers walk this list after the lock is
    // released, so a callback may create or drop managers without disturbing the walk, and each
    // manager in it lives until the walk ends. One created during the walk is not in it.
    LocationState& s = locationState();
    std::lock_guard lock(s.mutex);
    std::vector<std::shared_ptr<LocationManager>> live;
    std::erase_if(s.managers, [&live](const std::weak_ptr<LocationManager>& weak) {
        auto manager = weak.lock();
        if (!manager) return true;
        live.push_back(std::move(manager));
        return false;
    });
    return live;
}

// A numeric setting; nullopt (and a message) when it is present but not a number.
std::optional<double> numberSetting(const char* key, double fallback) {
    const bool present = !base::Settings::string(key).empty();
    const double value = base::Settings::number(key, fallback);
    // Asks twice with different fallbacks, because a result that is only the fallback changes with
    // it: for "abc" and a fallback of 10 the results are 10 and 11, while "12.5" gives 12.5 both
    // times.
    if (present && value != base::Settings::number(key, fallback + 1)) {
        std::fprintf(stderr, "location: the setting %s is not a number; no fix can be had\n", key);
        return std::nullopt;
    }
    return value;
}

std::optional<Location> configuredFix() {
    const auto latitude = numberSetting("device.latitude", kDefaultLatitude);
    const auto longitude = numberSetting("device.longitude", kDefaultLongitude);
    const auto altitude = numberSetting("device.altitude", 0);
    const auto accuracy = numberSetting("device.horizontalAccuracy", kDefaultAccuracy);
    // Tested after all four are read, so that each bad setting gets its own message.
    if (!latitude || !longitude || !altitude || !accuracy) return std::nullopt;
    Location fix;
    fix.coordinate = {*latitude, *longitude};
    fix.altitude = *altitude;
    fix.horizontalAccuracy = *accuracy;
    // One setting serves both accuracies.
    fix.verticalAccuracy = *accuracy;
    if (!fix.coordinate.isValid()) {
        std::fprintf(stderr, "location: the configured coordinate is out of range; no fix can be had\n");
        return std::nullopt;
    }
    return fix;
}

}  // namespace

std::string authorizationStatusName(AuthorizationStatus status) {
    switch (status) {
        case AuthorizationStatus::NotDetermined:
            return "notDetermined";
        case AuthorizationStatus::Restricted:
            return "restricted";
        case AuthorizationStatus::Denied:
            return "denied";
        case AuthorizationStatus::AuthorizedAlways:
            return "authorizedAlways";
        case AuthorizationStatus::AuthorizedWhenInUse:
            return "authorizedWhenInUse";
    }
    // Reached only by a value outside the enumeration, which a cast can produce.
    return "notDetermined";
}

std::optional<AuthorizationStatus> authorizationStatusFromName(const std::string& name) {
    // Relies on the statuses being numbered 0 to 4 without a gap. Both "authorizedAlways" and "3"
    // give AuthorizedAlways; the match is exact, so "03" gives nothing.
    for (int n = 0; n <= 4; ++n) {
        const auto status = static_cast<AuthorizationStatus>(n);
        if (name == authorizationStatusName(status) || name == std::to_string(n)) return status;
    }
    return std::nullopt;
}

bool LocationServices::enabled() {
    {
        LocationState& s = locationState();
        std::lock_guard lock(s.mutex);
        if (s.enabled) return *s.enabled;
    }
    return base::Settings::boolean("device.locationServicesEnabled", true);
}

void LocationServices::setEnabled(bool enabled) {
    {
        LocationState& s = locationState();
        std::lock_guard lock(s.mutex);
        s.enabled = enabled;
    }
    // Goes out as a fix change: managers that are updating look at enabled() again and report a
    // denial when it is off, or schedule a fix when authorised and the distance filter allows it.
    base::mainQueue().async([] { notifyFixChanged(); });
}

AuthorizationStatus LocationServices::status() {
    LocationState& s = locationState();
    std::lock_guard lock(s.mutex);
    return s.status;
}

void LocationServices::setStatus(AuthorizationStatus status) {
    {
        LocationState& s = locationState();
        std::lock_guard lock(s.mutex);
        // Setting the same status again sends no notice.
        if (s.status == status) return;
        s.status = status;
    }
    // The status is captured by value, so each change is reported with its own status even if
    // another follows before the task runs.
    base::mainQueue().async([status] { notifyStatus(status); });
}

AuthorizationStatus LocationServices::answer() {
    {
        LocationState& s = locationState();
        std::lock_guard lock(s.mutex);
        if (s.answer) return *s.answer;
    }
    const std::string name = base::Settings::string("device.locationAuthorization", "authorizedWhenInUse");
    if (auto status = authorizationStatusFromName(name)) return *status;
    // A wrong setting must not hand out the user's position.
    std::fprintf(stderr,
                 "location: the setting device.locationAuthorization is not a status; read as denied\n");
    return AuthorizationStatus::Denied;
}

void LocationServices::setAnswer(AuthorizationStatus answer) {
    LocationState& s = locationState();
    std::lock_guard lock(s.mutex);
    // Takes effect at the next answerRequest(); the present status does not change, so there is
    // nothing to notify.
    s.answer = answer;
}

std::optional<Location> LocationServices::fix() {
    LocationState& s = locationState();
    // A unique_lock, so that it can be released before the settings are read. A fix that was set
    // is returned unchecked; deliverFix tests its coordinate.
    std::unique_lock lock(s.mutex);
    if (s.fixSource == FixSource::Set) return s.fix;
    if (s.fixSource == FixSource::None) return std::nullopt;
    lock.unlock();
    return configuredFix();
}

void LocationServices::setFix(const Location& location) {
    {
        LocationState& s = locationState();
        std::lock_guard lock(s.mutex);
        // Source and fix change under one lock, so that fix() cannot see Set together with an
        // older location.
        s.fixSource = FixSource::Set;
        s.fix = location;
    }
    base::mainQueue().async([] { notifyFixChanged(); });
}

void LocationServices::setFix(double latitude, double longitude) {
    Location location;
    location.coordinate = {latitude, longitude};
    location.horizontalAccuracy = kDefaultAccuracy;
    location.verticalAccuracy = kDefaultAccuracy;
    setFix(location);
}

void LocationServices::setNoFix() {
    LocationState& s = locationState();
    std::lock_guard lock(s.mutex);
    // Sends no notice. A delivery already waiting finds no fix and reports
    // LocationErrorLocationUnknown.
    s.fixSource = FixSource::None;
}

void LocationServices::useConfiguredFix() {
    {
        LocationState& s = locationState();
        std::lock_guard lock(s.mutex);
        s.fixSource = FixSource::Settings;
    }
    base::mainQueue().async([] { notifyFixChanged(); });
}

void LocationServices::add(const std::weak_ptr<LocationManager>& manager) {
    LocationState& s = locationState();
    std::lock_guard lock(s.mutex);
    // Dead entries are dropped here too, so the list does not grow when managers come and go
    // without any notice being sent.
    std::erase_if(s.managers, [](const std::weak_ptr<LocationManager>& weak) { return weak.expired(); });
    s.managers.push_back(manager);
}

void LocationServices::notifyStatus(AuthorizationStatus status) {
    for (const auto& manager : liveManagers()) manager->authorizationChanged(status);
}

void LocationServices::notifyFixChanged() {
    for (const auto& manager : liveManagers()) manager->fixChanged();
}

void LocationServices::answerRequest() {
    // Fetched before locking, because answer() takes the same mutex.
    const AuthorizationStatus answered = answer();
    {
        LocationState& s = locationState();
        std::lock_guard lock(s.mutex);
        // A second request, or a change made meanwhile, finds the question settled.
        if (s.status != AuthorizationStatus::NotDetermined || answered == AuthorizationStatus::NotDetermined)
            return;
        // Stored before the notice, so that a delegate asking for authorizationStatus() in its
        // callback gets the new value. An answer of NotDetermined has returned above and leaves
        // the question open for another request.
        s.status = answered;
    }
    // Called directly and not queued, since requestAuthorization already runs this on the main
    // queue.
    notifyStatus(answered);
}

}  // namespace device
