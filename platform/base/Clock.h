#pragma once

namespace base {

// The one clock of the process. Timers, delayed calls, dispatch timers, animation
// completions, dates ("now") and the monotonic uptime all read it. Tests switch it to
// manual and move it with advance(), which also fires everything that falls due on the
// way, in time order, so that a 120-second poll runs in microseconds.
//
// The manual clock keeps whole ticks (kTicksPerSecond a second): advances and due times are
// rounded to the tick, and a due time is reached when its tick is, so that advances in
// parts (2.9 s then 0.1 s) reach a time due 3 s later at any uptime, whatever the last bits
// of a sum of doubles would say. Every due check (the run loop's, the scheduler's and
// advance()'s own) goes through isDue().
class Clock {
public:
    // Seconds since 1970 (the wall clock: the machine's, moved by shiftRealWall, unless manual).
    static double now();
    // Monotonic seconds since an arbitrary start; separate from the wall clock.
    static double uptime();

    // Manual mode: time stands still until advance() moves it. wallStart is the
    // wall-clock time the manual clock starts at.
    static void useManual(double wallStart = 1'700'000'000.0);
    // Manual mode with the uptime set as well: for tests of schedules that must hold at any
    // uptime. Only before anything is scheduled on the clock.
    static void useManualAt(double uptime, double wallStart = 1'700'000'000.0);
    // Manual timers on the machine's wall clock: advance() moves the uptime and fires what
    // falls due as in manual mode, while now() reads the real date. For a walk against
    // services in other processes, which stamp what they keep with their own wall clocks:
    // the dates both sides show then agree however far the timers were stepped. Durations
    // are measured on the uptime (a wall clock may be set back or forward at any time).
    static void useManualTimersOnRealWall();
    static void useReal();
    static bool isManual();

    // The real wall clock reads `seconds` ahead of the machine's from now on (negative: behind),
    // in real mode and under manual timers on the real wall; the messaging engine's clock follows
    // it too. For the demo's hour (DemoHour.h): the app and the services beside it start their
    // days at one chosen time without touching the machine's clock. Set before other threads run.
    static void shiftRealWall(double seconds);
    [[nodiscard]] static double realWallShift();

    static constexpr double kTicksPerSecond = 1e6;
    // Whether something due at uptime `due` has fallen due at uptime `now`: within a tick.
    static bool isDue(double due, double now);
    // Whether it has fallen due at the clock's uptime.
    static bool isDue(double due) { return isDue(due, uptime()); }

    // Moves the manual clock forward by seconds, stopping at every timer and delayed
    // call that falls due on the way. When called on the main thread, the main run loop
    // runs what became due (timers and posted tasks) at each stop. No effect in real mode.
    static void advance(double seconds);
    // Sets the wall clock of the manual clock (uptime is left alone); a manual clock on the
    // real wall clock takes a wall clock of its own from then on.
    static void setNow(double wallTime);
};

}  // namespace base
