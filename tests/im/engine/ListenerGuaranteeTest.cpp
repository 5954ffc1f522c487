// What an app may rely on when it lets go of a listener: once Uninit returns, or a long-lived
// listener is replaced, no call reaches the old one, even with a call in flight on an engine
// thread; and a listener that does either from inside its own call does not deadlock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "im/engine/CClient.h"
#include "im/engine/ConnectionManager.h"
#include "im/engine/EntryPoints.h"
#include "tests/im/engine/ReceiveTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace receivetest {
namespace {

using messagingtest::ConnectRecorder;
using messagingtest::ExceptionRecorder;
using messagingtest::Kept;
using messagingtest::Report;
using Vexaro::CClient;

// Recorders that run a test's action inside the call, after recording it.
struct ScriptedExceptions : ExceptionRecorder {
    void OnException(int code, const char* text) override {
        ExceptionRecorder::OnException(code, text);
        if (during) during();
    }
    std::function<void()> during;
};

struct ScriptedConnect : ConnectRecorder {
    void OnConnectAck(int status, const char* text) override {
        ConnectRecorder::OnConnectAck(status, text);
        if (during) during();
    }
    std::function<void()> during;
};

class ListenerGuarantee : public ReceiveTest {
  protected:
    // Connected as "1001" with messages_ listening, which stops inside the delivery of
    // "u-1" (reached_) until proceed_ and then runs inside_; a pull brings "u-1" and "u-2".
    void ConnectAndPullTwo() {
        messages_.during = [this](const Delivered& message) {
            if (message.uid != "u-1") return;
            Log("first has u-1");
            reached_.Raise();
            proceed_.Wait();
            if (inside_) inside_();
            Log("first returns");
        };
        ConnectUser({{"T:Txt", 3}});
        QueueAnswer("pullMsg", History({DownStream("2001", 1, "T:Txt", 1001, 0, "u-1"),
                                        DownStream("2001", 1, "T:Txt", 1002, 0, "u-2")},
                                       5000));
        Push("s_ntf", Notice(1, 2000));
    }

    // Runs action on a thread of its own once an engine thread is held inside a listener
    // call, lets that call go on once action has begun, and returns the order of events.
    std::vector<std::string> WhileACallIsInFlight(const std::string& name,
                                                  const std::function<void()>& action) {
        EXPECT_TRUE(kqx::testing::waitFor([&] { return reached_.Raised(); }, kThreadsEnd));
        std::jthread other([&] {
            Log(name);
            action();
            Log(name + " returned");
        });
        EXPECT_TRUE(WaitForEvent(name));
        proceed_.Raise();
        other.join();
        return events_.All();
    }

    void Log(std::string event) { events_.Add(std::move(event)); }
    bool WaitForEvent(const std::string& event) {
        return kqx::testing::waitFor(
            [&] {
                const auto all = events_.All();
                return std::find(all.begin(), all.end(), event) != all.end();
            },
            kThreadsEnd);
    }

    std::function<void()> inside_;
    Kept<std::string> events_;
    MessageRecorder second_;
    ScriptedExceptions scriptedExceptions_;
    ExceptionRecorder laterExceptions_;
    ScriptedConnect scriptedConnect_;
};

TEST_F(ListenerGuarantee, ReplacingTheMessageListenerWaitsForItsCallInFlight) {
    ConnectAndPullTwo();
    EXPECT_EQ(WhileACallIsInFlight("replace", [&] { Vexaro::SetMessageListener(&second_); }),
              (std::vector<std::string>{"first has u-1", "replace", "first returns", "replace returned"}));
    ASSERT_TRUE(second_.WaitForCount(1));
    StopEngine();
    EXPECT_EQ(Uids(messages_.All()), (std::vector<std::string>{"u-1"}));
    EXPECT_EQ(Uids(second_.All()), (std::vector<std::string>{"u-2"}));
}

TEST_F(ListenerGuarantee, UninitWaitsForADeliveryInFlightAndNothingFollows) {
    ConnectAndPullTwo();
    EXPECT_EQ(WhileACallIsInFlight("uninit", [] { CClient::Global()->Uninit(); }),
              (std::vector<std::string>{"first has u-1", "uninit", "first returns", "uninit returned"}));
    StopEngine();  // the connection thread has ended: whatever it had left to do is done
    EXPECT_EQ(Uids(messages_.All()), (std::vector<std::string>{"u-1"}));
}

TEST_F(ListenerGuarantee, AMessageListenerMayReplaceItselfInsideItsCall) {
    inside_ = [this] {
        Vexaro::SetMessageListener(&second_);
        Log("replaced inside");
    };
    proceed_.Raise();
    ConnectAndPullTwo();
    ASSERT_TRUE(second_.WaitForCount(1));
    StopEngine();
    EXPECT_EQ(Uids(messages_.All()), (std::vector<std::string>{"u-1"}));
    EXPECT_EQ(Uids(second_.All()), (std::vector<std::string>{"u-2"}));
    EXPECT_EQ(events_.All(), (std::vector<std::string>{"first has u-1", "replaced inside", "first returns"}));
}

TEST_F(ListenerGuarantee, AMessageListenerMayUninitInsideItsCall) {
    inside_ = [this] {
        CClient::Global()->Uninit();
        Log("uninit inside");
    };
    proceed_.Raise();
    ConnectAndPullTwo();
    ASSERT_TRUE(WaitForEvent("first returns"));
    StopEngine();
    EXPECT_EQ(Uids(messages_.All()), (std::vector<std::string>{"u-1"}));
    EXPECT_EQ(events_.All(), (std::vector<std::string>{"first has u-1", "uninit inside", "first returns"}));
}

TEST_F(ListenerGuarantee, ReplacingTheExceptionListenerWaitsForItsCallInFlight) {
    scriptedExceptions_.during = [this] {
        Log("first has the error");
        reached_.Raise();
        proceed_.Wait();
        Log("first returns");
    };
    ConnectUser();
    Vexaro::SetExceptionListener(&scriptedExceptions_);
    server_.dropConnections();  // the connection thread reports the lost connection
    EXPECT_EQ(
        WhileACallIsInFlight("replace", [&] { Vexaro::SetExceptionListener(&laterExceptions_); }),
        (std::vector<std::string>{"first has the error", "replace", "first returns", "replace returned"}));
    ASSERT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kThreadsEnd));

    // Without a connection a command's failure is reported at once, to the new listener.
    auto result = std::make_shared<messagingtest::RecordingQuery::Result>();
    messagingtest::Post(new messagingtest::RecordingQuery(result, "qryPMsg", ""));
    EXPECT_EQ(laterExceptions_.Reports(), (std::vector<Report>{{30001, ""}}));
    EXPECT_EQ(scriptedExceptions_.Reports(), (std::vector<Report>{{30011, "socket disconnect."}}));
}

TEST_F(ListenerGuarantee, UninitTellsAWaitingConnectOnceAndNothingAfter) {
    InitEngine();
    server_.setAnswerConnects(false);
    auto listener = NewListener();
    Vexaro::Connect("token-a", listener.get(), true);
    ASSERT_TRUE(
        kqx::testing::waitFor([&] { return server_.countOf(sandbox::im::kConnect) == 1; }, kThreadsEnd));
    CClient::Global()->Uninit();
    EXPECT_EQ(listener->Reports(), (std::vector<Report>{{33001, "client uninitialized"}}));
    StopEngine();  // the attempt ends without an answer: not reported any more
    EXPECT_EQ(listener->Reports(), (std::vector<Report>{{33001, "client uninitialized"}}));
}

TEST_F(ListenerGuarantee, UninitWaitsForAConnectReportInFlight) {
    scriptedConnect_.during = [this] {
        Log("connected");
        reached_.Raise();
        proceed_.Wait();
        Log("report returns");
    };
    InitEngine();
    Vexaro::Connect("token-a", &scriptedConnect_, true);
    EXPECT_EQ(WhileACallIsInFlight("uninit", [] { CClient::Global()->Uninit(); }),
              (std::vector<std::string>{"connected", "uninit", "report returns", "uninit returned"}));
    StopEngine();
    EXPECT_EQ(scriptedConnect_.Reports(), (std::vector<Report>{{0, "1001"}}));
}

}  // namespace
}  // namespace receivetest
