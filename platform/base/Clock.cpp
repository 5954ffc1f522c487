/*
 * Gives wall time and uptime, either from the machine or from a manual tick count that advance
 * moves forward. Manual wall time is the uptime plus an offset, so the wall can be set without
 * moving any deadline. advance steps from one due time to the next and fires the Scheduler's
 * timers, and on the main thread the main run loop's too.
 */
#include "platform/base/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "platform/base/RunLoop.h"
#include "platform/base/Scheduler.h"

namespace base {
namespace {

std::atomic<bool> gManual{false};
// Manual timers while now() reads the machine's wall clock.
std::atomic<bool> gRealWall{false};
// Added only where now() reads the machine's clock; uptime and the manual wall ignore it.
std::atomic<double> gRealWallShift{0};
std::mutex gManualMutex;
int64_t gManualTicks = 0;       // the manual uptime, in ticks
double gManualWallOffset = 0;  // wall = uptime + offset

// Rounds to the nearest tick. Counting in whole ticks keeps many small advances from gathering
// floating-point error.
int64_t toTicks(double seconds) { return std::llround(seconds * Clock::kTicksPerSecond); }
double fromTicks(int64_t ticks) { return static_cast<double>(ticks) / Clock::kTicksPerSecond; }

double realUptime() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

double Clock::now() {
    if (gManual.load() && !gRealWall.load()) {
        std::lock_guard lock(gManualMutex);
        return fromTicks(gManualTicks) + gManualWallOffset;
    }
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count() + gRealWallShift.load();
}

double Clock::uptime() {
    if (gManual.load()) {
        std::lock_guard lock(gManualMutex);
        return fromTicks(gManualTicks);
    }
    return realUptime();
}

// Both times are rounded first, so a deadline later than now by less than the rounding shows
// counts as due.
bool Clock::isDue(double due, double now) { return toTicks(due) <= toTicks(now); }

void Clock::useManual(double wallStart) {
    std::lock_guard lock(gManualMutex);
    // Start the manual uptime where the real one is, so pending deadlines keep their meaning.
    if (!gManual.load()) gManualTicks = toTicks(realUptime());
    // With an uptime of 50 and a wallStart of 1000 the offset is 950, so after advance(5) now()
    // gives 1005.
    gManualWallOffset = wallStart - fromTicks(gManualTicks);
    gRealWall = false;
    gManual = true;
}

void Clock::useManualTimersOnRealWall() {
    useManual(now());
    // Must follow useManual, which clears this flag.
    gRealWall = true;
}

void Clock::useManualAt(double uptime, double wallStart) {
    std::lock_guard lock(gManualMutex);
    // Unlike useManual, this replaces the uptime outright, so deadlines already pending are
    // measured against the new value.
    gManualTicks = toTicks(uptime);
    gManualWallOffset = wallStart - fromTicks(gManualTicks);
    gRealWall = false;
    gManual = true;
}

void Clock::useReal() {
    gManual = false;
    gRealWall = false;
    Scheduler::instance().wake();
}

bool Clock::isManual() { return gManual.load(); }

void Clock::shiftRealWall(double seconds) {
    gRealWallShift = seconds;
}

double Clock::realWallShift() {
    return gRealWallShift.load();
}

void Clock::setNow(double wallTime) {
    std::lock_guard lock(gManualMutex);
    // Only the offset changes: at uptime 50, setting the wall to 2000 makes it 1950, and timers
    // stay as far off as before.
    gManualWallOffset = wallTime - fromTicks(gManualTicks);
    gRealWall = false;
}

void Clock::advance(double seconds) {
    // Does nothing on the real clock or for a negative step; a step of 0 still fires what is due
    // now.
    if (!gManual.load() || seconds < 0) return;
    int64_t target;
    {
        std::lock_guard lock(gManualMutex);
        target = gManualTicks + toTicks(seconds);
    }
    const bool onMain = RunLoop::isMainThread();
    auto setTicks = [](int64_t t) {
        std::lock_guard lock(gManualMutex);
        // Time never runs backwards: a timer already overdue fires at the current tick.
        if (t > gManualTicks) gManualTicks = t;
    };
    // Stop at every due time on the way, so that repeating timers fire as often as they
    // would have and each sees the time it was due at.
    for (int guard = 0; guard < 10'000'000; ++guard) {
        // Runs queued blocks first, so that timers they add are seen when the next due time is
        // chosen.
        if (onMain) RunLoop::main().runUntilIdle();
        double next = Scheduler::instance().nextDue();
        if (onMain) {
            double mainNext = RunLoop::main().nextTimerDue();
            if (mainNext >= 0 && (next < 0 || mainNext < next)) next = mainNext;
        }
        // A negative due time means none is waiting. With timers due at 3, 6, 9 and 12, advancing
        // from 0 to 10 stops at the first three and leaves the loop at 12.
        if (next < 0 || toTicks(next) > target) break;
        setTicks(toTicks(next));
        // Called without gManualMutex held, since a callback that reads now() or uptime() takes
        // that lock itself.
        Scheduler::instance().fireDue();
        if (onMain) RunLoop::main().runUntilIdle();
    }
    // Covers the stretch from the last stop to the target, such as from 9 to 10.
    setTicks(target);
    Scheduler::instance().fireDue();
    if (onMain) RunLoop::main().runUntilIdle();
}

}  // namespace base
