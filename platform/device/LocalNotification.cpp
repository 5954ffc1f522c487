#include "platform/device/LocalNotification.h"

#include <mutex>

#include "platform/base/Reset.h"

namespace device {
namespace {

struct State {
    std::mutex mutex;
    std::vector<LocalNotification> presented;
};

State& state() {
    static State* instance = [] {
        auto* made = new State;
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
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.presented.push_back(notification);
}

std::vector<LocalNotification> LocalNotifications::presentedNotifications() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.presented;
}

}  // namespace device
