// The demo's hour: the real wall clock reads a chosen time of today in the app's time zone, the
// machine's clock untouched, and every process handed the same moment reads the same time.
#include "platform/base/DemoHour.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/Date.h"

namespace base {
namespace {

constexpr const char* kPattern = "yyyy-MM-dd HH:mm:ss";

double at(const std::string& text) {
    return dates::parse(text, kPattern)->secondsSince1970;
}

TEST(DemoHour, TheWallClockReadsTheHourOfTheDayInTheAppsTimeZone) {
    const double machine = at("2026-12-14 03:12:05");
    // 00:30 of the next day in the app's zone, still the day before in UTC: the clock reads 08:00 of
    // the 15th there, 7 h 30 min ahead.
    const double pastMidnight = at("2026-12-15 00:30:00");
    const struct {
        std::string setting;
        std::optional<std::string> reads;  // at the machine's moment
    } cases[] = {
        {"13:00", "2026-12-14 13:00:00"},
        {"8:05", "2026-12-14 08:05:00"},
        {"00:00", "2026-12-14 00:00:00"},
        {"23:59", "2026-12-14 23:59:00"},
        // 21:30 at a moment 3 h 12 min later, on that moment's day.
        {"21:30@" + std::to_string(std::llround(machine) + 3 * 3600 + 12 * 60), "2026-12-14 18:18:00"},
        {"08:00@" + std::to_string(std::llround(pastMidnight)), "2026-12-14 10:42:05"},
        {"", std::nullopt},
        {"24:00", std::nullopt},
        {"12:60", std::nullopt},
        {"1200", std::nullopt},
        {"12:0", std::nullopt},
        {"123:00", std::nullopt},
        {"-1:00", std::nullopt},
        {"+1:00", std::nullopt},
        {" 12:00", std::nullopt},
        {"12:00 ", std::nullopt},
        {"12:00@", std::nullopt},
        {"12:00@17x", std::nullopt},
        {"12:00@-5", std::nullopt},
        {"12:00@99999999999999999999999", std::nullopt},
        {"12:00@1@2", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        const auto shift = demoHourShift(c.setting, machine);
        ASSERT_EQ(shift.has_value(), c.reads.has_value());
        if (shift) EXPECT_EQ(dates::format(Date{machine + *shift}, kPattern), *c.reads);
    }
}

// Read from the environment at the start, as the app and the demo company's client do: dates follow
// the hour under the tour's clock while timers still step, and a bad value is refused.
TEST(DemoHour, TheSettingMovesTheRealWallClockOnly) {
    using std::chrono::system_clock;
    const auto machine = [] {
        return std::chrono::duration<double>(system_clock::now().time_since_epoch()).count();
    };
    const double now = machine();
    const std::string today = dates::format(Date{now}, "yyyy-MM-dd");
    ::setenv("KQX_DEMO_HOUR", ("21:00@" + std::to_string(std::llround(now))).c_str(), 1);
    std::string error;
    ASSERT_TRUE(followDemoHour(&error)) << error;
    Clock::useManualTimersOnRealWall();
    const double wall = Clock::now();
    EXPECT_NEAR(wall - machine(), at(today + " 21:00:00") - std::llround(now), 60);
    Clock::advance(600);
    EXPECT_NEAR(Clock::now() - machine(), wall - now, 60);

    ::setenv("KQX_DEMO_HOUR", "9 Uhr", 1);
    EXPECT_FALSE(followDemoHour(&error));
    EXPECT_NE(error.find("KQX_DEMO_HOUR"), std::string::npos);
    ::unsetenv("KQX_DEMO_HOUR");
    Clock::shiftRealWall(0);
    EXPECT_TRUE(followDemoHour(&error));
    EXPECT_EQ(Clock::realWallShift(), 0);
    EXPECT_NEAR(Clock::now(), machine(), 60);
    Clock::useManual();
}

}  // namespace
}  // namespace base
