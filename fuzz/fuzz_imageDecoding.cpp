// Arbitrary bytes as a picture: decoded as PNG or JPEG in full, as a thumbnail and for a small
// box, and turned upright by the EXIF orientation a camera writes. Nothing may crash or read
// outside the data; a decoded image has the size its pixels say, within the decoding limit (a
// box's picture within the box), and turning it upright keeps its pixels, swapping width and
// height for the orientations on their side. A JPEG of more scans, or more coefficients to keep,
// than the decoder's bounds is refused as it is read: no input may take the fuzzer's time or
// memory limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/device/PictureFiles.h"
#include "platform/ui/Image.h"

namespace {

void checkDecoded(const ui::Image& image) {
    const auto width = static_cast<uint64_t>(image.pixelWidth());
    const auto height = static_cast<uint64_t>(image.pixelHeight());
    if (width == 0 || height == 0 || width * height > ui::Image::kMaxPixels) std::abort();
    if (image.pixels().size() != width * height) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const int orientation = device::pictures::exifOrientation(bytes);
    if (orientation < 1 || orientation > 8) std::abort();

    const std::shared_ptr<const ui::Image> image = ui::Image::withData(bytes);
    if (image) {
        checkDecoded(*image);
        const std::shared_ptr<const ui::Image> upright = device::pictures::upright(image, orientation);
        if (!upright) std::abort();
        checkDecoded(*upright);
        const bool sideways = orientation >= 5;
        if (upright->pixelWidth() != (sideways ? image->pixelHeight() : image->pixelWidth()) ||
            upright->pixels().size() != image->pixels().size())
            std::abort();
    }

    // A thumbnail never decodes larger than the picture itself.
    const std::shared_ptr<const ui::Image> thumbnail = ui::Image::withDataCovering(bytes, 24, 24);
    if (thumbnail) {
        checkDecoded(*thumbnail);
        if (image && (thumbnail->pixelWidth() > image->pixelWidth() ||
                      thumbnail->pixelHeight() > image->pixelHeight()))
            std::abort();
    }

    // Decoded for a small box, a picture never holds more than the box, whatever it claims.
    constexpr uint64_t kBoxPixels = 48 * 48;
    const std::shared_ptr<const ui::Image> reduced = ui::Image::withDataScaledWithin(bytes, kBoxPixels);
    if (reduced) {
        checkDecoded(*reduced);
        if (static_cast<uint64_t>(reduced->pixelWidth()) * static_cast<uint64_t>(reduced->pixelHeight()) >
            kBoxPixels)
            std::abort();
    }
    return 0;
}
