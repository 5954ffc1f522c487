#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace Vexaro {

// Detached threads of one kind (connection attempts, media transfers), counted so that the
// process, and tests, can wait until none of them runs any more.
class DetachedThreads {
  public:
    // Runs body on a new detached thread; false when no thread can be started.
    bool Start(std::function<void()> body);
    [[nodiscard]] int Running();
    // Waits (real time) until none runs; false on time-out.
    bool Wait(double seconds);

  private:
    void Ended();

    std::mutex lock_;
    std::condition_variable ended_;
    int running_ = 0;
};

}  // namespace Vexaro
