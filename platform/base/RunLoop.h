#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/base/Task.h"

namespace base {

// Run-loop modes that matter to the app: a Default-mode timer pauses while the loop runs
// in Tracking mode (a scroll view being dragged); Common timers fire in both.
enum class RunLoopMode { Default, Tracking, Common };

class Timer;

// A thread's loop of posted tasks and timers. The main thread is the thread that first
// calls RunLoop::main(); base::mainQueue() posts to it. Other threads get a loop of their
// own through current() when they need timers.
class RunLoop {
public:
    static RunLoop& main();
    // The loop of the calling thread (created on first use).
    static RunLoop& current();
    bool isCurrentThread() const;
    static bool isMainThread();

    // Thread-safe. Tasks run in posting order, in any mode.
    void post(Task task);
    // Called on the posting thread after each post() from another thread and after each timer
    // another thread adds: a loop whose thread waits outside the loop's own wait (the window
    // waiting for input) is woken by it for the work. Empty: none. Thread-safe.
    void setWakeHook(std::function<void()> hook);
    // Whether tasks were posted that have not run yet.
    [[nodiscard]] bool hasPostedTasks() const;
    // How many posted tasks and timer fires the loop has run so far (housekeeping timers left
    // out): a turn that changed it ran something.
    [[nodiscard]] uint64_t workDone() const;

    // Runs until stop() is called.
    void run();
    void stop();
    // Runs tasks and timers until predicate is true or timeoutSeconds of real time pass.
    // Returns the predicate's last value. Waits (without spinning) for posts from other
    // threads in between.
    bool runUntil(const std::function<bool()>& predicate, double timeoutSeconds = 10.0);
    // Runs every task already posted and every timer already due, then returns. Tasks
    // posted while draining are run too.
    void runUntilIdle();
    // Runs for the given real-time seconds (for tests waiting on other threads).
    void runFor(double seconds);

    RunLoopMode mode() const;
    void setMode(RunLoopMode mode);  // Default or Tracking

    // Uptime of the earliest valid timer that may fire in the current mode, or a
    // negative value when there is none.
    double nextTimerDue() const;

    // Internal: timers register here.
    void addTimer(const std::shared_ptr<Timer>& timer);
    void removeTimer(const Timer* timer);

    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Drops every pending task and timer, and the wake hook (base::resetForTests()).
    void clear();

private:
    RunLoop();
    bool runOnce(bool mayWait, double maxWaitSeconds);
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace base
