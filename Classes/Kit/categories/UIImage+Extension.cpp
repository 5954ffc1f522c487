/*
 * Makes scaled, cropped and stretchable copies of images. Except for the stretchable ones, results
 * are drawn by drawInCanvas, which checks sizes first and returns null for those it refuses, so
 * callers must expect null. These draws use the default scale of 1, one pixel per point.
 */
#include "Classes/Kit/categories/UIImage+Extension.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/ui/Image.h"

namespace Extension {
namespace {

// Bitmaps beyond this many pixels are refused rather than allocated.
constexpr double kMaxPixels = 64.0 * 1024 * 1024;

// Sizes are judged in pixels. A side of 0.4 rounds to 0 and is refused, while 8192 by 8192 is
// exactly the limit and passes. The finite tests come first because lround has no defined result
// for infinity or NaN.
bool drawable(ui::Size size, double scale) {
    const double w = size.width * scale, h = size.height * scale;
    return std::isfinite(w) && std::isfinite(h) && std::lround(w) >= 1 && std::lround(h) >= 1 &&
           w * h <= kMaxPixels;
}

// A transparent canvas of canvasSize points at scale with image drawn into rect (points);
// what falls outside the canvas is cut off.
std::shared_ptr<const ui::Image> drawInCanvas(ui::Size canvasSize, const ui::Image& image,
                                              const ui::Rect& rect, double scale = 1) {
    if (!drawable(canvasSize, scale) || !drawable(rect.size, scale)) return nullptr;
    return image.drawnInCanvas(canvasSize, rect, scale);
}

}  // namespace

std::shared_ptr<const ui::Image> resizedImageWithName(const std::string& name) {
    return resizedImageWithName(name, 0.5, 0.5);
}

std::shared_ptr<const ui::Image> resizedImageWithName(const std::string& name, double left, double top) {
    auto image = ui::Image::named(name);
    if (!image) return nullptr;
    const ui::Size size = image->size();
    // The caps are cut to whole points: a 21 by 21 image with 0.5 and 0.5 gets caps of 10 and 10.
    return image->stretchableImage(int(size.width * left), int(size.height * top));
}

std::shared_ptr<const ui::Image> imageByScalingForWidth(const ui::Image& image, double width) {
    const ui::Size own = image.size();
    ui::Size target = own;
    // Only shrinks: 600 by 400 at width 300 becomes 300 by 200, while a narrower image keeps its
    // size.
    if (width < own.width) target = {width, own.height * width / own.width};
    return imageByScalingAndCroppingForSize(image, target);
}

std::shared_ptr<const ui::Image> imageByScalingAndCroppingForSize(const ui::Image& image, ui::Size size) {
    const ui::Size own = image.size();
    std::shared_ptr<const ui::Image> result;
    if (own == size) {
        result = drawInCanvas(size, image, ui::Rect{{0, 0}, size});
    } else {
        const double widthFactor = size.width / own.width;
        const double heightFactor = size.height / own.height;
        // The larger factor covers the whole target, and the overhang is split evenly. For 400 by
        // 200 into 100 by 100 the factors are 0.25 and 0.5, so the image is drawn 200 by 100 at x
        // -50. An image with a zero side gives infinite or NaN sizes, which drawable refuses.
        const double factor = std::max(widthFactor, heightFactor);
        const ui::Size scaled{own.width * factor, own.height * factor};
        ui::Point at{0, 0};
        if (widthFactor > heightFactor) {
            at.y = (size.height - scaled.height) / 2;
        } else if (widthFactor < heightFactor) {
            at.x = (size.width - scaled.width) / 2;
        }
        result = drawInCanvas(size, image, ui::Rect{at, scaled});
    }
    if (!result) std::fprintf(stderr, "could not scale image\n");
    return result;
}

std::shared_ptr<const ui::Image> scaleToSize(const ui::Image& image, ui::Size size) {
    return drawInCanvas(size, image, ui::Rect{{0, 0}, size});
}

std::shared_ptr<const ui::Image> imageCompressWithSimple(const ui::Image& image, double scale) {
    const ui::Size own = image.size();
    return drawInCanvas(own, image, ui::Rect::make(0, 0, own.width * scale, own.height * scale));
}

std::shared_ptr<const ui::Image> generatePhotoThumbnail(const ui::Image& image) {
    // The bitmap's own pixels, so that a 2x image also gives its centred square.
    const int w = image.pixelWidth(), h = image.pixelHeight();
    // A 300 by 200 bitmap gives a square of side 200 from x 50; an odd difference is rounded down.
    const int side = std::min(w, h);
    const int x = w > h ? (w - h) / 2 : 0;
    const int y = h > w ? (h - w) / 2 : 0;
    auto square = image.cropped(ui::Rect::make(x, y, side, side));
    if (!square) return nullptr;
    return drawInCanvas({64, 64}, *square, ui::Rect::make(0, 0, 64, 64));
}

std::shared_ptr<const ui::Image> generatePhotoThumbnail2(const ui::Image& image) {
    // 140 by 182 and 60 by 78 are both 10 to 13, so a full cut shrinks without distortion.
    auto cut = image.cropped(ui::Rect::make(0, 0, 140, 182));
    if (!cut) return nullptr;
    return drawInCanvas({60, 78}, *cut, ui::Rect::make(0, 0, 60, 78));
}

}  // namespace Extension
