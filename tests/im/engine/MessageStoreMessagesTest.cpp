// Stored messages: the insert rules, history, updates and counts.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <thread>

#include "tests/im/engine/StoreFixture.h"

using storetest::RawDb;
using Vexaro::MessageRecord;

namespace {

struct Flags {
    std::string sender;
    int read;
    int unreadFlag;
    int direction;
};

}  // namespace

class StoredMessages : public StoreFixture {
  protected:
    Flags StoredFlags(int64_t id) {
        RawDb raw(path());
        auto rows = raw.Rows(
            "SELECT sender_id,read_status,extra_column1,message_direction FROM VXT_MESSAGE WHERE id=" +
            std::to_string(id));
        if (rows.empty()) return {};
        return {rows[0][0], std::stoi(rows[0][1]), std::stoi(rows[0][2]), std::stoi(rows[0][3])};
    }
};

TEST_F(StoredMessages, AMessageArrivingTwiceWithTheSameUIdIsStoredOnce) {
    const int64_t first = Receive("peer", 1, "peer", 1000, "uid-1");
    EXPECT_GT(first, 0);
    EXPECT_EQ(Receive("peer", 1, "peer", 2000, "uid-1"), -1);
    EXPECT_EQ(store.CountMessages("peer", 1, false), 1);
    MessageRecord record;
    ASSERT_TRUE(store.GetMessageByUId("uid-1", record));
    EXPECT_EQ(record.messageId, first);
    EXPECT_EQ(record.sentTime, 1000);
}

// A store that cannot grow (a full disk) fails the write and says so, which is not a copy:
// the caller keeps the message, and once there is room the same message is stored as new.
TEST_F(StoredMessages, AWriteThatFailsIsToldFromACopy) {
    ASSERT_GT(Receive("peer", 1, "peer", 1000, "uid-1"), 0);
    const std::string large = storetest::LargeContent();
    storetest::CapStoreSize(store, true);
    EXPECT_EQ(Receive("peer", 1, "peer", 2000, "uid-2", 0, 0, "VX:TxtMsg", large),
              Vexaro::MessageStore::kNotWritten);
    EXPECT_EQ(Receive("new-peer", 1, "new-peer", 2000, "", 0, 0, "VX:TxtMsg", large),
              Vexaro::MessageStore::kNotWritten);
    EXPECT_EQ(Receive("peer", 1, "peer", 1000, "uid-1"), Vexaro::MessageStore::kAlreadyStored);
    EXPECT_EQ(store.CountMessages("peer", 1, false), 1);
    EXPECT_FALSE(store.ConversationExists("new-peer", 1));

    storetest::CapStoreSize(store, false);
    EXPECT_GT(Receive("peer", 1, "peer", 2000, "uid-2", 0, 0, "VX:TxtMsg", large), 0);
    EXPECT_GT(Receive("new-peer", 1, "new-peer", 2000, "", 0, 0, "VX:TxtMsg", large), 0);
    EXPECT_EQ(store.CountMessages("peer", 1, false), 2);
    EXPECT_TRUE(store.ConversationExists("new-peer", 1));
}

TEST_F(StoredMessages, SameSendTimeSenderAndConversationIsADuplicate) {
    EXPECT_GT(Receive("group-1", 3, "ann", 5000), 0);
    EXPECT_EQ(Receive("group-1", 3, "ann", 5000), -1);
    EXPECT_GT(Receive("group-1", 3, "bob", 5000), 0);  // another sender
    EXPECT_GT(Receive("group-2", 3, "ann", 5000), 0);  // another conversation
    EXPECT_GT(Receive("group-1", 2, "ann", 5000), 0);  // another type
    EXPECT_EQ(store.CountMessages("group-1", 3, false), 2);
}

// Messages the user makes within one millisecond are distinct messages: each is kept, in
// order, one millisecond apart; a time given from outside still marks a copy.
TEST_F(StoredMessages, MessagesMadeHereInTheSameMillisecondAreAllKept) {
    std::vector<int64_t> ids;
    for (int n = 0; n < 3; ++n) ids.push_back(Send("peer", 1, 0));
    for (int64_t id : ids) ASSERT_GT(id, 0);
    std::vector<int64_t> times;
    for (int64_t id : ids) times.push_back(store.GetMessageSendTime(id));
    EXPECT_EQ(times[1], times[0] + 1);
    EXPECT_EQ(times[2], times[0] + 2);
    EXPECT_EQ(Send("peer", 1, times[0]), -1);
    EXPECT_EQ(store.CountMessages("peer", 1, false), 3);
}

// More messages made within one millisecond than the 10,000 milliseconds a time may move:
// each is still kept, one millisecond after the one before, and each insert looks only once
// (looking from now through every taken millisecond made a fast sender's insert cost one look
// per message before it, and failed the message after the limit).
TEST_F(StoredMessages, MoreMessagesMadeInOneMillisecondThanTheShiftLimitAreAllKept) {
    constexpr int kMessages = 10'050;
    int64_t previous = 0;
    for (int n = 0; n < kMessages; ++n) {
        // Another conversation in between takes its own times.
        if (n == 5000) ASSERT_GT(Send("other", 1, 0), 0);
        const int64_t id = Send("peer", 1, 0);
        ASSERT_GT(id, 0) << n;
        const int64_t time = store.GetMessageSendTime(id);
        if (n > 0) ASSERT_EQ(time, previous + 1) << n;
        previous = time;
    }
    EXPECT_EQ(store.CountMessages("peer", 1, false), kMessages);
}

TEST_F(StoredMessages, SenderReadStatusAndUnreadFlagFollowDirectionAndType) {
    struct Case {
        const char* name;
        bool received;
        int32_t type;
        int notCounted;
        int32_t readStatus;
        Flags expected;
    };
    const Case cases[] = {
        {"own message", false, 1, 0, 0, {"me", 1, 1, 0}},
        {"own message keeps a set read status", false, 1, 0, 8, {"me", 8, 1, 0}},
        {"received, counted", true, 1, 0, 0, {"peer", 0, 0, 1}},
        {"received, not counted", true, 1, 1, 0, {"peer", 0, 1, 1}},
        {"received with status 8", true, 2, 0, 8, {"peer", 8, 0, 1}},
        {"received chatroom", true, 4, 0, 0, {"peer", 1, 1, 1}},
        {"own chatroom", false, 4, 0, 0, {"me", 1, 1, 0}},
    };
    int64_t time = 1000;
    for (const auto& c : cases) {
        const int64_t id = store.InsertMessage({.targetId = "t",
                                                .type = c.type,
                                                .objectName = "VX:TxtMsg",
                                                .senderId = "peer",
                                                .content = "{}",
                                                .received = c.received,
                                                .notCounted = c.notCounted,
                                                .sentStatus = 30,
                                                .sentTime = ++time,
                                                .readStatus = c.readStatus});
        ASSERT_GT(id, 0) << c.name;
        const Flags got = StoredFlags(id);
        EXPECT_EQ(got.sender, c.expected.sender) << c.name;
        EXPECT_EQ(got.read, c.expected.read) << c.name;
        EXPECT_EQ(got.unreadFlag, c.expected.unreadFlag) << c.name;
        EXPECT_EQ(got.direction, c.expected.direction) << c.name;
    }
}

TEST_F(StoredMessages, MissingTimesComeFromTheClockCorrectedByTheServerOffset) {
    const int64_t now = storetest::ClockMillis();
    struct Case {
        int64_t sent, received, offset;
        int64_t expectedSent, expectedReceived;
    };
    const Case cases[] = {
        {0, 0, 0, now, now},
        {0, 0, 5000, now - 5000, now - 5000},  // server behind the device
        {0, 0, now - 1000, now, now},          // server-now implausibly early: local time
        {777, 0, 5000, 777, now - 5000},       // a given send time is kept
        {0, 888, 5000, now - 5000, 888},       // a given received time is kept
    };
    int n = 0;
    for (const auto& c : cases) {
        const int64_t id = store.InsertMessage({.targetId = "t" + std::to_string(n++),
                                                .type = 1,
                                                .objectName = "VX:TxtMsg",
                                                .senderId = "p",
                                                .content = "{}",
                                                .received = true,
                                                .sentStatus = 30,
                                                .receivedTime = c.received,
                                                .sentTime = c.sent,
                                                .clockOffset = c.offset});
        MessageRecord record;
        ASSERT_TRUE(store.GetMessage(id, record));
        EXPECT_EQ(record.sentTime, c.expectedSent) << n;
        EXPECT_EQ(record.receivedTime, c.expectedReceived) << n;
    }
}

TEST_F(StoredMessages, TheFirstMessageOfAPublicServiceCreatesAConversationOnlyWhenFollowed) {
    ASSERT_GT(Receive("news", 7, "news", 1000), 0);
    EXPECT_TRUE(store.CountMessages("news", 7, false) == 1);
    EXPECT_FALSE(store.ConversationExists("news", 7));

    store.SavePublicService("daily", 8, 1, "http://p", "Daily", "{}");
    ASSERT_GT(Receive("daily", 8, "daily", 2000), 0);
    Vexaro::ConversationRecord conversation;
    ASSERT_TRUE(store.GetConversation("daily", 8, conversation));
    EXPECT_EQ(conversation.title.ToString(), "Daily");
    EXPECT_EQ(conversation.lastTime, 2000);
}

TEST_F(StoredMessages, EveryGroupMessageMakesSureOfThePlaceholderConversation) {
    ASSERT_GT(Receive("group-1", 3, "ann", 1000), 0);
    RawDb raw(path());
    EXPECT_EQ(raw.Rows("SELECT conversation_title,last_time FROM VXT_CONVERSATION WHERE target_id='"
                       "2764D3FE-5E9F-43D1-A81E-8751EF3F352C' AND category_id=3"),
              (std::vector<std::vector<std::string>>{{"Group", "1000"}}));
    raw.Exec("DELETE FROM VXT_CONVERSATION WHERE category_id=3");
    ASSERT_GT(Receive("group-1", 3, "ann", 2000), 0);
    EXPECT_EQ(raw.Int("SELECT last_time FROM VXT_CONVERSATION WHERE target_id='"
                      "2764D3FE-5E9F-43D1-A81E-8751EF3F352C'"),
              2000);
    EXPECT_EQ(raw.Int("SELECT last_time FROM VXT_CONVERSATION WHERE target_id='group-1'"), 2000);
}

TEST_F(StoredMessages, LocalIdsBeyondThirtyTwoBitsWorkEverywhere) {
    {
        RawDb raw(path());
        raw.Exec("INSERT INTO VXT_MESSAGE(id,target_id,category_id,send_time) VALUES(5000000000,'x',1,1)");
    }
    const int64_t id = Receive("peer", 1, "peer", 1000, "big");
    ASSERT_EQ(id, 5000000001);
    MessageRecord record;
    ASSERT_TRUE(store.GetMessage(id, record));
    EXPECT_EQ(record.messageId, id);
    EXPECT_EQ(store.GetMessageSendTime(id), 1000);
    ASSERT_TRUE(store.UpdateSendResult(id, 1234, "big"));
    EXPECT_EQ(store.GetMessageSendTime(id), 1234);
    ASSERT_TRUE(store.GetMessageByUId("big", record));
    EXPECT_EQ(record.messageId, id);
    std::unique_ptr<MessageRecord[]> page;
    int count = 0;
    ASSERT_TRUE(store.LoadHistoryMessages("peer", 1, "", -1, 5, page, count));
    EXPECT_EQ(page[0].messageId, id);
    const int64_t ids[] = {id};
    ASSERT_TRUE(store.DeleteMessages(ids));
    EXPECT_FALSE(store.GetMessage(id, record));
}

TEST_F(StoredMessages, ConcurrentInsertsOfTheSameMessagesStoreEachOnceWithItsOwnId) {
    constexpr int kMessages = 150;
    std::vector<std::vector<int64_t>> results(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kMessages; ++i) {
                results[t].push_back(
                    Receive("peer", 1, "sender-" + std::to_string(t), 1000 + i, "uid-" + std::to_string(i)));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(store.CountMessages("peer", 1, false), kMessages);
    std::set<int64_t> ids;
    for (int i = 0; i < kMessages; ++i) {
        int stored = 0;
        for (int t = 0; t < 4; ++t) {
            const int64_t id = results[t][i];
            if (id == -1) continue;
            ++stored;
            ids.insert(id);
            MessageRecord record;
            ASSERT_TRUE(store.GetMessage(id, record));
            EXPECT_EQ(record.messageUId.ToString(), "uid-" + std::to_string(i));
        }
        EXPECT_EQ(stored, 1) << i;
    }
    EXPECT_EQ(ids.size(), static_cast<size_t>(kMessages));
}

TEST_F(StoredMessages, HistoryFromTheNewestOnAnEmptyStoreIsFalse) {
    std::unique_ptr<MessageRecord[]> page;
    int count = -5;
    EXPECT_FALSE(store.LoadHistoryMessages("peer", 1, "", -1, 20, page, count));
    EXPECT_EQ(count, -5);
    EXPECT_EQ(page, nullptr);
}

// A send time as large as it can be (a peer's clock gone wild, stored as given) leaves every
// talk's newest page whole, its own talk's included, where it is the newest.
TEST_F(StoredMessages, TheNewestPageOfATalkIsWholeWhateverTheLargestStoredSendTime) {
    const struct {
        const char* name;
        const char* farTalk;
        size_t pageSize;
    } cases[] = {
        {"in another talk", "far-peer", 3},
        {"in the talk itself", "peer", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(store.ClearMessages("peer", 1));
        for (int64_t time : {1000, 2000, 3000}) ASSERT_GT(Receive("peer", 1, "peer", time), 0);
        const int64_t far = Receive(c.farTalk, 1, c.farTalk, std::numeric_limits<int64_t>::max());
        ASSERT_GT(far, 0);
        std::unique_ptr<MessageRecord[]> page;
        int count = 0;
        ASSERT_TRUE(store.LoadHistoryMessages("peer", 1, "", -1, 10, page, count));
        ASSERT_EQ(static_cast<size_t>(count), c.pageSize);
        EXPECT_EQ(page[0].messageId == far, std::string(c.farTalk) == "peer");
        EXPECT_EQ(page[count - 1].sentTime, 1000);
    }
}

TEST_F(StoredMessages, HistoryPagesReturnEveryMessageOnceNewestFirstEvenWithEqualSendTimes) {
    // Three senders share each send time, so page edges fall inside groups of equal times.
    std::vector<int64_t> stored;
    for (int time = 1; time <= 7; ++time) {
        for (const char* sender : {"a", "b", "c"})
            stored.push_back(Receive("group-1", 3, sender, time * 100));
    }
    ASSERT_GT(Receive("group-2", 3, "a", 150), 0);  // another conversation stays out

    std::vector<int64_t> seen;
    int64_t anchor = -1;
    int64_t lastTime = INT64_MAX;
    while (true) {
        std::unique_ptr<MessageRecord[]> page;
        int count = 0;
        if (!store.LoadHistoryMessages("group-1", 3, "", anchor, 4, page, count)) break;
        ASSERT_LE(count, 4);
        for (int i = 0; i < count; ++i) {
            EXPECT_LE(page[i].sentTime, lastTime);
            lastTime = page[i].sentTime;
            EXPECT_EQ(page[i].targetId.ToString(), "group-1");
            EXPECT_EQ(page[i].conversationType, 3);
            seen.push_back(page[i].messageId);
        }
        anchor = page[count - 1].messageId;
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, stored);
}

TEST_F(StoredMessages, HistoryFiltersByObjectNameAndReadsEveryField) {
    const int64_t image = store.InsertMessage({.targetId = "peer",
                                               .type = 1,
                                               .objectName = "VX:ImgMsg",
                                               .senderId = "peer",
                                               .content = "{\"uri\":\"a\"}\x01\x02",
                                               .pushContent = "push",
                                               .pushData = "data",
                                               .received = true,
                                               .sentStatus = 30,
                                               .receivedTime = 900,
                                               .sentTime = 1000,
                                               .messageUId = "u-img"});
    ASSERT_GT(Receive("peer", 1, "peer", 2000, "u-txt"), 0);
    ASSERT_TRUE(store.SetMessageExtra(image, "extra"));
    std::unique_ptr<MessageRecord[]> page;
    int count = 0;
    ASSERT_TRUE(store.LoadHistoryMessages("peer", 1, "VX:ImgMsg", -1, 10, page, count));
    ASSERT_EQ(count, 1);
    const MessageRecord& r = page[0];
    EXPECT_EQ(r.messageId, image);
    EXPECT_EQ(r.objectName.ToString(), "VX:ImgMsg");
    EXPECT_EQ(r.content.ToString(), "{\"uri\":\"a\"}");  // stray bytes after the JSON are dropped
    EXPECT_EQ(r.senderId.ToString(), "peer");
    EXPECT_EQ(r.extra.ToString(), "extra");
    EXPECT_EQ(r.pushContent.ToString(), "push");
    EXPECT_EQ(r.pushData.ToString(), "data");
    EXPECT_EQ(r.messageUId.ToString(), "u-img");
    EXPECT_EQ(r.direction, 1);
    EXPECT_EQ(r.sentStatus, 30);
    EXPECT_EQ(r.receivedTime, 900);
    EXPECT_EQ(r.sentTime, 1000);
}

TEST_F(StoredMessages, ReceivedStatusDecidesWhetherAMessageCountsAsUnread) {
    const int64_t id = Receive("peer", 1, "peer", 1000);
    EXPECT_EQ(store.CountMessages("peer", 1, true), 1);
    ASSERT_TRUE(store.SetMessageReceivedStatus(id, 1));
    EXPECT_EQ(store.CountMessages("peer", 1, true), 0);
    ASSERT_TRUE(store.SetMessageReceivedStatus(id, 0));
    EXPECT_EQ(store.CountMessages("peer", 1, true), 1);
    ASSERT_TRUE(store.SetMessageReceivedStatus(id, 8));
    EXPECT_EQ(store.CountMessages("peer", 1, true), 0);
    MessageRecord record;
    ASSERT_TRUE(store.GetMessage(id, record));
    EXPECT_EQ(record.readStatus, 8);
}

TEST_F(StoredMessages, ClearingTheUnreadStateLeavesOtherReadStatusesAlone) {
    const int64_t plain = Receive("peer", 1, "peer", 1000, "", 0, 0);
    const int64_t listened = Receive("peer", 1, "peer", 2000, "", 0, 8);
    // Unseen but never counted: seen after the mark all the same.
    const int64_t uncounted = Receive("peer", 1, "peer", 3000, "", 1, 0);
    const int64_t elsewhere = Receive("other", 1, "other", 4000);
    ASSERT_TRUE(store.ClearMessagesUnreadStatus("peer", 1));
    EXPECT_EQ(store.CountMessages("peer", 1, true), 0);
    EXPECT_EQ(store.CountMessages("other", 1, true), 1);
    MessageRecord record;
    ASSERT_TRUE(store.GetMessage(plain, record));
    EXPECT_EQ(record.readStatus, 1);
    ASSERT_TRUE(store.GetMessage(listened, record));
    EXPECT_EQ(record.readStatus, 8);
    ASSERT_TRUE(store.GetMessage(uncounted, record));
    EXPECT_EQ(record.readStatus, 1);
    ASSERT_TRUE(store.GetMessage(elsewhere, record));
    EXPECT_EQ(record.readStatus, 0);
}

TEST_F(StoredMessages, SendResultMarksSentOrFailedAndAlwaysKeepsTheUId) {
    const int64_t ok = Send("peer", 1, 1000);
    const int64_t failed = Send("peer", 1, 2000);
    ASSERT_TRUE(store.UpdateSendResult(ok, 5555, "uid-ok"));
    ASSERT_TRUE(store.UpdateSendResult(failed, 0, "uid-failed"));
    MessageRecord record;
    ASSERT_TRUE(store.GetMessage(ok, record));
    EXPECT_EQ(record.sentStatus, 30);
    EXPECT_EQ(record.sentTime, 5555);
    EXPECT_EQ(record.messageUId.ToString(), "uid-ok");
    ASSERT_TRUE(store.GetMessage(failed, record));
    EXPECT_EQ(record.sentStatus, 20);
    EXPECT_EQ(record.sentTime, 2000);
    EXPECT_EQ(record.messageUId.ToString(), "uid-failed");
}

TEST_F(StoredMessages, ReadByPeerMarksSentMessagesUpToTheTime) {
    const int64_t early = Send("peer", 1, 1000, 30);
    const int64_t late = Send("peer", 1, 3000, 30);
    const int64_t failed = Send("peer", 1, 1500, 20);
    ASSERT_TRUE(store.SetMessagesReadByPeer("peer", 1, 2000));
    MessageRecord record;
    ASSERT_TRUE(store.GetMessage(early, record));
    EXPECT_EQ(record.sentStatus, 50);
    ASSERT_TRUE(store.GetMessage(late, record));
    EXPECT_EQ(record.sentStatus, 30);
    ASSERT_TRUE(store.GetMessage(failed, record));
    EXPECT_EQ(record.sentStatus, 20);
}

TEST_F(StoredMessages, CustomerServiceNeverCountsInTheTotalButDoesPerConversationAndByType) {
    ASSERT_GT(Receive("peer", 1, "peer", 1000), 0);
    ASSERT_GT(Receive("desk", 5, "agent", 1000), 0);
    ASSERT_GT(Receive("desk", 5, "agent", 2000), 0);
    ASSERT_GT(Send("peer", 1, 3000), 0);
    EXPECT_EQ(store.GetTotalUnreadCount(), 1);
    EXPECT_EQ(store.CountMessages("desk", 5, true), 2);
    EXPECT_EQ(store.CountMessages("peer", 1, false), 2);
    const int32_t desk[] = {5};
    const int32_t both[] = {1, 5};
    EXPECT_EQ(store.GetUnreadCountByTypes(desk), 2);
    EXPECT_EQ(store.GetUnreadCountByTypes(both), 3);
    EXPECT_EQ(store.GetUnreadCountByTypes({}), -1);
}

TEST_F(StoredMessages, LatestSendTimeOfTheStoreOrOfOneConversation) {
    EXPECT_EQ(store.GetLatestSendTime(0, "", false), 0);
    ASSERT_GT(Receive("peer", 1, "peer", 1000), 0);
    ASSERT_GT(Send("peer", 1, 2000, 30), 0);
    ASSERT_GT(Send("peer", 1, 3000, 20), 0);
    ASSERT_GT(Receive("other", 1, "other", 9000), 0);
    EXPECT_EQ(store.GetLatestSendTime(0, "", false), 9000);
    EXPECT_EQ(store.GetLatestSendTime(1, "peer", true), 1000);
    EXPECT_EQ(store.GetLatestSendTime(1, "peer", false), 2000);
    EXPECT_EQ(store.GetLatestSendTime(1, "nobody", true), 0);
}

TEST_F(StoredMessages, UpdatesDeletionAndClearingTouchOnlyTheirRows) {
    const int64_t a = Receive("peer", 1, "peer", 1000);
    const int64_t b = Receive("peer", 1, "peer", 2000);
    const int64_t c = Receive("other", 1, "other", 3000);
    ASSERT_TRUE(store.SetMessageContent(a, "{\"content\":\"edited\"}"));
    ASSERT_TRUE(store.SetMessageSentStatus(a, 50));
    MessageRecord record;
    ASSERT_TRUE(store.GetMessage(a, record));
    EXPECT_EQ(record.content.ToString(), "{\"content\":\"edited\"}");
    EXPECT_EQ(record.sentStatus, 50);
    const int64_t ids[] = {b, 999999};
    ASSERT_TRUE(store.DeleteMessages(ids));
    EXPECT_FALSE(store.GetMessage(b, record));
    EXPECT_TRUE(store.GetMessage(a, record));
    ASSERT_TRUE(store.ClearMessages("peer", 1));
    EXPECT_EQ(store.CountMessages("peer", 1, false), 0);
    EXPECT_TRUE(store.GetMessage(c, record));
    EXPECT_EQ(store.GetMessageSendTime(999999), 0);
}
