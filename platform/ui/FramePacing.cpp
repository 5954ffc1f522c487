/*
 * Decides when a window draws and how long it may sleep. The caller repeats turn() and then waits
 * secondsToWait(); turn() runs the loop's work, compares the loop's work counter with workSeen_
 * and keeps at most one frame owed, which drawTime() holds back to one frame interval after the
 * last. Changes that come before that time share the one frame.
 */
#include "platform/ui/FramePacing.h"

#include <algorithm>

#include "platform/base/Clock.h"
#include "platform/base/Elapsed.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Timer.h"

namespace ui {

FramePacing::FramePacing(base::RunLoop& loop) : loop_(loop), workSeen_(loop.workDone()) {}

bool FramePacing::turn(bool handledInput) {
    loop_.runUntilIdle();
    const uint64_t work = loop_.workDone();
    const double now = base::Clock::uptime();
    if (handledInput || work != workSeen_) {
        const double from = handledInput ? now : now + kGatherSeconds;
        // Only an earlier time replaces the one owed: work at 4.995 asks for 5.007, input at 5.000
        // moves that to 5.000, and later work leaves it there.
        if (!owed_ || from < drawAt_) drawAt_ = from;
        owed_ = true;
    }
    workSeen_ = work;
    if (!owed_ || base::elapsedSeconds(now, drawTime()) > 0) return false;
    owed_ = false;
    lastFrame_ = now;
    ++frames_;
    return true;
}

double FramePacing::drawTime() const {
    return frames_ == 0 ? drawAt_ : std::max(drawAt_, lastFrame_ + kFrameSeconds);
}

double FramePacing::secondsToWait() const {
    if (loop_.hasPostedTasks()) return 0;
    const double now = base::Clock::uptime();
    double wait = owed_ ? std::max(0.0, drawTime() - now) : -1;
    // A negative wait stands for no frame owed, so a timer's wait replaces it instead of going
    // through min().
    if (const double due = loop_.nextTimerDue(); due >= 0) {
        const double untilDue = std::max(0.0, due - now);
        wait = wait < 0 ? untilDue : std::min(wait, untilDue);
    }
    return wait;
}

std::shared_ptr<base::Timer> scheduleAnimationSteps(double duration) {
    const double start = base::Clock::uptime();
    return base::Timer::scheduledOn(
        base::RunLoop::main(), FramePacing::kFrameSeconds, true,
        [start, duration](base::Timer& timer) {
            // This step drew the animation's end: no more.
            if (base::elapsedSeconds(start, base::Clock::uptime()) >= duration) timer.invalidate();
        },
        base::RunLoopMode::Common);
}

}  // namespace ui
