#pragma once

#include <any>
#include <map>
#include <string>
#include <vector>

namespace device {

// A notification the app shows the user while it is not in front (a lock-screen notice).
struct LocalNotification {
    std::string timeZone;         // the zone its fire date is read in
    int repeatInterval = 0;       // a calendar unit (16: every day), 0 for none
    std::string alertAction;      // the action word on the lock screen
    std::string alertBody;        // the text shown
    double fireDate = 0;          // seconds since 1970
    std::map<std::string, std::any> userInfo;
    std::string soundName;        // kLocalNotificationDefaultSoundName for the system's own
};

inline constexpr const char* kLocalNotificationDefaultSoundName = "UILocalNotificationDefaultSoundName";
inline constexpr int kCalendarUnitDay = 16;

// The system's local notifications. There is no lock screen: a notification presented now is
// shown at once, that is, kept in the list of shown ones, in the order presented, for tests
// and diagnostics. Thread-safe.
class LocalNotifications {
  public:
    // Shows the notification now, as it stands (later changes to the caller's copy do not reach it).
    static void presentLocalNotificationNow(const LocalNotification& notification);
    [[nodiscard]] static std::vector<LocalNotification> presentedNotifications();
};

}  // namespace device
