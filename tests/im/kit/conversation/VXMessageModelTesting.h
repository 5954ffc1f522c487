#pragma once

namespace vx_testing {

// The directions of a message model: sent by the signed-in user, or received.
inline constexpr unsigned kOwn = 1;
inline constexpr unsigned kReceived = 2;

}  // namespace vx_testing
