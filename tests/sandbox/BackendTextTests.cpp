#include "sandbox/BackendText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

TEST(BackendTextTest, WholeNumbersReadOnlyWhenTheValueIsAllDigits) {
    struct Case {
        const char* value;
        std::optional<long> whole;    // wholeNumber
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
        if (text.size() == 10) {
            EXPECT_EQ(sandbox::localTimeText(*millis), text + " 00:00:00");
            EXPECT_EQ(sandbox::localTimeText(*millis, "%Y-%m-%d"), text);
        } else {
            EXPECT_EQ(sandbox::localTimeText(*millis), text);
            EXPECT_EQ(sandbox::localTimeText(*millis, "%Y-%m-%d %H:%M"), text.substr(0, 16));
        }
    }
}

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
    EXPECT_EQ(sandbox::localTimeText(*morning + 999), "2026-03-01 08:05:09");
    EXPECT_EQ(sandbox::localTimeText(*morning, "%Y/%m/%d %H:%M:%S"), "2026/03/01 08:05:09");
}

}  // namespace
