#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace Vexaro {

class StatementCache;

// One prepared SQLite statement. Every value from outside is bound, never spliced into
// the text. A statement taken from a StatementCache goes back to it (reset, bindings
// cleared) when destroyed; any other statement is finalised. The connection must outlive
// the statement.
class SqlStatement {
  public:
    SqlStatement() = default;
    // Prepares sql on db; status() tells whether it worked (-1 without a connection).
    SqlStatement(sqlite3* db, std::string_view sql);
    ~SqlStatement();
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&& other) noexcept;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // 0 when the statement is ready, the SQLite result code or -1 otherwise.
    [[nodiscard]] int status() const { return status_; }
    [[nodiscard]] bool ok() const { return status_ == 0 && stmt_ != nullptr; }

    // Parameters count from 1, as in SQLite.
    SqlStatement& bind(int index, int64_t value);
    SqlStatement& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
    SqlStatement& bind(int index, std::string_view text);
    SqlStatement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    SqlStatement& bind(int index, const char* text);  // null binds SQL NULL
    SqlStatement& bindNull(int index);

    // Moves to the next row: true while there is one.
    [[nodiscard]] bool step();
    // Runs the statement to its end: true when SQLite reports it done.
    [[nodiscard]] bool run();
    // Makes the statement ready to run again with new bindings.
    void reset();
    // The SQLite result code of the last step.
    [[nodiscard]] int lastResult() const { return lastResult_; }

    [[nodiscard]] int64_t int64At(int column) const;
    [[nodiscard]] int intAt(int column) const;
    // NULL reads as "".
    [[nodiscard]] std::string textAt(int column) const;
    [[nodiscard]] bool isNullAt(int column) const;

  private:
    friend class StatementCache;
    void release();

    sqlite3_stmt* stmt_ = nullptr;
    StatementCache* cache_ = nullptr;
    int status_ = -1;
    int lastResult_ = 0;
};

// Keeps prepared statements of one connection for reuse, keyed by their text. Not
// thread-safe: its owner serialises every use. A statement in use is not shared: a second
// request for the same text while the first is out gets a fresh one. A text keeps its slot
// while its statement is out, so that taking and giving back, thousands of times a second
// in a burst of writes, allocates nothing.
class StatementCache {
  public:
    StatementCache() = default;
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    void attach(sqlite3* db);
    SqlStatement take(std::string_view sql);
    // Finalises every idle statement; to be called before the connection closes.
    void clear();

  private:
    friend class SqlStatement;
    void giveBack(sqlite3_stmt* stmt);

    // Looks texts up without making a string of them.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    sqlite3* db_ = nullptr;
    // Each text's idle statement; null while it is out.
    std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> idle_;
};

// A write transaction on a connection, rolled back unless committed. Inside a transaction
// that is already open it does nothing, so operations that use one may call each other.
class SqlTransaction {
  public:
    // A write transaction takes the write lock at once; a read transaction gives its reads
    // one consistent view of the file.
    explicit SqlTransaction(sqlite3* db, bool write = true);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    // Whether the transaction could be begun (always true when nested).
    [[nodiscard]] bool active() const { return active_; }
    [[nodiscard]] bool commit();

  private:
    sqlite3* db_;
    bool owner_ = false;
    bool active_ = false;
};

}  // namespace Vexaro
