/*
 * Binds chat messages to a text cell in a window, taps the characters it laid out and checks the
 * reports, frames and images that come back. textModel() builds a message, bind() hands it to the
 * cell and lays out the window, and a tap sent through the window ends up as a string in the
 * recorder. Several tests bind a second message to the same cell, since what the earlier row
 * leaves behind is what reuse can get wrong. Others cover measuring, the cost of drawing and the
 * rating buttons under a robot's answer.
 */
#include "im/kit/conversation/VXTextMessageCell.h"

#include <gtest/gtest.h>

#include <map>

#include "im/client/VXTextMessage.h"
#include "im/kit/conversation/VXContentView.h"
#include "im/kit/conversation/VXCustomServiceMessageModel.h"
#include "im/kit/conversation/VXMessageBubble.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Render.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextLayoutTesting.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/im/kit/conversation/VXAttributedLabelTesting.h"
#include "tests/im/kit/conversation/VXMessageModelTesting.h"
#include "tests/support/TextShapes.h"

namespace {

using vx_testing::kOwn;
using vx_testing::kReceived;

// Conversation type 5 gets a VXCustomServiceMessageModel, any other type the plain model. The
// direction also picks the sender: a received message comes from the target itself. messageId is 7
// throughout, so two models differ in object and content but not in id.
std::shared_ptr<VXMessageModel> textModel(const std::string& text, unsigned direction, unsigned conversationType = 1,
                                          std::optional<std::string> extra = std::nullopt) {
    auto content = VXTextMessage::messageWithContent(text);
    content->extra = std::move(extra);
    auto model = conversationType == 5 ? std::make_shared<VXCustomServiceMessageModel>()
                                       : std::make_shared<VXMessageModel>();
    model->conversationType = conversationType;
    model->targetId = "561207";
    model->messageId = 7;
    model->messageDirection = direction;
    model->senderUserId = direction == kOwn ? "238514" : "561207";
    model->sentStatus = 30;
    model->content = content;
    return model;
}

// Every report of the cell, as text; takes links and numbers.
struct TextCellRecorder : VXMessageCellDelegate, VXMessageCellUrlDelegate, VXMessageCellPhoneNumberDelegate {
    // One list for all the callbacks keeps their order and reveals a tap that was reported twice.
    std::vector<std::string> events;
    void didTapMessageCell(const std::shared_ptr<VXMessageModel>&) override { events.push_back("message"); }
    void didTapUrlInMessageCell(const std::string& url, const std::shared_ptr<VXMessageModel>&) override {
        events.push_back(url);
    }
    void didTapPhoneNumberInMessageCell(const std::string& number, const std::shared_ptr<VXMessageModel>&) override {
        events.push_back(number);
    }
    void didTapCustomServiceRobotResoluved(const std::shared_ptr<VXMessageModel>&, bool resolved) override {
        events.push_back(resolved ? "resolved" : "unresolved");
    }
    void didLongTouchMessageCell(const std::shared_ptr<VXMessageModel>&, const std::shared_ptr<ui::View>&) override {
        events.push_back("long");
    }
};

using vx_testing::characterPoints;
using vx_testing::pointOver;

// One text cell on screen, a row of the given width.
class VXTextMessageCellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window->makeKeyAndVisible();
        recorder = std::make_shared<TextCellRecorder>();
    }
    // A new cell lies at the same origin as the one before. Tests that make several take the old
    // one off the window, so that taps and drawing meet a single cell.
    std::shared_ptr<VXTextMessageCell> makeCell(double width) {
        auto cell = std::make_shared<VXTextMessageCell>(ui::Rect::make(0, 0, width, 400));
        cell->setDelegate(recorder);
        window->addSubview(cell);
        return cell;
    }
    // Lays out at once, so that a tap finds the characters where the new text put them. Tests that
    // read frames alone call setDataModel directly, as the frames are set when it returns.
    void bind(VXTextMessageCell& cell, std::shared_ptr<VXMessageModel> model) {
        cell.setDataModel(model);
        window->layoutIfNeeded();
    }
    // A tap over the label's character at index, through the window.
    void tapCharacter(const VXTextMessageCell& cell, size_t index) {
        auto p = pointOver(*cell.textLabel(), index);
        ASSERT_TRUE(p) << "no point over " << index;
        driver.tapAt(cell.textLabel()->convertPointToView(*p, nullptr));
    }
    ui::Rect inCell(const VXTextMessageCell& cell, const ui::View& view) {
        return view.convertRectToView(view.bounds(), &cell);
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<TextCellRecorder> recorder;
    ui::testing::Driver driver;
};

// The table of chat texts: what a tap over each character reports (a detected item's URL or
// "tel://" number, else a tap on the message), in text order without repeats.
const struct TapCase {
    std::string text;
    std::vector<std::string> reports;
} kTapCases[] = {
    {"简历请看 https://jobs.example.com/p/1024?from=app 谢谢",
     {"message", "https://jobs.example.com/p/1024?from=app", "message"}},
    {"官网www.example.com欢迎了解", {"message", "http://www.example.com", "message"}},
    {"面试地址见example.org/map。", {"message", "http://example.org/map", "message"}},
    {"作品集发到hr@example.com就行", {"message"}},
    {"📞138-0013-8000（王经理）", {"message", "tel://138-0013-8000", "message"}},
    {"座机(020)87654321转8021", {"message", "tel://02087654321", "message"}},
    {"热线400-860-1234，工作日9:00-18:00", {"message", "tel://400-860-1234", "message"}},
    {"先打+86 138 0013 8000不通看www.example.com",
     {"message", "tel://+86 138 0013 8000", "message", "http://www.example.com"}},
    {"👩‍👩‍👧‍👦全家福 HTTP://Pic.Example.com/a.jpg💍", {"message", "http://Pic.Example.com/a.jpg", "message"}},
    {"月薪8000到12000，订单号2024051813800138000", {"message"}},
    {"ftp://files.example.com/a.zip", {"message"}},
};

}  // namespace

TEST_F(VXTextMessageCellTest, TapsReportTheItemUnderTheFingerAtBothWidthsAndAfterReuse) {
    for (double width : {320.0, 375.0}) {
        // One cell for all rows, so each row binds a cell that showed the row before.
        auto cell = makeCell(width);
        for (const auto& c : kTapCases) {
            SCOPED_TRACE(c.text + " at " + std::to_string(width));
            bind(*cell, textModel(c.text, kReceived));
            recorder->events.clear();
            std::vector<std::string> reports;
            for (const auto& [index, point] : characterPoints(*cell->textLabel())) {
                const size_t before = recorder->events.size();
                driver.tapAt(cell->textLabel()->convertPointToView(point, nullptr));
                ASSERT_EQ(recorder->events.size(), before + 1) << index;
                if (reports.empty() || reports.back() != recorder->events.back()) reports.push_back(recorder->events.back());
            }
            EXPECT_EQ(reports, c.reports);
        }
        // After a number, a plain text reports only taps on the message.
        bind(*cell, textModel("好的，明天见", kReceived));
        recorder->events.clear();
        tapCharacter(*cell, 1);
        EXPECT_EQ(recorder->events, std::vector<std::string>{"message"});
        cell->removeFromSuperview();
    }
}

TEST_F(VXTextMessageCellTest, DelegateWithoutLinksGetsMessageTaps) {
    // Implements neither the link nor the number interface, so the cell must fall back to a
    // message tap for both.
    struct PlainDelegate : VXMessageCellDelegate {
        int taps = 0;
        void didTapMessageCell(const std::shared_ptr<VXMessageModel>&) override { ++taps; }
    };
    auto plain = std::make_shared<PlainDelegate>();
    auto cell = makeCell(375);
    cell->setDelegate(plain);
    bind(*cell, textModel("热线400-860-1234 www.example.com", kReceived));
    // Index 3 is a digit of the phone number and index 20 a letter of the link. Both would be
    // reported as items to a delegate that takes them.
    tapCharacter(*cell, 3);
    tapCharacter(*cell, 20);
    EXPECT_EQ(plain->taps, 2);
}

TEST_F(VXTextMessageCellTest, BubbleFramesAtBothWidths) {
    const std::string longText = "珠宝行业招聘信息，欢迎各位求职者投递简历，我们将尽快与您联系安排面试，请保持电话畅通。";
    for (double width : {320.0, 375.0}) {
        // The width at which text wraps. The label may be 5 wider and the bubble 37 wider, so 148
        // allows 153 and 185. The 32 between those two matches the label's insets, 20 on one side
        // and 12 on the other.
        const double M = width - 2 * (46 + 20) - 40;  // 148 and 203
        for (unsigned direction : {kReceived, kOwn}) {
            for (const std::string& text : {std::string("a"), longText}) {
                SCOPED_TRACE(std::to_string(width) + (direction == kOwn ? " own " : " received ") + text);
                auto cell = makeCell(width);
                cell->setDataModel(textModel(text, direction));
                const ui::Rect content = cell->messageContentView()->frame();
                const ui::Rect bubble = cell->bubbleBackgroundView()->frame();
                const ui::Rect label = cell->textLabel()->frame();
                const ui::Rect bubbleInCell = inCell(*cell, *cell->bubbleBackgroundView());
                if (text == "a") {
                    EXPECT_EQ(bubble.size, (ui::Size{50, 35}));
                } else {
                    // Wrapped at M: as wide as whole characters fill it, never wider.
                    EXPECT_GT(label.width(), M + 5 - 16);
                    // The 16 in the lower bound is one full-width character at the 16-point font.
                    // At a row width of 320 the label must therefore be wider than 137 and at most
                    // 153.
                    EXPECT_LE(label.width(), M + 5);
                    EXPECT_LE(bubble.width(), M + 37);
                }
                // Leaves 5 points above the label and 5 below, with a floor of 35: a label 20 high
                // would give 30 and is raised to 35.
                EXPECT_EQ(bubble.height(), std::max(label.height() + 10, 35.0));
                EXPECT_EQ(label.y(), 5);
                if (direction == kReceived) {
                    // A received bubble reaches 8 points out of its content view: 68 - 8 = 60,
                    // which is 46 + 14. An own bubble starts at 0 and leaves those 8 points free
                    // on its right, so both keep 60 points from their edge of the row.
                    EXPECT_EQ(content.x(), 68);
                    EXPECT_EQ(bubble.origin, (ui::Point{-8, 0}));
                    EXPECT_EQ(label.x(), 20);
                    EXPECT_EQ(bubbleInCell.x(), 46 + 14);
                    EXPECT_EQ(content.size, bubble.size);
                } else {
                    EXPECT_EQ(bubble.origin, (ui::Point{0, 0}));
                    EXPECT_EQ(label.x(), 12);
                    EXPECT_EQ(bubbleInCell.maxX(), width - 46 - 14);
                    EXPECT_EQ(content.width(), bubble.width() + 8);
                    EXPECT_EQ(cell->statusContentView()->frame().x(), content.x() - 30);
                }
                // The text fits the label as laid out.
                const ui::Size shown = cell->textLabel()->sizeThatFits({label.width(), 0});
                EXPECT_LE(shown.height, label.height());
                cell->removeFromSuperview();
            }
        }
    }
}

// The bubble is the kit's message bubble for each direction, stretched once: a reused cell
// hands the same image back when the direction comes round again.
TEST_F(VXTextMessageCellTest, BubbleIsTheKitsBubbleStretchedOncePerDirection) {
    auto cell = makeCell(320);
    // Holds the first image seen for a direction. emplace leaves an existing entry alone, so the
    // third and fourth binds are compared, by pointer, with the first round.
    std::map<unsigned, std::shared_ptr<const ui::Image>> first;
    for (unsigned direction : {kReceived, kOwn, kReceived, kOwn}) {
        SCOPED_TRACE(direction);
        bind(*cell, textModel("面试时间另行通知", direction));
        auto shown = cell->bubbleBackgroundView()->image();
        const auto shared = VXMessageBubbleImage(direction);
        ASSERT_TRUE(shown && shared);
        EXPECT_TRUE(shown->isResizable());
        EXPECT_EQ(shown->capInsets(), shared->capInsets());
        EXPECT_EQ(shown->size(), shared->size());
        if (auto [it, added] = first.emplace(direction, shown); !added) EXPECT_EQ(shown, it->second);
    }
    // With equal insets the check in the loop could not tell one direction's bubble from the
    // other's.
    EXPECT_NE(first[kReceived]->capInsets(), first[kOwn]->capInsets());
}

// The model keeps the size it was measured at; a new text in it, another width or a content
// that is no text is measured afresh, and the cell bound afterwards is sized to what it shows.
TEST_F(VXTextMessageCellTest, AModelsKeptTextSizeFollowsItsTextAndWidth) {
    const std::string shortText = "好", longText = "作品集里有K金镶嵌款，请问珠宝设计师岗位还在招人吗？第二行\n第三行";
    auto model = textModel(shortText, kReceived);
    // The cast holds because textModel puts a VXTextMessage in the model. Writing through this
    // reference changes the words while model and content stay the same objects, so a kept size
    // cannot be judged by object identity.
    auto& content = static_cast<VXTextMessage&>(*model->content);
    struct Step {
        const char* what;
        std::function<void()> change;
        std::string text;
        double width;
    };
    // After the first step, either the text or the width changes, not both, so a stale size points
    // to the one that was missed.
    const Step steps[] = {
        {"first measure", [] {}, shortText, 320},
        {"the text replaced in place", [&] { content.content = longText; }, longText, 320},
        {"another row width", [] {}, longText, 375},
        {"the first text again", [&] { content.content = shortText; }, shortText, 375},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // The overload for a plain string has no model to keep a size in, so its result is the
        // yardstick for the other one.
        const ui::Size expected = VXTextMessageCell::measureMessageText(step.text, step.width);
        EXPECT_EQ(VXTextMessageCell::measureMessageText(*model, step.width), expected);
        auto cell = makeCell(step.width);
        bind(*cell, model);
        // The cast to float comes before the rounding up: a height of 19.0000000001 becomes 19 and
        // stays 19, where a double would be raised to 20.
        EXPECT_EQ(cell->textLabel()->frame().height(), std::ceil(static_cast<float>(expected.height)) + 5);
        cell->removeFromSuperview();
    }
    // Replaces the object that `content` refers to, so this has to follow the steps that write
    // through that reference. The size kept for the last text must not be handed out for the new
    // content.
    model->content = std::make_shared<VXUnknownMessage>();
    EXPECT_EQ(VXTextMessageCell::measureMessageText(*model, 375), (ui::Size{0, 0}));
}

// A message of 64 KB without a blank, from anyone: Pango, given such a word whole, wraps it in time
// that grows with the square of its length (half a minute to measure, as long again at each draw).
TEST_F(VXTextMessageCellTest, AWordOf64KBIsMeasuredAndDrawnAPieceAtATimeAndDrawnAgainForNothing) {
    using ui::testing::base64Like;
    using ui::testing::manyTimes;
    // Three kinds of unbroken word: one repeated letter, digits alone (10 * 6553 = 65530 bytes)
    // and a mix of characters.
    const std::string words[] = {std::string(ui::TextLayout::kMaxBytes, 'a'), manyTimes("0123456789", 6553),
                                 base64Like(ui::TextLayout::kMaxBytes)};
    for (const auto& word : words) {
        SCOPED_TRACE(word.substr(0, 12));
        auto model = textModel(word, kReceived);
        // Starts a running maximum that is not reset again for this word. The second check of it,
        // after the first draw, therefore covers measuring, binding and drawing together.
        ui::testing::resetLargestPangoText();
        const ui::Size measured = VXTextMessageCell::measureMessageText(*model, 375);
        EXPECT_LE(ui::testing::largestPangoText(), ui::TextLayout::kMaxPieceBytes);
        // Shows that the word was really wrapped over many lines, so the small pieces are not the
        // result of skipping it.
        EXPECT_GT(measured.height, 100);
        auto cell = makeCell(375);
        bind(*cell, model);
        EXPECT_EQ(cell->textLabel()->text(), word);
        // The byte counter runs on from earlier work, so the cost of one render is a difference.
        // The first render has to lay text out. The second follows with nothing changed and must
        // reuse that layout, at a cost of 0 bytes.
        const auto drawn = [&] {
            const auto before = ui::TextLayout::queriesMade().bytesLaidOut;
            ui::renderToImage(*window, 1);
            return ui::TextLayout::queriesMade().bytesLaidOut - before;
        };
        EXPECT_GT(drawn(), 0u);
        EXPECT_LE(ui::testing::largestPangoText(), ui::TextLayout::kMaxPieceBytes);
        EXPECT_EQ(drawn(), 0u);
        cell->removeFromSuperview();
    }
}

TEST_F(VXTextMessageCellTest, EveryTableTextFitsTheRowTheScreenSizes) {
    for (double width : {320.0, 375.0}) {
        for (const auto& c : kTapCases) {
            SCOPED_TRACE(c.text);
            // The screen's content height for a text row.
            const ui::Size measured = VXTextMessageCell::measureMessageText(c.text, width);
            // The 15 is the label's extra 5 plus the bubble's 10. A text 38.2 high rounds up to
            // 39, giving a label of 44 and a bubble and row of 54. Changing one of these sums
            // without the others would let the bubble overrun its row.
            const double rowContent = std::max(std::ceil(measured.height) + 15, 35.0);
            auto cell = makeCell(width);
            cell->setDataModel(textModel(c.text, kReceived));
            EXPECT_LE(cell->bubbleBackgroundView()->frame().height(), rowContent);
            const ui::Rect label = cell->textLabel()->frame();
            // Lays the text out afresh at the width the label was given, to prove that neither its
            // lines nor its height need more room than the label has.
            ui::TextLayout layout(ui::AttributedString(c.text), label.width(), ui::Font::systemFont(16));
            EXPECT_LE(layout.size().height, label.height());
            EXPECT_LE(layout.size().width, label.width());
            cell->removeFromSuperview();
        }
    }
}

TEST_F(VXTextMessageCellTest, RobotAnswerHasRatingButtonsUntilAPlainMessageReusesTheCell) {
    auto cell = makeCell(320);
    // The robotEva flag in the extra JSON brings the rating buttons. They enlarge the smallest
    // bubble from 50 by 35 to 80 by 55.
    auto rating = textModel("a", kReceived, 5, R"({"robotEva":true,"sid":"k1"})");
    cell->setDataModel(rating);
    const ui::Rect bubble = cell->bubbleBackgroundView()->frame();
    EXPECT_EQ(bubble.size, (ui::Size{80, 55}));
    ASSERT_TRUE(cell->acceptBtn() && cell->rejectBtn());
    // Placed from the bubble's right and bottom edges: x runs from 20 to 40 here and from 45 to 75
    // for the other button, both between y 32 and 42.
    EXPECT_EQ(cell->acceptBtn()->frame(), ui::Rect::make(80 - 60, 55 - 23, 20, 10));
    EXPECT_EQ(cell->rejectBtn()->frame(), ui::Rect::make(80 - 35, 55 - 23, 30, 10));
    EXPECT_EQ(cell->acceptBtn()->superview(), cell->bubbleBackgroundView());
    cell->acceptBtn()->sendActionsForControlEvents(ui::ControlEventTouchDown);
    cell->rejectBtn()->sendActionsForControlEvents(ui::ControlEventTouchDown);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"resolved", "unresolved"}));

    // Rebinding: the buttons are rebuilt once, then gone for a plain answer.
    cell->setDataModel(rating);
    // The comparison adds 1 or 0 per subview. Buttons left over from the first bind would make it
    // four.
    size_t buttons = 0;
    for (const auto& v : cell->bubbleBackgroundView()->subviews()) buttons += v->className() == "Button";
    EXPECT_EQ(buttons, 2u);
    // Still conversation type 5 but without the extra, so it is the missing flag that removes the
    // buttons.
    cell->setDataModel(textModel("a", kReceived, 5));
    EXPECT_FALSE(cell->acceptBtn());
    EXPECT_FALSE(cell->rejectBtn());
    EXPECT_EQ(cell->bubbleBackgroundView()->subviews().size(), 1u);  // the label alone
    EXPECT_EQ(cell->bubbleBackgroundView()->frame().size, (ui::Size{50, 35}));
}

TEST_F(VXTextMessageCellTest, ModelWithoutContentKeepsTheTextAndTakesTheSmallestBubble) {
    auto cell = makeCell(375);
    cell->setDataModel(textModel("上一条消息", kReceived));
    auto empty = textModel("", kReceived);
    // No content at all, unlike a text content without words, which clears the label. Here the old
    // words stay, yet the bubble is not sized to them.
    empty->content = nullptr;
    cell->setDataModel(empty);
    EXPECT_EQ(cell->textLabel()->text(), "上一条消息");
    EXPECT_EQ(cell->bubbleBackgroundView()->frame().size, (ui::Size{50, 35}));
}

// A text content without words (a peer may send one) shows no text: neither the earlier row's
// words nor its links stay in the reused cell.
TEST_F(VXTextMessageCellTest, ATextWithoutWordsShowsNoneOfTheEarlierTextOrItsLinks) {
    auto cell = makeCell(375);
    bind(*cell, textModel("官网www.example.com欢迎了解", kReceived));
    // Confirms that the link was detected, as the later check for an empty list would otherwise
    // prove nothing.
    ASSERT_EQ(cell->textLabel()->attributedStrings().size(), 1u);
    auto wordless = textModel("", kReceived);
    // textModel("") gives a content holding an empty string; this leaves it with no string at all.
    std::static_pointer_cast<VXTextMessage>(wordless->content)->content = std::nullopt;
    bind(*cell, wordless);
    EXPECT_EQ(cell->textLabel()->text(), "");
    EXPECT_TRUE(cell->textLabel()->attributedStrings().empty());
    EXPECT_EQ(cell->bubbleBackgroundView()->frame().size, (ui::Size{50, 35}));
}
