/*
 * Passes the shared Reachability's change notification on under a name chosen for each monitor,
 * with the monitor as its object. A registry of live monitors lets a receiver turn that object
 * pointer back into a shared_ptr through fromObject().
 */
#include "platform/net/ReachabilityMonitor.h"

#include <map>
#include <mutex>

#include "platform/base/NotificationCenter.h"

namespace net {
namespace {

// The live monitors by address, so that a notification's object can be recognised.
std::mutex& registryMutex() {
    // Allocated and not freed, like the map below, so a monitor destroyed during program exit can
    // still unregister.
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::map<const void*, std::weak_ptr<ReachabilityMonitor>>& registry() {
    static auto* monitors = new std::map<const void*, std::weak_ptr<ReachabilityMonitor>>;
    return *monitors;
}

}  // namespace

// self_ and the registry entry can be set only once a shared_ptr exists. Both are weak, so the
// caller's pointer decides how long the monitor lives.
std::shared_ptr<ReachabilityMonitor> ReachabilityMonitor::forInternetConnection(
    std::string notificationName) {
    std::shared_ptr<ReachabilityMonitor> monitor(new ReachabilityMonitor(std::move(notificationName)));
    monitor->self_ = monitor;
    std::lock_guard lock(registryMutex());
    registry()[monitor.get()] = monitor;
    return monitor;
}

ReachabilityMonitor::ReachabilityMonitor(std::string notificationName)
    : notificationName_(std::move(notificationName)) {}

// Stops listening first, as the handler captures a raw this.
ReachabilityMonitor::~ReachabilityMonitor() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    std::lock_guard lock(registryMutex());
    registry().erase(this);
}

NetworkStatus ReachabilityMonitor::currentReachabilityStatus() const {
    return Reachability::shared().currentStatus();
}

// The first poll compares with the status at the time the poller started, so starting does not
// itself announce the current status.
void ReachabilityMonitor::startNotifier() {
    if (notifying_) return;
    notifying_ = true;
    base::NotificationCenter::defaultCenter().addObserver(
        this, kReachabilityChangedNotification, [this](const base::Notification& changed) {
            // Kept alive while its own notification is delivered.
            auto self = self_.lock();
            // Null means the last owner has let go, so nothing is posted.
            if (!self) return;
            base::NotificationCenter::defaultCenter().post(notificationName_, this, changed.userInfo);
        });
    Reachability::shared().startNotifier();
}

void ReachabilityMonitor::stopNotifier() {
    if (!notifying_) return;
    notifying_ = false;
    // The shared poller may serve other monitors; only this monitor stops listening.
    base::NotificationCenter::defaultCenter().removeObserver(this, kReachabilityChangedNotification);
}

// The pointer is compared but not dereferenced, so an object of another type simply gives null. So
// does a monitor whose destruction has begun.
std::shared_ptr<ReachabilityMonitor> ReachabilityMonitor::fromObject(const void* object) {
    if (!object) return nullptr;
    std::lock_guard lock(registryMutex());
    auto it = registry().find(object);
    return it == registry().end() ? nullptr : it->second.lock();
}

}  // namespace net
