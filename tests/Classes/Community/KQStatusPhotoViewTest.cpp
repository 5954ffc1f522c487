/*
 * Puts a photo view on screen against a local server that notes each path asked for, then checks
 * the view from outside. The tests pass it lists of addresses and look at the thumbnail paths the
 * server saw, the buttons' frames and hidden state, and the browser a tap opens. Fetches arrive on
 * server threads, so the paths are polled under a lock, while layout is read once the driver has
 * settled.
 */
#include "Classes/Community/KQStatusPhotoView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/Community/KQStatusPhotoGrid.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/PhotoBrowser.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

// A photo view on screen whose photos the backend's host serves, noting each path asked for.
class KQStatusPhotoViewTest : public kqx::testing::CommunityViewsTest {
  protected:
    // The base's set-up comes first because the route is registered on its backend. The route has
    // to stand before a test sets photos, since that is what starts the fetches.
    void SetUp() override {
        CommunityViewsTest::SetUp();
        const std::string png = *ui::Image::withColor(ui::Color::rgb(0.9, 0.7, 0.2), {4, 4})->pngData();
        // The server may still answer a fetch once the test has gone (it stops with the
        // fixture's base): the noted paths live as long as the route.
        backend->handlePage("/photos/", [noted = noted_, png](const std::string& path) {
            std::lock_guard<std::mutex> lock(noted->mutex);
            noted->paths.push_back(path);
            return sandbox::RawAnswer{200, png, "image/png"};
        });
        photos = std::make_shared<KQStatusPhotoView>(ui::Rect::make(57, 60, 271, 271));
        host(photos);
    }
    void TearDown() override {
        // The tap test ends with the browser still open, so it is dismissed here before the base
        // takes its screen down.
        if (auto browser = ui::PhotoBrowser::showing()) browser->dismiss();
        CommunityViewsTest::TearDown();
    }

    std::vector<std::string> addresses(size_t count) {
        std::vector<std::string> list;
        for (size_t i = 0; i < count; ++i)
            list.push_back("http://127.0.0.1:" + std::to_string(backend.port()) + "/photos/ring" +
                           std::to_string(i) + ".jpg");
        return list;
    }
    // Polls until the path turns up or the wait runs out. The whole string must match, so a
    // thumbnail path ending in "@542h_542w_1e_1c" does not count as a request for the plain photo.
    bool asked(const std::string& path) {
        return waitFor([&] {
            std::lock_guard<std::mutex> lock(noted_->mutex);
            return std::find(noted_->paths.begin(), noted_->paths.end(), path) != noted_->paths.end();
        });
    }
    // Keeps the order of the subviews, so a position here is a photo's index. A subview that is no
    // button would give a null entry.
    std::vector<std::shared_ptr<ui::Button>> buttons() {
        std::vector<std::shared_ptr<ui::Button>> list;
        for (const auto& view : photos->subviews())
            list.push_back(std::dynamic_pointer_cast<ui::Button>(view));
        return list;
    }

    std::shared_ptr<KQStatusPhotoView> photos;
    // The paths asked for: the server's threads note them while the test reads.
    struct Noted {
        std::mutex mutex;
        std::vector<std::string> paths;
    };
    std::shared_ptr<Noted> noted_ = std::make_shared<Noted>();
};

}  // namespace

TEST_F(KQStatusPhotoViewTest, ThumbnailsAskForTheTileInPixelsAtScaleTwo) {
    photos->setPhotos(addresses(1));
    // A single photo takes the full 271 points, and 271 × 2 = 542 pixels.
    EXPECT_TRUE(asked("/photos/ring0.jpg@542h_542w_1e_1c"));
    photos->setPhotos(addresses(3));
    // Twice 86.33 is 172.67, asked for as 173. Only the second list holds ring2, so the first call
    // cannot have caused this request.
    EXPECT_TRUE(asked("/photos/ring2.jpg@173h_173w_1e_1c"));  // (271 − 12) / 3 = 86.33 points
}

TEST_F(KQStatusPhotoViewTest, AReusedGridKeepsItsButtonsAndHidesWhatTheNewStatusLacks) {
    photos->setPhotos(addresses(9));
    // Going from nine photos to two leaves seven buttons without a photo; they stay as subviews
    // and are hidden.
    photos->setPhotos(addresses(2));
    driver.settle();
    auto all = buttons();
    ASSERT_EQ(all.size(), 9u);
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE("button " + std::to_string(i));
        EXPECT_EQ(all[i]->isHidden(), i >= 2);
        EXPECT_EQ(all[i]->tag(), int(i));
    }
    // The tile follows the new count of 2, not the nine-photo layout the button had before.
    EXPECT_EQ(all[1]->frame(), KQStatusPhotoGrid::tileFrame(1, 2));
}

TEST_F(KQStatusPhotoViewTest, FourPhotosMakeTwoColumns) {
    photos->setPhotos(addresses(4));
    driver.settle();
    const double side = KQStatusPhotoGrid::statusPhotoWHWithCount(4);
    // Index 2 starts the second row, 6 points below the first; in three columns it would have
    // ended the first row.
    EXPECT_EQ(buttons()[2]->frame(), ui::Rect::make(0, side + 6, side, side));
    EXPECT_EQ(buttons()[3]->frame(), ui::Rect::make(side + 6, side + 6, side, side));
}

TEST_F(KQStatusPhotoViewTest, ATapOpensTheBrowserAtThatPhotoWithItsFullAddress) {
    const auto list = addresses(5);
    photos->setPhotos(list);
    driver.settle();
    ASSERT_TRUE(driver.tap(buttons()[2]));
    driver.settle();
    auto browser = ui::PhotoBrowser::showing();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->imageCount, 5);
    EXPECT_EQ(browser->currentImageIndex, 2);
    EXPECT_EQ(browser->currentImageURL(), list[2]);
    // The browser loads the address without the thumbnail suffix.
    EXPECT_TRUE(asked("/photos/ring2.jpg"));
    // A swipe to the left moves on from index 2 to index 3.
    ASSERT_TRUE(driver.swipe(browser, ui::testing::Direction::Left));
    EXPECT_EQ(browser->currentImageURL(), list[3]);
}
