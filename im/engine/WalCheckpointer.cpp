#include "im/engine/WalCheckpointer.h"

#include <sqlite3.h>

namespace Vexaro {

WalCheckpointer::WalCheckpointer(sqlite3* writer, std::string path) : writer_(writer), path_(std::move(path)) {
    thread_ = std::thread([this] { Run(); });
    // Replaces the automatic checkpoint, which is a commit hook of its own.
    sqlite3_wal_hook(writer_, &WalCheckpointer::OnCommit, this);
}

WalCheckpointer::~WalCheckpointer() {
    sqlite3_wal_autocheckpoint(writer_, kThreadPages);
    {
        std::lock_guard guard(lock_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

int WalCheckpointer::OnCommit(void* context, sqlite3* db, const char* name, int pages) {
    auto* self = static_cast<WalCheckpointer*>(context);
    if (pages >= kWriterPages) {
        // Nothing can commit between this commit and this checkpoint: it copies the whole
        // log (but what readers of other connections still need), and the next write starts
        // it again. A checkpoint of the thread under way is waited for (it has copied most
        // of the log), so that the log never grows past the limit by more than a commit.
        std::lock_guard checkpointing(self->checkpointing_);
        if (sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK)
            ++self->writerCheckpoints_;
        return SQLITE_OK;
    }
    // A log shorter than what was copied has started again.
    const int copied = self->copied_.load();
    if (pages - (pages >= copied ? copied : 0) < kThreadPages) return SQLITE_OK;
    {
        std::lock_guard guard(self->lock_);
        if (self->wanted_) return SQLITE_OK;
        self->wanted_ = true;
    }
    self->wake_.notify_one();
    return SQLITE_OK;
}

void WalCheckpointer::Run() {
    sqlite3* db = nullptr;
    // A connection of its own: the writer's is never held up by a checkpoint under way.
    // It finds the file in WAL mode (the writer put it so before), and opens the log, at its
    // first read.
    const bool opened =
        sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
    if (opened) sqlite3_busy_timeout(db, 5000);
    if (!opened || sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
    }
    std::unique_lock guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return wanted_ || stop_; });
        if (stop_) break;
        // Taken before the checkpoint: frames that gather while it runs ask for another.
        wanted_ = false;
        guard.unlock();
        int logged = 0;
        int copied = 0;
        if (db != nullptr) {
            std::lock_guard checkpointing(checkpointing_);
            if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) == SQLITE_OK &&
                copied >= 0) {
                copied_.store(copied);
                ++threadCheckpoints_;
            }
        }
        guard.lock();
    }
    guard.unlock();
    sqlite3_close(db);
}

}  // namespace Vexaro
