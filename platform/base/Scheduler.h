#pragma once

#include <atomic>
#include <memory>

#include "platform/base/Task.h"

namespace base {

class Queue;

struct DelayedCallState {
    Task task;
    std::atomic<bool> cancelled{false};
};

// Delayed work for queues other than the main one: one thread that waits on the clock and
// hands each task to its queue when it falls due. Internal to platform/base.
class Scheduler {
public:
    static Scheduler& instance();
    // Schedules the state's task for queue at uptime due.
    void schedule(double due, Queue* queue, std::shared_ptr<DelayedCallState> state);
    // Earliest due uptime, or negative when nothing waits.
    double nextDue();
    // Hands every due task to its queue now.
    void fireDue();
    void wake();
    void clear();

private:
    Scheduler();
    struct State;
    State* state_;  // never freed: the scheduler lives as long as the process
};

}  // namespace base
