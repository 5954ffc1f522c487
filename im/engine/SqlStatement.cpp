/*
 * Wraps SQLite statements and transactions so that leaving a scope cleans up. StatementCache::take
 * hands out an idle statement or prepares one; the caller binds and steps it, and its destructor
 * passes it through release back to the cache. The cache must therefore outlive the statements
 * taken from it. SqlTransaction works on the connection alone and leaves the outcome to the
 * outermost transaction.
 */
#include "im/engine/SqlStatement.h"

#include <sqlite3.h>

#include <utility>

namespace Vexaro {

SqlStatement::SqlStatement(sqlite3* db, std::string_view sql) {
    if (db == nullptr) return;
    // The length is passed because a view need not end in a zero.
    status_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (status_ != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    } else if (stmt_ == nullptr) {
        status_ = -1;  // the text held no statement
    }
}

SqlStatement::~SqlStatement() {
    release();
}

// The source is left empty with status -1, so only one object ever gives the statement back.
SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)),
      cache_(std::exchange(other.cache_, nullptr)),
      status_(std::exchange(other.status_, -1)),
      lastResult_(other.lastResult_) {}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept {
    if (this != &other) {
        release();
        stmt_ = std::exchange(other.stmt_, nullptr);
        cache_ = std::exchange(other.cache_, nullptr);
        status_ = std::exchange(other.status_, -1);
        lastResult_ = other.lastResult_;
    }
    return *this;
}

void SqlStatement::release() {
    if (stmt_ == nullptr) return;
    if (cache_ != nullptr) {
        cache_->giveBack(stmt_);
    } else {
        sqlite3_finalize(stmt_);
    }
    stmt_ = nullptr;
    cache_ = nullptr;
}

SqlStatement& SqlStatement::bind(int index, int64_t value) {
    if (stmt_ != nullptr) sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the text, so the view may end right after the call.
SqlStatement& SqlStatement::bind(int index, std::string_view text) {
    if (stmt_ != nullptr) {
        // A view of nothing still binds "", not NULL.
        sqlite3_bind_text64(stmt_, index, text.data() != nullptr ? text.data() : "", text.size(),
                            SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    return *this;
}

SqlStatement& SqlStatement::bind(int index, const char* text) {
    if (text == nullptr) return bindNull(index);
    return bind(index, std::string_view(text));
}

SqlStatement& SqlStatement::bindNull(int index) {
    if (stmt_ != nullptr) sqlite3_bind_null(stmt_, index);
    return *this;
}

bool SqlStatement::step() {
    if (stmt_ == nullptr) return false;
    lastResult_ = sqlite3_step(stmt_);
    return lastResult_ == SQLITE_ROW;
}

// Rows are stepped over, not returned, so a statement that yields some still runs to its end.
bool SqlStatement::run() {
    if (stmt_ == nullptr) return false;
    do {
        lastResult_ = sqlite3_step(stmt_);
    } while (lastResult_ == SQLITE_ROW);
    return lastResult_ == SQLITE_DONE;
}

// sqlite3_reset alone keeps the old bindings; once cleared, a parameter not bound again reads as
// NULL.
void SqlStatement::reset() {
    if (stmt_ == nullptr) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int64_t SqlStatement::int64At(int column) const {
    return stmt_ != nullptr ? sqlite3_column_int64(stmt_, column) : 0;
}

int SqlStatement::intAt(int column) const {
    return stmt_ != nullptr ? sqlite3_column_int(stmt_, column) : 0;
}

std::string SqlStatement::textAt(int column) const {
    if (stmt_ == nullptr) return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (text == nullptr) return {};
    // The size is asked for after the text, since sqlite3_column_text may convert the value and
    // change its length. Using it keeps zero bytes inside the text.
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

bool SqlStatement::isNullAt(int column) const {
    return stmt_ == nullptr || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

// Idle statements belong to the old connection, so they go first. After attaching null, take
// returns statements with status -1.
void StatementCache::attach(sqlite3* db) {
    clear();
    db_ = db;
}

SqlStatement StatementCache::take(std::string_view sql) {
    auto found = idle_.find(sql);
    if (found != idle_.end() && found->second != nullptr) {
        SqlStatement statement;
        // The slot stays, holding null, which marks the statement as out. One that failed to
        // prepare gets no cache and never comes back here.
        statement.stmt_ = std::exchange(found->second, nullptr);
        statement.status_ = 0;
        statement.cache_ = this;
        return statement;
    }
    SqlStatement statement(db_, sql);
    if (statement.ok()) statement.cache_ = this;
    return statement;
}

// The reset matters even for an idle statement: a query left halfway would keep its read
// transaction open.
void StatementCache::giveBack(sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    const std::string_view sql = sqlite3_sql(stmt);
    auto found = idle_.find(sql);
    if (found == idle_.end()) {
        idle_.emplace(sql, stmt);
    } else if (found->second == nullptr) {
        found->second = stmt;
    } else {
        sqlite3_finalize(stmt);  // a second one of the same text, taken while the first was out
    }
}

void StatementCache::clear() {
    for (auto& [sql, stmt] : idle_) sqlite3_finalize(stmt);  // null for one that is out: a no-op
    idle_.clear();
}

SqlTransaction::SqlTransaction(sqlite3* db, bool write) : db_(db) {
    if (db_ == nullptr) return;
    // Autocommit is off while a transaction is open. This one then counts as active but not as
    // owner, so it neither commits nor rolls back.
    if (sqlite3_get_autocommit(db_) == 0) {
        active_ = true;
        return;
    }
    // IMMEDIATE takes the write lock at once, so that no other connection can slip a
    // write between this transaction's reads and its writes.
    owner_ = active_ =
        sqlite3_exec(db_, write ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqlTransaction::~SqlTransaction() {
    if (owner_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Nested, it reports true although nothing is on disk yet: the outer transaction can still roll
// the work back. Ownership is dropped first so that the destructor does not roll back again. A
// COMMIT that fails, for example on a busy file, can leave the transaction open, hence the
// ROLLBACK.
bool SqlTransaction::commit() {
    if (!active_) return false;
    if (!owner_) return true;
    owner_ = false;
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

}  // namespace Vexaro
