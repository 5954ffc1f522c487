/*
 * Runs tasks in order on the main run loop or on worker threads, at once or at a due time. A delay
 * becomes an absolute uptime in asyncAfter, and asyncAt then picks the main loop's timer or the
 * scheduler by comparing the queue with mainQueue(). The handle given back and the pending call
 * share one state, through which a cancel reaches the call. Repeating timers and the delayed
 * performs of an owner are built on these calls: a timer schedules one tick ahead, and performs
 * stay in a locked map until they run or are cancelled.
 */
#include "platform/base/Queue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Scheduler.h"
#include "platform/base/Timer.h"

namespace base {
namespace {

class MainQueue final : public Queue {
public:
    void async(Task task) override { RunLoop::main().post(std::move(task)); }
    bool isCurrent() const override { return RunLoop::isMainThread(); }
    const std::string& label() const override { return label_; }

private:
    std::string label_ = "main";
};

// Worker threads that take tasks from one queue, in order; one thread makes a serial queue.
// The workers share the queue's state, so the last reference may be dropped on a worker.
class ThreadQueue final : public Queue {
public:
    ThreadQueue(std::string label, int threads) : inner_(std::make_shared<Inner>()) {
        inner_->label = std::move(label);
        // Held until every id is recorded: work() takes this mutex first, so no task can run and
        // ask isCurrent() while ids is incomplete.
        std::lock_guard lock(inner_->mutex);
        for (int i = 0; i < threads; ++i) {
            std::thread worker([inner = inner_] { inner->work(); });
            inner_->ids.push_back(worker.get_id());
            // Detached, because a worker may drop the last reference to the queue and could not
            // join itself. The captured inner keeps the shared state alive until the worker
            // returns.
            worker.detach();
        }
    }
    // Does not wait for the workers. Tasks already queued still run, and each worker leaves once
    // it finds the deque empty.
    ~ThreadQueue() override {
        {
            std::lock_guard lock(inner_->mutex);
            inner_->stopping = true;
        }
        inner_->cv.notify_all();
    }
    void async(Task task) override {
        {
            std::lock_guard lock(inner_->mutex);
            inner_->tasks.push_back(std::move(task));
            ++inner_->underWay;
        }
        inner_->cv.notify_one();
    }
    size_t tasksUnderWay() const override {
        std::lock_guard lock(inner_->mutex);
        return inner_->underWay;
    }
    bool isCurrent() const override {
        std::lock_guard lock(inner_->mutex);
        return std::find(inner_->ids.begin(), inner_->ids.end(), std::this_thread::get_id()) != inner_->ids.end();
    }
    // Read without the lock: the label is set before the first worker starts and is not changed
    // afterwards.
    const std::string& label() const override { return inner_->label; }

private:
    struct Inner {
        std::string label;
        mutable std::mutex mutex;
        std::condition_variable cv;
        std::deque<Task> tasks;
        // Queued or running.
        size_t underWay = 0;
        bool stopping = false;
        std::vector<std::thread::id> ids;

        void work() {
            for (;;) {
                Task task;
                {
                    std::unique_lock lock(mutex);
                    cv.wait(lock, [&] { return stopping || !tasks.empty(); });
                    if (tasks.empty()) return;  // stopping, and nothing left to do
                    task = std::move(tasks.front());
                    tasks.pop_front();
                }
                // Runs unlocked, so the task may post to its own queue and other workers can go
                // on. An exception leaving it would end the process.
                task();
                // The task's captures go before it counts as done: what they release (an owner
                // whose destructor posts) is part of its work.
                task = nullptr;
                std::lock_guard lock(mutex);
                --underWay;
            }
        }
    };
    std::shared_ptr<Inner> inner_;
};

}  // namespace

Queue& mainQueue() {
    // Never deleted, so the reference stays valid for code that still runs during exit.
    static MainQueue* queue = new MainQueue;
    return *queue;
}

Queue& globalQueue() {
    static ThreadQueue* queue =
        new ThreadQueue("global", static_cast<int>(std::max(4u, std::thread::hardware_concurrency())));
    return *queue;
}

std::shared_ptr<Queue> makeSerialQueue(std::string label) { return std::make_shared<ThreadQueue>(std::move(label), 1); }

std::shared_ptr<Queue> makeWorkerQueue(std::string label, int workers) {
    return std::make_shared<ThreadQueue>(std::move(label), std::max(workers, 1));
}

std::shared_ptr<DelayedCall> Queue::asyncAfter(double delaySeconds, Task task) {
    return asyncAt(Clock::uptime() + std::max(delaySeconds, 0.0), std::move(task));
}

std::shared_ptr<DelayedCall> Queue::asyncAt(double dueUptime, Task task) {
    auto state = std::make_shared<DelayedCallState>();
    state->task = std::move(task);
    if (this == &mainQueue()) {
        // On the main run loop as a one-shot timer in the common modes, so that the
        // manual clock reaches it in step with the loop's other timers.
        Timer::scheduledOn(RunLoop::main(), std::max(dueUptime - Clock::uptime(), 0.0), false, [state](Timer&) {
            // Cancelling leaves the timer in place; the flag is looked at only here, when it
            // fires.
            if (!state->cancelled) state->task();
            // Frees the captures now, run or cancelled, even if the caller keeps the DelayedCall.
            state->task = nullptr;
        }, RunLoopMode::Common);
    } else {
        Scheduler::instance().schedule(dueUptime, this, state);
    }
    return std::make_shared<DelayedCall>(state);
}

void Queue::sync(Task task) {
    // True on any worker of the queue, so with several workers the task also runs inline, ahead of
    // tasks still queued.
    if (isCurrent()) {
        task();  // a serial queue would deadlock waiting for itself
        return;
    }
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    async([&] {
        task();
        std::lock_guard lock(m);
        done = true;
        // Notified under the lock, so the waiting caller cannot return and destroy m and cv, which
        // live on its stack, before this call is finished.
        cv.notify_all();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
}

void DelayedCall::cancel() { state_->cancelled = true; }
bool DelayedCall::isCancelled() const { return state_->cancelled; }

// --- DispatchTimer

struct DispatchTimer::State : std::enable_shared_from_this<DispatchTimer::State> {
    Queue* queue;
    double interval;
    Task handler;
    std::atomic<bool> cancelled{false};
    double start = 0;
    long count = 0;

    void scheduleNext() {
        if (cancelled) return;
        // Counted from start rather than from the last tick, so delays do not add up: start 10 and
        // interval 0.5 give 10, 10.5, 11. The first tick is due at once.
        const double due = start + interval * static_cast<double>(count);
        // A pending tick does not keep the state alive; once the timer is gone, it finds nothing
        // to lock and ends the chain.
        std::weak_ptr<State> weak = shared_from_this();
        auto fire = [weak] {
            auto self = weak.lock();
            if (!self || self->cancelled) return;
            ++self->count;
            self->scheduleNext();
            // The local self keeps the handler alive even if it destroys its own timer; the tick
            // scheduled just before then does nothing.
            self->handler();
        };
        queue->asyncAt(due, std::move(fire));
    }
};

DispatchTimer::DispatchTimer(Queue& queue, double intervalSeconds, Task handler) : state_(std::make_shared<State>()) {
    state_->queue = &queue;
    state_->interval = intervalSeconds;
    state_->handler = std::move(handler);
    state_->start = Clock::uptime();
    // Comes last, since on a worker queue the first tick may run before the constructor returns
    // and reads all these fields.
    state_->scheduleNext();
}

DispatchTimer::~DispatchTimer() { cancel(); }

void DispatchTimer::cancel() { state_->cancelled = true; }

// --- performAfterDelay

namespace {
std::mutex gPerformMutex;
// Keyed by the owner's address, which is only compared and never followed; one owner may have
// several calls waiting.
std::multimap<const void*, std::shared_ptr<DelayedCall>>& performs() {
    static auto* map = new std::multimap<const void*, std::shared_ptr<DelayedCall>>;
    return *map;
}
}  // namespace

void performAfterDelay(const void* owner, double delaySeconds, Task task) {
    // The map holds the call; the task only knows it weakly, so nothing holds itself.
    auto holder = std::make_shared<std::weak_ptr<DelayedCall>>();
    auto call = mainQueue().asyncAfter(delaySeconds, [owner, holder, task = std::move(task)] {
        {
            std::lock_guard lock(gPerformMutex);
            auto self = holder->lock();
            auto [begin, end] = performs().equal_range(owner);
            for (auto it = begin; it != end; ++it) {
                // Matches the call itself, so other calls of the same owner stay cancellable.
                if (it->second == self) {
                    performs().erase(it);
                    break;
                }
            }
        }
        // Runs after the lock is released, so the task may schedule or cancel performs itself; the
        // mutex is not recursive.
        task();
    });
    *holder = call;
    std::lock_guard lock(gPerformMutex);
    performs().emplace(owner, call);
}

void cancelPerforms(const void* owner) {
    std::lock_guard lock(gPerformMutex);
    auto [begin, end] = performs().equal_range(owner);
    for (auto it = begin; it != end; ++it) it->second->cancel();
    performs().erase(begin, end);
}

void cancelAllPerforms() {
    std::lock_guard lock(gPerformMutex);
    for (auto& [owner, call] : performs()) call->cancel();
    performs().clear();
}

}  // namespace base
