#include "platform/base/Clock.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include "platform/base/RunLoop.h"
#include "platform/base/Scheduler.h"

namespace base {
namespace {

std::atomic<bool> gManual{false};
// Manual timers while now() reads the machine's wall clock.
std::atomic<bool> gRealWall{false};
std::atomic<double> gRealWallShift{0};
std::mutex gManualMutex;
double gManualUptime = 0;
double gManualWallOffset = 0;  // wall = uptime + offset

double realUptime() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

double Clock::now() {
    if (gManual.load() && !gRealWall.load()) {
        std::lock_guard lock(gManualMutex);
        return gManualUptime + gManualWallOffset;
    }
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count() + gRealWallShift.load();
}

double Clock::uptime() {
    if (gManual.load()) {
        std::lock_guard lock(gManualMutex);
        return gManualUptime;
    }
    return realUptime();
}

void Clock::useManual(double wallStart) {
    std::lock_guard lock(gManualMutex);
    // Start the manual uptime where the real one is, so pending deadlines keep their meaning.
    gManualUptime = gManual.load() ? gManualUptime : realUptime();
    gManualWallOffset = wallStart - gManualUptime;
    gRealWall = false;
    gManual = true;
}

void Clock::useManualTimersOnRealWall() {
    useManual(now());
    gRealWall = true;
}

void Clock::useManualAt(double uptime, double wallStart) {
    std::lock_guard lock(gManualMutex);
    gManualUptime = uptime;
    gManualWallOffset = wallStart - gManualUptime;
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
    gManualWallOffset = wallTime - gManualUptime;
    gRealWall = false;
}

void Clock::advance(double seconds) {
    if (!gManual.load() || seconds < 0) return;
    const double target = uptime() + seconds;
    const bool onMain = RunLoop::isMainThread();
    auto setUptime = [](double t) {
        std::lock_guard lock(gManualMutex);
        if (t > gManualUptime) gManualUptime = t;
    };
    // Stop at every due time on the way, so that repeating timers fire as often as they
    // would have and each sees the time it was due at.
    for (int guard = 0; guard < 10'000'000; ++guard) {
        if (onMain) RunLoop::main().runUntilIdle();
        double next = Scheduler::instance().nextDue();
        if (onMain) {
            double mainNext = RunLoop::main().nextTimerDue();
            if (mainNext >= 0 && (next < 0 || mainNext < next)) next = mainNext;
        }
        if (next < 0 || next > target) break;
        setUptime(next);
        Scheduler::instance().fireDue();
        if (onMain) RunLoop::main().runUntilIdle();
    }
    setUptime(target);
    Scheduler::instance().fireDue();
    if (onMain) RunLoop::main().runUntilIdle();
}

}  // namespace base
