#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace Vexaro {

// Detached threads of one kind (connection attempts, media transfers), counted so that the
// process, and tests, can wait until none of them runs any more. With a limit, at most that
// many bodies run at a time; the others wait in arrival order and each runs on the thread
// of one that ended.
class DetachedThreads {
  public:
    // 0: no limit.
    explicit DetachedThreads(int limit = 0);

    // Runs body on a new detached thread, or queues it behind the running ones when the
    // limit is reached; false when no thread can be started. The tag (any address the
    // caller owns, or null) names a queued body for Expedite.
    bool Start(std::function<void()> body, const void* tag = nullptr);
    // Takes the queued body of this tag out of the queue and runs it at once on a thread
    // of its own, outside the limit: for a body that has become quick (a cancelled transfer
    // that only reports). False when no body of the tag waits.
    bool Expedite(const void* tag);
    // Bodies running, expedited ones included.
    [[nodiscard]] int Running();
    // Bodies queued behind the running ones.
    [[nodiscard]] int Waiting();
    // Waits (real time) until none runs and none waits; false on time-out.
    bool Wait(double seconds);

  private:
    void Run(std::function<void()> body);

    const int limit_;
    std::mutex lock_;
    std::condition_variable ended_;
    int running_ = 0;    // guarded by lock_; within the limit
    int expedited_ = 0;  // guarded by lock_; outside the limit
    std::deque<std::pair<const void*, std::function<void()>>> waiting_;  // guarded by lock_
};

}  // namespace Vexaro
