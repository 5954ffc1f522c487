/*
 * Keeps a simulated sensor's two flags under one mutex and posts a notification when a move
 * changes what state() reports. The flags live in one object made on first use, and its reset hook
 * clears both without posting.
 */
#include "platform/device/Proximity.h"

#include <mutex>

#include "platform/base/NotificationCenter.h"
#include "platform/base/Reset.h"

namespace device {
namespace {

struct ProximityState {
    std::mutex mutex;
    bool monitoring = false;  // guarded by mutex
    bool near = false;        // guarded by mutex
};

ProximityState& sensor() {
    // Never deleted, so the pointer held by the reset hook stays valid.
    static ProximityState* instance = [] {
        auto* created = new ProximityState;
        base::registerReset([created] {
            std::lock_guard lock(created->mutex);
            created->monitoring = false;
            created->near = false;
        });
        return created;
    }();
    return *instance;
}

}  // namespace

void Proximity::setMonitoringEnabled(bool enabled) {
    std::lock_guard lock(sensor().mutex);
    sensor().monitoring = enabled;
}

bool Proximity::isMonitoringEnabled() {
    std::lock_guard lock(sensor().mutex);
    return sensor().monitoring;
}

bool Proximity::state() {
    std::lock_guard lock(sensor().mutex);
    return sensor().monitoring && sensor().near;
}

void Proximity::setNear(bool near) {
    bool changed = false;
    {
        std::lock_guard lock(sensor().mutex);
        changed = sensor().monitoring && sensor().near != near;
        // Stored even while monitoring is off, so switching it on later can make state() true at
        // once.
        sensor().near = near;
    }
    // Posted after the lock is released, so an observer may call state() without deadlocking.
    if (changed) base::NotificationCenter::defaultCenter().post(kDeviceProximityStateDidChangeNotification);
}

}  // namespace device
