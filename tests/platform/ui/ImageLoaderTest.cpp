/*
 * Drives the shared ImageLoader end to end: a fixture starts a loopback HTTP server, a test asks
 * for a picture into a view or a button slot, and an Outcome records what the load's blocks were
 * told. The usual path is memory, then disk, then network, and the tests tell the steps apart by
 * cache type, cache counts and server hits. Loader and fetcher are process-wide objects, so the
 * absolute counts expected here need caches that are empty when a test starts; the fixture does
 * not empty them itself. Answers from disk or network arrive on the main run loop, which the tests
 * turn through waitFor or runUntilIdle. Two plain tests at the pixel caps and the memory cache
 * need no server.
 */
#include "platform/ui/ImageLoader.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Crypto.h"
#include "platform/base/Files.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/net/ImageCacheDisk.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageCacheMemory.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "tests/platform/net/ImageOutcome.h"
#include "tests/platform/net/LoopbackServer.h"
#include "tests/platform/net/RawHttpPeer.h"
#include "tests/platform/ui/HostileJpeg.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/BlackPng.h"
#include "tests/support/TestEnvironment.h"

namespace {

using kqx::testing::kCrossThreadLimit;
using kqx::testing::waitFor;
using net::ImageCacheType;
using net::ImageFetcher;
using net::ImageLoadError;
using ui::ImageLoader;

// The views' box: larger than the host's pictures, which are decoded whole.
constexpr ui::ImageBox kLoaderBox{40, 40};

// The size is given in points but comes out as the same number of pixels: the 4 x 3 picture is
// later read back with a pixelWidth of 4.
std::string pngOf(int width, int height, const ui::Color& color) {
    return *ui::Image::withColor(color, {double(width), double(height)})->pngData();
}

// What one load's blocks saw.
struct Outcome : nettest::ImageOutcome {
    // Stays null when the load fails, and also when it was cancelled and the completion never ran.
    std::shared_ptr<const ui::Image> image;
    std::string url;

    // The block captures this, so the Outcome must stay at the same address until the load has
    // reported or has been cancelled.
    ui::ImageCompletion completion() {
        return [this](std::shared_ptr<const ui::Image> i, const std::optional<ImageLoadError>& e,
                      ImageCacheType t, const std::string& u) {
            record(e, t);
            image = std::move(i);
            url = u;
        };
    }
};

// A loopback image host: "/red.png" (4 x 3), "/blue.png" (2 x 2), "/missing.png" (404),
// "/text" (200, not an image), "/slow.png" (held at the gate, then 5 x 5) and "/huge.png" (a
// 38 KB PNG of 6300 x 6300), counting hits.
class ImageLoaderTest : public ::testing::Test {
  protected:
    // Every route is registered before start(), and a test that needs other pictures starts a
    // server of its own. The pictures have different widths (4, 2 and 5), so a test can tell from
    // pixelWidth alone which one a view ended up with.
    void SetUp() override {
        red = pngOf(4, 3, ui::Color::rgb(1, 0, 0));
        blue = pngOf(2, 2, ui::Color::rgb(0, 0, 1));
        server.serve("/red.png", red);
        server.serve("/blue.png", blue);
        server.serve("/missing.png", "no such image", 404);
        server.serve("/text", "<html>not an image</html>");
        server.serve("/slow.png", pngOf(5, 5, ui::Color::rgb(0, 1, 0)), 200, &gate);
        server.serve("/huge.png", kqx::testing::blackPng(6300, 6300));
        server.start();
        // Tests compare this by pointer, so "still the placeholder" means this very object and not
        // merely a picture that looks like it.
        placeholder = ui::Image::withColor(ui::Color::gray(), {1, 1});
    }

    static std::shared_ptr<ui::ImageView> makeImageView() {
        return std::make_shared<ui::ImageView>(ui::Rect::make(0, 0, 40, 40));
    }

    // Loads url into a fresh image view and waits for the completion.
    Outcome loadAndWait(const std::string& url, unsigned options = 0) {
        // The view has to live through the wait: a load whose view is gone finishes without
        // calling its completion, and the wait would run to its limit.
        auto view = makeImageView();
        Outcome outcome;
        ImageLoader::shared().setImageWithURL(*view, url, kLoaderBox, placeholder, options, nullptr,
                                              outcome.completion());
        // An EXPECT, because a fatal ASSERT returns without a value and cannot be used in a
        // function that returns one. The load must be over before the return, since its block
        // still points at the local outcome.
        EXPECT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
        return outcome;
    }

    // The exact bytes served, kept to check the progress figures, the size on disk and the content
    // of the cached file.
    std::string red, blue;
    std::shared_ptr<const ui::Image> placeholder;
    // The order of these three members matters. They are destroyed in reverse: openGate first,
    // which lets go any request still held when a failed ASSERT left a test early, then the
    // server, and last the gate, to which the server was given a pointer.
    nettest::Gate gate;
    nettest::LoopbackServer server;
    nettest::Gate::OpenOnExit openGate{gate};
};

// Asks for one address three times and takes away one cache in between, so that each answer comes
// from a different place. The single server hit at the end proves that the second and third
// requests never reached the network.
TEST_F(ImageLoaderTest, ComesFromTheNetworkThenMemoryThenDisk) {
    const std::string url = server.url("/red.png");
    auto& loader = ImageLoader::shared();

    auto view = makeImageView();
    Outcome first;
    loader.setImageWithURL(*view, url, kLoaderBox, placeholder, 0, first.progress(), first.completion());
    EXPECT_EQ(view->image(), placeholder);  // shown while the load runs
    // The completion is delivered through the main run loop, which has not turned since the call,
    // so this holds however fast the server answers.
    EXPECT_FALSE(first.done());
    ASSERT_TRUE(waitFor([&] { return first.done(); }, kCrossThreadLimit));
    EXPECT_TRUE(first.onMain);
    EXPECT_FALSE(first.error);
    EXPECT_EQ(first.cacheType, ImageCacheType::None);
    EXPECT_EQ(first.url, url);
    ASSERT_TRUE(first.image);
    EXPECT_EQ(first.image->pixelWidth(), 4);
    EXPECT_EQ(first.image->pixelHeight(), 3);
    EXPECT_EQ(view->image(), first.image);
    // The small body is reported in one step, with received and expected both equal to its full
    // length.
    EXPECT_EQ(first.progressCalls, 1);
    EXPECT_EQ(first.received, int64_t(red.size()));
    EXPECT_EQ(first.expected, int64_t(red.size()));

    // The file is named by the URL's MD5, never by the URL itself.
    EXPECT_EQ(base::files::list(ImageFetcher::shared().diskFolder()),
              std::vector<std::string>{base::crypto::md5Hex(url)});
    EXPECT_EQ(ImageFetcher::shared().diskFileCount(), 1u);
    // Equal to the served length: the disk keeps the bytes as they came, not a picture encoded
    // again.
    EXPECT_EQ(ImageFetcher::shared().diskSize(), red.size());

    // A memory hit is applied before the call returns.
    auto second = makeImageView();
    Outcome fromMemory;
    loader.setImageWithURL(*second, url, kLoaderBox, placeholder, 0, nullptr, fromMemory.completion());
    EXPECT_TRUE(fromMemory.done());
    EXPECT_EQ(fromMemory.cacheType, ImageCacheType::Memory);
    EXPECT_EQ(second->image(), first.image);

    // With memory empty the next request has to fall through to the disk file; that load then puts
    // the picture back, hence the count of 1 below.
    loader.clearMemory();
    EXPECT_EQ(loader.memoryCount(), 0u);
    const Outcome fromDisk = loadAndWait(url);
    EXPECT_EQ(fromDisk.cacheType, ImageCacheType::Disk);
    ASSERT_TRUE(fromDisk.image);
    EXPECT_EQ(fromDisk.image->pixelWidth(), 4);
    EXPECT_EQ(loader.memoryCount(), 1u);
    EXPECT_EQ(server.hits("/red.png"), 1);
}

// Each failure must report exactly once, on the main thread, with an error and no image, and leave
// the placeholder in the view. The status code is set for an HTTP status failure alone and is 0
// for the other kinds.
TEST_F(ImageLoaderTest, FailuresKeepThePlaceholderAndCacheNothing) {
    nettest::ClosedPort closed;
    struct Case {
        std::string url;
        ImageLoadError::Kind kind;
        int status;
    };
    // The first three fail in the exchange with a host: a 404, a 200 whose body does not decode,
    // and a refused connection. The rest fail on the address itself: empty, a scheme other than
    // HTTP, no host, a raw space, and characters outside ASCII that are not percent-encoded.
    const Case cases[] = {
        {server.url("/missing.png"), ImageLoadError::Kind::HttpStatus, 404},
        {server.url("/text"), ImageLoadError::Kind::NotAnImage, 0},
        {closed.url("/red.png"), ImageLoadError::Kind::Network, 0},
        {"", ImageLoadError::Kind::InvalidURL, 0},
        {"ftp://127.0.0.1/red.png", ImageLoadError::Kind::InvalidURL, 0},
        {"file:///etc/passwd", ImageLoadError::Kind::InvalidURL, 0},
        {"http:///red.png", ImageLoadError::Kind::InvalidURL, 0},
        {server.url("/a b.png"), ImageLoadError::Kind::InvalidURL, 0},
        {server.url("/头像.png"), ImageLoadError::Kind::InvalidURL, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto view = makeImageView();
        Outcome outcome;
        ImageLoader::shared().setImageWithURL(*view, c.url, kLoaderBox, placeholder, 0, nullptr,
                                              outcome.completion());
        ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_TRUE(outcome.onMain);
        EXPECT_FALSE(outcome.image);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->kind, c.kind);
        EXPECT_EQ(outcome.error->statusCode, c.status);
        EXPECT_EQ(view->image(), placeholder);
    }
    // Checked after all the cases together. The "/text" answer is the telling one: it arrived
    // complete with status 200 and still must leave no file and no memory entry.
    EXPECT_EQ(ImageLoader::shared().memoryCount(), 0u);
    EXPECT_EQ(ImageFetcher::shared().diskFileCount(), 0u);
    EXPECT_EQ(ImageLoader::shared().runningLoads(), 0u);
}

TEST_F(ImageLoaderTest, NoPlaceholderEmptiesTheViewAtOnce) {
    auto view = makeImageView();
    // Gives the view a picture to lose; without it the check right after the call would pass on a
    // view that was empty all along.
    view->setImage(placeholder);
    Outcome outcome;
    ImageLoader::shared().setImageWithURL(*view, server.url("/missing.png"), kLoaderBox, nullptr, 0, nullptr,
                                          outcome.completion());
    EXPECT_FALSE(view->image());
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
    EXPECT_FALSE(view->image());
}

TEST_F(ImageLoaderTest, CancelAllDropsRunningLoads) {
    auto view = makeImageView();
    Outcome cancelled;
    ImageLoader::shared().setImageWithURL(*view, server.url("/slow.png"), kLoaderBox, placeholder, 0, nullptr,
                                          cancelled.completion());
    ASSERT_TRUE(waitFor([&] { return gate.waiting() == 1; }, kCrossThreadLimit));  // past the disk, at the server
    EXPECT_EQ(ImageLoader::shared().runningLoads(), 1u);
    ImageLoader::shared().cancelAll();
    // The count drops as soon as cancelAll returns, although the server is still holding the
    // request at the gate.
    EXPECT_EQ(ImageLoader::shared().runningLoads(), 0u);
    gate.open();

    // A later load runs through; the cancelled one never reports.
    const Outcome later = loadAndWait(server.url("/blue.png"));
    EXPECT_TRUE(later.image);
    // Runs whatever is still queued for the main thread, so that a late report from the cancelled
    // load would be counted by the check that follows.
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_FALSE(ImageLoader::shared().imageFromMemoryCache(server.url("/slow.png")));
}

// Two views ask for the same address and each gets a request of its own, which is why the gate is
// expected to hold two. Cancelling by view therefore ends one load and leaves the other to finish.
TEST_F(ImageLoaderTest, CancellingOneViewLeavesTheOthers) {
    auto first = makeImageView();
    auto second = makeImageView();
    Outcome cancelled, kept;
    auto& loader = ImageLoader::shared();
    loader.setImageWithURL(*first, server.url("/slow.png"), kLoaderBox, placeholder, 0, nullptr,
                           cancelled.completion());
    loader.setImageWithURL(*second, server.url("/slow.png"), kLoaderBox, placeholder, 0, nullptr,
                           kept.completion());
    ASSERT_TRUE(waitFor([&] { return gate.waiting() == 2; }, kCrossThreadLimit));
    loader.cancelImageLoads(*first);
    EXPECT_EQ(loader.runningLoads(), 1u);
    gate.open();
    ASSERT_TRUE(waitFor([&] { return kept.done(); }, kCrossThreadLimit));
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_EQ(first->image(), placeholder);
    ASSERT_TRUE(second->image());
    EXPECT_EQ(second->image()->pixelWidth(), 5);
}

// A view has at most one load for its picture: a new request drops the one before it, whose
// completion then never runs, whether the new one is answered later or within the call.
TEST_F(ImageLoaderTest, TheLatestRequestForAViewWins) {
    auto& loader = ImageLoader::shared();
    // Warm the memory cache so that the second request is answered at once.
    const Outcome warm = loadAndWait(server.url("/blue.png"));

    // In the first pass memory is emptied, so blue comes a little later from the disk copy the
    // warm load left. That load puts it back in memory, so in the second pass it is applied before
    // the call returns, with the older load only just started.
    for (const bool secondFromMemory : {false, true}) {
        SCOPED_TRACE(secondFromMemory);
        if (!secondFromMemory) loader.clearMemory();
        auto view = makeImageView();
        Outcome older, newer;
        loader.setImageWithURL(*view, server.url("/slow.png"), kLoaderBox, placeholder, 0, nullptr,
                               older.completion());
        loader.setImageWithURL(*view, server.url("/blue.png"), kLoaderBox, placeholder, 0, nullptr,
                               newer.completion());
        ASSERT_TRUE(waitFor([&] { return newer.done(); }, kCrossThreadLimit));
        gate.open();
        base::RunLoop::main().runUntilIdle();
        EXPECT_EQ(older.calls, 0);
        ASSERT_TRUE(view->image());
        // Blue is 2 pixels wide and the slow picture 5, so a late answer from the older load would
        // show here as a 5.
        EXPECT_EQ(view->image()->pixelWidth(), 2);
        EXPECT_EQ(loader.runningLoads(), 0u);
    }
    EXPECT_TRUE(warm.image);
}

// The loader tracks a button's image and background image as separate loads, so the rule that a
// new request replaces the old one holds within a slot and not across the button.
TEST_F(ImageLoaderTest, ButtonSlotsAreSeparate) {
    auto button = ui::Button::make();
    Outcome image, background;
    auto& loader = ImageLoader::shared();
    loader.setImageWithURL(*button, server.url("/red.png"), kLoaderBox, ui::ControlStateNormal, placeholder,
                           0, nullptr, image.completion());
    loader.setBackgroundImageWithURL(*button, server.url("/blue.png"), kLoaderBox, ui::ControlStateSelected,
                                     nullptr, 0, nullptr, background.completion());
    EXPECT_EQ(button->imageForState(ui::ControlStateNormal), placeholder);
    EXPECT_EQ(loader.runningLoads(), 2u);  // neither cancels the other
    ASSERT_TRUE(waitFor([&] { return image.done() && background.done(); }, kCrossThreadLimit));
    EXPECT_EQ(button->imageForState(ui::ControlStateNormal), image.image);
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateSelected), background.image);
    // The background was loaded for the selected state alone and must not appear under the normal
    // one.
    EXPECT_FALSE(button->backgroundImageForState(ui::ControlStateNormal));
    ASSERT_TRUE(image.image);
    EXPECT_EQ(image.image->pixelWidth(), 4);
    ASSERT_TRUE(background.image);
    EXPECT_EQ(background.image->pixelWidth(), 2);
}

TEST_F(ImageLoaderTest, AViewGoneBeforeTheAnswerGetsNothing) {
    auto view = makeImageView();
    Outcome outcome;
    ImageLoader::shared().setImageWithURL(*view, server.url("/red.png"), kLoaderBox, placeholder, 0, nullptr,
                                          outcome.completion());
    // Gives up the test's only reference while the load runs. The loader does not keep the view
    // alive, so from here on there is nobody to report to.
    view.reset();
    // The completion will not run, so the end of the load is seen from the running count instead.
    ASSERT_TRUE(waitFor([&] { return ImageLoader::shared().runningLoads() == 0; }, kCrossThreadLimit));
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_TRUE(ImageLoader::shared().imageFromMemoryCache(server.url("/red.png")));  // cached all the same
}

TEST_F(ImageLoaderTest, MemoryWarningEmptiesTheMemoryCache) {
    loadAndWait(server.url("/red.png"));
    EXPECT_EQ(ImageLoader::shared().memoryCount(), 1u);
    // There is no wait after this call: the memory cache must be empty by the time it returns. The
    // disk file stays.
    ui::Application::shared().receiveMemoryWarning();
    EXPECT_EQ(ImageLoader::shared().memoryCount(), 0u);
    EXPECT_EQ(ImageFetcher::shared().diskFileCount(), 1u);
}

TEST_F(ImageLoaderTest, MemoryWarningFromAnotherThreadClearsOnMain) {
    loadAndWait(server.url("/red.png"));
    // The post happens off the main thread and join() waits only for the post. The clearing is
    // handed to the main thread, so it shows once the run loop has turned, hence the waitFor
    // below.
    std::thread([] {
        base::NotificationCenter::defaultCenter().post(ui::kApplicationDidReceiveMemoryWarningNotification);
    }).join();
    EXPECT_TRUE(waitFor([] { return ImageLoader::shared().memoryCount() == 0; }, kCrossThreadLimit));
}

TEST_F(ImageLoaderTest, ClearingTheDiskLeavesTheMemoryCache) {
    loadAndWait(server.url("/red.png"));
    loadAndWait(server.url("/blue.png"));
    bool cleared = false;
    // The disk is cleared in the background and the block sets a local by reference, so the test
    // waits for it before looking at the count or leaving the scope.
    ImageFetcher::shared().clearDisk([&] { cleared = true; });
    ASSERT_TRUE(waitFor([&] { return cleared; }, kCrossThreadLimit));
    EXPECT_EQ(ImageFetcher::shared().diskFileCount(), 0u);
    EXPECT_EQ(ImageLoader::shared().memoryCount(), 2u);  // the memory cache is cleared on its own

    // Out of memory and off the disk: fetched again.
    ImageLoader::shared().clearMemory();
    EXPECT_EQ(loadAndWait(server.url("/red.png")).cacheType, ImageCacheType::None);
    EXPECT_EQ(server.hits("/red.png"), 2);
}

TEST_F(ImageLoaderTest, DamagedDiskFileIsFetchedAgain) {
    const std::string url = server.url("/red.png");
    // A second object over the fetcher's own folder, so the file it writes is the one the loader
    // will look up for this address.
    const net::ImageCacheDisk disk(ImageFetcher::shared().diskFolder());
    ASSERT_TRUE(disk.write(url, "garbage"));
    // The loader finds the file, cannot decode it and goes to the server as if nothing were there.
    // The good bytes then replace the bad ones under the same name, so the damage costs one extra
    // fetch and not one for each load.
    const Outcome outcome = loadAndWait(url);
    EXPECT_EQ(outcome.cacheType, ImageCacheType::None);
    EXPECT_TRUE(outcome.image);
    EXPECT_EQ(server.hits("/red.png"), 1);
    EXPECT_EQ(base::files::read(disk.pathForKey(url)), red);
}

// The blocks depend on their order. The first leaves red.png in memory and on disk with one server
// hit; the third counts on that single file, and the fourth on that memory entry and that hit.
TEST_F(ImageLoaderTest, Options) {
    auto& loader = ImageLoader::shared();
    const auto shown = ui::Image::withColor(ui::Color::white(), {1, 1});

    {
        SCOPED_TRACE("avoid auto set image");
        auto view = makeImageView();
        Outcome outcome;
        // The option holds back only the loaded picture: the placeholder is still put into the
        // view, and the image reaches the caller through the completion.
        loader.setImageWithURL(*view, server.url("/red.png"), kLoaderBox, placeholder,
                               ui::ImageOptionAvoidAutoSetImage, nullptr, outcome.completion());
        ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
        EXPECT_TRUE(outcome.image);
        EXPECT_EQ(view->image(), placeholder);
    }
    {
        SCOPED_TRACE("delay placeholder");
        auto view = makeImageView();
        view->setImage(shown);
        Outcome outcome;
        // The old picture stays in the view while the load runs, and the placeholder replaces it
        // only once the load has failed.
        loader.setImageWithURL(*view, server.url("/missing.png"), kLoaderBox, placeholder,
                               ui::ImageOptionDelayPlaceholder, nullptr, outcome.completion());
        EXPECT_EQ(view->image(), shown);
        ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
        EXPECT_EQ(view->image(), placeholder);
    }
    {
        SCOPED_TRACE("memory only");
        const Outcome outcome = loadAndWait(server.url("/blue.png"), ui::ImageOptionCacheMemoryOnly);
        EXPECT_TRUE(outcome.image);
        EXPECT_EQ(ImageFetcher::shared().diskFileCount(), 1u);  // only red.png from above
        EXPECT_TRUE(loader.imageFromMemoryCache(server.url("/blue.png")));
    }
    {
        SCOPED_TRACE("refresh cached");
        ASSERT_TRUE(loader.imageFromMemoryCache(server.url("/red.png")));
        // The picture is in memory, as just asserted, yet the answer comes from the network and
        // the hits go from 1 to 2: the option passes over both caches.
        const Outcome outcome = loadAndWait(server.url("/red.png"), ui::ImageOptionRefreshCached);
        EXPECT_EQ(outcome.cacheType, ImageCacheType::None);
        EXPECT_EQ(server.hits("/red.png"), 2);
    }
}

// A box is its points at the screen's scale, a quarter more a side, never more than the full
// screen at the preview's largest zoom.
TEST(ImageBoxTest, CapsFollowTheBoxAndTheScreen) {
    // Sides that are zero, negative or not a number fall back to the screen's size, and a box
    // larger than the screen gets the same cap as the full screen.
    struct Case {
        const char* what;
        ui::ImageBox box;
        double scale;
        // Each side is points x scale x 1.25, rounded up, and the cap is the product. For 60
        // points at scale 2 that is 150, so 22,500 pixels; 375 x 667 gives 937.5 x 1667.5, so 938
        // x 1668. The full screen is its plain pixels times ten: 750 x 1334 x 10.
        uint64_t pixels;
    } cases[] = {
        {"a 60-point cell picture", {60, 60}, 2, 150 * 150},
        {"the same at scale 3", {60, 60}, 3, 225 * 225},
        {"a 40 x 30 portrait", {40, 30}, 2, 100 * 75},
        {"a page's picture", {375, 667}, 2, 938 * 1668},
        {"a box not laid out yet: the screen's", {0, 0}, 2, 938 * 1668},
        {"a box of nonsense: the screen's", {-5, std::nan("")}, 2, 938 * 1668},
        {"the full screen", ui::ImageBox::fullScreen(), 2, 750 * 1334 * 10},
        {"a box larger than the screen", {100'000, 100'000}, 2, 750 * 1334 * 10},
        {"the full screen at scale 3", ui::ImageBox::fullScreen(), 3, 1125 * 2001 * 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cap is worked out from the scale in force when maxPixels() is called, so the scale
        // has to be set first.
        ui::Screen::main().setScale(c.scale);
        EXPECT_EQ(c.box.maxPixels(), c.pixels);
    }
    // The scale is global; later tests work out their caps at 2 and would fail if the last row's 3
    // stayed in force.
    ui::Screen::main().setScale(2);
}

// Fault pinned: a fetched picture was decoded whole (a 38 KB PNG claiming 6300 x 6300 is 160 MB
// of pixels), and one dearer than the memory cache was never kept, so it was decoded again each
// time it showed. It is decoded for its box and kept so; shown again in the same box it comes
// from memory at once, the same picture, nothing fetched. Another box is another picture.
TEST_F(ImageLoaderTest, AHugePictureIsDecodedForItsBoxAndShownAgainFromMemory) {
    auto& loader = ImageLoader::shared();
    const std::string url = server.url("/huge.png");
    // At scale 2 the cell allows 150 x 150 = 22,500 pixels and the banner 500 x 375 = 187,500, far
    // enough apart that the copy made for one cannot stand in for the other.
    const ui::ImageBox cell{60, 60}, banner{200, 150};
    // Holding both pictures keeps the first one alive, so the second cannot be given its address
    // and the comparison of pointers at the end means something.
    std::vector<std::shared_ptr<const ui::Image>> kept;
    for (const ui::ImageBox& box : {cell, banner}) {
        SCOPED_TRACE(box.maxPixels());
        auto view = makeImageView();
        Outcome first;
        size_t growth = 0;
        {
            // The scope measures the first load alone. The growth has to be read before the scope
            // closes, and the checks come after it so that their own allocations are not counted.
            kqx::testing::AllocationPeak peak;
            loader.setImageWithURL(*view, url, box, placeholder, 0, nullptr, first.completion());
            ASSERT_TRUE(waitFor([&] { return first.done(); }, kCrossThreadLimit));
            growth = peak.growth();
        }
        ASSERT_TRUE(first.image);
        const uint64_t pixels = uint64_t(first.image->pixelWidth()) * uint64_t(first.image->pixelHeight());
        EXPECT_LE(pixels, box.maxPixels());
        // The lower bound catches a picture shrunk more than needed. For the cell, the result must
        // have more than 11,250 and at most 22,500 pixels.
        EXPECT_GT(pixels, box.maxPixels() / 2);
        // Allows two buffers of 4 bytes a pixel plus 16 MB for everything else. For the cell that
        // is 180,000 + 16,777,216 bytes, about a tenth of the 158,760,000 a whole decode would
        // take.
        EXPECT_LT(growth, pixels * 4 * 2 + 16 * 1024 * 1024);  // the picture, not its 160 MB
        EXPECT_NEAR(first.image->size().width, 6300, 63);      // its size in points is its own
        EXPECT_EQ(view->image(), first.image);
        EXPECT_EQ(loader.imageFromMemoryCache(url, box), first.image);

        auto again = makeImageView();
        Outcome second;
        loader.setImageWithURL(*again, url, box, placeholder, 0, nullptr, second.completion());
        // No wait before this: a memory hit must call the completion inside setImageWithURL.
        EXPECT_TRUE(second.done());
        EXPECT_EQ(second.cacheType, ImageCacheType::Memory);
        EXPECT_EQ(second.image, first.image);
        EXPECT_EQ(again->image(), first.image);
        EXPECT_EQ(loader.runningLoads(), 0u);
        EXPECT_EQ(ImageFetcher::shared().runningFetches(), 0u);
        kept.push_back(first.image);
    }
    EXPECT_NE(kept[0], kept[1]);
    EXPECT_EQ(loader.memoryCount(), 2u);
    EXPECT_EQ(loader.imageFromMemoryCache(url, cell), kept[0]);
    EXPECT_FALSE(loader.imageFromMemoryCache(url));  // never kept whole
    EXPECT_EQ(server.hits("/huge.png"), 1);          // the banner's box decoded the disk's copy
}

// Pictures a sender made to cost the receiver work: a progressive JPEG of 10,000 scans (120 KB)
// and one whose header claims 6000 x 5000 in three full components (a few hundred bytes, 180 MB
// of coefficients to keep). More of them than there are decoding workers, loaded first, are
// all refused, within little memory, and a small picture loaded behind them still shows.
TEST_F(ImageLoaderTest, HostileJpegsAreRefusedAndASmallPictureBehindThemStillShows) {
    // A server of its own, because the fixture's is already running and routes are added before
    // start().
    nettest::LoopbackServer host;
    host.serve("/scans.jpg", kqx::testing::progressiveJpeg(512, 512, 1, 10'000));
    host.serve("/coefficients.jpg",
               kqx::testing::withClaimedSize(kqx::testing::progressiveJpeg(64, 48, 3, 4), 6000, 5000));
    host.start();
    const ui::ImageBox cell{60, 60};
    std::vector<std::shared_ptr<ui::ImageView>> views;
    // Held by pointer so that each Outcome keeps its address while the vector grows; the
    // completion blocks captured that address.
    std::vector<std::unique_ptr<Outcome>> hostile;
    Outcome small;
    {
        kqx::testing::AllocationPeak peak;
        // Two hostile pictures for each decoding worker, so the small one asked for last cannot
        // simply find a worker that never had a bad picture to deal with.
        for (int i = 0; i < net::kImageDecodeWorkers; ++i) {
            for (const char* path : {"/scans.jpg", "/coefficients.jpg"}) {
                views.push_back(makeImageView());
                hostile.push_back(std::make_unique<Outcome>());
                // Each load its own address, so that no memory or disk copy answers for another.
                ImageLoader::shared().setImageWithURL(*views.back(), host.url(path) + "?" + std::to_string(i),
                                                      cell, placeholder, 0, nullptr,
                                                      hostile.back()->completion());
            }
        }
        // Added after all the hostile ones, so views[i] still belongs to hostile[i] and back() is
        // the small picture's view.
        views.push_back(makeImageView());
        ImageLoader::shared().setImageWithURL(*views.back(), server.url("/red.png"), cell, placeholder, 0,
                                              nullptr, small.completion());
        ASSERT_TRUE(waitFor([&] { return small.done(); }, kCrossThreadLimit));
        // Waiting for the refusals inside the scope makes the peak cover all the hostile decodes,
        // and not just those that ran before the small picture.
        for (const auto& outcome : hostile)
            ASSERT_TRUE(waitFor([&] { return outcome->done(); }, kCrossThreadLimit));
        EXPECT_LT(peak.growth(), size_t(32 * 1024 * 1024));
    }
    ASSERT_TRUE(small.image);
    EXPECT_EQ(views.back()->image(), small.image);
    for (size_t i = 0; i < hostile.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(hostile[i]->error);
        EXPECT_EQ(hostile[i]->error->kind, ImageLoadError::Kind::NotAnImage);
        EXPECT_EQ(views[i]->image(), placeholder);
    }
    EXPECT_EQ(ImageFetcher::shared().diskFileCount(), 1u);  // only the small picture is kept
}

// A picture that fits its box is kept whole under its address and serves every box it fits,
// whichever asked first; a refreshed picture replaces every copy kept of the old one.
TEST_F(ImageLoaderTest, AWholePictureServesEveryBoxItFitsAndARefreshReplacesEveryCopy) {
    auto& loader = ImageLoader::shared();
    // These are addresses; the local red hides the fixture's member of that name, which holds the
    // picture's bytes.
    const std::string red = server.url("/red.png"), huge = server.url("/huge.png");
    const Outcome small = loadAndWait(red);
    ASSERT_TRUE(small.image);
    // What counts is whether the 12 pixels of the 4 x 3 picture fit the cap. The smallest box
    // here, 2 x 2 points, allows 5 x 5 = 25 pixels, so the copy loaded for a 40 x 40 box serves it
    // as well.
    for (const ui::ImageBox& box : {ui::ImageBox{2, 2}, ui::ImageBox{300, 300}, ui::ImageBox::fullScreen()})
        EXPECT_EQ(loader.imageFromMemoryCache(red, box), small.image) << box.maxPixels();
    EXPECT_FALSE(
        loader.imageFromMemoryCache(red, ui::ImageBox{0.5, 0.5}));  // 2 x 2 pixels: 4 x 3 does not fit
    EXPECT_EQ(loader.imageFromMemoryCache(red), small.image);

    const ui::ImageBox other{60, 60};
    auto view = makeImageView();
    Outcome forOther;
    loader.setImageWithURL(*view, huge, other, nullptr, 0, nullptr, forOther.completion());
    ASSERT_TRUE(waitFor([&] { return forOther.done(); }, kCrossThreadLimit));
    // The default box of 40 x 40 points allows 100 x 100 pixels, less than the copy kept for 60 x
    // 60, so the disk's file is decoded again. Memory then holds three entries: red whole and two
    // sizes of the huge picture.
    ASSERT_TRUE(loadAndWait(huge).image);
    ASSERT_EQ(loader.memoryCount(), 3u);
    // Both sizes of the old picture go and one new copy comes in, so the count falls from 3 to 2
    // and the other box finds nothing until it is loaded again. Red, under another address, is not
    // touched.
    const Outcome refreshed = loadAndWait(huge, ui::ImageOptionRefreshCached);
    EXPECT_EQ(refreshed.cacheType, ImageCacheType::None);
    EXPECT_EQ(loader.memoryCount(), 2u);
    EXPECT_EQ(loader.imageFromMemoryCache(huge, kLoaderBox), refreshed.image);
    EXPECT_FALSE(loader.imageFromMemoryCache(huge, other));
    EXPECT_EQ(loader.imageFromMemoryCache(red), small.image);
    // The first load and the refresh; the load in between was answered from disk.
    EXPECT_EQ(server.hits("/huge.png"), 2);
}

TEST(ImageCacheMemoryTest, EvictsLeastRecentlyUsedByCost) {
    const auto image = [](int side) {
        return ui::Image::withColor(ui::Color::black(), {double(side), double(side)});
    };
    // Cost is 4 bytes a pixel, so a 10 x 10 picture costs 400 and three of them fill the limit of
    // 1,200 exactly.
    ui::ImageCacheMemory cache(3 * 100 * 4);  // room for three 10 x 10 images
    cache.store("a", image(10));
    cache.store("b", image(10));
    cache.store("c", image(10));
    EXPECT_EQ(cache.totalCost(), 1200u);
    EXPECT_TRUE(cache.image("a"));  // a is now the most recent; b the oldest
    // The total would be 1,600, so one entry has to go. The lookup just before moved "a" ahead of
    // "b" and "c", which leaves "b" as the oldest.
    cache.store("d", image(10));
    EXPECT_FALSE(cache.image("b"));
    // These lookups count as use too, so their order matters below: after them "a" is the oldest
    // and "d" the most recent.
    EXPECT_TRUE(cache.image("a"));
    EXPECT_TRUE(cache.image("c"));
    EXPECT_TRUE(cache.image("d"));

    // 20 x 20 x 4 = 1,600 is more than 1,200. Making room for it would empty the cache for
    // nothing, so the other three must still be there.
    cache.store("huge", image(20));  // costlier than the whole limit: not kept, nothing evicted
    EXPECT_FALSE(cache.image("huge"));
    EXPECT_EQ(cache.count(), 3u);

    // Storing under a key in use drops the old cost of 400 and adds 5 x 5 x 4 = 100, and makes "a"
    // the most recent again, ahead of "d" and "c".
    cache.store("a", image(5));  // replacing adjusts the cost
    EXPECT_EQ(cache.totalCost(), 2 * 400u + 100u);

    // Lowering the limit evicts at once, oldest first. "c" goes, and "a" and "d" cost 100 + 400 =
    // 500, which equals the limit and is allowed.
    cache.setCostLimit(500);  // keeps the most recent that fit
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_TRUE(cache.image("a"));
    EXPECT_TRUE(cache.image("d"));
    cache.clear();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.totalCost(), 0u);
}

}  // namespace
