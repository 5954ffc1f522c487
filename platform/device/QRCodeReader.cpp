/*
 * Turns a picture into 8-bit grey and lets zbar look for QR codes in it. decode checks the pixel
 * count, sets up a scanner for this call alone, lends it the grey buffer and copies the symbols
 * found into DecodedCode values. Failures along the way give an empty list, just as a picture
 * without codes does.
 */
#include "platform/device/QRCodeReader.h"

#include <zbar.h>

#include <memory>

#include "platform/ui/Image.h"

namespace device {
namespace {

// In C++ the library's C interface lives in its own namespace.
struct ScannerDeleter {
    void operator()(zbar::zbar_image_scanner_t* scanner) const { zbar::zbar_image_scanner_destroy(scanner); }
};
struct ImageDeleter {
    void operator()(zbar::zbar_image_t* image) const { zbar::zbar_image_destroy(image); }
};

// Luminance of premultiplied ARGB over white.
std::vector<unsigned char> greyOverWhite(const ui::Image& image) {
    const auto& argb = image.pixels();
    std::vector<unsigned char> grey(argb.size());
    for (size_t i = 0; i < argb.size(); ++i) {
        const uint32_t p = argb[i];
        // Premultiplied channels do not exceed alpha, so adding the uncovered part of white stays
        // within 255. Half-transparent black, 0x80000000, has background 255 - 128 = 127 and
        // becomes grey 127.
        const unsigned background = 255 - (p >> 24);
        const unsigned r = ((p >> 16) & 0xff) + background;
        const unsigned g = ((p >> 8) & 0xff) + background;
        const unsigned b = (p & 0xff) + background;
        // The weights add up to 1000, so white stays 255.
        grey[i] = static_cast<unsigned char>((299 * r + 587 * g + 114 * b) / 1000);
    }
    return grey;
}

}  // namespace

std::vector<DecodedCode> QRCodeReader::decode(const ui::Image& image) {
    using namespace zbar;
    const int width = image.pixelWidth();
    const int height = image.pixelHeight();
    // zbar reads width times height bytes, so the pixel buffer must hold exactly that many.
    if (width <= 0 || height <= 0 || image.pixels().size() != size_t(width) * size_t(height)) return {};

    std::unique_ptr<zbar_image_scanner_t, ScannerDeleter> scanner(zbar_image_scanner_create());
    if (!scanner) return {};
    // QR codes only: a picture of anything else must not turn up stray bar codes.
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    // ZBAR_NONE addresses all symbologies at once, so this has to follow the call that switches
    // them off.
    zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);

    std::vector<unsigned char> grey = greyOverWhite(image);
    // Declared after grey and therefore destroyed before it, since the frame points into that
    // buffer.
    std::unique_ptr<zbar_image_t, ImageDeleter> frame(zbar_image_create());
    if (!frame) return {};
    zbar_image_set_format(frame.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(frame.get(), static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Without a cleanup handler zbar does not free the data; grey keeps ownership.
    zbar_image_set_data(frame.get(), grey.data(), grey.size(), nullptr);
    // Zero means no symbols and a negative result an error.
    if (zbar_scan_image(scanner.get(), frame.get()) <= 0) return {};

    std::vector<DecodedCode> codes;
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(frame.get()); symbol;
         symbol = zbar_symbol_next(symbol)) {
        const char* data = zbar_symbol_get_data(symbol);
        const unsigned length = zbar_symbol_get_data_length(symbol);
        // The explicit length keeps zero bytes inside the content. The text is copied because the
        // symbol's data goes away with the frame.
        codes.push_back({data ? std::string(data, length) : std::string(),
                         zbar_get_symbol_name(zbar_symbol_get_type(symbol))});
    }
    return codes;
}

}  // namespace device
