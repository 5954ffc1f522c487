/*
 * Checks date formatting, parsing and calendar arithmetic in the app's time zone, with Shanghai
 * and Chinese names as the expected defaults. Nearly all cases hang on two fixed moments, chosen
 * so that a calculation made in UTC lands on another hour or even another day. The manual clock
 * supplies "now", and scoped settings swap the zone and locale for a single block.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Date.h"
#include "platform/base/Files.h"
#include "platform/base/Settings.h"
#include "tests/support/SettingsOverride.h"
#include "tests/support/TestEnvironment.h"

namespace base {
// Readable failures instead of raw bytes.
void PrintTo(const Date& d, std::ostream* os) {
    *os << std::fixed << d.secondsSince1970 << " (" << dates::format(d, "yyyy-MM-dd HH:mm:ss") << ")";
}
}  // namespace base

using base::Date;
namespace dates = base::dates;

namespace {

// 2025-03-07 08:05:09 in Shanghai (a Friday); 2025-03-07 00:30 there is still the 6th in UTC.
constexpr double kFriday = 1741305909;
// 29109 s before kFriday, which is 8 h 5 min 9 s. In UTC this moment is 16:00 on the 6th.
constexpr double kFridayMidnight = 1741276800;

using kqx::testing::SettingsOverride;

}  // namespace

TEST(Date, NowFollowsTheClock) {
    base::Clock::setNow(kFriday);
    EXPECT_EQ(Date::now().secondsSince1970, kFriday);
    base::Clock::advance(60);
    EXPECT_EQ(Date::now(), Date{kFriday + 60});
    EXPECT_LT(Date{1}, Date{2});
}

TEST(Date, FormatsInShanghaiWithChineseNames) {
    // Single letters drop the leading zero, so M/d H gives 3/7 8 where MM-dd HH gives 03-07 08.
    // Chinese characters and line breaks in a pattern are copied as they are.
    const std::pair<std::string, std::string> cases[] = {
        {"yyyy-MM-dd", "2025-03-07"},
        {"yyyy-MM-dd HH:mm:ss", "2025-03-07 08:05:09"},
        {"yyyy-MM-dd HH:mm", "2025-03-07 08:05"},
        {"yyyy/M/d H:mm:ss", "2025/3/7 8:05:09"},
        {"yyyy-MM", "2025-03"},
        {"yyyyMMddHHmmss", "20250307080509"},
        {"MM月dd日", "03月07日"},
        {"HH : mm", "08 : 05"},
        {"MM月dd日\nEEEE", "03月07日\n星期五"},
    };
    for (const auto& [pattern, text] : cases)
        EXPECT_EQ(dates::format(Date{kFriday}, pattern), text) << pattern;
}

TEST(Date, ParsesWhatItFormats) {
    const std::pair<std::string, std::string> cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "2025-03-07 08:05:09"},
        {"yyyy/M/d H:mm:ss", "2025/3/7 8:05:09"},
        {"yyyyMMddHHmmss", "20250307080509"},
    };
    for (const auto& [pattern, text] : cases) {
        const auto parsed = dates::parse(text, pattern);
        // Stops here on a failed parse, because the next line dereferences the result.
        ASSERT_TRUE(parsed.has_value()) << pattern;
        EXPECT_EQ(parsed->secondsSince1970, kFriday) << pattern;
    }
    // Without a time in the pattern the result is midnight in Shanghai, not in UTC.
    EXPECT_EQ(dates::parse("2025-03-07", "yyyy-MM-dd"), Date{kFridayMidnight});
    // Shanghai's 1 January 1970 began eight hours before the epoch, so a valid date can be
    // negative and the sign cannot serve as an error mark.
    EXPECT_EQ(dates::parse("1970-01-01", "yyyy-MM-dd"), Date{-8 * 3600});
}

TEST(Date, UnparsableTextGivesNoDate) {
    // Parsing is exact. The 30th of February does not roll over into March, text left over after
    // the pattern is refused, and so is text that ends before the pattern does. Bytes that are not
    // UTF-8 give no date either.
    const std::pair<std::string, std::string> cases[] = {
        {"", "yyyy-MM-dd"},
        {"abc", "yyyy-MM-dd"},
        {"2025-13-01", "yyyy-MM-dd"},
        {"2025-02-30", "yyyy-MM-dd"},
        {"2025-03-07x", "yyyy-MM-dd"},
        {"2025-03", "yyyy-MM-dd"},
        {"2025-03-07 08:05", "yyyy-MM-dd HH:mm:ss"},
        {"1970-01-01", "yyyy-MM-dd HH:mm:ss"},
        {"2025-03-07 25:00:00", "yyyy-MM-dd HH:mm:ss"},
        {"\xFF\xFE", "yyyy-MM-dd"},
    };
    for (const auto& [text, pattern] : cases) EXPECT_EQ(dates::parse(text, pattern), std::nullopt) << text;
}

TEST(Date, DatesThatAreNotFiniteGiveEmptyResults) {
    // NaN and infinity have no calendar day, so each function falls back to its empty answer: no
    // text, false or 0.
    EXPECT_EQ(dates::format(Date{std::nan("")}, "yyyy"), "");
    EXPECT_FALSE(dates::isSameDay(Date{std::nan("")}, Date{kFriday}));
    EXPECT_EQ(dates::yearsBetween(Date{kFriday}, Date{HUGE_VAL}), 0);
}

TEST(Date, IsTodayFollowsTheManualClockInShanghai) {
    base::Clock::setNow(kFriday);
    // The day includes its midnight and ends 86399 s later; 86400 s after midnight is already
    // tomorrow.
    const std::pair<double, bool> cases[] = {
        {kFridayMidnight, true},
        {kFridayMidnight + 1800, true},  // 00:30 in Shanghai, the day
                                         // before in UTC
        {kFridayMidnight + 86399, true},
        {kFridayMidnight - 1, false},
        {kFridayMidnight + 86400, false},
        {kFriday - 365 * 86400.0, false},
    };
    for (const auto& [seconds, today] : cases) EXPECT_EQ(dates::isToday(Date{seconds}), today) << seconds;

    // Moves now to Saturday 08:05:09, so the answer for the same date must change without anything
    // being reset.
    base::Clock::advance(86400);
    EXPECT_FALSE(dates::isToday(Date{kFriday}));
    EXPECT_TRUE(dates::isSameDay(Date{kFridayMidnight + 86400}, Date::now()));
}

TEST(Date, YearsBetweenCountsWholeCalendarYears) {
    const Date today{kFriday};
    const auto birth = [](const char* text) { return *dates::parse(text, "yyyy-MM-dd"); };
    EXPECT_EQ(dates::yearsBetween(birth("2005-03-08"), today), 19);  // birthday tomorrow
    EXPECT_EQ(dates::yearsBetween(birth("2005-03-07"), today), 20);  // birthday today
    EXPECT_EQ(dates::yearsBetween(birth("2005-03-06"), today), 20);
    EXPECT_EQ(dates::yearsBetween(birth("2025-03-07"), today), 0);
    // Swapped arguments give a negative count, cut toward zero: 19 years and 364 days back is -19,
    // not -20.
    EXPECT_EQ(dates::yearsBetween(today, birth("2005-03-08")), -19);
}

TEST(Date, StartOfDayIsShanghaiMidnight) {
    EXPECT_EQ(dates::startOfDay(Date{kFriday}), Date{kFridayMidnight});
    EXPECT_EQ(dates::startOfDay(Date{kFridayMidnight}), Date{kFridayMidnight});
    // One second before midnight belongs to the previous day, which starts 86400 s earlier.
    EXPECT_EQ(dates::startOfDay(Date{kFridayMidnight - 1}), Date{kFridayMidnight - 86400});
}

TEST(Date, FormattingFromSeveralThreads) {
    std::atomic<int> right{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // Formats and parses in the same step, so threads that disturbed each other's
                // formatter state would show up as a wrong text or date.
                if (dates::format(Date{kFriday}, "yyyy-MM-dd HH:mm:ss") == "2025-03-07 08:05:09" &&
                    dates::parse("20250307080509", "yyyyMMddHHmmss") == Date{kFriday}) {
                    ++right;
                }
            }
        });
    }
    // All threads must have ended before the count is read: 4 threads times 200 rounds make 800.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(right.load(), 800);
}

TEST(Date, TimeZoneAndLocaleComeFromTheSettings) {
    {
        SettingsOverride settings(R"({"app.timeZone": "UTC", "app.locale": "en_US"})");
        EXPECT_EQ(dates::format(Date{kFriday}, "yyyy-MM-dd HH:mm EEEE"), "2025-03-07 00:05 Friday");
        // Midnight of the 7th comes eight hours later in UTC than in Shanghai.
        EXPECT_EQ(dates::startOfDay(Date{kFriday}), Date{kFridayMidnight + 8 * 3600});
        EXPECT_EQ(dates::parse("2025-03-07", "yyyy-MM-dd"), Date{kFridayMidnight + 8 * 3600});
    }
    {
        // A zone name ICU does not know keeps the app's zone instead of falling to GMT.
        SettingsOverride settings(R"({"app.timeZone": "Mars/Olympus", "app.locale": ""})");
        // The empty locale likewise keeps the Chinese weekday name.
        EXPECT_EQ(dates::format(Date{kFriday}, "HH:mm EEEE"), "08:05 星期五");
    }
    // Both overrides have ended with their blocks, so the zone must be back; a formatter kept from
    // the UTC block would print 00:05.
    EXPECT_EQ(dates::format(Date{kFriday}, "HH:mm"), "08:05");
}
