/*
 * Draws the mark pixel by pixel instead of loading a picture. Each pixel's share of the disc and
 * of the tick is worked out from distances to their edges; the tick's share blends the disc colour
 * towards white, and the disc's share becomes the alpha. The finished buffer is handed to the
 * image along with its scale.
 */
#include "Classes/Kit/widgets/KQAuthenticatedMark.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

namespace KQAuthenticatedMark {
namespace {

constexpr int kMarkScale = 2;

// Projects the point onto the line and clamps t to 0..1, so beyond either end the distance is to
// the end point itself; this gives the tick round ends and a round joint. The two ends must
// differ, as the squared length is the divisor.
double distanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

uint32_t channel(double v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

}  // namespace

std::shared_ptr<const ui::Image> image(double side) {
    const ui::Color disc = ui::Color::rgb255(250, 160, 30);
    // The default side of 14 gives n = 28, r = 14 and a half stroke of 2.1 pixels. The clamp keeps
    // n between 2 and 512.
    const int n = std::max(1, static_cast<int>(std::lround(std::clamp(side, 1.0, 256.0) * kMarkScale)));
    const double r = n / 2.0;
    const double halfStroke = 0.075 * n;
    std::vector<uint32_t> pixels(static_cast<size_t>(n) * n, 0);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            // Shares of the pixel inside the disc and inside the tick, from the distances to their
            // edges, so that both edges are smooth at any size.
            const double inDisc = std::clamp(r - std::hypot(px - r, py - r) + 0.5, 0.0, 1.0);
            // Pixels outside the disc keep their initial 0, fully transparent.
            if (inDisc <= 0) continue;
            const double toTick = std::min(distanceToSegment(px, py, 0.27 * n, 0.52 * n, 0.43 * n, 0.68 * n),
                                           distanceToSegment(px, py, 0.43 * n, 0.68 * n, 0.74 * n, 0.35 * n));
            const double inTick = std::clamp(halfStroke - toTick + 0.5, 0.0, 1.0);
            const double red = disc.red + (1 - disc.red) * inTick;
            const double green = disc.green + (1 - disc.green) * inTick;
            const double blue = disc.blue + (1 - disc.blue) * inTick;
            // Premultiplied, as the images keep their pixels.
            pixels[static_cast<size_t>(y) * n + x] = channel(inDisc) << 24 | channel(red * inDisc) << 16 |
                                                     channel(green * inDisc) << 8 | channel(blue * inDisc);
        }
    }
    return ui::Image::fromPixels(n, n, std::move(pixels), kMarkScale);
}

}  // namespace KQAuthenticatedMark
