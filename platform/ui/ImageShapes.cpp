/*
 * Draws a filled circle into a square pixel buffer, weighting each pixel's alpha by how much of it
 * the circle covers.
 */
#include "platform/ui/ImageShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

namespace ui {

std::shared_ptr<const Image> circleImage(const Color& color, double diameter, double scale) {
    // Written as a negation so that NaN falls back to 1 as well.
    if (!(scale > 0)) scale = 1;
    // A diameter of 8 at scale 2 gives 16 pixels a side. The clamp bounds the buffer for a given
    // scale, and a zero diameter still gives one pixel.
    const int side = std::max(1, int(std::lround(std::clamp(diameter, 0.0, 4096.0) * scale)));
    const double r = side / 2.0;
    const auto channel = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    std::vector<uint32_t> pixels(size_t(side) * size_t(side), 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // The share of the pixel inside the circle, from its centre's distance to the edge.
            const double coverage = std::clamp(r - std::hypot(x + 0.5 - r, y + 0.5 - r) + 0.5, 0.0, 1.0);
            const double alpha = color.alpha * coverage;
            // Uncovered pixels keep the zero they were filled with, which is transparent.
            if (alpha <= 0) continue;
            // Premultiplied, as the images keep their pixels.
            pixels[size_t(y) * size_t(side) + size_t(x)] =
                channel(alpha) << 24 | channel(color.red * alpha) << 16 | channel(color.green * alpha) << 8 |
                channel(color.blue * alpha);
        }
    return Image::fromPixels(side, side, std::move(pixels), scale);
}

}  // namespace ui
