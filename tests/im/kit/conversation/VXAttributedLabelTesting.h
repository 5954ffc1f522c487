#pragma once

#include <map>
#include <optional>

#include "im/kit/conversation/VXAttributedLabel.h"
#include "platform/ui/TextLayout.h"

namespace vx_testing {

// A point of the label over each character it shows (label coordinates): a walk along the
// middle of every line, asking the label which character lies there.
inline std::map<size_t, ui::Point> characterPoints(const VXAttributedLabel& label) {
    std::map<size_t, ui::Point> points;
    const ui::Rect r = label.textRect();
    ui::TextLayout layout(label.displayText(), r.width(), label.font());
    for (const auto& line : layout.lines()) {
        const double y = r.minY() + line.origin.y - line.ascent / 2;
        for (double x = r.minX() + line.origin.x + 0.5; x < r.minX() + line.origin.x + line.width; x += 1)
            if (auto index = label.characterIndexAtPoint({x, y})) points.emplace(*index, ui::Point{x, y});
    }
    return points;
}

inline std::optional<ui::Point> pointOver(const VXAttributedLabel& label, size_t index) {
    const auto points = characterPoints(label);
    auto it = points.find(index);
    if (it == points.end()) return std::nullopt;
    return it->second;
}

}  // namespace vx_testing
