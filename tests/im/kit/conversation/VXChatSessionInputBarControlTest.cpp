/*
 * Drives the chat input bar and its pop-up menu through taps, keystrokes, raw touches and
 * notifications, then checks frames, visibility and the reports sent to the delegate. The
 * InputBarTest fixture owns a window with a root view; makeBar() places a new bar at the bottom of
 * it and gives it a delegate that logs its calls as strings. A typical test sets up a state,
 * clears the log, acts once and compares the log with the expected lines. The two pop-up menu
 * tests at the end do without the fixture and place the menu directly.
 */
#include "im/kit/conversation/VXChatSessionInputBarControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "im/kit/conversation/VXPublicServicePopupMenuView.h"
#include "im/kit/conversation/VXTextView.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

namespace {

// Gives x, y, width and height without spaces; the bar at rest reads "0,430,320,50". The log and
// the expected strings both go through here, so they compare as text.
std::string str(const ui::Rect& r) {
    std::ostringstream out;
    out << r.x() << "," << r.y() << "," << r.width() << "," << r.height();
    return out.str();
}

// Writes down every report, one line each, in order.
class RecordingDelegate : public VXChatSessionInputBarControlDelegate {
  public:
    void keyboardWillShowWithFrame(ui::Rect frame) override { log.push_back("keyboardShow " + str(frame)); }
    void keyboardWillHide() override { log.push_back("keyboardHide"); }
    void chatSessionInputBarControlContentSizeChanged(ui::Rect frame) override { log.push_back("size " + str(frame)); }
    void didTouchKeyboardReturnKey(VXChatSessionInputBarControl&, const std::string& text) override {
        log.push_back("return [" + text + "]");
    }
    void didTouchEmojiButton(ui::Button&) override { log.push_back("emoji"); }
    void didTouchAddtionalButton(ui::Button&) override { log.push_back("additional"); }
    void didTouchSwitchButton(bool on) override { log.push_back(on ? "switch 1" : "switch 0"); }
    void didTouchPubSwitchButton(bool on) override { log.push_back(on ? "pub 1" : "pub 0"); }
    void didTouchRobotSwitchButton(bool on) override { log.push_back(on ? "robot 1" : "robot 0"); }
    // The event is logged as its plain number, which the record button test compares one by one.
    void didTouchRecordButon(ui::Button&, unsigned event) override { log.push_back("record " + std::to_string(event)); }
    // Counted and not logged, so that actions() is not filled with a line for each keystroke.
    void inputTextViewShouldChangeTextInRangeReplacementText(ui::TextView&, ui::TextRange, const std::string&) override {
        ++changes;
    }
    void onPublicServiceMenuItemSelected(const VXPublicServiceMenuItem& item) override {
        log.push_back("item " + item.name.value_or(""));
    }

    // The reports other than sizes.
    std::vector<std::string> actions() const {
        // Size reports come with typing and with changes of mode. Leaving them out lets a test
        // list just the actions it caused. rfind() from position 0 can match nowhere but at the
        // start, so this is a test for the prefix.
        std::vector<std::string> out;
        for (const auto& line : log)
            if (line.rfind("size ", 0) != 0) out.push_back(line);
        return out;
    }
    std::vector<std::string> log;
    int changes = 0;
};

VXPublicServiceMenuItem menuItem(const std::string& name, unsigned type,
                                 std::vector<VXPublicServiceMenuItem> children = {}) {
    VXPublicServiceMenuItem item;
    item.name = name;
    item.type = type;
    // Children passed with any other type are dropped, so a plain entry does not carry a submenu
    // by mistake.
    if (type == VXPublicServiceMenuItemGroup) item.subMenuItems = std::move(children);
    return item;
}

// A 320 x 480 screen whose view holds the bar at its bottom, as the conversation screen holds it.
class InputBarTest : public ::testing::Test {
  protected:
    static constexpr double kScreenWidth = 320;
    static constexpr double kScreenHeight = 480;
    // 480 - 50 = 430, the top of a bar of one text line. A taller bar has a smaller y, because its
    // bottom edge stays at 480.
    static constexpr double kBarTop = kScreenHeight - VXChatSessionInputBarControl::kBaseHeight;

    // The window has to be key and visible, with its root view in place, before a bar is added;
    // settle() lets that finish first.
    void SetUp() override {
        window_ = std::make_shared<ui::Window>(ui::Rect::make(0, 0, kScreenWidth, kScreenHeight));
        root_ = std::make_shared<ui::ViewController>();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        driver_.settle();
    }
    // The bar goes before the view that holds it. It listens to the default notification centre,
    // which all tests in the process share, so a bar left alive would also hear what later tests
    // post.
    void TearDown() override {
        if (bar_) bar_->removeFromSuperview();
        bar_.reset();
        window_->setRootViewController(nullptr);
        window_.reset();
        driver_.settle();
    }

    // Replaces the bar of an earlier call, so a test can loop over types or styles. Unless the
    // caller brings a delegate, each bar gets a new recorder, with an empty log and a count of
    // zero.
    std::shared_ptr<VXChatSessionInputBarControl> makeBar(int type, int style,
                                                          std::shared_ptr<VXChatSessionInputBarControlDelegate> d = nullptr) {
        if (bar_) bar_->removeFromSuperview();
        delegate_ = d ? std::move(d) : std::make_shared<RecordingDelegate>();
        auto view = root_->view();
        bar_ = VXChatSessionInputBarControl::make(ui::Rect::make(0, kBarTop, kScreenWidth, 50), view, type, style);
        bar_->setDelegate(delegate_);
        bar_->setClientView(view);
        view->addSubview(bar_);
        driver_.settle();
        return bar_;
    }
    // The cast is unchecked. It is valid only after a makeBar() call that was given no delegate;
    // the test that passes a bare delegate must not call this.
    RecordingDelegate& recorder() { return static_cast<RecordingDelegate&>(*delegate_); }

    // Taps into the text view and types, one keystroke a character.
    void type(const std::string& text) {
        // The tap is needed to start editing. If the view is editing already, the new characters
        // go in at the present caret, which lets a test add to what it typed before.
        if (!bar_->inputTextView()->isEditing()) driver_.tap(bar_->inputTextView());
        driver_.typeText(text);
    }
    // The keyboard put away. Here no screen lifts the bar above the keyboard, as the conversation
    // screen does: while it shows it covers the bar, and nobody can touch the bar's buttons.
    void endEditing() {
        bar_->inputTextView()->resignFirstResponder();
        driver_.settle();
    }
    // The bar is 14 points taller than its text view, 7 above and 7 below: 36 gives 50, 55 gives
    // 69 and 70 gives 84. With the bottom edge fixed at 480, a bar of 84 starts at 396, and
    // currentPositionY() has to follow.
    void expectHeights(double text, double barHeight) {
        EXPECT_EQ(bar_->inputTextView()->frame().height(), text);
        EXPECT_EQ(bar_->inputTextview_height(), text);
        EXPECT_EQ(bar_->frame().height(), barHeight);
        EXPECT_EQ(bar_->frame().maxY(), kScreenHeight);  // the bottom edge stays put
        EXPECT_EQ(bar_->currentPositionY(), bar_->frame().y());
        EXPECT_EQ(bar_->inputContainerView()->frame().height(), barHeight);
    }

    static void expectSwitchImages(VXChatSessionInputBarControl& bar, const char* normal, const char* highlighted) {
        const auto normalImage = VXKitUtility::imageNamed(normal, kVexaroResourceBundle);
        // If the picture could not be loaded, the comparison below might hold between two nulls
        // and prove nothing.
        ASSERT_TRUE(normalImage);
        EXPECT_EQ(bar.switchButton()->imageForState(ui::ControlStateNormal), normalImage);
        EXPECT_EQ(bar.switchButton()->imageForState(ui::ControlStateHighlighted),
                  VXKitUtility::imageNamed(highlighted, kVexaroResourceBundle));
    }

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::ViewController> root_;
    // Kept here so that recorder() can read the log of the newest bar.
    std::shared_ptr<VXChatSessionInputBarControlDelegate> delegate_;
    std::shared_ptr<VXChatSessionInputBarControl> bar_;
    ui::testing::Driver driver_;
};

// One line of text, and texts that need two and three or more lines in the text view.
const std::string kOneLine = "ring";
const std::string kTwoLines = "gold ring with a pearl and two small diamonds";
const std::string kThreeLines = kTwoLines + " set in platinum, engraved inside with our names";
// Longer than kThreeLines but expected at the same height, which shows that growth stops there.
const std::string kManyLines = kThreeLines + " and the date of the day we met, all in one line";

TEST_F(InputBarTest, EachOfTheNineStylesShowsItsButtonsInItsOrder) {
    struct Case {
        int style;
        std::vector<std::string> shown;  // left to right
        double textWidth;
    };
    // The widths add up to the bar's 320 points: three buttons of 30 and five gaps of 10 leave 180
    // for the text. Each button a style leaves out gives back its 30 points and one gap, hence 220
    // and 260.
    const Case cases[] = {
        {0, {"switch", "text", "emoji", "additional"}, 180}, {1, {"additional", "text", "emoji", "switch"}, 180},
        {2, {"text", "emoji", "switch", "additional"}, 180}, {3, {"text", "emoji", "additional", "switch"}, 180},
        {4, {"switch", "text", "emoji"}, 220},               {5, {"text", "emoji", "switch"}, 220},
        {6, {"additional", "text", "emoji"}, 220},           {7, {"text", "emoji", "additional"}, 220},
        {8, {"text", "emoji"}, 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style));
        auto bar = makeBar(0, c.style);
        std::vector<std::pair<double, std::string>> placed;
        const std::pair<std::shared_ptr<ui::View>, std::string> views[] = {{bar->switchButton(), "switch"},
                                                                          {bar->inputTextView(), "text"},
                                                                          {bar->emojiButton(), "emoji"},
                                                                          {bar->additionalButton(), "additional"}};
        for (const auto& [view, name] : views) {
            // A button that the style does not use keeps its place in the bar with a width of
            // zero. Visibility has to agree with that width.
            if (view->frame().width() > 0) placed.emplace_back(view->frame().x(), name);
            EXPECT_EQ(ui::testing::Driver::isVisible(*view), view->frame().width() > 0) << name;
            if (name != "text" && view->frame().width() > 0) {
                EXPECT_EQ(view->frame().y(), 10) << name;
                EXPECT_EQ(view->frame().size, (ui::Size{30, 30})) << name;
            }
        }
        // Pairs sort by their first member, the x position, so the names come out from left to
        // right.
        std::sort(placed.begin(), placed.end());
        std::vector<std::string> shown;
        for (const auto& p : placed) shown.push_back(p.second);
        EXPECT_EQ(shown, c.shown);
        // Text view and record button take the same place and are shown in turn, so switching
        // modes moves nothing else.
        EXPECT_EQ(bar->inputTextView()->frame(), bar->recordButton()->frame());
        EXPECT_EQ(bar->inputTextView()->frame().y(), 7);
        EXPECT_EQ(bar->inputTextView()->frame().height(), 36);
        EXPECT_EQ(bar->inputTextView()->frame().width(), c.textWidth);
        EXPECT_TRUE(bar->recordButton()->isHidden());
        EXPECT_TRUE(ui::testing::Driver::isVisible(*bar->inputTextView()));
    }
}

TEST_F(InputBarTest, TheBarKeepsItsContextViewWithoutKeepingItAlive) {
    auto context = std::make_shared<ui::View>(ui::Rect::make(0, 0, 320, 480));
    auto bar = VXChatSessionInputBarControl::make(ui::Rect::make(0, 430, 320, 50), context, 0, 0);
    // The context now owns the bar. If the bar owned its context in return, the two would keep
    // each other alive.
    context->addSubview(bar);
    EXPECT_EQ(bar->contextView(), context);
    std::weak_ptr<ui::View> gone = context;
    // Drops the last owner outside the bar, so the weak pointer expires only if the bar holds no
    // ownership.
    context.reset();
    EXPECT_TRUE(gone.expired());
}

TEST_F(InputBarTest, TheFourBarTypesAndAnUnknownOne) {
    {
        SCOPED_TRACE("public service: menu row first, switch at the left");
        auto bar = makeBar(1, 0);
        ASSERT_TRUE(bar->pubSwitchButton() && bar->menuContainerView());
        EXPECT_EQ(bar->pubSwitchButton()->frame(), ui::Rect::make(0, 0, 40, 50));
        EXPECT_EQ(bar->menuContainerView()->frame(), ui::Rect::make(40, 0, 280, 50));
        // The menu row and the input row share one frame beside the 40 point switch; one of them
        // is hidden at a time.
        EXPECT_EQ(bar->inputContainerView()->frame(), ui::Rect::make(40, 0, 280, 50));
        EXPECT_FALSE(bar->menuContainerView()->isHidden());
        EXPECT_TRUE(bar->inputContainerView()->isHidden());
        EXPECT_FALSE(bar->robotSwitchButton());
        // Built after the screen appeared, the bar still lays out what it holds.
        EXPECT_EQ(bar->pubSwitchButton()->imageView()->frame().size,
                  bar->pubSwitchButton()->currentImage()->size());
    }
    {
        SCOPED_TRACE("robot: style 8 whatever is asked");
        auto bar = makeBar(2, 0);
        ASSERT_TRUE(bar->robotSwitchButton());
        EXPECT_EQ(bar->robotSwitchButton()->frame(), ui::Rect::make(0, 0, 40, 50));
        EXPECT_EQ(bar->inputContainerView()->frame(), ui::Rect::make(40, 0, 280, 50));
        // Style 0 was asked for, and it would show both of these buttons.
        EXPECT_EQ(bar->switchButton()->frame().width(), 0);
        EXPECT_EQ(bar->additionalButton()->frame().width(), 0);
        // The container is 280 wide: less the emoji button's 30 and three gaps of 10, that leaves
        // 220.
        EXPECT_EQ(bar->inputTextView()->frame(), ui::Rect::make(10, 7, 220, 36));
        EXPECT_FALSE(bar->menuContainerView());
        driver_.tap(bar->robotSwitchButton());
        EXPECT_EQ(recorder().actions(), std::vector<std::string>{"robot 0"});
        // Human service: the screen rebuilds the same bar as a plain one.
        bar->setInputBarType(0, 0);
        EXPECT_FALSE(bar->robotSwitchButton());
        // The rebuild must take out the old robot switch and container, not add new views on top
        // of them. The bar object stays the same, so the screen can keep its pointer.
        ASSERT_EQ(bar->subviews().size(), 1u);
        EXPECT_EQ(bar->subviews()[0], bar->inputContainerView());
        // The switch button of style 0 is back at the left: 10 + 30 + 10 puts the text at 50.
        EXPECT_EQ(bar->inputTextView()->frame(), ui::Rect::make(50, 7, 180, 36));
    }
    {
        SCOPED_TRACE("disabled: style 8, no typing, the emoji button dead");
        auto bar = makeBar(3, 0);
        // No side switch takes 40 points here, so style 8 gets its full width of 260.
        EXPECT_EQ(bar->inputTextView()->frame(), ui::Rect::make(10, 7, 260, 36));
        EXPECT_FALSE(bar->inputTextView()->isEditable());
        EXPECT_FALSE(bar->emojiButton()->isEnabled());
        driver_.tap(bar->inputTextView());
        driver_.typeText("hello");
        driver_.tap(bar->emojiButton());
        EXPECT_EQ(bar->inputTextView()->text(), "");
        // The whole log is checked, not actions(), so a size report would fail this too.
        EXPECT_TRUE(recorder().log.empty());
    }
    {
        SCOPED_TRACE("unknown type: an empty bar");
        auto bar = makeBar(4, 0);
        EXPECT_TRUE(bar->subviews().empty());
        EXPECT_FALSE(bar->inputTextView() || bar->inputContainerView() || bar->switchButton());
        // None of the views exist, so each of these entry points must cope with null pointers and
        // report nothing. They are called directly because there is no button to tap.
        bar->switchInputBoxOrRecord();
        bar->switchToInputBox();
        base::NotificationCenter::defaultCenter().post(kSwitchToRecordNotification);
        bar->pubSwitchValueChanged();
        EXPECT_TRUE(recorder().actions().empty());
    }
    {
        SCOPED_TRACE("unknown style: nothing places the buttons across, they keep their own widths");
        auto bar = makeBar(0, 9);
        // Even without a known style the record button stays on top of the text view, and their
        // vertical place is set as usual.
        EXPECT_EQ(bar->inputTextView()->frame(), bar->recordButton()->frame());
        EXPECT_EQ(bar->inputTextView()->frame().y(), 7);
        EXPECT_LT(bar->inputTextView()->frame().width(), 180);
    }
}

TEST_F(InputBarTest, TheTextGrowsUpwardLineByLineAndShrinksBack) {
    auto bar = makeBar(0, 0);
    struct Step {
        std::string text;
        double textHeight, barHeight;
    };
    // The last step goes from the greatest height straight back to one line, so shrinking is
    // covered as well as growing.
    const Step steps[] = {
        {kOneLine, 36, 50}, {kTwoLines, 55, 69}, {kThreeLines, 70, 84}, {kManyLines, 70, 84}, {kOneLine, 36, 50},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        driver_.tap(bar->inputTextView());
        driver_.clearText();
        // Cleared after the old text is gone, so what follows comes from typing alone. The first
        // step stays at one line, and still a size report is expected.
        recorder().log.clear();
        type(s.text);
        expectHeights(s.textHeight, s.barHeight);
        ASSERT_FALSE(recorder().log.empty());
        // The last report has to match where the bar ended up; for two lines that is "size
        // 0,411,320,69".
        EXPECT_EQ(recorder().log.back(), "size " + str(bar->frame()));
    }
    {
        SCOPED_TRACE("past three lines the caret stays in sight");
        auto textView = bar->inputTextView();
        // Added to the "ring" left by the last step, without clearing it.
        type(" " + kManyLines);
        expectHeights(70, 84);
        // The text view is at its greatest height, so the rest of the text can be reached only by
        // scrolling.
        EXPECT_GT(textView->contentOffset().y, 0);
        // In the view's coordinates, the content's: the part shown is its bounds.
        const ui::Rect caret = textView->caretRectForPosition(textView->selectedRange().end());
        EXPECT_GE(caret.y(), textView->bounds().minY());
        EXPECT_LE(caret.maxY(), textView->bounds().maxY());
        driver_.clearText();
        // With the text gone the scroll offset must return to zero, or the next short text would
        // start out of sight.
        EXPECT_EQ(textView->contentOffset().y, 0);
    }
    SCOPED_TRACE("deleting back to one line");
    driver_.clearText();
    type(kThreeLines);
    expectHeights(70, 84);
    while (base::text::utf16Length(bar->inputTextView()->text()) > 4) bar->inputTextView()->deleteBackward();
    // The loop stops at four UTF-16 units, which here is "gold", and that fits one line.
    expectHeights(36, 50);
    EXPECT_EQ(bar->frame().y(), kBarTop);
}

TEST_F(InputBarTest, ReturnReportsTextThatIsNotBlankAsTypedAndAlwaysEmptiesTheBar) {
    struct Case {
        std::string typed;
        std::vector<std::string> reports;
    };
    // An empty list means no return report. Blanks decide whether the text is sent, but they are
    // not trimmed from it: "  a ring " arrives with its spaces.
    const Case cases[] = {
        {"   ", {}},
        {" \t \t", {}},
        {"\u3000 \u00a0", {}},  // wide and no-break spaces are blanks too
        {"  a ring ", {"return [  a ring ]"}},
        {kThreeLines, {"return [" + kThreeLines + "]"}},
        {kManyLines + " " + kManyLines, {"return [" + kManyLines + " " + kManyLines + "]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.typed + "]");
        // A new bar for each case, so the count of changes starts at zero.
        auto bar = makeBar(0, 0);
        type(c.typed);
        EXPECT_EQ(recorder().changes, static_cast<int>(base::text::utf16Length(c.typed)));  // one per keystroke
        recorder().log.clear();
        driver_.typeText("\n");
        // The return key asks the delegate about a change like other keys do, which makes one more
        // than the characters typed.
        EXPECT_EQ(recorder().changes, static_cast<int>(base::text::utf16Length(c.typed)) + 1);
        EXPECT_EQ(recorder().actions(), c.reports);
        EXPECT_EQ(bar->inputTextView()->text(), "");
        EXPECT_EQ(bar->inputTextView()->contentOffset().y, 0);
        expectHeights(36, 50);
        // The size comes last, after any return report, and it is sent even when the bar was one
        // line high all along.
        EXPECT_EQ(recorder().log.back(), "size " + str(ui::Rect::make(0, kBarTop, 320, 50)));
    }
}

TEST_F(InputBarTest, VoiceModeKeepsTheTextAndTheBarComesBackToItsHeight) {
    auto bar = makeBar(0, 0);
    type(kThreeLines);
    // The keyboard would cover the switch button and the tap would not reach it.
    endEditing();
    recorder().log.clear();
    driver_.tap(bar->switchButton());
    EXPECT_TRUE(bar->inputTextView()->isHidden());
    EXPECT_TRUE(ui::testing::Driver::isVisible(*bar->recordButton()));
    EXPECT_EQ(bar->inputTextView()->text(), kThreeLines);
    // Voice mode needs just one line of height, although the hidden text view still holds three
    // lines of text.
    EXPECT_EQ(bar->frame(), ui::Rect::make(0, kBarTop, 320, 50));
    EXPECT_EQ(recorder().actions(), std::vector<std::string>{"switch 1"});
    // The button pictures the mode that a tap leads to: the key image while recording, the voice
    // image while typing.
    expectSwitchImages(*bar, "chat_setmode_key_btn_normal", "chat_setmode_key_btn_selected");

    recorder().log.clear();
    driver_.tap(bar->switchButton());
    EXPECT_FALSE(bar->inputTextView()->isHidden());
    EXPECT_TRUE(bar->recordButton()->isHidden());
    // Nothing was typed again; the height is worked out anew from the text that was kept.
    expectHeights(70, 84);
    EXPECT_EQ(recorder().actions(), std::vector<std::string>{"switch 0"});
    expectSwitchImages(*bar, "chat_setmode_voice_btn_normal", "chat_setmode_voice_btn_selected");
}

TEST_F(InputBarTest, EmojiAndPlusLeaveVoiceModeBeforeTheyAreReported) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas below capture nothing. It fetches the
        // button from the bar made for that case.
        std::shared_ptr<ui::Button> (*button)(VXChatSessionInputBarControl&);
        const char* report;
    };
    const Case cases[] = {
        {"emoji", [](VXChatSessionInputBarControl& b) { return b.emojiButton(); }, "emoji"},
        {"plus", [](VXChatSessionInputBarControl& b) { return b.additionalButton(); }, "additional"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = makeBar(0, 0);
        driver_.tap(bar->switchButton());
        recorder().log.clear();
        driver_.tap(c.button(*bar));
        // The order matters: by the time the screen hears of the button, the bar shows its text
        // view again.
        EXPECT_EQ(recorder().actions(), (std::vector<std::string>{"switch 0", c.report}));
        EXPECT_FALSE(bar->inputTextView()->isHidden());
        recorder().log.clear();
        driver_.tap(c.button(*bar));  // in keyboard mode: only the report
        EXPECT_EQ(recorder().actions(), std::vector<std::string>{c.report});
    }
}

TEST_F(InputBarTest, TheSwitchToRecordNoticeTurnsToVoiceModeOnce) {
    auto bar = makeBar(0, 0);
    type(kTwoLines);
    recorder().log.clear();
    // The notice needs no touch, so the keyboard may stay up here, unlike in the tests that tap
    // the switch button.
    base::NotificationCenter::defaultCenter().post(kSwitchToRecordNotification);
    EXPECT_TRUE(bar->inputTextView()->isHidden());
    EXPECT_FALSE(bar->recordButton()->isHidden());
    EXPECT_EQ(bar->frame(), ui::Rect::make(0, kBarTop, 320, 50));
    EXPECT_EQ(recorder().actions(), std::vector<std::string>{"switch 1"});
    // The log was not cleared, so the single "switch 1" shows that a bar already in voice mode
    // ignores the notice and does not toggle back.
    base::NotificationCenter::defaultCenter().post(kSwitchToRecordNotification);
    EXPECT_EQ(recorder().actions(), std::vector<std::string>{"switch 1"});
}

TEST_F(InputBarTest, KeyboardMovesAreReportedUnlessTheFramesAreEqual) {
    auto bar = makeBar(0, 0);
    // The raised keyboard ends at the screen's bottom, 222 + 258 = 480. The lowered one starts
    // there, just out of sight.
    const ui::Rect up = ui::Rect::make(0, 222, 320, 258);
    const ui::Rect down = ui::Rect::make(0, 480, 320, 258);
    // Same frame before and after: no move, and so no report, whether the keyboard is up or down.
    driver_.injectKeyboardFrame(up, up);
    driver_.injectKeyboardFrame(down, down);
    EXPECT_TRUE(recorder().log.empty());
    driver_.injectKeyboardFrame(down, up);
    driver_.injectKeyboardFrame(up, down);
    // The report of showing carries the frame the keyboard moves to, not the one it came from.
    EXPECT_EQ(recorder().actions(), (std::vector<std::string>{"keyboardShow " + str(up), "keyboardHide"}));
}

TEST_F(InputBarTest, TheRecordButtonReportsEachOfItsSixTouchEvents) {
    auto bar = makeBar(0, 0);
    driver_.tap(bar->switchButton());
    auto button = bar->recordButton();
    // The middle of the button, 18 being half of its 36 points, in window coordinates, which the
    // window's touch calls take.
    const ui::Point centre = button->convertPointToView({button->bounds().width() / 2, 18}, nullptr);
    // 200 points higher is well clear of the button, so moving there counts as leaving it.
    const ui::Point away{centre.x, centre.y - 200};
    recorder().log.clear();
    // Three touches go straight to the window. The first leaves the button, returns and ends on
    // it: 1, 32, 16, 64. The second leaves and ends outside: 1, 32, 128. The third is cancelled by
    // the system: 1, 256.
    window_->touchBegan(1, centre);
    EXPECT_EQ(button->currentTitle(), VXKitLocalizedString("release_to_send_title"));
    window_->touchMoved(1, away);
    window_->touchMoved(1, centre);
    window_->touchEnded(1, centre);
    window_->touchBegan(2, centre);
    window_->touchMoved(2, away);
    window_->touchEnded(2, away);
    window_->touchBegan(3, centre);
    window_->touchCancelled(3);
    driver_.settle();
    EXPECT_EQ(recorder().actions(),
              (std::vector<std::string>{"record 1", "record 32", "record 16", "record 64", "record 1", "record 32",
                                        "record 128", "record 1", "record 256"}));
    // The title has to come back after a cancelled touch as well, which was the last one here.
    EXPECT_EQ(button->currentTitle(), VXKitLocalizedString("hold_to_talk_title"));
    // Two missing texts would also compare equal above, so the title must not be empty.
    EXPECT_FALSE(button->currentTitle()->empty());
}

TEST_F(InputBarTest, MenuButtonsShareTheRowWithSeparatorsAndCentreTheirTitles) {
    auto bar = makeBar(1, 0);
    VXPublicServiceMenu menu;
    menu.menuItems = {menuItem("招聘会", VXPublicServiceMenuItemClick),
                      menuItem("更多", VXPublicServiceMenuItemGroup, {menuItem("a", 2)}),
                      menuItem("官网", VXPublicServiceMenuItemView)};
    bar->setPublicServiceMenu(menu);
    const auto& buttons = bar->menuContainerView()->subviews();
    ASSERT_EQ(buttons.size(), 3u);
    // Two separators of one point are taken off the 280 point row and the rest is split in three,
    // about 92.67 each. A button is one point wider than its share, and that point holds the
    // separator.
    const double e = (280.0 - 2) / 3;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& view = buttons[i];
        EXPECT_EQ(view->tag(), static_cast<int>(i));
        EXPECT_DOUBLE_EQ(view->frame().x(), static_cast<double>(i) * (e + 1));
        EXPECT_DOUBLE_EQ(view->frame().width(), e + 1);
        EXPECT_EQ(view->frame().height(), 50);
        std::shared_ptr<ui::Label> title, separator;
        std::shared_ptr<ui::ImageView> icon;
        // The parts have no names to go by: an image view is the icon, a label with text is the
        // title and an empty label is the separator.
        for (const auto& sub : view->subviews()) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) {
                (label->text().empty() ? separator : title) = label;
            } else {
                icon = std::dynamic_pointer_cast<ui::ImageView>(sub);
            }
        }
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), menu.menuItems[i].name);
        EXPECT_GT(title->frame().width(), 0);
        EXPECT_NEAR(title->frame().midY(), 25, 1e-9);
        // A group's icon and title are centred together, 3 points apart.
        const double left = icon ? icon->frame().x() : title->frame().x();
        // Centred within e, not within the button's full width, so the separator's point does not
        // shift the title.
        EXPECT_NEAR((left + title->frame().maxX()) / 2, e / 2, 1e-9);
        EXPECT_EQ(static_cast<bool>(icon), i == 1);
        if (icon) EXPECT_DOUBLE_EQ(title->frame().x(), icon->frame().maxX() + 3);
        EXPECT_EQ(static_cast<bool>(separator), i < 2);
        if (separator) {
            EXPECT_DOUBLE_EQ(separator->frame().x(), e);
            EXPECT_EQ(separator->frame().width(), 1);
            EXPECT_EQ(separator->frame().height(), 50);
        }
    }
    // Setting a menu again must replace the buttons, not add to them. Two buttons share 279
    // points, so the second starts at 139.5 + 1 = 140.5.
    menu.menuItems.pop_back();
    bar->setPublicServiceMenu(menu);
    EXPECT_EQ(bar->menuContainerView()->subviews().size(), 2u);
    EXPECT_DOUBLE_EQ(bar->menuContainerView()->subviews()[1]->frame().x(), (280.0 - 1) / 2 + 1);
}

TEST_F(InputBarTest, AMenuButtonOpensItsPopupAndAnyMenuButtonOnlyClosesAnOpenOne) {
    auto bar = makeBar(1, 0);
    VXPublicServiceMenu menu;
    menu.menuItems = {menuItem("职位", VXPublicServiceMenuItemGroup,
                               {menuItem("招聘", 2), menuItem("实习", 2), menuItem("兼职", 1)}),
                      menuItem("联系", VXPublicServiceMenuItemClick)};
    bar->setPublicServiceMenu(menu);
    auto group = bar->menuContainerView()->subviews()[0];
    auto action = bar->menuContainerView()->subviews()[1];
    auto popup = bar->publicServicePopupMenu();
    // A height of zero is how a closed pop-up is recognised throughout these tests.
    EXPECT_EQ(popup->frame().height(), 0);

    driver_.tap(group);
    // The bar was built before it knew the screen's view: the first opening puts it there.
    EXPECT_EQ(popup->superview(), root_->view());
    // The button is at (40, 430) and 140.5 wide in the screen: the pop-up gets (46, 430) and 128.5.
    EXPECT_EQ(popup->frame(), ui::Rect::make(46, 430 - 5 - (38 * 3 + 11), 128.5, 38 * 3 + 11));
    EXPECT_EQ(popup->itemViews().size(), 3u);
    EXPECT_TRUE(recorder().actions().empty());

    driver_.tap(action);  // open: only closes
    // The tap was used up by closing: the entry's own action is not reported until it is tapped
    // again.
    EXPECT_EQ(popup->frame().height(), 0);
    EXPECT_TRUE(recorder().actions().empty());
    driver_.tap(action);
    EXPECT_EQ(recorder().actions(), std::vector<std::string>{"item 联系"});

    driver_.tap(group);
    driver_.tap(group);  // the same group again closes it
    EXPECT_EQ(popup->frame().height(), 0);
    driver_.tap(group);
    // Stops the test here if the menu did not open, since the next steps index into its entries.
    ASSERT_EQ(popup->itemViews().size(), 3u);
    recorder().log.clear();
    driver_.tap(popup->itemViews()[1]);
    EXPECT_EQ(recorder().actions(), std::vector<std::string>{"item 实习"});
    EXPECT_EQ(popup->frame().height(), 0);
    // Closing also drops the entries; the next opening builds them anew.
    EXPECT_TRUE(popup->itemViews().empty());
}

TEST_F(InputBarTest, ThePubSwitchTogglesRowsEmptiesTheTextOnTheWayBackAndClosesThePopup) {
    auto bar = makeBar(1, 0);
    VXPublicServiceMenu menu;
    menu.menuItems = {menuItem("职位", VXPublicServiceMenuItemGroup, {menuItem("招聘", 2)})};
    bar->setPublicServiceMenu(menu);
    const auto menuImage = bar->pubSwitchButton()->imageForState(ui::ControlStateNormal);

    driver_.tap(bar->pubSwitchButton());
    EXPECT_TRUE(bar->menuContainerView()->isHidden());
    EXPECT_FALSE(bar->inputContainerView()->isHidden());
    // The switch keeps the same normal picture after this tap as it had with the menu row showing.
    EXPECT_EQ(bar->pubSwitchButton()->imageForState(ui::ControlStateNormal), menuImage);
    EXPECT_EQ(recorder().actions(), std::vector<std::string>{"pub 0"});
    type(kThreeLines);
    expectHeights(70, 84);

    // The switch has to be free of the keyboard before it can be tapped.
    endEditing();
    recorder().log.clear();
    driver_.tap(bar->pubSwitchButton());
    EXPECT_FALSE(bar->menuContainerView()->isHidden());
    EXPECT_TRUE(bar->inputContainerView()->isHidden());
    EXPECT_EQ(bar->inputTextView()->text(), "");
    // With the three lines of text removed, the bar drops from 84 to 50 as the menu row returns.
    EXPECT_EQ(bar->frame(), ui::Rect::make(0, kBarTop, 320, 50));
    EXPECT_EQ(recorder().actions(), std::vector<std::string>{"pub 1"});

    driver_.tap(bar->menuContainerView()->subviews()[0]);
    EXPECT_GT(bar->publicServicePopupMenu()->frame().height(), 0);
    // This tap changes rows while the pop-up is open; left open, it would hang over a row that no
    // longer has its button.
    driver_.tap(bar->pubSwitchButton());
    EXPECT_EQ(bar->publicServicePopupMenu()->frame().height(), 0);
}

// Regression: the bar used to call eight of its delegate's methods without asking whether the
// delegate had them. A delegate that overrides nothing, and no delegate at all, survive every
// action of every bar type.
TEST_F(InputBarTest, ABarWhoseDelegateImplementsNothingSurvivesEveryAction) {
    for (int withDelegate = 0; withDelegate < 2; ++withDelegate) {
        for (int barType = 0; barType <= 3; ++barType) {
            SCOPED_TRACE("type " + std::to_string(barType) + (withDelegate ? " bare delegate" : " no delegate"));
            // The base class can be created as it is, so its methods have bodies of their own and
            // a delegate may override as few as it likes.
            auto bar = makeBar(barType, 0, std::make_shared<VXChatSessionInputBarControlDelegate>());
            if (!withDelegate) bar->setDelegate({});
            VXPublicServiceMenu menu;
            menu.menuItems = {menuItem("职位", VXPublicServiceMenuItemGroup, {menuItem("招聘", 2)}),
                              menuItem("联系", VXPublicServiceMenuItemClick)};
            // Given to each type, also those with no menu row, where it must do no harm.
            bar->setPublicServiceMenu(menu);
            if (bar->pubSwitchButton()) {
                driver_.tap(bar->menuContainerView()->subviews()[0]);
                // at() throws if the pop-up has no entries, which fails the test instead of
                // reading past the end.
                driver_.tap(bar->publicServicePopupMenu()->itemViews().at(0));
                driver_.tap(bar->menuContainerView()->subviews()[1]);
                // Brings the input row forward, since the menu row has no text view to type into.
                driver_.tap(bar->pubSwitchButton());
            }
            if (bar->robotSwitchButton()) driver_.tap(bar->robotSwitchButton());
            type(kThreeLines);
            driver_.typeText("\n");
            driver_.injectKeyboardFrame(ui::Rect::make(0, 480, 320, 258), ui::Rect::make(0, 222, 320, 258));
            driver_.tap(bar->emojiButton());
            driver_.tap(bar->additionalButton());
            driver_.tap(bar->switchButton());
            // Raw touches, so that the finger can leave the button and come back, and at last end
            // outside it.
            window_->touchBegan(1, bar->recordButton()->convertPointToView({20, 18}, nullptr));
            window_->touchMoved(1, {20, 100});
            window_->touchMoved(1, bar->recordButton()->convertPointToView({20, 18}, nullptr));
            window_->touchEnded(1, {20, 100});
            base::NotificationCenter::defaultCenter().post(kSwitchToRecordNotification);
            bar->switchInputBoxOrRecord();
            // Turns each type into the next, with 3 going round to 0, on a bar that has just been
            // through all the actions above.
            bar->setInputBarType((barType + 1) % 4, 3);
            EXPECT_EQ(bar->frame().maxY(), kScreenHeight);
        }
    }
    SCOPED_TRACE("a bar gone hears no more notices");
    // The loop's own pointers are gone, so these two lines release the last bar. The notices after
    // them must not reach it.
    bar_->removeFromSuperview();
    bar_.reset();
    base::NotificationCenter::defaultCenter().post(kSwitchToRecordNotification);
    driver_.injectKeyboardFrame(ui::Rect::make(0, 222, 320, 258), ui::Rect::make(0, 480, 320, 258));
}

TEST(VXPublicServicePopupMenuViewTest, FramesOfTheMenuItsEntriesAndItsSeparators) {
    auto popup = std::make_shared<VXPublicServicePopupMenuView>(ui::Rect{});
    const std::vector<VXPublicServiceMenuItem> three = {menuItem("a", 2), menuItem("b", 2), menuItem("c", 1)};
    popup->displayMenuItems(three, {106, 400}, 200);
    // The width is held at 150 and the menu is centred over the 200 asked for: 106 + 50 / 2 = 131.
    // Its height is 3 * 38 + 11 = 125, and it ends 5 points above 400, so the top is 270.
    EXPECT_EQ(popup->frame(), ui::Rect::make(131, 270, 150, 125));
    EXPECT_EQ(popup->backgroudImageView()->frame(), ui::Rect::make(0, 0, 150, 125));
    ASSERT_EQ(popup->itemViews().size(), 3u);
    // The entries follow each other every 37 points. A separator covers the last point of the
    // entry above it: 5 + 37 - 1 = 41, then 78.
    const double buttonTops[] = {5, 42, 79};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(popup->itemViews()[i]->frame(), ui::Rect::make(7, buttonTops[i], 136, 37));
        EXPECT_EQ(popup->itemViews()[i]->currentTitle(), three[i].name);
        EXPECT_GT(popup->itemViews()[i]->titleLabel()->frame().width(), 0);
    }
    ASSERT_EQ(popup->separatorViews().size(), 2u);
    EXPECT_EQ(popup->separatorViews()[0]->frame(), ui::Rect::make(12, 41, 126, 1));
    EXPECT_EQ(popup->separatorViews()[1]->frame(), ui::Rect::make(12, 78, 126, 1));

    // 120 is below the limit, so neither the width nor the x position is changed.
    popup->displayMenuItems(three, {106, 400}, 120);
    EXPECT_EQ(popup->frame().x(), 106);
    EXPECT_EQ(popup->frame().width(), 120);

    const std::vector<VXPublicServiceMenuItem> four = {menuItem("1", 2), menuItem("2", 2), menuItem("3", 2),
                                                       menuItem("4", 2)};
    popup->displayMenuItems(four, {0, 400}, 200);
    // Opened again without closing first, and with fewer entries: the old views must be taken out.
    popup->displayMenuItems({menuItem("x", 2), menuItem("y", 2)}, {0, 400}, 200);
    EXPECT_EQ(popup->itemViews().size(), 2u);
    EXPECT_EQ(popup->separatorViews().size(), 1u);
    EXPECT_EQ(popup->subviews().size(), 4u);  // the background, two entries, one line

    // Giving up first responder is what closes the menu.
    popup->resignFirstResponder();
    EXPECT_EQ(popup->frame().height(), 0);
    popup->displayMenuItems({}, {0, 400}, 200);  // nothing to show: stays closed
    EXPECT_EQ(popup->frame().height(), 0);
    EXPECT_TRUE(popup->itemViews().empty());
}

// A menu over a third of the bar is under 100 points wide: its names used to lose their middle
// ("翡翠...入门").
TEST(VXPublicServicePopupMenuViewTest, ANameLongerThanItsEntryShrinksToShowWhole) {
    auto popup = std::make_shared<VXPublicServicePopupMenuView>(ui::Rect{});
    // An entry is 14 points narrower than its menu, so 98 leaves 84, while six wide characters at
    // 16 points need about 96. The long name has to shrink there. The 200 is cut to 150.
    for (double width : {98.0, 120.0, 200.0}) {
        SCOPED_TRACE(width);
        popup->displayMenuItems({menuItem("翡翠鉴定入门", 2), menuItem("黄金", 2)}, {0, 400}, width);
        for (const auto& entry : popup->itemViews()) {
            // The title's frame and font are settled during layout, so they are read after it.
            entry->layoutIfNeeded();
            auto label = entry->titleLabel();
            const std::string title = entry->currentTitle().value_or("");
            SCOPED_TRACE(title);
            // Half a point is allowed for rounding in the measured width.
            EXPECT_LE(ui::singleLineWidth(title, label->effectiveFont()), label->frame().width() + 0.5);
            EXPECT_GE(label->effectiveFont().pointSize(),
                      16 * VXPublicServicePopupMenuView::kMinimumTitleScale);
        }
        // A short name keeps the menu's size.
        EXPECT_EQ(popup->itemViews()[1]->titleLabel()->effectiveFont().pointSize(), 16);
    }
}

TEST_F(InputBarTest, TheTextViewOffersNoEditActionWhileTheMessageMenuHasItAndATouchGivesThemBack) {
    auto bar = makeBar(0, 0);
    auto textView = bar->inputTextView();
    type("ring");
    // With all four characters selected there is something to copy and cut, so a refusal comes
    // from the flag and not from an empty selection.
    textView->setSelectedRange({0, 4});
    struct Case {
        const char* action;
        bool offered;
    };
    const Case cases[] = {{"copy:", true}, {"cut:", true}, {"selectAll:", false}, {"undefined:", false}};
    // While this is set the text view refuses each action, including the two it would offer for
    // this selection.
    textView->disableActionMenu = true;
    for (const Case& c : cases) EXPECT_FALSE(textView->canPerformAction(c.action)) << c.action;
    endEditing();
    driver_.tap(textView);
    // The touch itself cleared the flag; nobody has to remember to set it back.
    EXPECT_FALSE(textView->disableActionMenu);
    // Ending the edit and tapping may have changed the selection, so it is made again before
    // asking.
    textView->setSelectedRange({0, 4});
    for (const Case& c : cases) EXPECT_EQ(textView->canPerformAction(c.action), c.offered) << c.action;
    // The bar accepts its own submenu action and leaves copying to the text view.
    EXPECT_TRUE(bar->canPerformAction("onSubMenuPushed:"));
    EXPECT_FALSE(bar->canPerformAction("copy:"));
}

}  // namespace
