#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "im/engine/CClient.h"
#include "im/engine/ConnectionManager.h"
#include "im/engine/EngineSettings.h"
#include "im/engine/EngineTime.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/ExceptionListener.h"
#include "im/engine/MessageStore.h"
#include "tests/im/engine/MessagingTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace messagingtest {
namespace {

using sandbox::ImBodyReader;
namespace im = sandbox::im;

class CVxSocketTest : public MessagingTest {
  protected:
    // Every login pulls the public services and synchronises: two queries, each confirmed,
    // which the counts below leave out.
    void LogIn() {
        InitEngine();
        ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
        ASSERT_TRUE(kqx::testing::waitFor(
            [&] { return server_.countOf(im::kQuery) >= 2 && server_.countOf(im::kQueryCon) >= 2; },
            messagingtest::kThreadsEnd));
        queriesAtLogin_ = server_.countOf(im::kQuery);
        confirmationsAtLogin_ = server_.countOf(im::kQueryCon);
    }
    // The message id of the newest query the server received.
    uint16_t LastQueryId() {
        const auto received = server_.received();
        for (auto it = received.rbegin(); it != received.rend(); ++it)
            if (it->type == im::kQuery && it->request) return it->request->messageId;
        return 0;
    }
    size_t queriesAtLogin_ = 0;
    size_t confirmationsAtLogin_ = 0;
    std::shared_ptr<RecordingQuery::Result> Query(const std::string& topic, const std::string& payload = "",
                                                  int tag = 0) {
        auto result = std::make_shared<RecordingQuery::Result>();
        Post(new RecordingQuery(result, topic, payload, tag));
        return result;
    }
};

TEST_F(CVxSocketTest, SendsConnectWithAppKeyTokenAndWillThenOpensTheStore) {
    InitEngine();
    Vexaro::SetDeviceInfo("Apple", "iPhone-7", "9.3", "WIFI", "China-Mobile");
    Vexaro::SetDeviceToken("device-1");
    EXPECT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));

    const auto received = server_.received();
    ASSERT_FALSE(received.empty());
    ASSERT_TRUE(received[0].connect);
    const sandbox::ImConnect& connect = *received[0].connect;
    EXPECT_EQ(received[0].qos, 2);
    EXPECT_EQ(connect.protocolName, "Vexbox");
    EXPECT_EQ(connect.level, 3);
    EXPECT_EQ(connect.flags, 0xE4);
    EXPECT_EQ(connect.keepAlive, 10);
    EXPECT_EQ(connect.clientId, "device-1");
    EXPECT_EQ(connect.willTopic, "com.kqx.test");
    EXPECT_EQ(connect.willMessage, "iOS-Apple|iPhone_7|9.3|WIFI|China_Mobile-2.5.2");
    EXPECT_EQ(connect.userName, "testappkey");
    EXPECT_EQ(connect.password, "token-a");

    EXPECT_TRUE(Vexaro::CClient::Global()->IsConnected());
    EXPECT_TRUE(Vexaro::MessageStore::Instance().IsOpen());
    EXPECT_EQ(Vexaro::MessageStore::Instance().UserId(), "1001");
    EXPECT_EQ(Vexaro::MessageStore::Instance().Path(), DocumentsDirectory() + "/testappkey/1001/storage");
}

TEST_F(CVxSocketTest, MapsEveryRefusalStatusToItsCode) {
    InitEngine();
    const Report expected[] = {
        {31001, "version is incorrect"},
        {31002, "id reject"},
        {31003, "server unavaliable"},
        {31004, "token incorrect."},
        {31005, "not authorized"},
        {31007, "package name is invalid"},
        {31008, "APP is blocked or deleted"},
        {31009, "current user is blocked"},
    };
    const int statuses[] = {1, 2, 3, 4, 5, 7, 8, 9};
    for (size_t i = 0; i < std::size(statuses); ++i) {
        server_.setConnAckStatus(statuses[i]);
        EXPECT_EQ(ConnectAndWait("token-a"), expected[i]) << statuses[i];
        EXPECT_FALSE(Vexaro::CClient::Global()->IsConnected());
        Vexaro::Disconnect(4);
        ASSERT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kThreadsEnd));
    }
}

TEST_F(CVxSocketTest, ReportsAMissingConnAckAndIgnoresUnknownStatuses) {
    InitEngine();
    server_.setAnswerConnects(false);
    auto unanswered = NewListener();
    Vexaro::Connect("token-a", unanswered.get(), true);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return server_.countOf(im::kConnect) == 1; }, kThreadsEnd));
    ASSERT_TRUE(AdvanceClock(timings_.connectAckTimeout + 1));
    ASSERT_TRUE(unanswered->WaitForCount(1));
    EXPECT_EQ(unanswered->Reports()[0], (Report{31000, "connect ack timeout"}));
    Vexaro::Disconnect(4);
    ASSERT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kThreadsEnd));

    // A status above 9 is dropped and ends the wait for CONNACK: no time-out follows, and
    // the attempt ends only with the next disconnect.
    server_.setAnswerConnects(true);
    server_.setConnAckStatus(10);
    auto listener = NewListener();
    Vexaro::Connect("token-a", listener.get(), true);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return server_.countOf(im::kConnect) == 2; }, kThreadsEnd));
    // The answer was read: the server writes it before it counts the next frame, and the
    // client reads in order. Beyond the CONNACK time-out nothing is reported.
    ASSERT_TRUE(WaitForChecks());
    ASSERT_TRUE(AdvanceClock(timings_.connectAckTimeout + 1));
    EXPECT_EQ(listener->Count(), 0u);
    Vexaro::Disconnect(4);
    ASSERT_TRUE(listener->WaitForCount(1));
    EXPECT_EQ(listener->Reports()[0], (Report{30002, "network unavaliable"}));
}

TEST_F(CVxSocketTest, AnUnansweredPingEndsTheConnection) {
    LogIn();
    server_.setAnswerPings(false);
    Vexaro::SetEnvironmentChangedListener(103, nullptr, 0);  // back in the foreground: ping
    ASSERT_TRUE(kqx::testing::waitFor([&] { return server_.countOf(im::kPingReq) == 1; }, kThreadsEnd));
    ASSERT_TRUE(AdvanceClock(timings_.pingAnswerTimeout + 1));
    ASSERT_TRUE(exceptions_.WaitForCount(1));
    EXPECT_EQ(exceptions_.Reports()[0], (Report{30013, "ping no response."}));
    EXPECT_TRUE(kqx::testing::waitFor([] { return !Vexaro::CClient::Global()->IsConnected(); },
                                      messagingtest::kThreadsEnd));
    EXPECT_EQ(server_.countOf(im::kPingReq), 1u);
}

TEST_F(CVxSocketTest, AnsweredPingsKeepTheConnection) {
    LogIn();
    Vexaro::SetEnvironmentChangedListener(105, nullptr, 0);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return server_.countOf(im::kPingReq) == 1; }, kThreadsEnd));
    // A query answered after the ping: its answer comes after the ping's, so the ping's
    // has been read once the query is complete. Then beyond the ping time-out.
    auto answered = Query("qryPMsg", "after the ping");
    ASSERT_TRUE(kqx::testing::waitFor([&] { return answered->completions.load() == 1; }, kThreadsEnd));
    ASSERT_TRUE(AdvanceClock(timings_.pingAnswerTimeout + 1));
    EXPECT_EQ(exceptions_.Count(), 0u);
    EXPECT_TRUE(Vexaro::CClient::Global()->IsConnected());
}

TEST_F(CVxSocketTest, PingsAfterEachIntervalWithoutBeingAsked) {
    LogIn();
    for (size_t pings = 1; pings <= 3; ++pings) {
        ASSERT_TRUE(AdvanceClock(timings_.pingInterval));
        ASSERT_TRUE(
            kqx::testing::waitFor([&] { return server_.countOf(im::kPingReq) == pings; }, kThreadsEnd));
    }
    EXPECT_EQ(exceptions_.Count(), 0u);
    EXPECT_TRUE(Vexaro::CClient::Global()->IsConnected());
}

TEST_F(CVxSocketTest, UsedUpBackgroundTimeDisconnectsKeepingPush) {
    LogIn();
    Vexaro::SetEnvironmentChangedListener(107, nullptr, 0);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return server_.countOf(im::kDisconnect) == 1; },
                                      messagingtest::kThreadsEnd));
    for (const auto& record : server_.received())
        if (record.type == im::kDisconnect) EXPECT_EQ(ImBodyReader(record.body).u16(), 2);
    EXPECT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kThreadsEnd));  // the attempt has ended
    EXPECT_EQ(exceptions_.Count(), 0u);
}

TEST_F(CVxSocketTest, AServerDisconnectIsReported) {
    const std::pair<uint16_t, Report> cases[] = {
        {1, {31010, "server disconnect kick"}},
        {2, {31011, "server disconnect exception"}},
    };
    InitEngine();
    for (const auto& [reason, report] : cases) {
        ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
        const size_t before = exceptions_.Count();
        server_.sendDisconnect(reason);
        ASSERT_TRUE(exceptions_.WaitForCount(before + 1));
        EXPECT_EQ(exceptions_.Reports()[before], report);
        EXPECT_TRUE(kqx::testing::waitFor([] { return !Vexaro::CClient::Global()->IsConnected(); },
                                          messagingtest::kThreadsEnd));
        Vexaro::Disconnect(4);
        ASSERT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kThreadsEnd));
    }
}

TEST_F(CVxSocketTest, ALostConnectionIsReported) {
    LogIn();
    server_.dropConnections();
    ASSERT_TRUE(exceptions_.WaitForCount(1));
    EXPECT_EQ(exceptions_.Reports()[0], (Report{30011, "socket disconnect."}));
    EXPECT_TRUE(kqx::testing::waitFor([] { return !Vexaro::CClient::Global()->IsConnected(); },
                                      messagingtest::kThreadsEnd));
}

TEST_F(CVxSocketTest, ACorruptFrameIsDroppedAndTheConnectionGoesOn) {
    LogIn();
    server_.sendCorruptFrame();
    ASSERT_TRUE(WaitForChecks());  // read and dropped: the answer below comes apart from it
    server_.setQueryAnswer(0, "abc");
    auto result = Query("qryPMsg", "x");
    ASSERT_TRUE(
        kqx::testing::waitFor([&] { return result->completions.load() == 1; }, messagingtest::kThreadsEnd));
    EXPECT_EQ(result->status.load(), 0);
    EXPECT_EQ(result->payload, "abc");
    EXPECT_GT(result->serverTime, 0);
    EXPECT_EQ(exceptions_.Count(), 0u);
    // The answer came with QoS 1 and was confirmed.
    ASSERT_TRUE(
        kqx::testing::waitFor([&] { return server_.countOf(im::kQueryCon) == confirmationsAtLogin_ + 1; },
                              messagingtest::kThreadsEnd));
}

TEST_F(CVxSocketTest, AnUnansweredQueryTimesOutAndPings) {
    LogIn();
    server_.setAnswerRequests(false);
    auto result = Query("qryPMsg");
    ASSERT_TRUE(kqx::testing::waitFor([&] { return server_.countOf(im::kQuery) == queriesAtLogin_ + 1; },
                                      kThreadsEnd));
    ASSERT_TRUE(AdvanceClock(timings_.responseTimeout + 1));
    ASSERT_TRUE(kqx::testing::waitFor([&] { return result->completions.load() == 1; }, kThreadsEnd));
    EXPECT_EQ(result->status.load(), 30003);
    EXPECT_TRUE(kqx::testing::waitFor([&] { return server_.countOf(im::kPingReq) >= 1; },
                                      messagingtest::kThreadsEnd));
}

TEST_F(CVxSocketTest, IdenticalQueriesSendOnePacketAndShareTheAnswer) {
    LogIn();
    server_.setAnswerRequests(false);
    auto result = std::make_shared<RecordingQuery::Result>();
    Post(new RecordingQuery(result, "qryPMsg", "same", 1));
    Post(new RecordingQuery(result, "qryPMsg", "same", 2));
    Post(new RecordingQuery(result, "qryPMsg", "other", 3));
    ASSERT_TRUE(kqx::testing::waitFor([&] { return server_.countOf(im::kQuery) == queriesAtLogin_ + 2; },
                                      kThreadsEnd));
    ASSERT_TRUE(AdvanceClock(timings_.responseTimeout + 1));
    ASSERT_TRUE(kqx::testing::waitFor([&] { return result->completions.load() == 3; }, kThreadsEnd));
    EXPECT_EQ(server_.countOf(im::kQuery), queriesAtLogin_ + 2);
    EXPECT_EQ(result->status.load(), 30003);
    std::lock_guard<std::mutex> guard(result->lock);
    EXPECT_EQ(result->order, (std::vector<int>{2, 1, 3}));  // an attached command hears first
}

TEST_F(CVxSocketTest, ALongAnswerHoldsOffTheTimeOutUntilItIsComplete) {
    timings_.longAnswerSelectWaitMillis = 5;  // told apart from the ordinary wait
    LogIn();
    server_.setAnswerRequests(false);
    auto result = Query("qryPMsg");
    ASSERT_TRUE(kqx::testing::waitFor([&] { return server_.countOf(im::kQuery) == queriesAtLogin_ + 1; },
                                      messagingtest::kThreadsEnd));
    const std::string payload(6000, 'p');
    sandbox::ImBodyWriter body;
    body.u16(LastQueryId()).u32(1700000000).u16(0).raw(payload);
    sandbox::ImMask mask;
    const auto engineMask = Vexaro::EngineSettings::GetBodyMask();
    std::copy(engineMask.begin(), engineMask.end(), mask.begin());
    const std::string frame = sandbox::encodeImFrame({im::kQueryAck, false, 0, body.bytes()}, mask);
    server_.sendRaw(frame.substr(0, 100));
    // The beginning has been read once the loop waits the shorter time of a long answer;
    // then beyond the answer time-out.
    const auto manager = Vexaro::ConnectionManager::Current();
    ASSERT_TRUE(manager);
    ASSERT_TRUE(kqx::testing::waitFor(
        [&] { return manager->SelectWait() == timings_.longAnswerSelectWaitMillis; }, kThreadsEnd));
    ASSERT_TRUE(AdvanceClock(2 * timings_.responseTimeout));
    EXPECT_EQ(result->completions.load(), 0);
    server_.sendRaw(frame.substr(100));
    ASSERT_TRUE(
        kqx::testing::waitFor([&] { return result->completions.load() == 1; }, messagingtest::kThreadsEnd));
    EXPECT_EQ(result->status.load(), 0);
    EXPECT_EQ(result->payload, payload);
    EXPECT_EQ(result->serverTime, 1700000000000);
}

TEST_F(CVxSocketTest, APublishIsAcknowledgedWithItsUid) {
    LogIn();
    auto result = std::make_shared<RecordingQuery::Result>();
    Post(new RecordingQuery(result, "ppMsgP", "hello", 0, true));
    ASSERT_TRUE(
        kqx::testing::waitFor([&] { return result->completions.load() == 1; }, messagingtest::kThreadsEnd));
    EXPECT_EQ(result->status.load(), 0);
    EXPECT_EQ(result->messageUId.rfind("SBX-", 0), 0u);
    EXPECT_GT(result->serverTime, 1600000000000);  // seconds and milliseconds
    const auto received = server_.received();
    const auto publish =
        std::find_if(received.begin(), received.end(), [](const auto& r) { return r.type == im::kPublish; });
    ASSERT_NE(publish, received.end());
    ASSERT_TRUE(publish->request);
    EXPECT_TRUE(publish->request->checkValid);
    EXPECT_EQ(publish->request->targetId, "peer");
    EXPECT_EQ(publish->request->payload, "hello");
    // Message ids count on from the login's two queries.
    EXPECT_EQ(publish->request->messageId, queriesAtLogin_ + 1);
}

TEST_F(CVxSocketTest, AcknowledgesServerPublishesWithQoS) {
    LogIn();
    server_.publish("s_msg", "", 1, "payload");
    ASSERT_TRUE(
        kqx::testing::waitFor([&] { return server_.countOf(im::kPubAck) == 1; }, messagingtest::kThreadsEnd));
    server_.publish("s_msg", "", 1, "");  // acknowledged though nothing is delivered
    server_.publish("s_msg", "", 0, "payload");
    ASSERT_TRUE(
        kqx::testing::waitFor([&] { return server_.countOf(im::kPubAck) == 2; }, messagingtest::kThreadsEnd));
    // A query after them: once its confirmation reached the server, so did anything the
    // client answered to the publishes before it.
    auto after = Query("qryPMsg", "after the publishes");
    ASSERT_TRUE(kqx::testing::waitFor([&] { return after->completions.load() == 1; }, kThreadsEnd));
    ASSERT_TRUE(kqx::testing::waitFor(
        [&] { return server_.countOf(im::kQueryCon) == confirmationsAtLogin_ + 1; }, kThreadsEnd));
    EXPECT_EQ(server_.countOf(im::kPubAck), 2u);
    uint16_t id = 0;
    for (const auto& record : server_.received())
        if (record.type == im::kPubAck) EXPECT_EQ(ImBodyReader(record.body).u16(), ++id);
    EXPECT_EQ(exceptions_.Count(), 0u);
}

TEST_F(CVxSocketTest, DisconnectTellsTheServerItsReason) {
    LogIn();
    Vexaro::Disconnect(4);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return server_.countOf(im::kDisconnect) == 1; },
                                      messagingtest::kThreadsEnd));
    for (const auto& record : server_.received())
        if (record.type == im::kDisconnect) EXPECT_EQ(ImBodyReader(record.body).u16(), 4);
    ASSERT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kThreadsEnd));
    EXPECT_EQ(exceptions_.Count(), 0u);
    EXPECT_FALSE(Vexaro::CClient::Global()->IsConnected());
}

// A one-way gate between threads: one thread waits at it (within the cross-thread limit)
// until another opens it.
class Gate {
  public:
    void Arrive() {
        std::unique_lock<std::mutex> guard(lock_);
        arrived_ = true;
        changed_.notify_all();
        changed_.wait_for(guard, std::chrono::duration<double>(kThreadsEnd), [&] { return open_; });
    }
    void Open() {
        std::lock_guard<std::mutex> guard(lock_);
        open_ = true;
        changed_.notify_all();
    }
    [[nodiscard]] bool Arrived() {
        std::lock_guard<std::mutex> guard(lock_);
        return arrived_;
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool arrived_ = false;
    bool open_ = false;
};

// A query whose completion holds the connection thread at the gate: meanwhile nothing on that
// thread notices that the server went away, and the next send finds out instead.
class HoldingQuery : public Vexaro::CCommand {
  public:
    explicit HoldingQuery(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
    void Execute() override { PostQuery("hold", "", nullptr, 0); }
    void Decode() override {}
    void Complete() override {
        const std::shared_ptr<Gate> gate = gate_;
        delete this;
        gate->Arrive();
    }

  private:
    std::shared_ptr<Gate> gate_;
};

// True once the predicate holds, polled in short steps; false after seconds. For threads
// other than the main one, which cannot run the main loop while they wait.
bool PollUntil(const std::function<bool()>& predicate, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The queries a caller sent and their outcomes.
struct SentQueries {
    std::atomic<int> posted{0};
    std::shared_ptr<RecordingQuery::Result> result = std::make_shared<RecordingQuery::Result>();
    void PostOne() { Post(new RecordingQuery(result, "qryPMsg", std::to_string(++posted))); }
    [[nodiscard]] bool AllAnswered() const { return result->completions.load() == posted.load(); }
};

// From inside each of its calls queries again, as a listener that re-synchronises after a
// failure would. When told that the connection is lost, it also waits until every query
// sent before has its outcome: those end with the connection, which the connection thread
// has to get to meanwhile, reporting failures of its own to this listener on the way.
class QueryingExceptionListener : public Vexaro::ExceptionListener, public Recorder {
  public:
    QueryingExceptionListener(Gate& gate, SentQueries& sent) : gate_(gate), sent_(sent) {}
    void OnException(int code, const char* text) override {
        Post(new RecordingQuery(nested, "qryAfterFailure", ""));
        if (code == 30011) {
            gate_.Open();
            if (!PollUntil([&] { return sent_.AllAnswered(); }, kThreadsEnd)) ++waitsInVain;
        }
        Add(code, text);
    }
    std::shared_ptr<RecordingQuery::Result> nested = std::make_shared<RecordingQuery::Result>();
    std::atomic<int> waitsInVain{0};

  private:
    Gate& gate_;
    SentQueries& sent_;
};

class FailedSendTest : public CVxSocketTest {
  protected:
    void TearDown() override {
        gate_->Open();
        CVxSocketTest::TearDown();
    }
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
    SentQueries sent_;
    QueryingExceptionListener listener_{*gate_, sent_};
};

TEST_F(FailedSendTest, AListenerThatQueriesFromItsExceptionCallbackDoesNotDeadlock) {
    LogIn();
    Vexaro::SetExceptionListener(&listener_);
    Post(new HoldingQuery(gate_));
    ASSERT_TRUE(kqx::testing::waitFor([&] { return gate_->Arrived(); }, kThreadsEnd));
    server_.dropConnections();
    ASSERT_TRUE(kqx::testing::waitFor([&] { return server_.openConnections() == 0; }, kThreadsEnd));

    // Another thread queries until a send fails, which reports to the listener on that thread.
    std::atomic<bool> done{false};
    std::thread caller([&] {
        do {
            sent_.PostOne();
        } while (!PollUntil([&] { return listener_.Count() > 0; }, 0.005) && sent_.posted.load() < 10000);
        done.store(true);
    });
    const bool returned = kqx::testing::waitFor([&] { return done.load(); }, 3 * kThreadsEnd);
    gate_->Open();
    if (!returned) {
        caller.detach();  // stuck for good: the process cannot end this test cleanly
        FAIL() << "the query whose send failed never returned";
    }
    caller.join();

    ASSERT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kThreadsEnd));
    EXPECT_TRUE(sent_.AllAnswered());
    EXPECT_EQ(listener_.waitsInVain.load(), 0);
    EXPECT_FALSE(Vexaro::CClient::Global()->IsConnected());
    const auto reports = listener_.Reports();
    EXPECT_NE(std::find(reports.begin(), reports.end(), Report{30011, "socket disconnect."}), reports.end());
    // Each call's own query was refused at once: the connection is gone.
    EXPECT_EQ(listener_.nested->completions.load(), static_cast<int>(reports.size()));
    EXPECT_NE(listener_.nested->status.load(), 0);
}

}  // namespace
}  // namespace messagingtest
