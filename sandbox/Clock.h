#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace sandbox {

// An hour and a day in milliseconds, the unit of every time here.
inline constexpr int64_t kHourMillis = 60LL * 60 * 1000;
inline constexpr int64_t kDayMillis = 24 * kHourMillis;

// Wall-clock milliseconds since 1970: the machine's clock, moved to the demo's hour when one is set
// (setWallClockShift).
[[nodiscard]] int64_t nowMillis();
// From now on the wall clock reads `millis` ahead of the machine's (negative: behind), for the whole
// process; set before any thread reads it.
void setWallClockShift(int64_t millis);
// The demo's hour (KQX_DEMO_HOUR): "HH:MM", the local time the wall clock reads now, today, or
// "HH:MM@S", the local time it read at the machine's moment S (whole seconds since 1970) on S's
// day, the form scripts/run hands to every process of one demo so that processes started apart
// agree to the millisecond. The shift that makes the wall clock read so at the machine's time
// `machineNow`; nullopt for any other text.
[[nodiscard]] std::optional<int64_t> demoHourShift(std::string_view setting, int64_t machineNow);
// The machine's own clock, milliseconds since 1970.
[[nodiscard]] int64_t machineMillis();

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

// Seeded moments. The demo data says when things happened as a span before the demo world
// started ("HoursAgo", "minutesAgo") or as a day before it with a time of day. People do them
// while awake, between 08:00 and 22:00 local time: a seeded moment is placed in that waking time,
// counted back from the start at fourteen waking hours for each day, a little unevenly (by a few
// minutes) so that seeds an even span apart do not share their minutes and seconds, and always
// in the same order as the spans. The start's own day holds what fits between its 08:00 and the
// start (22:00 at the latest); a start before 08:00 has a quiet day so far, its last seeds on the
// evening before. This is the one rule every seed of the demo world follows.
[[nodiscard]] int64_t seededMoment(int64_t start, int64_t millisBeforeStart);
// A seed given as a day, `daysBefore` the start's day (0: that day), at `timeOfDay` (milliseconds
// after local midnight), as the span before the start that seededMoment places on that day: on a
// day before, at that time of day (within minutes from 09:00 to 21:00; the night before 08:00 and
// the hour after it in the day's first waking hour, the hour before 22:00 and the night after it in
// its last, each in half of it); on the start's own day the time of day scaled to the part of its waking time
// gone by, so that the day's seeds stay before the start and in their order whenever the world starts.
[[nodiscard]] int64_t daySeedSpan(int64_t start, long daysBefore, int64_t timeOfDay);
[[nodiscard]] int64_t seededMomentOnDay(int64_t start, long daysBefore, int64_t timeOfDay);
// A time of day for a seed the data gives as a whole day only: between 08:00 and 22:00, spread by
// the seed's key (its id), the same for the same key.
[[nodiscard]] int64_t seededTimeOfDay(std::string_view key);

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
    // The seed `hours` (a fraction too) before the world started (seededMoment); none that is not
    // a number of hours up to a century goes further back or after the start.
    [[nodiscard]] int64_t hoursBeforeStart(double hours) const {
        constexpr double kCentury = 100 * 365.25 * 24;
        const double bounded = std::isfinite(hours) ? std::clamp(hours, 0.0, kCentury) : 0.0;
        return seededMoment(startedAt_, std::llround(bounded * double(kHourMillis)));
    }
    // The seed that span before the world started (seededMoment).
    [[nodiscard]] int64_t seeded(int64_t millisBeforeStart) const {
        return seededMoment(startedAt_, millisBeforeStart);
    }
    // The seed on the day `days` before the world's start day at `timeOfDay` (seededMomentOnDay),
    // and its span before the start.
    [[nodiscard]] int64_t dayBeforeStart(long days, int64_t timeOfDay) const {
        return seededMomentOnDay(startedAt_, days, timeOfDay);
    }
    [[nodiscard]] int64_t daySpan(long days, int64_t timeOfDay) const {
        return daySeedSpan(startedAt_, days, timeOfDay);
    }

  private:
    Source source_;
    int64_t startedAt_ = 0;
};

}  // namespace sandbox
