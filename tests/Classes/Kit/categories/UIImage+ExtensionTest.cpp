/*
 * Tests scaling, cropping, thumbnails and stretchable images, first by the size of the result and
 * then by which part of the source survives. The sources are striped red, green and blue, so the
 * colour of a result pixel tells which source column or row it came from. Sizes that cannot be
 * drawn must give an empty pointer. Only the stretchable images are looked up by name, so that
 * test writes its own file and sets KQX_RESOURCES.
 */
#include "Classes/Kit/categories/UIImage+Extension.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Files.h"
#include "platform/ui/Image.h"
#include "tests/support/TestEnvironment.h"

namespace {

const ui::Color kRed = ui::Color::rgb(1, 0, 0);
const ui::Color kGreen = ui::Color::rgb(0, 1, 0);
const ui::Color kBlue = ui::Color::rgb(0, 0, 1);

// width x height pixels; columns [0, a) red, [a, b) green, [b, width) blue.
std::shared_ptr<const ui::Image> columns(int width, int height, int a, int b, double scale = 1) {
    // Widening to size_t before multiplying keeps the product out of int arithmetic. The pixels
    // are stored row by row, from the top.
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A pixel holds alpha in its highest byte, then red, green and blue, so 0xFFFF0000 is
            // opaque red.
            pixels[size_t(y) * width + x] = x < a ? 0xFFFF0000u : x < b ? 0xFF00FF00u : 0xFF0000FFu;
        }
    }
    // With a scale of 2 the same pixels cover half as many points each way: 600 x 200 pixels
    // measure 300 x 100 points.
    return ui::Image::fromPixels(width, height, std::move(pixels), scale);
}

// The same with rows instead of columns.
std::shared_ptr<const ui::Image> rows(int width, int height, int a, int b) {
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels[size_t(y) * width + x] = y < a ? 0xFFFF0000u : y < b ? 0xFF00FF00u : 0xFF0000FFu;
        }
    }
    return ui::Image::fromPixels(width, height, std::move(pixels));
}

std::shared_ptr<const ui::Image> plain(double width, double height) {
    return ui::Image::withColor(kRed, {width, height});
}

// The coordinates are added to the message because callers check several pixels in a loop.
void expectPixelColor(const ui::Image& image, int x, int y, const ui::Color& color) {
    const ui::Color c = image.pixelColor(x, y);
    EXPECT_NEAR(c.red, color.red, 0.02) << x << "," << y;
    EXPECT_NEAR(c.green, color.green, 0.02) << x << "," << y;
    EXPECT_NEAR(c.blue, color.blue, 0.02) << x << "," << y;
    EXPECT_NEAR(c.alpha, color.alpha, 0.02) << x << "," << y;
}

TEST(UIImageExtensionTest, OutputSizes) {
    struct Case {
        std::string name;
        std::shared_ptr<const ui::Image> result;
        int width;
        int height;
    };
    const auto source = plain(200, 100);
    // The results are computed while this table is built, before the first check. Scaling 200 x
    // 100 to width 100 uses the factor 0.5 and gives height 50, while width 400 would enlarge and
    // so leaves 200 x 100. The second thumbnail is 60 x 78 whatever the source measures.
    const Case cases[] = {
        {"scale for a smaller width", Extension::imageByScalingForWidth(*source, 100), 100, 50},
        {"scale for a larger width never enlarges", Extension::imageByScalingForWidth(*source, 400), 200,
         100},
        {"scale for the same width", Extension::imageByScalingForWidth(*source, 200), 200, 100},
        {"crop to a square", Extension::imageByScalingAndCroppingForSize(*source, {100, 100}), 100, 100},
        {"crop to 150 x 150", Extension::imageByScalingAndCroppingForSize(*source, {150, 150}), 150, 150},
        {"crop enlarging", Extension::imageByScalingAndCroppingForSize(*source, {300, 300}), 300, 300},
        {"stretch", Extension::scaleToSize(*source, {30, 70}), 30, 70},
        {"compress keeps the canvas", Extension::imageCompressWithSimple(*source, 0.5), 200, 100},
        {"thumbnail", Extension::generatePhotoThumbnail(*source), 64, 64},
        {"thumbnail 2", Extension::generatePhotoThumbnail2(*plain(300, 400)), 60, 78},
        {"thumbnail 2 of a small image", Extension::generatePhotoThumbnail2(*plain(10, 10)), 60, 78},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.result);
        EXPECT_EQ(c.result->pixelWidth(), c.width);
        EXPECT_EQ(c.result->pixelHeight(), c.height);
        // At scale 1 a point is a pixel, so the sizes asked for in points can be compared with
        // pixel counts.
        EXPECT_EQ(c.result->scale(), 1);
    }
}

TEST(UIImageExtensionTest, CroppingKeepsTheMiddle) {
    // 200 x 100 to 100 x 100 scales by 1 and keeps the middle 100 columns (all green).
    const auto wide = columns(200, 100, 50, 150);
    const auto square = Extension::imageByScalingAndCroppingForSize(*wide, {100, 100});
    ASSERT_TRUE(square);
    // Result columns 0 and 99 are source columns 50 and 149, the first and last green ones, so a
    // crop shifted by one column would show red or blue.
    for (const int x : {0, 50, 99}) expectPixelColor(*square, x, 50, kGreen);

    // 100 x 200 to 100 x 100 keeps the middle rows.
    const auto tall = rows(100, 200, 50, 150);
    const auto cut = Extension::imageByScalingAndCroppingForSize(*tall, {100, 100});
    ASSERT_TRUE(cut);
    // The same holds for rows: 0 and 99 come from source rows 50 and 149.
    for (const int y : {0, 50, 99}) expectPixelColor(*cut, 50, y, kGreen);

    // The same size is drawn as it is.
    const auto same = Extension::imageByScalingAndCroppingForSize(*wide, {200, 100});
    ASSERT_TRUE(same);
    // Column 10 lies in the red stripe and column 190 in the blue one, so nothing was cut from
    // either side.
    expectPixelColor(*same, 10, 10, kRed);
    expectPixelColor(*same, 190, 10, kBlue);
}

TEST(UIImageExtensionTest, ThumbnailIsTheCentredSquare) {
    // 300 x 100: the square is columns 100-199, all green.
    const auto thumbnail = Extension::generatePhotoThumbnail(*columns(300, 100, 100, 200));
    ASSERT_TRUE(thumbnail);
    // The 100 green columns shrink to 64, and the outermost pixels checked lie one inside the
    // edges, where scaling could mix in a neighbouring stripe.
    for (const int x : {1, 32, 62}) expectPixelColor(*thumbnail, x, 32, kGreen);

    // A 2x image gives its centred square too.
    const auto doubled = Extension::generatePhotoThumbnail(*columns(600, 200, 200, 400, 2));
    // In pixels the square is columns 200 to 399, but in points 100 to 199. Cutting the pixels
    // with the numbers in points would give red.
    ASSERT_TRUE(doubled);
    EXPECT_EQ(doubled->pixelWidth(), 64);
    for (const int x : {1, 32, 62}) expectPixelColor(*doubled, x, 32, kGreen);
}

TEST(UIImageExtensionTest, CompressDrawsAtTheTopLeftOfAClearCanvas) {
    // At 0.5 the 40 x 20 picture covers 20 x 10 of a canvas that stays 40 x 20. So (5, 5) is
    // inside it, (30, 5) to its right and (5, 15) below it.
    const auto result = Extension::imageCompressWithSimple(*plain(40, 20), 0.5);
    ASSERT_TRUE(result);
    expectPixelColor(*result, 5, 5, kRed);
    expectPixelColor(*result, 30, 5, ui::Color::clear());
    expectPixelColor(*result, 5, 15, ui::Color::clear());
}

TEST(UIImageExtensionTest, SizesThatCannotBeDrawnGiveNothing) {
    const auto source = plain(20, 10);
    EXPECT_FALSE(Extension::imageByScalingAndCroppingForSize(*source, {0, 10}));
    EXPECT_FALSE(Extension::imageByScalingAndCroppingForSize(*source, {-5, 10}));
    // A billion points each way would need 10^18 pixels, so this must be refused instead of
    // allocated.
    EXPECT_FALSE(Extension::imageByScalingAndCroppingForSize(*source, {1e9, 1e9}));
    EXPECT_FALSE(Extension::imageByScalingForWidth(*source, 0));
    EXPECT_FALSE(Extension::scaleToSize(*source, {0, 0}));
    EXPECT_FALSE(Extension::imageCompressWithSimple(*source, 0));
}

TEST(UIImageExtensionTest, ResizedImageCapsAreWholeFractionsOfTheSize) {
    const std::string folder = base::files::join(kqx::testing::sandboxHome(), "resources");
    ASSERT_TRUE(base::files::createDirectories(folder));
    // Odd sides make the halves 12.5 and 7.5, which tell cutting to a whole number apart from
    // rounding up.
    ASSERT_TRUE(base::files::writeAtomically(folder + "/bubble.png", *plain(25, 15)->pngData()));
    setenv("KQX_RESOURCES", folder.c_str(), 1);

    const auto half = Extension::resizedImageWithName("bubble");
    ASSERT_TRUE(half);
    EXPECT_TRUE(half->isResizable());
    EXPECT_EQ(half->capInsets().left, 12);  // 25 x 0.5 cut to a whole number
    EXPECT_EQ(half->capInsets().top, 7);

    // The first factor sets the left cap and the second the top one: 25 x 0.3 = 7.5 is cut to 7,
    // and 15 x 0.8 is 12.
    const auto custom = Extension::resizedImageWithName("bubble", 0.3, 0.8);
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->capInsets().left, 7);
    EXPECT_EQ(custom->capInsets().top, 12);

    EXPECT_FALSE(Extension::resizedImageWithName("no_such_bubble"));
    unsetenv("KQX_RESOURCES");
}

}  // namespace
