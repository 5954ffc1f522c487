#include "im/engine/EngineTime.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>

#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>

#include "platform/base/Clock.h"

namespace Vexaro {

int64_t NowMillis() {
    timeval now{};
    gettimeofday(&now, nullptr);
    // The machine's clock moved to the demo's hour, as the app's own dates are.
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000 +
           std::llround(base::Clock::realWallShift() * 1000);
}

int64_t CacheStampNow() {
    const time_t now = time(nullptr);
    struct tm utc {};
    gmtime_r(&now, &utc);
    return static_cast<int64_t>(mktime(&utc));
}

double MonotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SleepMillis(int milliseconds) {
    if (milliseconds <= 0) return;
    timeval wait{milliseconds / 1000, (milliseconds % 1000) * 1000};
    // Linux leaves the time not slept in wait when a signal interrupts.
    while (select(0, nullptr, nullptr, nullptr, &wait) < 0 && errno == EINTR) {
    }
}

void SetSocketTimeouts(int fd, double seconds) {
    timeval timeout{static_cast<time_t>(seconds),
                    static_cast<suseconds_t>((seconds - static_cast<time_t>(seconds)) * 1e6)};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

}  // namespace Vexaro
