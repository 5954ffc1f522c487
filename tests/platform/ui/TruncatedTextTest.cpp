// A label with more text than it shows: the last line shown ends in an ellipsis where a truncating
// mode leaves text out, as the phone's label does; and what its draws cost while it stays.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Render.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextLayoutTesting.h"

using namespace ui;

namespace {

const Font kFont = Font::systemFont(15);

std::shared_ptr<Label> labelOf(const std::string& text, int lines, double width, double height,
                               LineBreakMode mode = LineBreakMode::TruncatingTail) {
    auto label = std::make_shared<Label>(Rect::make(0, 0, width, height));
    label->setFont(kFont);
    label->setNumberOfLines(lines);
    label->setLineBreakMode(mode);
    label->setText(text);
    return label;
}

// The height of so many lines of the font, and a little room.
double linesHigh(int lines) {
    return std::ceil(boundingSize(std::string("行") + std::string(size_t(lines - 1), '\n'), kFont, {200, 0})
                         .height) +
           2;
}

}  // namespace

TEST(TruncatedText, WhereATruncatingModeLeavesTextOutTheLastLineShownEndsInAnEllipsis) {
    const std::string line = "珠宝设计师招聘要求三年以上";  // as wide as 200 points hold
    const struct {
        const char* what;
        std::shared_ptr<Label> label;
        // A label showing the same, all of its text.
        std::shared_ptr<Label> looksLike;
    } cases[] = {
        {"the lines after a paragraph that fits, in a row of one line",
         labelOf("好的\n明天见", 1, 200, linesHigh(1)), labelOf("好的…", 1, 200, linesHigh(1))},
        {"a limit of lines", labelOf("第一行\n第二行\n第三行", 2, 200, linesHigh(3)),
         labelOf("第一行\n第二行…", 2, 200, linesHigh(3))},
        {"the label's height", labelOf("第一行\n第二行\n第三行\n第四行", 0, 200, linesHigh(2)),
         labelOf("第一行\n第二行…", 0, 200, linesHigh(2))},
        // Too wide with an ellipsis, the line is cut as Pango cuts a paragraph short.
        {"the label's height, in the middle of a paragraph",
         labelOf(line + line + line, 0, 200, linesHigh(2)),
         labelOf(line + "\n" + line + line, 2, 200, linesHigh(2))},
        {"right to left", labelOf("مرحبا\nبالعالم", 1, 200, linesHigh(1)),
         labelOf("مرحبا…", 1, 200, linesHigh(1))},
        // Nothing that shows is left out, or the mode does not truncate: no ellipsis.
        {"only a blank line left out", labelOf("好的\n", 1, 200, linesHigh(1)),
         labelOf("好的", 1, 200, linesHigh(1))},
        {"word wrapping", labelOf("第一行\n第二行\n第三行", 2, 200, linesHigh(3), LineBreakMode::WordWrap),
         labelOf("第一行\n第二行", 2, 200, linesHigh(3), LineBreakMode::WordWrap)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(renderToImage(*c.label, 1)->pngData(), renderToImage(*c.looksLike, 1)->pngData());
    }
}

TEST(TruncatedText, ALabelKeepsItsLayoutBetweenDrawsWhileItsTextAndWidthStayAndHandsPangoAPieceAtATime) {
    // A word of 64 KB from someone else, in a label of many lines.
    const auto label = labelOf(std::string(TextLayout::kMaxBytes, 'w'), 0, 300, 2000);
    const auto laidOut = [&](const auto& work) {
        const auto before = TextLayout::queriesMade().bytesLaidOut;
        work();
        return TextLayout::queriesMade().bytesLaidOut - before;
    };
    const auto draw = [&] { renderToImage(*label, 1); };
    ui::testing::resetLargestPangoText();
    EXPECT_GT(laidOut(draw), 0u);
    EXPECT_LE(ui::testing::largestPangoText(), TextLayout::kMaxPieceBytes);
    // The next draws, the text's place and the size that fits a width once asked lay out nothing.
    EXPECT_EQ(laidOut(draw), 0u);
    EXPECT_EQ(laidOut([&] { label->textRectForBounds(label->bounds(), 0); }), 0u);
    label->sizeThatFits({300, 0});
    EXPECT_EQ(laidOut([&] { label->sizeThatFits({300, 0}); }), 0u);
    EXPECT_LE(ui::testing::largestPangoText(), TextLayout::kMaxPieceBytes);
    // Another text, another width, another font: laid out again, once.
    for (const auto& change : std::initializer_list<std::function<void()>>{
             [&] { label->setText(std::string(TextLayout::kMaxBytes, 'v')); },
             [&] { label->setFrame(Rect::make(0, 0, 250, 2000)); },
             [&] { label->setFont(Font::systemFont(13)); }}) {
        change();
        EXPECT_GT(laidOut(draw), 0u);
        EXPECT_EQ(laidOut(draw), 0u);
    }
    EXPECT_LE(ui::testing::largestPangoText(), TextLayout::kMaxPieceBytes);
}
