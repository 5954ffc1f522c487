// Opening the store: the schema of a new file, what an existing file keeps, refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "im/engine/MessageStore.h"
#include "im/engine/StoreSchema.h"
#include "platform/base/Reset.h"
#include "tests/im/engine/StoreFixture.h"
#include "tests/im/engine/StoreTestSupport.h"
#include "tests/support/ScopedUmask.h"

using storetest::RawDb;
using Vexaro::MessageStore;

namespace {

// A received text, for the stores that must refuse it.
const Vexaro::NewMessage kPeerText = storetest::ReceivedText("u", 1);

using Columns = std::vector<std::string>;

// Order counts here: ExpectCurrentSchema compares the table names, and the columns within a table,
// as ordered lists, so a new entry belongs at the place where RawDb reports it.
const std::vector<std::pair<std::string, Columns>>& CurrentForms() {
    static const std::vector<std::pair<std::string, Columns>> forms{
        {"VXT_CONVERSATION",
         {"target_id", "category_id", "conversation_title", "draft_message", "is_top", "last_time",
          "top_time", "extra_column1", "extra_column2", "extra_column3", "extra_column4", "extra_column5",
          "extra_column6"}},
        {"VXT_GROUP",
         {"group_id", "category_id", "group_name", "member_count", "admin_id", "member_ids", "member_names",
          "portrait_urls", "remark_names", "invite_status", "block_push", "group_settings", "create_time",
          "extra_column1", "extra_column2", "extra_column3", "extra_column4", "extra_column5",
          "extra_column6"}},
        {"VXT_MEMBER", {"user_id", "group_id"}},
        {"VXT_MESSAGE",
         {"id", "target_id", "category_id", "message_direction", "read_status", "receive_time", "send_time",
          "clazz_name", "content", "send_status", "sender_id", "extra_content", "extra_column1",
          "extra_column2", "extra_column3", "extra_column4", "extra_column5", "extra_column6"}},
        {"VXT_SESSION", {"target_id", "category_id", "session_id", "session_time"}},
        {"VXT_SYNC", {"user_id", "sync_time"}},
        {"VXT_USER",
         {"user_id", "user_name", "category_id", "portrait_url", "remark_name", "update_time", "block_push",
          "user_settings", "extra_column1", "extra_column2", "extra_column3", "extra_column4",
          "extra_column5", "extra_column6"}},
        {"VXT_VERSION", {"database_version", "sdk_version", "create_time"}},
    };
    return forms;
}

}  // namespace

// Shared with the migration tests: a file in the current form, whatever made it.
void ExpectCurrentSchema(const std::string& path) {
    RawDb raw(path);
    Columns tables;
    for (const auto& [name, columns] : CurrentForms()) {
        tables.push_back(name);
        EXPECT_EQ(raw.Columns(name), columns) << name;
    }
    EXPECT_EQ(raw.Tables(), tables);
    EXPECT_EQ(raw.Indexes(), (Columns{"vxt_mi", "vxt_mread", "vxt_muid", "vxt_munread"}));
    EXPECT_EQ(raw.Rows("PRAGMA index_info(vxt_mi)").size(), 3u);
    // Each unread index holds only what it finds.
    EXPECT_EQ(raw.Text("SELECT sql FROM sqlite_master WHERE name='vxt_munread'"),
              "CREATE INDEX vxt_munread ON VXT_MESSAGE (target_id, category_id, extra_column1) "
              "WHERE extra_column1=0");
    // SQLite keeps the text of the CREATE statement, so these comparisons also fail on a mere
    // change of spacing in the schema's SQL.
    EXPECT_EQ(
        raw.Text("SELECT sql FROM sqlite_master WHERE name='vxt_mread'"),
        "CREATE INDEX vxt_mread ON VXT_MESSAGE (target_id, category_id, read_status) WHERE read_status=0");
    // Marking a talk read and every unread count (the conversation list's too) find the
    // unread messages through an unread index, never by a walk over the read ones.
    const struct {
        std::string statement;
        const char* index;
    } unreadCases[] = {
        {Vexaro::StoreSchema::kClearCountedUnreadSql, "vxt_munread"},
        {Vexaro::StoreSchema::kClearReadStatusSql, "vxt_mread"},
        {Vexaro::StoreSchema::kCountUnreadSql, "vxt_munread"},
        {Vexaro::StoreSchema::kTotalUnreadSql, "vxt_munread"},
        {std::string(Vexaro::StoreSchema::kUnreadByTypesSqlHead) + "1,2,3)", "vxt_munread"},
    };
    for (const auto& c : unreadCases) {
        SCOPED_TRACE(c.statement);
        const auto plan = raw.Rows("EXPLAIN QUERY PLAN " + c.statement);
        // One row means a single step, with no separate sort. A failure here leaves only this
        // helper; the calling test goes on.
        ASSERT_EQ(plan.size(), 1u);
        const std::string& detail = plan[0].back();
        // The last column is the readable detail. "INDEX vxt_munread" matches both "USING INDEX"
        // and "USING COVERING INDEX", while a plain table scan names no index.
        EXPECT_NE(detail.find(std::string("INDEX ") + c.index), std::string::npos) << detail;
    }
    EXPECT_EQ(raw.Rows("SELECT database_version,sdk_version FROM VXT_VERSION"),
              (std::vector<Columns>{{"1.2000", "2000"}}));
}

TEST_F(StoreFixture, NewFileHasEveryTableInItsCurrentFormAndTheVersionRow) {
    ExpectCurrentSchema(path());
    RawDb raw(path());
    // create_time is in milliseconds cut to the whole second: the integer division turns 1234567
    // into 1234, then 1234000. This holds only while the clock still shows the second in which the
    // store was opened.
    EXPECT_EQ(raw.Int("SELECT create_time FROM VXT_VERSION"), storetest::ClockMillis() / 1000 * 1000);
    EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(raw.Text("SELECT dflt_value FROM pragma_table_info('VXT_GROUP') WHERE name='invite_status'"),
              "1");
    EXPECT_EQ(raw.Text("SELECT dflt_value FROM pragma_table_info('VXT_MESSAGE') WHERE name='extra_column1'"),
              "0");
    EXPECT_TRUE(store.IsOpen());
    EXPECT_EQ(store.UserId(), "me");
    EXPECT_EQ(store.Path(), path());
}

// The replaced indexes keep the current names and lack only the WHERE clause, so opening cannot go
// by names alone: that would leave them in place.
TEST_F(StoreFixture, AFileWithUnreadIndexesOverEveryMessageGetsThePartialOnesAndKeepsItsCounts) {
    ASSERT_GT(Receive("peer", 1, "peer", 1000), 0);
    ASSERT_GT(Receive("peer", 1, "peer", 2000), 0);
    ASSERT_GT(Send("peer", 1, 3000), 0);
    // Opening a user who is already open skips at least part of a real opening, as the next test
    // shows, so the store is closed before the file is changed.
    store.Close();
    {
        RawDb raw(path());
        raw.Exec(
            "DROP INDEX vxt_munread; DROP INDEX vxt_mread;"
            "CREATE INDEX vxt_munread ON VXT_MESSAGE (target_id, category_id, extra_column1);"
            "CREATE INDEX vxt_mread ON VXT_MESSAGE (target_id, category_id, read_status)");
    }
    ASSERT_TRUE(store.Open(dir, "me"));
    ExpectCurrentSchema(path());
    EXPECT_EQ(store.CountMessages("peer", 1, true), 2);
    EXPECT_EQ(store.GetTotalUnreadCount(), 2);
    ASSERT_TRUE(store.ClearMessagesUnreadStatus("peer", 1));
    EXPECT_EQ(store.CountMessages("peer", 1, true), 0);
    EXPECT_EQ(store.CountMessages("peer", 1, false), 3);
}

// Status 10 is a send in progress. No Close comes before this Open, unlike in the next test:
// marking the message failed now would report a send as lost while it may still succeed.
TEST_F(StoreFixture, ReopeningTheOpenUserKeepsMessagesBeingSent) {
    const int64_t id = Send("peer", 1, 1000, 10);
    ASSERT_TRUE(store.Open(dir, "me"));
    Vexaro::MessageRecord record;
    ASSERT_TRUE(store.GetMessage(id, record));
    EXPECT_EQ(record.sentStatus, 10);
}

// Once the store has been closed, a send still at 10 counts as abandoned and the next Open turns
// it into 20. The message at 30 shows that finished sends are left alone.
TEST_F(StoreFixture, OpeningAStoreTurnsMessagesLeftSendingIntoFailed) {
    const int64_t sending = Send("peer", 1, 1000, 10);
    const int64_t sent = Send("peer", 1, 2000, 30);
    store.Close();
    ASSERT_TRUE(store.Open(dir, "me"));
    Vexaro::MessageRecord record;
    ASSERT_TRUE(store.GetMessage(sending, record));
    EXPECT_EQ(record.sentStatus, 20);
    ASSERT_TRUE(store.GetMessage(sent, record));
    EXPECT_EQ(record.sentStatus, 30);
}

TEST_F(StoreFixture, OpeningAnotherUserClosesTheFirstStore) {
    ASSERT_GT(Send("peer", 1, 1000), 0);
    const std::string other = storetest::MakeUserDir("you");
    ASSERT_TRUE(store.Open(other, "you"));
    EXPECT_EQ(store.UserId(), "you");
    // Zero, not the -1 of a closed store, shows that the second file is open; the message sent
    // before lies in the first.
    EXPECT_EQ(store.CountMessages("peer", 1, false), 0);
}

TEST_F(StoreFixture, RecordSessionTiesTheDigestToTheUser) {
    ASSERT_TRUE(store.RecordSession("0123456789abcdef0123456789abcdef"));
    RawDb raw(path());
    EXPECT_EQ(raw.Rows("SELECT target_id,category_id,session_id FROM VXT_SESSION"),
              (std::vector<Columns>{{"me", "1", "0123456789abcdef0123456789abcdef"}}));
}

TEST(MessageStoreOpen, AFileThatIsNotADatabaseIsRefusedAndLeftAsItIs) {
    const std::string dir = storetest::MakeUserDir("me");
    // With 22 bytes of text before it, this filler makes the file long enough for SQLite to read a
    // full header and reject it. An empty file would be taken as a new database.
    const std::string garbage(4096, 'x');
    storetest::WriteFile(dir + "storage", "not a database at all " + garbage);
    MessageStore store;
    EXPECT_FALSE(store.Open(dir, "me"));
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(storetest::ReadFile(dir + "storage"), "not a database at all " + garbage);
    EXPECT_FALSE(std::filesystem::exists(dir + "storage-wal"));
    EXPECT_EQ(store.InsertMessage(kPeerText), 0);
}

TEST(MessageStoreOpen, TheStoreAndItsJournalsAreTheOwnersAlone) {
    // Under 022 a file made with mode 0644 stays readable by all, so 0600 has to come from the
    // store. A mask of 077 would hide a missing restriction.
    const kqx::testing::ScopedUmask mask(022);
    struct Case {
        const char* name;
        bool earlierFile;
    };
    for (const Case& each : {Case{"new", false}, Case{"of an earlier run, readable by all", true}}) {
        SCOPED_TRACE(each.name);
        const std::string dir = storetest::MakeUserDir(each.earlierFile ? "earlier" : "new");
        if (each.earlierFile) {
            { RawDb raw(dir + "storage"); }
            // chmod ignores the umask, so the earlier file starts as exactly 0644 and Open has to
            // tighten it.
            ASSERT_EQ(::chmod((dir + "storage").c_str(), 0644), 0);
        }
        MessageStore store;
        ASSERT_TRUE(store.Open(dir, "me"));
        // The insert makes sure there is a -wal and a -shm file to check. The store stays open
        // meanwhile, because closing the last connection normally removes both.
        ASSERT_GT(store.InsertMessage(kPeerText), 0);
        for (const char* name : {"storage", "storage-wal", "storage-shm"}) {
            struct stat info {};
            ASSERT_EQ(::stat((dir + name).c_str(), &info), 0) << name;
            EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
        }
    }
}

TEST(MessageStoreOpen, IdsThatCouldLeaveTheUserFolderAreRefused) {
    const std::string dir = storetest::MakeUserDir("me");
    MessageStore store;
    ASSERT_TRUE(store.Open(dir, "me"));
    // The explicit length 3 keeps the zero byte inside the id; without it the string would end at
    // "a" and be a plain id. The other entries cover the empty id, path separators, the two dot
    // names and control characters.
    for (const std::string& id :
         {std::string(""), std::string("a/b"), std::string(".."), std::string("../me"),
          std::string("x/../../y"), std::string("a\0b", 3), std::string("."), std::string("a\nb"),
          std::string("\x1b[2J"), std::string("tab\t"), std::string("del\x7f")}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(store.Open(dir, id));
        // Refusing never leaves the previous user's store answering for the new one.
        EXPECT_FALSE(store.IsOpen());
        // The next round needs an open store to start from, or IsOpen() would be false without the
        // refusal having closed anything.
        ASSERT_TRUE(store.Open(dir, "me"));
    }
    // Dots are fine within a longer name. The last id has UTF-8 bytes of 0x80 and above, which are
    // negative in a signed char and must not be taken for control characters below 0x20.
    for (const char* id : {"user-01_A.b", ".hidden", "a.", "金价 1001"})
        EXPECT_TRUE(MessageStore::IsPlainId(id)) << id;
}

TEST(MessageStoreOpen, AFileOfTheOldLayoutIsOpenedWithoutBeingStampedCurrent) {
    const std::string dir = storetest::MakeUserDir("me");
    {
        // object_name and sender_user_id stand where the current form has clazz_name and
        // sender_id. The block ends this connection before the store opens the file.
        RawDb raw(dir + "storage");
        raw.Exec(
            "CREATE TABLE VXT_MESSAGE (id INTEGER PRIMARY KEY AUTOINCREMENT, target_id VARCHAR (64) NOT "
            "NULL, "
            "object_name VARCHAR (64), sender_user_id VARCHAR (64), send_status SMALLINT)");
    }
    MessageStore store;
    ASSERT_TRUE(store.Open(dir, "me"));
    store.Close();
    RawDb raw(dir + "storage");
    // A VXT_VERSION table would make the file pass for a current one. AUTOINCREMENT also makes
    // SQLite add sqlite_sequence, so the check relies on Tables() leaving that out.
    EXPECT_EQ(raw.Tables(), (Columns{"VXT_MESSAGE"}));
}

TEST(MessageStoreOpen, WithoutAStoreEveryOperationAnswersAsClosed) {
    MessageStore store;
    Vexaro::MessageRecord message;
    Vexaro::ConversationRecord conversation;
    std::unique_ptr<Vexaro::MessageRecord[]> messages;
    std::unique_ptr<Vexaro::ConversationRecord[]> conversations;
    // Like the 42 in time, a value chosen so that the checks below can tell an untouched output
    // from one set to zero.
    int count = 7;
    const int32_t types[] = {1, 2};
    int64_t time = 42;

    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(store.InsertMessage(kPeerText), 0);
    EXPECT_EQ(store.GetTotalUnreadCount(), -1);
    EXPECT_EQ(store.CountMessages("peer", 1, true), -1);
    EXPECT_EQ(store.GetUnreadCountByTypes(types), -1);
    EXPECT_FALSE(store.LoadHistoryMessages("peer", 1, "", -1, 10, messages, count));
    EXPECT_FALSE(store.GetMessage(1, message));
    EXPECT_FALSE(store.GetConversationList(types, conversations, count));
    EXPECT_FALSE(store.GetConversation("peer", 1, conversation));
    EXPECT_EQ(count, 7);
    EXPECT_FALSE(store.Execute("SELECT 1"));
    int status = 0;
    auto statement = store.Prepare("SELECT 1", status);
    EXPECT_EQ(status, -1);
    // Unlike the other reads here, this one reports success without a store and leaves the
    // caller's time as it was.
    EXPECT_TRUE(store.GetSyncTime(time));
    EXPECT_EQ(time, 42);
    EXPECT_FALSE(store.SetSyncTime(50));
    EXPECT_FALSE(store.SetNotificationStatus("peer", 1, 100));
    EXPECT_FALSE(store.RecordSession("abc"));
    EXPECT_EQ(store.GetMessageSendTime(1), 0);
}

TEST(MessageStoreInstance, TheProcessStoreIsOneObjectClosedByTheTestReset) {
    auto& store = MessageStore::Instance();
    EXPECT_EQ(&store, &MessageStore::Instance());
    ASSERT_TRUE(store.Open(storetest::MakeUserDir("me"), "me"));
    // The reset closes the store but keeps the object, so the reference can still be asked.
    base::resetForTests();
    EXPECT_FALSE(store.IsOpen());
}
