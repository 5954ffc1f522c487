#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/ImageJpeg.h"
#include "tests/platform/ui/HostileJpeg.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/BlackPng.h"
#include "tests/support/GreyJpeg.h"

using kqx::testing::blackPng;
using kqx::testing::greyJpeg;
using kqx::testing::rgbaPng;

namespace {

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

namespace {

// Red in the top byte, alpha in the lowest.
constexpr uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return r << 24 | g << 16 | b << 8 | a;
}

// A picture from outside claims a size; what it shows in needs far fewer pixels. Decoded for
// the cap, it holds at most the cap and keeps its size in points, and decoding costs little
// more than the result whatever the header claims: a PNG's rows are averaged as they are read,
// a JPEG decoded at an eighth before it is averaged.
TEST(ImageDecodeLimit, APictureLargerThanItsCapIsDecodedReducedWithoutHoldingItWhole) {
    struct Case {
        const char* name;
        std::string bytes;
        int width;
        int height;
        uint64_t cap;
    };
    std::vector<uint32_t> stripes(size_t(3000) * 2000);
    for (size_t i = 0; i < stripes.size(); ++i)
        stripes[i] = (i / 3000) % 2 ? rgba(0, 0, 0) : rgba(255, 255, 255);
    const Case cases[] = {
        {"PNG of 6300 x 6300 (38 KB) for a 60-point box", blackPng(6300, 6300), 6300, 6300, 150 * 150},
        {"JPEG of 6000 x 4000 for a 60-point box", greyJpeg(6000, 4000), 6000, 4000, 150 * 150},
        {"JPEG of 4000 x 3000 for the full screen", greyJpeg(4000, 3000), 4000, 3000, 10'000'000},
        {"interlaced PNG of 3000 x 2000", rgbaPng(3000, 2000, stripes, true), 3000, 2000, 200 * 200},
    };
    constexpr size_t kDecodingBound = 8 * 1024 * 1024;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        std::shared_ptr<const ui::Image> image;
        size_t growth = 0;
        {
            kqx::testing::AllocationPeak peak;
            image = ui::Image::withDataScaledWithin(c.bytes, c.cap);
            growth = peak.growth();
        }
        ASSERT_TRUE(image);
        const uint64_t pixels = uint64_t(image->pixelWidth()) * uint64_t(image->pixelHeight());
        EXPECT_LE(pixels, c.cap);
        EXPECT_LT(growth, kDecodingBound + pixels * 4);
        // Not smaller than it need be: within a quarter of the cap (the JPEG's own scales aside).
        if (uint64_t(c.width) * uint64_t(c.height) / 64 > c.cap) EXPECT_GT(pixels, c.cap * 3 / 4);
        EXPECT_NEAR(image->size().width, c.width, c.width / 100.0);
        EXPECT_NEAR(image->size().height, c.height, c.height / 100.0);
        EXPECT_LT(image->scale(), 1);
    }

    // A picture within the cap is decoded whole, as withData decodes it.
    const std::string small = rgbaPng(100, 80, std::vector<uint32_t>(8000, rgba(10, 20, 30)), false);
    const auto whole = ui::Image::withDataScaledWithin(small, 8000);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->pixelWidth(), 100);
    EXPECT_EQ(whole->scale(), 1);
    EXPECT_EQ(whole->pixels(), ui::Image::withData(small)->pixels());
}

// Each output pixel is the average of what it covers, a pixel shared between two weighed by its
// share, colours premultiplied by their alpha (a transparent pixel tints nothing); an interlaced
// PNG, whose passes come over the whole picture, takes the pixel nearest each output pixel's
// middle.
TEST(ImageDecodeLimit, AReducedPictureAveragesWhatEachPixelCoversOrSamplesAnInterlacedOne) {
    auto colourAt = [](const ui::Image& image, int x, int y) {
        const ui::Color c = image.pixelColor(x, y);
        return std::vector<long>{std::lround(c.red * 255), std::lround(c.green * 255),
                                 std::lround(c.blue * 255), std::lround(c.alpha * 255)};
    };
    // Red, green, blue in a row of three, into two: two thirds of one and a third of the next.
    const auto thirds = ui::Image::withDataScaledWithin(
        rgbaPng(3, 1, {rgba(255, 0, 0), rgba(0, 255, 0), rgba(0, 0, 255)}, false), 2);
    ASSERT_TRUE(thirds);
    ASSERT_EQ(thirds->pixelWidth(), 2);
    ASSERT_EQ(thirds->pixelHeight(), 1);
    EXPECT_EQ(colourAt(*thirds, 0, 0), (std::vector<long>{170, 85, 0, 255}));
    EXPECT_EQ(colourAt(*thirds, 1, 0), (std::vector<long>{0, 85, 170, 255}));

    // White beside clear: half-covered white, not grey.
    const auto half = ui::Image::withDataScaledWithin(
        rgbaPng(2, 2, {rgba(255, 255, 255), rgba(9, 9, 9, 0), rgba(255, 255, 255), rgba(9, 9, 9, 0)}, false),
        1);
    ASSERT_TRUE(half);
    ASSERT_EQ(half->pixelWidth() * half->pixelHeight(), 1);
    EXPECT_EQ(colourAt(*half, 0, 0), (std::vector<long>{255, 255, 255, 128}));

    // Each pixel of a 13 x 11 picture tells where it is; the interlaced one, brought to 5 x 5,
    // keeps the pixels nearest the middles: columns 1, 3, 6, 9, 11 and rows 1, 3, 5, 7, 9.
    std::vector<uint32_t> places;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 13; ++x) places.push_back(rgba(uint32_t(x * 10), uint32_t(y * 10), 99));
    const auto sampled = ui::Image::withDataScaledWithin(rgbaPng(13, 11, places, true), 30);
    ASSERT_TRUE(sampled);
    ASSERT_EQ(sampled->pixelWidth(), 5);
    ASSERT_EQ(sampled->pixelHeight(), 5);
    const int columns[] = {1, 3, 6, 9, 11}, rows[] = {1, 3, 5, 7, 9};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(colourAt(*sampled, x, y), (std::vector<long>{columns[x] * 10, rows[y] * 10, 99, 255}))
                << x << "," << y;
    // The same picture not interlaced averages instead: the middle column covers columns 5 to 7
    // (a share of 4, 5 and 4), which blend to 6.
    const auto averaged = ui::Image::withDataScaledWithin(rgbaPng(13, 11, places, false), 30);
    ASSERT_TRUE(averaged);
    EXPECT_EQ(averaged->pixelWidth(), 5);
    EXPECT_EQ(colourAt(*averaged, 2, 2)[0], 60);
}

// Damaged or foreign bytes give no picture, whichever way they would have been decoded, and a
// header beyond the decoding limit is refused before anything is allocated.
TEST(ImageDecodeLimit, DamagedOrOversizedPicturesAreRefusedWhenDecodedForACap) {
    const std::string png = blackPng(2000, 2000);
    const std::string jpeg = greyJpeg(2000, 2000);
    std::vector<uint32_t> grey(size_t(300) * 300, rgba(128, 128, 128));
    const std::string interlaced = rgbaPng(300, 300, grey, true);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"PNG cut in its rows", png.substr(0, png.size() / 2)},
        {"PNG cut in its header", png.substr(0, 20)},
        {"interlaced PNG cut", interlaced.substr(0, interlaced.size() * 2 / 3)},
        {"JPEG cut in its header", jpeg.substr(0, 40)},
        {"not a picture", "<html>no</html>"},
        {"nothing", ""},
        {"PNG of 16384 x 16384", blackPng(16384, 16384)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kqx::testing::AllocationPeak peak;
        EXPECT_FALSE(ui::Image::withDataScaledWithin(c.bytes, 10'000));
        EXPECT_LT(peak.growth(), size_t(4 * 1024 * 1024));
    }
}

}  // namespace

namespace {

using kqx::testing::progressiveJpeg;
using kqx::testing::withClaimedSize;

// A progressive JPEG of a real encoder, of subsampled colour (ten scans).
std::string progressivePhoto(int width, int height) {
    const std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 3, 0x60);
    tjhandle tj = tjInitCompress();
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::string out;
    if (tjCompress2(tj, pixels.data(), width, 0, height, TJPF_RGB, &buffer, &size, TJSAMP_420, 75,
                    TJFLAG_PROGRESSIVE) == 0)
        out.assign(reinterpret_cast<const char*>(buffer), size);
    tjFree(buffer);
    tjDestroy(tj);
    return out;
}

// Each of the decoders, as a name and a call that says whether the picture came out.
struct Decoder {
    const char* name;
    std::function<bool(const std::string&)> decodes;
};
const Decoder kDecoders[] = {
    {"whole", [](const std::string& b) { return ui::Image::withData(b) != nullptr; }},
    {"covering a thumbnail",
     [](const std::string& b) { return ui::Image::withDataCovering(b, 24, 24) != nullptr; }},
    {"within a cap",
     [](const std::string& b) { return ui::Image::withDataWithin(b, 10'000'000) != nullptr; }},
    {"scaled for a box",
     [](const std::string& b) { return ui::Image::withDataScaledWithin(b, 150 * 150) != nullptr; }},
};

// Fault pinned: a progressive JPEG is decoded over the whole picture again at every scan, and
// a sender can repeat a scan for a few bytes: 10,000 scans in 670 KB held the decoding for
// 32 s, and every picture behind it. A JPEG of more scans than the limit is refused as the
// scan past the limit begins, by every decoder; one of as many as the limit, and a real
// encoder's progressive picture, still decode.
TEST(ImageDecodeLimit, AJpegOfMoreScansThanTheLimitIsRefused) {
    constexpr int kLimit = ui::Image::kMaxJpegScans;
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"an encoder's progressive photo", progressivePhoto(640, 480), true},
        {"grey, as many scans as the limit", progressiveJpeg(64, 48, 1, kLimit), true},
        {"colour, as many scans as the limit", progressiveJpeg(64, 48, 3, kLimit), true},
        {"grey, one scan more", progressiveJpeg(64, 48, 1, kLimit + 1), false},
        {"colour, one scan more", progressiveJpeg(64, 48, 3, kLimit + 1), false},
        {"10,000 scans of 512 x 512", progressiveJpeg(512, 512, 1, 10'000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), 100u);
        for (const Decoder& decoder : kDecoders) {
            SCOPED_TRACE(decoder.name);
            EXPECT_EQ(decoder.decodes(c.bytes), c.loads);
        }
    }
    // What does decode is the picture: uniform grey.
    const auto grey = ui::Image::withData(progressiveJpeg(64, 48, 1, kLimit));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->pixelWidth(), 64);
    EXPECT_EQ(grey->pixelHeight(), 48);
    EXPECT_NEAR(grey->pixelColor(31, 23).red, 0x80 / 255.0, 2 / 255.0);
    EXPECT_EQ(grey->pixelColor(31, 23).alpha, 1);
}

// Fault pinned: a JPEG of several scans keeps the coefficients of its whole picture while it is
// read, whatever scale it is decoded at: a few hundred bytes claiming 6000 x 5000 in three
// full components made the decoder allocate 180 MB for a thumbnail. Such a picture is refused
// from its header, before anything is allocated; a baseline picture of that size keeps no
// coefficients and still decodes reduced, as does a progressive photo within the limit.
TEST(ImageDecodeLimit, AJpegKeepingMoreCoefficientsThanTheLimitIsRefusedFromItsHeader) {
    const std::string small = progressiveJpeg(64, 48, 3, 4);
    const struct {
        const char* name;
        std::string bytes;
        uint64_t coefficientBytes;
        bool loads;
    } cases[] = {
        {"progressive, 6000 x 5000 of three full components claimed", withClaimedSize(small, 6000, 5000),
         6000ull * 5000 * 3 * 2, false},
        {"progressive, 4104 x 4096 of three full components claimed", withClaimedSize(small, 4104, 4096),
         4104ull * 4096 * 3 * 2, false},
        {"a progressive photo of 4096 x 2048, colour subsampled", progressivePhoto(4096, 2048),
         4096ull * 2048 * 3, true},
        {"baseline, 6000 x 5000 grey", greyJpeg(6000, 5000), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        EXPECT_EQ(c.coefficientBytes > ui::Image::kMaxJpegCoefficientBytes, !c.loads);
        size_t growth = 0;
        bool decoded = false;
        {
            kqx::testing::AllocationPeak peak;
            decoded = ui::Image::withDataScaledWithin(c.bytes, 150 * 150) != nullptr;
            growth = peak.growth();
        }
        if (c.loads) {
            EXPECT_TRUE(decoded);
            continue;
        }
        EXPECT_FALSE(decoded);
        EXPECT_LT(growth, size_t(4 * 1024 * 1024));
        EXPECT_FALSE(ui::Image::withData(c.bytes));
    }
}

// What a decode holds besides its bytes is told from their header before it runs, so that the
// decode pool can count it: never less than what the decode allocates (its pixels, a whole PNG's
// rows, a JPEG's coefficients), and nothing for a picture refused from its header. So are the
// pixels it gives, exactly (a page's renderer refuses undecoded what would pass its share).
TEST(ImageDecodeLimit, WhatADecodeHoldsAndGivesIsToldFromItsHeader) {
    constexpr uint64_t kBox = 469 * 834;  // a page's picture at scale 1
    const std::vector<uint32_t> grey(size_t(1200) * 1200, rgba(128, 128, 128));
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"a PNG within the box, whole", blackPng(400, 400), true},
        {"a PNG larger than the box, reduced", blackPng(2000, 2000), true},
        {"an interlaced PNG larger than the box, sampled", rgbaPng(1200, 1200, grey, true), true},
        {"a baseline JPEG, read reduced", greyJpeg(4000, 3000), true},
        {"a progressive photo, its coefficients kept", progressivePhoto(4096, 2048), true},
        {"coefficients past the limit", withClaimedSize(progressiveJpeg(64, 48, 3, 4), 6000, 5000), false},
        {"a PNG past the pixel limit", blackPng(16384, 16384), false},
        {"not a picture", "<html>no</html>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto told = ui::Image::decodingBytesWithin(c.bytes, kBox);
        ASSERT_TRUE(told.has_value());
        size_t growth = 0;
        std::shared_ptr<const ui::Image> decoded;
        {
            kqx::testing::AllocationPeak peak;
            decoded = ui::Image::withDataScaledWithin(c.bytes, kBox);
            growth = peak.growth();
        }
        EXPECT_EQ(decoded != nullptr, c.loads);
        if (!c.loads) {
            EXPECT_EQ(told, 0u);
            EXPECT_FALSE(ui::Image::decodedPixelsWithin(c.bytes, kBox).has_value());
            continue;
        }
        EXPECT_EQ(ui::Image::decodedPixelsWithin(c.bytes, kBox),
                  uint64_t(decoded->pixelWidth()) * uint64_t(decoded->pixelHeight()));
        // The decoders' own tables and rows besides.
        EXPECT_LE(growth, *told + 1024 * 1024);
    }
}

// A JPEG's header is read from its first kMostHeaderBytes only, whatever the markers before its
// frame: one that runs on past them is not told (nullopt, which the decode pool counts as the
// most a decode costs), not refused, while the same markers cut short within them are refused.
TEST(ImageDecodeLimit, AJpegHeaderIsToldFromItsFirstBytesOnly) {
    constexpr uint64_t kBox = 469 * 834;
    const std::string picture = greyJpeg(64, 48);
    // Empty comments after the start of image, before the tables and the frame.
    const auto withComments = [&](size_t bytes) {
        std::string comments;
        for (size_t i = 0; i < bytes / 4; ++i) comments += std::string("\xFF\xFE\x00\x02", 4);
        return picture.substr(0, 2) + comments + picture.substr(2);
    };
    const std::string longHeader = withComments(8 << 20);
    enum Outcome { kTold, kUntold, kRefused };
    const struct {
        const char* name;
        std::string bytes;
        Outcome outcome;
    } cases[] = {
        {"the picture itself", picture, kTold},
        {"a header that ends within the first bytes", withComments(ui::jpeg::kMostHeaderBytes - 4096), kTold},
        {"8 MB of markers before the frame", longHeader, kUntold},
        {"the markers cut within the first bytes", longHeader.substr(0, ui::jpeg::kMostHeaderBytes / 2),
         kRefused},
        {"the markers cut right at the first bytes' end", longHeader.substr(0, ui::jpeg::kMostHeaderBytes),
         kRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto told = ui::Image::decodingBytesWithin(c.bytes, kBox);
        switch (c.outcome) {
            case kTold:
                ASSERT_TRUE(told.has_value());
                EXPECT_EQ(*told, uint64_t(64 * 48 * 4));
                break;
            case kUntold:
                EXPECT_FALSE(told.has_value());
                break;
            case kRefused:
                EXPECT_EQ(told, std::optional<uint64_t>(0));
                break;
        }
    }
}

}  // namespace
