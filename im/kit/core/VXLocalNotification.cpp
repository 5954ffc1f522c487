#include "im/kit/core/VXLocalNotification.h"

#include "im/kit/core/VXKitUtility.h"
#include "platform/base/Clock.h"
#include "platform/base/Reset.h"
#include "platform/base/Settings.h"

VXLocalNotification& VXLocalNotification::defaultCenter() {
    static VXLocalNotification* instance = [] {
        auto* made = new VXLocalNotification;
        base::registerReset([made] {
            std::lock_guard lock(made->mutex_);
            made->localNotification_.reset();
        });
        return made;
    }();
    return *instance;
}

void VXLocalNotification::postLocalNotification(const std::string& text, const base::UserInfo& userInfo) {
    std::lock_guard lock(mutex_);
    if (!localNotification_) localNotification_.emplace();
    device::LocalNotification& notification = *localNotification_;
    // The app's time zone (an empty setting counts as unset).
    notification.timeZone = base::Settings::string("app.timeZone");
    if (notification.timeZone.empty()) notification.timeZone = "Asia/Shanghai";
    notification.repeatInterval = device::kCalendarUnitDay;
    notification.alertAction = VXKitLocalizedString("LocalNotificationShow");
    notification.alertBody = text;
    notification.fireDate = base::Clock::now();
    notification.userInfo = userInfo;
    notification.soundName = device::kLocalNotificationDefaultSoundName;
    device::LocalNotifications::presentLocalNotificationNow(notification);
}
