// A label with more text than it shows: the last line shown ends in an ellipsis where a truncating
// mode leaves text out, as the phone's label does.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Render.h"
#include "platform/ui/TextLayout.h"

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
    return std::ceil(boundingSize(std::string("行") + std::string(size_t(lines - 1), '\n'), kFont, {200, 0}).height) +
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
        {"the lines after a paragraph that fits, in a row of one line", labelOf("好的\n明天见", 1, 200, linesHigh(1)),
         labelOf("好的…", 1, 200, linesHigh(1))},
        {"a limit of lines", labelOf("第一行\n第二行\n第三行", 2, 200, linesHigh(3)),
         labelOf("第一行\n第二行…", 2, 200, linesHigh(3))},
        {"the label's height", labelOf("第一行\n第二行\n第三行\n第四行", 0, 200, linesHigh(2)),
         labelOf("第一行\n第二行…", 0, 200, linesHigh(2))},
        // Too wide with an ellipsis, the line is cut as Pango cuts a paragraph short.
        {"the label's height, in the middle of a paragraph", labelOf(line + line + line, 0, 200, linesHigh(2)),
         labelOf(line + "\n" + line + line, 2, 200, linesHigh(2))},
        {"right to left", labelOf("مرحبا\nبالعالم", 1, 200, linesHigh(1)), labelOf("مرحبا…", 1, 200, linesHigh(1))},
        // Nothing that shows is left out, or the mode does not truncate: no ellipsis.
        {"only a blank line left out", labelOf("好的\n", 1, 200, linesHigh(1)), labelOf("好的", 1, 200, linesHigh(1))},
        {"word wrapping", labelOf("第一行\n第二行\n第三行", 2, 200, linesHigh(3), LineBreakMode::WordWrap),
         labelOf("第一行\n第二行", 2, 200, linesHigh(3), LineBreakMode::WordWrap)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(renderToImage(*c.label, 1)->pngData(), renderToImage(*c.looksLike, 1)->pngData());
    }
}
