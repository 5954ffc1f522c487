/*
 * Runs the location updates of one client. Starting, and the changes LocationServices passes on,
 * lead to scheduleFix or scheduleFailure, which keep at most one delivery waiting in pending_;
 * that delivery calls the delegate. Fixes do not repeat by themselves: each follows a start or a
 * change. updating_ records that the client wants updates, even while they are not allowed, so
 * that a later authorisation can begin them.
 */
#include "platform/device/LocationManager.h"

#include "platform/base/Queue.h"
#include "platform/device/LocationServices.h"

namespace device {
namespace {

bool isAuthorized(AuthorizationStatus status) {
    return status == AuthorizationStatus::AuthorizedAlways ||
           status == AuthorizationStatus::AuthorizedWhenInUse;
}

bool isRefused(AuthorizationStatus status) {
    return status == AuthorizationStatus::Denied || status == AuthorizationStatus::Restricted;
}

const char* locationErrorMessage(int code) {
    return code == LocationErrorDenied
               ? "The user denied access to the location, or location services are off"
               : "The location is unknown at the moment";
}

}  // namespace

std::shared_ptr<LocationManager> LocationManager::create() {
    // Registered here and not in the constructor, because a shared pointer must own the manager
    // before a weak one can be made from it.
    auto manager = std::make_shared<LocationManager>(Key{});
    LocationServices::add(manager);
    return manager;
}

LocationManager::LocationManager(Key) {}

LocationManager::~LocationManager() {
    // The waiting task holds only a weak pointer, so it could not reach a destroyed manager; this
    // takes the useless call off the queue.
    if (pending_) pending_->cancel();
}

bool LocationManager::locationServicesEnabled() {
    return LocationServices::enabled();
}

AuthorizationStatus LocationManager::authorizationStatus() {
    return LocationServices::status();
}

void LocationManager::setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) {
    delegate_ = std::move(delegate);
}

std::shared_ptr<LocationManagerDelegate> LocationManager::delegate() const {
    return delegate_.lock();
}

void LocationManager::setDesiredAccuracy(double metres) {
    desiredAccuracy_ = metres;
}
double LocationManager::desiredAccuracy() const {
    return desiredAccuracy_;
}
void LocationManager::setDistanceFilter(double metres) {
    // Zero or less turns the filter off. It is applied when the fix changes, not to the fix that
    // follows a start.
    distanceFilter_ = metres;
}
double LocationManager::distanceFilter() const {
    return distanceFilter_;
}

void LocationManager::requestWhenInUseAuthorization() {
    requestAuthorization();
}
void LocationManager::requestAlwaysAuthorization() {
    requestAuthorization();
}

// Both requests end here, so the status granted depends on LocationServices::answer() and not on
// which of them was made.
void LocationManager::requestAuthorization() {
    // Like the system: asked once, and not while services are off.
    if (authorizationStatus() != AuthorizationStatus::NotDetermined || !locationServicesEnabled()) return;
    base::mainQueue().async([] { LocationServices::answerRequest(); });
}

void LocationManager::startUpdatingLocation() {
    // Set before the checks, so that authorizationChanged can go on with a start made before the
    // user's consent.
    updating_ = true;
    const AuthorizationStatus status = authorizationStatus();
    if (!locationServicesEnabled() || isRefused(status))
        scheduleFailure(LocationErrorDenied);
    else if (isAuthorized(status))
        scheduleFix();
    // Not determined: the fix follows the user's consent (authorizationChanged).
}

void LocationManager::stopUpdatingLocation() {
    updating_ = false;
    if (pending_) pending_->cancel();
    pending_.reset();
}

void LocationManager::startTrackingWhenInUse() {
    const AuthorizationStatus status = authorizationStatus();
    if (status == AuthorizationStatus::NotDetermined) {
        requestWhenInUseAuthorization();
    } else if (isAuthorized(status)) {
        startUpdatingLocation();
    }
}

void LocationManager::stopTrackingWhenInUse() {
    // While not authorised this leaves updating_ as it is.
    if (isAuthorized(authorizationStatus())) stopUpdatingLocation();
}

void LocationManager::followAuthorizationChange(AuthorizationStatus status) {
    if (status == AuthorizationStatus::NotDetermined) {
        requestWhenInUseAuthorization();
    } else if (isAuthorized(status)) {
        // Reads the current status again, so what counts is the status now and not the one passed
        // in.
        startTrackingWhenInUse();
    }
}

bool LocationManager::isUpdatingLocation() const {
    return updating_;
}

std::optional<Location> LocationManager::location() const {
    return location_;
}

void LocationManager::scheduleFix() {
    if (pending_) pending_->cancel();
    // A strong pointer here would keep the manager alive until the task had run.
    std::weak_ptr<LocationManager> weak = weak_from_this();
    pending_ = base::mainQueue().asyncAfter(kFixDelay, [weak] {
        if (auto self = weak.lock()) self->deliverFix();
    });
}

void LocationManager::scheduleFailure(int code) {
    if (pending_) pending_->cancel();
    std::weak_ptr<LocationManager> weak = weak_from_this();
    pending_ = base::mainQueue().asyncAfter(0, [weak, code] {
        auto self = weak.lock();
        if (!self || !self->updating_) return;
        // Cleared before the delegate is told: it may start again from the callback, and that new
        // pending call must not be wiped.
        self->pending_.reset();
        if (auto delegate = self->delegate_.lock())
            delegate->didFailWithError(*self, {code, locationErrorMessage(code)});
    });
}

void LocationManager::deliverFix() {
    pending_.reset();
    if (!updating_) return;
    // Things may have changed during the delay. Nothing is reported here, since setStatus and
    // setEnabled notify the managers themselves.
    if (!locationServicesEnabled() || !isAuthorized(authorizationStatus())) return;
    std::optional<Location> fix = LocationServices::fix();
    // A failure leaves location_ at the last reported fix and updating_ set, so a later change can
    // still bring a fix.
    if (!fix || !fix->coordinate.isValid()) {
        if (auto delegate = delegate_.lock())
            delegate->didFailWithError(
                *this, {LocationErrorLocationUnknown, locationErrorMessage(LocationErrorLocationUnknown)});
        return;
    }
    // The time of delivery replaces whatever timestamp the fix came with.
    fix->timestamp = base::Date::now();
    // Stored before the delegate is told, so that location() already returns this fix inside the
    // callback.
    location_ = fix;
    if (auto delegate = delegate_.lock()) delegate->didUpdateLocations(*this, {*fix});
}

void LocationManager::authorizationChanged(AuthorizationStatus status) {
    auto self = shared_from_this();  // the delegate may drop its manager while told
    if (auto delegate = delegate_.lock()) delegate->didChangeAuthorizationStatus(*this, status);
    // Tested after the callback, which may have started or stopped updates. If it started them,
    // scheduling again below replaces the pending fix, and one delivery results.
    if (!updating_) return;
    if (isRefused(status))
        scheduleFailure(LocationErrorDenied);
    else if (isAuthorized(status) && locationServicesEnabled())
        scheduleFix();
}

void LocationManager::fixChanged() {
    if (!updating_) return;
    if (!locationServicesEnabled()) {
        scheduleFailure(LocationErrorDenied);
        return;
    }
    if (!isAuthorized(authorizationStatus())) return;
    const std::optional<Location> fix = LocationServices::fix();
    // Measured from the last reported fix, so small moves add up: with a filter of 100, a step of
    // 60 m is held back, and a second one the same way makes 120 m and is reported. A missing fix
    // passes, so that deliverFix can report the error.
    const bool farEnough = !location_ || !fix || distanceFilter_ <= 0 ||
                           location_->distanceFromLocation(*fix) >= distanceFilter_;
    if (farEnough) scheduleFix();
}

}  // namespace device
