#include "im/engine/GroupCommit.h"

#include <sqlite3.h>

#include "im/engine/SqlStatement.h"

namespace Vexaro {

namespace {

// Runs one of the transaction statements, given back (reset) before the next one runs.
bool ExecCached(StatementCache& statements, const char* sql) {
    SqlStatement statement = statements.take(sql);
    return statement.ok() && statement.run();
}

// Marks every write from first up to (not including) end as failed.
template <typename Job>
void FailFrom(Job* first, Job* end) {
    for (Job* job = first; job != end; job = job->next) job->succeeded = false;
}

}  // namespace

size_t GroupCommit::Waiting() const {
    std::lock_guard queue(queueLock_);
    return waitingCount_;
}

uint64_t GroupCommit::Commits() const {
    return commits_.load();
}

bool GroupCommit::Submit(Job&& job) {
    std::unique_lock queue(queueLock_);
    if (waitingLast_ == nullptr)
        waitingFirst_ = &job;
    else
        waitingLast_->next = &job;
    waitingLast_ = &job;
    ++waitingCount_;
    bool waitedForCompany = false;
    while (!job.done) {
        if (running_) {
            finished_.wait(queue);
            continue;
        }
        const std::chrono::microseconds wait{shareWaitMicros_.load()};
        if (job.sharing && !waitedForCompany && lastWriterEnd_ &&
            std::chrono::steady_clock::now() - *lastWriterEnd_ < wait) {
            // A writer that does not share committed a moment ago (a sender in a burst): it
            // is likely to write again at once, and this write goes into its next
            // transaction, unless that takes too long.
            waitedForCompany = true;
            finished_.wait_for(queue, wait, [&] { return job.done || running_; });
            continue;
        }
        // No transaction under way: this thread runs one for the writes that wait, its own
        // among them unless more than a transaction takes wait before it.
        running_ = true;
        Job* const batch = TakeWaitingLocked(kMaxWritesPerTransaction);
        queue.unlock();
        RunBatch(batch);
        queue.lock();
        bool heldWriter = false;
        for (Job* done = batch; done != nullptr;) {
            Job* const next = done->next;
            heldWriter = heldWriter || !done->sharing;
            done->done = true;
            done = next;
        }
        running_ = false;
        if (heldWriter) lastWriterEnd_ = std::chrono::steady_clock::now();
        // Wakes the writers of this batch and those that waited behind it, one of which
        // runs the next.
        finished_.notify_all();
    }
    return job.succeeded;
}

GroupCommit::Job* GroupCommit::TakeWaitingLocked(size_t limit) {
    Job* const first = waitingFirst_;
    if (first == nullptr || limit == 0) return nullptr;
    Job* last = first;
    size_t taken = 1;
    for (; taken < limit && last->next != nullptr; ++taken) last = last->next;
    waitingFirst_ = last->next;
    if (waitingFirst_ == nullptr) waitingLast_ = nullptr;
    last->next = nullptr;
    waitingCount_ -= taken;
    return first;
}

void GroupCommit::RunBatch(Job* first) {
    std::lock_guard connection(connectionLock_);
    sqlite3* const db = db_;
    const auto exec = [this](const char* sql) { return ExecCached(statements_, sql); };
    const auto invoke = [](Job* job) {
        try {
            return job->invoke(job->callable);
        } catch (...) {
            return false;
        }
    };
    if (db == nullptr) {
        // Nothing can be stored: each write sees the closed store and reports so itself.
        for (Job* job = first; job != nullptr; job = job->next) {
            (void)invoke(job);
            job->succeeded = false;
        }
        return;
    }

    // Inside a transaction the connection already has, the writes join it, as nested
    // transactions do; committing is then its owner's business.
    const bool nested = sqlite3_get_autocommit(db) == 0;
    bool open = nested;
    Job* transactionFirst = nullptr;  // the first write kept in the open transaction
    Job* last = nullptr;
    size_t count = 0;
    for (Job* job = first; job != nullptr;) {
        last = job;
        ++count;
        if (!open && !nested) open = exec("BEGIN IMMEDIATE");
        if (!open) {
            job->succeeded = false;
        } else if (!nested && transactionFirst == nullptr) {
            // The first write of a transaction of its own needs no savepoint: when it
            // fails, the whole transaction goes, and the next write begins another.
            const bool ok = invoke(job);
            job->succeeded = ok && sqlite3_get_autocommit(db) == 0;
            if (job->succeeded) {
                transactionFirst = job;
            } else {
                if (sqlite3_get_autocommit(db) == 0) (void)exec("ROLLBACK");
                open = false;
            }
        } else {
            // Each later write in its own savepoint, so that one that fails halfway takes
            // back only its own changes.
            const bool ok = exec("SAVEPOINT grouped_write") && invoke(job);
            if (transactionFirst == nullptr) transactionFirst = job;
            if (sqlite3_get_autocommit(db) != 0) {
                // SQLite ended the transaction itself (an I/O error, a full disk): every
                // write it held is gone. The rest go into a fresh one (none when the
                // transaction was not this batch's own).
                FailFrom(transactionFirst, job->next);
                transactionFirst = nullptr;
                open = false;
            } else {
                if (!ok) (void)exec("ROLLBACK TO grouped_write");
                (void)exec("RELEASE grouped_write");
                job->succeeded = ok;
            }
        }
        job = job->next;
        if (job == nullptr && open && count < kMaxWritesPerTransaction) {
            // Writes that arrived while these ran join this transaction: under load one
            // commit serves the writes of every thread, not only those that found it
            // already begun. The writes that arrive once COMMIT is under way wait for the
            // next.
            std::lock_guard queue(queueLock_);
            job = last->next = TakeWaitingLocked(kMaxWritesPerTransaction - count);
        }
    }
    if (!open || nested) return;
    if (transactionFirst == nullptr) {
        // Nothing kept: the writes failed or went with a lost transaction.
        (void)exec("ROLLBACK");
        return;
    }
    if (exec("COMMIT")) {
        ++commits_;
        return;
    }
    (void)exec("ROLLBACK");
    FailFrom(transactionFirst, static_cast<Job*>(nullptr));
}

}  // namespace Vexaro
