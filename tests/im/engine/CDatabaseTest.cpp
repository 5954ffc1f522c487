// Upgrading stores of every older schema version, resuming interrupted upgrades, and
// finding a token's user.
#include <gtest/gtest.h>

#include "im/engine/CDatabase.h"
#include "im/engine/EngineTime.h"
#include "tests/im/engine/StoreFixture.h"

using storetest::RawDb;
using Vexaro::CDatabase;
using Vexaro::MessageStore;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// The oldest layout, written as the app that made such files wrote it, with one row in
// every table.
void BuildOldestLayout(RawDb& raw) {
    // There is no VXT_VERSION table here, and that absence marks the oldest layout. Several
    // columns still have names that BuildFixture changes later, such as object_name and
    // sender_user_id. The message ids 7 and 9 leave a gap, so a copy that numbered the rows anew
    // would be noticed. One message is received and one sent, and the second has a NULL
    // extra_content to show that NULL is carried as NULL.
    raw.Exec(
        "CREATE TABLE VXT_CONVERSATION (target_id VARCHAR (64) NOT NULL, category_id SMALLINT NOT NULL, "
        "conversation_title VARCHAR (64), draft_message TEXT, is_top BOOLEAN DEFAULT 0, "
        "PRIMARY KEY (target_id, category_id));"
        "CREATE TABLE VXT_MESSAGE (id INTEGER PRIMARY KEY AUTOINCREMENT, target_id VARCHAR (64) NOT NULL, "
        "category_id SMALLINT, message_direction BOOLEAN, read_status SMALLINT DEFAULT 0, receive_time "
        "INTEGER, "
        "send_time INTEGER, object_name VARCHAR (64), content TEXT, send_status SMALLINT DEFAULT 0, "
        "sender_user_id VARCHAR (64), extra_content VARCHAR(1024));"
        "CREATE TABLE VXT_GROUP (group_id VARCHAR (64) PRIMARY KEY NOT NULL, category_id SMALLINT DEFAULT 2, "
        "group_name VARCHAR (64), member_count INTEGER DEFAULT 1, admin_id VARCHAR (64), member_ids TEXT, "
        "create_time INTEGER);"
        "CREATE TABLE VXT_USER (user_id VARCHAR (64) PRIMARY KEY NOT NULL, user_name VARCHAR (64), "
        "buddy_category SMALLINT, portrait_url VARCHAR (1024), remark_name VARCHAR (64), update_time "
        "INTEGER);"
        "CREATE TABLE VXT_SESSION (target_id VARCHAR (64) PRIMARY KEY NOT NULL, session_id VARCHAR (255), "
        "session_time TIMESTAMP);"
        "CREATE TABLE VXT_SYNC (user_id VARCHAR(64) PRIMARY KEY NOT NULL, last_sync_time INTEGER);"
        "CREATE TABLE VXT_MEMBER (user_id VARCHAR (64) NOT NULL, group_id VARCHAR (64) NOT NULL, "
        "PRIMARY KEY (user_id, group_id));"
        "INSERT INTO VXT_CONVERSATION VALUES('peer',1,'Pat','draft',1);"
        "INSERT INTO VXT_MESSAGE "
        "VALUES(7,'peer',1,1,0,1000,1001,'VX:TxtMsg','{\"content\":\"in\"}',30,'peer','x');"
        "INSERT INTO VXT_MESSAGE "
        "VALUES(9,'peer',1,0,1,2000,2001,'VX:ImgMsg','{\"content\":\"out\"}',30,'me',NULL);"
        "INSERT INTO VXT_GROUP VALUES('G',3,'Grp',5,'ann','ann\nbob',111);"
        "INSERT INTO VXT_USER VALUES('peer','Pat',1,'http://p','r',5);"
        "INSERT INTO VXT_SESSION VALUES('me','0123456789abcdef0123456789abcdef',123);"
        "INSERT INTO VXT_SYNC VALUES('me',4444);"
        "INSERT INTO VXT_MEMBER VALUES('ann','G');");
}

// Leaves exactly one version row. It is called once for each stage a fixture passes through, so
// the table may already exist and the former row has to go first; the version is the primary key,
// and a second value would otherwise sit beside the old one.
void SetVersion(RawDb& raw, const std::string& version) {
    raw.Exec(
        "CREATE TABLE IF NOT EXISTS VXT_VERSION (database_version VARCHAR (64) PRIMARY KEY NOT NULL, "
        "sdk_version VARCHAR(32) NOT NULL, create_time INTEGER);"
        "DELETE FROM VXT_VERSION;"
        "INSERT INTO VXT_VERSION VALUES('" +
        version + "','2000',1000)");
}

// The file as the app of that version left it; "" is the oldest layout.
void BuildFixture(const std::string& path, const std::string& version) {
    // The stages build on one another, and the function returns as soon as the requested one is
    // reached. For "1.0200" it creates the oldest layout, applies the changes of 1.0100 and
    // 1.0200, and stops. Each version number is written after its changes, so the label matches
    // the layout.
    RawDb raw(path);
    BuildOldestLayout(raw);
    if (version.empty()) return;
    // The session table is dropped and made again because its primary key grows from target_id to
    // the pair of target_id and category_id, which SQLite cannot change in place. Its row is then
    // put back with category 1.
    raw.Exec(
        "ALTER TABLE VXT_MESSAGE RENAME COLUMN object_name TO clazz_name;"
        "ALTER TABLE VXT_MESSAGE RENAME COLUMN sender_user_id TO sender_id;"
        "ALTER TABLE VXT_USER RENAME COLUMN buddy_category TO category_id;"
        "ALTER TABLE VXT_SYNC RENAME COLUMN last_sync_time TO sync_time;"
        "DROP TABLE VXT_SESSION;"
        "CREATE TABLE VXT_SESSION (target_id VARCHAR (64) NOT NULL, category_id SMALLINT NOT NULL, "
        "session_id VARCHAR (255), session_time TIMESTAMP, PRIMARY KEY (target_id,category_id));"
        "INSERT INTO VXT_SESSION VALUES('me',1,'0123456789abcdef0123456789abcdef',123);");
    SetVersion(raw, "1.0100");
    if (version == "1.0100") return;
    // The times 2222 and 3333 are markers far from the present, so the checks can tell a carried
    // value from one set during the upgrade.
    raw.Exec(
        "ALTER TABLE VXT_CONVERSATION ADD COLUMN last_time INTEGER;"
        "ALTER TABLE VXT_CONVERSATION ADD COLUMN top_time INTEGER;"
        "UPDATE VXT_CONVERSATION SET last_time=2222, top_time=3333");
    SetVersion(raw, "1.0200");
    if (version == "1.0200") return;
    // From 1.0300 on the four tables have today's forms.
    raw.Exec(
        "ALTER TABLE VXT_CONVERSATION ADD COLUMN extra_column1 INTEGER DEFAULT 0;"
        "ALTER TABLE VXT_CONVERSATION ADD COLUMN extra_column2 INTEGER DEFAULT 0;"
        "ALTER TABLE VXT_CONVERSATION ADD COLUMN extra_column3 INTEGER DEFAULT 0;"
        "ALTER TABLE VXT_CONVERSATION ADD COLUMN extra_column4 TEXT;"
        "ALTER TABLE VXT_CONVERSATION ADD COLUMN extra_column5 TEXT;"
        "ALTER TABLE VXT_CONVERSATION ADD COLUMN extra_column6 TEXT;"
        "ALTER TABLE VXT_MESSAGE ADD COLUMN extra_column1 INTEGER DEFAULT 0;"
        "ALTER TABLE VXT_MESSAGE ADD COLUMN extra_column2 INTEGER DEFAULT 0;"
        "ALTER TABLE VXT_MESSAGE ADD COLUMN extra_column3 INTEGER DEFAULT 0;"
        "ALTER TABLE VXT_MESSAGE ADD COLUMN extra_column4 TEXT;"
        "ALTER TABLE VXT_MESSAGE ADD COLUMN extra_column5 TEXT;"
        "ALTER TABLE VXT_MESSAGE ADD COLUMN extra_column6 TEXT;"
        "UPDATE VXT_MESSAGE SET extra_column1=1, extra_column5='uid-' || id;"
        "DROP TABLE VXT_GROUP;"
        "CREATE TABLE VXT_GROUP (group_id VARCHAR (64) PRIMARY KEY NOT NULL, category_id SMALLINT DEFAULT 2, "
        "group_name VARCHAR (64), member_count INTEGER DEFAULT 1, admin_id VARCHAR (64), member_ids TEXT, "
        "member_names TEXT, portrait_urls TEXT, remark_names TEXT, invite_status INTEGER DEFAULT 1, "
        "block_push INTEGER DEFAULT 0, group_settings TEXT, create_time INTEGER, extra_column1 INTEGER "
        "DEFAULT 0, "
        "extra_column2 INTEGER DEFAULT 0, extra_column3 INTEGER DEFAULT 0, extra_column4 TEXT, "
        "extra_column5 TEXT, extra_column6 TEXT);"
        "INSERT INTO VXT_GROUP(group_id,category_id,group_name,member_count,admin_id,member_ids,create_time) "
        "VALUES('G',3,'Grp',5,'ann','ann\nbob',111);"
        "ALTER TABLE VXT_USER ADD COLUMN block_push INTEGER DEFAULT 0;"
        "ALTER TABLE VXT_USER ADD COLUMN user_settings TEXT;"
        "ALTER TABLE VXT_USER ADD COLUMN extra_column1 INTEGER DEFAULT 0;"
        "ALTER TABLE VXT_USER ADD COLUMN extra_column2 INTEGER DEFAULT 0;"
        "ALTER TABLE VXT_USER ADD COLUMN extra_column3 INTEGER DEFAULT 0;"
        "ALTER TABLE VXT_USER ADD COLUMN extra_column4 TEXT;"
        "ALTER TABLE VXT_USER ADD COLUMN extra_column5 TEXT;"
        "ALTER TABLE VXT_USER ADD COLUMN extra_column6 TEXT;"
        "UPDATE VXT_USER SET block_push=100");
    // The updates above give the new columns values that differ from their defaults: 1 and "uid-7"
    // or "uid-9" for the messages, and 100 for the user's block_push. After an upgrade these show
    // that the columns were carried and not created afresh with 0 or NULL.
    SetVersion(raw, "1.0300");
    if (version == "1.0300") return;
    // For 1.1000 nothing but the number changes. An unlisted version string would also end up here
    // and give a 1.1000 file, so a new version needs its own stage above.
    SetVersion(raw, "1.1000");
}

// Pairs a starting version with what should survive the way to the current form. The flags differ
// because an upgrade runs just the steps that lie ahead of the file's version.
struct FixtureCase {
    std::string version;
    bool keepsConversationTimes;  // the 1.0300 step resets them; later files keep theirs
    bool keepsSessions;           // the 1.1000 step deletes them
    bool keepsNewColumns;         // unread flag, UID and block_push exist before 1.0300
};

// The 1.0300 file shows how the flags come about. The step that resets conversation times is
// already behind it, so they stay; the step that deletes sessions is still ahead, so they go. A
// 1.1000 file has passed both and keeps everything.
const FixtureCase kFixtures[] = {
    {"", false, false, false},     {"1.0100", false, false, false}, {"1.0200", false, false, false},
    {"1.0300", true, false, true}, {"1.1000", true, true, true},
};

// The arguments before and after are clock readings in milliseconds taken around the upgrade. They
// bound the conversation time that the upgrade sets itself. Everything is read through a raw
// connection, so the result does not depend on the engine's own queries.
void ExpectUpgradedData(const std::string& path, const FixtureCase& c, int64_t before, int64_t after) {
    RawDb raw(path);
    // Tables moved aside during a step carry the ending _back, and none may be left. In LIKE the
    // underscore stands for one arbitrary character, so the pattern is slightly wider than the
    // ending itself.
    EXPECT_EQ(raw.Rows("SELECT name FROM sqlite_master WHERE name LIKE '%_back'"), Rows{});
    EXPECT_EQ(
        raw.Rows("SELECT id,target_id,category_id,message_direction,read_status,receive_time,send_time,"
                 "clazz_name,content,send_status,sender_id,IFNULL(extra_content,'NULL') FROM VXT_MESSAGE "
                 "ORDER BY id"),
        (Rows{{"7", "peer", "1", "1", "0", "1000", "1001", "VX:TxtMsg", "{\"content\":\"in\"}", "30", "peer",
               "x"},
              {"9", "peer", "1", "0", "1", "2000", "2001", "VX:ImgMsg", "{\"content\":\"out\"}", "30", "me",
               "NULL"}}));
    // Files older than 1.0300 had no such columns, so there the defaults 0 and NULL are expected.
    EXPECT_EQ(
        raw.Rows("SELECT extra_column1,extra_column5 FROM VXT_MESSAGE ORDER BY id"),
        c.keepsNewColumns ? (Rows{{"1", "uid-7"}, {"1", "uid-9"}}) : (Rows{{"0", "NULL"}, {"0", "NULL"}}));
    EXPECT_EQ(
        raw.Rows(
            "SELECT target_id,category_id,conversation_title,draft_message,is_top FROM VXT_CONVERSATION"),
        (Rows{{"peer", "1", "Pat", "draft", "1"}}));
    const int64_t lastTime = raw.Int("SELECT last_time FROM VXT_CONVERSATION");
    if (c.keepsConversationTimes) {
        EXPECT_EQ(lastTime, 2222);
        EXPECT_EQ(raw.Text("SELECT top_time FROM VXT_CONVERSATION"), "3333");
    } else {
        // The lower bound is cut to a whole second, since the time may have been stored with that
        // precision. With before at 1700000000987, the integer division gives 1700000000000, and a
        // stored time of exactly that second still passes.
        EXPECT_GE(lastTime, before / 1000 * 1000);
        EXPECT_LE(lastTime, after);
        EXPECT_EQ(raw.Text("SELECT top_time FROM VXT_CONVERSATION"), "NULL");
    }
    // The fixtures never set invite_status and block_push for the group, so 1 and 0 are the column
    // defaults, whether the table came from the fixture or from the upgrade.
    EXPECT_EQ(raw.Rows("SELECT group_id,category_id,group_name,member_count,admin_id,member_ids,create_time,"
                       "invite_status,block_push FROM VXT_GROUP"),
              (Rows{{"G", "3", "Grp", "5", "ann", "ann\nbob", "111", "1", "0"}}));
    EXPECT_EQ(raw.Rows("SELECT user_id,user_name,category_id,portrait_url,remark_name,update_time,block_push "
                       "FROM VXT_USER"),
              (Rows{{"peer", "Pat", "1", "http://p", "r", "5", c.keepsNewColumns ? "100" : "0"}}));
    EXPECT_EQ(raw.Rows("SELECT user_id,sync_time FROM VXT_SYNC"), (Rows{{"me", "4444"}}));
    EXPECT_EQ(raw.Rows("SELECT user_id,group_id FROM VXT_MEMBER"), (Rows{{"ann", "G"}}));
    EXPECT_EQ(raw.Rows("SELECT target_id,category_id,session_id FROM VXT_SESSION"),
              c.keepsSessions ? (Rows{{"me", "1", "0123456789abcdef0123456789abcdef"}}) : Rows{});
    // The message ids go on after the carried ones.
    EXPECT_EQ(raw.Int("SELECT seq FROM sqlite_sequence WHERE name='VXT_MESSAGE'"), 9);
}

// Lists the schema as one text, so that two states of a file can be compared with a single check.
// Sorting by name makes the result independent of the order of creation. SQLite keeps no SQL text
// for the indexes it makes itself, for example for a primary key, so NULL is read as an empty
// text.
std::string SchemaDump(const std::string& path) {
    std::string dump;
    for (const auto& row :
         RawDb(path).Rows("SELECT type,name,IFNULL(sql,'') FROM sqlite_master ORDER BY name")) {
        dump += row[0] + " " + row[1] + " " + row[2] + "\n";
    }
    return dump;
}

}  // namespace

TEST(CDatabaseUpgrade, EveryOlderVersionReachesTheCurrentFormWithItsData) {
    for (const auto& c : kFixtures) {
        // Each version gets a user of its own, such as "user-oldest" or "user-1.0200", so one
        // round does not write over the file of another.
        const std::string user = "user" + (c.version.empty() ? std::string("-oldest") : "-" + c.version);
        const std::string dir = storetest::MakeUserDir(user);
        BuildFixture(dir + "storage", c.version);

        // The clock is read directly on either side of the upgrade to keep the range for last_time
        // narrow.
        const int64_t before = Vexaro::NowMillis();
        CDatabase database;
        database.UpgradeStores(storetest::AppDir());
        const int64_t after = Vexaro::NowMillis();

        SCOPED_TRACE("from version '" + c.version + "'");
        ExpectCurrentSchema(dir + "storage");
        ExpectUpgradedData(dir + "storage", c, before, after);

        // The upgraded store works: the old conversation lists with its messages.
        MessageStore store;
        ASSERT_TRUE(store.Open(dir, user));
        Vexaro::ConversationRecord conversation;
        // Message 9 is the later of the two, with a receive time of 2000 against 1000, so it has
        // to appear as the conversation's latest. The lookup also shows that the engine's own
        // queries work on the upgraded tables.
        ASSERT_TRUE(store.GetConversation("peer", 1, conversation));
        EXPECT_EQ(conversation.latestMessage.messageId, 9);
        EXPECT_GT(store.InsertMessage(storetest::ReceivedText("u", 5000)), 9);
    }
}

// The version 1.0200 is used because its upgrade sets last_time from the clock. If the step ran
// again on a finished file, the time could move on and the compared rows would differ; the schema
// dump covers tables that were made again or left behind.
TEST(CDatabaseUpgrade, UpgradingTwiceChangesNothingMore) {
    const std::string dir = storetest::MakeUserDir("me");
    BuildFixture(dir + "storage", "1.0200");
    CDatabase database;
    database.UpgradeStores(storetest::AppDir());
    const auto rows = RawDb(dir + "storage").Rows("SELECT * FROM VXT_CONVERSATION");
    const std::string schema = SchemaDump(dir + "storage");
    database.UpgradeStores(storetest::AppDir());
    EXPECT_EQ(RawDb(dir + "storage").Rows("SELECT * FROM VXT_CONVERSATION"), rows);
    EXPECT_EQ(SchemaDump(dir + "storage"), schema);
}

// A file without VXT_VERSION normally counts as the oldest layout. This one already has the
// renamed columns, such as clazz_name, so starting from the oldest step would not fit it. The
// version therefore has to be read from VXT_VERSION_back.
TEST(CDatabaseUpgrade, AnUpgradeLeftWithOnlyTheBackVersionTableResumesFromIt) {
    const std::string dir = storetest::MakeUserDir("me");
    BuildFixture(dir + "storage", "1.0200");
    {
        // An earlier run stopped after moving these two tables aside.
        RawDb raw(dir + "storage");
        raw.Exec(
            "ALTER TABLE VXT_VERSION RENAME TO VXT_VERSION_back;"
            "ALTER TABLE VXT_CONVERSATION RENAME TO VXT_CONVERSATION_back");
    }
    CDatabase database;
    ASSERT_TRUE(database.Open(dir + "storage"));
    // Open and Upgrade work on a single file with an explicit target version, whereas
    // UpgradeStores goes through the stores of the app folder.
    ASSERT_TRUE(database.Upgrade("1.2000"));
    database.Close();
    ExpectCurrentSchema(dir + "storage");
    RawDb raw(dir + "storage");
    // The conversation had been moved aside and the messages had not; both must arrive in the
    // final tables, and no _back table may remain.
    EXPECT_EQ(raw.Rows("SELECT target_id,conversation_title FROM VXT_CONVERSATION"), (Rows{{"peer", "Pat"}}));
    EXPECT_EQ(raw.Rows("SELECT clazz_name FROM VXT_MESSAGE ORDER BY id"),
              (Rows{{"VX:TxtMsg"}, {"VX:ImgMsg"}}));
    EXPECT_EQ(raw.Rows("SELECT name FROM sqlite_master WHERE name LIKE '%_back'"), Rows{});
}

// Message 7 is in both tables, and message 9 is in the _back table alone. Dropping the _back table
// because a new one exists would lose 9, and blindly copying it again would collide with 7 on the
// primary key. The version row still says 1.0200, so the step is due again.
TEST(CDatabaseUpgrade, AStepInterruptedHalfWayThroughACopyCarriesEveryRow) {
    const std::string dir = storetest::MakeUserDir("me");
    BuildFixture(dir + "storage", "1.0200");
    {
        // Stopped inside the 1.0300 step: messages moved aside, the new table holding one.
        RawDb raw(dir + "storage");
        raw.Exec(
            "ALTER TABLE VXT_MESSAGE RENAME TO VXT_MESSAGE_back;"
            "CREATE TABLE VXT_MESSAGE (id INTEGER PRIMARY KEY AUTOINCREMENT, target_id VARCHAR (64) NOT "
            "NULL, "
            "category_id SMALLINT, message_direction BOOLEAN, read_status SMALLINT DEFAULT 0, receive_time "
            "INTEGER, "
            "send_time INTEGER, clazz_name VARCHAR (64), content TEXT, send_status SMALLINT DEFAULT 0, "
            "sender_id VARCHAR (64), extra_content VARCHAR(1024), extra_column1 INTEGER DEFAULT 0, "
            "extra_column2 INTEGER DEFAULT 0, extra_column3 INTEGER DEFAULT 0, extra_column4 TEXT, "
            "extra_column5 TEXT, extra_column6 TEXT);"
            "INSERT INTO "
            "VXT_MESSAGE(id,target_id,category_id,message_direction,read_status,receive_time,send_time,"
            "clazz_name,content,send_status,sender_id,extra_content) SELECT id,target_id,category_id,"
            "message_direction,read_status,receive_time,send_time,clazz_name,content,send_status,sender_id,"
            "extra_content FROM VXT_MESSAGE_back WHERE id=7");
    }
    CDatabase database;
    database.UpgradeStores(storetest::AppDir());
    ExpectCurrentSchema(dir + "storage");
    EXPECT_EQ(RawDb(dir + "storage").Rows("SELECT id,sender_id FROM VXT_MESSAGE ORDER BY id"),
              (Rows{{"7", "peer"}, {"9", "me"}}));
}

// With sender_user_id renamed to author, the copy finds no column to take the sender from. Upgrade
// has to report false and undo what it began, because going on would throw away messages.
TEST(CDatabaseUpgrade, AStepThatCannotCarryTheRowsLeavesTheFileAsItWas) {
    const std::string dir = storetest::MakeUserDir("me");
    {
        RawDb raw(dir + "storage");
        BuildOldestLayout(raw);
        // A message table the copy does not know: its rows must not be dropped.
        raw.Exec("ALTER TABLE VXT_MESSAGE RENAME COLUMN sender_user_id TO author");
    }
    const std::string schema = SchemaDump(dir + "storage");
    CDatabase database;
    ASSERT_TRUE(database.Open(dir + "storage"));
    EXPECT_FALSE(database.Upgrade("1.2000"));
    database.Close();
    // An unchanged schema means that the author column is back in place and no half-made or _back
    // table stayed behind. The count then confirms that both messages are still there.
    EXPECT_EQ(SchemaDump(dir + "storage"), schema);
    EXPECT_EQ(RawDb(dir + "storage").Int("SELECT COUNT(*) FROM VXT_MESSAGE"), 2);
}

// Three stores lie side by side: one with a version that no step starts from, one that is no
// database, and one that can be upgraded. The first two must keep their exact bytes, and neither
// may stop the third from being upgraded.
TEST(CDatabaseUpgrade, FilesOutsideTheChainOrNotDatabasesAreLeftByteForByte) {
    const std::string unknown = storetest::MakeUserDir("unknown");
    {
        RawDb raw(unknown + "storage");
        BuildOldestLayout(raw);
        SetVersion(raw, "3.0000");
    }
    const std::string garbage = storetest::MakeUserDir("garbage");
    storetest::WriteFile(garbage + "storage", std::string(3000, '\x7f'));
    const std::string oldest = storetest::MakeUserDir("oldest");
    BuildFixture(oldest + "storage", "");

    // The bytes are read after the raw connection has gone out of scope, so that writing the
    // fixture cannot change the file between the two readings.
    const std::string unknownBytes = storetest::ReadFile(unknown + "storage");
    const std::string garbageBytes = storetest::ReadFile(garbage + "storage");
    CDatabase database;
    database.UpgradeStores(storetest::AppDir());
    EXPECT_EQ(storetest::ReadFile(unknown + "storage"), unknownBytes);
    EXPECT_EQ(storetest::ReadFile(garbage + "storage"), garbageBytes);
    ExpectCurrentSchema(oldest + "storage");  // the others are still upgraded

    // The refusals come at different points. The unknown version is a valid database, so Open
    // succeeds and Upgrade returns false. The garbage already fails in Open, and so does a missing
    // file, although SQLite's default way of opening would create one.
    ASSERT_TRUE(database.Open(unknown + "storage"));
    EXPECT_FALSE(database.Upgrade("1.2000"));
    EXPECT_FALSE(database.Open(garbage + "storage"));
    EXPECT_FALSE(database.Open(unknown + "missing"));
}

// A token is recorded in its user's store as a digest, so finding the user means searching the
// stores below the app folder. Three stores exist, and just the one in the middle has the digest,
// so returning the first or last user would fail.
TEST(CDatabaseSession, TheStoreThatRecordedTheTokenDigestNamesTheUser) {
    for (const char* user : {"u1", "u2", "u3"}) {
        MessageStore store;
        ASSERT_TRUE(store.Open(storetest::MakeUserDir(user), user));
        if (std::string(user) == "u2") ASSERT_TRUE(store.RecordSession("aaaabbbbccccddddeeeeffff00001111"));
    }
    // A store that cannot be read must not end the search; u2 has to be found although this file
    // lies beside the others.
    storetest::WriteFile(storetest::MakeUserDir("broken") + "storage", "garbage");
    CDatabase database;
    EXPECT_EQ(database.FindUserBySession(storetest::AppDir(), "aaaabbbbccccddddeeeeffff00001111"), "u2");
    EXPECT_EQ(database.FindUserBySession(storetest::AppDir(), "ffffffffffffffffffffffffffffffff"), "");
    // The quotes must be compared as plain text. Pasted into the query, the condition would be
    // true for every row and would name a user who does not match.
    EXPECT_EQ(database.FindUserBySession(storetest::AppDir(), "x' OR '1'='1"), "");
    // An empty digest matches nobody, and neither does an app folder that does not exist; both
    // give an empty name, the same as an unknown digest.
    EXPECT_EQ(database.FindUserBySession(storetest::AppDir(), ""), "");
    EXPECT_EQ(database.FindUserBySession(storetest::AppDir() + "/none", "aaaabbbbccccddddeeeeffff00001111"),
              "");
}
