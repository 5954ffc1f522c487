// The store's grouped writes from many threads at once: own messages inserted and marked
// sent, received messages inserted (some twice, from two threads); every id a writer gets
// back names a committed row, readable at once through the store and from another
// connection; a copy is stored once, whichever thread brings it.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/im/engine/StoreFixture.h"

using storetest::RawDb;
using Vexaro::MessageRecord;

namespace {

class GroupedStoreWrites : public StoreFixture {};

TEST_F(GroupedStoreWrites, ManyThreadsInsertAndMarkSentAndEachSeesItsRowsCommitted) {
    constexpr int kSenders = 6;
    constexpr int kReceivers = 2;
    constexpr int kEach = 120;
    std::atomic<int> faults{0};
    std::vector<std::vector<int64_t>> ownIds(kSenders);
    std::vector<std::vector<int64_t>> receivedIds(kReceivers);
    std::vector<std::thread> threads;
    const auto fault = [&](const std::string& what) {
        if (faults.fetch_add(1) < 10) ADD_FAILURE() << what;
    };

    for (int t = 0; t < kSenders; ++t) {
        threads.emplace_back([&, t] {
            RawDb raw(path());
            for (int i = 0; i < kEach; ++i) {
                const std::string content = "{\"t\":" + std::to_string(t) + ",\"i\":" + std::to_string(i) + "}";
                const int64_t id = store.InsertMessage({.targetId = "peer-" + std::to_string(t % 3),
                                                        .type = 1,
                                                        .objectName = "VX:TxtMsg",
                                                        .content = content,
                                                        .sentStatus = 10});
                if (id <= 0) {
                    fault("insert " + content);
                    continue;
                }
                ownIds[static_cast<size_t>(t)].push_back(id);
                MessageRecord record;
                if (!store.GetMessage(id, record) || record.content.ToString() != content)
                    fault("not readable through the store: " + content);
                if (raw.Text("SELECT content FROM VXT_MESSAGE WHERE id=" + std::to_string(id)) != content)
                    fault("not committed: " + content);

                const std::string uid = "UID-" + std::to_string(id);
                if (!store.UpdateSendResult(id, 1'700'000'000'000 + id, uid)) fault("update " + content);
                if (raw.Text("SELECT send_status||' '||extra_column5 FROM VXT_MESSAGE WHERE id=" +
                             std::to_string(id)) != "30 " + uid)
                    fault("status not committed: " + content);
            }
        });
    }
    // Both receivers get the same messages, as a push and a pull may bring one twice.
    for (int t = 0; t < kReceivers; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const int64_t id =
                    store.InsertMessage(storetest::ReceivedText("in-" + std::to_string(i), 1'600'000'000'000 + i));
                if (id > 0) receivedIds[static_cast<size_t>(t)].push_back(id);
                if (id == 0 || id < -1) fault("received insert " + std::to_string(id));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(faults.load(), 0);

    std::set<int64_t> distinct;
    for (const auto& ids : ownIds) {
        EXPECT_EQ(ids.size(), static_cast<size_t>(kEach));
        distinct.insert(ids.begin(), ids.end());
    }
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kSenders * kEach)) << "every id handed out once";
    EXPECT_EQ(receivedIds[0].size() + receivedIds[1].size(), static_cast<size_t>(kEach))
        << "each received message stored by exactly one of the two";

    RawDb raw(path());
    EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM VXT_MESSAGE WHERE message_direction=0 AND send_status=30"),
              kSenders * kEach);
    EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM VXT_MESSAGE WHERE message_direction=1"), kEach);
    EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM VXT_CONVERSATION"), 4) << "peer-0..2 and peer";
    EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
}

// A write to a closed store neither waits nor pretends to have stored anything.
TEST_F(GroupedStoreWrites, AWriteToAClosedStoreReportsNoStore) {
    store.Close();
    EXPECT_EQ(store.InsertMessage(storetest::ReceivedText("late", 1'600'000'000'000)), 0);
    EXPECT_FALSE(store.UpdateSendResult(1, 1'600'000'000'000, "UID"));
}

}  // namespace
