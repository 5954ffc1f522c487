#pragma once

#include <any>
#include <functional>
#include <memory>

#include "platform/base/RunLoop.h"

namespace base {

// A timer on the run loop of the thread that scheduled it. The loop keeps the timer
// until it is invalidated (a one-shot timer invalidates itself after firing), so an
// owner that may die first must invalidate it in its destructor.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Handler = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Handler handler,
                                            RunLoopMode mode = RunLoopMode::Default, std::any userInfo = {});
    static std::shared_ptr<Timer> scheduledOn(RunLoop& loop, double interval, bool repeats, Handler handler,
                                              RunLoopMode mode = RunLoopMode::Default, std::any userInfo = {});
    // Adds the timer to another mode's set, as adding a timer for the common modes does.
    void setMode(RunLoopMode mode);
    RunLoopMode mode() const { return mode_; }
    // A housekeeping timer only looks (a poll that mostly finds nothing new) and hands what it
    // finds on as a task posted to its loop: its fires are left out of the loop's workDone(), so
    // that a window does not draw a frame for each of them.
    void setHousekeeping(bool housekeeping) { housekeeping_ = housekeeping; }
    bool isHousekeeping() const { return housekeeping_; }

    void fire();  // fires now; a repeating timer keeps its schedule
    void invalidate();
    bool isValid() const { return valid_; }
    double interval() const { return interval_; }
    bool repeats() const { return repeats_; }
    const std::any& userInfo() const { return userInfo_; }
    double fireUptime() const { return due_; }

    Timer(double interval, bool repeats, Handler handler, RunLoopMode mode, std::any userInfo);

private:
    friend class RunLoop;
    void fireFromLoop();

    double interval_;
    bool repeats_;
    Handler handler_;
    RunLoopMode mode_;
    std::any userInfo_;
    // A repeating timer's n-th fire is due at start_ + n * interval_, computed from the start
    // each time: adding the interval to the last due time accumulates rounding, and at a large
    // uptime the tenth of ten 0.1-s repeats then falls due just after a 1-s step.
    double start_ = 0;
    double fires_ = 1;  // n of the next fire (a whole number; a double to multiply exactly)
    double due_ = 0;
    bool valid_ = true;
    bool housekeeping_ = false;
    RunLoop* loop_ = nullptr;
};

}  // namespace base
