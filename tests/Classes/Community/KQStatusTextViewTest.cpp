/*
 * Checks how mentions and links in a status text are shown, highlighted and opened. KQStatusModel
 * turns raw text into an attributed string that carries its tappable runs, a text view in a table
 * row works out their rectangles, and the driver taps those in window coordinates. The runs are
 * shared objects, so rectangles filled in by the view can be read through the list a test took
 * from the text. Highlight and push happen on timers, so tests either settle past the delay or
 * move the clock step by step.
 */
#include "Classes/Community/KQStatusTextView.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Community/KQStatusModel.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/widgets/WebViewController.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TextLayout.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

// One table row holding a status text, as the status cells hold theirs; it counts the rows the
// table selected.
class StatusTextRowHost : public ui::TableViewController, public KQAllowGuestAccess {
  public:
    // The text view exists only after this has run, so a host must be shown before its text is
    // set.
    void viewDidLoad() override {
        ui::TableViewController::viewDidLoad();
        auto cell = addStaticCell(std::make_shared<ui::TableViewCell>(), 200.0);
        textView = std::make_shared<KQStatusTextView>(ui::Rect::make(20, 10, 306, 150));
        cell->contentView()->addSubview(textView);
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override {
        selectedRows.push_back(indexPath.row);
    }
    std::shared_ptr<KQStatusTextView> textView;
    std::vector<int> selectedRows;
};

// What a tap on a run opened.
struct Opened {
    std::string screen;  // class name, "" for nothing
    std::string target;  // user id or address
    // Compares both strings, so a default Opened equals what tapRun returns when a tap opened
    // nothing.
    friend bool operator==(const Opened&, const Opened&) = default;
};

// GoogleTest finds this by its name and argument type and uses it to print both values when a
// comparison fails.
void PrintTo(const Opened& opened, std::ostream* out) {
    *out << opened.screen << " " << opened.target;
}

class KQStatusTextViewTest : public kqx::testing::AccountScreensTest {
  protected:
    // Showing the host comes first: that loads its view and so creates the text view used on the
    // next line.
    std::shared_ptr<StatusTextRowHost> showText(const ui::AttributedString& text) {
        auto host = std::make_shared<StatusTextRowHost>();
        show(host);
        host->textView->setAttributedText(text);
        return host;
    }

    std::string topClassName() {
        auto navigation = driver.navigationController();
        auto top = navigation ? navigation->topViewController() : nullptr;
        return top ? top->className() : "";
    }

    // A null target view stands for the window, whose coordinates the driver's taps use.
    ui::Point windowCentreOf(const KQStatusTextView& view, const ui::Rect& rect) {
        return view.convertPointToView({rect.midX(), rect.midY()}, nullptr);
    }

    // Taps the run's first rectangle, waits the push delay and reads what is on top.
    Opened tapRun(const std::shared_ptr<StatusTextRowHost>& host, const KQSpecial& run) {
        // Fills the rectangles of the runs in the host's text. The run passed in must be one of
        // those objects, or its own list stays empty.
        host->textView->setupSpecialRects();
        EXPECT_FALSE(run.rects.empty());
        if (run.rects.empty()) return {};
        // A tap that opens nothing leaves the host on top, so an unchanged stack depth is what
        // tells "nothing" from a new screen.
        const size_t depth = driver.navigationStack().size();
        driver.tapAt(windowCentreOf(*host->textView, run.rects.front()));
        // The push comes kPushDelay after the tap; the extra 0.1 carries the wait past it.
        driver.settle(KQStatusTextView::kPushDelay + 0.1);
        if (driver.navigationStack().size() == depth) return {};
        auto top = driver.navigationController()->topViewController();
        if (auto home = std::dynamic_pointer_cast<KQPersonalHomePageController>(top))
            return {"KQPersonalHomePageController", home->homeID()};
        if (auto web = std::dynamic_pointer_cast<WebViewController>(top))
            return {"WebViewController", web->url().value_or("")};
        // Other screens, such as the login screen, are reported by class name with no target.
        return {top->className(), ""};
    }
};

}  // namespace

TEST_F(KQStatusTextViewTest, TappableRunsShowAndOpen) {
    signInAsSeeker();
    // The text is the run as written in the source, while location and length refer to the shown
    // string, counted in UTF-16 units.
    struct Run {
        std::string text;
        size_t location, length;
        Opened opens;
    };
    struct Case {
        std::string text;
        std::string shown;
        std::vector<Run> runs;
    };
    const Opened home238514{"KQPersonalHomePageController", "238514"};
    const Opened home561207{"KQPersonalHomePageController", "561207"};
    const Opened nothing{};
    // The family emoji takes 4 × 2 + 3 joiners = 11 units; with three characters and a space the
    // name starts at 15. The paper clip takes 2 units, so a link's label is 2 + 4 = 6 long. An id
    // with a letter in it or a link that is not at the end stays plain text, and an empty link
    // vanishes. Links with a javascript or file scheme still show as links but open nothing.
    const std::vector<Case> cases = {
        {"恭喜@林晓雨(238514)拿到offer！", "恭喜林晓雨拿到offer！", {{"@林晓雨(238514)", 2, 3, home238514}}},
        {"新款 #古法黄金# 手镯上架", "新款 #古法黄金# 手镯上架", {}},
        {"@金辉珠宝(561207):周末有活动", "金辉珠宝：周末有活动", {{"@金辉珠宝(561207)", 0, 4, home561207}}},
        {"👩‍👩‍👧‍👦全家福 @林晓雨(238514)",
         "👩‍👩‍👧‍👦全家福 林晓雨",
         {{"@林晓雨(238514)", 15, 3, home238514}}},
        {"@张三(12a45)你好", "@张三(12a45)你好", {}},
        {"新品\u3000[ www.example.com/gold ]",
         "新品📎网页链接",
         {{"www.example.com/gold", 2, 6, {"WebViewController", "http://www.example.com/gold"}}}},
        {"看\u3000[ HTTPS://shop.example.com/item?id=7&from=feed ]",
         "看📎网页链接",
         {{"HTTPS://shop.example.com/item?id=7&from=feed",
           1,
           6,
           {"WebViewController", "HTTPS://shop.example.com/item?id=7&from=feed"}}}},
        {"点\u3000[ javascript://alert(1) ]", "点📎网页链接", {{"javascript://alert(1)", 1, 6, nothing}}},
        {"点\u3000[ file:///etc/passwd ]", "点📎网页链接", {{"file:///etc/passwd", 1, 6, nothing}}},
        {"前\u3000[ www.example.com ]后", "前\u3000[ www.example.com ]后", {}},
        {"空\u3000[  ]", "空", {}},
        {"@金辉珠宝(深圳)(561207)你好", "金辉珠宝你好", {{"@金辉珠宝(深圳)(561207)", 0, 4, home561207}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto styled = KQStatusModel::attributedTextWithText(c.text, KQStatusModel::textColor(), 15);
        EXPECT_EQ(styled.string(), c.shown);
        // Taken from the same styled text that is shown below, so that tapRun sees the rectangles
        // the view fills in.
        const KQSpecialList runs = specialsOfText(styled);
        ASSERT_EQ(runs.size(), c.runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(runs[i]->description());
            EXPECT_EQ(runs[i]->text, c.runs[i].text);
            EXPECT_EQ(runs[i]->range, (ui::TextRange{c.runs[i].location, c.runs[i].length}));
            // Each run gets a new host, because the tap before it may have pushed a screen over
            // the old one.
            auto host = showText(styled);
            EXPECT_EQ(tapRun(host, *runs[i]), c.runs[i].opens);
        }
    }
}

TEST_F(KQStatusTextViewTest, ATapBesideTheRunsSelectsTheRowBeneath) {
    signInAsSeeker();
    auto host = showText(KQStatusModel::attributedTextWithText("恭喜@林晓雨(238514)拿到offer，周末聚餐",
                                                               KQStatusModel::textColor(), 15));
    const auto run = specialsOfText(*host->textView->attributedText()).front();
    host->textView->setupSpecialRects();
    // One rectangle means the name did not wrap. Moving it right by its width plus 40 puts the
    // tapped centre half a width plus 40 points past the name's end.
    ASSERT_EQ(run->rects.size(), 1u);
    // Plain text right of the name, on the same line.
    const ui::Point beside =
        windowCentreOf(*host->textView, run->rects[0].offsetBy(run->rects[0].width() + 40, 0));
    const size_t depth = driver.navigationStack().size();
    driver.tapAt(beside);
    driver.settle(KQStatusTextView::kPushDelay + 0.1);
    // The row can only be selected if the text view lets the touch through to the cell.
    EXPECT_EQ(host->selectedRows, std::vector<int>{0});
    EXPECT_EQ(driver.navigationStack().size(), depth);
    EXPECT_EQ(host->textView->viewWithTag(KQStatusTextView::kHighlightTag), nullptr);
}

TEST_F(KQStatusTextViewTest, AWrappedRunHasTwoHighlightsUntilJustAfterTheLift) {
    signInAsSeeker();
    // A long name placed so that it starts near the end of the first line.
    const std::string name = "特别长的用户名字测试换行的提及";
    std::string lead;
    auto styled = KQStatusModel::attributedTextWithText("", KQStatusModel::textColor(), 15);
    // Lengthens the lead by one character at a time until the name wraps. At 15 points a
    // character, 306 points hold about 20, and the name has 15, so a few steps should do. If 40
    // are not enough, the assertion on two rectangles below fails.
    for (int units = 0; units < 40; ++units) {
        lead += "字";
        styled = KQStatusModel::attributedTextWithText(lead + "@" + name + "(238514)",
                                                       KQStatusModel::textColor(), 15);
        // Has the same size as the text view in the host, so the wrap found here also holds there.
        auto view = std::make_shared<KQStatusTextView>(ui::Rect::make(0, 0, 306, 150));
        view->setAttributedText(styled);
        view->setupSpecialRects();
        if (specialsOfText(styled).front()->rects.size() == 2) break;
    }
    auto host = showText(styled);
    const auto run = specialsOfText(*host->textView->attributedText()).front();
    host->textView->setupSpecialRects();
    ASSERT_EQ(run->rects.size(), 2u);

    // The clock is moved by hand from here on, since settling would run past the moments to be
    // looked at.
    auto& loop = base::RunLoop::main();
    const size_t depth = driver.navigationStack().size();
    // Touches only the second part of the name, yet both parts must light up.
    driver.tapAt(windowCentreOf(*host->textView, run->rects[1]));
    loop.runUntilIdle();
    size_t highlights = 0;
    for (const auto& subview : host->textView->subviews())
        highlights += subview->tag() == KQStatusTextView::kHighlightTag;
    EXPECT_EQ(highlights, 2u);
    // Being first among the subviews puts the highlight behind the others.
    EXPECT_EQ(host->textView->subviews().front()->tag(), KQStatusTextView::kHighlightTag);

    // The highlight is still there at 0.09 and gone at 0.09 + 0.02 = 0.11.
    base::Clock::advance(0.09);
    loop.runUntilIdle();
    EXPECT_NE(host->textView->viewWithTag(KQStatusTextView::kHighlightTag), nullptr);
    base::Clock::advance(0.02);
    loop.runUntilIdle();
    EXPECT_EQ(host->textView->viewWithTag(KQStatusTextView::kHighlightTag), nullptr);

    // At 0.11 + 0.35 = 0.46 nothing has been pushed yet; at 0.51 the home page is on the stack.
    base::Clock::advance(0.35);
    loop.runUntilIdle();
    EXPECT_EQ(driver.navigationStack().size(), depth);
    base::Clock::advance(0.05);
    loop.runUntilIdle();
    EXPECT_EQ(driver.navigationStack().size(), depth + 1);
    EXPECT_EQ(topClassName(), "KQPersonalHomePageController");
}

TEST_F(KQStatusTextViewTest, AVisitorsMentionGivesTheLoginScreenAndALinkTheWebPage) {
    signInAsVisitor();
    auto host = showText(KQStatusModel::attributedTextWithText("@林晓雨(238514) 看\u3000[ www.example.com ]",
                                                               KQStatusModel::textColor(), 15));
    const auto runs = specialsOfText(*host->textView->attributedText());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(tapRun(host, *runs[0]), (Opened{"KQLoginViewController", ""}));

    // The login screen now covers the first host, so the link is tapped in a second one. The
    // copied text holds the same run objects, and runs[1] gets its rectangles from the new view.
    auto again = showText(*host->textView->attributedText());
    EXPECT_EQ(tapRun(again, *runs[1]), (Opened{"WebViewController", "http://www.example.com"}));
}

TEST(KQStatusTextViewRects, ALineBreakGivesNoRectangleToItsRun) {
    ui::AttributedString text("名字\n下一行", {.font = ui::Font::systemFont(15)});
    // The range {2, 1} is the line break itself. Its run stands first in the list, so the test
    // also shows that a run without rectangles does not stop the next one from getting its own.
    auto lineBreak = std::make_shared<KQSpecial>(KQSpecial{"@甲(1)", {2, 1}, {}});
    auto name = std::make_shared<KQSpecial>(KQSpecial{"@乙(2)", {0, 2}, {}});
    // The list is attached to the first character only; where each run lies comes from its own
    // range.
    text.setCustom(kKQSpecialsAttribute, KQSpecialList{lineBreak, name}, {0, 1});
    KQStatusTextView view(ui::Rect::make(0, 0, 200, 60));
    view.setAttributedText(text);

    view.setupSpecialRects();
    EXPECT_TRUE(view.selectionRectsForRange({2, 1}).empty());
    EXPECT_TRUE(lineBreak->rects.empty());
    ASSERT_EQ(name->rects.size(), 1u);
    EXPECT_EQ(view.touchingSpecialWithPoint({name->rects[0].midX(), name->rects[0].midY()}), name);
    // Two characters of 15 points end near 30, so x = 150 is on the first line but well past the
    // name.
    EXPECT_EQ(view.touchingSpecialWithPoint({150, 5}), nullptr);
}
