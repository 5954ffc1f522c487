#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

// The app's teal: navigation bars, the selected tab's title, primary buttons and accents.
inline ui::Color KQThemeColor() {
    return ui::Color::rgb255(19, 181, 177);
}

// Separators and margins of the choosers' and search forms' tables: across the full width.
inline constexpr ui::EdgeInsets kNoInsets{0, 0, 0, 0};
