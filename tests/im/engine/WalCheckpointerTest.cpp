// The log of a WAL file is copied into the file by the checkpointer's thread while the writer
// goes on, and under a steady stream of commits it never grows past the writer's limit by
// more than a commit: the writer then checkpoints it itself and starts it again.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "im/engine/WalCheckpointer.h"
#include "tests/im/engine/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

using Vexaro::WalCheckpointer;

namespace {

namespace fs = std::filesystem;

constexpr uintmax_t kPageSize = 4096;
constexpr uintmax_t kFrameSize = 24 + kPageSize;  // a frame of the log: its header and a page

// A WAL file with the store's journal settings and one table whose rows each fill most of a
// page, and its writer connection.
class WalCheckpointerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = storetest::MakeUserDir("me") + "log.sqlite";
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                  nullptr),
                  SQLITE_OK);
        ASSERT_EQ(Exec("PRAGMA page_size=4096; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                       "CREATE TABLE t(n INTEGER PRIMARY KEY, body BLOB)"),
                  SQLITE_OK);
    }
    void TearDown() override { sqlite3_close(db); }

    int Exec(const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }
    // Commits count rows, one transaction each (each writes a page of the table, and more).
    void CommitRows(int count) {
        for (int n = 0; n < count; ++n) ASSERT_EQ(Exec("INSERT INTO t(body) VALUES(randomblob(3000))"), SQLITE_OK) << n;
    }
    uintmax_t FileSize(const std::string& suffix = "") { return fs::file_size(path + suffix); }

    std::string path;
    sqlite3* db = nullptr;
};

TEST_F(WalCheckpointerTest, TheThreadCopiesTheLogIntoTheFileWhileTheWriterGoesOn) {
    WalCheckpointer checkpointer(db, path);
    const uintmax_t before = FileSize();
    // More frames than the thread waits for, fewer than the writer's limit.
    CommitRows(WalCheckpointer::kThreadPages + 100);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return checkpointer.ThreadCheckpoints() > 0; }));
    EXPECT_EQ(checkpointer.WriterCheckpoints(), 0u);
    // The copied pages are in the file itself: the frames the thread waited for hold a new
    // page of the table for every commit (and the file's first page, changed by each).
    EXPECT_GE(FileSize(), before + WalCheckpointer::kThreadPages / 2 * kPageSize);
}

TEST_F(WalCheckpointerTest, UnderASteadyStreamTheLogStopsAtTheWritersLimitAndStartsAgain) {
    constexpr int kRows = 6 * WalCheckpointer::kWriterPages;
    {
        WalCheckpointer checkpointer(db, path);
        CommitRows(kRows);
        EXPECT_GT(checkpointer.WriterCheckpoints(), 0u);
        // The log's file only grows when frames are written past its end: its size is the
        // longest the log has been. A few commits of slack: one that began while the thread
        // was reading could not start the log again.
        EXPECT_LE(FileSize("-wal"), 32 + (WalCheckpointer::kWriterPages + 64) * kFrameSize);
    }  // stopped with the writes just ended, a checkpoint perhaps under way
    storetest::RawDb raw(path);
    EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM t"), kRows);
}

}  // namespace
