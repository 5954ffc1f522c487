// What the phone draws over a window while a text is edited, as the window and the pictures
// show it: the caret (or the selection) in the tint colour, and the keyboard's panel.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/Clock.h"
#include "platform/ui/Image.h"
#include "platform/ui/Render.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;

namespace {

bool nearColor(const Color& a, const Color& b) {
    return std::abs(a.red - b.red) < 0.04 && std::abs(a.green - b.green) < 0.04 &&
           std::abs(a.blue - b.blue) < 0.04;
}

struct CaretAndKeyboardTest : ::testing::Test {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect::make(20, 100, 335, 40));
    ui::testing::Driver driver;
    const Color tint = Color::rgb(0, 122 / 255.0, 1);
    void SetUp() override {
        window->setBackgroundColor(Color::white());
        window->addSubview(field);
        window->makeKeyAndVisible();
        field->setText("珠宝");
    }
    Color pixel(const Image& image, Point at) { return image.pixelColor(int(at.x), int(at.y)); }
    // The caret's middle, in window points.
    Point caretMiddle() {
        const Rect caret =
            field->convertRectToView(field->caretRectForPosition(field->selectedRange().location), nullptr);
        return {caret.midX(), caret.midY()};
    }
};

}  // namespace

TEST_F(CaretAndKeyboardTest, TheCaretStandsAtTheInsertionPointInTheTintColour) {
    ASSERT_TRUE(driver.tap(field));
    const Point atEnd = caretMiddle();
    auto image = renderToImage(*window, 1);
    ASSERT_TRUE(image);
    EXPECT_TRUE(nearColor(pixel(*image, atEnd), tint));
    EXPECT_FALSE(nearColor(pixel(*image, {atEnd.x + 4, atEnd.y}), tint));

    // Moved between the two characters, it is drawn there and no longer after them.
    driver.pressKey(ui::testing::Key::Left);
    const Point between = caretMiddle();
    EXPECT_LT(between.x, atEnd.x - 8);
    image = renderToImage(*window, 1);
    EXPECT_TRUE(nearColor(pixel(*image, between), tint));
    EXPECT_FALSE(nearColor(pixel(*image, atEnd), tint));

    // A selection is highlighted instead, in a pale tint, without a caret.
    driver.pressKey(ui::testing::Key::SelectAll);
    image = renderToImage(*window, 1);
    const Rect selected = field->convertRectToView(field->selectionRectsForRange({0, 2})[0], nullptr);
    const Color highlight = pixel(*image, {selected.x() + 1, selected.maxY() - 1});
    EXPECT_GT(highlight.blue, highlight.red + 0.1);
    EXPECT_FALSE(nearColor(pixel(*image, between), tint));

    // Not editing: no caret.
    field->resignFirstResponder();
    image = renderToImage(*window, 1);
    EXPECT_FALSE(nearColor(pixel(*image, atEnd), tint));
}

TEST_F(CaretAndKeyboardTest, TheCaretBlinksOnTheClockInTheWindowAndPicturesAlwaysShowIt) {
    ASSERT_TRUE(driver.tap(field));
    const Point caret = caretMiddle();
    auto shown = [&](CaretBlink blink) {
        return nearColor(pixel(*renderToImage(*window, 1, blink), caret), tint);
    };
    struct Moment {
        double advance;
        bool inWindow;
    };
    // Steady for half a second after it moved, then off and on every half second.
    const Moment moments[] = {{0.1, true}, {0.5, false}, {0.5, true}, {0.5, false}};
    for (const auto& moment : moments) {
        base::Clock::advance(moment.advance);
        SCOPED_TRACE(base::Clock::uptime());
        EXPECT_EQ(shown(CaretBlink::OnTheClock), moment.inWindow);
        EXPECT_TRUE(shown(CaretBlink::Steady));
    }
    // A keystroke shows it again at once.
    driver.typeText("店");
    EXPECT_TRUE(nearColor(pixel(*renderToImage(*window, 1, CaretBlink::OnTheClock), caretMiddle()), tint));
}

TEST_F(CaretAndKeyboardTest, TheKeyboardIsAPanelWhereTheScreensBelieveItIs) {
    const Color keyboard = Window::keyboardColor();
    const double top = window->bounds().height() - Window::kKeyboardHeight;
    auto drawn = [&](double y) { return nearColor(pixel(*renderToImage(*window, 1), {187, y}), keyboard); };
    EXPECT_FALSE(drawn(top + 10));

    ASSERT_TRUE(driver.tap(field));
    EXPECT_EQ(window->shownKeyboardFrame(), window->keyboardFrame());
    EXPECT_TRUE(drawn(top + 1));
    EXPECT_TRUE(drawn(window->bounds().height() - 1));
    EXPECT_FALSE(drawn(top - 1));

    // A taller keyboard (another input method), as the notifications tell the screens.
    const Rect taller = Rect::make(0, top - 42, window->bounds().width(), Window::kKeyboardHeight + 42);
    driver.injectKeyboardFrame(window->keyboardFrame(), taller);
    EXPECT_EQ(window->shownKeyboardFrame(), taller);
    EXPECT_TRUE(drawn(top - 40));

    field->resignFirstResponder();
    EXPECT_TRUE(window->shownKeyboardFrame().isEmpty());
    EXPECT_FALSE(drawn(top + 10));
}
