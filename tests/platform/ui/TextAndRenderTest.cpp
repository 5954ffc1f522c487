/*
 * Checks text measuring, image making and view drawing by reading back sizes and pixels. The text
 * tests mostly compare results with a font's line height or with each other, not with fixed sizes.
 * The drawing tests build a window of coloured views, render it to a PNG file or straight to an
 * image, and sample chosen points. At two pixels a point, coordinates are doubled before a pixel
 * is read. Where red is drawn over white, the green channel shows whether the background comes
 * through.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/ImageShapes.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Render.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

using namespace ui;

TEST(TextMeasurement, EmptyOneLineWrappedAndBounded) {
    const Font font = Font::systemFont(15);
    EXPECT_EQ(boundingSize("", font, {100, 1000}), (Size{0, 0}));
    const Size one = boundingSize("招聘", font, {1000, 1000});
    EXPECT_GT(one.width, 20);
    EXPECT_NEAR(one.height, font.lineHeight(), 1.0);
    const std::string long_text = "珠宝行业招聘信息，欢迎各位求职者投递简历，我们将尽快与您联系安排面试。";
    const Size wrapped = boundingSize(long_text, font, {100, 10000});
    EXPECT_LE(wrapped.width, 100);
    // The text must wrap to at least three lines; the one point of slack absorbs small differences
    // in line height.
    EXPECT_GT(wrapped.height, 3 * one.height - 1);
    const Size bounded = boundingSize(long_text, font, {100, 2.5 * one.height});
    // Room for two and a half lines yields two whole ones, since a line that does not fit is left
    // out. The height of one line is taken from the wrapped text: its height divided by its
    // rounded number of lines.
    EXPECT_NEAR(bounded.height, 2 * wrapped.height / std::round(wrapped.height / one.height), 1.0);
    // With 0 as the last argument the same text stays on one line and runs past the width of 100
    // instead of wrapping.
    const Size singleLine = boundingSize(long_text, font, {100, 10000}, 0);
    EXPECT_GT(singleLine.width, 100);
    EXPECT_NEAR(singleLine.height, one.height, 1.0);
    // Not rounded: fractional sizes come back as they are.
    const double latin = boundingSize("Hello", font, {1000, 1000}).width;
    EXPECT_NE(std::floor(latin), latin);
}

TEST(TextMeasurement, SameNumbersEveryTime) {
    const Font font = Font::systemFont(17);
    const Size a = boundingSize("Hello 世界 👍", font, {375, 1000});
    const Size b = boundingSize("Hello 世界 👍", font, {375, 1000});
    EXPECT_EQ(a, b);
    EXPECT_GT(Font::boldSystemFont(17).lineHeight(), 17);
}

// Indexes count UTF-16 units: the paperclip takes 2 and 3, so "d" is at 5 and the range has length
// 6. The width of 0 given to the layout does not wrap the text, which stays on one line.
TEST(TextLayout, IndexAtPointFindsCharactersOnlyInsideLines) {
    AttributedString text("ab📎cd");
    TextLayout layout(text, 0, Font::systemFont(17));
    ASSERT_EQ(layout.lines().size(), 1u);
    EXPECT_EQ(layout.lines()[0].range, (TextRange{0, 6}));
    const auto& line = layout.lines()[0];
    EXPECT_EQ(layout.indexAtPoint({1, line.origin.y}), std::optional<size_t>(0));
    // A line's origin is on its baseline, so one point above the ascent is already outside the
    // line. The result is then no index at all, not the nearest character.
    EXPECT_EQ(layout.indexAtPoint({1, line.origin.y - line.ascent - 1}), std::nullopt);
    EXPECT_EQ(layout.indexAtPoint({line.width + 5, line.origin.y}), std::nullopt);
    EXPECT_EQ(layout.indexAtPoint({layout.size().width - 1, line.origin.y}), std::optional<size_t>(5));
}

TEST(Label, TextRectIsCentredVerticallyAndSizeThatFitsWraps) {
    auto label = std::make_shared<Label>(Rect::make(0, 0, 200, 100));
    label->setText("公司");
    const Rect r = label->textRectForBounds(label->bounds(), 1);
    EXPECT_NEAR(r.midY(), 50, 0.01);
    // The limit on lines has to go before the size is asked for, or the text could not wrap. The
    // height of 0 passed to sizeThatFits does not cap the answer, which must exceed one and a half
    // lines.
    label->setNumberOfLines(0);
    label->setText(std::string(40, 'x') + " " + std::string(40, 'y'));
    const Size fit = label->sizeThatFits({200, 0});
    EXPECT_LE(fit.width, 200);
    EXPECT_GT(fit.height, label->font().lineHeight() * 1.5);
}

TEST(Image, CircleIsRoundWithASoftEdgeAtItsScale) {
    struct Case {
        double diameter;
        double scale;
    };
    // The cases give 16, 24, 24 and 18 pixels across, so the same diameter is tried at two scales
    // and the scale of 1 is covered as well.
    for (const Case& c : {Case{8, 2}, Case{12, 2}, Case{8, 3}, Case{18, 1}}) {
        SCOPED_TRACE(::testing::Message() << c.diameter << "@" << c.scale);
        auto dot = circleImage(Color::rgb(1, 0, 0), c.diameter, c.scale);
        ASSERT_TRUE(dot);
        EXPECT_EQ(dot->size(), (Size{c.diameter, c.diameter}));
        const int n = dot->pixelWidth();
        EXPECT_EQ(dot->pixelColor(0, 0).alpha, 0);  // corners stay clear
        EXPECT_EQ(dot->pixelColor(n - 1, n - 1).alpha, 0);
        EXPECT_EQ(dot->pixelColor(n / 2, n / 2), Color::rgb(1, 0, 0));
        EXPECT_GT(dot->pixelColor(n / 2, 0).alpha, 0.9);  // the edge's middle is inside
        // Somewhere on the rim a pixel is only partly covered: the edge is antialiased.
        bool soft = false;
        // A quarter of the way down, the rim crosses the pixel row at a slant. With 16 pixels, row
        // 4 meets it between about 0.6 and 1.1 pixels from the left, so the first pixel is partly
        // covered.
        for (int x = 0; x < n && !soft; ++x) {
            const double a = dot->pixelColor(x, n / 4).alpha;
            soft = a > 0 && a < 1;
        }
        EXPECT_TRUE(soft);
    }
}

TEST(Image, PngAndJpegRoundTripsAndScaling) {
    auto red = Image::withColor(Color::rgb(1, 0, 0), {40, 20});
    auto png = red->pngData();
    ASSERT_TRUE(png);
    auto back = Image::withData(*png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 40);
    EXPECT_NEAR(back->pixelColor(5, 5).red, 1.0, 0.01);
    auto jpeg = red->jpegData(0.5);
    ASSERT_TRUE(jpeg);
    auto fromJpeg = Image::withData(*jpeg);
    ASSERT_TRUE(fromJpeg);
    // JPEG is lossy, so the colour may drift further than after the PNG round trip.
    EXPECT_NEAR(fromJpeg->pixelColor(5, 5).red, 1.0, 0.05);
    EXPECT_EQ(red->scaledToFillAndCropped({150, 150})->pixelWidth(), 150);
    // The image keeps its proportions: 40 by 20 fitted into 10 by 10 is limited by its width and
    // becomes 10 wide. Room for 400 does not enlarge it with false passed, so it stays at 40.
    EXPECT_EQ(red->fittedInto({10, 10}, false)->pixelWidth(), 10);
    EXPECT_EQ(red->fittedInto({400, 400}, false)->pixelWidth(), 40);
    EXPECT_FALSE(Image::withData("not an image"));
    // Half a PNG still begins with a valid signature, yet it must give no image rather than a
    // partly decoded one.
    EXPECT_FALSE(Image::withData(png->substr(0, png->size() / 2)));
}

// Stretched wider and taller, a resizable image keeps its caps and fills the middle; caps that
// meet (a bubble's 0.8 and 0.2 of its size) stretch the pixel where they meet.
TEST(Render, AResizableImageFillsItsMiddleAlsoWhenItsCapsMeet) {
    // In the last two cases the caps add up to the full 40 points each way, 32 + 8, which leaves
    // no middle to stretch.
    const EdgeInsets cases[] = {{10, 10, 10, 10}, {32, 32, 8, 8}, {32, 8, 8, 32}};  // top, left, bottom, right
    auto red = Image::withColor(Color::rgb(1, 0, 0), {40, 40});
    for (const EdgeInsets& caps : cases) {
        SCOPED_TRACE(std::to_string(caps.left) + "/" + std::to_string(caps.right));
        auto window = std::make_shared<Window>();
        window->setBackgroundColor(Color::white());
        auto view = std::make_shared<ImageView>(Rect::make(0, 0, 120, 100));
        view->setImage(red->resizableImage(caps));
        window->addSubview(view);
        // Each case writes over the same file, so the picture is decoded before the next case
        // renders.
        const std::string path = kqx::testing::sandboxHome() + "/stretched.png";
        ASSERT_TRUE(render(*window, path));
        auto decoded = Image::withContentsOfFile(path);
        ASSERT_TRUE(decoded);
        // Two opposite corners, the centre, the top edge and the left edge. With caps of 32 and 8
        // the centre point still lies between them, as the view is 120 by 100.
        for (const Point p : {Point{1, 1}, Point{60, 50}, Point{118, 98}, Point{60, 1}, Point{1, 50}}) {
            SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
            const Color pixel = decoded->pixelColor(2 * p.x, 2 * p.y);
            // White has full red too, so this check alone would pass on an unfilled spot; the
            // green one tells them apart.
            EXPECT_NEAR(pixel.red, 1.0, 0.02);
            EXPECT_NEAR(pixel.green, 0.0, 0.02);  // not the white behind
        }
    }
}

// A round badge image stretched by its middle (caps of 9 and 8 points of 18) into a dot of
// 10 by 10. Regression: the caps were drawn full size, overlapping into a notched square whose
// corners were red.
TEST(Render, AResizableImageSmallerThanItsCapsShrinksThemAndStaysRound) {
    auto disc = std::make_shared<View>(Rect::make(0, 0, 18, 18));
    disc->setBackgroundColor(Color::rgb(1, 0, 0));
    disc->layer().cornerRadius = 9;
    auto badge = renderToImage(*disc, 2);
    ASSERT_TRUE(badge);
    auto window = std::make_shared<Window>();
    window->setBackgroundColor(Color::white());
    auto dot = std::make_shared<ImageView>(Rect::make(10, 10, 10, 10));
    // A left cap of 9 and one stretched point leave 8 for the right cap. Together the caps need 17
    // points, but the view has 10, so they must shrink.
    dot->setImage(badge->stretchableImage(9, 9));
    window->addSubview(dot);
    auto picture = renderToImage(*window, 2);
    ASSERT_TRUE(picture);
    // The dot has its centre at (15, 15) and a radius of 5. The pixel sampled at (10.5, 10.5) lies
    // about 6 points from the centre, inside the view's square but outside the circle.
    for (const Point corner : {Point{10.5, 10.5}, Point{19.5, 10.5}, Point{10.5, 19.5}, Point{19.5, 19.5}}) {
        SCOPED_TRACE(std::to_string(corner.x) + ", " + std::to_string(corner.y));
        EXPECT_GT(picture->pixelColor(int(2 * corner.x), int(2 * corner.y)).green, 0.9)
            << "white outside the dot";
    }
    for (const Point inside :
         {Point{15, 15}, Point{15, 10.5}, Point{10.5, 15}, Point{19.5, 15}, Point{15, 19.5}}) {
        SCOPED_TRACE(std::to_string(inside.x) + ", " + std::to_string(inside.y));
        const Color pixel = picture->pixelColor(int(2 * inside.x), int(2 * inside.y));
        EXPECT_GT(pixel.red, 0.95);
        // The bound is loose because some samples sit close to the rim: the pixel at (19.5, 15) is
        // about 4.76 points from the centre, where the edge's blending may let in some white.
        EXPECT_LT(pixel.green, 0.5);
    }
}

// Regression: the nine parts of a stretched image placed at fractions of a pixel each covered
// only their share of the pixels where they meet, and the white behind showed through as light
// seams across an even red.
TEST(Render, AStretchedImageAtFractionsOfAPixelHasNoSeams) {
    auto red = Image::withColor(Color::rgb(1, 0, 0), {20, 20})->resizableImage({8, 9, 8, 9});
    // The frames put the joints between parts inside pixels. In the first, the left cap of 9
    // points ends at 19.3 points, which is 38.6 pixels, so two parts share pixel 38.
    const Rect frames[] = {Rect::make(10.3, 10.4, 31.3, 18), Rect::make(7.7, 20.2, 24.6, 18.3),
                           Rect::make(3.25, 5.75, 60.1, 30.6)};
    for (const Rect& frame : frames) {
        SCOPED_TRACE(std::to_string(frame.x()) + " x " + std::to_string(frame.width()));
        auto window = std::make_shared<Window>();
        window->setBackgroundColor(Color::white());
        auto view = std::make_shared<ImageView>(frame);
        view->setImage(red);
        window->addSubview(view);
        auto picture = renderToImage(*window, 2);
        ASSERT_TRUE(picture);
        // Every whole pixel inside the frame, along the rows and columns through the parts.
        const int left = int(std::ceil(2 * frame.minX())), right = int(std::floor(2 * frame.maxX())) - 1;
        const int top = int(std::ceil(2 * frame.minY())), bottom = int(std::floor(2 * frame.maxY())) - 1;
        // These rows cross the upright joints in the top, middle and bottom parts; the columns
        // below do the same for the level joints. The assertion ends the test at the first light
        // pixel.
        for (const int y : {top + 1, int(2 * frame.midY()), bottom - 1})
            for (int x = left; x <= right; ++x) {
                SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
                ASSERT_LT(picture->pixelColor(x, y).green, 0.02);
            }
        for (const int x : {left + 1, int(2 * frame.midX()), right - 1})
            for (int y = top; y <= bottom; ++y) {
                SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
                ASSERT_LT(picture->pixelColor(x, y).green, 0.02);
            }
    }
}

TEST(Render, ASampleScreenIsAValidPngOfTheScreensPixels) {
    auto window = std::make_shared<Window>();
    window->setBackgroundColor(Color::white());
    auto title = std::make_shared<Label>(Rect::make(20, 40, 335, 30));
    title->setText("珠宝招聘");
    title->setFont(Font::boldSystemFont(20));
    title->setTextAlignment(TextAlignment::Center);
    window->addSubview(title);
    auto card = std::make_shared<View>(Rect::make(20, 100, 335, 120));
    card->setBackgroundColor(Color::hex(0xF5A623));
    card->layer().cornerRadius = 8;
    card->layer().borderWidth = 1;
    card->layer().borderColor = Color::gray();
    window->addSubview(card);
    auto image = std::make_shared<ImageView>(Rect::make(10, 10, 60, 60));
    image->setImage(Image::withColor(Color::rgb(0, 0.5, 1), {30, 30}));
    image->setContentMode(ContentMode::ScaleAspectFit);
    card->addSubview(image);
    const std::string path = kqx::testing::sandboxHome() + "/screen.png";
    ASSERT_TRUE(render(*window, path));
    auto decoded = Image::withContentsOfFile(path);
    ASSERT_TRUE(decoded);
    // The window is 375 by 667 points unless told otherwise, and the file has two pixels a point.
    EXPECT_EQ(decoded->pixelWidth(), 750);
    EXPECT_EQ(decoded->pixelHeight(), 1334);
    // The card spans y 100 to 220 and the image covers x 30 to 90 and y 110 to 170 of the window,
    // so (200, 200) shows the card alone.
    EXPECT_NEAR(decoded->pixelColor(2 * 200, 2 * 200).red, 0xF5 / 255.0, 0.02);  // the card
    EXPECT_NEAR(decoded->pixelColor(2 * 60, 2 * 150).blue, 1.0, 0.02);           // the image inside it
    // With KQX_SNAPSHOTS set, a copy goes to that directory for viewing; whether it was written
    // does not affect the test.
    if (const char* dir = std::getenv("KQX_SNAPSHOTS")) render(*window, std::string(dir) + "/sample-screen.png");
}

TEST(Render, WindowsAreDrawnOneOverTheOtherInOrder) {
    // The screen below; above it a window that is clear but for a half-transparent cover and a
    // panel in its middle, as an alert's window is.
    auto screen = std::make_shared<Window>();
    screen->setBackgroundColor(Color::rgb(1, 0, 0));
    auto alerts = std::make_shared<Window>();
    alerts->setBackgroundColor(Color::clear());
    auto cover = std::make_shared<View>(alerts->bounds());
    cover->setBackgroundColor(Color::rgb(0, 0, 0, 0.5));
    alerts->addSubview(cover);
    auto panel = std::make_shared<View>(Rect::make(100, 300, 175, 100));
    panel->setBackgroundColor(Color::rgb(0, 0, 1));
    // Added after the cover, the panel is drawn over it and keeps its full blue.
    alerts->addSubview(panel);

    // The null between the windows is skipped, and the later window is drawn over the earlier one.
    // Half-transparent black over red leaves a red of 0.5.
    auto both = renderToImage(std::vector<const View*>{screen.get(), nullptr, alerts.get()}, 1);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->pixelWidth(), int(screen->bounds().width()));
    const Color dimmed = both->pixelColor(10, 10);
    EXPECT_NEAR(dimmed.red, 0.5, 0.02) << "the screen shows through the cover";
    EXPECT_NEAR(both->pixelColor(150, 350).blue, 1.0, 0.02) << "the panel on top";
    // With nothing but null in the list there is nothing to draw, and the result is null rather
    // than an empty image.
    EXPECT_EQ(renderToImage(std::vector<const View*>{nullptr}), nullptr);
}
