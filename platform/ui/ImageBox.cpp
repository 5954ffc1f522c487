// ImageBox (ImageLoader.h) apart from the loader: the page renderer decodes pictures within
// boxes too, and builds none of the loader.
#include <algorithm>
#include <cmath>

#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Screen.h"

namespace ui {

uint64_t ImageBox::fullScreenPixels() {
    const Screen& screen = Screen::main();
    const double scale = screen.scale() > 0 ? screen.scale() : 1;
    const double pixels = std::max(1.0, std::ceil(screen.bounds().width() * scale)) *
                          std::max(1.0, std::ceil(screen.bounds().height() * scale)) * kFullScreenZoom;
    return std::min(uint64_t(pixels), Image::kMaxPixels);
}

uint64_t ImageBox::maxPixels() const {
    const uint64_t most = fullScreenPixels();
    if (fullScreen_) return most;
    const Screen& screen = Screen::main();
    const double scale = (screen.scale() > 0 ? screen.scale() : 1) * kBoxMargin;
    // A box of no size (a view not laid out yet) could show nothing sharp: it is taken for the
    // screen, which no box in a screen passes.
    const bool sized = saneLength(size_.width) > 0 && saneLength(size_.height) > 0;
    const Size size = sized ? size_ : screen.bounds().size;
    const double width = std::clamp(std::ceil(saneLength(size.width) * scale), 1.0, 1e9);
    const double height = std::clamp(std::ceil(saneLength(size.height) * scale), 1.0, 1e9);
    return std::min(uint64_t(width * height), most);
}

}  // namespace ui
