#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace Vexaro {

// Checkpoints the write-ahead log of one SQLite file from a thread of its own, so that the
// connection that writes does not wait for the two syncs each checkpoint makes (on this
// kind of disk they cost more than the writes of a few hundred messages).
//
// It takes over the writer connection's automatic checkpoint: after each commit the writer
// tells it how long the log is, and it copies the new frames into the file once
// kThreadPages of them have gathered, with a connection of its own, without holding up the
// writer. A log that is copied while it is written to cannot start again from its
// beginning, though, so under a steady stream of writes it would only grow: once it holds
// kWriterPages frames the writer checkpoints it itself after its commit, as SQLite's own
// automatic checkpoint would (the thread has copied and synced most of it by then), and its
// next write starts the log again. The log's size stays bounded by that, and no durability
// changes: every commit is in the log before the writer returns, as before.
class WalCheckpointer {
  public:
    // Frames gathered before the thread copies them (SQLite's own default).
    static constexpr int kThreadPages = 1000;
    // Frames in the log at which the writer checkpoints it itself.
    static constexpr int kWriterPages = 4 * kThreadPages;

    // Watches writer's commits (a connection in WAL mode, open on path). writer must stay
    // open until this object is gone; it is destroyed before writer closes.
    WalCheckpointer(sqlite3* writer, std::string path);
    // Stops the thread (after the checkpoint it is running, if any) and gives the writer
    // back its automatic checkpoint.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Checkpoints run by the thread, and by the writer, so far.
    [[nodiscard]] uint64_t ThreadCheckpoints() const { return threadCheckpoints_.load(); }
    [[nodiscard]] uint64_t WriterCheckpoints() const { return writerCheckpoints_.load(); }

  private:
    // The writer's commit hook: pages is the number of frames in the log.
    static int OnCommit(void* self, sqlite3* db, const char* name, int pages);
    void Run();

    sqlite3* const writer_;
    const std::string path_;
    // Frames of the log the thread had copied at its last checkpoint.
    std::atomic<int> copied_{0};
    std::atomic<uint64_t> threadCheckpoints_{0};
    std::atomic<uint64_t> writerCheckpoints_{0};
    // Held by a checkpoint of either side while it runs.
    std::mutex checkpointing_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool wanted_ = false;  // under lock_
    bool stop_ = false;    // under lock_
    std::thread thread_;
};

}  // namespace Vexaro
