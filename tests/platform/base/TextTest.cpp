#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/base/Text.h"

using namespace base::text;

TEST(Text, Utf16LengthCountsCodeUnits) {
    const std::pair<std::string, size_t> cases[] = {
        {"", 0},
        {"abc", 3},
        {"网页", 2},
        {"😀", 2},
        {"📎网页链接", 6},
        {"\xC3\xA9", 1},            // é precomposed
        {"e\xCC\x81", 2},           // e + combining acute
        {"👨‍👩‍👧", 8},  // three emoji joined by two zero-width joiners
        {"\xFF", 1},                // a bad byte counts as one replacement character
        {"a\xE7\xBD", 3},           // a cut sequence: each byte alone
    };
    for (const auto& [text, units] : cases) EXPECT_EQ(utf16Length(text), units) << text;
}

TEST(Text, Utf16SubstringClampsAndNeverSplitsAPair) {
    const std::string text = "a😀b";
    const struct {
        size_t start, length;
        std::string expected;
    } cases[] = {
        {0, 1, "a"},  {1, 2, "😀"},     {1, 1, ""},  // the end falls inside the pair: moved before it
        {2, 1, "😀"},                                // the start falls inside the pair: moved before it
        {2, 2, "😀b"}, {0, 100, "a😀b"}, {3, 1, "b"},
        {4, 1, ""},   {100, 5, ""},    {1, std::numeric_limits<size_t>::max(), "😀b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf16Substring(text, c.start, c.length), c.expected) << c.start << "+" << c.length;
    }
    EXPECT_EQ(utf16Substring("职位描述", 1, 2), "位描");
}

TEST(Text, Utf16PrefixStaysWithinTheBudget) {
    const std::string text = "📎网页链接";
    const std::vector<std::string> expected = {"",      "",        "📎",         "📎网",
                                               "📎网页", "📎网页链", "📎网页链接", "📎网页链接"};
    for (size_t units = 0; units < expected.size(); ++units) {
        EXPECT_EQ(utf16Prefix(text, units), expected[units]) << units;
        EXPECT_LE(utf16Length(utf16Prefix(text, units)), units);
    }
}

TEST(Text, Utf16IndexOf) {
    EXPECT_EQ(utf16IndexOf("😀网页链接", "网"), 2u);
    EXPECT_EQ(utf16IndexOf("abcabc", "ca"), 2u);
    EXPECT_EQ(utf16IndexOf("abc", "d"), std::nullopt);
    EXPECT_EQ(utf16IndexOf("abc", ""), std::nullopt);
    EXPECT_EQ(utf16IndexOf("", "a"), std::nullopt);
}

TEST(Text, Utf16OrderIsPlainCodeUnitOrder) {
    // U+FF21 (FULLWIDTH A) sorts after an emoji in UTF-16 although its UTF-8 bytes sort first.
    std::vector<std::string> words = {"\xEF\xBC\xA1", "b", "😀", "a", "", "ab", "中", "😁"};
    std::sort(words.begin(), words.end(), utf16Less);
    EXPECT_EQ(words, (std::vector<std::string>{"", "a", "ab", "b", "中", "😀", "😁", "\xEF\xBC\xA1"}));
    for (const auto& a : words) {
        for (const auto& b : words) EXPECT_EQ(utf16Less(a, b), toUtf16(a) < toUtf16(b)) << a << " " << b;
    }
}

TEST(Text, Utf8ValidityAndUtf16Conversion) {
    // Cleaned, each byte that starts no character becomes U+FFFD.
    const std::string x = "\xEF\xBF\xBD";
    const struct {
        std::string text;
        bool valid;
        std::string cleaned;
    } cases[] = {
        {"", true, ""},
        {"plain", true, "plain"},
        {"中文 😀", true, "中文 😀"},
        {"\xEF\xBF\xBD", true, x},                                    // U+FFFD written out is valid text
        {"a\xC0\xAF", false, "a" + x + x},                            // overlong "/"
        {"\xED\xA0\x80" + std::string("b"), false, x + x + x + "b"},  // a surrogate encoded directly
        {"\xE7\xBD", false, x + x},                                   // cut short
        {"\xF4\x90\x80\x80", false, x + x + x + x},                   // above U+10FFFF
        {"\x80" + std::string("中"), false, x + "中"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(isValidUtf8(c.text), c.valid);
        EXPECT_EQ(validUtf8(c.text), c.cleaned);
        EXPECT_EQ(utf16Length(c.cleaned), utf16Length(c.text));
    }

    // Cut to a number of bytes: never inside a character, a U+FFFD whole or not at all.
    const struct {
        std::string text;
        size_t maxBytes;
        std::string prefix;
        std::string cleaned;
    } cuts[] = {
        {"a中b", 10, "a中b", "a中b"},
        {"a中b", 4, "a中", "a中"},
        {"a中b", 3, "a", "a"},
        {"a中b", 1, "a", "a"},
        {"a中b", 0, "", ""},
        {"😀😀", 7, "😀", "😀"},
        // The bad byte's U+FFFD fits, the b after it does not.
        {std::string("a\x80") + "b", 4, std::string("a\x80") + "b", "a" + x},
        {std::string("ab\x80") + "c", 3, "ab\x80", "ab"},  // its U+FFFD does not fit
        {std::string(6, '\x80'), 2, "", ""},
        {"a" + std::string(6, '\x80'), 5, "a\x80", "a" + x},  // at most three continuation bytes back
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " to " + std::to_string(c.maxBytes));
        EXPECT_EQ(utf8Prefix(c.text, c.maxBytes), c.prefix);
        EXPECT_EQ(validUtf8(c.text, c.maxBytes), c.cleaned);
    }

    const std::string text = "a中😀";
    EXPECT_EQ(toUtf16(text), u"a中😀");
    EXPECT_EQ(fromUtf16(toUtf16(text)), text);
    EXPECT_EQ(fromUtf16(std::u16string(u"x") + char16_t(0xD83D) + u"y"), "x\xEF\xBF\xBDy");
    EXPECT_EQ(toUtf16("\xFF"), std::u16string(1, char16_t(0xFFFD)));
}

TEST(Text, ReplaceAllAndSplit) {
    EXPECT_EQ(replaceAll("a\r\nb\r\nc", "\r\n", "$@$"), "a$@$b$@$c");
    EXPECT_EQ(replaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(replaceAll("x$@$y", "$@$", "\n"), "x\ny");

    const std::pair<std::pair<std::string, std::string>, std::vector<std::string>> cases[] = {
        {{"a,,b", ","}, {"a", "", "b"}},
        {{",a,", ","}, {"", "a", ""}},
        {{"", ","}, {""}},
        {{"abc", ""}, {"abc"}},
        {{"a$@$b", "$@$"}, {"a", "b"}},
        {{"北京|上海", "|"}, {"北京", "上海"}},
    };
    for (const auto& [input, pieces] : cases)
        EXPECT_EQ(split(input.first, input.second), pieces) << input.first;
}

TEST(Text, Trimming) {
    EXPECT_EQ(trimWhitespaceAndNewlines(" \t\n abc def \r\n"), "abc def");
    EXPECT_EQ(trimWhitespaceAndNewlines("\xE3\x80\x80中文\xC2\xA0"), "中文");  // U+3000, U+00A0
    EXPECT_EQ(trimWhitespaceAndNewlines("\xE2\x80\xA8x\xC2\x85"), "x");        // U+2028, NEL
    EXPECT_EQ(trimWhitespaceAndNewlines(" \n\t "), "");
    EXPECT_EQ(trimWhitespaceAndNewlines(""), "");
    EXPECT_EQ(trimSpacesAndTabs(" \tabc\n "), "abc\n");
    EXPECT_EQ(trimSpacesAndTabs("\n abc"), "\n abc");
    EXPECT_EQ(trimSpacesAndTabs("\xE3\x80\x80 x \t"), "x");
}

TEST(Text, CaseMappingIsLocaleIndependent) {
    EXPECT_EQ(toLower("ÀBC Déf"), "àbc déf");
    EXPECT_EQ(toUpper("straße"), "STRASSE");
    EXPECT_EQ(toLower("I"), "i");
    EXPECT_EQ(toUpper("中文abc"), "中文ABC");
}

TEST(Text, IntegerReadingAsThePhoneReadsText) {
    const std::pair<std::string, int32_t> cases[] = {
        {" 12abc", 12},
        {"-3", -3},
        {"+8", 8},
        {"abc", 0},
        {"", 0},
        {"\n 7", 7},
        {"\xE3\x80\x80"
         "5",
         5},  // ideographic space
        {"- 5", 0},
        {"12.9", 12},
        {"007", 7},
        {"2147483647", 2147483647},
        {"2147483648", std::numeric_limits<int32_t>::max()},
        {"99999999999999999999999999", std::numeric_limits<int32_t>::max()},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"-99999999999999999999999999", std::numeric_limits<int32_t>::min()},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(intValue(text), value) << text;

    const std::pair<std::string, int64_t> longCases[] = {
        {"1700000000123", 1700000000123},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"9223372036854775808", std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"-18446744073709551617", std::numeric_limits<int64_t>::min()},
        {" x1", 0},
    };
    for (const auto& [text, value] : longCases) EXPECT_EQ(longLongValue(text), value) << text;
}

TEST(Text, DoubleReading) {
    const std::pair<std::string, double> cases[] = {
        {"3.14", 3.14}, {" -2.5e3x", -2500}, {".5", 0.5}, {"5.", 5},     {"\n 12.5元", 12.5},
        {"1e", 1},      {"1e+", 1},          {"abc", 0},  {"", 0},       {".", 0},
        {"0x10", 0},    {"inf", 0},          {"nan", 0},  {"1e-400", 0}, {"116.404269", 116.404269},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(doubleValue(text), value) << text;
    EXPECT_EQ(doubleValue("1e400"), HUGE_VAL);
    EXPECT_EQ(doubleValue("-1e400"), -HUGE_VAL);
}

TEST(Text, ScanIntAcceptsOneWholeInteger) {
    const std::pair<std::string, bool> cases[] = {
        {" 12 ", true}, {"-3", true}, {"+7", true}, {"\n42\n", true}, {"99999999999", true}, {"1.5", false},
        {"12a", false}, {"", false},  {"-", false}, {" ", false},     {"1 2", false},        {"a1", false},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(scanInt(text), ok) << testing::PrintToString(text);
}

TEST(Text, ContainsIgnoresCaseAndDiacritics) {
    const struct {
        std::string hay, needle;
        bool found;
    } cases[] = {
        {"Café", "cafe", true},
        {"CAFÉ au lait", "café", true},
        {"re\xCC\x81sume\xCC\x81", "RÉSUMÉ", true},  // decomposed accents in the text
        {"Straße", "STRASSE", true},
        {"北京珠宝公司", "珠宝", true},
        {"abc", "abd", false},
        {"abc", "", false},
        {"", "a", false},
        {"\xFF"
         "abc",
         "ABC", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(containsInsensitive(c.hay, c.needle), c.found) << c.hay << " / " << c.needle;
}

TEST(Text, PercentEscaping) {
    const struct {
        std::string input, all, keeping;
    } cases[] = {
        {"a b", "a%20b", "a%20b"},
        {"50%", "50%25", "50%25"},
        {"%41", "%2541", "%41"},
        {"%e4%b8%ad中", "%25e4%25b8%25ad%E4%B8%AD", "%e4%b8%ad%E4%B8%AD"},
        {"%zz %4", "%25zz%20%254", "%25zz%20%254"},
        {"http://h/p?a=1&b=2+3;c=@!$'()*,~_-.", "http://h/p?a=1&b=2+3;c=@!$'()*,~_-.",
         "http://h/p?a=1&b=2+3;c=@!$'()*,~_-."},
        {"#[]\"<>\\^`{|}", "%23%5B%5D%22%3C%3E%5C%5E%60%7B%7C%7D", "%23%5B%5D%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"\n\x7F", "%0A%7F", "%0A%7F"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percentEscapeAll(c.input), c.all) << c.input;
        EXPECT_EQ(percentEscapeKeepingEscapes(c.input), c.keeping) << c.input;
    }
}

// Titles, addresses and scanned codes come from other users and servers: in a log line their
// control characters are escapes, so they can neither steer the terminal nor start a line.
TEST(Text, TextsForTheLogHaveTheirControlCharactersEscaped) {
    const struct {
        std::string input, shown;
    } cases[] = {
        {"招聘会 Jobs", "招聘会 Jobs"},
        {"a\nfake: line\r", "a\\nfake: line\\r"},
        {"\t\x1b[2Jcleared\x07", "\\t\\x1b[2Jcleared\\x07"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7F", "del\\x7f"},
        {"c1 \xC2\x9B[31m \xC2\x85", "c1 \\u009b[31m \\u0085"},
        {"\xC2\xA0nbsp", "\xC2\xA0nbsp"},
        {"trailing \xC2", "trailing \xC2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(escapedForLog(c.input), c.shown);
    }
}

// A page's address in the log: where it is, never what it carries.
TEST(Text, AddressesForTheLogKeepOriginAndPathOnly) {
    const struct {
        std::string url, shown;
    } cases[] = {
        {"http://127.0.0.1:18081/mp/page.html?token=secret&uid=42#top",
         "http://127.0.0.1:18081/mp/page.html"},
        {"https://user:pass@example.test/a/b?x=1", "https://example.test/a/b"},
        {"https://example.test", "https://example.test"},
        {"http://h/p#frag?not-a-query", "http://h/p"},
        {"http://h/a@b/c?q", "http://h/a@b/c"},
        {"http://h/\x1b[31mred\n?q", "http://h/\\x1b[31mred\\n"},
        {"kqx://position/detail?id=1", "kqx://position/detail"},
        {"?only=query", ""},
        {"not a url at all", "not a url at all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(addressForLog(c.url), c.shown);
    }
}

// A site on a screen: the host a person recognises, never the page's path or what it carries.
TEST(Text, SitesReadAsTheirHost) {
    const struct {
        std::string url, site;
    } cases[] = {
        {"http://127.0.0.1:18080/home/api/Pages/site.html", "127.0.0.1:18080"},
        {"https://www.example.com/a/b.html?x=1#top", "www.example.com"},
        {"https://user:pass@example.test/a", "example.test"},
        {"http://h/a@b/c", "h"},
        {"www.example.com", "www.example.com"},
        {"www.example.com/about", "www.example.com"},
        {"http://example.test?q=1", "example.test"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(siteOf(c.url), c.site);
    }
}

TEST(Text, ControlAndFormatClasses) {
    for (char32_t c : {0x00, 0x08, 0x0A, 0x0D, 0x1F, 0x7F, 0x85, 0x9F})
        EXPECT_TRUE(isControl(c)) << static_cast<uint32_t>(c);
    for (char32_t c : {0x20, 0x41, 0x200D, 0x4E2D, 0x2028})
        EXPECT_FALSE(isControl(c)) << static_cast<uint32_t>(c);
    for (char32_t c : {0x200B, 0x200D, 0x200E, 0x202E, 0xFEFF, 0xAD})
        EXPECT_TRUE(isFormat(c)) << static_cast<uint32_t>(c);
    for (char32_t c : {0x0A, 0x41, 0x3000}) EXPECT_FALSE(isFormat(c)) << static_cast<uint32_t>(c);
}

TEST(Text, FormatGivesThePhonesNumbers) {
    EXPECT_EQ(format("%.0lf", 12.5), "12");
    EXPECT_EQ(format("%.0f", 13.5), "14");
    EXPECT_EQ(format("%.0lf-%.0lf万%s", 12.5, 20.0, "/年"), "12-20万/年");
    EXPECT_EQ(format("%.1lf", 0.05), "0.1");
    EXPECT_EQ(format("%.1lf千米", 0.25), "0.2千米");
    EXPECT_EQ(format("%.2lfKB", 1536 / 1024.0), "1.50KB");
    EXPECT_EQ(format("%lf", 116.4), "116.400000");
    EXPECT_EQ(format("%.2d", 5), "05");
    EXPECT_EQ(format("%02d:%02i", 7, 3), "07:03");
    EXPECT_EQ(format("%ld %li %lu %zd", 1L << 40, -2L, 3UL, static_cast<ssize_t>(-4)),
              "1099511627776 -2 3 -4");
    EXPECT_EQ(format("100%%"), "100%");
    EXPECT_EQ(format("%s/api/%s/%s", "http://h", "LoginContacts", "Login"),
              "http://h/api/LoginContacts/Login");
    EXPECT_EQ(format("%s", ""), "");
    const std::string longText(5000, 'x');
    EXPECT_EQ(format("[%s]", longText.c_str()), "[" + longText + "]");
}

TEST(Text, StringFromDoubleIsShortestAndReadsBack) {
    const std::pair<double, std::string> cases[] = {
        {0, "0"},
        {12, "12"},
        {12.5, "12.5"},
        {-3, "-3"},
        {0.1, "0.1"},
        {1.0 / 3, "0.3333333333333333"},
        {116.404269, "116.404269"},
        {123456789012, "123456789012"},
        {1e20, "100000000000000000000"},
        {1e21, "1e+21"},
        {0.000001, "0.000001"},
        {1.5e-8, "1.5e-8"},
        {-2.5e-300, "-2.5e-300"},
        {std::nan(""), "nan"},
        {HUGE_VAL, "inf"},
        {-HUGE_VAL, "-inf"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(stringFromDouble(value), text);
        if (std::isfinite(value)) EXPECT_EQ(doubleValue(stringFromDouble(value)), value) << text;
    }
}

TEST(Text, ArbitraryBytesNeverBreakTheHelpers) {
    // Bytes biased towards UTF-8 lead and continuation bytes, so that cut and malformed
    // sequences are common.
    std::mt19937 random(20261213);
    const std::string alphabet = "a \n%\x80\xBF\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xED\xFF";
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const size_t size = random() % 24;
        for (size_t i = 0; i < size; ++i) text.push_back(alphabet[random() % alphabet.size()]);
        const size_t units = utf16Length(text);
        const size_t cut = random() % (units + 2);

        // Both halves use the same boundary, so nothing is lost or doubled at a cut.
        EXPECT_EQ(utf16Prefix(text, cut) + utf16Substring(text, cut, std::string::npos), text);
        EXPECT_LE(utf16Length(utf16Prefix(text, cut)), cut);
        EXPECT_EQ(toUtf16(text).size(), units);
        if (isValidUtf8(text)) EXPECT_EQ(fromUtf16(toUtf16(text)), text);
        EXPECT_TRUE(isValidUtf8(fromUtf16(toUtf16(text))));
        EXPECT_EQ(validUtf8(text), fromUtf16(toUtf16(text)));
        EXPECT_EQ(utf16Less(text, "\xEF\xBC\xA1"), toUtf16(text) < u"\xFF21");
        EXPECT_EQ(split(text, "%").size(),
                  static_cast<size_t>(std::count(text.begin(), text.end(), '%')) + 1);

        (void)trimWhitespaceAndNewlines(text);
        (void)toUpper(text);
        (void)containsInsensitive(text, "é");
        (void)intValue(text);
        (void)doubleValue(text);
        (void)scanInt(text);
        EXPECT_TRUE(isValidUtf8(percentEscapeAll(text)));
        (void)percentEscapeKeepingEscapes(text);
    }
}
