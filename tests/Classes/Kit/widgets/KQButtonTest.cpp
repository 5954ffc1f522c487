/*
 * Sends a touch through a window to a KQButton and also sets its states by hand, to show that the
 * highlighted state stays off while taps and selection still work.
 */
#include "Classes/Kit/widgets/KQButton.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

TEST(KQButtonTest, AFingerOnTheButtonShowsNoHighlightAndTheTapStillActs) {
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    auto button = std::make_shared<KQButton>(ui::Rect::make(10, 10, 100, 40));
    window->addSubview(button);
    button->setTitle("在招职位");
    int taps = 0;
    button->addTarget(this, ui::ControlEventTouchUpInside, [&](ui::Control&) { ++taps; });

    window->touchBegan(1, {50, 30});
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(button->state(), unsigned(ui::ControlStateNormal));
    window->touchEnded(1, {50, 30});
    EXPECT_EQ(taps, 1);

    // Highlighting by hand is dropped too: state() equals the selected bit alone, not selected and
    // highlighted combined.
    button->setSelected(true);
    button->setHighlighted(true);
    EXPECT_EQ(button->state(), unsigned(ui::ControlStateSelected));
}

}  // namespace
