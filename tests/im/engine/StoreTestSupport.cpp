/*
 * Lays out store folders under the sandbox, builds sample messages and inspects SQLite files
 * through a separate connection. In RawDb, the query helpers all go through Rows, which turns each
 * value into text. SQL that does not compile is recorded as a non-fatal test failure and yields no
 * rows, so the calling test runs on with an empty result.
 */
#include "tests/im/engine/StoreTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/Clock.h"
#include "tests/support/TestEnvironment.h"

namespace storetest {

std::string AppDir(const std::string& app) {
    return kqx::testing::sandboxHome() + "/Documents/" + app;
}

std::string MakeUserDir(const std::string& user, const std::string& app) {
    const std::string dir = AppDir(app) + "/" + user + "/";
    // Succeeds when the folder is already there, so a second call for the same user keeps its
    // files.
    std::filesystem::create_directories(dir);
    return dir;
}

Vexaro::NewMessage ReceivedText(const std::string& uid, int64_t sentTime) {
    return {.targetId = "peer",
            .type = 1,
            .objectName = "VX:TxtMsg",
            .senderId = "peer",
            .content = "{}",
            .received = true,
            .sentStatus = 30,
            .sentTime = sentTime,
            .messageUId = uid};
}

// The ASSERT leaves only this function: after a failure the calling test runs on.
void CapStoreSize(Vexaro::MessageStore& store, bool cap) {
    // SQLite never sets the cap below the file's size: 1 means the size it has.
    ASSERT_TRUE(store.Execute(cap ? "PRAGMA max_page_count=1" : "PRAGMA max_page_count=4294967294"));
}

std::string LargeContent() {
    // 65,536 letters plus 14 characters of JSON exceed even SQLite's largest page size, 65,536
    // bytes.
    return "{\"content\":\"" + std::string(64 * 1024, 'x') + "\"}";
}

int64_t ClockMillis() {
    // The cast drops the fraction: 12.3456 seconds become 12345.
    return static_cast<int64_t>(base::Clock::now() * 1000.0);
}

int64_t (*TestClock())() {
    return &ClockMillis;
}

std::string ReadFile(const std::string& path) {
    // A missing file reads as "", just like an empty one.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

RawDb::RawDb(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path;
    }
    // Another connection may hold a lock on the file; this waits up to five seconds for it instead
    // of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 5000);
    // Fixtures need no durability; syncing every statement only slows the tests.
    sqlite3_exec(db_, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
}

RawDb::~RawDb() {
    sqlite3_close_v2(db_);
}

void RawDb::Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        ADD_FAILURE() << (error != nullptr ? error : "?") << " in: " << sql;
    }
    // SQLite allocates the message, so its own free must release it; null is fine after a success.
    sqlite3_free(error);
}

std::vector<std::vector<std::string>> RawDb::Rows(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db_) << " in: " << sql;
        return rows;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            // Copied at once, because the next step or the finalize invalidates SQLite's pointer.
            row.emplace_back(text != nullptr ? text : "NULL");
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
}

std::string RawDb::Text(const std::string& sql) {
    auto rows = Rows(sql);
    return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

int64_t RawDb::Int(const std::string& sql) {
    // No row gives 0, but a NULL value arrives as "NULL", on which stoll throws. The query can run
    // twice, so pass only one that reads.
    return std::stoll(Text(sql).empty() ? "0" : Text(sql));
}

std::vector<std::string> RawDb::Columns(const std::string& table) {
    std::vector<std::string> names;
    // Column 1 of table_info is the name; an unknown table has no rows and gives an empty list.
    for (auto& row : Rows("PRAGMA table_info(" + table + ")")) names.push_back(row[1]);
    return names;
}

std::vector<std::string> RawDb::Tables() {
    std::vector<std::string> names;
    for (auto& row :
         Rows("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'VXT%' ORDER BY name")) {
        names.push_back(row[0]);
    }
    return names;
}

std::vector<std::string> RawDb::Indexes() {
    std::vector<std::string> names;
    // The prefix also leaves out the sqlite_autoindex entries SQLite makes for UNIQUE constraints.
    for (auto& row :
         Rows("SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'vxt%' ORDER BY name")) {
        names.push_back(row[0]);
    }
    return names;
}

}  // namespace storetest
