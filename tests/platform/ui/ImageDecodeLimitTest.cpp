#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/BlackPng.h"

using kqx::testing::blackPng;

namespace {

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
