/*
 * Checks how a status's raw text becomes styled text and how JSON answers fill the model. The
 * styling tests compare the shown string with its special runs, each of which keeps the source
 * mention or link beside its place in the shown text. Positions are counted in UTF-16 units
 * throughout, so an emoji takes two or more. The line and mapping tests then show that the setters
 * build their styled lines when called, so the counts and flags they use have to be set before
 * them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Classes/Community/KQSpecial.h"
#include "Classes/Community/KQStatusModel.h"
#include "platform/base/RecordMapper.h"
#include "platform/base/Text.h"
#include "platform/ui/TextLayout.h"
#include "tests/Classes/Community/CommunityTextTesting.h"

using kqx::testing::colorAt;

namespace {

// Ties a piece of source text to its place in the shown text, and the two differ in length:
// "@张三(12345678)" is kept whole as text but covers only the two units of "张三".
struct ExpectedRun {
    std::string text;
    size_t location;
    size_t length;
};

std::vector<ExpectedRun> runsOf(const ui::AttributedString& text) {
    std::vector<ExpectedRun> runs;
    for (const auto& special : specialsOfText(text))
        runs.push_back({special->text, special->range.location, special->range.length});
    return runs;
}

// Lets EXPECT_EQ compare whole vectors of runs; it is found through the type's namespace, so it
// has to stay beside ExpectedRun.
bool operator==(const ExpectedRun& a, const ExpectedRun& b) {
    return a.text == b.text && a.location == b.location && a.length == b.length;
}

// googletest finds this by name and argument type and uses it for failure messages, which would
// otherwise show the struct's bytes.
void PrintTo(const ExpectedRun& run, std::ostream* out) {
    *out << run.text << " {" << run.location << ", " << run.length << "}";
}

}  // namespace

TEST(KQStatusModelStyling, MentionsLinkMarkersAndColons) {
    struct Case {
        const char* text;
        const char* shown;
        std::vector<ExpectedRun> runs;
    };
    // A mention needs digits alone in its last parentheses, and a link marker needs a scheme;
    // otherwise the text stays as it is, while an empty marker vanishes. Only a colon directly
    // after a mention becomes "：", so in "@甲(1): x:y" the second one stays. The link's run has
    // length 6 because the paperclip takes two units and "网页链接" four.
    const Case cases[] = {
        {"see @张三(12345678):hello", "see 张三：hello", {{"@张三(12345678)", 4, 2}}},
        {"@张三(12a45)你好", "@张三(12a45)你好", {}},
        {"\u3000[ https://example.com/a ]", "📎网页链接", {{"https://example.com/a", 0, 6}}},
        {"看看\u3000[  ]", "看看", {}},
        {"看看\u3000[ www.example.com ] 后面", "看看\u3000[ www.example.com ] 后面", {}},
        {"a:b :c", "a:b :c", {}},
        {"@甲(1): x:y", "甲： x:y", {{"@甲(1)", 0, 1}}},
        {"@金辉珠宝(深圳)(561207)好", "金辉珠宝好", {{"@金辉珠宝(深圳)(561207)", 0, 4}}},
        {"@甲(1)@乙(2)", "甲乙", {{"@甲(1)", 0, 1}, {"@乙(2)", 1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ui::AttributedString styled = KQStatusModel::attributedTextWithText(c.text, ui::Color::black(), 15);
        EXPECT_EQ(styled.string(), c.shown);
        EXPECT_EQ(runsOf(styled), c.runs);
        // Links take the same colour as mentions. The colour is read at a run's first unit, in the
        // shown text.
        for (const auto& run : c.runs)
            EXPECT_EQ(colorAt(styled, run.location), KQStatusModel::mentionColor());
    }
}

// The mentions list drew the family before "全家福" as a woman beside a smaller family: the
// first-character attribute cut the text's runs inside the family.
TEST(KQStatusModelStyling, AnEmojiSequenceIsDrawnAsOneGlyphCluster) {
    const std::string family = "👩‍👩‍👧‍👦";
    const std::string flag = "🇨🇳";
    // The family is four emoji of two units and three joiners, 11 units in all, and the flag is
    // two symbols of two units each. The first cluster must cover all of them, so a run boundary
    // inside the sequence would fail the test.
    for (const std::string& first : {family, flag}) {
        SCOPED_TRACE(first);
        const auto styled = KQStatusModel::attributedTextWithText(
            first + "全家福 @林晓雨(238514) 帮我们挑的对戒", ui::Color::black(), 15);
        const auto clusters = ui::TextLayout(styled, 300, ui::Font::systemFont(15)).glyphClusters();
        ASSERT_FALSE(clusters.empty());
        EXPECT_EQ(clusters.front(), (ui::TextRange{0, base::text::utf16Length(first)}));
    }
}

// The feed's repost of the seeker's offer ended a line with "#求职经验" and put its closing "#"
// alone on the next.
TEST(KQStatusModelStyling, ATopicWrapsAsAWhole) {
    const std::string lead = "说好的请吃饭 ";
    const ui::Font font = ui::Font::systemFont(15);
    struct Case {
        std::string topic;
        bool whole;
    };
    const Case cases[] = {
        {"#求职经验#", true}, {"#古法黄金手镯#", true}, {"#求职 经验#", false},  // a blank ends a topic
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topic);
        const std::string text = lead + c.topic;
        const auto styled = KQStatusModel::attributedTextWithText(text, ui::Color::black(), 15);
        // Room for everything but the closing "#".
        const double width = ui::singleLineWidth(text.substr(0, text.size() - 1), font) + 1;
        const auto lines = ui::TextLayout(styled, width, font).lines();
        ASSERT_EQ(lines.size(), 2u);
        const size_t topicStart = base::text::utf16Length(lead);
        // The lead is seven units long, so a topic kept whole starts the second line at exactly 7.
        // With a blank inside, the line may break within the topic, and the second line starts
        // later.
        if (c.whole)
            EXPECT_EQ(lines[1].range.location, topicStart);
        else
            EXPECT_GT(lines[1].range.location, topicStart);
    }
}

TEST(KQStatusModelStyling, EmptyTextHasNoAttributesAndNoRuns) {
    ui::AttributedString styled = KQStatusModel::attributedTextWithText("", ui::Color::black(), 15);
    // The special-run lookup must cope with a text that has no runs at all, as a status without
    // content gives it one.
    EXPECT_TRUE(styled.empty());
    EXPECT_TRUE(styled.runs().empty());
    EXPECT_TRUE(specialsOfText(styled).empty());
}

TEST(KQStatusModelStyling, WithoutLinkMarkersTheMarkerStaysText) {
    ui::AttributedString styled =
        KQStatusModel::attributedTextWithText("看\u3000[ a.com ]", ui::Color::black(), 13, false);
    EXPECT_EQ(styled.string(), "看\u3000[ a.com ]");
    EXPECT_TRUE(specialsOfText(styled).empty());
}

TEST(KQStatusModelStyling, PartsListMentionsAndPlainStretchesInOrder) {
    // Ranges count units of the source text, before any shortening: the thumb takes 0 and 1,
    // "@甲(12)" takes 2 to 7, "说:" takes 8 and 9, and "@乙(3)" starts at 10. The colon is still the
    // plain one, so the parts are not yet in their shown form.
    auto parts = KQStatusModel::textParts("👍@甲(12)说:@乙(3)");
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].text, "👍");
    EXPECT_FALSE(parts[0].isSpecical());
    EXPECT_EQ(parts[1].text, "@甲(12)");
    EXPECT_EQ(parts[1].range, (ui::TextRange{2, 6}));
    EXPECT_TRUE(parts[1].isSpecical());
    EXPECT_EQ(parts[2].text, "说:");
    EXPECT_EQ(parts[3].range, (ui::TextRange{10, 5}));
}

// The name ends at the first parenthesis and the id comes from the last pair, so
// "@金辉珠宝(深圳)(561207)" gives "金辉珠宝" and "561207". Letters among the digits, empty parentheses or
// none give no id, but still a name.
TEST(KQStatusModelStyling, MentionUserIdIsTheFinalDigitGroup) {
    struct Case {
        const char* mention;
        const char* name;
        std::optional<std::string> id;
    };
    const Case cases[] = {
        {"@林晓雨(238514)", "林晓雨", "238514"}, {"@金辉珠宝(深圳)(561207)", "金辉珠宝", "561207"},
        {"@张三(12a45)", "张三", std::nullopt},  {"@张三()", "张三", std::nullopt},
        {"@张三", "张三", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mention);
        EXPECT_EQ(KQTextPart::mentionName(c.mention), c.name);
        EXPECT_EQ(KQTextPart::mentionUserId(c.mention), c.id);
    }
}

TEST(KQStatusModelLines, ShortAndFullFormsOfZeroToFourEntries) {
    const std::vector<std::string> names = {"@甲(1)", "@乙(2)", "@丙(3)", "@丁(4)"};
    struct Case {
        size_t entries;
        const char* shortLine;
        const char* fullLine;
    };
    // Up to three entries the number is that of the names listed, not TopCount: one entry reads
    // "1人" although TopCount is 7. From the fourth on the short form names three and gives
    // TopCount, while the full form lists all the names without a number.
    const Case cases[] = {
        {0, "", ""},
        {1, "甲等1人", "甲等1人"},
        {2, "甲、乙等2人", "甲、乙等2人"},
        {3, "甲、乙、丙等3人", "甲、乙、丙等3人"},
        {4, "甲、乙、丙等7人", "甲、乙、丙、丁"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        const std::vector<std::string> list(names.begin(), names.begin() + long(c.entries));
        KQStatusModel status;
        // Set before the list, because the setter writes the number into the line at once.
        status.TopCount = 7;
        status.setWatchTopDynamiclist(list);
        ASSERT_EQ(status.zanAttributedText.has_value(), c.entries > 0);
        if (c.entries == 0) continue;
        EXPECT_EQ(status.zanAttributedText->string(), c.shortLine);
        EXPECT_EQ(specialsOfText(*status.zanAttributedText).size(), std::min<size_t>(c.entries, 3));
        // Unit 1 follows the one-character first name, so it is "等" or "、": the text between
        // mentions is grey and not in the mention colour.
        EXPECT_EQ(colorAt(*status.zanAttributedText, 1), ui::Color::lightGray());

        // The flag does not change a line already built; the list has to be set again for the full
        // form to appear.
        status.isCheckDetailStatus = true;
        status.setWatchTopDynamiclist(list);
        EXPECT_EQ(status.zanAttributedText->string(), c.fullLine);
    }
}

TEST(KQStatusModelMapping, CountsAreReadBeforeTheListsThatNameThem) {
    // The lists come first in the answer; the lines still carry the counts.
    const auto answer = nlohmann::json::parse(R"json({
        "WatchTopDynamiclist": ["@甲(1)", "@乙(2)", "@丙(3)", "@丁(4)"],
        "CollectDynamiclist": ["@甲(1)", "@乙(2)", "@丙(3)", "@丁(4)"],
        "TOPReviewList": [{"ID": 9, "Content": "@甲(1):好", "CreateDateTime": "t"}],
        "DynamicConyent": "@林晓雨(238514)拿到offer",
        "ForwardingDynamicConyent": "原文",
        "TopCount": "12", "ForwardingCount": 30, "ReviewCount": 1, "ID": 77
    })json");
    // Types are converted on the way: the text "12" fills a number and the number 77 fills the
    // text ID. If the lists were set in the order of the answer, their lines would carry counts
    // not yet read.
    KQStatusModel status = base::recordFromJson<KQStatusModel>(answer);
    EXPECT_EQ(status.ID, "77");
    EXPECT_EQ(status.zanAttributedText->string(), "甲、乙、丙等12人");
    EXPECT_EQ(status.zhuanfaAttributedText->string(), "甲、乙、丙等30人");
    EXPECT_EQ(status.attributedText.string(), "林晓雨拿到offer");
    EXPECT_EQ(status.retweetedAttributedText.string(), "原文");
    ASSERT_EQ(status.commentReply.size(), 1u);
    EXPECT_EQ(status.commentReply[0].string(), "甲：好");
    EXPECT_EQ(status.TOPReviewList[0].ID, 9);
}

TEST(KQStatusModelMapping, CommentListAppendsUntilTheCallerEmptiesIt) {
    KQStatusModel status;
    status.setTOPReviewList({{1, "一", ""}});
    // The second call adds its two replies to the first one's, giving three with "三" last. A
    // caller that wants to replace the replies has to clear commentReply first, as is done below.
    status.setTOPReviewList({{2, "二", ""}, {3, "三", ""}});
    ASSERT_EQ(status.commentReply.size(), 3u);
    EXPECT_EQ(status.commentReply[2].string(), "三");

    status.commentReply.clear();
    status.setTOPReviewList({{4, "四", ""}});
    ASSERT_EQ(status.commentReply.size(), 1u);
    EXPECT_EQ(status.commentReply[0].string(), "四");
}

TEST(KQStatusModelMapping, AnEmptyListClearsItsLine) {
    KQStatusModel status;
    status.setCollectDynamiclist({"@甲(1)"});
    ASSERT_TRUE(status.zhuanfaAttributedText);
    // The line is optional, and an empty list must reset it; otherwise a status would go on
    // showing names that are no longer in its list.
    status.setCollectDynamiclist({});
    EXPECT_FALSE(status.zhuanfaAttributedText);
}

TEST(KQStatusModelMapping, ValuesOfTheWrongShapeAreSkippedWithoutStyling) {
    // Each field has a value its type cannot take as it stands: a list for a text, a text for a
    // list, a word for a number. The mapping must go on past each of them and leave that field
    // empty or zero.
    const auto answer = nlohmann::json::parse(R"json({
        "DynamicConyent": ["not", "text"], "DynamicPic": "one.jpg", "TopCount": "many",
        "WatchTopDynamiclist": [1, "@甲(1)", null, {"x": 1}],
        "TOPReviewList": [7, {"ID": "x", "Content": "@乙(2):好"}, "text"],
        "ForwardingDynamicConyent": null
    })json");
    KQStatusModel status = base::recordFromJson<KQStatusModel>(answer);
    EXPECT_TRUE(status.DynamicConyent.empty());
    EXPECT_TRUE(status.attributedText.empty());
    EXPECT_TRUE(status.DynamicPic.empty());
    EXPECT_EQ(status.TopCount, 0);
    // Numbers read as their text, as the phone's mapper reads them; what is no text is left out.
    EXPECT_EQ(status.WatchTopDynamiclist, (std::vector<std::string>{"1", "@甲(1)", ""}));
    ASSERT_EQ(status.TOPReviewList.size(), 1u);
    // Only the object among the three elements becomes a comment. Its unreadable ID falls back to
    // 0, but its content is kept and styled.
    EXPECT_EQ(status.TOPReviewList[0].ID, 0);
    ASSERT_EQ(status.commentReply.size(), 1u);
    EXPECT_EQ(status.commentReply[0].string(), "乙：好");
    EXPECT_TRUE(status.retweetedAttributedText.empty());
}
