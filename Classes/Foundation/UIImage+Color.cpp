#include "Classes/Foundation/UIImage+Color.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

namespace Color {
namespace {

// Bands a quarter point high: finer than a pixel at the screen's scale of 2.
constexpr double kGradientBand = 0.25;
// A tall image gets wider bands rather than an endless loop.
constexpr double kMaxBands = 4096;
// Far enough to cover any canvas sideways and above; a gradient has no edges of its own.
constexpr double kUnbounded = 1e5;

}  // namespace

std::shared_ptr<const ui::Image> imageWithColor(const ui::Color& color, ui::Size size) {
    return ui::Image::withColor(color, size);
}

std::shared_ptr<const ui::Image> imageWithColor(const ui::Color& color) {
    return ui::Image::withColor(color, {1, 1});
}

std::shared_ptr<const ui::Image> imageByApplyingAlpha(const ui::Image& image, double alpha) {
    // Multiply over a transparent context leaves the source as it is, weighted by alpha.
    auto atScreenScale = image.scaledToSize(image.size(), ui::Screen::main().scale());
    return atScreenScale ? atScreenScale->withAlpha(alpha) : nullptr;
}

void drawLinearGradient(const ui::Image& image, ui::Canvas& canvas) {
    const auto shade = [](double alpha) { return ui::Color::rgb255(33, 33, 33, alpha); };
    const double height = image.size().height;
    canvas.fillRect(ui::Rect::make(-kUnbounded, -kUnbounded, 2 * kUnbounded, kUnbounded), shade(0.5));
    if (!(height > 0) || !std::isfinite(height)) return;
    const double step = std::max(kGradientBand, height / kMaxBands);
    for (double y = 0; y < height; y += step) {
        const double band = std::min(step, height - y);
        const double t = (y + band / 2) / height;
        canvas.fillRect(ui::Rect::make(-kUnbounded, y, 2 * kUnbounded, band), shade(0.5 * (1 - t)));
    }
}

}  // namespace Color
