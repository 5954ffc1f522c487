#pragma once

// The home tabs' shortcuts, tested alike for both roles: each shortcut, found on screen by its
// outlet name, shows its own icon over its title.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/testing/Driver.h"

namespace kqx::testing {

// Pairs of a shortcut's outlet and the name of its icon.
inline void expectShortcutIcons(const ui::testing::Driver& driver,
                                std::initializer_list<std::pair<const char*, const char*>> shortcuts) {
    for (const auto& [outlet, image] : shortcuts) {
        SCOPED_TRACE(outlet);
        auto button = std::dynamic_pointer_cast<ui::Button>(driver.findByAccessibilityLabel(outlet));
        ASSERT_NE(button, nullptr);
        ASSERT_NE(ui::Image::named(image), nullptr);
        EXPECT_EQ(button->imageForState(ui::ControlStateNormal), ui::Image::named(image));
    }
}

}  // namespace kqx::testing
