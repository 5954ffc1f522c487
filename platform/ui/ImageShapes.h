#pragma once

#include <memory>

namespace ui {

class Image;
struct Color;

// A filled circle diameter points across, its edge antialiased, at scale (pixels per point): an
// unread mark or a dot that is round at any size, without its view having to clip it.
[[nodiscard]] std::shared_ptr<const Image> circleImage(const Color& color, double diameter, double scale = 2);

}  // namespace ui
