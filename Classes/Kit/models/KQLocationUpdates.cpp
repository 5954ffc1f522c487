/*
 * Runs a location manager for a limited time and turns placemarks into display text. start either
 * begins updating or asks for permission; in the second case updating begins when the screen
 * passes a granted status to didChangeAuthorizationStatus. Each new start of updating cancels the
 * pending timed stop.
 */
#include "Classes/Kit/models/KQLocationUpdates.h"

#include "platform/base/Queue.h"
#include "platform/device/Geocoder.h"

KQLocationUpdates::KQLocationUpdates(double updatingSeconds) : updatingSeconds_(updatingSeconds) {}

KQLocationUpdates::~KQLocationUpdates() {
    if (stopUpdating_) stopUpdating_->cancel();
}

bool KQLocationUpdates::start(std::weak_ptr<device::LocationManagerDelegate> delegate) {
    const auto status = device::LocationManager::authorizationStatus();
    if (!device::LocationManager::locationServicesEnabled() || status == device::AuthorizationStatus::Restricted ||
        status == device::AuthorizationStatus::Denied)
        return false;
    manager_ = device::LocationManager::create();
    // Set before asking or updating, so the delegate is in place for the first answer.
    manager_->setDelegate(std::move(delegate));
    if (status == device::AuthorizationStatus::NotDetermined)
        manager_->requestWhenInUseAuthorization();
    else
        startUpdatingForAWhile();
    return true;
}

void KQLocationUpdates::startUpdatingForAWhile() {
    // A status can be handed on before start has made a manager; nothing happens then.
    if (!manager_) return;
    manager_->startUpdatingLocation();
    // With 10 seconds, a restart after 6 would otherwise be stopped by the old call after only 4;
    // this way it gets its full 10.
    if (stopUpdating_) stopUpdating_->cancel();
    if (updatingSeconds_ <= 0) return;
    // Weak, so the pending call does not keep the manager alive.
    std::weak_ptr<device::LocationManager> weak = manager_;
    stopUpdating_ = base::mainQueue().asyncAfter(updatingSeconds_, [weak] {
        if (auto manager = weak.lock()) manager->stopUpdatingLocation();
    });
}

void KQLocationUpdates::didChangeAuthorizationStatus(device::AuthorizationStatus status) {
    if (status == device::AuthorizationStatus::AuthorizedAlways ||
        status == device::AuthorizationStatus::AuthorizedWhenInUse)
        startUpdatingForAWhile();
}

void KQLocationUpdates::didFailWithError(device::LocationManager& manager, const device::LocationError& error) {
    if (error.code != device::LocationErrorDenied) return;
    manager.stopUpdatingLocation();
    manager.setDelegate({});
}

void KQLocationUpdates::stop() {
    if (!manager_) return;
    manager_->stopUpdatingLocation();
    manager_->setDelegate({});
}

std::string KQLocationUpdates::cityOf(const device::Placemark& place) {
    static const std::string suffix = "市";
    std::string name = place.locality.empty() ? place.administrativeArea : place.locality;
    // The size test keeps the unsigned subtraction from wrapping for names shorter than the
    // suffix's bytes.
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.erase(name.size() - suffix.size());
    return name;
}

std::string KQLocationUpdates::formattedAddress(const device::Placemark& place) {
    const auto& address = place.addressDictionary;
    std::string text = address.State;
    auto append = [&text](const std::string& piece) {
        if (piece.empty()) return;
        if (!text.empty()) text += "-";
        text += piece;
    };
    // State and City both "北京市" with SubLocality "朝阳区" give "北京市-朝阳区".
    if (address.City != address.State) append(address.City);
    append(address.SubLocality);
    return text;
}
