/*
 * Creates timers, hands them to a run loop and runs their handlers. A repeating timer fired by the
 * loop gets its next due time before its handler runs, while a direct fire leaves the schedule
 * alone. On both paths a one-shot timer ends in invalidation.
 */
#include "platform/base/Timer.h"

#include <cmath>

#include "platform/base/Clock.h"

namespace base {

Timer::Timer(double interval, bool repeats, Handler handler, RunLoopMode mode, std::any userInfo)
    : interval_(interval < 0.0001 ? 0.0001 : interval),
      repeats_(repeats),
      handler_(std::move(handler)),
      mode_(mode),
      userInfo_(std::move(userInfo)) {}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Handler handler, RunLoopMode mode,
                                        std::any userInfo) {
    return scheduledOn(RunLoop::current(), interval, repeats, std::move(handler), mode, std::move(userInfo));
}

std::shared_ptr<Timer> Timer::scheduledOn(RunLoop& loop, double interval, bool repeats, Handler handler,
                                          RunLoopMode mode, std::any userInfo) {
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(handler), mode, std::move(userInfo));
    // Both times are set before addTimer, so the loop is never handed a timer still due at 0.
    timer->start_ = Clock::uptime();
    timer->due_ = timer->start_ + timer->interval_;
    loop.addTimer(timer);
    return timer;
}

void Timer::setMode(RunLoopMode mode) {
    // Once Common, a timer stays Common whichever mode is passed.
    if (mode_ != mode) mode_ = RunLoopMode::Common;
}

void Timer::fire() {
    if (!valid_) return;
    auto self = shared_from_this();
    auto handler = handler_;  // the handler may invalidate the timer while it runs
    if (handler) handler(*this);
    if (!repeats_) invalidate();
}

void Timer::fireFromLoop() {
    if (!valid_) return;
    auto self = shared_from_this();
    if (repeats_) {
        // Keep the schedule: the next fire is one interval after this one was due,
        // skipping any that were missed entirely.
        const double now = Clock::uptime();
        fires_ += 1;
        // With start 0, interval 1 and now 3.5, n goes from 1 to 2; 2 is past, so n becomes
        // floor(3.5) + 1 = 4 and the fires at 2 and 3 are dropped.
        if (Clock::isDue(start_ + fires_ * interval_, now)) fires_ = std::floor((now - start_) / interval_) + 1;
        due_ = start_ + fires_ * interval_;
        if (Clock::isDue(due_, now)) due_ = start_ + ++fires_ * interval_;
    }
    auto handler = handler_;
    if (handler) handler(*this);
    if (!repeats_) invalidate();
}

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    handler_ = nullptr;  // release what the handler captured
    if (loop_) loop_->removeTimer(this);
}

}  // namespace base
