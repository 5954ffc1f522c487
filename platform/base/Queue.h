#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/base/Task.h"

namespace base {

class DelayedCall;
struct DelayedCallState;

// A dispatch queue. The main queue runs on the main run loop; the global queue is a
// thread pool; serial queues run one task at a time, in order, on a thread of their own;
// worker queues start their tasks in order on a few threads of their own, several at once.
class Queue {
public:
    virtual ~Queue() = default;
    virtual void async(Task task) = 0;
    // Runs task on this queue after delay seconds of the clock. The returned handle may
    // be ignored; cancelling it before the time comes drops the task.
    std::shared_ptr<DelayedCall> asyncAfter(double delaySeconds, Task task);
    // Runs task on this queue once the clock's uptime reaches dueUptime (at once when it
    // has). Unlike a delay measured from a time read earlier, the due time cannot slip when
    // the clock moves between reading it and scheduling.
    std::shared_ptr<DelayedCall> asyncAt(double dueUptime, Task task);
    // Runs task on this queue and waits for it. Never call sync on the queue you are on.
    virtual void sync(Task task);
    virtual bool isCurrent() const = 0;
    virtual const std::string& label() const = 0;
    // The tasks given to a queue of its own threads (the global, serial and worker queues) and
    // not yet finished, whether waiting or running; a task handed on for later (asyncAfter,
    // asyncAt) counts from the moment it is due. Work that hops through the queue on its way
    // to the network or the main queue shows here until it has got there. The main queue's
    // tasks wait on its run loop, which counts them itself: 0.
    virtual size_t tasksUnderWay() const { return 0; }
};

Queue& mainQueue();
Queue& globalQueue();
std::shared_ptr<Queue> makeSerialQueue(std::string label);
// A pool of `workers` threads (at least one) that only this queue's tasks use, so that other
// work on the global queue can neither hold them nor be held by them.
std::shared_ptr<Queue> makeWorkerQueue(std::string label, int workers);

// A handle to a task scheduled for later on the clock.
class DelayedCall {
public:
    explicit DelayedCall(std::shared_ptr<DelayedCallState> state) : state_(std::move(state)) {}
    void cancel();
    bool isCancelled() const;

private:
    std::shared_ptr<DelayedCallState> state_;
};

// A repeating timer whose handler runs on a queue: it fires once at start, then every
// interval seconds with no leeway, until cancelled or destroyed.
class DispatchTimer {
public:
    DispatchTimer(Queue& queue, double intervalSeconds, Task handler);
    ~DispatchTimer();
    void cancel();
    DispatchTimer(const DispatchTimer&) = delete;
    DispatchTimer& operator=(const DispatchTimer&) = delete;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// "performSelector:afterDelay:" and its cancellation: delayed calls on the main queue keyed
// by their owner, so an owner can cancel all of its pending calls (in its destructor, say).
void performAfterDelay(const void* owner, double delaySeconds, Task task);
void cancelPerforms(const void* owner);
// Cancels every pending perform (base::resetForTests()).
void cancelAllPerforms();

}  // namespace base
