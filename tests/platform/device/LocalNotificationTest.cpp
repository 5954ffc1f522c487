/*
 * Presents local notifications and reads back the list of those shown, which keeps copies in order
 * until a reset empties it.
 */
#include "platform/device/LocalNotification.h"

#include <gtest/gtest.h>

#include "platform/base/Reset.h"

using namespace device;

namespace {

TEST(LocalNotificationTest, NotificationsAreShownAtOnceAsTheyStoodInTheOrderPresented) {
    LocalNotification notice;
    notice.alertBody = "first";
    notice.userInfo = {{"n", 1}};
    LocalNotifications::presentLocalNotificationNow(notice);
    notice.alertBody = "second";  // the shown one keeps what it was
    LocalNotifications::presentLocalNotificationNow(notice);

    const auto shown = LocalNotifications::presentedNotifications();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].alertBody, "first");
    EXPECT_EQ(shown[1].alertBody, "second");
    // The cast throws unless the stored type is exactly int, so this checks the type along with
    // the value.
    EXPECT_EQ(std::any_cast<int>(shown[0].userInfo.at("n")), 1);

    base::resetForTests();
    EXPECT_TRUE(LocalNotifications::presentedNotifications().empty());
}

}  // namespace
