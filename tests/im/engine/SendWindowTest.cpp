// The send window: a burst of sends holds bounded memory, and the sender waits while the
// window is full.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "im/engine/ConnectionManager.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/PublishAckListener.h"
#include "tests/im/engine/MessageCommandTestSupport.h"
#include "tests/im/engine/MessagingTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace messagingtest {
namespace {

namespace im = sandbox::im;
using messagetest::Ack;
using messagetest::AckRecorder;
using PublishReply = sandbox::MessagingServer::PublishReply;

constexpr const char* kWindowText = "{\"content\":\"hello\"}";
// A burst of 100,000 sends may take minutes on a loaded machine with the sanitizers: it fails
// only when no answer comes for this long.
constexpr double kBurstStallLimit = 120;

// Counts acknowledgements; safe from any thread.
class WindowAckCounter : public Vexaro::PublishAckListener {
  public:
    void OnComplete(int status, const char*, int64_t) override {
        (status == 0 ? succeeded : failed).fetch_add(1);
    }
    std::atomic<int> succeeded{0};
    std::atomic<int> failed{0};
};

// An acknowledgement the server holds back until the test lets it go.
struct HeldAck {
    int connection = 0;
    uint16_t messageId = 0;
};

class SendWindowTest : public MessagingTest {
  protected:
    void ConnectAs1001() {
        InitEngine();
        ASSERT_TRUE(Vexaro::RegisterMessageType("VX:TxtMsg", 3));
        ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
        manager_ = Vexaro::ConnectionManager::Current();
        ASSERT_TRUE(manager_);
        // What the engine asks right after connecting is answered first: the window's counts
        // below are the test's sends alone.
        ASSERT_TRUE(kqx::testing::waitFor([&] { return manager_->Load().awaited == 0; }, kThreadsEnd));
    }

    // Holds back the acknowledgement of every publish for which hold says so.
    template <typename Hold>
    void HoldAcknowledgements(Hold hold) {
        server_.routePublish([this, hold](const sandbox::MessagingServer::Session& session,
                                          const sandbox::ImRequest& request, uint8_t) {
            PublishReply reply;
            reply.uid = "UID-" + std::to_string(request.messageId);
            reply.seconds = 1700000000;
            std::lock_guard<std::mutex> guard(heldLock_);
            ++publishes_;
            if (hold(publishes_)) {
                held_.push_back({session.connection, request.messageId});
                reply.answer = false;
            }
            return reply;
        });
    }

    // Sends the acknowledgements held so far.
    void ReleaseHeld() {
        std::vector<HeldAck> held;
        {
            std::lock_guard<std::mutex> guard(heldLock_);
            held.swap(held_);
        }
        for (const HeldAck& h : held)
            server_.sendPubAck(h.connection, h.messageId, 1700000000, 0, 0,
                               "UID-" + std::to_string(h.messageId), false);
    }

    std::vector<HeldAck> HeldNow() {
        std::lock_guard<std::mutex> guard(heldLock_);
        return held_;
    }

    // A sender thread that ends before the test's objects go, also when the test failed while
    // the window held it: the connection's end lets it go.
    struct Sender {
        std::thread thread;
        ~Sender() {
            if (!thread.joinable()) return;
            Vexaro::Disconnect(2);
            thread.join();
        }
    };

    std::shared_ptr<Vexaro::ConnectionManager> manager_;
    std::mutex heldLock_;
    std::vector<HeldAck> held_;
    int publishes_ = 0;
};

TEST_F(SendWindowTest, AFullWindowHoldsTheSenderUntilAcknowledgementsMakeRoom) {
    timings_.sendWindow = 4;
    timings_.responseTimeout = 3600;  // held acknowledgements never time out, however slow the machine
    ConnectAs1001();
    HoldAcknowledgements([](int) { return true; });
    AckRecorder acks;
    std::atomic<int> returned{0};
    Sender sender;
    sender.thread = std::thread([&] {
        for (int n = 0; n < 10; ++n) {
            Vexaro::SendMessage("1002", 1, 3, "VX:TxtMsg", kWindowText, nullptr, nullptr, 0, &acks);
            ++returned;
        }
    });

    // Four sent, the fifth held before it is published.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return manager_->Load().heldCallers == 1; }, kThreadsEnd));
    EXPECT_EQ(returned.load(), 4);
    EXPECT_EQ(manager_->Load().awaited, 4u);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return HeldNow().size() == 4; }, kThreadsEnd));
    EXPECT_EQ(RequestsOf(server_, im::kPublish).size(), 4u);
    EXPECT_EQ(acks.Count(), 0u);

    // Each acknowledgement lets the sender on; every message is answered.
    ASSERT_TRUE(kqx::testing::waitFor(
        [&] {
            ReleaseHeld();
            return acks.Count() == 10;
        },
        kThreadsEnd));
    sender.thread.join();
    EXPECT_EQ(returned.load(), 10);
    for (const Ack& ack : acks.All()) EXPECT_EQ(ack.status, 0);
    EXPECT_EQ(manager_->Load().awaited, 0u);
}

TEST_F(SendWindowTest, ABurstOf100000SendsHoldsBoundedMemoryAndAnUnansweredMessageKeepsItsId) {
    // The clock runs in real time too: the unanswered message must outlast a slow burst.
    timings_.responseTimeout = 3600;
    ConnectAs1001();
    const size_t window = static_cast<size_t>(Vexaro::EngineTimings{}.sendWindow);
    constexpr int kSends = 100'000;  // past the 65,536 message ids: the counter wraps
    // The first message stays unanswered throughout; its id must not be given again.
    HoldAcknowledgements([](int publish) { return publish == 1; });
    AckRecorder first;
    WindowAckCounter rest;
    size_t mostAwaited = 0, mostOutput = 0;
    Sender sender;
    sender.thread = std::thread([&] {
        Vexaro::SendMessage("1002", 1, 3, "VX:TxtMsg", kWindowText, nullptr, nullptr, 0, &first);
        for (int n = 1; n < kSends; ++n) {
            Vexaro::SendMessage("1002", 1, 3, "VX:TxtMsg", kWindowText, nullptr, nullptr, 0, &rest);
            const auto load = manager_->Load();
            mostAwaited = std::max(mostAwaited, load.awaited);
            mostOutput = std::max(mostOutput, load.outputBytes);
        }
    });
    for (int answered = rest.succeeded.load() + rest.failed.load(); answered != kSends - 1;
         answered = rest.succeeded.load() + rest.failed.load()) {
        ASSERT_TRUE(kqx::testing::waitFor(
            [&] { return rest.succeeded.load() + rest.failed.load() != answered; }, kBurstStallLimit))
            << "no answer after " << answered;
    }
    sender.thread.join();
    EXPECT_EQ(rest.failed.load(), 0);
    EXPECT_LE(mostAwaited, window);
    // A publish of this text is well under 200 bytes.
    EXPECT_LE(mostOutput, window * 200);
    EXPECT_EQ(first.Count(), 0u);

    // Answered after the counter went past its id again: the answer still finds it.
    const auto held = HeldNow();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(manager_->Load().awaited, 1u);
    ReleaseHeld();
    ASSERT_TRUE(first.WaitForCount(1));
    EXPECT_EQ(first.All(),
              (std::vector<Ack>{{0, "UID-" + std::to_string(held[0].messageId), 1700000000000}}));
    EXPECT_EQ(manager_->Load().awaited, 0u);
}

}  // namespace
}  // namespace messagingtest
