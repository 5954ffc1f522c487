// A text view taller in text than on screen, as a person meets it in a form (a self-introduction,
// a job's duties): what is typed shows, the keys and Tab bring the caret's line into sight, and
// the wheel and a drag scroll the text before the form around it. Everything goes through the
// window's input path (taps, keys, the wheel, drags).
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;
using ui::testing::Key;
using ui::testing::KeyControl;
using ui::testing::KeyShift;

namespace {

// A form taller than the window, with two text views of five lines' height in it.
struct TextViewScrollingTest : ::testing::Test {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<ScrollView> form = std::make_shared<ScrollView>(Rect::make(0, 0, 375, 667));
    std::shared_ptr<TextView> duties = std::make_shared<TextView>(Rect::make(20, 80, 335, 120));
    std::shared_ptr<TextView> introduction = std::make_shared<TextView>(Rect::make(20, 240, 335, 120));
    ui::testing::Driver driver;

    void SetUp() override {
        form->setContentSize({375, 1600});
        for (const auto& view : {duties, introduction}) {
            view->font = Font::systemFont(15);
            form->addSubview(view);
        }
        window->addSubview(form);
        window->makeKeyAndVisible();
    }

    // Whether the line of the caret (of the end that moved last) shows whole in the view.
    static bool caretLineShows(const TextView& view, size_t position) {
        const Rect caret = view.caretRectForPosition(position);
        const Rect shown = view.bounds();
        return caret.minY() >= shown.minY() - 1e-6 && caret.maxY() <= shown.maxY() + 1e-6;
    }
    static bool caretLineShows(const TextView& view) { return caretLineShows(view, view.selectedRange().end()); }

    // The middle of what the view shows, in the window.
    static Point centreOf(const View& view) {
        const Rect shown = view.bounds();
        return view.convertPointToView({shown.midX(), shown.midY()}, nullptr);
    }

    static std::string lines(int count) {
        std::string text;
        for (int i = 1; i <= count; ++i) text += (i > 1 ? "\n第" : "第") + std::to_string(i) + "条：负责珠宝设计";
        return text;
    }
};

}  // namespace

TEST_F(TextViewScrollingTest, TypingPastingAndTheKeysKeepTheCaretsLineInSight) {
    ASSERT_TRUE(driver.tap(duties));
    // Eight typed lines in a view of five: each line being typed shows.
    for (int line = 1; line <= 8; ++line) {
        SCOPED_TRACE(line);
        if (line > 1) driver.pressKey(Key::Return);
        driver.typeText("第" + std::to_string(line) + "条");
        EXPECT_TRUE(caretLineShows(*duties));
    }
    EXPECT_GT(duties->contentOffset().y, 0);

    // A long paste, then a letter typed at its end: the end shows.
    std::string pasted;
    while (utf16Count(pasted) < 3000) pasted += "熟悉黄金、铂金和钻石的镶嵌工艺，";
    Pasteboard::generalPasteboard().setString(pasted);
    ASSERT_TRUE(driver.pressKey(Key::Paste));
    EXPECT_TRUE(caretLineShows(*duties));
    driver.typeText("好");
    EXPECT_TRUE(caretLineShows(*duties));
    EXPECT_EQ(duties->contentOffset().y, duties->maxContentOffset().y);

    // To the start with the keys, then down line by line, and a selection grown upwards: the
    // end that moves shows.
    driver.pressKey(Key::Home, KeyControl);
    EXPECT_EQ(duties->selectedRange().location, 0u);
    EXPECT_TRUE(caretLineShows(*duties));
    EXPECT_EQ(duties->contentOffset().y, 0);
    for (int i = 0; i < 12; ++i) {
        driver.pressKey(Key::Down);
        EXPECT_TRUE(caretLineShows(*duties));
    }
    EXPECT_GT(duties->contentOffset().y, 0);
    driver.pressKey(Key::End, KeyControl);
    for (int i = 0; i < 12; ++i) {
        driver.pressKey(Key::Up, KeyShift);
        EXPECT_TRUE(caretLineShows(*duties, duties->selectedRange().location));
    }

    // Deleting all of it brings the text back to its start.
    driver.pressKey(Key::SelectAll);
    driver.pressKey(Key::Backspace);
    EXPECT_EQ(duties->contentOffset().y, 0);
}

TEST_F(TextViewScrollingTest, TabBringsTheCaretOfTheNextTextIntoSightATapLeavesTheTextWhereItWas) {
    // A restored draft, its caret at its end, below what the view shows.
    introduction->setText(lines(20));
    ASSERT_FALSE(caretLineShows(*introduction));
    ASSERT_TRUE(driver.tap(duties));
    ASSERT_TRUE(driver.pressKey(Key::Tab));
    ASSERT_EQ(window->firstResponder(), introduction.get());
    EXPECT_TRUE(caretLineShows(*introduction));

    // A tap begins the editing where the person looked: the text does not jump to the caret.
    driver.pressKey(Key::Home, KeyControl);
    ASSERT_TRUE(driver.tap(duties));
    introduction->setText(lines(20));
    ASSERT_TRUE(driver.tap(introduction));
    EXPECT_EQ(introduction->contentOffset().y, 0);
    // The letter typed at the caret shows.
    driver.typeText("。");
    EXPECT_TRUE(caretLineShows(*introduction));
}

TEST_F(TextViewScrollingTest, TheWheelAndADragScrollTheTextThenTheWheelTheFormAroundIt) {
    introduction->setText(lines(12));
    const Point over = centreOf(*introduction);
    const double end = introduction->maxContentOffset().y;
    ASSERT_GT(end, 2 * Window::kWheelPoints);

    // A notch towards the person scrolls the text under the pointer, not the form.
    ASSERT_TRUE(driver.turnWheel(over, -1));
    EXPECT_EQ(introduction->contentOffset().y, Window::kWheelPoints);
    EXPECT_EQ(form->contentOffset().y, 0);
    // Up to the text's end, then the form scrolls.
    while (introduction->contentOffset().y < end) ASSERT_TRUE(driver.turnWheel(over, -1));
    EXPECT_EQ(introduction->contentOffset().y, end);
    EXPECT_EQ(form->contentOffset().y, 0);
    ASSERT_TRUE(driver.turnWheel(over, -1));
    EXPECT_EQ(introduction->contentOffset().y, end);
    EXPECT_EQ(form->contentOffset().y, Window::kWheelPoints);

    // Away from the person the text comes back first.
    const Point moved = centreOf(*introduction);
    ASSERT_TRUE(driver.turnWheel(moved, 1));
    EXPECT_EQ(introduction->contentOffset().y, end - Window::kWheelPoints);
    EXPECT_EQ(form->contentOffset().y, Window::kWheelPoints);

    // A drag in the text scrolls the text.
    introduction->setContentOffset({0, 0});
    ASSERT_TRUE(driver.scroll(introduction, 50));
    EXPECT_NEAR(introduction->contentOffset().y, 50, 1);
    EXPECT_EQ(form->contentOffset().y, Window::kWheelPoints);

    // A text that fits its view leaves the wheel and the drag to the form.
    const Point overDuties = centreOf(*duties);
    ASSERT_TRUE(driver.turnWheel(overDuties, -1));
    EXPECT_EQ(duties->contentOffset().y, 0);
    EXPECT_EQ(form->contentOffset().y, 2 * Window::kWheelPoints);
}
