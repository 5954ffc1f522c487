/*
 * Turns the text in a request path into a QR code picture. libqrencode lays out the modules,
 * qrCodePng enlarges them into rows of grey pixels, and encodeGreyPng has libpng write these into
 * a string. A failure at any of these steps comes back as an empty string, which the page handler
 * answers with 404.
 */
#include "sandbox/QrCodePage.h"

#include <png.h>
#include <qrencode.h>

#include <memory>
#include <vector>

#include "sandbox/BackendServer.h"

namespace sandbox {
namespace {

constexpr int kQuietModules = 4;
constexpr std::string_view kSuffix = ".png";

struct QRcodeDeleter {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

void appendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// An 8-bit grey PNG of the rows; empty when libpng fails.
std::string encodeGreyPng(const std::vector<std::vector<png_byte>>& rows) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this setjmp, which then returns non-zero;
    // whatever was already written to out is dropped.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(png, &out, appendToString, nullptr);
    // The image is square: the row count is also the width, so each row must hold that many bytes.
    const auto side = static_cast<png_uint_32>(rows.size());
    png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (const auto& row : rows) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

std::string qrCodePng(const std::string& text) {
    if (text.empty()) return {};
    // Version 0 lets the library pick the smallest symbol that fits.
    std::unique_ptr<QRcode, QRcodeDeleter> code(QRcode_encodeData(
        static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M));
    if (!code) return {};
    // A code 21 modules wide gives 21 + 2 * 4 = 29 modules, so 29 * 8 = 232 pixels a side.
    const int modules = code->width + 2 * kQuietModules;
    const int side = modules * kModulePixels;
    std::vector<std::vector<png_byte>> rows(size_t(side), std::vector<png_byte>(size_t(side), 255));
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            if ((code->data[y * code->width + x] & 1) == 0) continue;  // bit 0: a dark module
            for (int py = 0; py < kModulePixels; ++py) {
                // Module (0, 0) blackens rows and columns 32 to 39.
                auto& row = rows[size_t((y + kQuietModules) * kModulePixels + py)];
                std::fill_n(row.begin() + (x + kQuietModules) * kModulePixels, kModulePixels, png_byte{0});
            }
        }
    }
    return encodeGreyPng(rows);
}

void installQrCodePage(BackendServer& server) {
    server.handlePage(kQrCodePagePrefix, [](const std::string& path) {
        RawAnswer answer{404, "not found", "text/plain; charset=utf-8", {}};
        const std::string_view prefix(kQrCodePagePrefix);
        // The length test comes first, since the subtraction below would wrap around on a shorter
        // path.
        if (path.size() < prefix.size() + kSuffix.size() ||
            path.compare(path.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
            return answer;
        const std::string png =
            qrCodePng(path.substr(prefix.size(), path.size() - prefix.size() - kSuffix.size()));
        if (png.empty()) return answer;
        return RawAnswer{200, png, "image/png", {}};
    });
}

}  // namespace sandbox
