/*
 * Checks how the shared Reachability derives a status from the network interfaces and when it
 * announces one. A table covers the pure mapping; the other tests feed it faked interfaces or a
 * forced status and move the clock by hand, so polling takes no real time. The fixture's observer
 * writes each posted status to posted, where 0 is NotReachable and 2 is ReachableViaWWAN.
 */
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Reset.h"
#include "platform/base/RunLoop.h"

namespace {

using net::NetworkInterface;
using net::NetworkStatus;
using net::Reachability;

class ReachabilityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        base::NotificationCenter::defaultCenter().addObserver(
            this, net::kReachabilityChangedNotification, [this](const base::Notification& n) {
                // Observers are told about the shared instance itself, whichever way the status
                // was changed.
                EXPECT_EQ(n.object, &Reachability::shared());
                posted.push_back(n.value<int>("status", -1));
            });
    }
    void TearDown() override { base::NotificationCenter::defaultCenter().removeObserver(this); }

    std::vector<int> posted;
};

// An interface that can carry traffic. The flags are, in order: up, running, loopback, has an
// internet address.
NetworkInterface up(const std::string& name, bool loopback = false) {
    return {name, true, true, loopback, true};
}

// Loopback decides only when no other interface is usable: with wwan0 beside it the result is
// cellular. That is also why the row with a wlan0 that is not running still expects Wi-Fi, as lo
// remains. In the row where Wi-Fi wins, cellular is listed first, so the order of the list must
// not matter.
TEST_F(ReachabilityTest, StatusFollowsTheInterfacesThatCarryTraffic) {
    struct Case {
        const char* what;
        std::vector<NetworkInterface> interfaces;
        NetworkStatus expected;
    };
    const Case cases[] = {
        {"nothing at all", {}, NetworkStatus::NotReachable},
        {"loopback alone: the sandbox", {up("lo", true)}, NetworkStatus::ReachableViaWiFi},
        {"loopback down", {{"lo", false, false, true, true}}, NetworkStatus::NotReachable},
        {"wireless", {up("lo", true), up("wlan0")}, NetworkStatus::ReachableViaWiFi},
        {"wired counts as Wi-Fi", {up("lo", true), up("eth0")}, NetworkStatus::ReachableViaWiFi},
        {"cellular", {up("lo", true), up("wwan0")}, NetworkStatus::ReachableViaWWAN},
        {"cellular modem", {up("rmnet_data0")}, NetworkStatus::ReachableViaWWAN},
        {"Wi-Fi wins over cellular", {up("wwan0"), up("wlp2s0")}, NetworkStatus::ReachableViaWiFi},
        {"up but not running",
         {up("lo", true), {"wlan0", true, false, false, true}},
         NetworkStatus::ReachableViaWiFi},
        {"no internet address", {{"wwan0", true, true, false, false}}, NetworkStatus::NotReachable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Reachability::statusForInterfaces(c.interfaces), c.expected) << c.what;
}

// Reads the real interfaces of the machine, so it needs at least a loopback that is up.
TEST_F(ReachabilityTest, MachineWithLoopbackIsReachable) {
    EXPECT_FALSE(Reachability::machineInterfaces().empty());
    EXPECT_NE(Reachability::shared().currentStatus(), NetworkStatus::NotReachable);
}

TEST_F(ReachabilityTest, StatusForTestingPostsAtOnce) {
    auto& reachability = Reachability::shared();
    reachability.setStatusForTesting(NetworkStatus::NotReachable);
    EXPECT_EQ(reachability.currentStatus(), NetworkStatus::NotReachable);
    reachability.setStatusForTesting(NetworkStatus::ReachableViaWWAN);
    reachability.setStatusForTesting(NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(reachability.currentStatus(), NetworkStatus::ReachableViaWWAN);
    // The repeated status is posted again: a forced status is not compared with the one before,
    // unlike a polled one.
    EXPECT_EQ(posted, (std::vector<int>{0, 2, 2}));
}

TEST_F(ReachabilityTest, NotifierPollsEveryTwoSecondsAndPostsOnlyChanges) {
    std::vector<NetworkInterface> interfaces = {up("lo", true), up("wlan0")};
    auto& reachability = Reachability::shared();
    // The block returns the local list as it stands at each call, so assigning to interfaces
    // changes what the next poll sees.
    reachability.setInterfacesForTesting([&] { return interfaces; });
    reachability.startNotifier();

    interfaces = {up("lo", true), up("wwan0")};
    // 1.9 seconds fall just short of the first poll and the next 0.1 completes it, which pins the
    // interval from both sides.
    base::Clock::advance(1.9);
    EXPECT_TRUE(posted.empty());
    base::Clock::advance(0.1);
    EXPECT_EQ(posted, (std::vector<int>{2}));
    // Polls that find nothing new are no work for the main loop's window to draw a frame for.
    const uint64_t work = base::RunLoop::main().workDone();
    // Four seconds hold two polls, both finding the same cellular interface.
    base::Clock::advance(4);
    EXPECT_EQ(posted, (std::vector<int>{2}));
    EXPECT_EQ(base::RunLoop::main().workDone(), work);

    interfaces = {};
    base::Clock::advance(2);
    EXPECT_EQ(posted, (std::vector<int>{2, 0}));
    // A poll that does find a change has to count as work, so that the window draws the new state.
    EXPECT_GT(base::RunLoop::main().workDone(), work);
    EXPECT_EQ(reachability.currentStatus(), NetworkStatus::NotReachable);

    reachability.stopNotifier();
    interfaces = {up("wlan0")};
    // Room for five polls, any of which would post the return of Wi-Fi if the notifier still ran.
    base::Clock::advance(10);
    EXPECT_EQ(posted, (std::vector<int>{2, 0}));
}

TEST_F(ReachabilityTest, ResetStopsTheNotifierAndForgetsTestStatus) {
    auto& reachability = Reachability::shared();
    std::vector<NetworkInterface> interfaces = {up("wlan0")};
    reachability.setInterfacesForTesting([&] { return interfaces; });
    reachability.startNotifier();
    reachability.setStatusForTesting(NetworkStatus::NotReachable);
    // The forced status has just posted a 0, which would spoil the final check for silence.
    posted.clear();

    base::resetForTests();
    // Without a new observer posted would stay empty even if the notifier had survived.
    SetUp();  // the reset removed every observer
    EXPECT_NE(reachability.currentStatus(), NetworkStatus::NotReachable);
    interfaces = {};
    base::Clock::advance(10);
    EXPECT_TRUE(posted.empty());
}

}  // namespace
