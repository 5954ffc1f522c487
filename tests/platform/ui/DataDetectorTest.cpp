/*
 * Runs the data detector over chat texts, mostly Chinese, and checks which links and phone numbers
 * it finds, and where. A table pairs each text with its expected matches, and a helper compares
 * type, range and value one by one in text order. Two further tests cover the choice of types,
 * including masks that yield no detector, and bytes that are not valid UTF-8.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/DataDetector.h"

using namespace ui;

namespace {

// What one match should be: its type, UTF-16 range and URL or number.
struct Expected {
    uint64_t type;
    // Counted in UTF-16 units, not bytes or visible characters. The number after "📞" starts at 2,
    // because that emoji takes a surrogate pair.
    size_t location;
    size_t length;
    std::string value;
};

// A mask that yields no detector gives an empty list here, just like a text without matches, so
// the tests of bad masks call create() directly.
std::vector<TextCheckingResult> detect(const std::string& text, uint64_t types = kTextCheckingTypesSupported) {
    auto detector = DataDetector::create(types);
    if (!detector) return {};
    return detector->matches(text);
}

void expectMatches(const std::string& text, const std::vector<Expected>& expected) {
    SCOPED_TRACE(text);
    const auto found = detect(text);
    // Must stop the helper on a mismatch, since the loop below indexes both lists by the same i.
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i].resultType, expected[i].type);
        EXPECT_EQ(found[i].range, (TextRange{expected[i].location, expected[i].length}));
        // The value sits in a different field for each type: URL for links, phoneNumber for the
        // rest.
        EXPECT_EQ(found[i].resultType == TextCheckingTypeLink ? found[i].URL : found[i].phoneNumber, expected[i].value);
    }
}

constexpr uint64_t kLink = TextCheckingTypeLink;
constexpr uint64_t kPhone = TextCheckingTypePhoneNumber;

}  // namespace

TEST(DataDetector, FindsLinksAndNumbersOfChatTextWithUtf16Ranges) {
    // Ranges can be checked by counting. In "先打+86 138 0013 8000不通看www.example.com" two characters
    // come before the number, which is 17 long and ends at 19; three more characters put the link
    // at 22. The family emoji is four pairs and three joiners, 11 units, so with three characters
    // and a space its link starts at 15.
    const struct {
        std::string text;
        std::vector<Expected> expected;
    } cases[] = {
        {"简历请看 https://jobs.example.com/p/1024?from=app 谢谢",
         {{kLink, 5, 40, "https://jobs.example.com/p/1024?from=app"}}},
        {"官网www.example.com欢迎了解", {{kLink, 2, 15, "http://www.example.com"}}},
        {"面试地址见example.org/map。", {{kLink, 5, 15, "http://example.org/map"}}},
        {"作品集发到hr@example.com就行", {{kLink, 5, 14, "mailto:hr@example.com"}}},
        {"📞138-0013-8000（王经理）", {{kPhone, 2, 13, "138-0013-8000"}}},
        {"座机(020)87654321转8021", {{kPhone, 2, 13, "(020)87654321"}}},
        {"热线400-860-1234，工作日9:00-18:00", {{kPhone, 2, 12, "400-860-1234"}}},
        {"先打+86 138 0013 8000不通看www.example.com",
         {{kPhone, 2, 17, "+86 138 0013 8000"}, {kLink, 22, 15, "http://www.example.com"}}},
        {"👩‍👩‍👧‍👦全家福 HTTP://Pic.Example.com/a.jpg💍", {{kLink, 15, 28, "http://Pic.Example.com/a.jpg"}}},
        {"月薪8000到12000，订单号2024051813800138000", {}},
        {"ftp://files.example.com/a.zip", {{kLink, 0, 29, "ftp://files.example.com/a.zip"}}},
        // Numbers: whole, grouped, with a landline area code, the 800 line.
        {"电话13800138000", {{kPhone, 2, 11, "13800138000"}}},
        {"打020-87654321或0755 8765 4321", {{kPhone, 1, 12, "020-87654321"}, {kPhone, 14, 14, "0755 8765 4321"}}},
        {"8008201234免费", {{kPhone, 0, 10, "8008201234"}}},
        // Never inside a longer run of digits or letters.
        {"编号138001380001", {}},
        {"a13800138000", {}},
        {"138-0013-8000-1", {}},
        {"abcwww.example.co", {{kLink, 0, 17, "http://abcwww.example.co"}}},
        {"résumé.example.com", {}},
        {"单号2024.13800138000", {}},
        {"Tel:13800138000", {{kPhone, 4, 11, "13800138000"}}},
        // Links end before trailing punctuation and brackets they never opened.
        {"看(www.example.com/a_(b))。", {{kLink, 2, 21, "http://www.example.com/a_(b)"}}},
        {"见 https://example.com/x?!), 好", {{kLink, 2, 21, "https://example.com/x"}}},
        {"写信mailto:Hr@Example.com", {{kLink, 2, 21, "mailto:Hr@Example.com"}}},
        // Not addresses: a file name, a time, a version, a bare word before a dot.
        {"附件a.jpg 9:00 v1.2 好.", {}},
        {"", {}},
    };
    for (const auto& c : cases) expectMatches(c.text, c.expected);
}

TEST(DataDetector, TypesChooseWhatIsFoundAndNothingKnownIsAnError) {
    const std::string text = "先打+86 138 0013 8000不通看www.example.com";
    // The text holds one number and one link, so a single match shows that the other type was left
    // out. The size is asserted before element 0 is read.
    ASSERT_EQ(detect(text, kLink).size(), 1u);
    EXPECT_EQ(detect(text, kLink)[0].resultType, kLink);
    ASSERT_EQ(detect(text, kPhone).size(), 1u);
    EXPECT_EQ(detect(text, kPhone)[0].resultType, kPhone);
    std::string error;
    // A mask without a type the detector takes yields no detector and a filled error text. The
    // error pointer may be left out, as the call with 0 does.
    EXPECT_FALSE(DataDetector::create(1u << 3, &error).has_value());
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(DataDetector::create(0).has_value());
}

TEST(DataDetector, MalformedBytesCountOneUnitAndNeverStopTheSearch) {
    // The two stray bytes count one unit each and the space a third, so the link starts at 3. The
    // text ends in a three-byte UTF-8 sequence cut after its second byte, which must not disturb
    // the match before it.
    const std::string text = std::string("\xff\xfe ") + "www.example.com \xe4\xb8";
    const auto found = detect(text);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].range, (TextRange{3, 15}));
    EXPECT_EQ(found[0].URL, "http://www.example.com");
}
