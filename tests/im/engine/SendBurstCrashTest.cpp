// A sender killed in the middle of a burst: a child process stores and sends 5,000 texts
// through the entry points, to the sandbox's messaging server in this process, as fast as
// it can; it is killed (SIGKILL) once the server has taken a share of them. Its store, opened
// again, holds every text the server received and every one whose SaveMessage returned,
// each once, and marks none sent that the server did not receive.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include "im/engine/ConnectionManager.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/MessageStore.h"
#include "im/engine/PublishAckListener.h"
#include "sandbox/payloads.pb.h"
#include "tests/im/engine/MessagingTestSupport.h"
#include "tests/im/engine/StoreTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

namespace {

using messagingtest::MessagingTest;
using PublishReply = sandbox::MessagingServer::PublishReply;

constexpr int kBurst = 5000;
// The server has taken this many when the sender is killed.
constexpr size_t kKillAfter = 1200;
constexpr const char* kBurstAppKey = "burstappkey";
constexpr const char* kNaviVariable = "KQX_BURST_NAVI";
constexpr const char* kHomeVariable = "KQX_BURST_HOME";

std::string BurstContent(int n) {
    return "{\"content\":\"burst " + std::to_string(n) + "\"}";
}

// The number in a content of BurstContent(), -1 for any other text.
int BurstNumberOf(const std::string& content) {
    int n = -1;
    char end = 0;
    if (std::sscanf(content.c_str(), "{\"content\":\"burst %d\"%c", &n, &end) != 2 || end != '}') return -1;
    return content == BurstContent(n) ? n : -1;
}

class SendBurstCrash : public MessagingTest {
  protected:
    void SetUp() override {
        // Records what the server takes before it acknowledges it: a text acknowledged is a
        // text received.
        server_.routePublish([this](const auto&, const sandbox::ImRequest& request, uint8_t) {
            vexaro::UpStreamMessage sent;
            PublishReply reply;
            const int n = sent.ParseFromString(request.payload) ? BurstNumberOf(sent.content()) : -1;
            std::lock_guard<std::mutex> guard(lock_);
            ++received_[n];
            reply.uid = "SBX-burst-" + std::to_string(n);
            return reply;
        });
        MessagingTest::SetUp();
    }

    size_t ReceivedCount() {
        std::lock_guard<std::mutex> guard(lock_);
        size_t count = 0;
        for (const auto& [n, times] : received_) count += static_cast<size_t>(times);
        return count;
    }
    std::map<int, int> Received() {
        std::lock_guard<std::mutex> guard(lock_);
        return received_;
    }

  private:
    std::mutex lock_;
    std::map<int, int> received_;  // by number, how often
};

TEST_F(SendBurstCrash, NothingTheServerReceivedOrSaveMessageReturnedIsLostOrDoubled) {
    const std::string home = kqx::testing::sandboxHome() + "/burst";
    std::filesystem::create_directories(home + "/Library/Caches");
    std::filesystem::create_directories(home + "/Documents");
    const auto command = kqx::testing::testInChildCommand(
        "SendBurstSender.SavesAndSendsUntilKilled",
        {std::string(kNaviVariable) + "=" + navigation_->url(), std::string(kHomeVariable) + "=" + home});
    ASSERT_FALSE(command.empty());
    kqx::testing::ChildProcess sender(command);
    ASSERT_TRUE(sender.started());
    ASSERT_TRUE(sender.waitForOutput(std::regex("\nburst connected\n"), kThreadsEnd)) << sender.output();

    // Reading the output as it comes keeps the sender from blocking on a full pipe.
    ASSERT_TRUE(kqx::testing::waitFor(
        [&] {
            sender.readOutput(0.01);
            return ReceivedCount() >= kKillAfter;
        },
        kThreadsEnd))
        << "the server took " << ReceivedCount();
    EXPECT_EQ(sender.stopWith(SIGKILL), 128 + SIGKILL);
    while (sender.readOutput(0.1)) {
    }
    ASSERT_EQ(sender.output().find("burst all saved"), std::string::npos) << "killed after the burst ended";

    // Every number whose SaveMessage returned, from the complete lines.
    std::set<int> saved;
    {
        std::istringstream lines(sender.output());
        std::string line;
        while (std::getline(lines, line)) {
            if (lines.eof()) break;  // a line the kill cut short
            int n = -1;
            if (std::sscanf(line.c_str(), "burst saved %d", &n) == 1) saved.insert(n);
        }
    }
    ASSERT_GE(saved.size(), kKillAfter);
    const std::map<int, int> received = Received();

    // What the engine does at its next start: open the store again.
    Vexaro::MessageStore store;
    ASSERT_TRUE(store.Open(home + "/Documents/" + kBurstAppKey + "/1001/", "1001"));
    storetest::RawDb raw(store.Path());
    EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
    std::map<int, int> stored;  // by number, how often
    std::set<int> markedSent;
    for (const auto& row : raw.Rows("SELECT content,send_status FROM VXT_MESSAGE")) {
        const int n = BurstNumberOf(row[0]);
        ASSERT_GE(n, 0) << row[0];
        ++stored[n];
        if (row[1] == "30") markedSent.insert(n);
    }

    int lostReceived = 0, lostSaved = 0, doubled = 0, sentUnreceived = 0;
    for (const auto& [n, times] : received) {
        EXPECT_EQ(times, 1) << "the server got " << n << " more than once";
        if (!stored.count(n)) ++lostReceived;
    }
    for (int n : saved) lostSaved += stored.count(n) == 0;
    for (const auto& [n, times] : stored) doubled += times != 1;
    for (int n : markedSent) sentUnreceived += received.count(n) == 0;
    EXPECT_EQ(lostReceived, 0) << "of " << received.size() << " received";
    EXPECT_EQ(lostSaved, 0) << "of " << saved.size() << " saved";
    EXPECT_EQ(doubled, 0);
    EXPECT_EQ(sentUnreceived, 0);
}

// The sender: run by the test above in a process of its own.
class BurstAckListener : public Vexaro::PublishAckListener {
  public:
    void OnComplete(int, const char*, int64_t) override { ++count; }
    std::atomic<int> count{0};
};

class BurstConnectListener : public Vexaro::ConnectAckListener {
  public:
    void OnConnectAck(int status, const char*) override { result = status; }
    std::atomic<int> result{-1};
};

TEST(SendBurstSender, SavesAndSendsUntilKilled) {
    const char* navi = std::getenv(kNaviVariable);
    const char* home = std::getenv(kHomeVariable);
    if (navi == nullptr || home == nullptr) GTEST_SKIP() << "run by SendBurstCrash only";
    // Never destroyed: the engine may call them until the process is killed.
    static auto* const connected = new BurstConnectListener;
    static auto* const acks = new BurstAckListener;
    ASSERT_NE(Vexaro::InitClient(kBurstAppKey, "com.kqx.test", "", (std::string(home) + "/Library/Caches").c_str(),
                                 (std::string(home) + "/Documents").c_str()),
              nullptr);
    Vexaro::ConnectionManager::SetNavigationUrl(navi);
    Vexaro::Connect("token-a", connected, true);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return connected->result.load() != -1; }));
    ASSERT_EQ(connected->result.load(), 0);
    std::printf("\nburst connected\n");
    std::fflush(stdout);
    for (int n = 0; n < kBurst; ++n) {
        const std::string content = BurstContent(n);
        const int64_t id = Vexaro::SaveMessage("1002", 1, "VX:TxtMsg", "1001", content.c_str(), nullptr, nullptr,
                                               false, 0, 10);
        ASSERT_GT(id, 0) << n;
        std::printf("burst saved %d\n", n);
        std::fflush(stdout);
        Vexaro::SendMessage("1002", 1, 3, "VX:TxtMsg", content.c_str(), nullptr, nullptr, id, acks);
    }
    std::printf("burst all saved\n");
    std::fflush(stdout);
    EXPECT_TRUE(kqx::testing::waitFor([&] { return acks->count.load() >= kBurst; }));
}

}  // namespace
