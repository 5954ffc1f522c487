#pragma once

#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace Des {

// The bounding size of text drawn in font with line-fragment layout, at most maxW wide and
// as tall as it needs; fractional, not rounded.
ui::Size sizeWithFont(const std::string& text, const ui::Font& font, double maxW);
// The same with unlimited width.
ui::Size sizeWithFont(const std::string& text, const ui::Font& font);

}  // namespace Des
