// What the desktop's clipboard brings into a text input is outside input: its length and its
// bytes are whatever another program put there. A paste is bounded and cleaned, and a tap in a
// long text costs one hit test of its layout, not one question per character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Text.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextLayoutTesting.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;
using ui::testing::Key;

namespace {

struct PastedTextTest : ::testing::Test {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect::make(20, 100, 335, 40));
    std::shared_ptr<TextView> note = std::make_shared<TextView>(Rect::make(20, 160, 335, 200));
    ui::testing::Driver driver;
    void SetUp() override {
        window->addSubview(field);
        window->addSubview(note);
        window->makeKeyAndVisible();
    }
    // The inputs of the window, each with the view a tap focuses.
    std::vector<std::pair<std::shared_ptr<View>, KeyInput*>> inputs() {
        return {{field, field.get()}, {note, note.get()}};
    }
    // A text of about `bytes` bytes, Chinese and Latin words with spaces, as a pasted job post.
    static std::string longText(size_t bytes) {
        std::string text;
        while (text.size() < bytes) text += "招聘珠宝设计师 jewellery designer wanted ";
        return text;
    }
};

}  // namespace

TEST_F(PastedTextTest, ATapInAFullInputCostsOneHitTestOfTheLayout) {
    // More than an input holds: each keeps what fits of its start.
    const std::string text = longText(100 * 1024);
    field->setText(text);
    note->setText(text);
    for (auto [view, input] : inputs()) {
        SCOPED_TRACE(input->isMultiLine() ? "text view" : "field");
        EXPECT_EQ(input->text(), base::text::utf8Prefix(text, KeyInput::kMaxTextBytes));
        const size_t length = utf16Count(input->text());
        ASSERT_TRUE(driver.tap(view));
        // Where a caret before a character not far from the part shown stands.
        const size_t target = input->isMultiLine() ? 30 : length - 5;
        const Rect caret = input->caretRectForPosition(target);
        const Point at = view->convertPointToView({caret.midX() + 1, caret.midY()}, nullptr);

        const auto before = TextLayout::queriesMade();
        ASSERT_TRUE(driver.tapAt(at));
        const auto after = TextLayout::queriesMade();
        EXPECT_EQ(input->selectedRange().location, target);
        EXPECT_EQ(after.hitTests - before.hitTests, 1u);
        // The field finds where its slid text starts from where the caret was.
        EXPECT_LE(after.caretRects - before.caretRects, 1u);
    }
}

TEST_F(PastedTextTest, APasteBringsWhatFitsInTheInputAndNoBrokenCharacter) {
    // A megabyte of three-byte characters: the bound of bytes falls inside one of them.
    std::string megabyte;
    while (megabyte.size() < 1024 * 1024) megabyte += "珠";
    const std::string characters = megabyte.substr(0, KeyInput::kMaxTextBytes / 3 * 3);
    // 64 KB of short lines: within the bytes, far past the lines.
    std::string shortLines, joined, firstLines;
    while (shortLines.size() < KeyInput::kMaxTextBytes) shortLines += "a\n", joined += "a ";
    for (size_t i = 0; i < KeyInput::kMaxTextLines; ++i) firstLines += i ? "\na" : "a";
    const struct {
        const char* what;
        std::string pasted;
        std::string fieldTakes, textViewTakes;
        // What a second paste adds to the full input: nothing, or in a text view the first line
        // of the lines, joined to its last.
        std::string secondAddsInTextView;
    } cases[] = {
        {"a megabyte of Chinese", megabyte, characters, characters, ""},
        {"64 KB of short lines", shortLines, joined, firstLines, "a"},
    };
    for (const auto& c : cases) {
        for (auto [view, input] : inputs()) {
            const bool multiLine = input->isMultiLine();
            SCOPED_TRACE(std::string(c.what) + (multiLine ? " in the text view" : " in the field"));
            Pasteboard::generalPasteboard().setString(c.pasted);
            ASSERT_TRUE(driver.tap(view));
            driver.pressKey(Key::SelectAll);
            driver.pressKey(Key::Delete);
            ASSERT_TRUE(driver.pressKey(Key::Paste));
            const std::string& taken = multiLine ? c.textViewTakes : c.fieldTakes;
            EXPECT_EQ(input->text(), taken);
            EXPECT_EQ(input->selectedRange().location, utf16Count(taken));
            // The bound is the input's: a second paste brings only what still fits.
            driver.pressKey(Key::Paste);
            EXPECT_EQ(input->text(), taken + (multiLine ? c.secondAddsInTextView : ""));
        }
    }
}

TEST_F(PastedTextTest, BytesThatAreNoCharacterArePastedAsReplacementsAndTheCaretStaysOnACharacter) {
    const std::string x = "\xEF\xBF\xBD";  // U+FFFD
    const struct {
        const char* what;
        std::string pasted;
        std::string inserted;
    } cases[] = {
        {"a lone surrogate", "ab\xED\xA0\x80" + std::string("c"), "ab" + x + x + x + "c"},
        {"an overlong slash", "a\xC0\xAF" + std::string("bc"), "a" + x + x + "bc"},
        {"a character cut short", "ab\xE7\xBD" + std::string("c"), "ab" + x + x + "c"},
        {"stray continuation bytes", "\x80\x80" + std::string("abc"), x + x + "abc"},
    };
    for (const auto& c : cases) {
        for (auto [view, input] : inputs()) {
            SCOPED_TRACE(std::string(c.what) +
                         (input->isMultiLine() ? " in the text view" : " in the field"));
            Pasteboard::generalPasteboard().setString(c.pasted);
            ASSERT_TRUE(driver.tap(view));
            driver.pressKey(Key::SelectAll);
            ASSERT_TRUE(driver.pressKey(Key::Paste));
            EXPECT_EQ(input->text(), c.inserted);
            EXPECT_TRUE(base::text::isValidUtf8(input->text()));
            // The caret after the paste is at the text's end, where the layout's last
            // boundary is; stepping back over "c" and typing puts the letter just before it.
            const auto stops = caretStops(input->text());
            EXPECT_EQ(input->selectedRange().location, stops.back());
            EXPECT_EQ(stops.back(), utf16Count(input->text()));
            driver.pressKey(Key::Left);
            driver.typeText("z");
            EXPECT_EQ(input->text(), c.inserted.substr(0, c.inserted.size() - 1) + "zc");
        }
    }
}

namespace {

// What the inputs' delegates are asked to change, with a return key that sends: the text view's
// "\n" is answered no, as a chat's send does.
struct AskedDelegates : TextViewDelegate, TextFieldDelegate {
    std::vector<std::pair<TextRange, std::string>> asked;
    bool shouldChangeTextInRange(TextView&, TextRange range, const std::string& replacement) override {
        asked.emplace_back(range, replacement);
        return replacement != "\n";
    }
    bool shouldChangeCharactersInRange(TextField&, TextRange range, const std::string& replacement) override {
        asked.emplace_back(range, replacement);
        return true;
    }
};

}  // namespace

TEST_F(PastedTextTest, AtTheInputsLimitTheDelegateIsStillAskedAboutWhatWasTyped) {
    auto delegates = std::make_shared<AskedDelegates>();
    note->setDelegate(delegates);
    field->setDelegate(delegates);
    const std::string full = longText(2 * KeyInput::kMaxTextBytes);
    Pasteboard::generalPasteboard().setString(full);
    for (auto [view, input] : inputs()) {
        SCOPED_TRACE(input->isMultiLine() ? "text view" : "field");
        ASSERT_TRUE(driver.tap(view));
        ASSERT_TRUE(driver.pressKey(Key::Paste));
        const std::string held = input->text();
        ASSERT_EQ(held.size(), base::text::utf8Prefix(full, KeyInput::kMaxTextBytes).size());
        // A second paste brings nothing in, but the delegate is asked about all of it.
        delegates->asked.clear();
        driver.pressKey(Key::Paste);
        ASSERT_EQ(delegates->asked.size(), 1u);
        EXPECT_EQ(delegates->asked[0].second, base::text::validUtf8(full, KeyInput::kMaxTextBytes));
        EXPECT_EQ(input->text(), held);
        if (!input->isMultiLine()) continue;
        // The return key reaches the delegate, with the caret and with a selection; it answers no
        // and nothing changes.
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(selected ? "a selection" : "the caret");
            if (selected) driver.pressKey(Key::SelectAll);
            const TextRange range = input->selectedRange();
            delegates->asked.clear();
            driver.pressKey(Key::Return);
            ASSERT_EQ(delegates->asked.size(), 1u);
            EXPECT_EQ(delegates->asked[0], (std::pair<TextRange, std::string>{range, "\n"}));
            EXPECT_EQ(input->text(), held);
        }
    }
}

TEST_F(PastedTextTest, ATextViewThatOnlyShowsKeepsItsWholeTextAndCopiesAllOfIt) {
    const std::string text = longText(3 * KeyInput::kMaxTextBytes);
    std::string lines;
    for (int i = 0; i < 5000; ++i) lines += "第" + std::to_string(i) + "条\n";
    note->setEditable(false);
    for (const std::string& whole : {text, lines}) {
        SCOPED_TRACE(whole.substr(0, 12));
        note->setText(whole);
        EXPECT_EQ(note->text(), whole);
        note->setAttributedText(AttributedString(whole, {.font = Font::systemFont(15)}));
        EXPECT_EQ(note->text(), whole);
        note->selectAll();
        ASSERT_TRUE(note->copy());
        EXPECT_EQ(Pasteboard::generalPasteboard().string(), whole);
        // What it lays out is what a layout takes (the parts of a long paragraph each lay out
        // again the line the part before ended with), a piece at a time.
        ui::testing::resetLargestPangoText();
        const auto before = TextLayout::queriesMade();
        EXPECT_LE(note->contentSize().height, 1e7);
        EXPECT_LE(TextLayout::queriesMade().bytesLaidOut - before.bytesLaidOut, 2 * TextLayout::kMaxBytes);
        EXPECT_LE(ui::testing::largestPangoText(), TextLayout::kMaxPieceBytes);
    }
    // Made an input, it holds what an input holds.
    note->setEditable(true);
    EXPECT_EQ(note->text(), laidOutPart(lines));
    ASSERT_TRUE(note->attributedText().has_value());
    EXPECT_EQ(note->attributedText()->string(), note->text());
}
