// The keys of a desktop keyboard in the app's window, through the application's input path
// (the desktop shell feeds it as the driver does): the caret and the selection move as on a phone, text
// counts UTF-16 units and no key splits a character.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Text.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;
using ui::testing::Key;
using ui::testing::KeyControl;
using ui::testing::KeyShift;

namespace {

// Two fields side by side on top, a note below them, a third field at the bottom.
struct Form : ViewController {
    std::shared_ptr<TextField> name = std::make_shared<TextField>(Rect::make(20, 100, 160, 40));
    std::shared_ptr<TextField> phone = std::make_shared<TextField>(Rect::make(195, 100, 160, 40));
    std::shared_ptr<TextView> note = std::make_shared<TextView>(Rect::make(20, 160, 200, 120));
    std::shared_ptr<TextField> code = std::make_shared<TextField>(Rect::make(20, 300, 335, 40));
    void viewDidLoad() override {
        // Added out of reading order: Tab follows the screen, not the tree.
        for (auto v : std::vector<std::shared_ptr<View>>{code, note, phone, name}) view()->addSubview(v);
        note->font = Font::systemFont(17);
    }
};

struct EditingKeysTest : ::testing::Test {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    std::shared_ptr<Form> form = std::make_shared<Form>();
    std::shared_ptr<NavigationController> nav = NavigationController::withRootViewController(root);
    ui::testing::Driver driver;
    void SetUp() override {
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        nav->pushViewController(form, false);
        driver.settle();
    }
    // The text with the selection marked: "[" and "]" around it, "|" for the caret.
    static std::string marked(const KeyInput& input) {
        const TextRange r = input.selectedRange();
        const std::u16string units = base::text::toUtf16(input.text());
        std::u16string out = units.substr(0, r.location);
        if (r.length == 0) {
            out += u"|";
        } else {
            out += u"[" + units.substr(r.location, r.length) + u"]";
        }
        out += units.substr(r.end());
        return base::text::fromUtf16(out);
    }
};

}  // namespace

TEST_F(EditingKeysTest, ArrowsHomeEndAndTheDeleteKeysStepOverWholeCharacters) {
    ASSERT_TRUE(driver.tap(form->name));
    // A family joined by zero-width joiners and a flag are one character each.
    driver.typeText("a👨‍👩‍👧🇨🇳b");
    TextField& name = *form->name;
    EXPECT_EQ(marked(name), "a👨‍👩‍👧🇨🇳b|");
    struct Step {
        Key key;
        unsigned modifiers;
        const char* after;
    };
    const Step steps[] = {
        {Key::Left, 0, "a👨‍👩‍👧🇨🇳|b"},
        {Key::Left, 0, "a👨‍👩‍👧|🇨🇳b"},
        {Key::Left, 0, "a|👨‍👩‍👧🇨🇳b"},
        {Key::Delete, 0, "a|🇨🇳b"},
        {Key::Right, 0, "a🇨🇳|b"},
        {Key::Backspace, 0, "a|b"},
        {Key::Home, 0, "|ab"},
        {Key::Left, 0, "|ab"},
        {Key::End, 0, "ab|"},
        {Key::Right, 0, "ab|"},
        {Key::Delete, 0, "ab|"},
        {Key::Up, 0, "|ab"},  // one line: up is its start, down its end
        {Key::Down, 0, "ab|"},
    };
    for (const auto& step : steps) {
        driver.pressKey(step.key, step.modifiers);
        EXPECT_EQ(marked(name), step.after) << "after key " << int(step.key);
    }
    // Typing goes where the caret is.
    driver.pressKey(Key::Left);
    driver.typeText("中");
    EXPECT_EQ(marked(name), "a中|b");
}

TEST_F(EditingKeysTest, ShiftGrowsTheSelectionFromWhereItStartedAndAnArrowCollapsesIt) {
    ASSERT_TRUE(driver.tap(form->name));
    driver.typeText("abcdef");
    TextField& name = *form->name;
    struct Step {
        Key key;
        unsigned modifiers;
        const char* after;
    };
    const Step steps[] = {
        {Key::Left, 0, "abcde|f"},         {Key::Left, KeyShift, "abcd[e]f"},
        {Key::Left, KeyShift, "abc[de]f"}, {Key::Right, KeyShift, "abcd[e]f"},  // the moving end comes back
        {Key::Right, KeyShift, "abcde|f"}, {Key::Right, KeyShift, "abcde[f]"},  // and passes the anchor
        {Key::Home, KeyShift, "[abcde]f"}, {Key::Right, 0, "abcde|f"},  // an arrow collapses to its side
        {Key::Home, KeyShift, "[abcde]f"}, {Key::Left, 0, "|abcdef"},
        {Key::End, KeyShift, "[abcdef]"},
    };
    for (const auto& step : steps) {
        driver.pressKey(step.key, step.modifiers);
        EXPECT_EQ(marked(name), step.after) << "after key " << int(step.key);
    }
    // Typing replaces the selection, Backspace deletes it.
    driver.pressKey(Key::SelectAll);
    driver.typeText("x");
    EXPECT_EQ(marked(name), "x|");
    driver.pressKey(Key::Home, KeyShift);
    driver.pressKey(Key::Backspace);
    EXPECT_EQ(marked(name), "|");
}

TEST_F(EditingKeysTest, UpDownHomeAndEndFollowTheLinesOfATextView) {
    ASSERT_TRUE(driver.tap(form->note));
    driver.typeText("第一行文字\n第二行\n第三行文字");
    TextView& note = *form->note;
    struct Step {
        Key key;
        unsigned modifiers;
        const char* after;
    };
    const Step steps[] = {
        {Key::Home, 0, "第一行文字\n第二行\n|第三行文字"},
        {Key::End, 0, "第一行文字\n第二行\n第三行文字|"},
        {Key::Up, 0, "第一行文字\n第二行|\n第三行文字"},  // the shorter line's end
        {Key::Up, 0, "第一行|文字\n第二行\n第三行文字"},
        {Key::Up, 0, "|第一行文字\n第二行\n第三行文字"},  // above the first line: the start
        {Key::Down, KeyShift, "[第一行文字\n]第二行\n第三行文字"},
        {Key::End, KeyControl, "第一行文字\n第二行\n第三行文字|"},
        {Key::Home, KeyControl | KeyShift, "[第一行文字\n第二行\n第三行文字]"},
        {Key::Down, 0, "第一行文字\n第二行\n第三行文字|"},
    };
    for (const auto& step : steps) {
        driver.pressKey(step.key, step.modifiers);
        EXPECT_EQ(marked(note), step.after) << "after key " << int(step.key);
    }
    // Return breaks the line where the caret is.
    driver.pressKey(Key::Up);
    driver.pressKey(Key::Return);
    EXPECT_EQ(note.text(), "第一行文字\n第二行\n\n第三行文字");
}

TEST_F(EditingKeysTest, CopyCutAndPasteGoThroughThePasteboardAndASecureFieldKeepsItsText) {
    auto& pasteboard = Pasteboard::generalPasteboard();
    ASSERT_TRUE(driver.tap(form->name));
    driver.typeText("珠宝销售");
    EXPECT_FALSE(driver.pressKey(Key::Copy));  // nothing selected
    driver.pressKey(Key::Left, KeyShift);
    driver.pressKey(Key::Left, KeyShift);
    EXPECT_TRUE(driver.pressKey(Key::Copy));
    EXPECT_EQ(pasteboard.string(), "销售");
    EXPECT_TRUE(driver.pressKey(Key::Cut));
    EXPECT_EQ(marked(*form->name), "珠宝|");
    driver.pressKey(Key::Home);
    EXPECT_TRUE(driver.pressKey(Key::Paste));
    EXPECT_EQ(marked(*form->name), "销售|珠宝");

    // One line takes pasted lines side by side; a text view keeps them.
    pasteboard.setString("两行\n文字");
    ASSERT_TRUE(driver.tap(form->phone));
    driver.pressKey(Key::Paste);
    EXPECT_EQ(form->phone->text(), "两行 文字");
    ASSERT_TRUE(driver.tap(form->note));
    driver.pressKey(Key::Paste);
    EXPECT_EQ(form->note->text(), "两行\n文字");

    form->code->secureTextEntry = true;
    ASSERT_TRUE(driver.tap(form->code));
    driver.typeText("demo123");
    driver.pressKey(Key::SelectAll);
    EXPECT_FALSE(driver.pressKey(Key::Copy));
    EXPECT_FALSE(driver.pressKey(Key::Cut));
    EXPECT_EQ(form->code->text(), "demo123");
    EXPECT_EQ(pasteboard.string(), "两行\n文字");

    // In the window the pasteboard is the desktop's clipboard.
    std::optional<std::string> clipboard = "外面复制的";
    pasteboard.connectSystemClipboard([&] { return clipboard; },
                                      [&](const std::string& text) { clipboard = text; });
    driver.pressKey(Key::Paste);
    EXPECT_EQ(form->code->text(), "外面复制的");
    ASSERT_TRUE(driver.tap(form->name));
    driver.pressKey(Key::SelectAll);
    driver.pressKey(Key::Copy);
    EXPECT_EQ(clipboard, "销售珠宝");
    pasteboard.connectSystemClipboard(nullptr, nullptr);
    EXPECT_EQ(pasteboard.string(), "两行\n文字");
}

TEST_F(EditingKeysTest, ADelegateThatRefusesKeepsTextAndCaret) {
    struct Refusing : TextFieldDelegate {
        bool shouldChangeCharactersInRange(TextField&, TextRange, const std::string&) override {
            return false;
        }
    };
    auto refusing = std::make_shared<Refusing>();
    form->name->setText("固定");
    form->name->setDelegate(refusing);
    ASSERT_TRUE(driver.tap(form->name));
    driver.pressKey(Key::Left);
    for (Key key : {Key::Delete, Key::Backspace, Key::Paste}) driver.pressKey(key);
    EXPECT_EQ(marked(*form->name), "固|定");
}

TEST_F(EditingKeysTest, TabGoesThroughTheFieldsInReadingOrderAndEscapeGoesBack) {
    struct Step {
        unsigned modifiers;
        std::shared_ptr<View> focused;
    };
    const Step steps[] = {
        {0, form->name}, {0, form->phone},       {0, form->note},        {0, form->code},
        {0, form->name}, {KeyShift, form->code}, {KeyShift, form->note},
    };
    for (const auto& step : steps) {
        EXPECT_TRUE(driver.pressKey(Key::Tab, step.modifiers));
        EXPECT_TRUE(step.focused->isFirstResponder()) << step.focused->frame().y();
    }
    // A field that takes no touches is passed by.
    form->phone->setEnabled(false);
    form->name->becomeFirstResponder();
    driver.pressKey(Key::Tab);
    EXPECT_TRUE(form->note->isFirstResponder());

    // While an alert is up it answers first: Escape leaves the screen as it is, and Tab stays
    // out of the fields beneath it.
    auto alert = AlertView::make("提示", "", {}, "取消");
    alert->show();
    EXPECT_FALSE(driver.pressKey(Key::Escape));
    EXPECT_FALSE(driver.pressKey(Key::Tab));
    EXPECT_FALSE(driver.pressKey(Key::Tab, KeyShift));
    EXPECT_TRUE(form->note->isFirstResponder());
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    alert->dismissWithClickedButtonIndex(0, false);
    driver.settle();

    EXPECT_TRUE(driver.pressKey(Key::Escape));
    driver.settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_FALSE(window->isKeyboardVisible());
    // The root screen has no back.
    EXPECT_FALSE(driver.pressKey(Key::Escape));
    // Nothing to edit: the editing keys do nothing.
    EXPECT_FALSE(driver.pressKey(Key::Left));
}

TEST_F(EditingKeysTest, TheCaretShowsAtOnceInAnInputTabBringsTheFocusTo) {
    form->note->setText("面试时间");
    form->phone->becomeFirstResponder();
    // Long enough after the text was set that its phases would have the caret off now.
    base::Clock::advance(0.7);
    ASSERT_TRUE(driver.pressKey(Key::Tab));
    ASSERT_TRUE(form->note->isFirstResponder());
    EXPECT_TRUE(form->note->caretShownAt(base::Clock::uptime()));
    base::Clock::advance(0.7);
    driver.pressKey(Key::Tab);
    ASSERT_TRUE(form->code->isFirstResponder());
    EXPECT_TRUE(form->code->caretShownAt(base::Clock::uptime()));
}

TEST_F(EditingKeysTest, EscapeTapsNothingThatStandsOverTheBackButton) {
    // A viewer over the whole window: a tap anywhere on it closes it.
    auto viewer = std::make_shared<Button>(window->bounds());
    int taps = 0;
    viewer->addTarget(this, ControlEventTouchUpInside, [&](Control&) { ++taps; });
    window->addSubview(viewer);
    EXPECT_FALSE(driver.pressKey(Key::Escape));
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    // Closed, the back button is reached again.
    viewer->removeFromSuperview();
    EXPECT_TRUE(driver.pressKey(Key::Escape));
    driver.settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(EditingKeysTest, TabTakesOnlyFieldsATapWouldReachAndBringsThemAboveTheKeyboard) {
    // A time field only its chooser fills (a button lies over it), one under a dimming cover, a
    // list reaching under the keyboard with a note in its covered part and a code beyond its
    // bottom, and a place under the keyboard with no list around it.
    struct Invite : ViewController {
        std::shared_ptr<TextField> contact = std::make_shared<TextField>(Rect::make(20, 100, 335, 40));
        std::shared_ptr<TextField> time = std::make_shared<TextField>(Rect::make(20, 160, 335, 40));
        std::shared_ptr<Button> timeChooser = std::make_shared<Button>(Rect::make(20, 160, 335, 40));
        std::shared_ptr<TextField> dimmed = std::make_shared<TextField>(Rect::make(20, 220, 335, 40));
        std::shared_ptr<View> cover = std::make_shared<View>(Rect::make(0, 210, 375, 60));
        std::shared_ptr<ScrollView> list = std::make_shared<ScrollView>(Rect::make(0, 280, 375, 150));
        std::shared_ptr<TextField> note = std::make_shared<TextField>(Rect::make(20, 110, 335, 40));
        std::shared_ptr<TextField> code = std::make_shared<TextField>(Rect::make(20, 400, 335, 40));
        std::shared_ptr<TextField> place = std::make_shared<TextField>(Rect::make(20, 500, 335, 40));
        void viewDidLoad() override {
            list->setContentSize({375, 600});
            list->addSubview(note);
            list->addSubview(code);
            for (auto v :
                 std::vector<std::shared_ptr<View>>{contact, time, timeChooser, dimmed, cover, list, place})
                view()->addSubview(v);
        }
    };
    auto invite = std::make_shared<Invite>();
    nav->pushViewController(invite, false);
    driver.settle();
    ASSERT_TRUE(driver.tap(invite->contact));
    const double keyboardTop = window->shownKeyboardFrame().minY();
    ASSERT_GT(invite->note->shownRectInWindow().maxY(), keyboardTop);
    ASSERT_LT(invite->place->shownRectInWindow().minY(), window->bounds().height());
    struct Step {
        unsigned modifiers;
        std::shared_ptr<View> focused;
    };
    // The note's list brings it above the keyboard; the place has none and is passed by, as are
    // the covered fields and the code out of sight.
    const Step steps[] = {{0, invite->note},
                          {0, invite->contact},
                          {KeyShift, invite->note},
                          {KeyShift, invite->contact},
                          {KeyShift, invite->note}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.focused->frame().y());
        EXPECT_TRUE(driver.pressKey(Key::Tab, step.modifiers));
        EXPECT_TRUE(step.focused->isFirstResponder());
        EXPECT_TRUE(window->isKeyboardVisible());
        EXPECT_LE(step.focused->shownRectInWindow().maxY(), keyboardTop);
        EXPECT_TRUE(Application::shared().tapWouldLandIn(*step.focused, true));
    }
    EXPECT_GT(invite->list->contentOffset().y, 0);
    // Typing after Tab goes where the focus is, never into the covered field.
    driver.typeText("13800000000");
    EXPECT_EQ(invite->note->text(), "13800000000");
    EXPECT_EQ(invite->time->text(), "");

    // Without the cover the dimmed field is in the order again.
    invite->cover->removeFromSuperview();
    invite->contact->becomeFirstResponder();
    driver.pressKey(Key::Tab);
    EXPECT_TRUE(invite->dimmed->isFirstResponder());

    // With the keyboard down, Tab from nowhere takes the first field in reach; where only the
    // place is left, it is passed by once the keyboard is up and the focus goes back to none.
    window->endEditing(true);
    ASSERT_FALSE(window->isKeyboardVisible());
    EXPECT_TRUE(driver.pressKey(Key::Tab));
    EXPECT_TRUE(invite->contact->isFirstResponder());
    for (auto v : std::vector<std::shared_ptr<View>>{invite->contact, invite->dimmed, invite->list})
        v->setHidden(true);
    window->endEditing(true);
    EXPECT_FALSE(driver.pressKey(Key::Tab));
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_FALSE(window->isKeyboardVisible());
}

// An alert has no fields: while one is up the keys reach nothing, neither the field under it.
TEST_F(EditingKeysTest, WhileAnAlertOrASheetIsUpTextAndEditingKeysReachNothing) {
    // Each shown, then closed with its cancel button. The alert window's alert and sheet show
    // over the keyboard; a presented controller takes the field's editing until it goes.
    std::shared_ptr<AlertController> controller;
    const auto present = [&](AlertControllerStyle style) {
        controller = AlertController::alertControllerWithTitle("提示", "确定要离开吗？", style);
        controller->addAction(AlertAction::actionWithTitle("取消", AlertActionStyle::Cancel));
        form->presentViewController(controller, false);
    };
    struct Alert {
        const char* name;
        std::function<void()> show;
        bool keepsEditing;
    };
    const Alert alerts[] = {
        {"alert view", [] { AlertView::make("提示", "确定要离开吗？", {}, "取消")->show(); }, true},
        {"action sheet",
         [] {
             ActionSheet::make("", {}, "取消", std::nullopt, {"拍照", "从相册选择"})->showInView(nullptr);
         },
         true},
        {"alert controller", [&] { present(AlertControllerStyle::Alert); }, false},
        {"sheet controller", [&] { present(AlertControllerStyle::ActionSheet); }, false},
    };
    Pasteboard::generalPasteboard().setString("粘贴的");
    ASSERT_TRUE(driver.tap(form->note));
    driver.typeText("第一行");
    for (const auto& alert : alerts) {
        SCOPED_TRACE(alert.name);
        form->note->setSelectedRange({1, 1});
        alert.show();
        driver.settle();
        ASSERT_NE(driver.topmostAlertView(), nullptr);
        EXPECT_FALSE(driver.typeText("x"));
        EXPECT_FALSE(Application::shared().sendText("\n"));
        for (Key key : {Key::Backspace, Key::Delete, Key::Return, Key::Paste, Key::Cut, Key::SelectAll,
                        Key::Left, Key::Tab, Key::Escape})
            EXPECT_FALSE(driver.pressKey(key)) << int(key);
        EXPECT_EQ(marked(*form->note), "第[一]行");
        EXPECT_EQ(form->note->isFirstResponder(), alert.keepsEditing);
        EXPECT_EQ(nav->viewControllers().size(), 2u);
        ASSERT_TRUE(driver.pressAlertButton("取消"));
        driver.settle();
        ASSERT_EQ(driver.topmostAlertView(), nullptr);
        // The alert gone, the field edits again where it was, and the keys reach it.
        EXPECT_TRUE(form->note->isFirstResponder());
        EXPECT_TRUE(driver.pressKey(Key::Right));
        EXPECT_EQ(marked(*form->note), "第一|行");
    }
    EXPECT_EQ(form->note->text(), "第一行");
}

TEST_F(EditingKeysTest, ATapWhileEditingPutsTheCaretWhereItLands) {
    form->name->setText("abcdefgh");
    ASSERT_TRUE(driver.tap(form->name));
    EXPECT_EQ(marked(*form->name), "abcdefgh|");  // editing begins at the end
    const Rect caret = form->name->caretRectForPosition(3);
    const Point at = form->name->convertPointToView({caret.midX() + 1, caret.midY()}, nullptr);
    ASSERT_TRUE(driver.tapAt(at));
    EXPECT_EQ(marked(*form->name), "abc|defgh");

    form->note->setText("第一行\n第二行");
    ASSERT_TRUE(driver.tap(form->note));
    const Rect second = form->note->caretRectForPosition(5);
    ASSERT_TRUE(driver.tapAt(form->note->convertPointToView({second.midX() - 1, second.midY()}, nullptr)));
    EXPECT_EQ(marked(*form->note), "第一行\n第|二行");
    // Below the text: its end.
    ASSERT_TRUE(driver.tapAt(form->note->convertPointToView({10, 110}, nullptr)));
    EXPECT_EQ(marked(*form->note), "第一行\n第二行|");
}
