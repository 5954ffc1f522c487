#include "Classes/Kit/categories/UIImage+Color.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

namespace Color {
namespace {

// Rows of the gradient bitmap per point of the image's height, and at most this many rows.
constexpr double kRowsPerPoint = 4;
constexpr double kMaxRows = 4096;
// Far enough to cover any canvas sideways and above: a gradient has no edges of its own.
constexpr double kUnbounded = 1e5;

// One column of premultiplied (33, 33, 33) pixels whose alpha falls from 0.5 to 0.
std::shared_ptr<const ui::Image> gradientColumn(double height) {
    const int rows = int(std::clamp(std::ceil(height * kRowsPerPoint), 2.0, kMaxRows));
    std::vector<uint32_t> pixels(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        const double alpha = 0.5 * (1 - (i + 0.5) / rows);
        const auto a = uint32_t(std::lround(alpha * 255));
        const auto c = uint32_t(std::lround(33 * alpha));
        pixels[size_t(i)] = (a << 24) | (c << 16) | (c << 8) | c;
    }
    return ui::Image::fromPixels(1, rows, std::move(pixels));
}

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
    const double height = image.size().height;
    canvas.fillRect(ui::Rect::make(-kUnbounded, -kUnbounded, 2 * kUnbounded, kUnbounded),
                    ui::Color::rgb255(33, 33, 33, 0.5));
    if (!(height > 0) || !std::isfinite(height)) return;
    if (auto column = gradientColumn(height)) {
        canvas.drawImage(*column, ui::Rect::make(-kUnbounded, 0, 2 * kUnbounded, height));
    }
}

uint32_t opaquePixel(const ui::Color& color) {
    auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return 0xFF000000u | byte(color.red) << 16 | byte(color.green) << 8 | byte(color.blue);
}

}  // namespace Color
