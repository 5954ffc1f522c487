// The message store against bare SQLite on the same file layout and settings (WAL,
// synchronous=NORMAL, one transaction per message):
//  - storing 10,000 received messages, each with its UID, into a store already holding
//    100,000, through MessageStore::InsertMessage, against prepared bare inserts of the
//    same rows (goal: at least 0.25 of the bare rate);
//  - the same 10,000 received messages stored by 4 threads at once, 2,500 each, against
//    the bare inserts of one thread (the writes of threads that store at the same time
//    share commits);
//  - loading the conversation list of 1,000 conversations over those 100,000 messages,
//    against the bare aggregate query (goal: at most 2 times its time).
// Both ratios are printed at the end of the run.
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
#include "im/engine/MessageStore.h"

namespace {

constexpr int kStoredMessages = 100'000;
constexpr int kConversations = 1'000;
constexpr int kNewMessages = 10'000;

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

kqx::bench::BestTimes gSeconds;  // best time per benchmark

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
            const int64_t id = store.InsertMessage(
                {.targetId = Target(n),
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
                    const int64_t id = store.InsertMessage(
                        {.targetId = Target(n),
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

BENCHMARK(BM_BareInsertReceived)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreInsertReceived)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreInsertReceivedFromThreads)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareAggregateQuery)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_StoreConversationList)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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
    std::printf("insert rate from %d threads, store / bare SQLite (one thread): %.3f; store from %d threads / "
                "store from one: %.3f\n",
                kWriterThreads, ratio("insert-bare", "insert-store-threads"), kWriterThreads,
                ratio("insert-store", "insert-store-threads"));
    std::printf("conversation list time, store / bare aggregate query: %.3f (goal <= 2)\n",
                ratio("list-store", "list-bare"));
    std::error_code ignored;
    fs::remove_all(fs::temp_directory_path() / ("bench-store-" + std::to_string(getpid())), ignored);
    return 0;
}
