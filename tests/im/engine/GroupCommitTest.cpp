// Group commit on one connection: a lone write commits at once; writes that arrive while a
// transaction runs join it, or share the next one once its COMMIT is under way; a failing
// write takes back only its own changes; a failed commit fails every write it held; each
// caller finds its write committed, seen from another connection, when it returns; a
// sharing write that finds others at work waits a moment for the next writer's transaction.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "im/engine/GroupCommit.h"
#include "im/engine/SqlStatement.h"
#include "tests/im/engine/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

using storetest::RawDb;
using Vexaro::GroupCommit;

namespace {

// A WAL file with one table, its own connection and lock, as the store has them.
class GroupCommitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = storetest::MakeUserDir("me") + "writes.sqlite";
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"
                               "CREATE TABLE parent(id INTEGER PRIMARY KEY);"
                               "CREATE TABLE t(n INTEGER, parent INTEGER REFERENCES parent(id) "
                               "DEFERRABLE INITIALLY DEFERRED)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        statements.attach(db);
    }
    void TearDown() override {
        joinAll();
        statements.clear();
        EXPECT_EQ(sqlite3_close(db), SQLITE_OK) << "no statement of the group's left open";
    }

    // Inserts n under the connection lock, as a write run by the group holds it.
    bool Insert(int n, const char* parent = "NULL") {
        const std::string sql =
            "INSERT INTO t(n,parent) VALUES(" + std::to_string(n) + "," + std::string(parent) + ")";
        return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // Starts a thread whose write inserts n and reports whether Run succeeded.
    void StartWriter(int n, std::atomic<int>& result) {
        threads.emplace_back([this, n, &result] { result = group.Run([&] { return Insert(n); }) ? 1 : 0; });
    }

    // Waits on a writer's thread, which cannot run the main loop, until n writes wait;
    // gives up after the usual limit, so that a fault fails the test instead of hanging it.
    bool SpinUntilWaiting(size_t n) {
        const auto limit = std::chrono::steady_clock::now() +
                           std::chrono::duration<double>(kqx::testing::kCrossThreadLimit);
        while (group.Waiting() < n) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::yield();
        }
        return true;
    }

    // Runs a first write that holds its transaction open, before its COMMIT, until
    // `followers` more writes wait: they all join its transaction.
    void RunLeaderUntilWaiting(size_t followers, std::atomic<int>& result) {
        threads.emplace_back([this, followers, &result] {
            result = group.Run([&] {
                leaderInside = true;
                // The connection lock is held here: the writers behind this one can only
                // wait in line.
                return SpinUntilWaiting(followers) && Insert(0);
            }) ? 1 : 0;
        });
        ASSERT_TRUE(kqx::testing::waitFor([&] { return leaderInside.load(); }));
    }

    // Runs a first write whose COMMIT, once under way, waits until `followers` more writes
    // wait: they come too late for its transaction and go into the next one.
    void RunLeaderCommittingUntilWaiting(size_t followers, std::atomic<int>& result) {
        commitFollowers = followers;
        sqlite3_commit_hook(
            db,
            [](void* self) {
                auto* test = static_cast<GroupCommitTest*>(self);
                if (!test->leaderInside.exchange(true)) (void)test->SpinUntilWaiting(test->commitFollowers);
                return 0;
            },
            this);
        threads.emplace_back([this, &result] { result = group.Run([&] { return Insert(0); }) ? 1 : 0; });
        ASSERT_TRUE(kqx::testing::waitFor([&] { return leaderInside.load(); }));
    }

    void joinAll() {
        for (auto& thread : threads) thread.join();
        threads.clear();
    }

    int64_t CountFromOutside(const std::string& where = "1") {
        RawDb raw(path);
        return raw.Int("SELECT COUNT(*) FROM t WHERE " + where);
    }

    std::string path;
    sqlite3* db = nullptr;
    std::recursive_mutex lock;
    Vexaro::StatementCache statements;
    GroupCommit group{lock, db, statements};
    std::atomic<bool> leaderInside{false};
    size_t commitFollowers = 0;
    std::vector<std::thread> threads;
};

TEST_F(GroupCommitTest, ALoneWriteCommitsAtOnceInATransactionOfItsOwn) {
    for (int n = 1; n <= 3; ++n) {
        // On this thread: a write that waited for company would never return.
        EXPECT_TRUE(group.Run([&] { return Insert(n); }));
        EXPECT_EQ(group.Commits(), static_cast<uint64_t>(n));
        EXPECT_EQ(CountFromOutside("n=" + std::to_string(n)), 1) << "committed when Run returned";
    }
    EXPECT_EQ(group.Waiting(), 0u);
}

struct ArrivalCase {
    const char* when;
    bool duringCommit;  // else while the first write runs
    uint64_t commits;
};

TEST_F(GroupCommitTest, WritesArrivingWhileATransactionRunsShareOneCommit) {
    for (const ArrivalCase& arrival : {ArrivalCase{"before its COMMIT: they join it", false, 1},
                                       ArrivalCase{"during its COMMIT: one more for all of them", true, 2}}) {
        SCOPED_TRACE(arrival.when);
        constexpr int kFollowers = 12;
        ASSERT_EQ(sqlite3_exec(db, "DELETE FROM t", nullptr, nullptr, nullptr), SQLITE_OK);
        const uint64_t before = group.Commits();
        leaderInside = false;
        std::atomic<int> leaderResult{-1};
        std::vector<std::atomic<int>> results(kFollowers);
        for (auto& result : results) result = -1;

        if (arrival.duringCommit)
            RunLeaderCommittingUntilWaiting(kFollowers, leaderResult);
        else
            RunLeaderUntilWaiting(kFollowers, leaderResult);
        for (int n = 0; n < kFollowers; ++n) StartWriter(n + 1, results[static_cast<size_t>(n)]);
        joinAll();
        sqlite3_commit_hook(db, nullptr, nullptr);

        EXPECT_EQ(leaderResult.load(), 1);
        for (auto& result : results) EXPECT_EQ(result.load(), 1);
        EXPECT_EQ(group.Commits() - before, arrival.commits);
        EXPECT_EQ(CountFromOutside(), kFollowers + 1);
    }
}

TEST_F(GroupCommitTest, AFailingWriteTakesBackOnlyItsOwnChanges) {
    std::atomic<int> leaderResult{-1}, before{-1}, failing{-1}, after{-1};
    RunLeaderUntilWaiting(3, leaderResult);
    StartWriter(1, before);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return group.Waiting() == 1; }));
    threads.emplace_back([&] {
        // Writes a row, then fails: the row must not stay.
        failing = group.Run([&] { return Insert(2) && false; }) ? 1 : 0;
    });
    ASSERT_TRUE(kqx::testing::waitFor([&] { return group.Waiting() == 2; }));
    StartWriter(3, after);
    joinAll();

    EXPECT_EQ(leaderResult.load(), 1);
    EXPECT_EQ(before.load(), 1);
    EXPECT_EQ(failing.load(), 0);
    EXPECT_EQ(after.load(), 1);
    EXPECT_EQ(group.Commits(), 1u);
    EXPECT_EQ(CountFromOutside("n IN (0,1,3)"), 3);
    EXPECT_EQ(CountFromOutside("n=2"), 0);
}

// The first write of a transaction runs without a savepoint of its own: when it fails, the
// transaction goes with its changes, and the writes waiting behind it still commit together.
TEST_F(GroupCommitTest, AFailingFirstWriteTakesBackItsChangesAndTheWritesBehindItCommit) {
    std::atomic<int> leaderResult{-1}, second{-1}, third{-1};
    threads.emplace_back([&] {
        leaderResult = group.Run([&] {
            leaderInside = true;
            return Insert(0) && SpinUntilWaiting(2) && false;
        }) ? 1 : 0;
    });
    ASSERT_TRUE(kqx::testing::waitFor([&] { return leaderInside.load(); }));
    StartWriter(1, second);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return group.Waiting() == 1; }));
    StartWriter(2, third);
    joinAll();

    EXPECT_EQ(leaderResult.load(), 0);
    EXPECT_EQ(second.load(), 1);
    EXPECT_EQ(third.load(), 1);
    EXPECT_EQ(group.Commits(), 1u);
    EXPECT_EQ(CountFromOutside("n=0"), 0);
    EXPECT_EQ(CountFromOutside("n IN (1,2)"), 2);
}

// A deferred key is checked only at COMMIT: one write that breaks it fails the whole
// transaction, and every write in it learns so; the group goes on with the next ones.
TEST_F(GroupCommitTest, ACommitThatFailsFailsEveryWriteItHeld) {
    std::atomic<int> leaderResult{-1}, good{-1}, breaking{-1};
    RunLeaderCommittingUntilWaiting(2, leaderResult);
    StartWriter(1, good);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return group.Waiting() == 1; }));
    threads.emplace_back([&] { breaking = group.Run([&] { return Insert(2, "99"); }) ? 1 : 0; });
    joinAll();
    sqlite3_commit_hook(db, nullptr, nullptr);

    EXPECT_EQ(leaderResult.load(), 1);
    EXPECT_EQ(good.load(), 0);
    EXPECT_EQ(breaking.load(), 0);
    EXPECT_EQ(group.Commits(), 1u);
    EXPECT_EQ(CountFromOutside(), 1) << "only the first write's row";

    EXPECT_TRUE(group.Run([&] { return Insert(4); }));
    EXPECT_EQ(CountFromOutside("n=4"), 1);
}

// A sharing write (the engine's send results) that arrives during another writer's COMMIT
// waits, once that ends, for the next write of the other writer, and commits with it.
TEST_F(GroupCommitTest, ASharingWriteThatFindsAnotherWriterAtWorkGoesIntoItsNextTransaction) {
    group.SetShareWait(std::chrono::minutes(1));  // nothing here waits that long unless it is broken
    std::atomic<int> leaderResult{-1}, sharing{-1}, next{-1};
    RunLeaderCommittingUntilWaiting(1, leaderResult);
    threads.emplace_back([&] { sharing = group.RunSharing([&] { return Insert(1); }) ? 1 : 0; });
    ASSERT_TRUE(kqx::testing::waitFor([&] { return leaderResult.load() != -1; }));
    sqlite3_commit_hook(db, nullptr, nullptr);
    EXPECT_EQ(group.Waiting(), 1u) << "the sharing write waits for company";
    StartWriter(2, next);
    joinAll();

    EXPECT_EQ(leaderResult.load(), 1);
    EXPECT_EQ(sharing.load(), 1);
    EXPECT_EQ(next.load(), 1);
    EXPECT_EQ(group.Commits(), 2u);
    EXPECT_EQ(CountFromOutside(), 3);
}

// Alone, or behind other sharing writes only (the connection thread's results of one read
// after another's), a sharing write commits at once; when the other writer does not write
// again within the share wait, it commits on its own. The first share wait is longer than
// the machine has been up: a first write that took the steady clock's epoch (the boot) for
// the end of an earlier writer would wait it out, on a machine started minutes ago as on one
// up for weeks.
TEST_F(GroupCommitTest, ASharingWriteWithoutCompanyCommitsOnItsOwn) {
    using namespace std::chrono;
    group.SetShareWait(duration_cast<microseconds>(steady_clock::now().time_since_epoch()) + minutes(10));
    std::atomic<int> alone{-1};
    threads.emplace_back([&] { alone = group.RunSharing([&] { return Insert(1); }) ? 1 : 0; });
    const bool atOnce = kqx::testing::waitFor([&] { return alone.load() != -1; });
    // A write that does not share takes a waiting one into its transaction: the thread ends
    // even when the first write waited.
    if (!atOnce) (void)group.Run([&] { return Insert(9); });
    joinAll();
    ASSERT_TRUE(atOnce) << "alone: at once";
    EXPECT_EQ(alone.load(), 1);
    EXPECT_EQ(group.Commits(), 1u);

    group.SetShareWait(minutes(10));  // past the test's wait limit
    std::atomic<int> again{-1};
    threads.emplace_back([&] { again = group.RunSharing([&] { return Insert(1); }) ? 1 : 0; });
    EXPECT_TRUE(kqx::testing::waitFor([&] { return again.load() != -1; })) << "behind a sharing write: at once";
    joinAll();
    EXPECT_EQ(group.Commits(), 2u);

    group.SetShareWait(std::chrono::milliseconds(1));
    std::atomic<int> leaderResult{-1}, sharing{-1};
    RunLeaderCommittingUntilWaiting(1, leaderResult);
    threads.emplace_back([&] { sharing = group.RunSharing([&] { return Insert(2); }) ? 1 : 0; });
    joinAll();
    sqlite3_commit_hook(db, nullptr, nullptr);
    EXPECT_EQ(leaderResult.load(), 1);
    EXPECT_EQ(sharing.load(), 1);
    EXPECT_EQ(group.Commits(), 4u);
    EXPECT_EQ(CountFromOutside(), 4);
}

TEST_F(GroupCommitTest, WithoutAConnectionTheWriteRunsAndFails) {
    sqlite3* const open = db;
    db = nullptr;
    bool ran = false;
    EXPECT_FALSE(group.Run([&] {
        ran = true;
        return true;
    }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(group.Commits(), 0u);
    db = open;
}

// Many threads, each checking at once from a connection of its own that what it wrote is
// committed.
TEST_F(GroupCommitTest, EveryWriterFindsItsRowCommittedWhenItReturns) {
    constexpr int kThreads = 8;
    constexpr int kWrites = 150;
    std::atomic<int> missing{0}, failed{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            RawDb raw(path);
            for (int i = 0; i < kWrites; ++i) {
                const int n = t * kWrites + i + 1;
                if (!group.Run([&] { return Insert(n); })) ++failed;
                if (raw.Int("SELECT COUNT(*) FROM t WHERE n=" + std::to_string(n)) != 1) ++missing;
            }
        });
    }
    joinAll();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(missing.load(), 0);
    EXPECT_EQ(CountFromOutside(), kThreads * kWrites);
    EXPECT_LE(group.Commits(), static_cast<uint64_t>(kThreads * kWrites));
}

}  // namespace
