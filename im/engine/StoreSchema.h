#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace Vexaro {

// The forms of the message store's tables in every schema version the engine still reads,
// and the few connection-level steps that the live store and the migration share.
namespace StoreSchema {

inline constexpr const char* kCurrentVersion = "1.2000";
inline constexpr const char* kSdkVersion = "2000";
inline constexpr const char* kStoreFileName = "storage";

// The versions in upgrade order; a file without a version row is older than all of them.
const std::vector<std::string>& VersionChain();

struct TableForm {
    std::string name;
    std::string createSql;
};

// The tables whose form changes at version (all eight at "1.0100"), in the lexical order
// of their names, each with its CREATE statement in that version's form. Empty for a
// version outside the chain.
std::vector<TableForm> ChangedTables(std::string_view version);

// Every table in its current form, in the lexical order of their names.
std::vector<TableForm> CurrentTables();

// The conversation-history index of the current form.
inline constexpr const char* kMessageIndexSql =
    "CREATE INDEX IF NOT EXISTS vxt_mi ON VXT_MESSAGE (target_id, category_id, send_time)";
// Every received message is checked for an earlier copy by its UID.
inline constexpr const char* kMessageUIdIndexSql =
    "CREATE INDEX IF NOT EXISTS vxt_muid ON VXT_MESSAGE (extra_column5)";
// Marking a conversation read and counting unread messages touch only the unread ones,
// found through these: the counted ones by their flag, the unseen ones (counted or not) by
// their read status. Each holds only the messages it finds (a partial index), so that a
// long read history is never walked and an own message, stored read, costs no entry.
struct IndexForm {
    const char* name;
    const char* createSql;
};
inline constexpr IndexForm kMessageUnreadIndexes[] = {
    {"vxt_munread",
     "CREATE INDEX IF NOT EXISTS vxt_munread ON VXT_MESSAGE (target_id, category_id, extra_column1) "
     "WHERE extra_column1=0"},
    {"vxt_mread",
     "CREATE INDEX IF NOT EXISTS vxt_mread ON VXT_MESSAGE (target_id, category_id, read_status) "
     "WHERE read_status=0"},
};

// Makes the unread indexes, replacing one of the same name in an earlier form (over every
// message). False when a statement failed.
bool MakeUnreadIndexes(sqlite3* db);

// The statements on the unread state, each served by an unread index (written with the
// literal 0 of the indexes' conditions, which is what lets SQLite use them).
// Marking a conversation read runs the first, then the second. The first takes the counted
// messages and makes the unseen ones among them seen in the same row write (most unread
// messages are both), so that each row is rewritten once; the second takes the unseen
// messages left, those never counted. Other read statuses (a listened voice message) stay.
inline constexpr const char* kClearCountedUnreadSql =
    "UPDATE VXT_MESSAGE SET extra_column1=1, read_status=CASE read_status WHEN 0 THEN 1 ELSE read_status END "
    "WHERE target_id=? AND category_id=? AND extra_column1=0";
inline constexpr const char* kClearReadStatusSql =
    "UPDATE VXT_MESSAGE SET read_status=1 WHERE target_id=? AND category_id=? AND read_status=0";
inline constexpr const char* kCountUnreadSql =
    "SELECT COUNT(*) FROM VXT_MESSAGE WHERE target_id=? AND category_id=? AND extra_column1=0";
inline constexpr const char* kTotalUnreadSql =
    "SELECT COUNT(*) FROM VXT_MESSAGE WHERE extra_column1=0 AND category_id != 5";
// Followed by the types (DecimalList) and ")".
inline constexpr const char* kUnreadByTypesSqlHead =
    "SELECT COUNT(*) FROM VXT_MESSAGE WHERE extra_column1=0 AND category_id IN(";

// Numbers written in decimal and separated by ","; being numbers only, such a list may
// stand in SQL text.
std::string DecimalList(std::span<const int32_t> values);

// Whether a table of that name exists; false also when the file cannot be read.
bool TableExists(sqlite3* db, std::string_view name);

// The version row of the file, or of VXT_VERSION_back when fromBackTable; "" when there is
// none.
std::string ReadVersion(sqlite3* db, bool fromBackTable = false);

// Opens path (created when missing and create is set) as one connection in serialised mode and proves that
// it is an SQLite database by reading its schema. With create set, the file is the owner's
// alone (mode 0600) before SQLite opens it. Returns null, leaving the file's content as it
// was, when the file cannot be opened or is not a database.
sqlite3* OpenFile(const std::string& path, bool create);

// Closes a connection, retrying a busy close once a second at most four more times.
void CloseFile(sqlite3* db);

}  // namespace StoreSchema

}  // namespace Vexaro
