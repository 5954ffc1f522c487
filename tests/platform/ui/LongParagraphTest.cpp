// A paragraph longer than one Pango layout is handed, laid out a part at a time: the lines,
// carets, hit tests and pixels one layout of it would give, whatever its words, and never more
// than TextLayout::kMaxPieceBytes bytes in one layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/TextLayout.h"
#include "platform/ui/TextLayoutTesting.h"
#include "platform/ui/Utf16.h"
#include "tests/platform/ui/OneLayout.h"

using namespace ui;
using ui::testing::base64Like;
using ui::testing::manyTimes;
using ui::testing::OneLayout;
using ui::testing::pixelsOf;

namespace {

// Words of a few kinds, coloured and bold by turns in runs that cross the parts' seams.
AttributedString withRuns(const std::string& text) {
    AttributedString attributed(text);
    const size_t length = utf16Count(text);
    for (size_t at = 100; at + 90 < length; at += 450) {
        attributed.setForegroundColor(Color::rgb(0.8, 0.1, 0.1), {at, 200});
        attributed.setFont(Font::boldSystemFont(19), {at + 230, 90});
    }
    return attributed;
}

// Whether two pictures show the same within a pixel: a glyph drawn at another fraction of a pixel
// has other grey levels at its edges, but as much ink within a pixel of where it was.
bool sameWithinAPixel(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                      size_t stride) {
    if (a.size() != b.size()) return false;
    constexpr int kReach = 2;  // pixels on either side
    const size_t width = stride / 4;
    for (size_t row = 0; row < a.size() / stride; ++row) {
        // Alpha is the fourth byte of each pixel; the window's ink of a and b, side by side.
        long inkA = 0, inkB = 0;
        for (size_t x = 0; x < width + kReach; ++x) {
            if (x < width) {
                inkA += a[row * stride + 4 * x + 3];
                inkB += b[row * stride + 4 * x + 3];
            }
            if (x >= 2 * kReach + 1) {
                inkA -= a[row * stride + 4 * (x - 2 * kReach - 1) + 3];
                inkB -= b[row * stride + 4 * (x - 2 * kReach - 1) + 3];
            }
            if (std::abs(inkA - inkB) > 255) return false;
        }
    }
    return true;
}

}  // namespace

TEST(LongParagraph, PartsGiveTheLinesCaretsHitsAndPixelsOfOneLayout) {
    const Font font = Font::systemFont(15);
    // Some 4 KB each: several parts, and one layout of it still cheap.
    const ui::testing::LaidOutText cases[] = {
        {"one letter", AttributedString(std::string(4096, 'a')), 250, TextAlignment::Natural},
        {"a wide letter", AttributedString(std::string(4096, 'W')), 250, TextAlignment::Natural},
        {"digits", AttributedString(manyTimes("0123456789", 410)), 250, TextAlignment::Natural},
        {"base64", AttributedString(base64Like(4096)), 250, TextAlignment::Natural},
        {"Chinese prose without a break",
         AttributedString(
             manyTimes("珠宝设计师招聘，要求三年以上首饰设计经验，熟悉黄金与钻石镶嵌工艺。", 40)),
         300, TextAlignment::Natural},
        {"spaced words", AttributedString(manyTimes("jewellery designer wanted, three years ", 105)), 250,
         TextAlignment::Natural},
        {"words, centred", AttributedString(manyTimes("jewellery designer wanted, three years ", 105)), 250,
         TextAlignment::Center},
        {"words, to the right", AttributedString(manyTimes("jewellery designer wanted, three years ", 105)),
         250, TextAlignment::Right},
        {"words, justified", AttributedString(manyTimes("jewellery designer wanted, three years ", 105)), 250,
         TextAlignment::Justified},
        {"right-to-left words", AttributedString(manyTimes("مرحبا بالعالم الجميل ", 110)), 250,
         TextAlignment::Natural},
        {"right-to-left words after a number", AttributedString("2024 " + manyTimes("مرحبا بالعالم ", 160)),
         250, TextAlignment::Natural},
        {"both directions", AttributedString(manyTimes("order 12 مرحبا بالعالم ok ", 130)), 250,
         TextAlignment::Natural},
        {"emoji sequences", AttributedString(manyTimes("👨‍👩‍👧🇨🇳👍🏽", 160)), 250,
         TextAlignment::Natural},
        {"combining marks", AttributedString(manyTimes("e\xCC\x81\xCC\xA3", 820)), 250,
         TextAlignment::Natural},
        {"runs across the seams", withRuns(manyTimes("jewellery 设计师 wanted ", 170)), 250,
         TextAlignment::Natural},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.text.string().size(), 3 * TextLayout::kMaxPieceBytes);
        ui::testing::resetLargestPangoText();
        const TextLayout parts(c.text, c.width, font, 0, LineBreakMode::WordWrap, c.alignment);
        EXPECT_LE(ui::testing::largestPangoText(), TextLayout::kMaxPieceBytes);
        ui::testing::expectAsOneLayout(c, parts, font);
    }
}

TEST(LongParagraph, ALineLongerThanAPieceIsMadeOfPartsSideBySideUnwrappedAndEndsWhereALineMayBreakWrapped) {
    const Font font = Font::systemFont(15);
    const std::string words = manyTimes("jewellery designer wanted ", 160);
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"one letter", std::string(4096, 'a')},
        {"words", words},
        {"right-to-left words", manyTimes("مرحبا بالعالم الجميل ", 110)},
        {"Chinese", manyTimes("珠宝设计师招聘，要求三年以上首饰设计经验。", 70)},
        {"emoji sequences", manyTimes("👨‍👩‍👧🇨🇳👍🏽", 160)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AttributedString text(c.text);
        ui::testing::resetLargestPangoText();
        const TextLayout parts(text, 0, font);
        EXPECT_LE(ui::testing::largestPangoText(), TextLayout::kMaxPieceBytes);
        const OneLayout whole(text, 0, font, TextAlignment::Natural);
        const auto expected = whole.placedLines();
        ASSERT_EQ(parts.lines().size(), 1u);
        EXPECT_EQ(OneLayout::placed(parts.lines()[0]), expected[0]);
        for (size_t at = 0; at <= utf16Count(c.text); at += 3) {
            const Rect caret = parts.caretRect(at);
            EXPECT_NEAR(caret.x(), whole.caret(at).x(), 0.5) << at;
            const Point tap{caret.x() + 0.5, caret.midY()};
            EXPECT_EQ(parts.positionAtPoint(tap), whole.position(tap)) << at;
        }
        // Measured as one line, it is as wide.
        EXPECT_NEAR(boundingSize(c.text, font, {0, 0}, 0).width, parts.size().width, 0.5);
        const Size picture = parts.size();
        const auto drawn = pixelsOf(parts, picture);
        EXPECT_TRUE(sameWithinAPixel(drawn, pixelsOf(whole, picture),
                                     drawn.size() / size_t(std::ceil(picture.height) + 2)));
    }

    // Wrapped at a width wider than a piece's text: each line ends where a line may break, and
    // the lines go on from there through the whole text.
    for (const std::string& text : {words, std::string(4096, 'a')}) {
        ui::testing::resetLargestPangoText();
        const TextLayout wide(AttributedString(text), 1e6, font);
        EXPECT_LE(ui::testing::largestPangoText(), TextLayout::kMaxPieceBytes);
        ASSERT_GE(wide.lines().size(), text.size() / TextLayout::kMaxPieceBytes);
        size_t next = 0;
        for (const auto& line : wide.lines()) {
            EXPECT_EQ(line.range.location, next);
            EXPECT_LE(line.range.length, TextLayout::kMaxPieceBytes);
            if (text == words && line.range.end() < text.size()) EXPECT_EQ(text[line.range.end() - 1], ' ');
            next = line.range.end();
        }
        EXPECT_EQ(next, text.size());
    }
}
