/*
 * Keeps the presented notifications in one process-wide list behind a mutex; presenting appends a
 * copy, and reading returns a copy of the whole list.
 */
#include "platform/device/LocalNotification.h"

#include <mutex>

#include "platform/base/Reset.h"

namespace device {
namespace {

struct NotificationState {
    std::mutex mutex;
    std::vector<LocalNotification> presented;
};

NotificationState& notificationState() {
    static NotificationState* instance = [] {
        auto* made = new NotificationState;
        // A reset empties the list but keeps the object, so references from notificationState()
        // stay valid.
        base::registerReset([made] {
            std::lock_guard lock(made->mutex);
            made->presented.clear();
        });
        return made;
    }();
    return *instance;
}

}  // namespace

void LocalNotifications::presentLocalNotificationNow(const LocalNotification& notification) {
    NotificationState& s = notificationState();
    std::lock_guard lock(s.mutex);
    s.presented.push_back(notification);
}

std::vector<LocalNotification> LocalNotifications::presentedNotifications() {
    NotificationState& s = notificationState();
    std::lock_guard lock(s.mutex);
    // Copied before the lock is released.
    return s.presented;
}

}  // namespace device
