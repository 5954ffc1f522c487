/*
 * Tests the calendar-day questions about a date against a clock that is set by hand. Times are
 * written as text and read by one parser for both the current moment and the date in question, so
 * both sides share a time zone. The clock is shared state that nothing here puts back, so a test
 * sets it before its first question.
 */
#include "Classes/Kit/categories/NSDate+Extension.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/base/Clock.h"

namespace {

// Text that does not parse records a failure and yields a default Date, so the test runs on
// instead of stopping here.
base::Date at(const std::string& text) {
    auto date = base::dates::parse(text, "yyyy-MM-dd HH:mm:ss");
    EXPECT_TRUE(date) << text;
    return date.value_or(base::Date{});
}

TEST(NSDateExtensionTest, CalendarDayTests) {
    struct Case {
        std::string now;
        std::string date;
        bool today;
        bool yesterday;
        bool thisYear;
    };
    // Yesterday does not depend on the year: on 2026-01-01, 2025-12-31 is yesterday although it is
    // not in this year.
    const Case cases[] = {
        {"2026-03-01 10:00:00", "2026-03-01 00:00:00", true, false, true},
        {"2026-03-01 10:00:00", "2026-03-01 23:59:59", true, false, true},
        {"2026-03-01 10:00:00", "2026-02-28 23:59:00", false, true, true},  // across a month
        {"2026-03-01 10:00:00", "2026-02-28 00:00:00", false, true, true},
        {"2026-03-01 10:00:00", "2026-02-27 10:00:00", false, false, true},  // two days before
        {"2026-03-01 10:00:00", "2026-03-02 10:00:00", false, false, true},  // tomorrow
        {"2026-01-01 08:00:00", "2025-12-31 23:59:00", false, true, false},  // across a year
        {"2026-01-01 08:00:00", "2025-01-01 08:00:00", false, false, false},
        {"2024-03-01 00:30:00", "2024-02-29 12:00:00", false, true, true},  // leap day
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now + " / " + c.date);
        base::Clock::setNow(at(c.now).secondsSince1970);
        const base::Date date = at(c.date);
        EXPECT_EQ(Extension::isToday(date), c.today);
        EXPECT_EQ(Extension::isYesterday(date), c.yesterday);
        EXPECT_EQ(Extension::isThisYear(date), c.thisYear);
    }
}

TEST(NSDateExtensionTest, DaysFollowTheAppsTimeZone) {
    // 2026-03-01 00:30 in Shanghai is still 2026-02-28 in UTC.
    base::Clock::setNow(at("2026-03-01 00:30:00").secondsSince1970);
    EXPECT_TRUE(Extension::isToday(at("2026-03-01 00:00:00")));
    // In UTC this date is 2026-02-28 00:30 and the clock 2026-02-28 16:30, the same day, so
    // counting days in UTC would make it today.
    EXPECT_TRUE(Extension::isYesterday(at("2026-02-28 08:30:00")));
}

TEST(NSDateExtensionTest, ADateThatIsNoDateIsNoDay) {
    base::Clock::setNow(at("2026-03-01 10:00:00").secondsSince1970);
    // Neither NaN nor infinity can be turned into a calendar day, so the answer has to be false
    // rather than a converted number.
    for (const double seconds : {std::nan(""), HUGE_VAL}) {
        EXPECT_FALSE(Extension::isToday(base::Date{seconds}));
        EXPECT_FALSE(Extension::isYesterday(base::Date{seconds}));
        EXPECT_FALSE(Extension::isThisYear(base::Date{seconds}));
    }
}

}  // namespace
