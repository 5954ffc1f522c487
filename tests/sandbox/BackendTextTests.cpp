/*
 * Checks how text becomes whole numbers and moments, and how moments become text again. A moment
 * is a count of milliseconds since 1970 UTC; localMillis reads it, localTimeText and shortTimeText
 * write it, and several tests go from text to milliseconds and back. The expected texts are those
 * of UTC+8 whatever the process's own TZ says, which one test proves by changing TZ for each zone
 * in turn.
 */
#include "sandbox/BackendText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// A leading minus belongs to the number, but a blank, a decimal point or a value beyond long, here
// twenty nines, refuses the whole text instead of yielding its leading digits.
TEST(BackendTextTest, WholeNumbersReadOnlyWhenTheValueIsAllDigits) {
    struct Case {
        const char* value;
        std::optional<long> whole;    // wholeNumber
        // Only empty text takes the fallback 7. Malformed text stays nullopt, so a caller can tell
        // a missing value from a bad one.
        std::optional<long> orSeven;  // wholeNumberOr(value, 7)
    } cases[] = {
        {"12", 12, 12},
        {"-3", -3, -3},
        {"0", 0, 0},
        {"", std::nullopt, 7},
        {" 1", std::nullopt, std::nullopt},
        {"1 ", std::nullopt, std::nullopt},
        {"1.5", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(sandbox::wholeNumber(c.value), c.whole);
        EXPECT_EQ(sandbox::wholeNumberOr(c.value, 7), c.orSeven);
    }
}

TEST(BackendTextTest, LocalMomentsReadOnlyTheAnswersTwoFormsAndWriteBackTheSame) {
    struct Case {
        const char* text;
        bool reads;
    } cases[] = {
        {"2026-03-01 08:05:09", true},  {"2026-12-31 23:59:59", true},   {"2026-03-01", true},
        {"2026-03-01 08:05", false},    {"2026-13-01", false},           {"2026-03-00", false},
        {"2026-03-01 24:00:00", false}, {"2026-03-01 08:05:09x", false}, {"", false},
        {"2026/03/01", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto millis = sandbox::localMillis(c.text);
        ASSERT_EQ(millis.has_value(), c.reads);
        if (!millis) continue;
        EXPECT_EQ(*millis % 1000, 0);
        const std::string text = c.text;
        // Ten characters mean a date alone, which reads as that day's midnight: "2026-03-01" comes
        // back as "2026-03-01 00:00:00".
        if (text.size() == 10) {
            EXPECT_EQ(sandbox::localTimeText(*millis), text + " 00:00:00");
            EXPECT_EQ(sandbox::localTimeText(*millis, "%Y-%m-%d"), text);
        } else {
            EXPECT_EQ(sandbox::localTimeText(*millis), text);
            EXPECT_EQ(sandbox::localTimeText(*millis, "%Y-%m-%d %H:%M"), text.substr(0, 16));
        }
    }
}

// The choice goes by calendar day, not by hours elapsed: 00:00:00 on the 14th seen at 23:59:59 on
// the 15th is nearly 48 hours old and still yesterday. Yesterday is decided before the year, so 31
// December seen on 1 January shows 昨天, while 30 December shows only "2025". A moment one minute
// ahead on the same day still shows its clock time.
TEST(BackendTextTest, ShortTimesNameTheTimeTodayYesterdayTheDayThisYearElseTheYear) {
    struct Case {
        const char* moment;
        const char* now;
        const char* shown;
    } cases[] = {
        {"2026-12-15 09:05:00", "2026-12-15 10:00:00", "09:05"},
        {"2026-12-15 00:00:00", "2026-12-15 23:59:59", "00:00"},
        {"2026-12-14 23:59:59", "2026-12-15 00:00:01", "昨天"},
        {"2026-12-14 00:00:00", "2026-12-15 23:59:59", "昨天"},
        {"2026-12-13 23:59:59", "2026-12-15 08:00:00", "12-13"},
        {"2026-01-01 00:00:00", "2026-12-15 08:00:00", "01-01"},
        {"2025-12-31 23:59:59", "2026-01-01 00:00:01", "昨天"},
        {"2025-12-30 12:00:00", "2026-01-01 08:00:00", "2025"},
        {"2026-12-15 10:01:00", "2026-12-15 10:00:00", "10:01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.moment) + " at " + c.now);
        const auto moment = sandbox::localMillis(c.moment);
        const auto now = sandbox::localMillis(c.now);
        ASSERT_TRUE(moment && now);
        EXPECT_EQ(sandbox::shortTimeText(*moment, *now), c.shown);
    }
}

TEST(BackendTextTest, LocalTimeTextDropsTheMillisecondsAndTakesAnyFormat) {
    const auto morning = sandbox::localMillis("2026-03-01 08:05:09");
    ASSERT_TRUE(morning);
    // 999 ms later is still the same second; rounding to the nearest would show 08:05:10.
    EXPECT_EQ(sandbox::localTimeText(*morning + 999), "2026-03-01 08:05:09");
    EXPECT_EQ(sandbox::localTimeText(*morning, "%Y/%m/%d %H:%M:%S"), "2026/03/01 08:05:09");
}

// Puts the process in another time zone for a test, as a machine set to it would run.
class ProcessTimeZone {
  public:
    explicit ProcessTimeZone(const char* zone) {
        // Copied into a string because the setenv below may invalidate getenv's pointer. An unset
        // TZ leaves previous_ empty, which the destructor keeps apart from a TZ that was set to
        // "".
        if (const char* now = std::getenv("TZ")) previous_ = now;
        setenv("TZ", zone, 1);
        // The C library need not look at TZ again on its own for every conversion, so the change
        // is applied here and again after the restore.
        tzset();
    }
    ~ProcessTimeZone() {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ProcessTimeZone(const ProcessTimeZone&) = delete;
    ProcessTimeZone& operator=(const ProcessTimeZone&) = delete;

  private:
    std::optional<std::string> previous_;
};

TEST(BackendTextTest, LocalTimeIsTheServicesZoneWhateverTheMachinesZone) {
    // The app shows its times in China's zone: a moment the sandbox writes must read back as
    // the same moment there, on a machine set to UTC as well as one set to any other zone.
    for (const char* zone : {"UTC", "America/Los_Angeles", "Asia/Shanghai", "Europe/Berlin"}) {
        SCOPED_TRACE(zone);
        ProcessTimeZone machine(zone);
        // 2026-12-15 22:33:36 UTC.
        const int64_t moment = 1797374016000;
        EXPECT_EQ(sandbox::localTimeText(moment), "2026-12-16 06:33:36");
        EXPECT_EQ(sandbox::localMillis("2026-12-16 06:33:36"), moment);
        // 06:33:36 is 23616 seconds past midnight, so the date alone must give a moment that much
        // earlier.
        EXPECT_EQ(sandbox::localMillis("2026-12-16"), moment - (6 * 3600 + 33 * 60 + 36) * 1000LL);
        // Summer and winter alike: the zone keeps no daylight saving time.
        EXPECT_EQ(sandbox::localTimeText(1782000000000), "2026-06-21 08:00:00");
        EXPECT_EQ(sandbox::shortTimeText(moment, moment + 3600 * 1000), "06:33");
        // One millisecond before 1970 lies in the second 23:59:59 UTC, so the division by 1000 has
        // to round down; rounding toward zero would show 08:00:00.
        EXPECT_EQ(sandbox::localTimeText(-1), "1970-01-01 07:59:59");
    }
}

// A day that its month does not have is no moment: neither 31 February nor 29 February of a
// common year rolls over into March.
TEST(BackendTextTest, ADayPastItsMonthsEndIsRefused) {
    // 2100 divides by 100 but not by 400 and so has no 29 February, while 2000 and 2028 have one.
    const struct {
        const char* text;
        bool read;
    } cases[] = {
        {"2099-02-31 10:00:00", false}, {"2027-02-29", false},         {"2100-02-29", false},
        {"2026-04-31", false},          {"2028-02-29 08:30:00", true}, {"2000-02-29", true},
        {"2026-12-31 23:59:59", true},  {"2026-01-31", true},          {"2026-00-10", false},
    };
    for (const auto& c : cases) EXPECT_EQ(sandbox::localMillis(c.text).has_value(), c.read) << c.text;
    EXPECT_EQ(sandbox::localTimeText(*sandbox::localMillis("2028-02-29 08:30:00")), "2028-02-29 08:30:00");
}

}  // namespace
