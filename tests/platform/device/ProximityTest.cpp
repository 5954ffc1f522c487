/*
 * Feeds near and far readings to Proximity and counts the notifications that follow.
 */
#include "platform/device/Proximity.h"

#include <gtest/gtest.h>

#include "platform/base/NotificationCenter.h"

using namespace device;

namespace {

TEST(ProximityTest, ChangesAreReportedOnlyWhileMonitoring) {
    int posts = 0;
    base::NotificationCenter::defaultCenter().addObserver(&posts, kDeviceProximityStateDidChangeNotification,
                                                          [&posts](const base::Notification&) { ++posts; });
    Proximity::setNear(true);
    EXPECT_FALSE(Proximity::state()) << "reads far while monitoring is off";
    EXPECT_EQ(posts, 0);

    // Back to far before monitoring starts, so that the next near reading is a real change.
    Proximity::setNear(false);
    Proximity::setMonitoringEnabled(true);
    Proximity::setNear(true);
    EXPECT_TRUE(Proximity::state());
    Proximity::setNear(true);
    EXPECT_EQ(posts, 1) << "no change, no post";
    Proximity::setNear(false);
    EXPECT_FALSE(Proximity::state());
    EXPECT_EQ(posts, 2);
    // The observer writes to a local and is keyed by its address, so it must go first.
    base::NotificationCenter::defaultCenter().removeObserver(&posts);
}

}  // namespace
