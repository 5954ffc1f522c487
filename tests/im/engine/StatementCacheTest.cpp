// The store's cache of prepared statements: a statement given back is handed out again for
// its text, reset and without its bindings; one taken while the first is out is a fresh one,
// finalised when it comes back to a full slot; clearing finalises every idle statement, so
// that the connection closes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "im/engine/SqlStatement.h"
#include "tests/im/engine/StoreTestSupport.h"

namespace {

using Vexaro::SqlStatement;
using Vexaro::StatementCache;

class StatementCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string path = storetest::MakeUserDir("me") + "cache.sqlite";
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(n INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
        cache.attach(db);
    }
    void TearDown() override {
        cache.clear();
        EXPECT_EQ(sqlite3_close(db), SQLITE_OK) << "every statement finalised";
    }

    // How many statements the connection has prepared and not finalised.
    int OpenStatements() const {
        int count = 0;
        for (sqlite3_stmt* stmt = sqlite3_next_stmt(db, nullptr); stmt != nullptr; stmt = sqlite3_next_stmt(db, stmt))
            ++count;
        return count;
    }

    sqlite3* db = nullptr;
    StatementCache cache;
};

constexpr const char* kInsert = "INSERT INTO t(n) VALUES(?)";
constexpr const char* kCount = "SELECT COUNT(*), COUNT(n) FROM t";

TEST_F(StatementCacheTest, AGivenBackStatementComesAgainResetAndUnbound) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        {
            auto insert = cache.take(kInsert);
            ASSERT_TRUE(insert.ok());
            if (round == 0) insert.bind(1, 7);  // later rounds insert what the cache left bound: nothing
            EXPECT_TRUE(insert.run());
        }
        auto count = cache.take(kCount);
        ASSERT_TRUE(count.step());
        EXPECT_EQ(count.intAt(0), round + 1);
        EXPECT_EQ(count.intAt(1), 1) << "only the first round's value was bound";
        EXPECT_EQ(OpenStatements(), 2);
    }
}

TEST_F(StatementCacheTest, ASecondOfOneTextWhileTheFirstIsOutIsFreshAndFinalisedOnReturn) {
    {
        auto first = cache.take(kCount);
        auto second = cache.take(kCount);
        ASSERT_TRUE(first.ok() && second.ok());
        ASSERT_TRUE(first.step()) << "the first stays usable while the second runs";
        ASSERT_TRUE(second.step());
        EXPECT_EQ(OpenStatements(), 2);
    }
    EXPECT_EQ(OpenStatements(), 1) << "one kept for the text, the other finalised";
    {
        auto again = cache.take(kCount);
        EXPECT_TRUE(again.step());
        EXPECT_EQ(OpenStatements(), 1) << "the kept one is handed out again";
    }
    cache.clear();
    EXPECT_EQ(OpenStatements(), 0);
}

}  // namespace
