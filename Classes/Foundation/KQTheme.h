#pragma once

#include "platform/ui/Color.h"

// The app's teal: navigation bars, the selected tab's title, primary buttons and accents.
inline ui::Color KQThemeColor() {
    return ui::Color::rgb255(19, 181, 177);
}
