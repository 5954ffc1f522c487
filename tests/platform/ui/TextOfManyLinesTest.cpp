// A text of many lines: laid out in blocks of paragraphs that give the lines one layout of the
// whole text would, and never more of it than a layout takes, whatever its shape: what a view
// draws, measures and hit-tests of a text from someone else costs a bounded amount of work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Render.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextLayoutTesting.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/platform/ui/OneLayout.h"

using namespace ui;
using ui::testing::base64Like;
using ui::testing::manyTimes;

namespace {

// Forty lines as people write them: short ones, empty ones, one that wraps, every kind of line
// break, and the given line every third.
std::string fortyLines(const std::string& third) {
    const char* breaks[] = {"\n", "\r\n", "\xE2\x80\xA9", "\r"};
    std::string text;
    for (int i = 0; i < 40; ++i) {
        if (i % 3 == 2)
            text += third;
        else if (i % 7 == 0)
            text += "珠宝设计师招聘，要求三年以上首饰设计经验，熟悉黄金与钻石镶嵌工艺。";
        else if (i % 5 != 4)
            text += "第" + std::to_string(i) + "行 line";
        if (i < 39) text += breaks[i % 4];
    }
    return text;
}

// Lines of right-to-left words, with neutral ones (empty, digits) where a block of sixteen
// paragraphs begins after right-to-left lines (neutral lines are a block of their own, so blocks
// begin at lines 2, 18, 20 and 36), and at the start of a text whose first strong character reads
// right to left.
std::string neutralLinesAtTheSeams() {
    std::string text = "\n2024\n";
    for (int i = 2; i < 40; ++i) {
        text += i == 18 ? "" : i == 19 ? "12 30" : i == 36 ? "007" : "مرحبا بالعالم " + std::to_string(i);
        if (i < 39) text += "\n";
    }
    return text;
}

}  // namespace

TEST(TextOfManyLines, BlocksOfParagraphsGiveTheLinesOfOneLayout) {
    const Font font = Font::systemFont(15);
    AttributedString coloured(fortyLines("👨‍👩‍👧 家人"));
    // Runs across the blocks' seams: a colour over many lines, a word kept together.
    coloured.setForegroundColor(Color::rgb(1, 0, 0), {40, 300});
    coloured.setFont(Font::boldSystemFont(18), {120, 40});
    coloured.setKeepsTogether({200, 12});
    const ui::testing::LaidOutText cases[] = {
        {"wrapped", AttributedString(fortyLines("短")), 150, TextAlignment::Left},
        {"unwrapped and centred", AttributedString(fortyLines("短")), 0, TextAlignment::Center},
        {"right-to-left lines, unwrapped", AttributedString(fortyLines("مرحبا بالعالم")), 0,
         TextAlignment::Natural},
        {"right-to-left lines, wrapped right", AttributedString(fortyLines("مرحبا بالعالم")), 150,
         TextAlignment::Right},
        {"attributed runs over the seams", coloured, 150, TextAlignment::Left},
        {"neutral lines at the seams of right-to-left lines, wrapped",
         AttributedString(neutralLinesAtTheSeams()), 150, TextAlignment::Natural},
        {"neutral lines at the seams of right-to-left lines, unwrapped",
         AttributedString(neutralLinesAtTheSeams()), 0, TextAlignment::Natural},
        {"neutral lines at the seams of right-to-left lines, to the right",
         AttributedString(neutralLinesAtTheSeams()), 150, TextAlignment::Right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TextLayout blocks(c.text, c.width, font, 0, LineBreakMode::WordWrap, c.alignment);
        ui::testing::expectAsOneLayout(c, blocks, font);
    }
}

TEST(TextOfManyLines, ALayoutTakesNoMoreThanItsBoundWhateverTheShapeAndAllThatRealContentFits) {
    const Font font = Font::systemFont(16);
    const std::string article =
        "近日，金辉珠宝在深圳水贝举行新品发布会，推出以传统花丝工艺为主题的系列首饰。";
    const struct {
        const char* what;
        std::string text;
        // Whether the bound of bytes, not of lines, ends what is laid out.
        bool bytesEnd;
    } cases[] = {
        {"32,000 short lines", manyTimes("a\n", 32000), false},
        {"32,000 empty lines", manyTimes("\r\n", 32000), false},
        {"paragraph separators", manyTimes("字\xE2\x80\xA9", 32000), false},
        {"one paragraph of 200 KB of Chinese", manyTimes(article, 200 * 1024 / article.size()), true},
        {"a Chinese article of 200 KB in paragraphs",
         manyTimes(article + article + "\n", 100 * 1024 / article.size()), true},
        // Words without a place to break, which Pango given whole wraps in time that grows with
        // the square of their length.
        {"a word of 200 KB of one letter", std::string(200 * 1024, 'a'), true},
        {"a number of 200 KB", manyTimes("0123456789", 20 * 1024), true},
        {"base64 of 200 KB", base64Like(200 * 1024), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string_view taken = laidOutPart(c.text);
        EXPECT_LE(lineCount(taken), TextLayout::kMaxLines);
        EXPECT_LE(taken.size(), TextLayout::kMaxBytes);
        EXPECT_EQ(c.bytesEnd, taken.size() + 3 > TextLayout::kMaxBytes);

        ui::testing::resetLargestPangoText();
        const auto before = TextLayout::queriesMade();
        const TextLayout layout(AttributedString(c.text), 300, font);
        const auto laidOut = TextLayout::queriesMade();
        EXPECT_LE(laidOut.paragraphsLaidOut - before.paragraphsLaidOut, TextLayout::kMaxLines);
        // The parts of a long paragraph each lay out again the line the part before ended with.
        EXPECT_LE(laidOut.bytesLaidOut - before.bytesLaidOut, 2 * TextLayout::kMaxBytes);
        EXPECT_LE(ui::testing::largestPangoText(), TextLayout::kMaxPieceBytes);
        // As many lines as the bound allows: they reach the end of what was taken.
        ASSERT_FALSE(layout.lines().empty());
        EXPECT_EQ(layout.lines().back().range.end(), utf16Count(taken));

        ui::testing::resetLargestPangoText();
        const Size measured = boundingSize(c.text, font, {300, 0});
        const auto measuredAfter = TextLayout::queriesMade();
        EXPECT_LE(measuredAfter.paragraphsLaidOut - laidOut.paragraphsLaidOut, TextLayout::kMaxLines);
        EXPECT_LE(ui::testing::largestPangoText(), TextLayout::kMaxPieceBytes);
        EXPECT_DOUBLE_EQ(measured.height, layout.size().height);
    }
}

TEST(TextOfManyLines, ALineLimitCountsTheLinesOfTheWholeTextAndLaysOutNoMore) {
    const Font font = Font::systemFont(15);
    const std::string paragraph = "第一段文字比较长，需要在窄的标签里换成好几行才能放得下";
    const std::string text = manyTimes(paragraph + "\n", 32000);
    const size_t paragraphLength = utf16Count(paragraph);
    const struct {
        const char* what;
        size_t maxLines;
        LineBreakMode mode;
        double width;
        // The UTF-16 end of the last line: an ellipsis stands for the rest of its paragraph.
        size_t lastLineEnds;
    } cases[] = {
        {"one line, its paragraph cut short", 1, LineBreakMode::TruncatingTail, 100, paragraphLength},
        {"three lines, the first paragraph whole", 3, LineBreakMode::TruncatingTail, 250,
         2 * paragraphLength + 1},
        {"two lines wrapped, no ellipsis", 2, LineBreakMode::WordWrap, 100, 0},
        {"one unwrapped line", 1, LineBreakMode::Clip, 0, paragraphLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = TextLayout::queriesMade();
        const TextLayout layout(AttributedString(text), c.width, font, c.maxLines, c.mode);
        EXPECT_LE(TextLayout::queriesMade().paragraphsLaidOut - before.paragraphsLaidOut, c.maxLines);
        ASSERT_EQ(layout.lines().size(), c.maxLines);
        if (c.lastLineEnds) EXPECT_EQ(layout.lines().back().range.end(), c.lastLineEnds);
    }
}

TEST(TextOfManyLines, ALabelShowsTheLinesThatFitFromTheFirstTheLastEndingInAnEllipsis) {
    const Font font = Font::systemFont(15);
    const std::string three = "第一行\n第二行\n第三行";
    const double height = std::ceil(boundingSize(three, font, {200, 0}).height) + 1;
    auto labelOf = [&](const std::string& text) {
        auto label = std::make_shared<Label>(Rect::make(0, 0, 200, height));
        label->setFont(font);
        label->setNumberOfLines(0);
        label->setText(text);
        return label;
    };
    // What is left out, the tail truncation says with an ellipsis.
    const auto fits = labelOf(three + "…"), taller = labelOf(three + manyTimes("\n后面的行", 32000));
    EXPECT_EQ(taller->textRectForBounds(taller->bounds(), 0), fits->textRectForBounds(fits->bounds(), 0));
    const auto before = TextLayout::queriesMade();
    const auto picture = renderToImage(*taller, 1);
    // The draw's work follows the lines shown, not the text's.
    EXPECT_LT(TextLayout::queriesMade().paragraphsLaidOut - before.paragraphsLaidOut, 100u);
    EXPECT_EQ(picture->pngData(), renderToImage(*fits, 1)->pngData());
    // The label keeps the whole text: only the view leaves the rest out.
    EXPECT_EQ(lineCount(taller->text()), 32003u);
}

TEST(TextOfManyLines, ATextViewOfThirtyTwoThousandLinesLaysOutItsBoundOnceForItsDrawsAndTaps) {
    auto window = std::make_shared<Window>();
    auto view = std::make_shared<TextView>(Rect::make(20, 100, 335, 400));
    window->addSubview(view);
    window->makeKeyAndVisible();
    ui::testing::Driver driver;
    std::string text;
    for (int i = 0; i < 32000; ++i) text += "第" + std::to_string(i) + "行\n";
    // A restored draft of more than the view holds keeps what fits of its start.
    view->setText(text);
    EXPECT_EQ(view->text(), laidOutPart(text));
    EXPECT_EQ(lineCount(view->text()), KeyInput::kMaxTextLines);
    ASSERT_TRUE(driver.tap(view));

    auto drawn = [&] {
        const auto before = TextLayout::queriesMade();
        renderToImage(*window, 1);
        const auto after = TextLayout::queriesMade();
        return std::pair{after.paragraphsLaidOut - before.paragraphsLaidOut,
                         after.bytesLaidOut - before.bytesLaidOut};
    };
    const auto [paragraphs, bytes] = drawn();
    EXPECT_LE(paragraphs, TextLayout::kMaxLines);
    EXPECT_LE(bytes, TextLayout::kMaxBytes);
    // Kept between draws: the caret's next phase and a tap lay out nothing.
    EXPECT_EQ(drawn(), (std::pair<uint64_t, uint64_t>{0, 0}));
    const Rect caret = view->caretRectForPosition(5);
    const auto beforeTap = TextLayout::queriesMade();
    ASSERT_TRUE(driver.tapAt(view->convertPointToView({caret.midX() + 1, caret.midY()}, nullptr)));
    const auto afterTap = TextLayout::queriesMade();
    EXPECT_EQ(view->selectedRange().location, 5u);
    EXPECT_EQ(afterTap.hitTests - beforeTap.hitTests, 1u);
    EXPECT_EQ(afterTap.paragraphsLaidOut, beforeTap.paragraphsLaidOut);
    // Typing changes the text: it is laid out again, once, within the bound.
    driver.typeText("字");
    const auto [typedParagraphs, typedBytes] = drawn();
    EXPECT_GT(typedParagraphs, 0u);
    EXPECT_LE(typedParagraphs, TextLayout::kMaxLines);
    EXPECT_LE(typedBytes, TextLayout::kMaxBytes);
    EXPECT_EQ(drawn(), (std::pair<uint64_t, uint64_t>{0, 0}));
}
