/*
 * Runs connection attempts through the engine's entry points against a sandbox messaging server
 * and a navigation service, and checks what each listener hears and how many connections and
 * navigation requests it took. An attempt asks the navigation for a server, connects to it and
 * waits for the answer; a redirect sends it back to the navigation. Attempts run on their own
 * threads, so the tests wait for a listener or a server count before they change the server's
 * behaviour or compare results. Timeouts come from moving a test clock forward, not from real
 * waiting.
 */
#include <gtest/gtest.h>

#include "im/engine/CClient.h"
#include "im/engine/ConnectCallback.h"
#include "im/engine/ConnectionManager.h"
#include "im/engine/EngineSettings.h"
#include "im/engine/EngineTime.h"
#include "im/engine/EntryPoints.h"
#include "tests/im/engine/MessagingTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace messagingtest {
namespace {

namespace im = sandbox::im;
using ConnectionManagerTest = MessagingTest;

// Two listeners with the same token share one attempt: the server accepts a single connection, and
// each listener gets the same failure exactly once.
TEST_F(ConnectionManagerTest, ASecondConnectWhileConnectingHearsTheRealOutcome) {
    InitEngine();
    server_.setAnswerConnects(false);
    auto first = NewListener();
    auto second = NewListener();
    Vexaro::Connect("token-a", first.get(), true);
    Vexaro::Connect("token-a", second.get(), true);
    EXPECT_EQ(second->Count(), 0u);  // no success before the server has answered
    // The clock may move only once the server has the connect message, so that the timeout that
    // fires is the one for its answer and not one of an earlier step.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return server_.countOf(im::kConnect) == 1; }, kThreadsEnd));
    ASSERT_TRUE(AdvanceClock(timings_.connectAckTimeout + 1));
    ASSERT_TRUE(first->WaitForCount(1));
    ASSERT_TRUE(second->WaitForCount(1));
    EXPECT_EQ(first->Reports(), (std::vector<Report>{{31000, "connect ack timeout"}}));
    EXPECT_EQ(second->Reports(), (std::vector<Report>{{31000, "connect ack timeout"}}));
    EXPECT_EQ(server_.acceptedConnections(), 1);
    // Disconnecting and letting the threads finish gives a late second report the chance to show
    // up; both counts must still be 1.
    Vexaro::Disconnect(4);
    ASSERT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kThreadsEnd));
    EXPECT_EQ(first->Count(), 1u);
    EXPECT_EQ(second->Count(), 1u);
}

TEST_F(ConnectionManagerTest, ASecondConnectWithAnotherTokenReplacesTheAttempt) {
    InitEngine();
    server_.setAnswerConnects(false);
    auto first = NewListener();
    Vexaro::Connect("token-a", first.get(), true);
    // The first connect has to arrive while answers are off. If they were switched on sooner,
    // token-a could log in and there would be no pending attempt to replace.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return server_.countOf(im::kConnect) == 1; },
                                      messagingtest::kThreadsEnd));
    server_.setAnswerConnects(true);
    auto second = NewListener();
    Vexaro::Connect("token-b", second.get(), true);
    ASSERT_TRUE(second->WaitForCount(1));
    ASSERT_TRUE(first->WaitForCount(1));
    EXPECT_EQ(second->Reports(), (std::vector<Report>{{0, "1002"}}));
    // The replaced attempt's listener is not dropped silently; it is told of a failure of its own.
    EXPECT_EQ(first->Reports(), (std::vector<Report>{{30002, "network unavaliable"}}));
    EXPECT_EQ(Vexaro::CClient::Global()->CurrentUserId(), "1002");
    EXPECT_TRUE(Vexaro::CClient::Global()->IsConnected());
}

TEST_F(ConnectionManagerTest, AConnectWhileLoggedInSucceedsAtOnce) {
    InitEngine();
    ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
    auto again = NewListener();
    Vexaro::Connect("token-a", again.get(), true);
    EXPECT_EQ(again->Reports(), (std::vector<Report>{{0, "1001"}}));  // on the caller's thread
    // One connection and one navigation request in total, both from the first login: the second
    // call was answered from the existing login.
    EXPECT_EQ(server_.acceptedConnections(), 1);
    EXPECT_EQ(navigation_->requestCount(), 1u);
}

TEST_F(ConnectionManagerTest, AnOlderAttemptIsDisconnectedBeforeANewOne) {
    InitEngine();
    ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
    // Once the reconnect window has passed, the same token is no longer answered from the existing
    // login; the old connection is closed and a second one is made.
    ASSERT_TRUE(AdvanceClock(timings_.reconnectWindow + 1));
    ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
    EXPECT_EQ(server_.acceptedConnections(), 2);
    const auto received = server_.received();
    const auto disconnect = std::find_if(received.begin(), received.end(),
                                         [](const auto& r) { return r.type == im::kDisconnect; });
    ASSERT_NE(disconnect, received.end());
    // The disconnect travels on connection 1, the older one, and the replacement is not reported
    // as an exception.
    EXPECT_EQ(disconnect->connection, 1);
    EXPECT_EQ(sandbox::ImBodyReader(disconnect->body).u16(), 3);
    EXPECT_EQ(exceptions_.Reports(), std::vector<Report>{});
}

// The client's first pulls after a connect go through the connection it knows: a new
// attempt is handed over before its thread can answer the connect, however late the thread
// that started it runs on.
TEST_F(ConnectionManagerTest, ANewAttemptIsAdoptedBeforeItsThreadStarts) {
    InitEngine();
    auto listener = NewListener();
    auto callback = std::make_shared<Vexaro::ConnectCallback>(nullptr, listener.get());
    std::shared_ptr<Vexaro::ConnectionManager> adopted;
    size_t navigationRequests = 0;
    const auto manager = Vexaro::ConnectionManager::Connect(
        "", "", "com.kqx.test", CacheDirectory(), "", kAppKey, "token-a", callback, true, timings_,
        [&](const std::shared_ptr<Vexaro::ConnectionManager>& made) {
            adopted = made;
            // Counted inside the handover: asking the navigation is an attempt's first visible
            // step, so 0 shows that the attempt had not yet begun its work.
            navigationRequests = navigation_->requestCount();
        });
    // Compared without any waiting, so the handover has to run before Connect returns, and with
    // the very manager that Connect returns.
    EXPECT_EQ(adopted, manager);
    EXPECT_EQ(navigationRequests, 0u);
    ASSERT_TRUE(listener->WaitForCount(1));  // the attempt ran to the server's answer
    EXPECT_EQ(listener->Reports()[0].text, "1001");

    // After a lost connection the reconnect's pulls reach the server on the new connection.
    const auto pulled = [&](size_t count) {
        return kqx::testing::waitFor(
            [&] { return RequestsOf(server_, im::kQuery, "pullMsg").size() == count; }, kThreadsEnd);
    };
    ASSERT_EQ(ConnectAndWait("token-b"), (Report{0, "1002"}));
    ASSERT_TRUE(pulled(1));  // the server has it before the connection goes
    ASSERT_EQ(server_.dropUser("1002"), 1);
    // The client must have noticed the loss first. While it still believes it is logged in, a
    // connect with the same token succeeds at once and no new connection is made.
    ASSERT_TRUE(kqx::testing::waitFor([] { return !Vexaro::CClient::Global()->IsConnected(); }, kThreadsEnd));
    ASSERT_EQ(ConnectAndWait("token-b"), (Report{0, "1002"}));
    ASSERT_TRUE(pulled(2));
    const auto pulls = RequestsOf(server_, im::kQuery, "pullMsg");
    EXPECT_NE(pulls[0].connection, pulls[1].connection);
}

// The first try and five redirects make six navigation requests and six connections; the redirect
// answered on the sixth ends the attempt with 31003.
TEST_F(ConnectionManagerTest, FollowsFiveRedirectsAndGivesUpAtTheSixth) {
    InitEngine();
    server_.setConnAckStatus(6);
    EXPECT_EQ(ConnectAndWait("token-a"), (Report{31003, "server unavaliable"}));
    EXPECT_EQ(navigation_->requestCount(), 6u);  // each redirect asks the navigation again
    EXPECT_EQ(server_.acceptedConnections(), 6);
}

TEST_F(ConnectionManagerTest, FollowsARedirectToTheServerNamedAgain) {
    InitEngine();
    server_.setConnAckStatus(6);
    auto listener = NewListener();
    Vexaro::Connect("token-a", listener.get(), true);
    // At least one, not exactly one: the attempt keeps following redirects while the test looks,
    // so an exact count could be missed. The status must be cleared before the sixth redirect ends
    // the attempt.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return server_.countOf(im::kConnect) >= 1; },
                                      messagingtest::kThreadsEnd));
    server_.setConnAckStatus(std::nullopt);
    ASSERT_TRUE(listener->WaitForCount(1));
    EXPECT_EQ(listener->Reports()[0], (Report{0, "1001"}));
    EXPECT_GE(navigation_->requestCount(), 2u);
}

// A well-formed address where the connection fails and a text that is no address are told apart by
// code and message.
TEST_F(ConnectionManagerTest, AnUnreachableServerIsReported) {
    InitEngine();
    navigation_->setServer("127.0.0.1:1");
    EXPECT_EQ(ConnectAndWait("token-a"), (Report{30002, "connect failed."}));
    navigation_->setServer("not-an-address:5");
    EXPECT_EQ(ConnectAndWait("token-a", false), (Report{30010, "failed to connect server"}));
}

TEST_F(ConnectionManagerTest, CommandsWithoutAConnectionAreAnsweredAtOnce) {
    InitEngine();
    // The result is shared between the query and the test, so it can be read whatever has become
    // of the query object by then.
    auto result = std::make_shared<RecordingQuery::Result>();
    Post(new RecordingQuery(result, "qryPMsg", ""));
    // Read without waiting: the query completes before Post returns, and exactly once. The same
    // code also reaches the exception listener.
    EXPECT_EQ(result->completions.load(), 1);
    EXPECT_EQ(result->status.load(), 30001);
    EXPECT_EQ(exceptions_.Reports(), (std::vector<Report>{{30001, ""}}));
}

// Hyphens are replaced inside a part as well as when they are the whole part. The values are
// static and each call replaces all five of them, so nothing of "Apple" is left in the second
// result.
TEST(ConnectionManagerDeviceInfo, JoinsWithBarsAndTurnsHyphensIntoUnderscores) {
    Vexaro::ConnectionManager::SetDeviceInfo("Apple", "iPhone-6-Plus", "9.3.1", "WIFI", "-");
    EXPECT_EQ(Vexaro::ConnectionManager::DeviceInfo(), "Apple|iPhone_6_Plus|9.3.1|WIFI|_");
    Vexaro::ConnectionManager::SetDeviceInfo("a", "b", "c", "d", "e");
    EXPECT_EQ(Vexaro::ConnectionManager::DeviceInfo(), "a|b|c|d|e");
    // A null part counts as empty, and empty parts keep their bars: five parts always give four
    // bars.
    Vexaro::ConnectionManager::SetDeviceInfo("", nullptr, "", "", "");
    EXPECT_EQ(Vexaro::ConnectionManager::DeviceInfo(), "||||");
}

}  // namespace
}  // namespace messagingtest
