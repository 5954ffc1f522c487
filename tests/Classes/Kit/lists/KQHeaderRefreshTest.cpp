/*
 * Checks the animated pull-to-refresh header: which frame it shows for how far the list is pulled,
 * and how it behaves while refreshing. Touches sent to the window pull the table, and the clock,
 * advanced by hand, finishes the release and steps the animation. Frames are compared by image
 * name and texts with those of a plain platform header. The animation has to stop both when
 * refreshing ends and when the header is taken off the table.
 */
#include "Classes/Kit/lists/KQHeaderRefresh.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "platform/base/Clock.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace {

// The name of the frame on show, or an empty string while there is no image.
std::string shown(const KQHeaderRefresh& header) {
    auto image = header.stateImageView()->displayedImage();
    return image ? image->name() : "";
}

class KQHeaderRefreshTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window->makeKeyAndVisible();
        table = std::make_shared<ui::TableView>(ui::Rect::make(0, 0, 375, 667));
        window->addSubview(table);
        // There is no data source, so the content length is set by hand to give the table
        // something to scroll.
        table->setContentSize({375, 2000});
        header = KQHeaderRefresh::make([this] { ++refreshes; });
        table->setRefreshHeader(header);
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<KQHeaderRefresh> header;
    int refreshes = 0;
};

TEST_F(KQHeaderRefreshTest, EveryStateHasTheThreeFramesInOrderAndThePlatformTexts) {
    for (auto state : {ui::RefreshState::Idle, ui::RefreshState::Pulling, ui::RefreshState::Refreshing}) {
        const auto& images = header->imagesForState(state);
        ASSERT_EQ(images.size(), 3u);
        EXPECT_EQ(images[0]->name(), "refresh_gif_01");
        EXPECT_EQ(images[1]->name(), "refresh_gif_02");
        EXPECT_EQ(images[2]->name(), "refresh_gif_03");
    }
    EXPECT_EQ(shown(*header), "refresh_gif_01");
    // A header nobody customised serves as the reference, so the expected texts are not spelled
    // out here.
    const ui::RefreshHeader plain;
    for (auto state : {ui::RefreshState::Idle, ui::RefreshState::Pulling, ui::RefreshState::Refreshing})
        EXPECT_EQ(header->titleForState(state), plain.titleForState(state));
    EXPECT_EQ(header->stateLabel()->text(), plain.titleForState(ui::RefreshState::Idle));
}

TEST_F(KQHeaderRefreshTest, APullShowsFramesByDistanceAndRefreshingCyclesThem) {
    window->touchBegan(1, {100, 100});
    // 30 points of finger give 15 of content, in the first third of 54 and so the first frame. 90
    // points of finger give 45, in the last third and so the third frame.
    window->touchMoved(1, {100, 130});  // the content follows by half: 15 of 54 points
    EXPECT_EQ(header->state(), ui::RefreshState::Idle);
    EXPECT_EQ(shown(*header), "refresh_gif_01");
    window->touchMoved(1, {100, 190});  // 45 points
    EXPECT_EQ(shown(*header), "refresh_gif_03");
    // 160 points of finger pull the content by 80, past the full 54, so letting go from here
    // refreshes.
    window->touchMoved(1, {100, 260});
    EXPECT_EQ(header->state(), ui::RefreshState::Pulling);
    window->touchEnded(1, {100, 260});
    // The clock has to run the list's return after the release before the refresh is checked.
    base::Clock::advance(ui::ScrollView::kDecelerationDuration);
    EXPECT_EQ(refreshes, 1);
    ASSERT_TRUE(header->isRefreshing());

    auto view = header->stateImageView();
    EXPECT_TRUE(view->isAnimating());
    std::set<std::string> seen;
    // Six steps of one frame go round the three frames twice. A set is compared, so the frame it
    // starts on does not matter.
    for (int i = 0; i < 6; ++i) {
        base::Clock::advance(KQHeaderRefresh::kFrameDuration);
        seen.insert(shown(*header));
    }
    EXPECT_EQ(seen, (std::set<std::string>{"refresh_gif_01", "refresh_gif_02", "refresh_gif_03"}));

    header->endRefreshing();
    EXPECT_FALSE(view->isAnimating());
    // Ending puts the idle frame back and doesn't leave the one the animation stopped on.
    EXPECT_EQ(shown(*header), "refresh_gif_01");
}

TEST_F(KQHeaderRefreshTest, BeginningInCodeAnimatesAndRemovingTheHeaderStopsIt) {
    header->beginRefreshing();
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(header->stateImageView()->isAnimating());
    // Nobody calls endRefreshing here; taking the header off has to end the refresh and the
    // animation by itself.
    table->setRefreshHeader(nullptr);
    EXPECT_FALSE(header->isRefreshing());
    EXPECT_FALSE(header->stateImageView()->isAnimating());
}

}  // namespace
