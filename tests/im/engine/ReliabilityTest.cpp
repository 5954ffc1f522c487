// Nothing lost, nothing twice: one user sends 1,000 texts to another (through kqx-im, a second
// engine in its own process) while the server cuts the receiver's connection at random points;
// after reconnecting and synchronising, the receiver holds each text exactly once, in order,
// its listener has heard each exactly once and in order, and the sender's store shows each as
// sent.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "im/engine/CClient.h"
#include "im/engine/EngineSettings.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/MessageListener.h"
#include "im/engine/MessageRecord.h"
#include "im/engine/MessageStore.h"
#include "sandbox/MessageService.h"
#include "tests/im/engine/MessagingTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

namespace {

using messagingtest::MessagingTest;
using messagingtest::Report;

constexpr int kMessages = 1000;

std::string Text(const Vexaro::CDataBuffer& buffer) {
    return buffer.Data() == nullptr ? std::string()
                                    : std::string(buffer.Data(), static_cast<size_t>(buffer.Length()));
}

// Every content delivered, with how often, and the order of the deliveries.
class DeliveryCounter : public Vexaro::MessageListener {
  public:
    void OnReceived(const Vexaro::MessageRecord& message, int) override {
        std::lock_guard<std::mutex> guard(lock_);
        ++times_[Text(message.content)];
        order_.push_back(Text(message.content));
        ++total_;
    }
    int Total() {
        std::lock_guard<std::mutex> guard(lock_);
        return total_;
    }
    std::map<std::string, int> Times() {
        std::lock_guard<std::mutex> guard(lock_);
        return times_;
    }
    std::vector<std::string> Order() {
        std::lock_guard<std::mutex> guard(lock_);
        return order_;
    }

  private:
    std::mutex lock_;
    std::map<std::string, int> times_;
    std::vector<std::string> order_;
    int total_ = 0;
};

std::string Content(int n) {
    return "{\"content\":\"m #" + std::to_string(n) + "\"}";
}

// Rows of the sender's store file: (content, send status, UID) of its messages to the peer,
// oldest first.
std::vector<std::vector<std::string>> SenderRows(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT content,send_status,IFNULL(extra_column5,'') FROM VXT_MESSAGE "
                       "WHERE target_id='1002' AND category_id=1 ORDER BY send_time,id",
                       -1, &statement, nullptr);
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int column = 0; column < 3; ++column) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            row.emplace_back(text == nullptr ? "" : text);
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

class Reliability : public MessagingTest {
  protected:
    void SetUp() override {
        MessagingTest::SetUp();
        messages_.install(server_);
    }

    // The receiver's connection is gone (the engine noticed the cut), then it is back.
    void Reconnect() {
        ASSERT_TRUE(
            kqx::testing::waitFor([] { return !Vexaro::CClient::Global()->IsConnected(); }, kThreadsEnd));
        ASSERT_EQ(ConnectAndWait("token-b"), (Report{0, "1002"}));
    }

    sandbox::MessageService messages_;
    // Lives until the engine has stopped (TearDown), which may still be delivering when a
    // check fails.
    DeliveryCounter delivered_;
};

TEST_F(Reliability, AThousandMessagesArriveOnceAndInOrderDespiteCutConnections) {
    InitEngine();
    DeliveryCounter& delivered = delivered_;
    Vexaro::SetMessageListener(&delivered);
    ASSERT_TRUE(Vexaro::RegisterMessageType("VX:TxtMsg", 3));
    ASSERT_EQ(ConnectAndWait("token-b"), (Report{0, "1002"}));

    // The sender runs with a home of its own, so that its store is its own file.
    const std::string senderHome = kqx::testing::sandboxHome() + "/sender";
    std::filesystem::create_directories(senderHome);
    const std::string ownHome = getenv("KQX_HOME") ? getenv("KQX_HOME") : "";
    setenv("KQX_HOME", senderHome.c_str(), 1);
    kqx::testing::ChildProcess sender({KQX_IM_EXECUTABLE, "--token", "token-a", "--app-key", kAppKey,
                                       "--navi", navigation_->url(), "--to", "1002", "--text", "m",
                                       "--repeat", std::to_string(kMessages), "--once"});
    setenv("KQX_HOME", ownHome.c_str(), 1);
    ASSERT_TRUE(sender.started());

    // Cuts at random points of the flow: after a random number of deliveries each.
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> point(1, kMessages - 10);
    std::vector<int> cuts(8);
    for (int& cut : cuts) cut = point(random);
    std::sort(cuts.begin(), cuts.end());
    for (const int cut : cuts) {
        ASSERT_TRUE(kqx::testing::waitFor([&] { return delivered.Total() >= cut; }, 120))
            << "stalled at " << delivered.Total() << " of " << cut << " deliveries; connected "
            << Vexaro::CClient::Global()->IsConnected() << ", pulling "
            << Vexaro::CClient::Global()->IsPulling();
        ASSERT_EQ(server_.dropUser("1002"), 1);
        Reconnect();
    }
    EXPECT_EQ(sender.stopWith(0, 120), 0) << sender.output();

    // Every message is stored before it is delivered: waiting for the deliveries waits for both.
    auto& store = Vexaro::MessageStore::Instance();
    ASSERT_TRUE(kqx::testing::waitFor([&] { return delivered.Total() >= kMessages; }, 120))
        << delivered.Total() << " deliveries, " << store.CountMessages("1001", 1, false) << " stored";
    EXPECT_EQ(store.CountMessages("1001", 1, false), kMessages);

    std::unique_ptr<Vexaro::MessageRecord[]> records;
    int count = 0;
    ASSERT_TRUE(Vexaro::LoadHistoryMessages("1001", 1, "", -1, 2 * kMessages, records, count));
    ASSERT_EQ(count, kMessages);
    for (int n = 0; n < kMessages; ++n) {
        // Newest first.
        const Vexaro::MessageRecord& record = records[static_cast<size_t>(kMessages - 1 - n)];
        ASSERT_EQ(Text(record.content), Content(n + 1)) << "position " << n;
        EXPECT_EQ(record.direction, 1);
    }
    // Nothing arrives twice, however late: the engine is stopped before the count is read.
    StopEngine();
    EXPECT_EQ(delivered.Total(), kMessages);
    const auto times = delivered.Times();
    EXPECT_EQ(times.size(), static_cast<size_t>(kMessages));
    for (const auto& [content, timesDelivered] : times) EXPECT_EQ(timesDelivered, 1) << content;
    const auto order = delivered.Order();
    for (size_t n = 0; n < order.size(); ++n) ASSERT_EQ(order[n], Content(static_cast<int>(n) + 1)) << n;

    const auto rows = SenderRows(senderHome + "/Documents/" + kAppKey + "/1001/storage");
    ASSERT_EQ(rows.size(), static_cast<size_t>(kMessages));
    for (int n = 0; n < kMessages; ++n) {
        EXPECT_EQ(rows[static_cast<size_t>(n)][0], Content(n + 1));
        EXPECT_EQ(rows[static_cast<size_t>(n)][1], "30") << n;
        EXPECT_FALSE(rows[static_cast<size_t>(n)][2].empty()) << n;
    }
}

}  // namespace
