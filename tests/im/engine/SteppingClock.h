#pragma once

#include <atomic>
#include <memory>

#include "im/engine/EngineTime.h"
#include "im/engine/EngineTimings.h"

namespace enginetest {

// Real monotonic time that a test can move forward at once, so that a time-out falls due
// without the test waiting for it. Time also runs on by itself, as the engine's real waits
// (select, sleeps between steps) expect.
class SteppingClock : public Vexaro::EngineClock {
  public:
    [[nodiscard]] double Seconds() const override { return Vexaro::MonotonicSeconds() + offset_.load(); }
    void Advance(double seconds) { offset_.fetch_add(seconds); }

    // Timings measured on a new stepping clock (given back in clock).
    [[nodiscard]] static Vexaro::EngineTimings Timings(std::shared_ptr<SteppingClock>& clock,
                                                       Vexaro::EngineTimings timings = {}) {
        clock = std::make_shared<SteppingClock>();
        timings.clock = clock;
        return timings;
    }

    // Timings for the engine against loopback servers: measured on a new stepping clock (given
    // back in clock), with short real waits between the steps of a connection.
    [[nodiscard]] static Vexaro::EngineTimings LoopbackTimings(std::shared_ptr<SteppingClock>& clock) {
        Vexaro::EngineTimings timings = Timings(clock);
        timings.selectWaitMillis = 10;
        timings.disconnectWait = 0.05;
        timings.redirectWait = 0.02;
        timings.releaseWait = 0.02;
        return timings;
    }

  private:
    std::atomic<double> offset_{0};
};

}  // namespace enginetest
