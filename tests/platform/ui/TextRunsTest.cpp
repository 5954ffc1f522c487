#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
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
