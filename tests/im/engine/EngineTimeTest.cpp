/*
 * Compares the engine's clock functions with the C library's own readings, allowing small margins
 * for the time that passes between two calls.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "im/engine/EngineTime.h"

namespace {

// The engine's threads keep real time whatever the application's clock says.
TEST(EngineTime, ReadsRealTime) {
    const int64_t before = static_cast<int64_t>(time(nullptr)) * 1000;
    const int64_t now = Vexaro::NowMillis();
    EXPECT_GE(now, before);
    EXPECT_LT(now, before + 5000);
    const double start = Vexaro::MonotonicSeconds();
    Vexaro::SleepMillis(20);
    // One millisecond below the 20 slept leaves room for rounding.
    EXPECT_GE(Vexaro::MonotonicSeconds() - start, 0.019);
}

TEST(EngineTime, CacheStampIsUtcReadAsLocalTime) {
    const time_t now = time(nullptr);
    struct tm utc {};
    gmtime_r(&now, &utc);
    // In a zone eight hours ahead of UTC the stamp lies eight hours before the true time.
    const int64_t expected = static_cast<int64_t>(mktime(&utc));
    EXPECT_NEAR(static_cast<double>(Vexaro::CacheStampNow()), static_cast<double>(expected), 2.0);
}

}  // namespace
