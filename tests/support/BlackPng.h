#pragma once

#include <png.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kqx::testing {

// A PNG written row by row: rowAt(y) gives row y's bytes in the colour type's layout. An
// interlaced one asks for every row once per pass.
inline std::string writtenPng(uint32_t width, uint32_t height, int bitDepth, int colorType, bool interlaced,
                              const std::function<const png_byte*(uint32_t y)>& rowAt) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, width, height, bitDepth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y) png_write_row(png, rowAt(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A black greyscale PNG, one bit a pixel: a small file for any number of pixels (a 6300 x 6300
// one is about 38 KB), as a hostile sender makes to claim a huge picture.
inline std::string blackPng(uint32_t width, uint32_t height) {
    const std::vector<png_byte> row((width + 7) / 8, 0);
    return writtenPng(width, height, 1, PNG_COLOR_TYPE_GRAY, false, [&row](uint32_t) { return row.data(); });
}

// An 8-bit RGBA PNG of the given pixels (red in the top byte, alpha in the lowest, straight),
// Adam7-interlaced when asked.
inline std::string rgbaPng(uint32_t width, uint32_t height, const std::vector<uint32_t>& rgba,
                           bool interlaced) {
    std::vector<png_byte> bytes(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < rgba.size() && i < size_t(width) * size_t(height); ++i)
        for (int k = 0; k < 4; ++k) bytes[i * 4 + size_t(k)] = png_byte(rgba[i] >> (24 - 8 * k));
    return writtenPng(width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, interlaced,
                      [&bytes, width](uint32_t y) { return &bytes[size_t(y) * size_t(width) * 4]; });
}

}  // namespace kqx::testing
