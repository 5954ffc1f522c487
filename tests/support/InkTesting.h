#pragma once

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Render.h"
#include "platform/ui/View.h"

namespace kqx::testing {

// Whether a colour is within tolerance of (r, g, b) on each channel (0 to 255).
inline bool nearRgb(const ui::Color& c, int r, int g, int b, int tolerance) {
    const auto off = [&](double channel, int want) {
        return std::abs(int(channel * 255 + 0.5) - want) > tolerance;
    };
    return !off(c.red, r) && !off(c.green, g) && !off(c.blue, b);
}

// Whether a colour is dark on every channel: text or a border drawn in black or near it.
inline bool isInk(const ui::Color& c) {
    return c.red < 0.6 && c.green < 0.6 && c.blue < 0.6;
}

// The smallest rectangle holding every pixel of picture within a rectangle (in its pixels)
// that is drawn (more than a quarter opaque), nullopt when none is.
inline std::optional<ui::Rect> inkWithin(const ui::Image& picture, const ui::Rect& within) {
    const int left = std::max(0, int(within.x()));
    const int top = std::max(0, int(within.y()));
    const int right = std::min(picture.pixelWidth(), int(within.maxX()));
    const int bottom = std::min(picture.pixelHeight(), int(within.maxY()));
    int minX = right, minY = bottom, maxX = -1, maxY = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            if (picture.pixelColor(x, y).alpha < 0.25) continue;
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    if (maxX < 0) return std::nullopt;
    return ui::Rect::make(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

// What a view draws of its own within a rectangle of its bounds: the smallest rectangle holding
// every pixel drawn there (of the view rendered alone, at one pixel a point, on nothing),
// nullopt when nothing is drawn there. Texts show where their lines went.
inline std::optional<ui::Rect> inkWithin(const ui::View& view, const ui::Rect& within) {
    auto picture = ui::renderToImage(view, 1);
    if (!picture) return std::nullopt;
    return inkWithin(*picture, within);
}

}  // namespace kqx::testing
