/*
 * Tests images made from a colour, a faded copy of an image, and a gradient drawn on a canvas, by
 * reading back single pixels. The gradient needs a canvas, so a small view draws it and is
 * rendered to an image first.
 */
#include "Classes/Kit/categories/UIImage+Color.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Image.h"
#include "platform/ui/Render.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace {

// Channels run from 0 to 1, so the default tolerance of 0.02 allows about 5 steps of 255, enough
// for rounding to 8 bits.
void expectColor(const ui::Color& c, const ui::Color& expected, double tolerance = 0.02) {
    EXPECT_NEAR(c.red, expected.red, tolerance);
    EXPECT_NEAR(c.green, expected.green, tolerance);
    EXPECT_NEAR(c.blue, expected.blue, tolerance);
    EXPECT_NEAR(c.alpha, expected.alpha, tolerance);
}

TEST(UIImageColorTest, ColourImages) {
    const auto color = ui::Color::rgb255(255, 128, 0);
    const auto sized = Color::imageWithColor(color, {6, 4});
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->pixelWidth(), 6);
    EXPECT_EQ(sized->pixelHeight(), 4);
    // Pixel (5, 3) is the last one of a 6 x 4 image, so the fill has to reach the far corner.
    expectColor(sized->pixelColor(5, 3), color);

    const auto dot = Color::imageWithColor(color);
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->size(), (ui::Size{1, 1}));
    expectColor(dot->pixelColor(0, 0), color);
}

TEST(UIImageColorTest, AlphaCopyAtTheScreensScale) {
    const auto source = Color::imageWithColor(ui::Color::rgb(0, 0, 1), {10, 5});
    const auto faded = Color::imageByApplyingAlpha(*source, 0.5);
    ASSERT_TRUE(faded);
    EXPECT_EQ(faded->scale(), ui::Screen::main().scale());
    EXPECT_EQ(faded->size(), (ui::Size{10, 5}));
    // 10 points give 20 pixels, so this number holds only on a screen of scale 2.
    EXPECT_EQ(faded->pixelWidth(), 20);
    expectColor(faded->pixelColor(3, 3), ui::Color::rgb(0, 0, 1, 0.5));
    // Upright: the top row of a two-colour image stays on top.
    std::vector<uint32_t> twoRows = {0xFFFF0000u, 0xFF00FF00u};
    const auto upright = Color::imageByApplyingAlpha(*ui::Image::fromPixels(1, 2, twoRows), 1);
    ASSERT_TRUE(upright);
    expectColor(upright->pixelColor(0, 0), ui::Color::rgb(1, 0, 0));
    // The 1 x 2 source becomes 2 x 4 pixels at scale 2: rows 0 and 1 are red, rows 2 and 3 green.
    expectColor(upright->pixelColor(0, 3), ui::Color::rgb(0, 1, 0));
}

// A view that draws the gradient of a 100-point-high image.
class GradientView : public ui::View {
  public:
    using View::View;
    void draw(ui::Canvas& canvas, const ui::Rect&) const override {
        // The image only lends its height to the gradient; its white never reaches the canvas.
        Color::drawLinearGradient(*ui::Image::withColor(ui::Color::white(), {10, 100}), canvas);
    }
};

TEST(UIImageColorTest, LinearGradientFadesDownTheImageHeight) {
    auto view = std::make_shared<GradientView>(ui::Rect::make(0, 0, 10, 200));
    const auto drawn = ui::renderToImage(*view, 1);
    ASSERT_TRUE(drawn);
    // The alpha falls evenly from 0.5 at the top to 0 at row 100, so row 50 has 0.25 and row 99
    // about 0.005.
    const auto shade = [](double alpha) { return ui::Color::rgb255(33, 33, 33, alpha); };
    expectColor(drawn->pixelColor(5, 0), shade(0.5));
    expectColor(drawn->pixelColor(5, 50), shade(0.25));
    EXPECT_NEAR(drawn->pixelColor(5, 99).alpha, 0, 0.02);
    EXPECT_EQ(drawn->pixelColor(5, 150).alpha, 0);  // nothing after the end point
}

}  // namespace
