/*
 * Checks the small text helpers with tables of inputs, mostly at their edges: empty text, missing
 * separators, numbers out of range and bytes above 127. Helpers that edit in place get a fresh
 * copy of the row's text, so that both the returned value and the changed text can be compared.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "im/engine/EngineText.h"

namespace {

TEST(EngineText, ReplaceAllContinuesAfterEachReplacement) {
    struct Case {
        std::string text;
        std::string search;
        std::string replacement;
        std::string result;
        int count;
    };
    // The count is the number of replacements made. An empty search text matches nothing and
    // leaves the text alone, where a simple search loop would find it at every position.
    const Case cases[] = {
        {"a-b-c", "-", "_", "a_b_c", 2},
        {"aaa", "a", "aa", "aaaaaa", 3},  // never re-scans what it inserted
        {"abc", "", "x", "abc", 0},
        {"abc", "d", "x", "abc", 0},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(Vexaro::ReplaceAll(text, c.search, c.replacement), c.count) << c.text;
        EXPECT_EQ(text, c.result);
    }
}

// Everything behind the last closing brace goes, while a text without one stays whole.
TEST(EngineText, TrimAfterLastBraceDropsStrayBytes) {
    EXPECT_EQ(Vexaro::TrimAfterLastBrace("{\"a\":{}}\x01\x02"), "{\"a\":{}}");
    EXPECT_EQ(Vexaro::TrimAfterLastBrace("no brace"), "no brace");
    EXPECT_EQ(Vexaro::TrimAfterLastBrace(""), "");
}

TEST(EngineText, ParseDecimalReadsLeadingDigitsOnly) {
    struct Case {
        const char* text;
        int64_t value;
    };
    // Zero also stands for "no digits", so a caller cannot tell "0" from "x1" by the value. A
    // number too large stops at LLONG_MAX instead of wrapping.
    const Case cases[] = {
        {"", 0},
        {"0", 0},
        {"8080", 8080},
        {"80/path", 80},
        {"x1", 0},
        {"9223372036854775807", LLONG_MAX},
        {"99999999999999999999999", LLONG_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(Vexaro::ParseDecimal(c.text), c.value) << c.text;
}

TEST(EngineText, IsDottedNumericAcceptsDigitsAndDotsOnly) {
    EXPECT_TRUE(Vexaro::IsDottedNumeric("127.0.0.1"));
    // The empty text passes because it holds no other character, so a caller that needs an address
    // has to check for emptiness itself.
    EXPECT_TRUE(Vexaro::IsDottedNumeric(""));
    EXPECT_FALSE(Vexaro::IsDottedNumeric("::1"));
    EXPECT_FALSE(Vexaro::IsDottedNumeric("host1"));
}

TEST(EngineText, SplitHostPortCutsAtTheFirstColon) {
    struct Case {
        std::string text;
        std::string host;
        int port;
        bool valid;
    };
    // For "a:1:2" the rest after the first colon is "1:2", whose leading digits give port 1. An
    // empty host is accepted.
    const Case cases[] = {
        {"example.test:8080", "example.test", 8080, true},
        {"example.test", "example.test", 443, true},  // the port is left as it was
        {"a:1:2", "a", 1, true},
        {":9", "", 9, true},
        {"h:65535", "h", 65535, true},
        // No port: refused, never clamped or cut to 16 bits (65616 would be 80).
        {"h:65616", "h", 443, false},
        {"h:65536", "h", 443, false},
        {"h:0", "h", 443, false},
        {"h:", "h", 443, false},
        {"h:-80", "h", 443, false},
        {"h:99999999999999999999999", "h", 443, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        std::string host;
        // The port starts at 443 so that a refused or absent port shows as an unchanged value.
        int port = 443;
        EXPECT_EQ(Vexaro::SplitHostPort(text, &host, port), c.valid);
        EXPECT_EQ(host, c.host);
        // The text itself is cut down to the host, also when the port is refused.
        EXPECT_EQ(text, c.host);
        EXPECT_EQ(port, c.port);
    }
    std::string text = "h:1";
    int port = 0;
    // The host pointer is optional.
    EXPECT_TRUE(Vexaro::SplitHostPort(text, nullptr, port));
    EXPECT_EQ(port, 1);
}

TEST(EngineText, StringNotAfterComparesUnsignedBytes) {
    EXPECT_TRUE(Vexaro::StringNotAfter("a", "b"));
    EXPECT_TRUE(Vexaro::StringNotAfter("a", "a"));
    EXPECT_FALSE(Vexaro::StringNotAfter("b", "a"));
    EXPECT_TRUE(Vexaro::StringNotAfter("ab", "abc"));
    // 0xC3 is negative as a signed char and would then sort before "z".
    EXPECT_TRUE(Vexaro::StringNotAfter("z", "\xC3\xA9"));  // a byte above 127 sorts last
}

}  // namespace
