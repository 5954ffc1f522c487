// The comment and mention message records: their display texts as one table, the rows'
// rectangles, and what a reused row keeps.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cfloat>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/KQChooseRemindCell.h"
#include "Classes/Community/KQSkipCommentCell.h"
#include "Classes/Community/KQSkipCommentFrame.h"
#include "Classes/Community/KQSkipCommentModel.h"
#include "Classes/Community/KQSkipMentionsFrames.h"
#include "Classes/Community/KQSkipMentionsModel.h"
#include "Classes/Community/KQSpecial.h"
#include "Classes/Community/KQStatusModel.h"
#include "Classes/Community/KQStatusTextView.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"
#include "tests/Classes/Community/CommunityTextTesting.h"

using kqx::testing::colorAt;
using kqx::testing::expectRect;

namespace {

// The text is the raw token, such as "@金店(1234)", while location and length refer to the name as
// shown, counted in UTF-16 units. The length therefore does not match the text's own.
struct StyledRun {
    std::string text;
    size_t location;
    size_t length;
    bool operator==(const StyledRun&) const = default;
};

// Lets gtest print a run in readable form when a comparison fails. It is found through the type's
// namespace, so it has to stay in the same one as StyledRun.
void PrintTo(const StyledRun& run, std::ostream* out) {
    *out << run.text << " {" << run.location << ", " << run.length << "}";
}

// The runs a styled text lists, or none when it carries no "specials" at all.
std::optional<std::vector<StyledRun>> styledRunsOf(const ui::AttributedString& text) {
    // The attribute is looked up at the first character only, so an empty text has nowhere to
    // carry it and gives nullopt. An attached list without entries gives an empty vector instead,
    // and the tests tell the two apart.
    const ui::TextAttributes* first = text.empty() ? nullptr : text.attributesAt(0);
    if (!first || !first->custom.count(kKQSpecialsAttribute)) return std::nullopt;
    std::vector<StyledRun> runs;
    for (const auto& special : specialsOfText(text))
        runs.push_back({special->text, special->range.location, special->range.length});
    return runs;
}

// Goes through the record mapper as an answer from the backend would, and the display texts are
// ready on the record it returns. Without a second argument the record stands for a comment that
// answers no other.
std::shared_ptr<KQSkipCommentModel> comment(const std::string& text, const std::string& answered = "") {
    return std::make_shared<KQSkipCommentModel>(
        base::recordFromJson<KQSkipCommentModel>({{"reviewId", 7},
                                                  {"fromUserName", "金店"},
                                                  {"reviewContent", text},
                                                  {"otherReviewContent", answered}}));
}

// The rectangles and the row height can be read as soon as setModel returns; nothing has to be
// drawn for them.
std::shared_ptr<KQSkipCommentFrame> frameOf(std::shared_ptr<KQSkipCommentModel> model) {
    auto frame = std::make_shared<KQSkipCommentFrame>();
    frame->setModel(std::move(model));
    return frame;
}

// The row rectangles span the screen's width, so the screen is fixed at 375 points before any
// frame is computed.
class KQCommentMessageRecordsTest : public ::testing::Test {
  protected:
    void SetUp() override { ui::Screen::main().setBounds(ui::Rect::make(0, 0, W, 667)); }
    static constexpr double W = 375;
};

}  // namespace

// A run is as long as the name it shows: the ids of the demo (six digits) and longer or shorter
// ones once made it too short, negative or past the name.
TEST_F(KQCommentMessageRecordsTest, MentionTokensShowTheirNamesAsRunsOfTheNamesLength) {
    const ui::Color accent = KQStatusModel::mentionColor();
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
        std::optional<std::vector<StyledRun>> runs;
    };
    // In the first row "回复" fills places 0 and 1, so the name starts at 2 and is 2 long, whatever
    // the number of digits; the "@" and the bracketed id vanish and the colon turns full-width. An
    // emoji takes two UTF-16 units, which makes "😀玲" 3 long. A token without a name leaves a run
    // of length 0, which is listed only if other text remains to carry it.
    const Case cases[] = {
        {"eight-digit id", "回复@金店(12345678):好的", "回复金店：好的", {{{"@金店(12345678)", 2, 2}}}},
        {"four-digit id", "回复@金店(1234):好的", "回复金店：好的", {{{"@金店(1234)", 2, 2}}}},
        {"six-digit id", "回复@金店(123456):好的", "回复金店：好的", {{{"@金店(123456)", 2, 2}}}},
        {"ten-digit id", "回复@金店(1234567890):好的", "回复金店：好的", {{{"@金店(1234567890)", 2, 2}}}},
        {"a one-letter name at the start", "@Li(1):hello", "Li：hello", {{{"@Li(1)", 0, 2}}}},
        {"an emoji in the name counts in UTF-16",
         "回复@😀玲(238514):好",
         "回复😀玲：好",
         {{{"@😀玲(238514)", 2, 3}}}},
        {"two tokens in a row",
         "@甲(111111)@乙(22222222)",
         "甲乙",
         {{{"@甲(111111)", 0, 1}, {"@乙(22222222)", 1, 1}}}},
        {"no token: an empty list, still attached", "好看", "好看", std::vector<StyledRun>{}},
        {"a leading colon turns full-width", ":好", "：好", std::vector<StyledRun>{}},
        {"a name-less token alone shows nothing and lists nothing", "@((123456)", "", std::nullopt},
        {"a name-less token beside text shows only the text", "@((123456)好", "好", {{{"@((123456)", 0, 0}}}},
        {"no text", "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same text is used for the comment, for the comment it answers and for a mention, as
        // all three must be displayed alike.
        const std::shared_ptr<const KQSkipCommentModel> model = comment(c.text, c.text);
        const auto mention = base::recordFromJson<KQSkipMentionsModel>({{"gainedKnowledge", c.text}});
        for (const ui::AttributedString* shown :
             {&model->attributedContentText, &model->otherAttributedContentText,
              &mention.attributedContentText}) {
            EXPECT_EQ(shown->string(), c.shown);
            EXPECT_EQ(styledRunsOf(*shown), c.runs);
            if (!c.runs) continue;
            for (const StyledRun& run : *c.runs)
                if (run.length > 0) EXPECT_EQ(colorAt(*shown, run.location), accent);
            // The first character has the plain text colour unless a run covers it: there are no
            // runs, the first begins later, or it has length 0. The check for emptiness comes
            // first because front() needs an element.
            if (!shown->empty() &&
                (c.runs->empty() || c.runs->front().location > 0 || c.runs->front().length == 0))
                EXPECT_EQ(colorAt(*shown, 0), KQStatusModel::textColor());
        }
    }
}

TEST_F(KQCommentMessageRecordsTest, RowsPlaceTheirPartsAndEndFivePointsUnderTheStatus) {
    // 12 points of margin on either side leave 351 for the text. The expected text sizes are
    // measured with the same width, so the numbers below hold whatever font is in use.
    const double textWidth = W - 24;
    const auto answer = frameOf(comment("回复@金店(123456):好的", "@林晓雨(238514):周末开门吗？"));
    const auto& m = *answer->model();
    const ui::Size first = ui::boundingSize(m.attributedContentText, {textWidth, FLT_MAX});
    const ui::Size second = ui::boundingSize(m.otherAttributedContentText, {textWidth, FLT_MAX});
    {
        SCOPED_TRACE("with the comment it answers");
        expectRect(answer->headerViewF, 0, 0, W, 50);
        expectRect(answer->commentF1, 12, 55, first.width, first.height);
        expectRect(answer->separateLineF1, 0, 60 + first.height, W, 1);
        expectRect(answer->commentF2, 12, 66 + first.height, second.width, second.height);
        // From the top: header to 50, a gap of 5, the text, 5 more, a line of 1, 5, the second
        // text, 5. That gives 55 + 5 + 1 + 5 + 5 = 71 plus both text heights. The status view
        // starts at the same y as the second line, not below it.
        expectRect(answer->separateLineF2, 0, 71 + first.height + second.height, W, 1);
        expectRect(answer->statusViewF, 0, 71 + first.height + second.height, W, 75);
        EXPECT_DOUBLE_EQ(answer->cellH, answer->statusViewF.maxY() + 5);
    }
    {
        SCOPED_TRACE("alone: no lines, the status 4 under the text");
        const auto alone = frameOf(comment("回复@金店(123456):好的"));
        expectRect(alone->separateLineF1, 0, 60 + first.height, W, 0);
        expectRect(alone->commentF2, 12, 60 + first.height, 0, 0);
        expectRect(alone->separateLineF2, 0, 60 + first.height, W, 0);
        EXPECT_DOUBLE_EQ(alone->statusViewF.y(), alone->commentF1.maxY() + 4);
        EXPECT_DOUBLE_EQ(alone->cellH, alone->statusViewF.maxY() + 5);
    }
    {
        SCOPED_TRACE("an empty mention: the status 10 under the header");
        KQSkipMentionsFrames frames;
        frames.setModel(std::make_shared<KQSkipMentionsModel>());
        // Without text the status view begins at 60, and 60 + 75 + 5 gives the row height of 140.
        expectRect(frames.commentF, 12, 55, 0, 0);
        expectRect(frames.statusViewF, 0, 60, W, 75);
        EXPECT_DOUBLE_EQ(frames.cellH, 140);
    }
}

// The second text of a reused row stays, sized zero; a remind row's check follows its record.
TEST_F(KQCommentMessageRecordsTest, ReusedRowsShowOnlyTheirOwnRecord) {
    KQSkipCommentCell cell;
    cell.setModelF(frameOf(comment("回复@金店(123456):好的", "@林晓雨(238514):周末开门吗？")));
    // Held across the next setModelF, so that the later checks look at the very view that showed
    // the longer record.
    auto second = cell.contentTextView2.lock();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->attributedText()->string(), "林晓雨：周末开门吗？");
    EXPECT_GT(second->frame().height(), 0);

    cell.setModelF(frameOf(comment("好看")));
    EXPECT_EQ(cell.contentTextView1.lock()->attributedText()->string(), "好看");
    // The former text is still in the view, so its zero size is all that keeps it from showing
    // under the wrong comment.
    EXPECT_EQ(second->attributedText()->string(), "林晓雨：周末开门吗？");
    EXPECT_EQ(second->frame().size.width, 0);
    EXPECT_EQ(second->frame().size.height, 0);
    EXPECT_EQ(cell.seperateLine1.lock()->frame().height(), 0);
    EXPECT_EQ(cell.seperateLine2.lock()->frame().height(), 0);

    KQChooseRemindCell remind;
    // The same cell is checked, unchecked and checked again, since a reused row must clear the
    // mark as well as set it.
    for (bool selected : {true, false, true}) {
        SCOPED_TRACE(selected);
        remind.setModel({.fansId = 880101, .userName = "李四", .isSelected = selected});
        EXPECT_EQ(remind.accessoryType(), selected ? ui::TableViewCellAccessoryType::Checkmark
                                                   : ui::TableViewCellAccessoryType::None);
    }
}
