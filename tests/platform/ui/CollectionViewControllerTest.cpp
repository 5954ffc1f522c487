/*
 * Checks a view controller whose view is itself a collection view, and how images are decoded to
 * cover a box. The screen tests put a Grid inside a navigation controller in a window, let the
 * Driver settle, and then select, push and pop as a user would. Grid is data source and layout
 * delegate in one, which works without any wiring in the tests. The decoding test needs no window
 * and compares pixel sizes and colour.
 */
#include "platform/ui/CollectionViewController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;

namespace {

// A grid of squares, 60 points each, answering as data source and flow-layout delegate.
struct Grid : CollectionViewController {
    // The flow layout goes in through the constructor; the sizes it uses come back from the
    // screen's size method below.
    Grid() : CollectionViewController(std::make_shared<CollectionViewFlowLayout>()) {}
    int items = 30;
    std::vector<IndexPath> picked;
    int collectionViewNumberOfItemsInSection(CollectionView&, int) override { return items; }
    std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView& view,
                                                                             const IndexPath& path) override {
        return view.dequeueReusableCellWithReuseIdentifier("square", path);
    }
    std::optional<Size> collectionViewLayoutSizeForItemAtIndexPath(CollectionView&, CollectionViewLayout&,
                                                                   const IndexPath&) override {
        return Size{60, 60};
    }
    void collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath& path) override {
        picked.push_back(path);
    }
};

struct CollectionViewControllerTest : ::testing::Test {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    ui::testing::Driver driver;

    // Settles before returning, so callers find the screen already shown and laid out. The
    // navigation controller is handed back for tests that push and pop.
    std::shared_ptr<NavigationController> show(const std::shared_ptr<ViewController>& screen) {
        auto navigation = NavigationController::withRootViewController(screen);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        driver.settle();
        return navigation;
    }
};

}  // namespace

TEST_F(CollectionViewControllerTest, TheViewIsACollectionLaidOutByItsLayoutAndAnsweredByTheScreen) {
    auto grid = std::make_shared<Grid>();
    show(grid);
    auto view = grid->collectionView();
    ASSERT_TRUE(view);
    // The pointers are compared raw because the two accessors return different types for the same
    // object.
    EXPECT_EQ(view.get(), grid->view().get());
    EXPECT_EQ(view->collectionViewLayout(), grid->collectionViewLayout());
    EXPECT_EQ(view->numberOfItemsInSection(0), 30);
    const auto first = view->layoutAttributesForItemAtIndexPath(IndexPath::forItem(0, 0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frame.size, (Size{60, 60})) << "the screen is the flow layout's delegate";
    ASSERT_TRUE(driver.selectItem(view, 0, 4));
    // Mind the order: the driver takes section then item (0, 4), while forItem takes item then
    // section (4, 0). Both name item 4 of section 0.
    EXPECT_EQ(grid->picked, std::vector<IndexPath>{IndexPath::forItem(4, 0)});
}

TEST_F(CollectionViewControllerTest, SelectedItemsAreClearedWhenTheScreenAppearsAgainUnlessItKeepsThem) {
    // The flag is both the setting and the expected answer: true must leave no selection after the
    // return, false must keep item 2 selected.
    for (bool clears : {true, false}) {
        SCOPED_TRACE(clears);
        auto grid = std::make_shared<Grid>();
        grid->clearsSelectionOnViewWillAppear = clears;
        auto navigation = show(grid);
        ASSERT_TRUE(driver.selectItem(grid->collectionView(), 0, 2));
        // The push takes the grid off the screen, so that the pop makes it appear a second time.
        // Without that round trip the setting would not come into play.
        navigation->pushViewController(std::make_shared<ViewController>(), false);
        driver.settle();
        navigation->popViewControllerAnimated(false);
        driver.settle();
        EXPECT_EQ(grid->collectionView()->indexPathsForSelectedItems().empty(), clears);
    }
}

// The JPEG sizes here are eighths of 800 x 600. At 2/8 the picture is 200 x 150, which covers a
// box of 150 but is one pixel too low for 151, so that one gets 3/8, 300 x 225. Both sides must
// cover, not just the wider one.
TEST(ImageCoveringDecodeTest, AJpegIsDecodedOnlyAsLargeAsTheBoxNeedsAndAPngWhole) {
    std::vector<uint32_t> pixels(size_t(800) * 600, 0xFF20A040);
    const auto jpeg = Image::fromPixels(800, 600, pixels)->jpegData(0.9);
    const auto png = Image::fromPixels(80, 60, std::vector<uint32_t>(size_t(80) * 60, 0xFF20A040))->pngData();
    ASSERT_TRUE(jpeg && png);
    struct Case {
        // Points into the encoded data above, which has to outlive the table.
        const std::string* bytes;
        int coverWidth, coverHeight;
        int width, height;
    } cases[] = {
        {&*jpeg, 150, 150, 200, 150},    // 1/4: the smallest that still covers
        {&*jpeg, 151, 151, 300, 225},    // 3/8
        {&*jpeg, 800, 600, 800, 600},    // the whole picture
        {&*jpeg, 2000, 2000, 800, 600},  // never enlarged
        {&*jpeg, 0, 0, 800, 600},        // no box: whole
        {&*png, 10, 10, 80, 60},         // a PNG has no reduced scales
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.coverWidth) + " x " + std::to_string(c.coverHeight));
        auto image = Image::withDataCovering(*c.bytes, c.coverWidth, c.coverHeight);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.width);
        EXPECT_EQ(image->pixelHeight(), c.height);
        const Color colour = image->pixelColor(image->pixelWidth() / 2, image->pixelHeight() / 2);
        EXPECT_DOUBLE_EQ(colour.alpha, 1) << "opaque";
        // JPEG is lossy, so the colours are compared with some tolerance.
        EXPECT_NEAR(colour.green, 0xA0 / 255.0, 0.03);
        EXPECT_NEAR(colour.red, 0x20 / 255.0, 0.03);
    }
    EXPECT_EQ(Image::withDataCovering("not a picture", 10, 10), nullptr);
    // A file that starts as a real JPEG but breaks off after 40 bytes gives null as well, not a
    // partial picture.
    EXPECT_EQ(Image::withDataCovering(jpeg->substr(0, 40), 10, 10), nullptr);
}
