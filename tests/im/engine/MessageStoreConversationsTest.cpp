// Stored conversations: the list, its order and counts, and the row operations.
#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "tests/im/engine/StoreFixture.h"

using storetest::kAllTypes;
using storetest::RawDb;
using Vexaro::ConversationRecord;

// Checks conversation rows through the store's list, its single lookup and its row operations,
// with raw SQL for what those calls hide, such as the placeholder row. Received messages create
// the conversations; pinning, drafts, titles, removal and notification status then change them.
// The helpers reduce a listing to ids in order, or pick one conversation out of it. Some cases
// compare times with the test clock exactly, so they depend on it standing still unless a test
// advances it.
class StoredConversations : public StoreFixture {
  protected:
    // "target/type" of each listed conversation, in list order.
    std::vector<std::string> ListedIds(std::span<const int32_t> types = kAllTypes) {
        std::unique_ptr<ConversationRecord[]> records;
        int count = 0;
        std::vector<std::string> ids;
        // A false return and an empty list look the same to the caller here, so tests that must
        // tell them apart call GetConversationList themselves.
        if (!store.GetConversationList(types, records, count)) return ids;
        for (int i = 0; i < count; ++i) {
            ids.push_back(records[i].targetId.ToString() + "/" + std::to_string(records[i].conversationType));
        }
        return ids;
    }

    // Only a failure of the listing itself is reported. A conversation that is not in the list
    // comes back as a default record, so the caller's own checks have to notice it.
    ConversationRecord Listed(const std::string& target, int32_t type) {
        std::unique_ptr<ConversationRecord[]> records;
        int count = 0;
        ConversationRecord found;
        EXPECT_TRUE(store.GetConversationList(kAllTypes, records, count));
        for (int i = 0; i < count; ++i) {
            if (records[i].targetId.ToString() == target && records[i].conversationType == type) {
                found = records[i];
            }
        }
        return found;
    }
};

TEST_F(StoredConversations, PinnedComeFirstThenEachPairByNewestMessage) {
    ASSERT_GT(Receive("a", 1, "a", 1000), 0);
    ASSERT_GT(Receive("b", 1, "b", 4000), 0);
    ASSERT_GT(Receive("c", 1, "c", 2000), 0);
    ASSERT_GT(Receive("d", 1, "d", 3000), 0);
    ASSERT_TRUE(store.SetConversationToTop("a", 1, true));
    ASSERT_TRUE(store.SetConversationToTop("c", 1, true));
    // Pinned rows form a block of their own, newest message first: c (2000) then a (1000). The
    // rest follow by the same rule, b (4000) then d (3000), although both are newer than the
    // pinned ones.
    EXPECT_EQ(ListedIds(), (std::vector<std::string>{"c/1", "a/1", "b/1", "d/1"}));
    // A message at 5000 lifts a over c without any new pinning, so order within the pinned block
    // follows messages and not the order of the pin calls.
    ASSERT_GT(Receive("a", 1, "a", 5000), 0);
    EXPECT_EQ(ListedIds(), (std::vector<std::string>{"a/1", "c/1", "b/1", "d/1"}));
}

TEST_F(StoredConversations, APinnedConversationWithoutMessagesSortsByItsPinningTime) {
    // The two messages lie ten seconds either side of the clock's present, so the pinning time of
    // "empty" falls between them.
    ASSERT_GT(Receive("old", 1, "old", storetest::ClockMillis() - 10'000), 0);
    ASSERT_GT(Receive("new", 1, "new", storetest::ClockMillis() + 10'000), 0);
    ASSERT_TRUE(store.CreateConversation("empty", 1, 1, "Empty"));
    ASSERT_TRUE(store.SetConversationToTop("empty", 1, true));
    ASSERT_TRUE(store.SetConversationToTop("old", 1, true));
    ASSERT_TRUE(store.SetConversationToTop("new", 1, true));
    // Pinned at the clock's now: after "old" (older message), before "new" (newer message).
    EXPECT_EQ(ListedIds(), (std::vector<std::string>{"new/1", "empty/1", "old/1"}));

    const ConversationRecord empty = Listed("empty", 1);
    EXPECT_EQ(empty.latestMessage.messageId, -1);
    EXPECT_EQ(empty.latestMessage.readStatus, 1);
    EXPECT_EQ(empty.latestMessage.sentStatus, 30);
    EXPECT_EQ(empty.latestMessage.receivedTime, 0);
    EXPECT_EQ(empty.latestMessage.direction, 0);
    EXPECT_EQ(empty.latestMessage.sentTime, storetest::ClockMillis());
    EXPECT_EQ(empty.lastTime, storetest::ClockMillis());
    EXPECT_EQ(empty.title.ToString(), "Empty");
}

TEST_F(StoredConversations, TheListCarriesTheLatestMessageAndTheUnreadCount) {
    ASSERT_GT(Receive("peer", 1, "peer", 1000), 0);
    ASSERT_GT(Receive("peer", 1, "peer", 2000, "uid-2", 0, 0, "VX:TxtMsg", "{\"content\":\"last\"}trailing"),
              0);
    ASSERT_GT(Receive("peer", 1, "peer", 1500, "", 1), 0);  // not counted
    const int64_t own = Send("peer", 1, 1800, 30);
    ASSERT_GT(own, 0);
    const ConversationRecord record = Listed("peer", 1);
    // Two of the four messages count, those at 1000 and 2000. The one at 1500 was received with
    // the flag that keeps it out, and the one at 1800 was sent by the user.
    EXPECT_EQ(record.unreadCount, 2);
    // The conversation's own time was set when the first message created the row and is not moved
    // by later ones, so it stays 1000 while the latest message says 2000. Code that needs the
    // newest time must read the message.
    EXPECT_EQ(record.lastTime, 1000);
    EXPECT_EQ(record.latestMessage.sentTime, 2000);
    // Content is cut after its last closing brace, so "trailing" is gone.
    EXPECT_EQ(record.latestMessage.content.ToString(), "{\"content\":\"last\"}");
    EXPECT_EQ(record.latestMessage.messageUId.ToString(), "uid-2");
    EXPECT_EQ(record.latestMessage.senderId.ToString(), "peer");
    EXPECT_EQ(record.latestMessage.direction, 1);
    // The target is left null inside the nested message; it is read from the conversation record
    // instead.
    EXPECT_EQ(record.latestMessage.targetId.Data(), nullptr);

    ConversationRecord single;
    ASSERT_TRUE(store.GetConversation("peer", 1, single));
    EXPECT_EQ(single.unreadCount, 2);
    EXPECT_EQ(single.latestMessage.messageId, record.latestMessage.messageId);
    EXPECT_FALSE(store.GetConversation("nobody", 1, single));
}

// A caller that holds the latest message already, or wants only the counts, reads the
// conversations without its content: everything else reads as with it, for the list and for one.
TEST_F(StoredConversations, LeftOutTheLatestContentIsAllThatIsMissing) {
    ASSERT_GT(Receive("peer", 1, "peer", 1000), 0);
    ASSERT_GT(Receive("peer", 1, "peer", 2000, "uid-2", 0, 0, "VX:TxtMsg", "{\"content\":\"last\"}"), 0);
    ASSERT_TRUE(store.CreateConversation("empty", 1, 1, "Empty"));
    ASSERT_TRUE(store.SetDraft("peer", 1, "draft"));
    // Flattens a record into one string so that a single comparison covers many fields and a
    // failure prints them all. The content is not in it, since that is the one part that must
    // differ, and is checked separately.
    auto described = [](const ConversationRecord& r) {
        const Vexaro::MessageRecord& m = r.latestMessage;
        return r.targetId.ToString() + "|" + r.title.ToString() + "|" + r.draft.ToString() + "|" +
               std::to_string(r.isTop) + "|" + std::to_string(r.unreadCount) + "|" +
               std::to_string(r.lastTime) + "|" + std::to_string(m.messageId) + "|" +
               m.objectName.ToString() + "|" + m.senderId.ToString() + "|" + m.messageUId.ToString() + "|" +
               std::to_string(m.direction) + "|" + std::to_string(m.readStatus) + "|" +
               std::to_string(m.sentStatus) + "|" + std::to_string(m.sentTime) + "|" +
               std::to_string(m.receivedTime);
    };
    std::unique_ptr<ConversationRecord[]> full;
    std::unique_ptr<ConversationRecord[]> without;
    int fullCount = 0;
    int withoutCount = 0;
    ASSERT_TRUE(store.GetConversationList(kAllTypes, full, fullCount));
    ASSERT_TRUE(store.GetConversationList(kAllTypes, without, withoutCount, Vexaro::LatestContent::kLeftOut));
    ASSERT_EQ(withoutCount, 2);
    ASSERT_EQ(fullCount, withoutCount);
    // Comparing by index also requires both readings to list the conversations in the same order.
    for (int i = 0; i < fullCount; ++i) {
        SCOPED_TRACE(full[i].targetId.ToString());
        EXPECT_EQ(described(without[i]), described(full[i]));
        // Left out means a null buffer, not an empty string. The check on full[0] after the loop
        // shows that there was content to leave out.
        EXPECT_EQ(without[i].latestMessage.content.Data(), nullptr);
        ConversationRecord single;
        ASSERT_TRUE(
            store.GetConversation(full[i].targetId.ToString(), 1, single, Vexaro::LatestContent::kLeftOut));
        EXPECT_EQ(described(single), described(full[i]));
        EXPECT_EQ(single.latestMessage.content.Data(), nullptr);
    }
    EXPECT_EQ(full[0].latestMessage.content.ToString(), "{\"content\":\"last\"}");
    ConversationRecord single;
    EXPECT_FALSE(store.GetConversation("nobody", 1, single, Vexaro::LatestContent::kLeftOut));
}

TEST_F(StoredConversations, TheListKeepsToTheRequestedTypesAndNeverShowsThePlaceholder) {
    ASSERT_GT(Receive("peer", 1, "peer", 1000), 0);
    ASSERT_GT(Receive("team", 2, "ann", 1000), 0);
    ASSERT_GT(Receive("group-1", 3, "ann", 1000), 0);
    const int32_t groups[] = {3};
    EXPECT_EQ(ListedIds(groups), (std::vector<std::string>{"group-1/3"}));
    const int32_t privateAndDiscussion[] = {1, 2};
    EXPECT_EQ(ListedIds(privateAndDiscussion).size(), 2u);
    // The group message also adds a placeholder row of type 3, which would make this 4 if the list
    // let it through.
    EXPECT_EQ(ListedIds().size(), 3u);

    std::unique_ptr<ConversationRecord[]> records;
    int count = -1;
    const int32_t system[] = {6};
    // False covers both a type without any rows and an empty set of types.
    EXPECT_FALSE(store.GetConversationList(system, records, count));
    EXPECT_FALSE(store.GetConversationList({}, records, count));
}

TEST_F(StoredConversations, AListWhoseOnlyRowIsThePlaceholderIsTrueAndEmpty) {
    ASSERT_GT(Receive("group-1", 3, "ann", 1000), 0);
    // Deleting the real group row directly leaves the placeholder as the only row of type 3.
    RawDb(path()).Exec("DELETE FROM VXT_CONVERSATION WHERE target_id='group-1'");
    std::unique_ptr<ConversationRecord[]> records;
    int count = -1;
    const int32_t groups[] = {3};
    // The result is true because a row of that type exists, yet the count is 0 because that row is
    // filtered out. A caller must therefore handle true with nothing in the list.
    EXPECT_TRUE(store.GetConversationList(groups, records, count));
    EXPECT_EQ(count, 0);
}

TEST_F(StoredConversations, UnpinningKeepsTheTimesAndPinningAgainMovesThem) {
    ASSERT_GT(Receive("peer", 1, "peer", 1000), 0);
    ASSERT_TRUE(store.SetConversationToTop("peer", 1, true));
    const int64_t pinned = storetest::ClockMillis();
    RawDb raw(path());
    const auto times = [&] { return raw.Rows("SELECT is_top,last_time,top_time FROM VXT_CONVERSATION"); };
    EXPECT_EQ(times(),
              (std::vector<std::vector<std::string>>{{"1", std::to_string(pinned), std::to_string(pinned)}}));
    // Advances by 60 seconds, which the stored times show as 60'000 milliseconds. Without this
    // step, unpinning that wrongly rewrote the times would go unnoticed.
    base::Clock::advance(60);
    ASSERT_TRUE(store.SetConversationToTop("peer", 1, false));
    EXPECT_EQ(times(),
              (std::vector<std::vector<std::string>>{{"0", std::to_string(pinned), std::to_string(pinned)}}));
    ASSERT_TRUE(store.SetConversationToTop("peer", 1, true));
    const std::string again = std::to_string(pinned + 60'000);
    // Pinning again takes the new present for both times, whereas unpinning changed only the flag.
    EXPECT_EQ(times(), (std::vector<std::vector<std::string>>{{"1", again, again}}));
}

TEST_F(StoredConversations, RemovingKeepsTheMessagesWhichStopCountingAndTheNextMessageBringsItBack) {
    ASSERT_GT(Receive("peer", 1, "peer", 1000), 0);
    ASSERT_GT(Receive("peer", 1, "peer", 2000), 0);
    ASSERT_TRUE(store.RemoveConversation("peer", 1));
    EXPECT_FALSE(store.ConversationExists("peer", 1));
    EXPECT_EQ(store.CountMessages("peer", 1, false), 2);
    // Both messages are still stored, but they no longer belong to a conversation, so the count
    // with true ignores them.
    EXPECT_EQ(store.CountMessages("peer", 1, true), 0);
    ASSERT_GT(Receive("peer", 1, "peer", 3000), 0);
    const ConversationRecord record = Listed("peer", 1);
    EXPECT_EQ(record.lastTime, 3000);
    // Only the new message is unread: the two from before the removal do not count again when the
    // conversation returns, or this would be 3. The row is new as well, so its time is 3000.
    EXPECT_EQ(record.unreadCount, 1);
}

TEST_F(StoredConversations, ClearingTypesDeletesTheirConversationsAndMessagesPlaceholderIncluded) {
    ASSERT_GT(Receive("peer", 1, "peer", 1000), 0);
    ASSERT_GT(Receive("group-1", 3, "ann", 1000), 0);
    ASSERT_GT(Receive("team", 2, "ann", 1000), 0);
    const int32_t types[] = {1, 3};
    ASSERT_TRUE(store.ClearConversations(types));
    // Raw SQL is needed because the list never shows the placeholder. Only the type 2 rows may
    // remain, in the conversation table and the message table alike.
    RawDb raw(path());
    EXPECT_EQ(raw.Rows("SELECT target_id FROM VXT_CONVERSATION"),
              (std::vector<std::vector<std::string>>{{"team"}}));
    EXPECT_EQ(raw.Rows("SELECT target_id FROM VXT_MESSAGE"),
              (std::vector<std::vector<std::string>>{{"team"}}));
    EXPECT_FALSE(store.ClearConversations({}));
}

TEST_F(StoredConversations, NotificationStatusIsReadFromTheUserOrGroupRow) {
    ASSERT_GT(Receive("group-1", 3, "ann", 1000), 0);
    ASSERT_GT(Receive("peer", 1, "peer", 1000), 0);
    RawDb(path()).Exec("INSERT INTO VXT_GROUP(group_id,category_id,block_push) VALUES('group-1',3,1)");
    // The list passes the stored block_push value through unchanged, while GetNotificationStatus
    // below reads the same row differently.
    EXPECT_EQ(Listed("group-1", 3).notificationStatus, 1);
    int32_t status = -7;
    EXPECT_TRUE(store.GetNotificationStatus("group-1", 3, status));
    EXPECT_EQ(status, 0);  // this read maps a stored 1 to 0

    EXPECT_EQ(Listed("peer", 1).notificationStatus, 0);
    // Reset to an impossible value to show that the output is written even when the call returns
    // false for want of a user row.
    status = -7;
    EXPECT_FALSE(store.GetNotificationStatus("peer", 1, status));
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(store.SetNotificationStatus("peer", 1, 100));
    // Setting a status for an unknown user creates a row with just id, type and status. The name
    // stays NULL until user info is saved.
    EXPECT_EQ(RawDb(path()).Rows("SELECT user_id,category_id,block_push,user_name FROM VXT_USER"),
              (std::vector<std::vector<std::string>>{{"peer", "1", "100", "NULL"}}));
    EXPECT_TRUE(store.GetNotificationStatus("peer", 1, status));
    EXPECT_EQ(status, 100);
    EXPECT_EQ(Listed("peer", 1).notificationStatus, 100);
    ASSERT_TRUE(store.SetNotificationStatus("peer", 1, 0));
    EXPECT_EQ(Listed("peer", 1).notificationStatus, 0);
    // An id already used by another kind of row cannot take a second row.
    EXPECT_FALSE(store.SetNotificationStatus("peer", 5, 100));
}

TEST_F(StoredConversations, TitleDraftAndReadReceiptUpdateOnlyExistingRows) {
    ASSERT_GT(Receive("peer", 1, "peer", 1000), 0);
    ASSERT_TRUE(store.SetConversationTitle("peer", 1, "Peer"));
    ASSERT_TRUE(store.SetDraft("peer", 1, "half a thought"));
    ASSERT_TRUE(store.UpdateConversationReadReceipt("peer", 1, 4242, "1"));
    Vexaro::CDataBuffer draft;
    ASSERT_TRUE(store.GetDraft("peer", 1, draft));
    EXPECT_EQ(draft.ToString(), "half a thought");
    const ConversationRecord record = Listed("peer", 1);
    EXPECT_EQ(record.title.ToString(), "Peer");
    EXPECT_EQ(record.draft.ToString(), "half a thought");
    // The receipt's time and its last argument land in two separate general-purpose columns, both
    // read back here as text.
    EXPECT_EQ(RawDb(path()).Rows("SELECT extra_column2,extra_column4 FROM VXT_CONVERSATION"),
              (std::vector<std::vector<std::string>>{{"4242", "1"}}));

    // True does not mean that a row changed: no conversation is created, and the GetDraft that
    // follows finds nothing and leaves the caller's buffer as it was.
    EXPECT_TRUE(store.SetDraft("nobody", 1, "x"));
    EXPECT_FALSE(store.GetDraft("nobody", 1, draft));
    EXPECT_EQ(draft.ToString(), "half a thought");
    // Creation refuses an id and type that already have a row, so it cannot overwrite an existing
    // title or draft, and it refuses an empty id.
    EXPECT_FALSE(store.CreateConversation("peer", 1, 0, "again"));
    EXPECT_FALSE(store.CreateConversation("", 1, 0, "nameless"));
}
