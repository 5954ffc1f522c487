/*
 * Tests a five-star bar that turns a touch position into a rating in half steps, shows it as full,
 * half and empty stars, and tells a delegate about changes. The fixture's makeBar puts a bar on
 * the window and loads its images, which also settles the star size, the bar's size and the
 * spacing. A slide then sends one whole touch through the window. The recorder hears of ratings
 * from touches and from displayRating alike, so both count when reports are compared.
 */
#include "Classes/Kit/widgets/RatingBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

struct RatingRecorder : RatingBarDelegate {
    std::vector<float> ratings;
    void ratingBarRatingChanged(RatingBar&, float rating) override { ratings.push_back(rating); }
};

class RatingBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window->makeKeyAndVisible();
        recorder = std::make_shared<RatingRecorder>();
    }

    // A bar at (30, 100) on the window, with the 20-point stars of the evaluation screens.
    std::shared_ptr<RatingBar> makeBar(double width) {
        // A height of 0 is enough, since setting the images makes the bar as high as a star.
        auto bar = std::make_shared<RatingBar>(ui::Rect::make(30, 100, width, 0));
        window->addSubview(bar);
        bar->setImageDeselected("star_deselected", "star_halfselected", "star_fullselected", recorder);
        return bar;
    }

    // A finger put down at startX, slid to each x in turn and lifted at the last (bar
    // coordinates).
    void slide(const RatingBar& bar, double startX, const std::vector<double>& xs) {
        // A null target view means window coordinates, which the touch calls take.
        const ui::Point origin = bar.convertPointToView({0, 0}, nullptr);
        const double y = origin.y + 10;
        // A new id for each slide keeps one gesture from passing for the continuation of another.
        const int id = nextTouch++;
        window->touchBegan(id, {origin.x + startX, y});
        for (double x : xs) window->touchMoved(id, {origin.x + x, y});
        // The lift reads the last position, so xs must not be empty.
        window->touchEnded(id, {origin.x + xs.back(), y});
    }

    std::string starImage(const RatingBar& bar, int k) { return bar.star(k)->image()->name(); }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RatingRecorder> recorder;
    int nextTouch = 1;
};

TEST_F(RatingBarTest, ATouchRatesByTheBandItEndsIn) {
    // 160 points wide with 20-point stars: the gap is exactly 10, so every band edge is a
    // whole point. Bands close with < at 1 and 1.5 and with <= everywhere else.
    struct Case {
        double x;
        float rating;
    };
    // The gap is (160 - 5 * 20) / 6 = 10, so star 1 spans 10 to 30 and star 2 spans 40 to 60. At
    // 20, the middle of star 1, the rating is still 0.5; at 40, the left edge of star 2, it is
    // already 1.5. Left of 0 and right of 160 it is 0.
    const Case cases[] = {
        {-1, 0},  {0, 0.5f},   {20, 0.5f},  {21, 1},  {39, 1},  {40, 1.5f},  {49, 1.5f},  {50, 2},
        {70, 2},  {71, 2.5f},  {80, 2.5f},  {81, 3},  {100, 3}, {101, 3.5f}, {110, 3.5f}, {111, 4},
        {130, 4}, {131, 4.5f}, {140, 4.5f}, {141, 5}, {160, 5}, {161, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        auto bar = makeBar(160);
        ASSERT_EQ(bar->bounds().width(), 160);
        bar->displayRating(c.rating == 5 ? 1 : 5);  // so that every case is a change
        // The finger goes down at 80, inside the bar, so that the bar gets the touch even when it
        // ends outside at -1 or 161.
        slide(*bar, 80, {c.x});
        EXPECT_EQ(bar->rating(), c.rating);
        EXPECT_EQ(bar->lastRating(), c.rating);
        // The next bar takes the same place, so this one must not stay to catch its touches.
        bar->removeFromSuperview();
    }
}

TEST_F(RatingBarTest, TheEvaluationScreensBarWithItsUnevenGap) {
    // 150 wide, 20-point stars: a gap of 8.33 points.
    struct Case {
        double x;
        float rating;
    };
    // The first half step ends at 8.33 + 10 = 18.33, so 20 rates 1 here, while on the 160-point
    // bar it rates 0.5.
    for (const auto& c : {Case{5, 0.5f}, Case{20, 1}, Case{149, 5}, Case{151, 0}}) {
        SCOPED_TRACE(c.x);
        auto bar = makeBar(150);
        slide(*bar, 75, {c.x});
        EXPECT_EQ(bar->rating(), c.rating);
        bar->removeFromSuperview();
    }
    // The two positions lie just below and just above the edge at 18.3333.
    EXPECT_FLOAT_EQ(RatingBar::ratingForPosition(8.3333 + 10, 150, 20), 0.5f);
    EXPECT_FLOAT_EQ(RatingBar::ratingForPosition(8.3334 + 10 + 0.01, 150, 20), 1);
}

TEST_F(RatingBarTest, OnlyMovesAndLiftsRateAndEachBandIsToldOnce) {
    auto bar = makeBar(160);
    const int id = nextTouch++;
    const ui::Point origin = bar->convertPointToView({0, 0}, nullptr);
    // At 150 the finger is in the band for 5, so a rating on touch down would show at once.
    window->touchBegan(id, {origin.x + 150, origin.y + 5});
    EXPECT_TRUE(recorder->ratings.empty()) << "putting the finger down rates nothing";
    EXPECT_EQ(bar->rating(), 0);

    // These four lie in the band for 3, above 80 and up to 100, and the next two in the band for
    // 3.5. Six moves and a lift therefore make two reports.
    for (double x : {82.0, 90.0, 95.0, 100.0}) window->touchMoved(id, {origin.x + x, origin.y + 5});
    for (double x : {105.0, 110.0}) window->touchMoved(id, {origin.x + x, origin.y + 5});
    window->touchEnded(id, {origin.x + 110, origin.y + 5});
    EXPECT_EQ(recorder->ratings, (std::vector<float>{3, 3.5f}));
    EXPECT_EQ(bar->rating(), 3.5f);
}

TEST_F(RatingBarTest, ARatingShowsFullHalfAndEmptyStars) {
    auto bar = makeBar(150);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(starImage(*bar, k), "star_deselected");

    bar->displayRating(3.5f);
    EXPECT_EQ(starImage(*bar, 1), "star_fullselected");
    EXPECT_EQ(starImage(*bar, 2), "star_fullselected");
    EXPECT_EQ(starImage(*bar, 3), "star_fullselected");
    EXPECT_EQ(starImage(*bar, 4), "star_halfselected");
    EXPECT_EQ(starImage(*bar, 5), "star_deselected");
    // Displaying a rating from code is reported just as a touch is.
    EXPECT_EQ(recorder->ratings, std::vector<float>{3.5f});

    bar->displayRating(0.5f);
    EXPECT_EQ(starImage(*bar, 1), "star_halfselected");
    for (int k = 2; k <= 5; ++k) EXPECT_EQ(starImage(*bar, k), "star_deselected");
}

TEST_F(RatingBarTest, AReadOnlyBarIgnoresTouchesButStillDisplays) {
    auto bar = makeBar(160);
    bar->setIsIndicator(true);
    // On a bar that takes touches these positions would rate 2 and then 5.
    slide(*bar, 10, {60, 150});
    EXPECT_EQ(bar->rating(), 0);
    EXPECT_TRUE(recorder->ratings.empty());

    bar->displayRating(4);
    EXPECT_EQ(bar->rating(), 4);
    EXPECT_EQ(starImage(*bar, 4), "star_fullselected");
    EXPECT_EQ(recorder->ratings, std::vector<float>{4});
}

TEST_F(RatingBarTest, SetUpSizesTheBarAndSpacesTheStarsEvenly) {
    auto wide = makeBar(150);
    EXPECT_EQ(wide->frame(), ui::Rect::make(30, 100, 150, 20));
    EXPECT_EQ(wide->starSize(), (ui::Size{20, 20}));
    // Five stars leave 50 of the 150 points, shared by six gaps, so star 2 starts at 2 * 8.33 + 20
    // = 36.67.
    const double gap = 50.0 / 6;
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const ui::Rect f = wide->star(i)->frame();
        EXPECT_NEAR(f.x(), i * gap + (i - 1) * 20, 1e-9);
        EXPECT_EQ(f.y(), 0);
        EXPECT_EQ(f.size, (ui::Size{20, 20}));
        // The stars take no touches themselves, so a finger on a star reaches the bar.
        EXPECT_FALSE(wide->star(i)->isUserInteractionEnabled());
    }

    // Narrower than five stars: widened to exactly five, no gaps, origin kept.
    auto narrow = makeBar(50);
    EXPECT_EQ(narrow->frame(), ui::Rect::make(30, 100, 100, 20));
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(narrow->star(i)->frame().x(), (i - 1) * 20.0);

    // Setting the images again replaces the row of stars.
    narrow->setImageDeselected("star_deselected", "star_halfselected", "star_fullselected", recorder);
    EXPECT_EQ(narrow->subviews().size(), 5u);
}

TEST_F(RatingBarTest, WithoutAHalfImageTheEmptyStarStandsIn) {
    auto bar = std::make_shared<RatingBar>(ui::Rect::make(0, 0, 150, 0));
    bar->setImageDeselected("star_deselected", std::nullopt, "star_fullselected", recorder);
    // A rating of 1.5 asks for a half star at position 2, the image that was left out.
    bar->displayRating(1.5f);
    EXPECT_EQ(starImage(*bar, 1), "star_fullselected");
    EXPECT_EQ(starImage(*bar, 2), "star_deselected");
}

TEST_F(RatingBarTest, MissingImagesAndABarNeverSetUpDoNotBreak) {
    auto bare = std::make_shared<RatingBar>(ui::Rect::make(0, 300, 150, 30));
    window->addSubview(bare);
    bare->setDelegate(recorder);
    // With a star width of 0 the gap is 150 / 6 = 25, and the band for 5 begins after 5 * 25 =
    // 125.
    slide(*bare, 5, {140});
    EXPECT_EQ(bare->rating(), 5);  // no stars yet: the whole width is gaps
    bare->displayRating(2);
    // Positions count from 1 to 5; outside them, or before the images are set, star() gives null.
    EXPECT_EQ(bare->star(1), nullptr);
    EXPECT_EQ(bare->star(0), nullptr);
    EXPECT_EQ(bare->star(6), nullptr);

    auto missing = std::make_shared<RatingBar>(ui::Rect::make(0, 400, 150, 30));
    window->addSubview(missing);
    missing->setImageDeselected("no_such_star", "no_such_half", "no_such_full", recorder);
    EXPECT_EQ(missing->starSize(), (ui::Size{0, 0}));
    // Five stars of width 0 fit into 150, so the bar is not widened.
    EXPECT_EQ(missing->frame().width(), 150);
    missing->displayRating(3);
    EXPECT_EQ(missing->star(3)->image(), nullptr);
}

}  // namespace
