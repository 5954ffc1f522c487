/*
 * Checks that a reachability monitor passes on status changes under the notification name it was
 * made with, and only between startNotifier() and stopNotifier(). The tests drive the shared
 * Reachability, by a forced status or by faked interfaces and an advanced clock, and the fixture
 * collects what the notification center delivers.
 */
#include "platform/net/ReachabilityMonitor.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"

namespace {

using net::NetworkStatus;
using net::Reachability;
using net::ReachabilityMonitor;

// The object is compared by address alone, so an entry can be checked without touching the monitor
// behind it.
struct Heard {
    const void* object;
    int status;
    bool operator==(const Heard& other) const { return object == other.object && status == other.status; }
};

class ReachabilityMonitorTest : public ::testing::Test {
  protected:
    void Listen(const std::string& name) {
        base::NotificationCenter::defaultCenter().addObserver(
            this, name, [this](const base::Notification& n) {
                heard.push_back({n.object, n.value<int>("status", -1)});
            });
    }
    // The observers capture the fixture, so they have to go before it is destroyed.
    void TearDown() override { base::NotificationCenter::defaultCenter().removeObserver(this); }

    std::vector<Heard> heard;
};

TEST_F(ReachabilityMonitorTest, PostsChangesUnderItsOwnersNameWithItselfAsObject) {
    Listen("kOwnerChanged");
    auto monitor = ReachabilityMonitor::forInternetConnection("kOwnerChanged");
    Reachability::shared().setStatusForTesting(NetworkStatus::ReachableViaWWAN);
    EXPECT_TRUE(heard.empty()) << "posted before its notifier started";

    monitor->startNotifier();
    // Starting twice must not subscribe twice: the next change is expected in heard once.
    monitor->startNotifier();
    Reachability::shared().setStatusForTesting(NetworkStatus::NotReachable);
    EXPECT_EQ(heard, (std::vector<Heard>{{monitor.get(), 0}}));
    EXPECT_EQ(monitor->currentReachabilityStatus(), NetworkStatus::NotReachable);
    EXPECT_EQ(ReachabilityMonitor::fromObject(monitor.get()), monitor);

    monitor->stopNotifier();
    Reachability::shared().setStatusForTesting(NetworkStatus::ReachableViaWiFi);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(ReachabilityMonitorTest, FollowsTheMachinesInterfacesOnTheClock) {
    Listen("kOwnerChanged");
    bool online = true;
    // The block reads online by reference, so flipping the variable changes what the next poll
    // finds.
    Reachability::shared().setInterfacesForTesting([&] {
        if (!online) return std::vector<net::NetworkInterface>{};
        return std::vector<net::NetworkInterface>{{"eth0", true, true, false, true}};
    });
    auto monitor = ReachabilityMonitor::forInternetConnection("kOwnerChanged");
    monitor->startNotifier();
    online = false;
    // Two seconds is one polling interval, enough for the lost interface to be noticed without
    // real waiting.
    base::Clock::advance(2);
    EXPECT_EQ(heard, (std::vector<Heard>{{monitor.get(), 0}}));
}

TEST_F(ReachabilityMonitorTest, OnlyLiveMonitorsAreRecognisedAndEachPostsItsOwnName) {
    Listen("kFirst");
    Listen("kSecond");
    auto first = ReachabilityMonitor::forInternetConnection("kFirst");
    auto second = ReachabilityMonitor::forInternetConnection("kSecond");
    first->startNotifier();
    second->startNotifier();
    Reachability::shared().setStatusForTesting(NetworkStatus::ReachableViaWiFi);
    // One change gives two entries, one for each monitor's name.
    ASSERT_EQ(heard.size(), 2u);

    // Kept only as an address to look up; after the reset nothing may dereference it.
    const void* gone = first.get();
    first.reset();
    EXPECT_EQ(ReachabilityMonitor::fromObject(gone), nullptr);
    int other = 0;
    EXPECT_EQ(ReachabilityMonitor::fromObject(&other), nullptr);
    EXPECT_EQ(ReachabilityMonitor::fromObject(nullptr), nullptr);
    Reachability::shared().setStatusForTesting(NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(heard.back(), (Heard{second.get(), 2}));
    // Two entries from the first change and one from the second: the destroyed monitor added none.
    EXPECT_EQ(heard.size(), 3u);
}

}  // namespace
