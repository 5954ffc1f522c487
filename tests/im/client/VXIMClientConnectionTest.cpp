// The facade's connection against the sandbox's messaging server on the test clock: connect,
// refusals, kicks, the retry schedule, the background, network changes and device tokens.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "im/client/VXConnectAckListener.h"
#include "im/client/VXConnectionStatusChangeListener.h"
#include "im/client/VXIMClientState.h"
#include "im/client/VXLocalConfiguration.h"
#include "im/client/VXMessageMapper.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXTypingStatusMessage.h"
#include "im/client/VXUserInfo.h"
#include "im/client/VXWatchKitStatusDelegate.h"
#include "im/engine/CClient.h"
#include "im/engine/ConnectionManager.h"
#include "im/engine/EngineSettings.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Paths.h"
#include "platform/base/Reset.h"
#include "platform/base/Timer.h"
#include "platform/base/UserDefaults.h"
#include "platform/device/DeviceFacts.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "sandbox/ImPacketCodec.h"
#include "tests/im/client/FacadeTestSupport.h"
#include "tests/support/SettingsOverride.h"

namespace facadetest {
namespace {

using base::Clock;

// The reasons of the DISCONNECT frames the server received.
std::vector<int> DisconnectReasons(const sandbox::MessagingServer& server) {
    std::vector<int> reasons;
    for (const auto& received : server.received()) {
        // Other frames, such as CONNECT, are in the same list and their bodies have another
        // layout.
        if (received.type != sandbox::im::kDisconnect) continue;
        // The reason is the 16-bit number at the start of the body. The tests below see 2 for
        // disconnect and for the cut in the background, and 4 for logout.
        reasons.push_back(sandbox::ImBodyReader(received.body).u16());
    }
    return reasons;
}

// Moves the test clock in steps, so that every timer and delayed call on the way runs and
// what it starts on other threads has come back before the next step.
void AdvanceInSteps(double seconds, double step = 1) {
    // Only whole steps are taken, so a span that is no multiple of the step is overshot: 25
    // seconds in steps of 10 would move the clock by 30. Tests that check an exact moment call
    // Clock::advance themselves.
    for (double done = 0; done < seconds; done += step) {
        Clock::advance(step);
        base::RunLoop::main().runUntilIdle();
    }
}

// Adds what the connection tests measure: the delay of the pending retry, the CONNECT frames that
// reached the server and the statuses told since a mark. Two times are involved: timers follow the
// test clock, which moves only when a test advances it, while frames and engine callbacks cross
// threads in real time and have to be awaited before the clock moves on.
class VXIMClientConnectionTest : public VXIMClientFixture {
  protected:
    // Lets a test set the last status or call a listener directly, without a connection that would
    // bring it about.
    VXIMClientState& state() { return client().state(); }

    // Seconds until the pending retry fires; negative without one.
    double PendingRetry() {
        const auto& timer = state().retryTimer;
        // A timer may still be held after it has fired or been cancelled, so its presence alone
        // does not mean that a retry is waiting.
        if (!timer || !timer->isValid()) return -1;
        // To the millisecond: the difference of two uptimes carries floating-point noise.
        return std::round((timer->fireUptime() - Clock::uptime()) * 1000) / 1000;
    }

    // The failure that starts a retry comes from the engine in real time. Nothing advances the
    // test clock during the wait, so PendingRetry read right after it gives the full delay.
    bool WaitForRetry() {
        return kqx::testing::waitFor([&] { return PendingRetry() >= 0; });
    }

    // Counts frames at the server, not calls of connect, so it shows whether an attempt really
    // left the client.
    size_t Connects() const { return server_.countOf(sandbox::im::kConnect); }

    // Statuses the delegate heard from now on.
    std::vector<int> HeardSince(size_t from) const {
        // Taken once, so that both iterators belong to the same list. A mark beyond its end is cut
        // to its size and gives an empty result.
        const auto all = statuses_->statuses();
        return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
    }
};

// --- Initialisation

TEST_F(VXIMClientConnectionTest, InitWritesTheAppKeyOnlyWhenItChanges) {
    // The fixture has already called init with this key, so the file exists. Once it is removed,
    // any later write shows up as the file being there again.
    const std::string file = base::paths::preferences() + "/standard.json";
    EXPECT_EQ(base::UserDefaults::standard().stringForKey("vxAppKey"), kAppKey);
    ASSERT_TRUE(std::filesystem::remove(file));

    client().init(kAppKey);
    PointEngineAtSandbox();
    EXPECT_FALSE(std::filesystem::exists(file)) << "the same key was written again";
    EXPECT_EQ(client().appKey(), kAppKey);

    // A different key has to bring the file back, which also proves that the check above looked at
    // the right path.
    client().init("otherkey");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(base::UserDefaults::standard().stringForKey("vxAppKey"), "otherkey");
    EXPECT_EQ(client().appKey(), "otherkey");
}

TEST_F(VXIMClientConnectionTest, InitRegistersTheContentsWithStatusContentsAsFlagZero) {
    Vexaro::CClient* engine = Vexaro::CClient::Global();
    ASSERT_NE(engine, nullptr);
    // Flags are looked up by object name in the engine and the name by class in the mapper, so
    // both registrations are covered.
    EXPECT_EQ(engine->MessageTypeFlags(VXTextMessage::getObjectName()), 3);
    EXPECT_EQ(engine->MessageTypeFlags(VXTypingStatusMessage::getObjectName()), 0);
    EXPECT_EQ(VXMessageMapper::sharedMapper().messageTypeIdentifierForClass(
                  VXMessageContentClass::of<VXTextMessage>()),
              VXTextMessage::getObjectName());
}

TEST_F(VXIMClientConnectionTest, AnEmptyAppKeyRegistersNothingButObservesTheNetwork) {
    // The fixture has already started an engine with a valid key. The engine and the shared state
    // both have to go first, or the checks below would find what that earlier init left behind.
    StopEngine();
    base::resetForTests();
    ASSERT_EQ(Vexaro::CClient::Global(), nullptr);
    client().init("");
    // Set anew because the reset above has cleared the client's state.
    client().setVXConnectionStatusChangeDelegate(statuses_);
    EXPECT_EQ(Vexaro::CClient::Global(), nullptr);
    EXPECT_FALSE(VXMessageMapper::sharedMapper().messageTypeIdentifierForClass(
        VXMessageContentClass::of<VXTextMessage>()));
    EXPECT_FALSE(client().appKey());

    // The status reaches the delegate although nothing was registered, so observing the network
    // must not depend on the key being accepted.
    net::Reachability::shared().setStatusForTesting(net::NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(statuses_->statuses(), (std::vector<int>{VXConnectionStatusViaCellular}));
}

// --- Connecting

TEST_F(VXIMClientConnectionTest, ConnectsAndReportsTheUser) {
    EXPECT_EQ(client().getConnectionStatus(), VXConnectionStatusUnconnected);
    EXPECT_EQ(ConnectAndWait("token-a"), "1001");
    EXPECT_EQ(statuses_->statuses(),
              (std::vector<int>{VXConnectionStatusConnecting, VXConnectionStatusConnected}));
    ASSERT_TRUE(client().currentUserInfo());
    EXPECT_EQ(client().currentUserInfo()->userId(), "1001");
    EXPECT_EQ(client().currentToken(), "token-a");
    // Present but empty while connected; after a disconnect the list is absent, as the test of
    // signing out checks.
    EXPECT_EQ(client().chatRoomList(), std::set<std::string>{});
    EXPECT_EQ(Connects(), 1u);
}

// A token that connect has to turn down by itself, the situation in which it arrives and the
// status that must remain afterwards.
struct RefusalCase {
    const char* name;
    const char* token;
    // Connected with token-a first, or left connecting.
    enum { Fresh, Connected, Connecting } before;
    int statusAfter;
};

class VXIMClientRefusalTest : public VXIMClientConnectionTest,
                              public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(VXIMClientRefusalTest, RefusesWithoutCallingTheEngine) {
    const auto& given = GetParam();
    if (given.before == RefusalCase::Connected) ASSERT_EQ(ConnectAndWait("token-a"), "1001");
    if (given.before == RefusalCase::Connecting) {
        // With the answer withheld, the client stays connecting for as long as the case needs.
        server_.setAnswerConnects(false);
        (void)Connect("token-a");
        ASSERT_TRUE(kqx::testing::waitFor([&] { return Connects() == 1; }));
    }
    // Taken only after the first CONNECT has been seen at the server. Read earlier, that frame
    // could arrive later and look as if the refused token had caused it.
    const size_t connects = Connects();
    auto outcome = Connect(given.token);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return outcome->calls() > 0; }));
    EXPECT_EQ(outcome->error(), -1000);
    EXPECT_EQ(outcome->calls(), 1);
    EXPECT_EQ(client().getConnectionStatus(), given.statusAfter);
    EXPECT_EQ(Connects(), connects);
}

// Padded tokens are refused as they stand, not trimmed: " token-a" is never tried as token-a. The
// last two cases depend on the state: the same token is refused while connected, and another one
// while a connect is still running, and neither disturbs what is there.
INSTANTIATE_TEST_SUITE_P(
    Refusals, VXIMClientRefusalTest,
    ::testing::Values(
        RefusalCase{"Empty", "", RefusalCase::Fresh, VXConnectionStatusUnconnected},
        RefusalCase{"Leading", " token-a", RefusalCase::Fresh, VXConnectionStatusUnconnected},
        RefusalCase{"TrailingNewline", "token-a\n", RefusalCase::Fresh, VXConnectionStatusUnconnected},
        RefusalCase{"SameWhileConnected", "token-a", RefusalCase::Connected, VXConnectionStatusConnected},
        RefusalCase{"NewWhileConnecting", "token-b", RefusalCase::Connecting, VXConnectionStatusConnecting}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VXIMClientConnectionTest, APaddedTokenForgetsTheCurrentOne) {
    ASSERT_EQ(ConnectAndWait("token-a"), "1001");
    // In the table above the padded tokens arrive at a fresh client. Here one arrives during a
    // live connection, and it also costs the current token and tells the delegate Unconnected.
    auto outcome = Connect("token-b ");
    EXPECT_EQ(outcome->error(), -1000);
    EXPECT_EQ(client().currentToken(), std::nullopt);
    EXPECT_EQ(statuses_->last(), VXConnectionStatusUnconnected);
}

TEST_F(VXIMClientConnectionTest, AfterAKickNothingReconnectsUntilConnectIsCalled) {
    ASSERT_EQ(ConnectAndWait("token-a"), "1001");
    server_.sendDisconnect(1);
    ASSERT_TRUE(WaitForStatus(VXConnectionStatusKickedOffline));
    EXPECT_EQ(statuses_->last(), VXConnectionStatusKickedOffline);
    // Marked after the kick has been told, so the list compared below holds only what follows it.
    const size_t heard = statuses_->statuses().size();

    // Ten minutes go well past the 64 seconds at which the schedule levels off. Then the network
    // goes and comes back, and the app visits the background. The return of the network or of the
    // foreground starts a connect in other tests; after a kick it must not.
    AdvanceInSteps(600, 10);
    net::Reachability::shared().setStatusForTesting(net::NetworkStatus::NotReachable);
    net::Reachability::shared().setStatusForTesting(net::NetworkStatus::ReachableViaWiFi);
    ui::Application::shared().enterBackground();
    ui::Application::shared().enterForeground();
    AdvanceInSteps(10);
    EXPECT_EQ(Connects(), 1u);
    EXPECT_EQ(client().getConnectionStatus(), VXConnectionStatusKickedOffline);
    // The network changes are told; no connect is started.
    EXPECT_EQ(HeardSince(heard),
              (std::vector<int>{VXConnectionStatusNetworkUnavailable, VXConnectionStatusViaWiFi}));

    // The same token is accepted again, so a kick blocks only the automatic attempts and not the
    // token itself.
    EXPECT_EQ(ConnectAndWait("token-a"), "1001");
    EXPECT_EQ(Connects(), 2u);
}

TEST_F(VXIMClientConnectionTest, DisconnectSignsOutAndPendingTimersFindNothingToDo) {
    ASSERT_EQ(ConnectAndWait("token-a"), "1001");
    // Started by hand so that a retry is certain to be waiting when disconnect runs. The 130
    // seconds further down carry the clock past it, and it must neither connect nor report
    // anything.
    client().startRetry();
    ASSERT_GE(PendingRetry(), 0);
    const size_t heard = statuses_->statuses().size();
    client().disconnect();
    EXPECT_EQ(client().getConnectionStatus(), VXConnectionStatusSignedOut);
    EXPECT_FALSE(client().currentToken());
    EXPECT_FALSE(client().currentUserInfo());
    EXPECT_FALSE(client().chatRoomList());
    ASSERT_TRUE(kqx::testing::waitFor([&] { return DisconnectReasons(server_) == std::vector<int>{2}; }));
    AdvanceInSteps(130, 10);
    EXPECT_EQ(client().getConnectionStatus(), VXConnectionStatusSignedOut);
    // Signing out is silent: the last status changes, but the delegate is not told, neither at
    // once nor when the old timer would have fired.
    EXPECT_EQ(HeardSince(heard), std::vector<int>{});
    EXPECT_EQ(Connects(), 1u);

    ASSERT_EQ(ConnectAndWait("token-b"), "1002");
    client().logout();
    // The server's list keeps growing: 2 is left from the disconnect above, and logout adds 4.
    EXPECT_TRUE(kqx::testing::waitFor([&] { return DisconnectReasons(server_) == std::vector<int>{2, 4}; }));
}

// --- Retry schedule

TEST(VXIMClientRetryDelay, FollowsTheScheduleUpToTheMaximum) {
    // The index is the number of failures so far. The first six delays are 1, 4, 8, 8, 16 and 32
    // seconds, each cut to the maximum, and from index 6 on the maximum itself is used. With a
    // maximum of 10, the 16 at index 4 becomes 10.
    const std::vector<double> byDefault = {1, 4, 8, 8, 16, 32, 64, 64, 64};
    const std::vector<double> capped = {1, 4, 8, 8, 10, 10, 10};
    for (size_t n = 0; n < byDefault.size(); ++n)
        EXPECT_EQ(VXIMClient::retryDelay(static_cast<int>(n), 64), byDefault[n]) << n;
    for (size_t n = 0; n < capped.size(); ++n)
        EXPECT_EQ(VXIMClient::retryDelay(static_cast<int>(n), 10), capped[n]) << n;
}

// Fault pinned: the maximum was cut to an int, so 2^32 gave retries without a pause and 2^31
// a negative one. A maximum counts as at most a day and no retry comes sooner than a second.
TEST(VXIMClientRetryDelay, AnyMaximumGivesDelaysFromOneSecondToOneDay) {
    // first is the delay at index 0, and later is the one that applies once the schedule has
    // reached the maximum.
    struct Case {
        const char* name;
        uint64_t maximum;
        double first;
        double later;
    };
    const Case cases[] = {
        {"0", 0, 1, 1},
        {"2^31 - 1", (uint64_t{1} << 31) - 1, 1, 86400},
        {"2^31", uint64_t{1} << 31, 1, 86400},
        {"2^32", uint64_t{1} << 32, 1, 86400},
        {"2^64 - 1", UINT64_MAX, 1, 86400},
        {"one day and one second", 86401, 1, 86400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VXIMClient::retryDelay(0, c.maximum), c.first);
        // Index 5 is the last fixed step. A maximum of 0 counts as 1 second, so the result is
        // min(32, 1) = 1; with the large maxima the 32 stands.
        EXPECT_EQ(VXIMClient::retryDelay(5, c.maximum), std::min(32.0, c.later));
        EXPECT_EQ(VXIMClient::retryDelay(6, c.maximum), c.later);
        // An index far beyond the fixed steps must still give the maximum instead of growing
        // further.
        EXPECT_EQ(VXIMClient::retryDelay(1000, c.maximum), c.later);
    }
}

class VXIMClientRetryTest : public VXIMClientConnectionTest,
                            public ::testing::WithParamInterface<uint64_t> {};

// Connected, then the server is gone: each retry fails to connect and waits longer; once the
// server is back a success starts the schedule again at 1 second.
TEST_P(VXIMClientRetryTest, WaitsLongerAfterEachFailureAndStartsAgainAfterASuccess) {
    VXLocalConfiguration::sharedInstance().setMaxReconnectTimer(GetParam());
    ASSERT_EQ(ConnectAndWait("token-a"), "1001");
    // Remembered before the server stops, because the revived one has to listen where the engine
    // will try again.
    const int port = server_.port();
    StopServerKeepingItsPort();

    std::vector<double> delays;
    for (int attempt = 0; attempt < 8; ++attempt) {
        ASSERT_TRUE(WaitForRetry()) << attempt;
        delays.push_back(PendingRetry());
        // A millisecond more than the delay, since PendingRetry rounds to the millisecond and the
        // clock could otherwise stop just short of the timer.
        Clock::advance(delays.back() + 0.001);
        // The retry itself only sets the status; the engine is called 0.1 seconds later. Waiting
        // for Unconnected after that makes sure that this failure has been handled before the next
        // delay is read.
        ASSERT_EQ(client().getConnectionStatus(), VXConnectionStatusConnecting);
        Clock::advance(0.1);  // the delayed engine connect
        ASSERT_TRUE(WaitForStatus(VXConnectionStatusUnconnected)) << attempt;
    }
    // The expected values follow the same upper bound as the code, kMaxRetryDelay, before the
    // configured maximum is applied.
    const double maximum = static_cast<double>(std::min<uint64_t>(GetParam(), VXIMClient::kMaxRetryDelay));
    std::vector<double> expected = {1, 4, 8, 8, 16, 32, maximum, maximum};
    // With 64 the list stays as written and ends in 64, 64. With 10 it becomes 1, 4, 8, 8, 10, 10,
    // 10, 10.
    for (double& delay : expected) delay = std::min(delay, maximum);
    EXPECT_EQ(delays, expected);

    sandbox::MessagingServer::Options options;
    options.port = port;
    // Read back from the engine's settings, so that the new server and the engine agree on the
    // mask.
    const auto mask = Vexaro::EngineSettings::GetBodyMask();
    std::copy(mask.begin(), mask.end(), options.mask.begin());
    options.tokens = {{"token-a", "1001"}};
    // Given up only now, directly before the new server binds it, so the port stays reserved while
    // the retries are failing.
    ReleaseServerPort();
    sandbox::MessagingServer revived(options);
    ASSERT_EQ(revived.start(), port);
    // The eight failed retries have left a ninth one waiting, and that is the one that finds the
    // server.
    ASSERT_TRUE(WaitForRetry());
    Clock::advance(PendingRetry() + 0.001);
    Clock::advance(0.1);
    ASSERT_TRUE(WaitForStatus(VXConnectionStatusConnected));

    ASSERT_EQ(revived.dropUser("1001"), 1);
    ASSERT_TRUE(WaitForRetry());
    EXPECT_EQ(PendingRetry(), 1);
    // revived is local to this test, unlike server_, so the engine is stopped before the server it
    // is connected to goes away.
    StopEngine();
    revived.stop();
}

INSTANTIATE_TEST_SUITE_P(Maximum, VXIMClientRetryTest, ::testing::Values(uint64_t{64}, uint64_t{10}));

// Fault pinned: "MaxReconnectTimer" 2^32 became 0 on its way to the timer, so from the seventh
// failure on the facade retried without a pause (and 2^31 became a negative delay).
TEST_F(VXIMClientConnectionTest, AMaximumAnIntDoesNotHoldWaitsADay) {
    VXLocalConfiguration::sharedInstance().setMaxReconnectTimer(uint64_t{1} << 32);
    ASSERT_EQ(ConnectAndWait("token-a"), "1001");
    StopServerKeepingItsPort();
    std::vector<double> delays;
    for (int attempt = 0; attempt < 7; ++attempt) {
        ASSERT_TRUE(WaitForRetry()) << attempt;
        delays.push_back(PendingRetry());
        // The seventh delay is only read. Waiting for it would move the clock by a whole day.
        if (attempt == 6) break;
        Clock::advance(delays.back() + 0.001);
        Clock::advance(0.1);  // the delayed engine connect
        ASSERT_TRUE(WaitForStatus(VXConnectionStatusUnconnected)) << attempt;
    }
    EXPECT_EQ(delays, (std::vector<double>{1, 4, 8, 8, 16, 32, 86400}));
    StopEngine();
}

// --- Background

TEST_F(VXIMClientConnectionTest, InTheBackgroundTheConnectionEndsAfterTwoMinutesUntilTheForeground) {
    ASSERT_EQ(ConnectAndWait("token-a"), "1001");
    auto& app = ui::Application::shared();
    app.enterBackground();
    EXPECT_EQ(client().sdkRunningMode(), 0u);
    // A background task is held while the two minutes run, so that the app is still allowed to act
    // when they are over.
    EXPECT_EQ(app.backgroundTaskCount(), 1u);

    // One second short of the two minutes nothing may have been sent yet.
    Clock::advance(119);
    EXPECT_EQ(DisconnectReasons(server_), std::vector<int>{});
    Clock::advance(1);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return DisconnectReasons(server_) == std::vector<int>{2}; }));
    // The server sees reason 2 as it does for an explicit disconnect, but the status is
    // Unconnected and not SignedOut. That difference is what lets the foreground connect again
    // without the app asking for it.
    EXPECT_EQ(client().getConnectionStatus(), VXConnectionStatusUnconnected);
    // The background task ends a moment after the disconnect and not together with it, so the
    // clock has to move once more before the count drops to 0.
    Clock::advance(1);
    EXPECT_EQ(app.backgroundTaskCount(), 0u);

    // Engine errors, network changes and retries wait for the foreground.
    AdvanceInSteps(600, 10);
    net::Reachability::shared().setStatusForTesting(net::NetworkStatus::ReachableViaWiFi);
    AdvanceInSteps(70, 10);
    EXPECT_EQ(Connects(), 1u);

    app.enterForeground();
    EXPECT_EQ(client().sdkRunningMode(), 1u);
    // Returning to the foreground sets the status at once. The engine connect follows after the
    // same 0.1 seconds as in a retry, hence the small advance before the wait.
    EXPECT_EQ(client().getConnectionStatus(), VXConnectionStatusConnecting);
    Clock::advance(0.1);
    ASSERT_TRUE(WaitForStatus(VXConnectionStatusConnected));
    EXPECT_EQ(Connects(), 2u);
}

TEST_F(VXIMClientConnectionTest, WithForceKeepAliveNothingIsCut) {
    VXLocalConfiguration::sharedInstance().setForceKeepAlive(true);
    ASSERT_EQ(ConnectAndWait("token-a"), "1001");
    auto& app = ui::Application::shared();
    app.enterBackground();
    // Five times the two minutes after which the connection would otherwise be cut.
    AdvanceInSteps(600, 10);
    EXPECT_EQ(DisconnectReasons(server_), std::vector<int>{});
    EXPECT_EQ(client().getConnectionStatus(), VXConnectionStatusConnected);
    // The system's allowance ends the background task through its expiration handler.
    EXPECT_EQ(app.backgroundTaskCount(), 1u);
    app.expireBackgroundTasks();
    EXPECT_EQ(app.backgroundTaskCount(), 0u);
    app.enterForeground();
    EXPECT_EQ(client().getConnectionStatus(), VXConnectionStatusConnected);
}

TEST_F(VXIMClientConnectionTest, ReturningWithinTwoMinutesKeepsTheConnection) {
    ASSERT_EQ(ConnectAndWait("token-a"), "1001");
    auto& app = ui::Application::shared();
    app.enterBackground();
    Clock::advance(60);
    app.enterForeground();
    EXPECT_EQ(app.backgroundTaskCount(), 0u);
    // 60 seconds have passed in the background, so 200 more go well beyond the two minutes. A cut
    // that was still pending would fire here.
    AdvanceInSteps(200, 10);
    EXPECT_EQ(DisconnectReasons(server_), std::vector<int>{});
    EXPECT_EQ(client().getConnectionStatus(), VXConnectionStatusConnected);
    EXPECT_EQ(Connects(), 1u);
}

// --- Network changes

TEST_F(VXIMClientConnectionTest, ALostNetworkWaitsForItsReturn) {
    ASSERT_EQ(ConnectAndWait("token-a"), "1001");
    const size_t heard = statuses_->statuses().size();
    net::Reachability::shared().setStatusForTesting(net::NetworkStatus::NotReachable);
    // The last status and the told status differ: the client records Unconnected, while the
    // delegate hears NetworkUnavailable, as the check of the first entry below shows.
    EXPECT_EQ(client().getConnectionStatus(), VXConnectionStatusUnconnected);
    EXPECT_EQ(client().getCurrentNetworkStatus(), 0);
    // Half a minute would cover the first four retry delays, 1 + 4 + 8 + 8 = 21 seconds, so a
    // retry running without a network would show in the count.
    AdvanceInSteps(30);
    EXPECT_EQ(Connects(), 1u);

    net::Reachability::shared().setStatusForTesting(net::NetworkStatus::ReachableViaWWAN);
    // In the number given to callers, cellular is 2 and no network is 0.
    EXPECT_EQ(client().getCurrentNetworkStatus(), 2);
    Clock::advance(0.1);
    ASSERT_TRUE(WaitForStatus(VXConnectionStatusConnected));
    EXPECT_EQ(Connects(), 2u);
    const auto since = HeardSince(heard);
    // Guards front and back against an empty list. Only the two ends are compared, so what is told
    // in between is left open.
    ASSERT_GE(since.size(), 3u);
    EXPECT_EQ(since.front(), VXConnectionStatusNetworkUnavailable);
    EXPECT_EQ(since.back(), VXConnectionStatusConnected);
}

TEST_F(VXIMClientConnectionTest, ANotificationFromAnotherObjectCountsAsReachable) {
    ASSERT_EQ(ConnectAndWait("token-a"), "1001");
    // Its address serves as a sender that is no reachability object. The handler logs this and
    // carries on as if a network were there, which is why a connect starts.
    int other = 0;
    ::testing::internal::CaptureStderr();
    base::NotificationCenter::defaultCenter().post("kVXNetworkReachabilityChangedNotification", &other);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Error unknown reachabily obj"),
              std::string::npos);
    EXPECT_EQ(client().getConnectionStatus(), VXConnectionStatusConnecting);
    Clock::advance(0.1);
    ASSERT_TRUE(WaitForStatus(VXConnectionStatusConnected));
}

// --- Device token

TEST_F(VXIMClientConnectionTest, ANewDeviceTokenReconnectsAfterAMoment) {
    ASSERT_EQ(ConnectAndWait("token-a"), "1001");
    const size_t heard = statuses_->statuses().size();
    client().setDeviceToken("0a1b2c");
    // The drop to Unconnected happens before the call returns and is not told: the statuses
    // compared below begin with Connecting.
    EXPECT_EQ(client().getConnectionStatus(), VXConnectionStatusUnconnected);
    EXPECT_EQ(base::UserDefaults::standard().stringForKey("vxDeviceToken"), "0a1b2c");
    // Short of the 0.3 seconds after which the reconnect starts, so nothing may have changed yet.
    Clock::advance(0.2);
    EXPECT_EQ(client().getConnectionStatus(), VXConnectionStatusUnconnected);
    // Past the reconnect at 0.3 s, short of the engine connect it starts 0.1 s later.
    Clock::advance(0.15);
    EXPECT_EQ(client().getConnectionStatus(), VXConnectionStatusConnecting);
    Clock::advance(0.1);
    ASSERT_TRUE(WaitForStatus(VXConnectionStatusConnected));
    // (The engine answers a connect with the same token at once from its live connection.)
    EXPECT_EQ(HeardSince(heard),
              (std::vector<int>{VXConnectionStatusConnecting, VXConnectionStatusConnected}));

    // The same token again reaches the engine but reconnects nothing.
    client().setDeviceToken("0a1b2c");
    EXPECT_EQ(client().getConnectionStatus(), VXConnectionStatusConnected);
    // Well beyond the 0.3 and 0.1 seconds that a reconnect would need. The count of 2 is still
    // that of the first one.
    AdvanceInSteps(2);
    EXPECT_EQ(HeardSince(heard).size(), 2u);
}

class VXIMClientDeviceTokenTest : public VXIMClientConnectionTest,
                                  public ::testing::WithParamInterface<int> {};

TEST_P(VXIMClientDeviceTokenTest, ANewTokenIsOnlyKeptWhileKickedConnectingOrSignedOut) {
    // A current token is set so that a missing one cannot be the reason why nothing reconnects;
    // only the status, put in by hand, may hold it back.
    client().setCurrentToken("token-a");
    state().setLastStatus(GetParam());
    client().setDeviceToken("ffee");
    EXPECT_EQ(client().deviceId(), "ffee");
    AdvanceInSteps(2);
    EXPECT_EQ(client().getConnectionStatus(), GetParam());
    EXPECT_EQ(statuses_->statuses(), std::vector<int>{});
    EXPECT_EQ(Connects(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Statuses, VXIMClientDeviceTokenTest,
                         ::testing::Values(VXConnectionStatusKickedOffline, VXConnectionStatusConnecting,
                                           VXConnectionStatusSignedOut));

// --- A refused token

TEST_F(VXIMClientConnectionTest, ARefusedTokenIsNeverTriedAgain) {
    auto outcome = Connect("token-unknown");
    ASSERT_TRUE(kqx::testing::waitFor([&] { return outcome->calls() > 0; }));
    ASSERT_TRUE(WaitForStatus(VXConnectionStatusUnconnected));
    EXPECT_TRUE(outcome->tokenIncorrect());
    EXPECT_FALSE(client().currentToken());
    // The refusal itself is not told to the delegate, because the token-incorrect handler has
    // received it. Only the start of the attempt was heard.
    EXPECT_EQ(statuses_->statuses(), std::vector<int>{VXConnectionStatusConnecting});

    auto& app = ui::Application::shared();
    // Ten minutes with several triggers that start a connect elsewhere. The network is lost in
    // even rounds and returns in odd ones, the app goes to the background in round 4 and comes
    // back in round 7, when the network is present. With the token forgotten, none of them may
    // lead to a second CONNECT.
    for (int minute = 0; minute < 10; ++minute) {
        AdvanceInSteps(60, 5);
        net::Reachability::shared().setStatusForTesting(
            minute % 2 == 0 ? net::NetworkStatus::NotReachable : net::NetworkStatus::ReachableViaWiFi);
        if (minute == 4) app.enterBackground();
        if (minute == 7) app.enterForeground();
    }
    AdvanceInSteps(5);
    EXPECT_EQ(outcome->calls(), 1);
    EXPECT_EQ(Connects(), 1u);
    EXPECT_EQ(client().getConnectionStatus(), VXConnectionStatusUnconnected);
}

// --- The connect answer and the engine's errors

struct AnswerCase {
    const char* name;
    int lastBefore;
    int status;
    // Whether the caller supplied a token-incorrect handler. Without one, a refused token is told
    // to the delegate as 31004 instead.
    bool withTokenIncorrect;
    // What follows: the handler that ran (success, error code or token-incorrect), what the
    // delegate heard, the last status, whether a retry waits and whether the token is kept.
    std::optional<int> error;
    bool tokenIncorrect;
    bool success;
    std::vector<int> heard;
    int lastAfter;
    bool retry;
    bool tokenKept;
};

class VXConnectAnswerTest : public VXIMClientConnectionTest,
                            public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(VXConnectAnswerTest, ActsOnTheAnswer) {
    const auto& given = GetParam();
    // The answer is delivered by hand and no connect has run, so the token and the last status
    // have to be put in place first. tokenKept is judged against this token.
    client().setCurrentToken("token-a");
    state().setLastStatus(given.lastBefore);
    auto outcome = std::make_shared<ConnectOutcome>();
    state().connectAckListener->setHandlers(
        ConnectOutcome::successOf(outcome), ConnectOutcome::errorOf(outcome),
        given.withTokenIncorrect ? ConnectOutcome::tokenIncorrectOf(outcome) : VXIMClient::TokenIncorrect{});
    state().connectAckListener->OnConnectAck(given.status, "1001");
    // Two of the cases call no handler, and waiting for a call would make them time out. They wait
    // only for the expected number of statuses, which for AfterLogout is none.
    const bool called = given.error || given.tokenIncorrect || given.success;
    ASSERT_TRUE(kqx::testing::waitFor([&] {
        return (!called || outcome->calls() > 0) && statuses_->statuses().size() >= given.heard.size();
    }));
    // Runs what is still queued, so that a surplus status or handler call shows in the checks and
    // not after them.
    base::RunLoop::main().runUntilIdle();

    EXPECT_EQ(outcome->error(), given.error);
    EXPECT_EQ(outcome->tokenIncorrect(), given.tokenIncorrect);
    EXPECT_EQ(outcome->userId().has_value(), given.success);
    EXPECT_EQ(statuses_->statuses(), given.heard);
    EXPECT_EQ(client().getConnectionStatus(), given.lastAfter);
    EXPECT_EQ(PendingRetry() >= 0, given.retry);
    EXPECT_EQ(client().currentToken().has_value(), given.tokenKept);
    if (given.success) EXPECT_EQ(client().currentUserInfo()->userId(), "1001");

    // The handlers are used once.
    state().connectAckListener->OnConnectAck(given.status, "1001");
    base::RunLoop::main().runUntilIdle();
    // At most one instead of exactly one, because some cases call no handler even the first time.
    EXPECT_LE(outcome->calls(), 1);
}

// The last status is a plain number here: 10 connecting, 11 unconnected, 12 signed out, 0
// connected. 30003 and 33002 both report the error and end in 11, but only 30003 arms a retry.
// 31004 also drops the token. With 12 as the last status the answer is ignored: no handler, no
// status and no retry.
INSTANTIATE_TEST_SUITE_P(
    Answers, VXConnectAnswerTest,
    ::testing::Values(
        AnswerCase{"Success", 10, 0, true, {}, false, true, {0}, 0, false, true},
        AnswerCase{"ResponseTimeout", 10, 30003, true, 30003, false, false, {11}, 11, true, true},
        AnswerCase{"StoreUnavailable", 10, 33002, true, 33002, false, false, {11}, 11, false, true},
        AnswerCase{"TokenRefused", 10, 31004, true, {}, true, false, {}, 11, false, false},
        AnswerCase{
            "TokenRefusedWithoutHandler", 10, 31004, false, {}, false, false, {31004}, 11, false, false},
        AnswerCase{"AfterLogout", 12, 30003, true, {}, false, false, {}, 12, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ExceptionCase {
    const char* name;
    int lastBefore;
    int code;
    // While this is set, engine errors are ignored: a kick, 31010, leaves the status at 0 and
    // tells nobody.
    bool suspended;
    std::vector<int> heard;
    int lastAfter;
    bool retry;
};

class VXConnectionExceptionTest : public VXIMClientConnectionTest,
                                  public ::testing::WithParamInterface<ExceptionCase> {};

TEST_P(VXConnectionExceptionTest, MapsTheCodeAndRetries) {
    const auto& given = GetParam();
    client().setCurrentToken("token-a");
    state().setLastStatus(given.lastBefore);
    state().suspended = given.suspended;
    // The case for 33005 expects no retry afterwards. Starting one first makes that a real check
    // that the code cancels it, since otherwise there would be nothing to cancel.
    if (given.code == 33005) client().startRetry();
    ASSERT_NE(state().statusChangeListener, nullptr);
    state().statusChangeListener->OnException(given.code, "text");
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(statuses_->statuses(), given.heard);
    EXPECT_EQ(client().getConnectionStatus(), given.lastAfter);
    EXPECT_EQ(PendingRetry() >= 0, given.retry);
}

// Status, report and retry are decided separately. 30011 while kicked keeps 6 and tells nobody,
// yet a retry waits; 30003 is told as -1 without a retry; 30001 arms a retry from status 0 but not
// from 10. A waiting retry need not lead to a connect, as the tests of the kick and of signing out
// show.
INSTANTIATE_TEST_SUITE_P(
    Exceptions, VXConnectionExceptionTest,
    ::testing::Values(ExceptionCase{"Kicked", 0, 31010, false, {6}, 6, false},
                      ExceptionCase{"SocketClosedWhileKicked", 6, 30011, false, {}, 6, true},
                      ExceptionCase{"UnknownCode", 0, 30003, false, {-1}, -1, false},
                      ExceptionCase{"StoreReady", 11, 33005, false, {0}, 0, false},
                      ExceptionCase{"NoConnectionWhileConnecting", 10, 30001, false, {}, 10, false},
                      ExceptionCase{"NoConnection", 0, 30001, false, {-1}, -1, true},
                      ExceptionCase{"PingUnansweredWhileSignedOut", 12, 30013, false, {}, 12, false},
                      ExceptionCase{"NetworkUnavailableWhileSignedOut", 12, 30002, false, {}, 12, true},
                      ExceptionCase{"WhileSuspended", 0, 31010, true, {}, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

class WatchRecorder : public VXWatchKitStatusDelegate {
  public:
    void notifyWatchKitConnectionStatusChanged(int status) override { heard.push_back(status); }
    std::vector<int> heard;  // main thread
};

// The watch observer hears the last status after every answer and engine error, also while
// kicked or signed out, but not an answer that arrives after the logout.
TEST_F(VXIMClientConnectionTest, TheWatchObserverHearsTheLastStatus) {
    auto watch = std::make_shared<WatchRecorder>();
    client().setWatchKitStatusDelegate(watch);
    ASSERT_EQ(ConnectAndWait("token-a"), "1001");
    state().statusChangeListener->OnException(31010, "kicked");
    // Drained after each event, so that the order in heard is the order of the events.
    base::RunLoop::main().runUntilIdle();
    state().statusChangeListener->OnException(30011, "closed");
    base::RunLoop::main().runUntilIdle();
    client().disconnect();
    state().connectAckListener->OnConnectAck(30003, "");
    base::RunLoop::main().runUntilIdle();
    // 0 comes from the connect and the first 6 from the kick. The second 6 comes from 30011, which
    // does not change the kicked status but has it told again. The disconnect and the late 30003
    // add nothing.
    EXPECT_EQ(watch->heard, (std::vector<int>{0, 6, 6}));
}

TEST(VXConnectionStatusFromCode, MapsEngineCodesAndReachability) {
    // Codes and statuses are different number ranges: code 0 gives status 1, while status 0 comes
    // from codes 10004 and 33005. A status must therefore never be passed in again as a code.
    // Codes without a status of their own, such as 30011 and 31004, give -1.
    const std::vector<std::pair<int, int>> table = {
        {0, 1},    {100, 1},  {3001, 1}, {9002, 1},  {1, 5},     {2, 4},     {2001, 9},   {2002, 9},
        {2004, 9}, {2003, 8}, {3002, 8}, {10004, 0}, {33005, 0}, {31010, 6}, {30011, -1}, {31004, -1}};
    for (const auto& [code, status] : table) EXPECT_EQ(VXConnectionStatusFromCode(code), status) << code;
}

// --- System version and the engine's address-info mode

TEST(VXIMClientAddressInfoMode, ComparesTheSystemVersionByNumber) {
    // The limit is 9.2. 9.10 has to pass because 10 is greater than 2, although as text it sorts
    // before 9.2, and so does 10.0. A lone 9 stays below the limit, and text without a number
    // gives false.
    const std::vector<std::pair<const char*, bool>> table = {
        {"9.2", true},  {"9.3", true}, {"10.0", true}, {"17.1.2", true}, {"9.1", false},
        {"8.4", false}, {"9", false},  {"", false},    {"beta", false},  {"9.10", true}};
    for (const auto& [version, mode] : table)
        EXPECT_EQ(VXIMClient::addressInfoModeForSystemVersion(version), mode) << version;
}

struct VersionCase {
    const char* version;
    bool addressInfoMode;
};

class VXIMClientDeviceInfoTest : public VXIMClientConnectionTest,
                                 public ::testing::WithParamInterface<VersionCase> {};

// Every connect carries the device's facts in its will message, and sets the engine's
// address-info mode from the system version compared by number.
TEST_P(VXIMClientDeviceInfoTest, ConnectCarriesTheDeviceAndItsSystemVersion) {
    // Stays in scope until the end of the test, so the version still applies when the connect
    // reads it.
    kqx::testing::SettingsOverride settings(nlohmann::json{{"device.systemVersion", GetParam().version}});
    device::DeviceFacts::setMachine("iPhone1,1");
    device::DeviceFacts::setCarrier("460", "01");
    ASSERT_EQ(ConnectAndWait("token-a"), "1001");
    EXPECT_EQ(Vexaro::ConnectionManager::AddressInfoMode(), GetParam().addressInfoMode);
    // Ends up as the last CONNECT the server received, and stays empty if there was none, which is
    // why it is asserted before use.
    std::optional<sandbox::ImConnect> connect;
    for (const auto& received : server_.received())
        if (received.connect) connect = received.connect;
    ASSERT_TRUE(connect);
    // The machine code is sent under its model name, iPhone1,1 as iPhone 2G (A1203), and the two
    // carrier parts 460 and 01 are joined to 46001. The text is searched for inside the will
    // message, so whatever surrounds it is left open.
    const std::string expected = std::string("Apple|iPhone 2G (A1203)|") + GetParam().version + "|WIFI|46001";
    EXPECT_NE(connect->willMessage.find(expected), std::string::npos) << connect->willMessage;
}

// One version just below the limit, one exactly on it, and 10.0, which a comparison as text would
// wrongly place below 9.2.
INSTANTIATE_TEST_SUITE_P(Versions, VXIMClientDeviceInfoTest,
                         ::testing::Values(VersionCase{"9.1", false}, VersionCase{"9.2", true},
                                           VersionCase{"10.0", true}));

}  // namespace
}  // namespace facadetest
