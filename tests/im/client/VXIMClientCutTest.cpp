// A send cut off between two frames: what the sender hears matches what the server did.

#include <gtest/gtest.h>

#include <mutex>

#include "im/engine/EntryPointsMessages.h"
#include "im/engine/PublishAckListener.h"
#include "platform/base/Clock.h"
#include "sandbox/ImPacketCodec.h"
#include "tests/im/client/FacadeTestSupport.h"

namespace facadetest {
namespace {

// Sends chat messages to a loopback server that is told to cut the user's connection at the next
// publish, then compares the status the sender gets with the number of publishes the server
// counted. A recorder takes the engine's completion callback under a lock while the test thread
// polls it. Both tests run once for a cut after the answer and once for a cut that drops the
// publish unread. In each round the cut is armed before anything is sent, and the client must be
// connected again before the next round starts.
class AckRecorder : public Vexaro::PublishAckListener {
  public:
    // Status, id and call count change under one lock, so a reader that sees calls() above 0 also
    // sees the status and id of that call. A null id is kept as an empty string.
    void OnComplete(int status, const char* messageUId, int64_t) override {
        std::lock_guard lock(lock_);
        status_ = status;
        uid_ = messageUId ? messageUId : "";
        ++calls_;
    }
    [[nodiscard]] int calls() const {
        std::lock_guard lock(lock_);
        return calls_;
    }
    [[nodiscard]] int status() const {
        std::lock_guard lock(lock_);
        return status_;
    }
    [[nodiscard]] std::string uid() const {
        std::lock_guard lock(lock_);
        return uid_;
    }

  private:
    mutable std::mutex lock_;
    int calls_ = 0;
    // Starts at -1, so a recorder that was not called cannot pass for status 0, a success.
    int status_ = -1;
    std::string uid_;
};

struct CutSendCase {
    sandbox::MessagingServer::Cut how;
    bool sent;
};

class VXIMClientCutSendTest : public VXIMClientFixture, public ::testing::WithParamInterface<CutSendCase> {};

TEST_P(VXIMClientCutSendTest, TheSenderHearsWhatTheServerDid) {
    ASSERT_EQ(ConnectAndWait("token-a"), "1001");
    const size_t before = server_.countOf(sandbox::im::kPublish);
    for (int round = 0; round < 20; ++round) {
        const size_t publishes = server_.countOf(sandbox::im::kPublish);
        server_.cutUserAtNextPublish("1001", GetParam().how);
        AckRecorder ack;
        Vexaro::SendMessage("1002", 1, 3, "VX:TxtMsg", "{\"content\":\"cut\"}", "", "", 0, &ack);
        ASSERT_TRUE(kqx::testing::waitFor([&] { return ack.calls() > 0; })) << round;
        // Only success or failure is compared; any non-zero status counts as a failure, and its
        // value is printed.
        EXPECT_EQ(ack.status() == 0, GetParam().sent) << round << " status " << ack.status();
        EXPECT_EQ(server_.countOf(sandbox::im::kPublish) - publishes, GetParam().sent ? 1u : 0u) << round;
        if (GetParam().sent) EXPECT_FALSE(ack.uid().empty());
        // Back again for the next round.
        ASSERT_TRUE(kqx::testing::waitFor([&] { return client().getConnectionStatus() != 0; })) << round;
        // Each poll moves the test clock on by 1, so that timed reconnect steps can come due;
        // without that the wait would depend on real time.
        ASSERT_TRUE(kqx::testing::waitFor([&] {
            if (client().getConnectionStatus() == 0) return true;
            base::Clock::advance(1);
            return false;
        })) << round;
    }
    // Nothing is published again behind the sender's back once it is connected again.
    AckRecorder last;
    Vexaro::SendMessage("1002", 1, 3, "VX:TxtMsg", "{\"content\":\"last\"}", "", "", 0, &last);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return last.calls() > 0; }));
    // 20 rounds with one publish each plus this last send make 21; when the cut drops the publish,
    // only the last send counts, so 1.
    EXPECT_EQ(server_.countOf(sandbox::im::kPublish) - before, GetParam().sent ? 21u : 1u);
}

// Sends in flight together: those the sender hears as sent are exactly those the server took.
TEST_P(VXIMClientCutSendTest, SendsInFlightTogetherAreHeardAsTheServerTookThem) {
    ASSERT_EQ(ConnectAndWait("token-a"), "1001");
    for (int round = 0; round < 10; ++round) {
        const size_t publishes = server_.countOf(sandbox::im::kPublish);
        server_.cutUserAtNextPublish("1001", GetParam().how);
        std::vector<AckRecorder> acks(8);
        for (auto& ack : acks)
            Vexaro::SendMessage("1002", 1, 3, "VX:TxtMsg", "{\"content\":\"cut\"}", "", "", 0, &ack);
        for (auto& ack : acks) ASSERT_TRUE(kqx::testing::waitFor([&] { return ack.calls() > 0; })) << round;
        size_t sent = 0;
        for (const auto& ack : acks) sent += ack.status() == 0 ? 1 : 0;
        EXPECT_EQ(server_.countOf(sandbox::im::kPublish) - publishes, sent) << round;
        // At least one of the eight must fail, otherwise the cut missed the burst and the round
        // proved nothing.
        EXPECT_LT(sent, acks.size()) << round;
        // The status alone could still be the one from before the cut, so the server must also
        // show exactly one open connection.
        ASSERT_TRUE(kqx::testing::waitFor([&] {
            if (client().getConnectionStatus() == 0 && server_.openConnections() == 1) return true;
            base::Clock::advance(1);
            return false;
        })) << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, VXIMClientCutSendTest,
                         ::testing::Values(CutSendCase{sandbox::MessagingServer::Cut::AfterAnswer, true},
                                           CutSendCase{sandbox::MessagingServer::Cut::DropUnread, false}));

}  // namespace
}  // namespace facadetest
