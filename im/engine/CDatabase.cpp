/*
 * Opens a user's SQLite store, brings its tables up to a requested version, and finds the user
 * whose store holds a given session. Upgrade walks the version chain and calls UpgradeStep for
 * each link; a step renames the changed tables aside, creates their new forms, copies the rows,
 * writes the version and drops the old tables. The methods share one connection, db_, so
 * UpgradeStores and FindUserBySession replace whatever store was open as they go from user to
 * user.
 */
#include "im/engine/CDatabase.h"

#include <sqlite3.h>

#include <vector>

#include "im/engine/EngineFiles.h"
#include "im/engine/EngineTime.h"
#include "im/engine/SqlStatement.h"
#include "im/engine/StoreSchema.h"

namespace Vexaro {

namespace {

// The rows each step carries from the "_back" tables into the new forms; ?1 is the time
// of the step. OR IGNORE lets a step resumed after an interruption complete a table that
// was partly copied.
std::vector<std::string> CopyStatements(const std::string& version) {
    // This step also renames columns, so source and target lists differ: object_name becomes
    // clazz_name, sender_user_id becomes sender_id, buddy_category becomes category_id and
    // last_sync_time becomes sync_time. Both lists are matched by position and must stay in the
    // same order. Sessions get the fixed category 1.
    if (version == "1.0100") {
        return {
            "INSERT OR IGNORE INTO "
            "VXT_CONVERSATION(target_id,category_id,conversation_title,draft_message,is_top) "
            "SELECT target_id,category_id,conversation_title,draft_message,is_top FROM VXT_CONVERSATION_back",
            "INSERT OR IGNORE INTO "
            "VXT_MESSAGE(id,target_id,category_id,message_direction,read_status,receive_time,"
            "send_time,clazz_name,content,send_status,sender_id,extra_content) SELECT "
            "id,target_id,category_id,"
            "message_direction,read_status,receive_time,send_time,object_name,content,send_status,sender_"
            "user_id,"
            "extra_content FROM VXT_MESSAGE_back",
            "INSERT OR IGNORE INTO VXT_SESSION(target_id,category_id,session_id,session_time) "
            "SELECT target_id,1,session_id,session_time FROM VXT_SESSION_back",
            "INSERT OR IGNORE INTO "
            "VXT_GROUP(group_id,category_id,group_name,member_count,admin_id,member_ids,"
            "create_time) SELECT "
            "group_id,category_id,group_name,member_count,admin_id,member_ids,create_time "
            "FROM VXT_GROUP_back",
            "INSERT OR IGNORE INTO VXT_MEMBER(user_id,group_id) SELECT user_id,group_id FROM VXT_MEMBER_back",
            "INSERT OR IGNORE INTO VXT_SYNC(user_id,sync_time) SELECT user_id,last_sync_time FROM "
            "VXT_SYNC_back",
            "INSERT OR IGNORE INTO "
            "VXT_USER(user_id,user_name,category_id,portrait_url,remark_name,update_time) "
            "SELECT user_id,user_name,buddy_category,portrait_url,remark_name,update_time FROM VXT_USER_back",
        };
    }
    // The old rows are not read for last_time; each copied conversation gets the time of the step
    // instead.
    const std::string conversation =
        "INSERT OR IGNORE INTO "
        "VXT_CONVERSATION(target_id,category_id,conversation_title,draft_message,is_top,"
        "last_time) SELECT target_id,category_id,conversation_title,draft_message,is_top,?1 "
        "FROM VXT_CONVERSATION_back";
    if (version == "1.0200") return {conversation};
    if (version == "1.0300") {
        return {
            conversation,
            "INSERT OR IGNORE INTO "
            "VXT_MESSAGE(id,target_id,category_id,message_direction,read_status,receive_time,"
            "send_time,clazz_name,content,send_status,sender_id,extra_content) SELECT "
            "id,target_id,category_id,"
            "message_direction,read_status,receive_time,send_time,clazz_name,content,send_status,sender_id,"
            "extra_content FROM VXT_MESSAGE_back",
            "INSERT OR IGNORE INTO "
            "VXT_GROUP(group_id,category_id,group_name,member_count,admin_id,member_ids,"
            "create_time) SELECT "
            "group_id,category_id,group_name,member_count,admin_id,member_ids,create_time "
            "FROM VXT_GROUP_back",
            "INSERT OR IGNORE INTO "
            "VXT_USER(user_id,user_name,category_id,portrait_url,remark_name,update_time) "
            "SELECT user_id,user_name,category_id,portrait_url,remark_name,update_time FROM VXT_USER_back",
        };
    }
    // Nothing is copied here: the step empties the session table.
    if (version == "1.1000") return {"DELETE FROM VXT_SESSION"};
    // For other versions there are no rows to carry, and CopyRows succeeds without running a
    // statement.
    return {};
}

bool InChain(const std::string& version) {
    for (const auto& known : StoreSchema::VersionChain()) {
        if (known == version) return true;
    }
    return false;
}

// Integer division drops the milliseconds: 1700000000987 becomes 1700000000000.
int64_t StepTime() {
    return NowMillis() / 1000 * 1000;
}

}  // namespace

CDatabase::~CDatabase() {
    Close();
}

bool CDatabase::Open(const std::string& path) {
    // An object holds one connection at a time, so an earlier one is closed before db_ is
    // overwritten.
    Close();
    path_ = path;
    db_ = StoreSchema::OpenFile(path, false);
    return db_ != nullptr;
}

void CDatabase::Close() {
    StoreSchema::CloseFile(db_);
    // Methods test db_ for null to tell whether a store is open, so it must not keep the closed
    // handle.
    db_ = nullptr;
}

bool CDatabase::Exec(const std::string& sql) {
    return db_ != nullptr && sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string CDatabase::CurrentVersion() {
    return StoreSchema::ReadVersion(db_);
}

void CDatabase::UpgradeStores(const std::string& appDirectory) {
    std::vector<std::string> users;
    if (appDirectory.empty() || !FindUserStoreDirs(appDirectory, users)) return;
    for (const auto& user : users) {
        // A store that fails to open or upgrade does not stop the loop; the remaining users still
        // get their turn.
        if (Open(appDirectory + "/" + user + "/" + StoreSchema::kStoreFileName)) {
            (void)Upgrade(StoreSchema::kCurrentVersion);
        }
        Close();
    }
}

std::string CDatabase::FindUserBySession(const std::string& appDirectory, const std::string& sessionId) {
    std::vector<std::string> users;
    if (appDirectory.empty() || sessionId.empty() || !FindUserStoreDirs(appDirectory, users)) return {};
    for (const auto& user : users) {
        bool found = false;
        if (Open(appDirectory + "/" + user + "/" + StoreSchema::kStoreFileName)) {
            // The query goes out of scope before Close below, so no statement object outlives its
            // connection.
            SqlStatement query(db_, "SELECT 1 FROM VXT_SESSION WHERE session_id=?");
            found = query.bind(1, sessionId).step();
        }
        // Close comes before the return, so a match does not leave that user's store open.
        Close();
        if (found) return user;
    }
    return {};
}

bool CDatabase::Upgrade(const std::string& targetVersion) {
    if (db_ == nullptr) return false;
    std::string version = CurrentVersion();
    if (version == targetVersion) {
        // A store already at the current version runs no step, so its indexes are made here. Their
        // failure does not change the result.
        if (version == StoreSchema::kCurrentVersion) {
            Exec(StoreSchema::kMessageUIdIndexSql);
            (void)StoreSchema::MakeUnreadIndexes(db_);
        }
        return true;
    }
    // An upgrade interrupted before the version table was recreated keeps its version in
    // the "_back" table.
    if (version.empty() && StoreSchema::TableExists(db_, "VXT_VERSION_back")) {
        version = StoreSchema::ReadVersion(db_, true);
    }
    // With no version under either name, the store is taken to precede the chain and gets the
    // "1.0100" step first.
    if (version.empty()) {
        if (!UpgradeStep("1.0100")) return false;
        version = CurrentVersion();
    }
    const auto& chain = StoreSchema::VersionChain();
    // One pass is enough because each step moves the store to the next entry. With a chain A, B,
    // C, a store at A and target C, i = 0 leads to B and i = 1 to C, which ends the loop. A
    // version that the chain does not hold matches no entry, so no step runs and the result is
    // false.
    for (size_t i = 0; i + 1 < chain.size() && version != targetVersion; ++i) {
        if (version != chain[i]) continue;
        if (!UpgradeStep(chain[i + 1])) return false;
        // The version is read back from the file, so the walk goes on from what the step really
        // stored.
        version = CurrentVersion();
    }
    return version == targetVersion;
}

bool CDatabase::UpgradeStep(const std::string& version) {
    if (db_ == nullptr || !InChain(version)) return false;
    // The whole step is one transaction: a kill or a failure part-way leaves the file as
    // it was before the step, never a table in a form that its version does not name.
    SqlTransaction transaction(db_);
    if (!transaction.active()) return false;
    for (const auto& table : StoreSchema::ChangedTables(version)) {
        const std::string back = table.name + "_back";
        // An existing "_back" table means the rename was done earlier and the old rows are already
        // there; a second rename to that name would fail.
        const bool resumed = StoreSchema::TableExists(db_, back);
        const bool isVersionTable = table.name == "VXT_VERSION";
        // The step to "1.0100" starts from a store without a version table, so there is none to
        // rename.
        if (!resumed && !(version == "1.0100" && isVersionTable)) {
            if (!Exec("ALTER TABLE " + table.name + " RENAME TO " + back)) return false;
        }
        // A failed create is accepted for a resumed table, whose new form may already exist, and
        // for the version table, which WriteVersion creates if needed.
        if (!Exec(table.createSql) && !resumed && !isVersionTable) return false;
    }
    // The order matters: the rows must be copied before the "_back" tables that hold them are
    // dropped.
    if (!CopyRows(version)) return false;
    if (!WriteVersion(version)) return false;
    if (!DropBackTables()) return false;
    // SQLite keeps indexes attached to a renamed table, and their names are unique in the
    // database. Making them after the drop means those of the old tables no longer hold the names.
    if (version == StoreSchema::kCurrentVersion) {
        if (!Exec(StoreSchema::kMessageIndexSql) || !Exec(StoreSchema::kMessageUIdIndexSql) ||
            !StoreSchema::MakeUnreadIndexes(db_)) {
            return false;
        }
    }
    return transaction.commit();
}

bool CDatabase::CopyRows(const std::string& version) {
    // The time is taken once, so all rows stamped in this step carry the same value.
    const int64_t now = StepTime();
    for (const auto& sql : CopyStatements(version)) {
        SqlStatement statement(db_, sql);
        // SQLite rejects a bind to a parameter that the statement does not have, so statements
        // without ?1 are skipped.
        if (sql.find("?1") != std::string::npos) statement.bind(1, now);
        // A copy that fails must not be followed by dropping the rows it did not carry.
        if (!statement.run()) return false;
    }
    return true;
}

bool CDatabase::WriteVersion(const std::string& version) {
    // The version table may still stand under its "_back" name after an interrupted
    // upgrade; the new version must land in a table of its own name.
    if (!Exec("CREATE TABLE IF NOT EXISTS VXT_VERSION (database_version VARCHAR (64) PRIMARY KEY NOT NULL, "
              "sdk_version VARCHAR(32) NOT NULL, create_time INTEGER)")) {
        return false;
    }
    // Clearing first leaves the new version as the only row; the primary key alone would let an
    // older version stay beside it.
    if (!Exec("DELETE FROM VXT_VERSION")) return false;
    SqlStatement insert(db_,
                        "INSERT INTO VXT_VERSION(database_version,sdk_version,create_time) VALUES(?,?,?)");
    return insert.bind(1, version).bind(2, StoreSchema::kSdkVersion).bind(3, StepTime()).run();
}

bool CDatabase::DropBackTables() {
    std::vector<std::string> names;
    {
        // The underscore is a wildcard in LIKE, hence the escapes: VXT_USER_back matches, while
        // VXT1USERSback would match only without them. Leftovers of an earlier interrupted step
        // are found as well. The inner block ends the query before the drops, since SQLite refuses
        // to drop a table while a read is still active.
        SqlStatement query(db_,
                           "SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'VXT\\_%\\_back' "
                           "ESCAPE '\\'");
        while (query.step()) names.push_back(query.textAt(0));
    }
    // Each name is a copy, edited by doubling its quotes: a"b becomes a""b. The search resumes two
    // places on, past both quotes, or it would find the same one again without end.
    for (auto name : names) {
        // The names come from the file: quote them as identifiers.
        for (size_t at = name.find('"'); at != std::string::npos; at = name.find('"', at + 2))
            name.insert(at, 1, '"');
        if (!Exec("DROP TABLE \"" + name + "\"")) return false;
    }
    return true;
}

}  // namespace Vexaro
