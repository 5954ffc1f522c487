#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "platform/base/NotificationCenter.h"
#include "platform/device/LocalNotification.h"

// Shows the kit's notice of a received message while the app is in the background. One
// notification object is made at the first post and reused, with the latest text and user
// info, for every later one. Thread-safe.
class VXLocalNotification {
  public:
    static VXLocalNotification& defaultCenter();

    // Presents the notice now: the text as its body, the user info as
    // VXKitUtility::getNotificationUserInfoDictionary builds it.
    void postLocalNotification(const std::string& text, const base::UserInfo& userInfo);

    VXLocalNotification(const VXLocalNotification&) = delete;
    VXLocalNotification& operator=(const VXLocalNotification&) = delete;

  private:
    VXLocalNotification() = default;

    std::mutex mutex_;
    std::optional<device::LocalNotification> localNotification_;
};
