#pragma once

#include <cmath>

namespace base {

// The seconds from one reading of Clock::uptime() (or now()) to a later one, rounded to the
// millisecond. A difference of two readings loses the last bits of the larger one (65 s from
// 77.7 s comes out as 64.99999999999999), which a count of whole seconds truncates to a second
// less and a time-out compared with it passes a tick late, depending on the uptime the clock
// started at: rounded, an exact number of seconds reads exactly.
[[nodiscard]] inline double elapsedSeconds(double earlier, double later) {
    return std::round((later - earlier) * 1000) / 1000;
}

}  // namespace base
