#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace sandbox {

// Wall-clock milliseconds since 1970.
[[nodiscard]] inline int64_t nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Millisecond times that strictly increase, even within one millisecond or when the wall
// clock steps back. Not thread-safe: its owner's lock guards it.
class IncreasingClock {
  public:
    int64_t next() {
        last_ = std::max(nowMillis(), last_ + 1);
        return last_;
    }
    // Later times never come at or before `time`.
    void passed(int64_t time) { last_ = std::max(last_, time); }

  private:
    int64_t last_ = 0;
};

}  // namespace sandbox
