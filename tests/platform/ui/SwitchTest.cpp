/*
 * Drives a switch with raw window touches and checks which changes reach its value-changed target:
 * taps do, while setOn, a touch dragged away and a disabled switch add nothing.
 */
#include <gtest/gtest.h>

#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"

using namespace ui;

TEST(Switch, ATapFlipsItAndSendsValueChangedButCodeDoesNot) {
    auto window = std::make_shared<Window>();
    auto toggle = std::make_shared<Switch>(Rect::make(100, 100, 10, 10));
    window->addSubview(toggle);
    EXPECT_EQ(toggle->frame(), Rect::make(100, 100, 51, 31));  // its own size
    std::vector<bool> seen;
    toggle->addTarget(nullptr, ControlEventValueChanged,
                      [&](Control& c) { seen.push_back(static_cast<Switch&>(c).isOn()); });
    // The switch spans x 100 to 151 and y 100 to 131, so (120, 110) hits it; the requested width
    // of 10 would end at 110 and miss.
    window->touchBegan(1, {120, 110});
    window->touchEnded(1, {120, 110});
    window->touchBegan(1, {120, 110});
    window->touchEnded(1, {120, 110});
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    toggle->setOn(true, true);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(seen.size(), 2u);
    // A touch that leaves far away before lifting flips nothing.
    window->touchBegan(1, {120, 110});
    window->touchMoved(1, {120, 400});
    window->touchEnded(1, {120, 400});
    EXPECT_EQ(seen.size(), 2u);
    toggle->setEnabled(false);
    window->touchBegan(1, {120, 110});
    window->touchEnded(1, {120, 110});
    EXPECT_EQ(seen.size(), 2u);
}
