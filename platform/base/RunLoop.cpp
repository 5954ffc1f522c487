#include "platform/base/RunLoop.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Timer.h"

namespace base {

struct RunLoop::State {
    mutable std::mutex mutex;
    std::condition_variable cv;
    std::deque<Task> tasks;
    std::vector<std::shared_ptr<Timer>> timers;
    std::thread::id owner;
    RunLoopMode mode = RunLoopMode::Default;
    bool stopRequested = false;
    std::shared_ptr<const std::function<void()>> wakeHook;
    std::atomic<uint64_t> workDone{0};

    // The hook to call once work handed to the loop is in and the lock let go, taken under the
    // lock: a loop waiting elsewhere is woken when the work came from another thread (the loop's
    // own thread is not waiting while it hands work over).
    std::shared_ptr<const std::function<void()>> hookToWake() const {
        return std::this_thread::get_id() == owner ? nullptr : wakeHook;
    }
};

namespace {

RunLoop* gMain = nullptr;
std::once_flag gMainOnce;

bool firesIn(RunLoopMode timerMode, RunLoopMode loopMode) {
    return timerMode == RunLoopMode::Common || timerMode == loopMode;
}

}  // namespace

RunLoop::RunLoop() : state_(std::make_unique<State>()) { state_->owner = std::this_thread::get_id(); }

RunLoop::~RunLoop() = default;

RunLoop& RunLoop::main() {
    std::call_once(gMainOnce, [] {
        // The first thread that asks for the main loop is the main thread. The loop of
        // that thread and the main loop are one object.
        gMain = &current();
    });
    return *gMain;
}

RunLoop& RunLoop::current() {
    // Never destroyed: timers and queues may refer to a loop after its thread ended.
    thread_local RunLoop* loop = new RunLoop;
    return *loop;
}

bool RunLoop::isCurrentThread() const { return state_->owner == std::this_thread::get_id(); }

bool RunLoop::isMainThread() { return main().isCurrentThread(); }

void RunLoop::post(Task task) {
    std::shared_ptr<const std::function<void()>> wake;
    {
        std::lock_guard lock(state_->mutex);
        state_->tasks.push_back(std::move(task));
        wake = state_->hookToWake();
    }
    state_->cv.notify_all();
    if (wake) (*wake)();
}

void RunLoop::setWakeHook(std::function<void()> hook) {
    auto shared = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
    std::lock_guard lock(state_->mutex);
    state_->wakeHook = std::move(shared);
}

bool RunLoop::hasPostedTasks() const {
    std::lock_guard lock(state_->mutex);
    return !state_->tasks.empty();
}

uint64_t RunLoop::workDone() const {
    return state_->workDone.load(std::memory_order_relaxed);
}

RunLoopMode RunLoop::mode() const {
    std::lock_guard lock(state_->mutex);
    return state_->mode;
}

void RunLoop::setMode(RunLoopMode mode) {
    {
        std::lock_guard lock(state_->mutex);
        state_->mode = mode == RunLoopMode::Common ? RunLoopMode::Default : mode;
    }
    state_->cv.notify_all();
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer) {
    std::shared_ptr<const std::function<void()>> wake;
    {
        std::lock_guard lock(state_->mutex);
        timer->loop_ = this;
        state_->timers.push_back(timer);
        wake = state_->hookToWake();
    }
    state_->cv.notify_all();
    if (wake) (*wake)();
}

void RunLoop::removeTimer(const Timer* timer) {
    std::lock_guard lock(state_->mutex);
    std::erase_if(state_->timers, [&](const auto& t) { return t.get() == timer; });
}

double RunLoop::nextTimerDue() const {
    std::lock_guard lock(state_->mutex);
    double next = -1;
    for (auto& t : state_->timers) {
        if (!t->valid_ || !firesIn(t->mode_, state_->mode)) continue;
        if (next < 0 || t->due_ < next) next = t->due_;
    }
    return next;
}

void RunLoop::clear() {
    std::vector<std::shared_ptr<Timer>> timers;
    std::deque<Task> tasks;
    {
        std::lock_guard lock(state_->mutex);
        tasks.swap(state_->tasks);
        timers.swap(state_->timers);
        state_->mode = RunLoopMode::Default;
        state_->stopRequested = false;
        state_->wakeHook = nullptr;
    }
    for (auto& t : timers) t->valid_ = false;
    // The dropped tasks go outside the lock: what they hold may post as it goes (a screen
    // whose last owner was a task). What those post is dropped too, a few rounds at most.
    for (int round = 0; round < 8 && !tasks.empty(); ++round) {
        tasks.clear();
        timers.clear();
        std::lock_guard lock(state_->mutex);
        tasks.swap(state_->tasks);
        timers.swap(state_->timers);
    }
    for (auto& t : timers) t->valid_ = false;
}

// Runs the posted tasks present at entry and the timers due now. Waits up to maxWait
// seconds of real time for work when there was none. Returns whether anything ran.
bool RunLoop::runOnce(bool mayWait, double maxWait) {
    std::deque<Task> tasks;
    std::shared_ptr<Timer> dueTimer;
    {
        std::unique_lock lock(state_->mutex);
        auto findDue = [&] {
            const double now = Clock::uptime();
            std::shared_ptr<Timer> best;
            for (auto& t : state_->timers) {
                if (!t->valid_ || !firesIn(t->mode_, state_->mode) || !Clock::isDue(t->due_, now)) continue;
                if (!best || t->due_ < best->due_) best = t;
            }
            return best;
        };
        tasks.swap(state_->tasks);
        dueTimer = findDue();
        if (tasks.empty() && !dueTimer && mayWait && !state_->stopRequested) {
            double wait = maxWait;
            if (!Clock::isManual()) {
                for (auto& t : state_->timers)
                    if (t->valid_ && firesIn(t->mode_, state_->mode))
                        wait = std::min(wait, std::max(0.0, t->due_ - Clock::uptime()));
            }
            state_->cv.wait_for(lock, std::chrono::duration<double>(std::max(wait, 0.0)));
            tasks.swap(state_->tasks);
            dueTimer = findDue();
        }
    }
    for (auto& task : tasks) {
        state_->workDone.fetch_add(1, std::memory_order_relaxed);
        task();
    }
    if (dueTimer) {
        if (!dueTimer->housekeeping_) state_->workDone.fetch_add(1, std::memory_order_relaxed);
        dueTimer->fireFromLoop();
    }
    return !tasks.empty() || dueTimer;
}

void RunLoop::run() {
    for (;;) {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->stopRequested) {
                state_->stopRequested = false;
                return;
            }
        }
        runOnce(true, 0.05);
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopRequested = true;
    }
    state_->cv.notify_all();
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double timeoutSeconds) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(timeoutSeconds));
    for (;;) {
        if (predicate()) return true;
        auto left = duration<double>(deadline - steady_clock::now()).count();
        if (left <= 0) return predicate();
        runOnce(true, std::min(left, 0.01));
    }
}

void RunLoop::runUntilIdle() {
    for (int i = 0; i < 1'000'000 && runOnce(false, 0); ++i) {
    }
}

void RunLoop::runFor(double seconds) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(seconds));
    while (steady_clock::now() < deadline)
        runOnce(true, std::min(0.01, duration<double>(deadline - steady_clock::now()).count()));
}

}  // namespace base
