#pragma once

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"

namespace kqx::testing {

// Runs the main loop until idle, moves the manual clock on by seconds and runs the loop
// again, so that what falls due in that time has been delivered.
inline void settle(double seconds = 1) {
    base::RunLoop::main().runUntilIdle();
    base::Clock::advance(seconds);
    base::RunLoop::main().runUntilIdle();
}

}  // namespace kqx::testing
