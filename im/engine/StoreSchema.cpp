/*
 * Keeps the CREATE statement of each table form as literal SQL and builds two lists from them:
 * what one schema version changes, and the newest form of all eight tables. Both lists share the
 * same constants, so a table that has not changed since an early version still points to that
 * version's text. The other functions work on an SQLite connection that the caller owns from
 * OpenFile to CloseFile: they look up tables and the version row and bring the unread indexes up
 * to date. No state is kept between calls except the constant version list.
 */
#include "im/engine/StoreSchema.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "im/engine/EngineFiles.h"
#include "im/engine/SqlStatement.h"

namespace Vexaro::StoreSchema {

namespace {

// The number in a constant's name is the version that brought the form in, and the form holds
// until a later one replaces it: kMessage0100 also describes the message table of 1.0200, which
// changes only conversations. None of these statements has IF NOT EXISTS, so running one where the
// table is already there fails.
constexpr const char* kConversation0100 =
    "CREATE TABLE VXT_CONVERSATION (target_id VARCHAR (64) NOT NULL, category_id SMALLINT NOT NULL, "
    "conversation_title VARCHAR (64), draft_message TEXT, is_top BOOLEAN DEFAULT 0, "
    "PRIMARY KEY (target_id, category_id))";
constexpr const char* kConversation0200 =
    "CREATE TABLE VXT_CONVERSATION (target_id VARCHAR (64) NOT NULL, category_id SMALLINT NOT NULL, "
    "conversation_title VARCHAR (64), draft_message TEXT, is_top BOOLEAN DEFAULT 0, last_time INTEGER, "
    "top_time INTEGER, PRIMARY KEY (target_id, category_id))";
constexpr const char* kConversation0300 =
    "CREATE TABLE VXT_CONVERSATION (target_id VARCHAR (64) NOT NULL, category_id SMALLINT NOT NULL, "
    "conversation_title VARCHAR (64), draft_message TEXT, is_top BOOLEAN DEFAULT 0, last_time INTEGER, "
    "top_time INTEGER, extra_column1 INTEGER DEFAULT 0, extra_column2 INTEGER DEFAULT 0, "
    "extra_column3 INTEGER DEFAULT 0, extra_column4 TEXT, extra_column5 TEXT, extra_column6 TEXT, "
    "PRIMARY KEY (target_id, category_id))";

// AUTOINCREMENT keeps SQLite from giving a deleted row's id to a later message, even when the
// highest id was deleted.
constexpr const char* kMessage0100 =
    "CREATE TABLE VXT_MESSAGE (id INTEGER PRIMARY KEY AUTOINCREMENT, target_id VARCHAR (64) NOT NULL, "
    "category_id SMALLINT, message_direction BOOLEAN, read_status SMALLINT DEFAULT 0, receive_time INTEGER, "
    "send_time INTEGER, clazz_name VARCHAR (64), content TEXT, send_status SMALLINT DEFAULT 0, "
    "sender_id VARCHAR (64), extra_content VARCHAR(1024))";
// read_status and extra_column1 both default to 0, so a row inserted without them counts as unread
// and enters both partial unread indexes.
constexpr const char* kMessage0300 =
    "CREATE TABLE VXT_MESSAGE (id INTEGER PRIMARY KEY AUTOINCREMENT, target_id VARCHAR (64) NOT NULL, "
    "category_id SMALLINT, message_direction BOOLEAN, read_status SMALLINT DEFAULT 0, receive_time INTEGER, "
    "send_time INTEGER, clazz_name VARCHAR (64), content TEXT, send_status SMALLINT DEFAULT 0, "
    "sender_id VARCHAR (64), extra_content VARCHAR(1024), extra_column1 INTEGER DEFAULT 0, "
    "extra_column2 INTEGER DEFAULT 0, extra_column3 INTEGER DEFAULT 0, extra_column4 TEXT, "
    "extra_column5 TEXT, extra_column6 TEXT)";

constexpr const char* kGroup0100 =
    "CREATE TABLE VXT_GROUP (group_id VARCHAR (64) PRIMARY KEY NOT NULL, category_id SMALLINT DEFAULT 2, "
    "group_name VARCHAR (64), member_count INTEGER DEFAULT 1, admin_id VARCHAR (64), member_ids TEXT, "
    "create_time INTEGER)";
// The added columns stand before create_time, which moves from seventh place to thirteenth. Rows
// carried over from the 0100 form must therefore be copied by column name, not by position.
constexpr const char* kGroup0300 =
    "CREATE TABLE VXT_GROUP (group_id VARCHAR (64) PRIMARY KEY NOT NULL, category_id SMALLINT DEFAULT 2, "
    "group_name VARCHAR (64), member_count INTEGER DEFAULT 1, admin_id VARCHAR (64), member_ids TEXT, "
    "member_names TEXT, portrait_urls TEXT, remark_names TEXT, invite_status INTEGER DEFAULT 1, "
    "block_push INTEGER DEFAULT 0, group_settings TEXT, create_time INTEGER, extra_column1 INTEGER DEFAULT "
    "0, "
    "extra_column2 INTEGER DEFAULT 0, extra_column3 INTEGER DEFAULT 0, extra_column4 TEXT, "
    "extra_column5 TEXT, extra_column6 TEXT)";

constexpr const char* kUser0100 =
    "CREATE TABLE VXT_USER (user_id VARCHAR (64) PRIMARY KEY NOT NULL, user_name VARCHAR (64), "
    "category_id SMALLINT, portrait_url VARCHAR (1024), remark_name VARCHAR (64), update_time INTEGER)";
constexpr const char* kUser0300 =
    "CREATE TABLE VXT_USER (user_id VARCHAR (64) PRIMARY KEY NOT NULL, user_name VARCHAR (64), "
    "category_id SMALLINT, portrait_url VARCHAR (1024), remark_name VARCHAR (64), update_time INTEGER, "
    "block_push INTEGER DEFAULT 0, user_settings TEXT, extra_column1 INTEGER DEFAULT 0, "
    "extra_column2 INTEGER DEFAULT 0, extra_column3 INTEGER DEFAULT 0, extra_column4 TEXT, "
    "extra_column5 TEXT, extra_column6 TEXT)";

constexpr const char* kMember =
    "CREATE TABLE VXT_MEMBER (user_id VARCHAR (64) NOT NULL, group_id VARCHAR (64) NOT NULL, "
    "PRIMARY KEY (user_id, group_id))";
constexpr const char* kSession =
    "CREATE TABLE VXT_SESSION (target_id VARCHAR (64) NOT NULL, category_id SMALLINT NOT NULL, "
    "session_id VARCHAR (255), session_time TIMESTAMP, PRIMARY KEY (target_id,category_id))";
constexpr const char* kSync =
    "CREATE TABLE VXT_SYNC (user_id VARCHAR(64) NOT NULL, sync_time INTEGER, PRIMARY KEY (user_id))";
constexpr const char* kVersion =
    "CREATE TABLE VXT_VERSION (database_version VARCHAR (64) PRIMARY KEY NOT NULL, "
    "sdk_version VARCHAR(32) NOT NULL, create_time INTEGER)";

}  // namespace

// The list is built on the first call, which C++ makes thread-safe, and the reference stays valid
// until the program exits.
const std::vector<std::string>& VersionChain() {
    static const std::vector<std::string> chain{"1.0100", "1.0200", "1.0300", "1.1000", "1.2000"};
    return chain;
}

// Applying the entries of the versions after a file's own, in chain order, gives its missing
// changes: from 1.0200 these are the four tables of 1.0300 and nothing more.
std::vector<TableForm> ChangedTables(std::string_view version) {
    if (version == "1.0100") {
        return {{"VXT_CONVERSATION", kConversation0100},
                {"VXT_GROUP", kGroup0100},
                {"VXT_MEMBER", kMember},
                {"VXT_MESSAGE", kMessage0100},
                {"VXT_SESSION", kSession},
                {"VXT_SYNC", kSync},
                {"VXT_USER", kUser0100},
                {"VXT_VERSION", kVersion}};
    }
    if (version == "1.0200") return {{"VXT_CONVERSATION", kConversation0200}};
    if (version == "1.0300") {
        return {{"VXT_CONVERSATION", kConversation0300},
                {"VXT_GROUP", kGroup0300},
                {"VXT_MESSAGE", kMessage0300},
                {"VXT_USER", kUser0300}};
    }
    // 1.1000 and 1.2000 also end here, since they change no table. An empty list therefore does
    // not tell an unknown version from one without table changes.
    return {};
}

// Must agree with the last form of each table in ChangedTables: four come from 1.0300, the other
// four from 1.0100. A new form has to be entered in both places.
std::vector<TableForm> CurrentTables() {
    return {{"VXT_CONVERSATION", kConversation0300},
            {"VXT_GROUP", kGroup0300},
            {"VXT_MEMBER", kMember},
            {"VXT_MESSAGE", kMessage0300},
            {"VXT_SESSION", kSession},
            {"VXT_SYNC", kSync},
            {"VXT_USER", kUser0300},
            {"VXT_VERSION", kVersion}};
}

// The values 1, 3, -2 give "1,3,-2". An empty span gives "", and the resulting "IN()" is accepted
// by SQLite and matches no row.
std::string DecimalList(std::span<const int32_t> values) {
    std::string list;
    for (int32_t value : values) {
        if (!list.empty()) list += ',';
        list += std::to_string(value);
    }
    return list;
}

bool TableExists(sqlite3* db, std::string_view name) {
    SqlStatement statement(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?");
    statement.bind(1, name);
    return statement.step();
}

// An index is rebuilt only when its stored text differs. No transaction is opened here, so if the
// second index fails, the first stays done unless the caller holds a transaction.
bool MakeUnreadIndexes(sqlite3* db) {
    constexpr std::string_view kIfNotExists = "IF NOT EXISTS ";
    for (const IndexForm& index : kMessageUnreadIndexes) {
        // SQLite keeps the statement without "IF NOT EXISTS ".
        std::string expected = index.createSql;
        // The rest is compared character for character, so even a changed space in createSql
        // causes a rebuild. Each createSql must contain the phrase, or erase throws on the
        // position find returns.
        expected.erase(expected.find(kIfNotExists), kIfNotExists.size());
        SqlStatement stored(db, "SELECT sql FROM sqlite_master WHERE type='index' AND name=?");
        stored.bind(1, index.name);
        // With no index of that name, step finds no row, nothing is dropped, and the CREATE below
        // makes the index.
        const bool outdated = stored.step() && stored.textAt(0) != expected;
        // Ends the SELECT first, because SQLite refuses to drop an index while a statement on the
        // same connection is still reading.
        stored = SqlStatement();
        // The name is one of ours, not outside text.
        if (outdated && sqlite3_exec(db, (std::string("DROP INDEX ") + index.name).c_str(), nullptr, nullptr,
                                     nullptr) != SQLITE_OK)
            return false;
        if (sqlite3_exec(db, index.createSql, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    }
    return true;
}

std::string ReadVersion(sqlite3* db, bool fromBackTable) {
    const char* table = fromBackTable ? "VXT_VERSION_back" : "VXT_VERSION";
    // Selecting from a missing table would fail to prepare, so a file without the table gets the
    // same "" as one with an empty table.
    if (!TableExists(db, table)) return {};
    SqlStatement statement(db, std::string("SELECT database_version FROM ") + table);
    return statement.step() ? statement.textAt(0) : std::string();
}

sqlite3* OpenFile(const std::string& path, bool create) {
    // The store holds the user's whole history, and SQLite gives its journal files the
    // store's own mode: created owner-only, and a file of an earlier run made so before
    // SQLite opens anything beside it.
    if (create) {
        // The mode given to open counts only for a new file and is narrowed by the umask, so
        // fchmod sets it on an existing file too. The empty file this may leave is a valid empty
        // database to SQLite and passes the probe below.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kPrivateFileMode);
        if (fd >= 0) {
            (void)::fchmod(fd, kPrivateFileMode);
            ::close(fd);
        }
    }
    sqlite3* db = nullptr;
    // Serialised mode per connection: the process-wide setting is never touched, so other
    // connections of the process are not disturbed.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it must still be closed;
        // closing null does nothing.
        sqlite3_close_v2(db);
        return nullptr;
    }
    // SQLite reads the file lazily; a file that is not a database shows up here, before
    // anything could be written to it.
    SqlStatement probe(db, "SELECT count(*) FROM sqlite_master");
    // count(*) yields one row even for an empty schema, so a missing row means that the file could
    // not be read.
    if (!probe.ok() || !probe.step()) {
        // Released before the close, since an unfinished statement would keep the connection alive
        // after sqlite3_close_v2.
        probe = SqlStatement();
        sqlite3_close_v2(db);
        return nullptr;
    }
    probe = SqlStatement();
    // Later statements wait up to 5000 milliseconds for another connection's lock; the probe ran
    // without this wait.
    sqlite3_busy_timeout(db, 5000);
    return db;
}

void CloseFile(sqlite3* db) {
    if (db == nullptr) return;
    // Five tries with four pauses between them, so the calling thread can be held for about four
    // seconds.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // sqlite3_close answers SQLITE_BUSY, and leaves the connection open, while statements on
        // it are not finalised.
        if (sqlite3_close(db) != SQLITE_BUSY) return;
        if (attempt < 4) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    // Still busy: let SQLite close it once its last statement is finalised.
    sqlite3_close_v2(db);
}

}  // namespace Vexaro::StoreSchema
