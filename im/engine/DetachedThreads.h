#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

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
    // limit is reached; false when no thread can be started.
    bool Start(std::function<void()> body);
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
    int running_ = 0;
    std::deque<std::function<void()>> waiting_;
};

}  // namespace Vexaro
