#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/Geometry.h"

namespace ui {
class Canvas;
class Image;
struct Color;
}  // namespace ui

namespace Color {

// An image of size points (one pixel per point) filled with color.
[[nodiscard]] std::shared_ptr<const ui::Image> imageWithColor(const ui::Color& color, ui::Size size);
// The same at 1 x 1.
[[nodiscard]] std::shared_ptr<const ui::Image> imageWithColor(const ui::Color& color);
// A copy of the image at the screen's scale, drawn at alpha.
[[nodiscard]] std::shared_ptr<const ui::Image> imageByApplyingAlpha(const ui::Image& image, double alpha);
// Draws into canvas a vertical gradient from (0, 0) to (0, the image's height): colour
// (33, 33, 33) from alpha 0.5 down to alpha 0, with the start colour also above y 0.
void drawLinearGradient(const ui::Image& image, ui::Canvas& canvas);
// The colour as one opaque pixel of ui::Image::fromPixels (0xFFRRGGBB; alpha is left out).
[[nodiscard]] uint32_t opaquePixel(const ui::Color& color);

}  // namespace Color
