// The message store against bare SQLite on the same file layout and settings (WAL,
// synchronous=NORMAL, one transaction per message):
//  - storing 10,000 received messages, each with its UID, into a store already holding
//    100,000, through MessageStore::InsertMessage, against prepared bare inserts of the
//    same rows (goal: at least 0.25 of the bare rate);
//  - the same 10,000 received messages stored by 4 threads at once, 2,500 each, against
//    the bare inserts of one thread (the writes of threads that store at the same time
//    share commits);
//  - loading the conversation list of 1,000 conversations over those 100,000 messages,
//    against the bare aggregate query (goal: at most 2 times its time);
//  - marking read a conversation of 10,000 messages of which 20 are unread, through
//    MessageStore::ClearMessagesUnreadStatus, against the same indexed UPDATEs prepared on
//    bare SQLite in one transaction (goals: at most 50 us, and at most 2 times the bare time;
//    the median of many marks each, the store's and the bare ones taken in turn so that the
//    machine's other work weighs on both alike). Beside them, as the floor this disk sets
//    under any mark, the median of as many one-row UPDATEs committed on bare SQLite.
// The ratios are printed at the end of the run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "bench/BestTimes.h"
#include "bench/RatioReporter.h"
#include "im/engine/MessageStore.h"
#include "im/engine/StoreSchema.h"

namespace {

constexpr int kStoredMessages = 100'000;
constexpr int kConversations = 1'000;
constexpr int kNewMessages = 10'000;
constexpr int kLongTalk = 10'000;  // messages of the conversation marked read
constexpr int kLongTalkUnread = 20;
constexpr int kMarks = 2'000;  // marks timed, each after making the 20 unread again

namespace fs = std::filesystem;

struct Paths {
    fs::path root;
    fs::path base;  // the 100,000-message store every benchmark starts from
};

void Check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::abort();
    }
}

std::string Target(int n) {
    return "user-" + std::to_string(n % kConversations);
}

// Creates the base store once: the schema by the store itself, the rows in bulk.
const Paths& BaseStore() {
    static const Paths paths = [] {
        Paths p;
        p.root = fs::temp_directory_path() / ("bench-store-" + std::to_string(getpid()));
        fs::create_directories(p.root / "base");
        p.base = p.root / "base" / "storage";
        {
            Vexaro::MessageStore store;
            if (!store.Open((p.root / "base").string() + "/", "me")) std::abort();
        }
        sqlite3* db = nullptr;
        Check(sqlite3_open(p.base.c_str(), &db), db, "open base");
        Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
        sqlite3_stmt* insert = nullptr;
        Check(sqlite3_prepare_v2(
                  db,
                  "INSERT INTO VXT_MESSAGE(target_id,category_id,clazz_name,sender_id,content,"
                  "message_direction,read_status,send_status,receive_time,send_time,extra_column1,"
                  "extra_column5) VALUES(?,1,'VX:TxtMsg',?,?,1,0,30,?,?,?,?)",
                  -1, &insert, nullptr),
              db, "prepare");
        for (int n = 0; n < kStoredMessages; ++n) {
            const std::string target = Target(n);
            const std::string content = "{\"content\":\"message " + std::to_string(n) + "\"}";
            const std::string uid = "base-uid-" + std::to_string(n);
            sqlite3_bind_text(insert, 1, target.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, target.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, content.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 4, 1'600'000'000'000 + n);
            sqlite3_bind_int64(insert, 5, 1'600'000'000'000 + n);
            sqlite3_bind_int(insert, 6, n % 3 == 0 ? 0 : 1);
            sqlite3_bind_text(insert, 7, uid.c_str(), -1, SQLITE_TRANSIENT);
            Check(sqlite3_step(insert), db, "insert");
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        Check(sqlite3_exec(db,
                           "INSERT INTO VXT_CONVERSATION(target_id,category_id,last_time,conversation_title) "
                           "SELECT target_id,1,MIN(send_time),target_id FROM VXT_MESSAGE GROUP BY target_id",
                           nullptr, nullptr, nullptr),
              db, "conversations");
        Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
        Check(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), db,
              "checkpoint");
        sqlite3_close(db);
        return p;
    }();
    return paths;
}

// A fresh copy of the base store in its own user folder; returns the folder ("/" ended).
std::string CopyOfBase(const std::string& name) {
    const Paths& paths = BaseStore();
    const fs::path dir = paths.root / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(paths.base, dir / "storage");
    return dir.string() + "/";
}

kqx::bench::BestTimes gSeconds;        // best time per benchmark
kqx::bench::MedianTimes gMarkSeconds;  // every mark read

// A copy of the base store with one more conversation, "long-talk", of kLongTalk messages,
// the last kLongTalkUnread of them unread; their ids in ids.
std::string CopyWithLongTalk(const std::string& name, std::vector<int64_t>& ids) {
    const std::string dir = CopyOfBase(name);
    sqlite3* db = nullptr;
    Check(sqlite3_open((dir + "storage").c_str(), &db), db, "open long talk");
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db,
                             "INSERT INTO VXT_MESSAGE(target_id,category_id,clazz_name,sender_id,content,"
                             "message_direction,read_status,send_status,receive_time,send_time,extra_column1,"
                             "extra_column5) VALUES('long-talk',1,'VX:TxtMsg','long-talk',?,1,?,30,?,?,?,?)",
                             -1, &insert, nullptr),
          db, "prepare long talk");
    ids.clear();
    for (int n = 0; n < kLongTalk; ++n) {
        const bool unread = n >= kLongTalk - kLongTalkUnread;
        const std::string content = "{\"content\":\"long " + std::to_string(n) + "\"}";
        const std::string uid = "long-uid-" + std::to_string(n);
        sqlite3_bind_text(insert, 1, content.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, unread ? 0 : 1);
        sqlite3_bind_int64(insert, 3, 1'650'000'000'000 + n);
        sqlite3_bind_int64(insert, 4, 1'650'000'000'000 + n);
        sqlite3_bind_int(insert, 5, unread ? 0 : 1);
        sqlite3_bind_text(insert, 6, uid.c_str(), -1, SQLITE_TRANSIENT);
        Check(sqlite3_step(insert), db, "insert long talk");
        sqlite3_reset(insert);
        if (unread) ids.push_back(sqlite3_last_insert_rowid(db));
    }
    sqlite3_finalize(insert);
    Check(sqlite3_exec(db,
                       "INSERT INTO VXT_CONVERSATION(target_id,category_id,last_time,conversation_title) "
                       "VALUES('long-talk',1,1650000000000,'long-talk')",
                       nullptr, nullptr, nullptr),
          db, "long talk conversation");
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit long talk");
    sqlite3_close(db);
    return dir;
}

// Makes the long talk's last messages unread again, outside the timed mark, on the
// connection that marks them: in the app the new messages of a talk are stored through the
// store's own connection too. (A write of another connection would make the marking
// connection drop its page cache and read the file's pages again at its next transaction,
// a cost of the benchmark's set-up, not of a mark.)
std::string UnmarkSql(const std::vector<int64_t>& ids) {
    std::string sql = "UPDATE VXT_MESSAGE SET extra_column1=0, read_status=0 WHERE id IN(";
    for (size_t i = 0; i < ids.size(); ++i) sql += (i == 0 ? "" : ",") + std::to_string(ids[i]);
    return sql + ")";
}

// Stores the new received message n of a round through the store, as every insert case does.
void InsertNewReceived(Vexaro::MessageStore& store, int round, int n) {
    const int64_t id = store.InsertMessage({.targetId = Target(n),
                                            .type = 1,
                                            .objectName = "VX:TxtMsg",
                                            .senderId = Target(n),
                                            .content = "{\"content\":\"new " + std::to_string(n) + "\"}",
                                            .received = true,
                                            .sentStatus = 30,
                                            .receivedTime = 1'700'000'000'000 + n,
                                            .sentTime = 1'700'000'000'000 + n,
                                            .messageUId = "new-uid-" + std::to_string(round) + "-" + std::to_string(n)});
    if (id <= 0) std::abort();
}

void BM_StoreInsertReceived(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string dir = CopyOfBase("store-insert");
        Vexaro::MessageStore store;
        if (!store.Open(dir, "me")) std::abort();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < kNewMessages; ++n) {
            InsertNewReceived(store, round, n);
        }
        gSeconds.record("insert-store", kqx::bench::secondsSince(start));
        ++round;
    }
    state.SetItemsProcessed(state.iterations() * kNewMessages);
}

constexpr int kWriterThreads = 4;

void BM_StoreInsertReceivedFromThreads(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string dir = CopyOfBase("store-insert-threads");
        Vexaro::MessageStore store;
        if (!store.Open(dir, "me")) std::abort();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> writers;
        for (int t = 0; t < kWriterThreads; ++t) {
            writers.emplace_back([&store, round, t] {
                for (int n = t; n < kNewMessages; n += kWriterThreads) {
                    InsertNewReceived(store, round, n);
                }
            });
        }
        for (auto& writer : writers) writer.join();
        gSeconds.record("insert-store-threads", kqx::bench::secondsSince(start));
        ++round;
    }
    state.SetItemsProcessed(state.iterations() * kNewMessages);
}

void BM_BareInsertReceived(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string dir = CopyOfBase("bare-insert");
        sqlite3* db = nullptr;
        Check(sqlite3_open_v2((dir + "storage").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                              nullptr),
              db, "open");
        Check(
            sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr),
            db, "pragmas");
        sqlite3_stmt* insert = nullptr;
        Check(sqlite3_prepare_v2(
                  db,
                  "INSERT INTO "
                  "VXT_MESSAGE(target_id,category_id,clazz_name,sender_id,content,message_direction,"
                  "read_status,send_status,receive_time,send_time,extra_column1,extra_column4,extra_column6,"
                  "extra_column5) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                  -1, &insert, nullptr),
              db, "prepare");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < kNewMessages; ++n) {
            const std::string target = Target(n);
            const std::string content = "{\"content\":\"new " + std::to_string(n) + "\"}";
            const std::string uid = "new-uid-" + std::to_string(round) + "-" + std::to_string(n);
            sqlite3_bind_text(insert, 1, target.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 2, 1);
            sqlite3_bind_text(insert, 3, "VX:TxtMsg", -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, target.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 5, content.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 6, 1);
            sqlite3_bind_int(insert, 7, 0);
            sqlite3_bind_int(insert, 8, 30);
            sqlite3_bind_int64(insert, 9, 1'700'000'000'000 + n);
            sqlite3_bind_int64(insert, 10, 1'700'000'000'000 + n);
            sqlite3_bind_int(insert, 11, 0);
            sqlite3_bind_text(insert, 12, "", -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 13, "", -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 14, uid.c_str(), -1, SQLITE_TRANSIENT);
            Check(sqlite3_step(insert), db, "insert");
            sqlite3_reset(insert);
        }
        gSeconds.record("insert-bare", kqx::bench::secondsSince(start));
        state.PauseTiming();
        sqlite3_finalize(insert);
        sqlite3_close(db);
        state.ResumeTiming();
        ++round;
    }
    state.SetItemsProcessed(state.iterations() * kNewMessages);
}

void BM_StoreConversationList(benchmark::State& state) {
    const std::string dir = CopyOfBase("store-list");
    Vexaro::MessageStore store;
    if (!store.Open(dir, "me")) std::abort();
    const int32_t types[] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<Vexaro::ConversationRecord[]> records;
        int count = 0;
        if (!store.GetConversationList(types, records, count) || count != kConversations) std::abort();
        benchmark::DoNotOptimize(records.get());
        gSeconds.record("list-store", kqx::bench::secondsSince(start));
    }
}

void BM_BareAggregateQuery(benchmark::State& state) {
    const std::string dir = CopyOfBase("bare-list");
    sqlite3* db = nullptr;
    Check(sqlite3_open_v2((dir + "storage").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                          nullptr),
          db, "open");
    Check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr),
          db, "pragmas");
    sqlite3_stmt* query = nullptr;
    Check(sqlite3_prepare_v2(db,
                             "SELECT target_id,category_id,IFNULL(content,''),IFNULL(clazz_name,''),"
                             "IFNULL(sender_id,''),id,message_direction,read_status,send_status,"
                             "SUM(CASE extra_column1 WHEN 0 THEN 1 ELSE 0 END),receive_time,MAX(send_time),"
                             "IFNULL(extra_column5,'') FROM VXT_MESSAGE GROUP BY target_id,category_id",
                             -1, &query, nullptr),
          db, "prepare");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int rows = 0;
        size_t bytes = 0;
        while (sqlite3_step(query) == SQLITE_ROW) {
            for (int column : {0, 2, 3, 4, 12}) {
                bytes +=
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, column))).size();
            }
            for (int column : {1, 5, 6, 7, 8, 9, 10, 11}) bytes += sqlite3_column_int64(query, column) != 0;
            ++rows;
        }
        sqlite3_reset(query);
        if (rows != kConversations) std::abort();
        benchmark::DoNotOptimize(bytes);
        gSeconds.record("list-bare", kqx::bench::secondsSince(start));
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
}

// Bare SQLite on a copy of the long-talk store: the store's own mark statements, the unmark,
// and a one-row UPDATE, each prepared once.
class BareMarks {
  public:
    BareMarks() {
        std::vector<int64_t> ids;
        // The same file as the store's: its schema and indexes are the store's own.
        const std::string dir = CopyWithLongTalk("bare-mark", ids);
        Check(sqlite3_open_v2((dir + "storage").c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                              nullptr),
              db_, "open");
        Check(sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr),
              db_, "pragmas");
        begin_ = Prepare("BEGIN");
        commit_ = Prepare("COMMIT");
        counted_ = Prepare(Vexaro::StoreSchema::kClearCountedUnreadSql);
        reads_ = Prepare(Vexaro::StoreSchema::kClearReadStatusSql);
        unmark_ = Prepare(UnmarkSql(ids));
        oneRow_ = Prepare("UPDATE VXT_MESSAGE SET extra_column2=extra_column2+1 WHERE id=1");
    }
    ~BareMarks() {
        for (sqlite3_stmt* statement : {begin_, commit_, counted_, reads_, unmark_, oneRow_})
            sqlite3_finalize(statement);
        sqlite3_close(db_);
    }
    void Unmark() { Step(unmark_, "unmark"); }
    void Mark() {
        Step(begin_, "begin");
        for (sqlite3_stmt* update : {counted_, reads_}) {
            sqlite3_bind_text(update, 1, "long-talk", -1, SQLITE_STATIC);
            sqlite3_bind_int(update, 2, 1);
            Step(update, "mark");
        }
        Step(commit_, "commit");
    }
    void CommitOneRow() {
        Step(begin_, "begin");
        Step(oneRow_, "one row");
        Step(commit_, "commit");
    }

  private:
    sqlite3_stmt* Prepare(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        Check(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), db_, "prepare");
        return statement;
    }
    void Step(sqlite3_stmt* statement, const char* what) {
        Check(sqlite3_step(statement), db_, what);
        sqlite3_reset(statement);
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt *begin_ = nullptr, *commit_ = nullptr, *counted_ = nullptr, *reads_ = nullptr,
                 *unmark_ = nullptr, *oneRow_ = nullptr;
};

void BM_MarkRead(benchmark::State& state) {
    std::vector<int64_t> ids;
    const std::string dir = CopyWithLongTalk("store-mark", ids);
    Vexaro::MessageStore store;
    if (!store.Open(dir, "me")) std::abort();
    int status = 0;
    Vexaro::SqlStatement unmark = store.Prepare(UnmarkSql(ids), status);
    if (!unmark.ok()) std::abort();
    BareMarks bare;
    for (auto _ : state) {
        for (int n = 0; n < kMarks; ++n) {
            if (!unmark.run()) std::abort();
            unmark.reset();
            auto start = std::chrono::steady_clock::now();
            if (!store.ClearMessagesUnreadStatus("long-talk", 1)) std::abort();
            gMarkSeconds.record("mark-store", kqx::bench::secondsSince(start));

            bare.Unmark();
            start = std::chrono::steady_clock::now();
            bare.Mark();
            gMarkSeconds.record("mark-bare", kqx::bench::secondsSince(start));

            start = std::chrono::steady_clock::now();
            bare.CommitOneRow();
            gMarkSeconds.record("one-row-commit", kqx::bench::secondsSince(start));
        }
        if (store.CountMessages("long-talk", 1, true) != 0) std::abort();
    }
    unmark = Vexaro::SqlStatement();
}

BENCHMARK(BM_BareInsertReceived)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreInsertReceived)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreInsertReceivedFromThreads)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareAggregateQuery)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_StoreConversationList)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MarkRead)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto ratio = [](const char* a, const char* b) {
        return gSeconds[a] > 0 && gSeconds[b] > 0 ? gSeconds[a] / gSeconds[b] : -1.0;
    };
    // Rates are inverse times of the same work.
    std::printf("insert rate, store / bare SQLite: %.3f (goal >= 0.25)\n",
                ratio("insert-bare", "insert-store"));
    kqx::bench::PrintRatioLine("store insert rate / bare SQLite", ratio("insert-bare", "insert-store"),
                               ">=", 0.25);
    std::printf("insert rate from %d threads, store / bare SQLite (one thread): %.3f; store from %d threads / "
                "store from one: %.3f\n",
                kWriterThreads, ratio("insert-bare", "insert-store-threads"), kWriterThreads,
                ratio("insert-store", "insert-store-threads"));
    std::printf("conversation list time, store / bare aggregate query: %.3f (goal <= 2)\n",
                ratio("list-store", "list-bare"));
    kqx::bench::PrintRatioLine("store conversation list / bare aggregate query",
                               ratio("list-store", "list-bare"), "<=", 2.00);
    const double markStore = gMarkSeconds["mark-store"], markBare = gMarkSeconds["mark-bare"];
    if (markStore > 0 && markBare > 0) {
        std::printf(
            "mark read of %d messages with %d unread: store %.1f us (goal <= 50 us), bare UPDATEs %.1f us; "
            "store / bare = %.2f (goal <= 2; medians of %zu marks)\n",
            kLongTalk, kLongTalkUnread, markStore * 1e6, markBare * 1e6, markStore / markBare,
            gMarkSeconds.count("mark-store"));
        std::printf("the floor of this disk: one bare one-row UPDATE committed, %.1f us (median of %zu)\n",
                    gMarkSeconds["one-row-commit"] * 1e6, gMarkSeconds.count("one-row-commit"));
        kqx::bench::PrintRatioLine("store mark read, microseconds", markStore * 1e6, "<=", 50);
        kqx::bench::PrintRatioLine("store mark read / bare indexed UPDATEs", markStore / markBare,
                                   "<=", 2.00);
    }
    std::error_code ignored;
    fs::remove_all(fs::temp_directory_path() / ("bench-store-" + std::to_string(getpid())), ignored);
    return 0;
}
