#pragma once

#include <cstdint>

// Time helpers of the engine. The engine's own threads run on real time, not on the
// application's clock.
namespace Vexaro {

// Wall-clock milliseconds since 1970: the machine's, moved to the demo's hour as the app's real
// wall clock is (base::Clock::shiftRealWall).
[[nodiscard]] int64_t NowMillis();
// The current UTC calendar time read back as local time, in seconds: the stamp written
// into the navigation caches.
[[nodiscard]] int64_t CacheStampNow();
// Monotonic seconds for measuring intervals (time-outs, waits); unaffected by clock
// changes.
[[nodiscard]] double MonotonicSeconds();
// Blocks the calling thread for the given milliseconds.
void SleepMillis(int milliseconds);
// Gives the blocking socket fd send and receive time-outs of the given seconds.
void SetSocketTimeouts(int fd, double seconds);

}  // namespace Vexaro
