/*
 * Writes images to keyed archives as PNG bytes and rebuilds them through Image::withData, whose
 * pixel limit so applies on reading too.
 */
#include "platform/ui/ImageArchiving.h"

#include "platform/ui/Image.h"

namespace ui {

void encodeImage(base::archive::KeyedArchiver& coder, const std::shared_ptr<const Image>& image,
                 const std::string& key) {
    // A null image leaves the key out, which decodeImage returns as null.
    if (image) coder.encodePNGImage(image->pngData(), key);
}

std::shared_ptr<const Image> decodeImage(base::archive::KeyedUnarchiver& coder, const std::string& key) {
    std::optional<std::string> png = coder.decodePNGImage(key);
    if (!png) return nullptr;
    std::shared_ptr<const Image> image = Image::withData(*png);
    if (!image) coder.failWithError("key \"" + key + "\" holds bytes that are no image");
    return image;
}

}  // namespace ui
