// Send results stored together: the acknowledgements that arrive in one read share one
// commit of the store, and each listener hears only once its message's result is committed
// (seen from another connection), so that nothing a listener was told sent is lost by a crash.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "im/engine/EntryPoints.h"
#include "im/engine/MessageStore.h"
#include "im/engine/PublishAckListener.h"
#include "sandbox/ImPacketCodec.h"
#include "tests/im/engine/MessagingTestSupport.h"
#include "tests/im/engine/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace messagingtest {
namespace {

using PublishReply = sandbox::MessagingServer::PublishReply;

constexpr int kMessages = 20;

// Reads, at each acknowledgement, the acknowledged message's status from a connection of its
// own: only a committed status shows there.
class CommittedStatusListener : public Vexaro::PublishAckListener {
  public:
    explicit CommittedStatusListener(std::string path) : path_(std::move(path)) {}
    void OnComplete(int status, const char* messageUId, int64_t) override {
        storetest::RawDb raw(path_);
        const std::string stored =
            raw.Text("SELECT send_status FROM VXT_MESSAGE WHERE extra_column5='" + std::string(messageUId) + "'");
        std::lock_guard<std::mutex> guard(lock_);
        heard_.push_back(std::to_string(status) + " " + messageUId + " " + stored);
        ++count_;
    }
    [[nodiscard]] int Count() const { return count_.load(); }
    std::vector<std::string> Heard() {
        std::lock_guard<std::mutex> guard(lock_);
        return heard_;
    }

  private:
    std::string path_;
    std::mutex lock_;
    std::vector<std::string> heard_;
    std::atomic<int> count_{0};
};

class SendResultBatchTest : public MessagingTest {};

TEST_F(SendResultBatchTest, AcknowledgementsOfOneReadShareACommitAndListenersHearOnceItIsCommitted) {
    timings_.responseTimeout = 3600;  // held acknowledgements never time out, however slow the machine
    InitEngine();
    ASSERT_TRUE(Vexaro::RegisterMessageType("VX:TxtMsg", 3));
    ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));

    // The server holds every acknowledgement back.
    std::mutex heldLock;
    std::vector<std::pair<int, uint16_t>> held;  // connection, message id
    server_.routePublish([&](const sandbox::MessagingServer::Session& session, const sandbox::ImRequest& request,
                             uint8_t) {
        PublishReply reply;
        reply.answer = false;
        std::lock_guard<std::mutex> guard(heldLock);
        held.emplace_back(session.connection, request.messageId);
        return reply;
    });
    const auto heldCount = [&] {
        std::lock_guard<std::mutex> guard(heldLock);
        return held.size();
    };

    Vexaro::MessageStore& store = Vexaro::MessageStore::Instance();
    CommittedStatusListener listener(store.Path());
    for (int n = 0; n < kMessages; ++n) {
        const std::string text = "{\"content\":\"batch " + std::to_string(n) + "\"}";
        const int64_t id =
            Vexaro::SaveMessage("1002", 1, "VX:TxtMsg", "1001", text.c_str(), nullptr, nullptr, false, 0, 10);
        ASSERT_GT(id, 0);
        Vexaro::SendMessage("1002", 1, 3, "VX:TxtMsg", text.c_str(), nullptr, nullptr, id, &listener);
    }
    ASSERT_TRUE(kqx::testing::waitFor([&] { return heldCount() == kMessages; }, kThreadsEnd));

    // Every acknowledgement in one write of the server, so that the engine reads them at once.
    std::string frames;
    {
        std::lock_guard<std::mutex> guard(heldLock);
        for (const auto& [connection, messageId] : held) {
            const std::string body = sandbox::ImBodyWriter()
                                         .u16(messageId)
                                         .u32(1700000000)
                                         .u16(0)
                                         .u16(0)
                                         .text("UID-" + std::to_string(messageId))
                                         .bytes();
            frames += sandbox::encodeImFrame({sandbox::im::kPubAck, false, 0, body}, MessagingServerOptions().mask);
        }
    }
    const uint64_t commitsBefore = store.GroupedCommits();
    server_.sendRaw(frames);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return listener.Count() == kMessages; }, kThreadsEnd));

    EXPECT_EQ(store.GroupedCommits() - commitsBefore, 1u);
    const std::vector<std::string> heard = listener.Heard();
    ASSERT_EQ(heard.size(), static_cast<size_t>(kMessages));
    for (size_t n = 0; n < heard.size(); ++n) {
        // Heard in the order the server answered, each already stored as sent.
        EXPECT_EQ(heard[n], "0 UID-" + std::to_string(held[n].second) + " 30");
    }
}

}  // namespace
}  // namespace messagingtest
