#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace kqx::testing {

// The foreground colour of a styled text at one UTF-16 index, if it has one.
inline std::optional<ui::Color> colorAt(const ui::AttributedString& text, size_t index) {
    const ui::TextAttributes* attributes = text.attributesAt(index);
    return attributes ? attributes->foregroundColor : std::nullopt;
}

inline void expectRect(const ui::Rect& actual, double x, double y, double w, double h) {
    EXPECT_DOUBLE_EQ(actual.x(), x);
    EXPECT_DOUBLE_EQ(actual.y(), y);
    EXPECT_DOUBLE_EQ(actual.width(), w);
    EXPECT_DOUBLE_EQ(actual.height(), h);
}

}  // namespace kqx::testing
