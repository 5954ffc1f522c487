#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

namespace sandbox {

// An hour and a day in milliseconds, the unit of every time here.
inline constexpr int64_t kHourMillis = 60LL * 60 * 1000;
inline constexpr int64_t kDayMillis = 24 * kHourMillis;

// Wall-clock milliseconds since 1970.
[[nodiscard]] inline int64_t nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Millisecond times that strictly increase, even within one millisecond or when the wall
// clock steps back. They follow the wall clock, or another source a test sets (a service whose
// clock differs from the device's). Not thread-safe: its owner's lock guards it.
class IncreasingClock {
  public:
    int64_t next() {
        last_ = std::max(source_ ? source_() : nowMillis(), last_ + 1);
        return last_;
    }
    // Later times never come at or before `time`.
    void passed(int64_t time) { last_ = std::max(last_, time); }
    // Milliseconds since 1970; none is the wall clock.
    void follow(std::function<int64_t()> source) { source_ = std::move(source); }

  private:
    int64_t last_ = 0;
    std::function<int64_t()> source_;
};

// The demo world's clock: the wall clock, or another source that a test sets (the app's test
// clock), so that the demo's dates agree with the app's idea of now. Demo dates count back
// from the moment it was started, taken in whole seconds so that a time written to the second
// ("yyyy-MM-dd HH:mm:ss") and read back never falls before it. Not thread-safe: its owner's
// lock guards it.
class DemoClock {
  public:
    using Source = std::function<int64_t()>;  // milliseconds since 1970

    // Reads the source (the wall clock when none is set) and counts from there.
    void start() { startedAt_ = now() / 1000 * 1000; }
    void use(Source source) {
        source_ = std::move(source);
        start();
    }
    [[nodiscard]] int64_t now() const { return source_ ? source_() : nowMillis(); }
    [[nodiscard]] int64_t startedAt() const { return startedAt_; }
    // The moment `hours` (a fraction too, so that seeded times fall on any minute and second)
    // before the world started.
    [[nodiscard]] int64_t hoursBeforeStart(double hours) const {
        return startedAt_ - std::llround(hours * double(kHourMillis));
    }

  private:
    Source source_;
    int64_t startedAt_ = 0;
};

}  // namespace sandbox
