#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Geometry.h"

// One tappable run of a styled status text: a mention (its whole source form) or a link (its
// address). A styled text lists its runs, in display order, as KQSpecialList under the
// attribute kKQSpecialsAttribute on its first character; the status text view fills `rects`
// each time it hit-tests, which is why the list holds shared records.
struct KQSpecial {
    std::string text;
    // Where the run shows in the styled text, in UTF-16 units.
    ui::TextRange range;
    // In the text view's coordinates; only rectangles with width and height.
    std::vector<ui::Rect> rects;

    // "text - {location, length}".
    [[nodiscard]] std::string description() const;
};

using KQSpecialList = std::vector<std::shared_ptr<KQSpecial>>;

inline constexpr const char* kKQSpecialsAttribute = "specials";

// The runs a styled text lists on its first character; none when it lists none.
[[nodiscard]] KQSpecialList specialsOfText(const ui::AttributedString& text);
