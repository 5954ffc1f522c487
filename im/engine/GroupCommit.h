#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <type_traits>

struct sqlite3;

namespace Vexaro {

class StatementCache;

// Group commit on one SQLite connection: writes of many threads share transactions. A write
// that finds no transaction being run starts one at once with whatever writes wait (only
// its own when alone); a write that arrives while a transaction runs joins it when it comes
// before its COMMIT, and otherwise waits for it to end and goes into the next one, run by one
// of the waiting threads for all of them. Each caller returns only after the transaction
// holding its write has committed (or failed), so a write is durable under the journal's
// rules, and visible to every connection, once its caller has it back. The waiting writes
// are the callers' own (at most one per thread): no queue grows past the number of writing
// threads, and a transaction holds at most kMaxWritesPerTransaction of them.
//
// connectionLock serialises every use of the connection; a transaction is run with it held
// from BEGIN to COMMIT, so no other operation sees its writes before they are committed.
// db is read under connectionLock; both must outlive this object. The statements that begin
// and end transactions come from statements, the connection's cache (used under
// connectionLock, attached to db and cleared before db closes): a burst of writes commits
// thousands of times a second, and parsing BEGIN, SAVEPOINT and COMMIT anew each time was
// a good part of a write's cost. A write must not be started from inside another write,
// nor by a thread that holds connectionLock.
class GroupCommit {
  public:
    GroupCommit(std::recursive_mutex& connectionLock, sqlite3* const& db, StatementCache& statements)
        : connectionLock_(connectionLock), db_(db), statements_(statements) {}
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    // Runs write() (bool()) on the connection, connectionLock held, inside a shared write
    // transaction (or with no transaction when db is null; write must then fail). write
    // returns whether it did its part; false undoes its own changes and only them. True when
    // write succeeded and its transaction committed; false otherwise, and then none of its
    // changes are in the file, whatever write returned.
    template <typename Write>
    bool Run(Write&& write) {
        return Submit(MakeJob(write, false));
    }

    // Runs write() as Run does, for a write whose caller can wait a little: when a write
    // that does not share committed within the share wait (or does so while this one waits
    // for its transaction), it gives that writer the moment to write again and goes into its
    // transaction instead of committing on its own; past the moment it begins one itself. A
    // lone write, or one behind other sharing writes only, still commits at once.
    template <typename Write>
    bool RunSharing(Write&& write) {
        return Submit(MakeJob(write, true));
    }

    // How long RunSharing waits for company (0: not at all). Real time: it is shorter than
    // a commit.
    void SetShareWait(std::chrono::microseconds wait) { shareWaitMicros_.store(wait.count()); }
    static constexpr std::chrono::microseconds kDefaultShareWait{200};

    // How many writes wait for the transaction after the one being run.
    [[nodiscard]] size_t Waiting() const;
    // How many transactions have been committed so far.
    [[nodiscard]] uint64_t Commits() const;

  private:
    // One caller's write, on the caller's stack until it is done.
    struct Job {
        bool (*invoke)(void*) = nullptr;
        void* callable = nullptr;
        Job* next = nullptr;  // the next write of the same batch
        bool sharing = false;  // may wait for another writer's transaction
        bool succeeded = false;
        bool done = false;  // under queueLock_
    };

    template <typename Write>
    static Job MakeJob(Write& write, bool sharing) {
        using Callable = std::remove_reference_t<Write>;
        Job job;
        job.invoke = [](void* callable) { return static_cast<bool>((*static_cast<Callable*>(callable))()); };
        job.callable = static_cast<void*>(&write);
        job.sharing = sharing;
        return job;
    }

    // The most writes one transaction holds, so that a leader's caller is not kept long.
    static constexpr size_t kMaxWritesPerTransaction = 256;

    bool Submit(Job&& job);
    // Takes up to limit of the waiting writes, oldest first, as a list; queueLock_ held.
    Job* TakeWaitingLocked(size_t limit);
    // Runs a batch (the list from first) as one transaction, adding to the list the writes
    // that arrive before it commits; connectionLock is taken here.
    void RunBatch(Job* first);

    std::recursive_mutex& connectionLock_;
    sqlite3* const& db_;
    StatementCache& statements_;

    mutable std::mutex queueLock_;
    std::condition_variable finished_;
    // The writes waiting for the next transaction, in arrival order (under queueLock_).
    Job* waitingFirst_ = nullptr;
    Job* waitingLast_ = nullptr;
    size_t waitingCount_ = 0;
    bool running_ = false;  // a batch is being run (under queueLock_)
    // When the last batch that held a write not sharing ended (under queueLock_); none
    // before the first such batch, which is no reason to wait. Not the clock's epoch: that
    // is the machine's boot, and on a machine up less than the share wait the first sharing
    // write would wait for company that never comes.
    std::optional<std::chrono::steady_clock::time_point> lastWriterEnd_;
    std::atomic<uint64_t> commits_{0};
    std::atomic<int64_t> shareWaitMicros_{kDefaultShareWait.count()};
};

}  // namespace Vexaro
