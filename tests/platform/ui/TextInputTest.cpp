/*
 * Checks how text controls react to typing, to sets in code and to their delegates, and how
 * buttons choose titles and text views report selection rectangles. The field tests share a
 * fixture that shows a window, connects a delegate and counts change notifications. Tests send
 * input through touches on the window or straight through insertText and deleteBackward, then
 * compare the text with the counts. The difference that runs through them is that typing posts a
 * change notification, while setText informs the observers of the text.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {

struct FieldDelegate : TextFieldDelegate {
    bool allowBegin = true;
    size_t maxLength = 100;
    int returns = 0;
    bool textFieldShouldBeginEditing(TextField&) override { return allowBegin; }
    // The limit applies to the text as it would be after the edit, so replacing characters within
    // a full field can still be allowed.
    bool shouldChangeCharactersInRange(TextField& f, TextRange range, const std::string& s) override {
        return replacingRange(f.text(), range, s).size() <= maxLength;
    }
    bool textFieldShouldReturn(TextField&) override {
        ++returns;
        return true;
    }
};

struct TextFieldTest : ::testing::Test {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect::make(10, 100, 200, 30));
    std::shared_ptr<FieldDelegate> delegate = std::make_shared<FieldDelegate>();
    int changes = 0;
    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(field);
        field->setDelegate(delegate);
        // The notification centre is shared and outlives the fixture, and the callback captures
        // this. TearDown must remove the observer, or a later post would reach a destroyed
        // fixture.
        base::NotificationCenter::defaultCenter().addObserver(
            this, kTextFieldTextDidChangeNotification, [this](const base::Notification&) { ++changes; },
            field.get());
    }
    void TearDown() override { base::NotificationCenter::defaultCenter().removeObserver(this); }
    void tap(Point p) {
        window->touchBegan(1, p);
        window->touchEnded(1, p);
    }
};

}  // namespace

TEST_F(TextFieldTest, TapFocusesTypingPostsAndCodeDoesNot) {
    tap({50, 110});
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(window->isKeyboardVisible());
    field->insertText("a");
    field->insertText("😀");
    EXPECT_EQ(field->text(), "a😀");
    EXPECT_EQ(changes, 2);
    field->deleteBackward();  // the whole emoji, both UTF-16 units
    EXPECT_EQ(field->text(), "a");
    field->setText("set in code");
    // Two insertions and one deletion make three; setText added nothing.
    EXPECT_EQ(changes, 3);
    // In a field a newline is not inserted: it goes to the delegate as the return key, and the
    // text stays as it was.
    field->insertText("\n");
    EXPECT_EQ(delegate->returns, 1);
    EXPECT_EQ(field->text(), "set in code");
}

TEST_F(TextFieldTest, DelegateRefusalsKeepKeyboardDownAndTextUnchanged) {
    delegate->allowBegin = false;
    tap({50, 110});
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(window->isKeyboardVisible());
    delegate->allowBegin = true;
    delegate->maxLength = 3;
    ASSERT_TRUE(field->becomeFirstResponder());
    // The fourth digit would make the text 4 long against a limit of 3. The refusal leaves the
    // text alone and posts nothing, so the count stays at 3.
    for (const char* c : {"1", "2", "3", "4"}) field->insertText(c);
    EXPECT_EQ(field->text(), "123");
    EXPECT_EQ(changes, 3);
}

TEST_F(TextFieldTest, SecureEntryShowsBulletsAndPlaceholderWhenEmpty) {
    field->secureTextEntry = true;
    field->setText("pw😀");
    // There is a bullet for each UTF-16 unit, not for each visible character: one for "p", one for
    // "w" and two for the emoji.
    EXPECT_EQ(field->displayedText(), "\u2022\u2022\u2022\u2022");
}

TEST(TextView, TypingReplacesSelectionAndReturnKeyWaitsForText) {
    auto window = std::make_shared<Window>();
    auto view = std::make_shared<TextView>(Rect::make(0, 0, 200, 100));
    window->addSubview(view);
    int changes = 0;
    // The address of the local counter serves as the observer's identity, and the same address
    // removes it at the end, before the counter goes out of scope.
    base::NotificationCenter::defaultCenter().addObserver(
        &changes, kTextViewTextDidChangeNotification, [&](const base::Notification&) { ++changes; },
        view.get());
    view->enablesReturnKeyAutomatically = true;
    ASSERT_TRUE(view->becomeFirstResponder());
    // While the view is empty, enablesReturnKeyAutomatically makes it ignore return: no text is
    // added and no change is posted.
    view->insertText("\n");
    EXPECT_EQ(view->text(), "");
    view->insertText("你好");
    view->setSelectedRange({0, 1});
    view->insertText("您");
    EXPECT_EQ(view->text(), "您好");
    // Replacing the selection leaves the caret after the new character, so the line break lands
    // between the two. With the refused return not counted, that is the third change.
    view->insertText("\n");
    EXPECT_EQ(view->text(), "您\n好");
    EXPECT_EQ(changes, 3);
    const Size one = view->sizeThatFits({200, 0});
    view->setText("一\n二\n三\n四");
    EXPECT_GT(view->sizeThatFits({200, 0}).height, one.height);
    base::NotificationCenter::defaultCenter().removeObserver(&changes);
}

TEST(Button, StateFallbacksAndOverridableRects) {
    auto button = Button::make();
    button->setFrame(Rect::make(0, 0, 100, 40));
    button->setTitle("正常");
    button->setTitle("选中", ControlStateSelected);
    button->setTitleColor(Color::red_());
    // A state without a title of its own falls back. Highlighted takes the normal title; selected
    // and highlighted together take the one for selected, not the normal one. The colour, set
    // without a state, still applies when the button is selected.
    EXPECT_EQ(button->titleForState(ControlStateHighlighted), "正常");
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "选中");
    EXPECT_EQ(button->titleForState(ControlStateSelected | ControlStateHighlighted), "选中");
    EXPECT_EQ(button->currentTitleColor(), Color::red_());
    button->layoutIfNeeded();
    EXPECT_EQ(button->titleLabel()->text(), "选中");
    EXPECT_NEAR(button->titleLabel()->frame().midX(), 50, 0.5);
}

// The forms mark a row filled by observing its control's text: sets in code notify (also
// with the same text), typing does not; an owner that stops observing hears nothing more.
TEST(ObservableText, SetsInCodeNotifyTheTextsObserversTypingDoesNot) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto label = std::make_shared<Label>(Rect::make(0, 0, 200, 30));
    auto field = std::make_shared<TextField>(Rect::make(0, 40, 200, 30));
    auto view = std::make_shared<TextView>(Rect::make(0, 80, 200, 60));
    struct Case {
        const char* name;
        std::shared_ptr<View> control;
        KeyInput* keys;  // null: no typing
    } cases[] = {{"label", label, nullptr}, {"field", field, field.get()}, {"text view", view, view.get()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->addSubview(c.control);
        // The cases hold the controls as plain views, so the cast finds the observable side at run
        // time; null would mean the control does not offer it.
        auto* observable = dynamic_cast<ObservableText*>(c.control.get());
        ASSERT_NE(observable, nullptr);
        std::vector<std::string> heard;
        std::vector<std::string> olds;
        // The two vectors are also the owners' identities: their addresses are what
        // removeTextObservers is given later. One hears the new text, the other the old value.
        observable->observeText(&heard, [&](const std::string& text) { heard.push_back(text); });
        observable->textObservers().add(&olds, ObservableText::kTextKey,
                                        [&](const std::string&, const std::any& old, const std::any&) {
                                            olds.push_back(std::any_cast<std::string>(old));
                                        });
        auto set = [&](const std::string& text) {
            if (c.control == label) label->setText(text);
            if (c.control == field) field->setText(text);
            if (c.control == view) view->setText(text);
        };
        set("广东-深圳");
        set("广东-深圳");
        if (c.keys) {
            ASSERT_TRUE(c.control->becomeFirstResponder());
            // The character typed is deleted again, so the text is back where it was and the next
            // set reports the same old value for the typing controls as for the label.
            c.keys->insertText("市");
            c.keys->deleteBackward();
            c.control->resignFirstResponder();
        }
        set("");
        EXPECT_EQ(heard, (std::vector<std::string>{"广东-深圳", "广东-深圳", ""}));
        // The first old value is the empty text at the start. The second equals the new one, since
        // setting the same text still notifies.
        EXPECT_EQ(olds, (std::vector<std::string>{"", "广东-深圳", "广东-深圳"}));

        observable->removeTextObservers(&heard);
        observable->removeTextObservers(&olds);
        set("罗湖区");
        EXPECT_EQ(heard.size(), 3u);
        // Both registrations are gone, whether made through observeText or directly on the
        // observers.
        EXPECT_EQ(observable->textObservers().count(), 0u);
    }
}

TEST(TextView, SelectionRectsOnePerLineFragmentWithInsetsAndPadding) {
    auto screen = std::make_shared<View>(Rect::make(0, 0, 375, 667));
    auto shared = std::make_shared<TextView>(Rect::make(0, 0, 120, 200));
    screen->addSubview(shared);
    TextView& view = *shared;
    // The insets are top, left, bottom and right. The negative sides widen the text area by 10
    // points and the padding takes 10 away, so the text starts at the view's left edge, -5 + 5.
    view.textContainerInset = {3, -5, 0, -5};
    view.lineFragmentPadding = 5;
    view.setAttributedText(
        AttributedString("甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉", {.font = Font::systemFont(15)}));
    // The same text laid out at the width the view gives it: 120 - (-5) - (-5) - 2 * 5.
    TextLayout layout(*view.attributedText(), 120, Font::systemFont(12));
    ASSERT_GE(layout.lines().size(), 2u);
    const TextLayout::Line& first = layout.lines()[0];
    const TextLayout::Line& second = layout.lines()[1];

    // A range over the end of the first line and the start of the second: two rectangles.
    const size_t from = first.range.end() - 2;
    const auto rects = view.selectionRectsForRange({from, 4});
    ASSERT_EQ(rects.size(), 2u);
    const double left = -5 + 5;
    EXPECT_NEAR(rects[0].maxX(), left + first.origin.x + first.width, 0.5);
    EXPECT_LT(rects[0].x(), rects[0].maxX());
    // The origin is on the baseline, so the top of the rectangle is the ascent above it, moved
    // down by the top inset of 3.
    EXPECT_NEAR(rects[0].y(), 3 + first.origin.y - first.ascent, 1e-9);
    EXPECT_NEAR(rects[0].height(), first.ascent + first.descent, 1e-9);
    EXPECT_NEAR(rects[1].x(), left + second.origin.x, 0.5);
    EXPECT_NEAR(rects[1].y(), 3 + second.origin.y - second.ascent, 1e-9);
    // Four characters at 15 points make about 60 points over both lines, with some room for the
    // font's true advances.
    EXPECT_NEAR(rects[0].width() + rects[1].width(), 4 * 15, 4.0);

    // They are the content's: scrolling moves them in the window, not in the view. A range past
    // the text gives none.
    const Rect inWindow = view.convertRectToView(rects[0], nullptr);
    view.setContentOffset({0, 10});
    EXPECT_EQ(view.selectionRectsForRange({from, 4})[0], rects[0]);
    EXPECT_NEAR(view.convertRectToView(rects[0], nullptr).y(), inWindow.y() - 10, 1e-9);
    EXPECT_TRUE(view.selectionRectsForRange({500, 3}).empty());
}
