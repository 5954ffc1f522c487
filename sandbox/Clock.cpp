#include "sandbox/Clock.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <iterator>
#include <numbers>

#include "platform/base/DemoHourSetting.h"
#include "sandbox/BackendText.h"

namespace sandbox {
namespace {

std::atomic<int64_t> gWallClockShift{0};

// Waking time, local: from 08:00 to 22:00.
constexpr int64_t kWakingStart = 8 * kHourMillis;
constexpr int64_t kWakingEnd = 22 * kHourMillis;
constexpr int64_t kWakingDay = kWakingEnd - kWakingStart;
constexpr int64_t kLongestSeed = 100LL * 365 * kDayMillis;
// Where a day seed's time of day falls in its day's waking time (milliseconds after its 08:00): from
// 09:00 to 21:00 as it is; the night before 08:00 and the hour after it share the first hour, the
// hour before 22:00 and the night after it the last, each half an hour, so that a seed of the night
// takes a minute of its own near its end of the day, in its order.
struct DayKnot {
    int64_t time;
    int64_t into;
};
constexpr DayKnot kDayKnots[] = {
    {0, 0},
    {kWakingStart, kHourMillis / 2},
    {kWakingStart + kHourMillis, kHourMillis},
    {kWakingEnd - kHourMillis, kWakingDay - kHourMillis},
    {kWakingEnd, kWakingDay - kHourMillis / 2},
    {kDayMillis, kWakingDay},
};
// A start before 08:00 has no waking time yet: its day's seeds take the last minutes of the
// evening before.
constexpr int64_t kQuietDaySeeds = 10 * 60 * 1000;
// The unevenness: within a day's waking time, time runs on at between half and one and a half its
// pace, in waves that move a seed by at most about three minutes and never out of its day, each
// day's waves shifted by the golden angle from the day before's.
constexpr double kUnevenWaves = 23;
constexpr double kUnevenness = 0.5;
constexpr double kGoldenAngle = 2.399963229728653;

// A time of day (0 to a day less a millisecond) as its place in the waking time, always before
// its end.
int64_t wakingInto(int64_t time) {
    size_t next = 1;
    while (next + 1 < std::size(kDayKnots) && time >= kDayKnots[next].time) ++next;
    const DayKnot& from = kDayKnots[next - 1];
    const DayKnot& to = kDayKnots[next];
    return from.into + (time - from.time) * (to.into - from.into) / (to.time - from.time);
}

int64_t localMidnight(int64_t millis) {
    const int64_t offset = kServiceUtcOffsetSeconds * 1000;
    const int64_t local = millis + offset;
    const int64_t intoDay = ((local % kDayMillis) + kDayMillis) % kDayMillis;
    return local - intoDay - offset;
}

// The moment `into` after the beginning of a day's waking time of `length`, unevenly: the waves
// keep it growing, as their pace never falls below half, and move nothing at either end.
int64_t unevenly(int64_t dayStart, int64_t length, int64_t into) {
    if (length <= 0) return dayStart;
    constexpr double kTurn = 2 * std::numbers::pi;
    const double phase =
        std::fmod(double((dayStart + kServiceUtcOffsetSeconds * 1000) / kDayMillis) * kGoldenAngle, kTurn);
    const double share = double(into) / double(length);
    const double moved = kUnevenness / (kTurn * kUnevenWaves) *
                         (std::sin(kTurn * kUnevenWaves * share + phase) - std::sin(phase));
    return dayStart + std::clamp<int64_t>(std::llround((share + moved) * double(length)), 0, length);
}

}  // namespace

int64_t machineMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int64_t nowMillis() {
    return machineMillis() + gWallClockShift.load(std::memory_order_relaxed);
}

void setWallClockShift(int64_t millis) {
    gWallClockShift.store(millis, std::memory_order_relaxed);
}

std::optional<int64_t> demoHourShift(std::string_view setting, int64_t machineNow) {
    const auto read = base::readDemoHourSetting(setting);
    if (!read) return std::nullopt;
    const int64_t anchor = read->anchorSeconds ? *read->anchorSeconds * 1000 : machineNow;
    return localMidnight(anchor) + (int64_t(read->hour) * 60 + read->minute) * 60 * 1000 - anchor;
}

int64_t seededMoment(int64_t start, int64_t millisBeforeStart) {
    const int64_t before = std::clamp<int64_t>(millisBeforeStart, 0, kLongestSeed);
    // The waking time between the seed and the start, counted back: the start's day from its
    // 08:00 (its waking time so far), then each day before from its 22:00.
    int64_t left = std::llround(double(before) * double(kWakingDay) / double(kDayMillis));
    const int64_t midnight = localMidnight(start);
    const int64_t today = std::clamp<int64_t>(start - midnight - kWakingStart, 0, kWakingDay);
    if (today > 0 && left <= today) return unevenly(midnight + kWakingStart, today, today - left);
    left -= today;
    // A whole number of waking days back is the morning of the last of them, not the evening
    // of the day before it.
    const int64_t daysBack = left > 0 ? (left - 1) / kWakingDay : 0;
    const int64_t dayStart = midnight - (daysBack + 1) * kDayMillis + kWakingStart;
    return unevenly(dayStart, kWakingDay, kWakingDay - (left - daysBack * kWakingDay));
}

int64_t daySeedSpan(int64_t start, long daysBefore, int64_t timeOfDay) {
    const int64_t midnight = localMidnight(start);
    const int64_t days = std::clamp<int64_t>(daysBefore, 0, kLongestSeed / kDayMillis);
    const int64_t into = wakingInto(std::clamp<int64_t>(timeOfDay, 0, kDayMillis - 1));
    // The waking time before the start: the start's day so far, its seeds spread over it by their
    // time of day, then whole waking days back. A quiet start's evening before lends its last
    // minutes to that day's seeds, its own squeezed into the rest.
    const int64_t today = std::clamp<int64_t>(start - midnight - kWakingStart, 0, kWakingDay);
    int64_t left = 0;
    if (days == 0) {
        const int64_t span = today > 0 ? today : kQuietDaySeeds;
        left = span - std::clamp<int64_t>(timeOfDay, 0, kDayMillis - 1) * span / kDayMillis;
    } else if (days == 1 && today == 0) {
        left = kQuietDaySeeds + (kWakingDay - into) * (kWakingDay - kQuietDaySeeds) / kWakingDay;
    } else {
        left = today + (days - 1) * kWakingDay + kWakingDay - into;
    }
    // As a span of the clock's time, which seededMoment turns back into exactly that waking time.
    return std::llround(double(left) * double(kDayMillis) / double(kWakingDay));
}

int64_t seededMomentOnDay(int64_t start, long daysBefore, int64_t timeOfDay) {
    return seededMoment(start, daySeedSpan(start, daysBefore, timeOfDay));
}

int64_t seededTimeOfDay(std::string_view key) {
    uint64_t hash = 1469598103934665603ull;
    for (const char c : key) hash = (hash ^ uint8_t(c)) * 1099511628211ull;
    return kWakingStart + int64_t(hash % uint64_t(kWakingDay / 1000)) * 1000;
}

}  // namespace sandbox
