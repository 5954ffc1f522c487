/*
 * Exercises the regular expression wrapper: compiling a pattern, matching a whole text, searching,
 * listing matches and replacing. Text goes in as UTF-8 while match positions come back in UTF-16
 * units, so many cases use characters whose lengths differ between the two. The last tests cover
 * refused patterns, malformed text and one pattern shared by copies and threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Regex.h"

using base::Regex;

namespace {

Regex compiled(std::string_view pattern, bool caseInsensitive = false) {
    auto regex = Regex::make(pattern, caseInsensitive);
    EXPECT_TRUE(regex.has_value()) << pattern;
    // An unexpected refusal is recorded as a failure, and the empty pattern then stands in, so
    // that the test goes on without dereferencing an empty optional.
    return regex ? *regex : *Regex::make("");
}

struct TextCase {
    std::string text;
    bool expected;
};

}  // namespace

TEST(Regex, WholeMatchWithLookahead) {
    // The two lookaheads refuse texts made only of digits or only of letters; the rest asks for 6
    // to 16 characters. The match must also cover a final line break, so "abc123\n" fails here
    // although "$" alone would allow it.
    const Regex password = compiled("^(?![0-9]+$)(?![a-zA-Z]+$)[0-9A-Za-z]{6,16}$");
    const TextCase cases[] = {
        {"abc123", true},    {"A1b2C3d4E5f6G7h8", true},   {"123456", false},  {"abcdef", false},
        {"ab12c", false},    {"A1b2C3d4E5f6G7h8i", false}, {"abc_123", false}, {"", false},
        {"abc123\n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(password.matchesWhole(c.text), c.expected) << c.text;
}

TEST(Regex, WholeMatchNeedsNoAnchors) {
    const Regex email = compiled("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}");
    const TextCase cases[] = {
        {"a.b@c.com", true},   {"x_y%z@mail.example.cn", true},
        {"a@b.c", false},      {"x@y.commmm", false},
        {" a@b.com", false},   {"a@b.com ", false},
        {"中文@b.com", false},
    };
    for (const auto& c : cases) EXPECT_EQ(email.matchesWhole(c.text), c.expected) << c.text;
}

TEST(Regex, FindWithUnicodeDigitsAndEndAnchor) {
    const Regex phone = compiled("^1[34578]\\d{9}$");
    const TextCase cases[] = {
        {"13812345678", true},
        {"18912345678", true},
        {"12812345678", false},
        {"1381234567", false},
        {"138123456789", false},
        {"1381234567\xD9\xA3", true},      // ARABIC-INDIC DIGIT THREE is a decimal digit too
        {"1381234567\xEF\xBC\x93", true},  // FULLWIDTH DIGIT THREE
        {"13812345678\n", true},           // "$" also matches before a final line break
    };
    for (const auto& c : cases) EXPECT_EQ(phone.find(c.text), c.expected) << c.text;
    EXPECT_TRUE(compiled("[,\xE3\x80\x81]").find("北京\xE3\x80\x81上海"));  // U+3001 in a class
}

TEST(Regex, DotDoesNotMatchLineBreaks) {
    const Regex regex = compiled("a.b");
    EXPECT_TRUE(regex.find("xa by"));
    EXPECT_TRUE(regex.find("a网b"));
    EXPECT_FALSE(regex.find("a\nb"));
    EXPECT_FALSE(regex.find("a\rb"));
    // The literal is split because a hex escape takes in every hex digit that follows, and "b" is
    // one.
    EXPECT_FALSE(
        regex.matchesWhole("a\xE2\x80\xA8"
                           "b"));  // U+2028
}

TEST(Regex, FindAllReportsUtf16RangesAndGroups) {
    const auto digits = compiled("\\d+").findAll("😀12网34");
    ASSERT_EQ(digits.size(), 2u);
    // The emoji takes two UTF-16 units, so "12" starts at 2, the Chinese character sits at 4 and
    // "34" starts at 5. Counted in UTF-8 bytes the starts would be 4 and 9.
    EXPECT_EQ(digits[0].location, 2u);
    EXPECT_EQ(digits[0].length, 2u);
    EXPECT_EQ(digits[1].location, 5u);
    EXPECT_EQ(digits[1].length, 2u);
    EXPECT_TRUE(digits[0].groups.empty());

    const auto lazy = compiled("<(.+?)>").findAll("<a><bc>");
    ASSERT_EQ(lazy.size(), 2u);
    EXPECT_EQ(lazy[1].location, 3u);
    EXPECT_EQ(lazy[1].length, 4u);
    ASSERT_EQ(lazy[1].groups.size(), 1u);
    // Groups hold a location and a length, counted from the start of the text, not of the match.
    // The whole match is not among them, which is why the pattern without parentheses has none.
    EXPECT_EQ(lazy[1].groups[0], std::make_pair(size_t{4}, size_t{2}));

    const auto alternatives = compiled("(a)|(b)").findAll("b");
    ASSERT_EQ(alternatives.size(), 1u);
    // A group that took no part keeps its place with `npos` and length 0, so later groups do not
    // shift.
    EXPECT_EQ(alternatives[0].groups, (std::vector<std::pair<size_t, size_t>>{{Regex::npos, 0}, {0, 1}}));

    EXPECT_TRUE(compiled("x").findAll("abc").empty());
    EXPECT_EQ(compiled("a*").findAll("baa").size(), 3u);  // empty match, "aa", empty match at the end
}

TEST(Regex, CaseInsensitiveAndReplace) {
    EXPECT_TRUE(compiled("abc", true).matchesWhole("AbC"));
    EXPECT_FALSE(compiled("abc").matchesWhole("AbC"));

    EXPECT_EQ(compiled("\\s+").replaceAll("a  b\n c", " "), "a b c");
    EXPECT_EQ(compiled("(\\d)").replaceAll("a1b2", "[$1]"), "a[1]b[2]");
    // A backslash in the template makes the dollar sign a plain character instead of the start of
    // a group reference.
    EXPECT_EQ(compiled("x").replaceAll("x", "\\$"), "$");
    EXPECT_EQ(compiled("\\d").replaceAll("网1页", ""), "网页");
    // A template naming a group that does not exist leaves the text alone.
    EXPECT_EQ(compiled("(a)").replaceAll("abc", "$9"), "abc");
}

TEST(Regex, BadPatternsAreRefused) {
    // In order: an unclosed group, an unclosed class, a range whose minimum exceeds its maximum, a
    // repeat with nothing before it, and a lookbehind of unbounded length.
    for (const char* pattern : {"(", "[a-", "a{2,1}", "*a", "(?<=a+)b"}) {
        EXPECT_FALSE(Regex::make(pattern).has_value()) << pattern;
    }
}

TEST(Regex, BadUtf8TextNeverCrashes) {
    const Regex regex = compiled("a.c");
    // The invalid byte counts as one character, which the dot can match.
    EXPECT_TRUE(
        regex.find("a\xFF"
                   "c"));
    // The text returned is valid UTF-8: the bad byte comes back as U+FFFD, and "abc" after it is
    // still replaced.
    EXPECT_EQ(regex.replaceAll("\xFF"
                               "abc",
                               "-"),
              "\xEF\xBF\xBD-");
}

TEST(Regex, CopiesAndThreadsShareOnePattern) {
    const Regex original = compiled("^\\d{3}$");
    Regex copy = original;
    Regex moved = std::move(copy);
    EXPECT_TRUE(moved.matchesWhole("123"));
    EXPECT_TRUE(original.matchesWhole("456"));

    std::atomic<int> matched{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                // The numbers run from 100 to 599, all of three digits, so each of the 500 calls
                // per thread must match. One lost through shared matching state would show in the
                // total.
                if (original.matchesWhole(std::to_string(100 + i))) ++matched;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(matched.load(), 4 * 500);
}
