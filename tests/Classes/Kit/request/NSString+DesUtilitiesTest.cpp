/*
 * Checks small text helpers for form input and display: validators, telephone clean-up, line-break
 * handling, escaping, number formatting and age. The tests run tables of inputs against expected
 * results. Helpers that find nothing usable answer with the empty text or 0 instead of an error,
 * so callers must treat those values as "nothing there". The age test fixes the clock first,
 * because its result depends on the current day.
 */
#include <gtest/gtest.h>

#include <string>

#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "platform/base/Clock.h"

namespace {

struct CheckCase {
    std::string text;
    bool valid;
};

TEST(NSStringDesUtilitiesTest, CheckPassWord) {
    // Accepted are 6 to 16 ASCII letters and digits with at least one of each. The case ending in
    // a line feed catches a pattern whose end anchor would also match just before a final line
    // break.
    const CheckCase cases[] = {
        {"abc123", true},
        {"A1b2C3d4E5f6G7h8", true},    // 16
        {"123456", false},             // digits only
        {"abcdef", false},             // letters only
        {"ab12c", false},              // 5
        {"abc123abc123abc12", false},  // 17
        {"abc_123", false},
        {"abc 123", false},
        {"abc123\n", false},
        {"", false},
        {"密码abc123", false},
        {"ａｂｃ１２３", false},  // full-width letters and digits are not ASCII
    };
    for (const CheckCase& c : cases) EXPECT_EQ(Des::checkPassWord(c.text), c.valid) << c.text;
}

TEST(NSStringDesUtilitiesTest, IsValidateEmail) {
    const CheckCase cases[] = {
        {"someone@example.com", true},   {"first.last+tag@mail.example.cn", true},
        {"a_b%c-d@x-y.info", true},      {"someone@example.museum", false},  // top level of 6 letters
        {"someone@example.c", false},    {"someone.example.com", false},
        {"@example.com", false},         {"someone@example.com ", false},  // the whole text must match
        {" someone@example.com", false}, {"", false},
    };
    for (const CheckCase& c : cases) EXPECT_EQ(Des::isValidateEmail(c.text), c.valid) << c.text;
}

TEST(NSStringDesUtilitiesTest, IsValidatePhoneNumber) {
    // Eleven digits are needed, beginning 13, 14, 15, 17 or 18; 12, 16 and 19 are refused, as are
    // blanks around the number.
    const CheckCase cases[] = {
        {"13812345678", true},   {"14812345678", true},
        {"15812345678", true},   {"17812345678", true},
        {"18812345678", true},   {"12812345678", false},
        {"16812345678", false},  {"19812345678", false},
        {"1381234567", false},   {"138123456789", false},
        {"23812345678", false},  {"1381234567a", false},
        {" 13812345678", false}, {"", false},
    };
    for (const CheckCase& c : cases) EXPECT_EQ(Des::isValidatePhoneNumber(c.text), c.valid) << c.text;
}

TEST(NSStringDesUtilitiesTest, IsValidateInt) {
    // White space is allowed around the number but not inside it, and a sign needs a digit after
    // it.
    const CheckCase cases[] = {
        {"42", true},     {"  42  ", true}, {"-7", true},   {"+7", true},   {"0", true},
        {"\n12\n", true}, {"3.5", false},   {"12a", false}, {"a12", false}, {"", false},
        {"   ", false},   {"-", false},     {"1 2", false},
    };
    for (const CheckCase& c : cases) EXPECT_EQ(Des::isValidateInt(c.text), c.valid) << "[" << c.text << "]";
}

// What a company writes as its telephone, turned into what the contact-number check takes; every
// result passes it, or is empty.
TEST(NSStringDesUtilitiesTest, TelListFromTextKeepsEachNumbersDigits) {
    // A blank can group or separate. In "0755 8234 5678" it groups the digits of one number; in
    // "0755-82345678 13900139000" a complete number stands before it, so a second one begins.
    // Commas, semicolons and slashes separate as well, and the results are joined with "、".
    // Full-width digits are folded to ASCII.
    const std::pair<std::string, std::string> cases[] = {
        {"0755-82345678", "075582345678"},
        {"075582345678", "075582345678"},
        {"0755 8234 5678", "075582345678"},
        {"(0755)82345678", "075582345678"},
        {"（0755）8234－5678", "075582345678"},
        {"+86 139 0013 9000", "8613900139000"},
        {"０７５５-８２３４５６７８", "075582345678"},
        {"0755-82345678、13900139000", "075582345678、13900139000"},
        {"0755-82345678,13900139000", "075582345678、13900139000"},
        {"0755-82345678，13900139000；020-34561234", "075582345678、13900139000、02034561234"},
        {"0755-82345678 / 139 0013 9000", "075582345678、13900139000"},
        {"0755-82345678 13900139000", "075582345678、13900139000"},
        {"13900139000　0755-82345678", "13900139000、075582345678"},
        {"0755-8234 5678 13900139000", "075582345678、13900139000"},
        {"0755  82345678", "075582345678"},
        {"020-3456 1234 / 139 0013 9000", "02034561234、13900139000"},
        {"0755-82345678转801", "075582345678"},
        {"0755-82345678 转 801、13900139000", "075582345678、13900139000"},
        {"0755-82345678分机801", "075582345678"},
        {"0755-82345678 ext. 801", "075582345678"},
        {"0755-82345678 EXT:801 13900139000", "075582345678、13900139000"},
        {"next 801", "801"},
        {"转801 13900139000", "13900139000"},
        {"分机801、0755-82345678", "075582345678"},
        {"Ext 801 13900139000", "13900139000"},
        {"转801", ""},
        {"电话：0755-82345678。", "075582345678"},
        {"、0755-82345678、、", "075582345678"},
        {"- ( )", ""},
        {"暂无", ""},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        // An extension mark (转, 分机, ext in either case) drops the digits after it, even when no
        // number precedes it. "next 801" keeps 801 because "ext" inside a longer word is not a
        // mark.
        const std::string numbers = Des::telListFromText(text);
        EXPECT_EQ(numbers, expected);
        EXPECT_EQ(Des::isValidateTelList(numbers), !expected.empty());
    }
}

TEST(NSStringDesUtilitiesTest, NewLineConventions) {
    struct Case {
        std::string text;
        std::string removed;
        std::string added;
    };
    // The two helpers work on different things: removeNewline deletes raw CR and LF and leaves
    // markers, while addNewLine turns complete "$@$" markers into LF and leaves raw breaks. The
    // unfinished "$@" passes through both.
    const Case cases[] = {
        {"one\r\ntwo", "onetwo", "one\r\ntwo"},
        {"a\rb\nc", "abc", "a\rb\nc"},
        {"x$@$y$@$$@$z", "x$@$y$@$$@$z", "x\ny\n\nz"},
        {"$@", "$@", "$@"},
        {"", "", ""},
        {"签名\n第二行", "签名第二行", "签名\n第二行"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Des::removeNewline(c.text), c.removed);
        EXPECT_EQ(Des::addNewLine(c.text), c.added);
    }
}

TEST(NSStringDesUtilitiesTest, ReplaceURLCode) {
    // A slash becomes "@" and not a percent escape; "@" is outside the Base64 alphabet, so it
    // cannot collide with a character of the value.
    const std::pair<std::string, std::string> cases[] = {
        {"ab/c+d==", "ab@c%2Bd%3D%3D"},
        {"a b?c#d&e=f%g", "a%20b%3Fc%23d%26e%3Df%25g"},
        {"%2B", "%252B"},  // an escape already there is escaped again: values are raw Base64
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Des::replaceURLCode(text), expected) << text;
}

TEST(NSStringDesUtilitiesTest, StringWithDoubleAway0) {
    // Trailing zeros go, and the point with them when no decimals remain. 1e-7 must give "0" and
    // not an exponent, and 1234567.125 must keep digits that a six-significant-digit format would
    // lose.
    const std::pair<double, std::string> cases[] = {
        {12.5, "12.5"},
        {3, "3"},
        {100, "100"},
        {0, "0"},
        {0.25, "0.25"},
        {2.0, "2"},
        {10.10, "10.1"},
        {3.6, "3.6"},
        {1e-7, "0"},
        {-4.5, "-4.5"},
        {1234567.125, "1234567.125"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(Des::stringWithDoubleAway0(value), expected) << value;
}

TEST(NSStringDesUtilitiesTest, AgeCountsWholeYearsInTheAppsTimeZone) {
    // 2026-06-14 20:00 UTC is already 2026-06-15 in the app's time zone (Asia/Shanghai).
    base::Clock::setNow(1781467200);
    // Born on 2006-06-15 gives 20 only because the local date counts; by the UTC date, 2026-06-14,
    // it would be 19. Unreadable dates give 0, the same as a birth today.
    const std::pair<std::string, int> cases[] = {
        {"2006-06-15", 20},  // birthday today
        {"2006-06-16", 19},  // birthday tomorrow
        {"2006-05-31", 20}, {"2006-07-01", 19}, {"2006-12-31", 19}, {"2006-01-01", 20}, {"2026-06-15", 0},
        {"1990-02-28", 36}, {"not a date", 0},  {"2006/06/15", 0},  {"2006-13-01", 0},  {"", 0},
    };
    for (const auto& [birth, expected] : cases) EXPECT_EQ(Des::age(birth), expected) << birth;
}

}  // namespace
