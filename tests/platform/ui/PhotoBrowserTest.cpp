/*
 * Opens a full-screen picture browser on three PNGs served from loopback and checks what it shows,
 * how swipes and taps move or close it, and what it does with an index out of range. The fixture
 * fills the delegate with URLs and placeholders, and open() hands that delegate to a new browser
 * and lets the UI settle. Tests then compare the browser's index, URL and label with the same
 * delegate's lists. PhotoBrowser::showing() is state shared by the whole process, so each test
 * ends by dismissing whatever is still up.
 */
#include "platform/ui/PhotoBrowser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/platform/net/LoopbackServer.h"
#include "tests/support/TestEnvironment.h"

namespace {

using ui::PhotoBrowser;
using ui::testing::Direction;

// Three pictures on a loopback host, each with a one-pixel placeholder of its own.
struct ThreeHostedPictures : ui::PhotoBrowserDelegate {
    std::vector<std::string> urls;
    std::vector<std::shared_ptr<const ui::Image>> placeholders;

    // Both lookups use at(), so a browser that asked for an index outside 0 to 2 would throw here
    // rather than read past the list.
    std::shared_ptr<const ui::Image> placeholderImageForIndex(PhotoBrowser&, int index) override {
        return placeholders.at(size_t(index));
    }
    std::string highQualityImageURLForIndex(PhotoBrowser&, int index) override {
        return urls.at(size_t(index));
    }
};

class PhotoBrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            const std::string path = "/photo" + std::to_string(i) + ".png";
            // The served picture is 8 by 6 and the placeholder 1 by 1, so the size alone tells a
            // test which of the two an image view holds.
            server.serve(path, *ui::Image::withColor(ui::Color::rgb(0, 0, 1), {8, 6})->pngData());
            pictures->placeholders.push_back(ui::Image::withColor(ui::Color::gray(), {1, 1}));
        }
        server.start();
        for (int i = 0; i < 3; ++i)
            pictures->urls.push_back(server.url("/photo" + std::to_string(i) + ".png"));
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
        driver.settle();
    }
    void TearDown() override {
        if (auto browser = PhotoBrowser::showing()) browser->dismiss();
    }

    // Count, index and delegate are set before show(). The index is passed on unchecked, so a test
    // can ask for one past the end.
    std::shared_ptr<PhotoBrowser> open(int index) {
        auto browser = std::make_shared<PhotoBrowser>();
        browser->imageCount = 3;
        browser->currentImageIndex = index;
        browser->setDelegate(pictures);
        browser->show();
        driver.settle();
        return browser;
    }

    nettest::LoopbackServer server;
    std::shared_ptr<ThreeHostedPictures> pictures = std::make_shared<ThreeHostedPictures>();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    ui::testing::Driver driver;
};

}  // namespace

TEST_F(PhotoBrowserTest, ShowsThePlaceholderThenTheFullPictureOfTheTappedIndex) {
    auto browser = open(1);
    ASSERT_EQ(PhotoBrowser::showing(), browser);
    EXPECT_TRUE(ui::testing::Driver::isVisible(*browser->imageView()));
    EXPECT_EQ(browser->indexLabel()->text(), "2/3");
    EXPECT_EQ(browser->currentImageURL(), pictures->urls[1]);
    // Compares pointers, not pixels: the wait ends as soon as the view holds another object than
    // the placeholder, which could also be null, hence the null check that follows.
    EXPECT_TRUE(
        kqx::testing::waitFor([&] { return browser->imageView()->image() != pictures->placeholders[1]; },
                              kqx::testing::kCrossThreadLimit));
    ASSERT_NE(browser->imageView()->image(), nullptr);
    EXPECT_EQ(browser->imageView()->image()->size().width, 8);
    EXPECT_EQ(server.hits("/photo1.png"), 1);
}

TEST_F(PhotoBrowserTest, SwipesMoveBetweenPicturesAndStopAtTheEnds) {
    auto browser = open(0);
    struct Step {
        Direction direction;
        int index;
    };
    // Each step holds the index expected after its swipe. Left goes forward and Right goes back;
    // the first Right at 0 and the third Left at 2 must leave the index as it was.
    const std::vector<Step> steps = {{Direction::Right, 0},
                                     {Direction::Left, 1},
                                     {Direction::Left, 2},
                                     {Direction::Left, 2},
                                     {Direction::Right, 1}};
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("swipe " + std::to_string(i));
        ASSERT_TRUE(driver.swipe(browser, steps[i].direction));
        driver.settle();
        EXPECT_EQ(browser->currentImageIndex, steps[i].index);
        EXPECT_EQ(browser->currentImageURL(), pictures->urls[size_t(steps[i].index)]);
        EXPECT_EQ(browser->indexLabel()->text(), std::to_string(steps[i].index + 1) + "/3");
    }
}

TEST_F(PhotoBrowserTest, ATapClosesIt) {
    auto browser = open(2);
    ASSERT_TRUE(driver.tap(browser));
    driver.settle();
    EXPECT_EQ(PhotoBrowser::showing(), nullptr);
    EXPECT_FALSE(browser->isShowing());
}

TEST_F(PhotoBrowserTest, AnIndexPastTheEndShowsTheLastPictureAndNoPicturesShowNothing) {
    auto browser = open(7);
    EXPECT_EQ(browser->currentImageIndex, 2);
    browser->dismiss();
    // imageCount keeps its default here. The earlier browser is dismissed first, so a null
    // showing() speaks for this one alone.
    auto empty = std::make_shared<PhotoBrowser>();
    empty->setDelegate(pictures);
    empty->show();
    EXPECT_EQ(PhotoBrowser::showing(), nullptr);
}
