#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "tests/support/AllocatedBytes.h"

namespace {

// A black greyscale PNG, one bit a pixel: a small file for any number of pixels.
std::string blackPng(uint32_t width, uint32_t height) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row((width + 7) / 8, 0);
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
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A grey greyscale JPEG.
std::string greyJpeg(int width, int height) {
    const std::vector<unsigned char> pixels(size_t(width) * size_t(height), 0x80);
    tjhandle tj = tjInitCompress();
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::string out;
    if (tjCompress2(tj, pixels.data(), width, 0, height, TJPF_GRAY, &buffer, &size, TJSAMP_GRAY, 75, 0) == 0)
        out.assign(reinterpret_cast<const char*>(buffer), size);
    tjFree(buffer);
    tjDestroy(tj);
    return out;
}

// A small file may claim a huge image; decoding one costs about eight bytes a pixel. A
// phone photo loads; more than forty megapixels are refused from the header, before the
// pixels are allocated.
TEST(ImageDecodeLimit, MoreThanFortyMegapixelsAreRefusedBeforeAllocating) {
    struct Case {
        const char* name;
        std::string bytes;
        int width;
        int height;
        bool loads;
    };
    const Case cases[] = {
        {"12-megapixel JPEG photo", greyJpeg(4000, 3000), 4000, 3000, true},
        {"12-megapixel PNG", blackPng(4000, 3000), 4000, 3000, true},
        {"PNG one row over the limit", blackPng(8000, 5001), 8000, 5001, false},
        {"PNG of 16384 x 16384", blackPng(16384, 16384), 16384, 16384, false},
        {"JPEG of 6400 x 6400", greyJpeg(6400, 6400), 6400, 6400, false},
    };
    constexpr size_t kRefusalBound = 4 * 1024 * 1024;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        EXPECT_EQ(uint64_t(c.width) * uint64_t(c.height) <= ui::Image::kMaxPixels, c.loads);
        kqx::testing::AllocationPeak peak;
        const auto image = ui::Image::withData(c.bytes);
        if (c.loads) {
            ASSERT_TRUE(image);
            EXPECT_EQ(image->pixelWidth(), c.width);
            EXPECT_EQ(image->pixelHeight(), c.height);
        } else {
            EXPECT_FALSE(image);
            EXPECT_LT(peak.growth(), kRefusalBound);
        }
    }
}

}  // namespace
