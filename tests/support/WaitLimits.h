#pragma once

namespace kqx::testing {

// How long a test waits for what crosses threads or processes: answers over loopback, timers
// and work on other queues. A wait returns as soon as its condition holds, so the limit costs
// nothing when all is well; it only has to hold on a slow, loaded machine.
inline constexpr double kCrossThreadLimit = 60;

}  // namespace kqx::testing
