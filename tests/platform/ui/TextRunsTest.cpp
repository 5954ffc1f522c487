#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Render.h"
#include "platform/ui/TextLayout.h"

namespace {

const std::string kFamily =
    "👩‍👩‍👧‍👦";  // four people joined by zero-width joiners: 11 units
const std::string kFlag = "🇨🇳";   // two regional letters: 4 units
constexpr ui::TextRange kFamilyRange{0, 11};
constexpr ui::TextRange kFlagRange{14, 4};

std::vector<ui::TextRange> clustersOf(const ui::AttributedString& text, double width = 0) {
    return ui::TextLayout(text, width, ui::Font::systemFont(15)).glyphClusters();
}

bool has(const std::vector<ui::TextRange>& clusters, ui::TextRange range) {
    return std::find(clusters.begin(), clusters.end(), range) != clusters.end();
}

std::string describe(const std::vector<ui::TextRange>& clusters) {
    std::string out;
    for (const auto& range : clusters)
        out += "(" + std::to_string(range.location) + ", " + std::to_string(range.length) + ") ";
    return out;
}

}  // namespace

// A run cut inside a cluster (the status texts' first-character attribute ended after the
// family's first person) cut its font there too, and the two sides were shaped apart: a family
// drawn as a woman beside a smaller family, a flag as two letters.
TEST(TextRuns, AChangeOfAttributesInsideAClusterLeavesItOneGlyphCluster) {
    struct Case {
        const char* what;
        void (*style)(ui::AttributedString&);
    };
    const Case cases[] = {
        {"one run", [](ui::AttributedString&) {}},
        {"a custom attribute on the first person",
         [](ui::AttributedString& s) {
             s.setCustom("specials", std::any(1), {0, 2});
         }},
        {"a colour up to the first joiner",
         [](ui::AttributedString& s) {
             s.setForegroundColor(ui::Color::rgb(1, 0, 0), {0, 3});
         }},
        {"a colour from the second person on",
         [](ui::AttributedString& s) {
             s.setForegroundColor(ui::Color::rgb(1, 0, 0), {3, 20});
         }},
        {"the flag's letters in two colours",
         [](ui::AttributedString& s) {
             s.setForegroundColor(ui::Color::rgb(1, 0, 0), {14, 2});
         }},
        {"a bold second letter",
         [](ui::AttributedString& s) {
             s.setFont(ui::Font::boldSystemFont(15), {16, 2});
         }},
        {"an underline over half of each",
         [](ui::AttributedString& s) {
             s.setUnderline(ui::UnderlineStyle::Single, std::nullopt, {5, 11});
         }},
        {"kept together over half the family",
         [](ui::AttributedString& s) {
             s.setKeepsTogether({0, 5});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A font over the whole text, as on every styled text: a run cut anywhere carries it
        // into both halves.
        ui::AttributedString text(kFamily + "全家福" + kFlag + "好");
        ASSERT_EQ(text.length(), 19u);
        text.setFont(ui::Font::systemFont(15));
        c.style(text);
        const auto clusters = clustersOf(text);
        EXPECT_TRUE(has(clusters, kFamilyRange)) << describe(clusters);
        EXPECT_TRUE(has(clusters, kFlagRange)) << describe(clusters);
        // The text's other characters stay clusters of their own.
        EXPECT_EQ(clusters.size(), 6u) << describe(clusters);
    }
}

TEST(TextRuns, AClusterTakesTheAttributesOfItsFirstCharacterAndTheRunsAroundItStay) {
    ui::AttributedString text(kFamily + "全家福");
    text.setFont(ui::Font::systemFont(15));
    text.setForegroundColor(ui::Color::rgb(1, 0, 0), {0, 2});
    text.setForegroundColor(ui::Color::rgb(0, 0, 1), {2, 12});
    // The runs keep their ranges: only the drawing keeps the cluster whole.
    ASSERT_EQ(text.runs().size(), 2u);
    EXPECT_EQ(text.runs()[0].range, (ui::TextRange{0, 2}));
    EXPECT_EQ(text.runs()[1].range, (ui::TextRange{2, 12}));
    const auto clusters = clustersOf(text);
    EXPECT_TRUE(has(clusters, kFamilyRange)) << describe(clusters);
    EXPECT_EQ(clusters.size(), 4u);
}

// "#求职经验#" at a line's end: its closing "#" wrapped alone onto the next line.
TEST(TextRuns, ARunKeptTogetherWrapsAsAWholeUnlessLongerThanALine) {
    const std::string lead = "说好的请吃饭 ";
    const std::string topic = "#求职经验#";
    const ui::Font font = ui::Font::systemFont(15);
    // Room for everything but the closing "#".
    const double width = ui::singleLineWidth(lead + "#求职经验", font) + 1;
    ASSERT_LT(width, ui::singleLineWidth(lead + topic, font));
    const size_t topicStart = 7;

    ui::AttributedString loose(lead + topic);
    const auto looseLines = ui::TextLayout(loose, width, font).lines();
    ASSERT_EQ(looseLines.size(), 2u);
    EXPECT_EQ(looseLines[1].range, (ui::TextRange{topicStart + 5, 1}));

    ui::AttributedString kept(lead + topic);
    kept.setKeepsTogether({topicStart, 6});
    const auto keptLines = ui::TextLayout(kept, width, font).lines();
    ASSERT_EQ(keptLines.size(), 2u);
    EXPECT_EQ(keptLines[1].range, (ui::TextRange{topicStart, 6}));
    EXPECT_EQ(ui::boundingSize(kept, {width, 1e7}, ui::StringDrawingUsesLineFragmentOrigin, font).height,
              ui::TextLayout(kept, width, font).size().height);

    // Longer than a line: it breaks where it must and nothing reaches past the width.
    std::string words = "#";
    for (int i = 0; i < 30; ++i) words += "经";
    words += "#";
    ui::AttributedString tooLong(lead + words);
    tooLong.setKeepsTogether({topicStart, 32});
    const ui::TextLayout layout(tooLong, width, font);
    EXPECT_GE(layout.lines().size(), 3u);
    for (const auto& line : layout.lines()) EXPECT_LE(line.width, width + 0.01);
}

namespace {

// The label's text drawn at twice its size on white in the given text colour.
std::shared_ptr<const ui::Image> textDrawnIn(const std::string& text, const ui::Color& colour) {
    auto label = std::make_shared<ui::Label>(ui::Rect::make(0, 0, 60, 40));
    label->setBackgroundColor(ui::Color::white());
    label->setFont(ui::Font::systemFont(24));
    label->setTextColor(colour);
    label->setText(text);
    return ui::renderToImage(*label, 2);
}

struct InkAndColour {
    int inked = 0;     // pixels that are not the white behind
    int coloured = 0;  // pixels whose channels differ widely, as no grey does
};

InkAndColour countInkAndColour(const ui::Image& image) {
    InkAndColour pixels;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const ui::Color c = image.pixelColor(x, y);
            const double high = std::max({c.red, c.green, c.blue}), low = std::min({c.red, c.green, c.blue});
            if (low < 0.9) ++pixels.inked;
            if (high - low > 0.3) ++pixels.coloured;
        }
    return pixels;
}

bool samePixels(const ui::Image& a, const ui::Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            if (a.pixelColor(x, y) != b.pixelColor(x, y)) return false;
    return true;
}

}  // namespace

// An emoji, alone or a sequence (people joined by zero-width joiners, a flag, a skin tone, a
// keycap, a heart asked for as emoji), comes from the colour emoji font: drawn the same whatever
// the text's colour, as a picture is, and in colour, but for the families and the keycaps, which
// that font draws as grey figures and grey keys. Text is drawn in its colour.
TEST(TextRuns, EmojiAndEmojiSequencesAreDrawnFromTheColourEmojiFont) {
    const struct Case {
        const char* what;
        std::string text;
        bool colourful;
    } cases[] = {
        {"a face", "😀", true},
        {"a family", kFamily, false},
        {"a woman at a computer", "👩‍💻", true},
        {"a couple with a heart", "👩‍❤️‍👨", true},
        {"a flag", kFlag, true},
        {"a thumb with a skin tone", "👍🏽", true},
        {"a keycap", "1️⃣", false},
        {"a heart asked for as emoji", "❤️", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(clustersOf(ui::AttributedString(c.text)).size(), 1u);
        const auto inRed = textDrawnIn(c.text, ui::Color::rgb(1, 0, 0));
        const auto inBlue = textDrawnIn(c.text, ui::Color::rgb(0, 0, 1));
        ASSERT_TRUE(inRed && inBlue);
        EXPECT_TRUE(samePixels(*inRed, *inBlue)) << "drawn in the text's colour";
        const InkAndColour pixels = countInkAndColour(*inRed);
        EXPECT_GT(pixels.inked, 400);
        if (c.colourful) EXPECT_GT(pixels.coloured, 100);
    }
    const auto red = textDrawnIn("全家福", ui::Color::rgb(1, 0, 0));
    const auto blue = textDrawnIn("全家福", ui::Color::rgb(0, 0, 1));
    ASSERT_TRUE(red && blue);
    EXPECT_FALSE(samePixels(*red, *blue));
}
