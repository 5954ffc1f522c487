/*
 * Starts and ends a pull-to-refresh header from code and by simulated finger pulls, and checks the
 * state, inset and offset it leaves on its table. While refreshing, the header holds a top inset
 * of its own height and the table rests at the matching negative offset; ending, replacing or
 * removing it has to give that inset back. Pulls go through the window's touch calls, and the test
 * clock is then moved on so that the table has come to rest before anything is read.
 */
#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {

struct HeaderFixture {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect::make(0, 0, 375, 667));
    int refreshes = 0;
    // The action captures this, so the fixture must not be moved or copied while the header is
    // alive.
    std::shared_ptr<RefreshHeader> header = RefreshHeader::make([this] { ++refreshes; });
    HeaderFixture() {
        window->addSubview(table);
        // The table has no data source here, so the content height is set by hand, well over the
        // view's 667 points.
        table->setContentSize({375, 2000});
        table->setRefreshHeader(header);
    }
    // Pulls the content down by fingerTravel points and lets go.
    void pull(double fingerTravel) {
        window->touchBegan(1, {100, 100});
        window->touchMoved(1, {100, 100 + fingerTravel / 2});
        window->touchMoved(1, {100, 100 + fingerTravel});
        window->touchEnded(1, {100, 100 + fingerTravel});
        // Lets the movement after the finger lifts run out, so that callers read the resting
        // offset and not one on the way.
        base::Clock::advance(ScrollView::kDecelerationDuration);
    }
};

}  // namespace

TEST(RefreshHeader, BeginningInCodeRunsTheActionAndShowsTheHeaderUntilItEnds) {
    HeaderFixture f;
    // At a negative y the header lies above the content, out of sight while the table rests at
    // offset 0.
    EXPECT_EQ(f.header->frame(), Rect::make(0, -RefreshHeader::kHeight, 375, RefreshHeader::kHeight));
    f.header->beginRefreshing();
    EXPECT_EQ(f.refreshes, 1);
    EXPECT_TRUE(f.header->isRefreshing());
    EXPECT_EQ(f.table->contentInset().top, RefreshHeader::kHeight);
    EXPECT_EQ(f.table->contentOffset().y, -RefreshHeader::kHeight);
    f.header->beginRefreshing();  // already refreshing: nothing more
    EXPECT_EQ(f.refreshes, 1);
    f.header->endRefreshing();
    EXPECT_EQ(f.header->state(), RefreshState::Idle);
    EXPECT_EQ(f.table->contentInset().top, 0);
    EXPECT_EQ(f.table->contentOffset().y, 0);
}

TEST(RefreshHeader, APullPastItsHeightStartsItAndAShortPullDoesNot) {
    struct Case {
        double fingerTravel;
        int refreshes;
    };
    // The content follows the finger by half beyond the top: 100 points of finger pull it 50.
    for (const Case c : {Case{100, 0}, Case{120, 1}, Case{300, 1}}) {
        // 120 points of finger give 60 of content and 300 give 150; since 50 does not start a
        // refresh and 60 does, the threshold lies between them.
        HeaderFixture f;
        f.pull(c.fingerTravel);
        EXPECT_EQ(f.refreshes, c.refreshes) << c.fingerTravel;
        EXPECT_EQ(f.table->contentOffset().y, c.refreshes ? -RefreshHeader::kHeight : 0) << c.fingerTravel;
        EXPECT_EQ(f.header->isRefreshing(), c.refreshes == 1);
    }
}

TEST(RefreshHeader, StatesShowTheirTitles) {
    HeaderFixture f;
    f.header->setTitle("松开", RefreshState::Pulling);
    EXPECT_EQ(f.header->stateLabel()->text(), f.header->titleForState(RefreshState::Idle));
    f.window->touchBegan(1, {100, 100});
    // 200 points of finger pull the content by 100, past the threshold, but nothing runs until the
    // finger lifts.
    f.window->touchMoved(1, {100, 300});
    EXPECT_EQ(f.header->state(), RefreshState::Pulling);
    EXPECT_EQ(f.header->stateLabel()->text(), "松开");
    // Back at 50 points of finger, 25 of content, the header disarms, so lifting here starts
    // nothing.
    f.window->touchMoved(1, {100, 150});
    EXPECT_EQ(f.header->state(), RefreshState::Idle);
    f.window->touchEnded(1, {100, 150});
    EXPECT_EQ(f.refreshes, 0);
}

TEST(RefreshHeader, ReplacingOrRemovingTheHeaderDetachesTheOldOne) {
    HeaderFixture f;
    // The old header is replaced in the middle of a refresh, when its inset is in force and has to
    // be undone.
    f.header->beginRefreshing();
    int second = 0;
    auto replacement = RefreshHeader::make([&] { ++second; });
    f.table->setRefreshHeader(replacement);
    EXPECT_EQ(f.header->superview(), nullptr);
    EXPECT_EQ(f.table->contentInset().top, 0);  // the old one took its inset back
    EXPECT_EQ(replacement->superview(), f.table);
    f.table->setContentOffset({0, 0});
    f.pull(300);
    // The one refresh is that of beginRefreshing() above; the detached header no longer reacts to
    // pulls.
    EXPECT_EQ(f.refreshes, 1);
    EXPECT_EQ(second, 1);
    f.table->setRefreshHeader(nullptr);
    EXPECT_EQ(replacement->superview(), nullptr);
    EXPECT_EQ(f.table->contentInset().top, 0);
    f.table->setContentOffset({0, 0});
    f.pull(300);
    EXPECT_EQ(second, 1);
}

TEST(RefreshHeader, AnActionThatEndsAtOnceLeavesTheTableAtRest) {
    HeaderFixture f;
    // The action ends the refresh from inside beginRefreshing(), so anything done after the action
    // returns must not put the inset or the offset back.
    f.header->setRefreshingAction([&] { f.header->endRefreshing(); });
    f.header->beginRefreshing();
    EXPECT_EQ(f.header->state(), RefreshState::Idle);
    EXPECT_EQ(f.table->contentInset().top, 0);
    EXPECT_EQ(f.table->contentOffset().y, 0);
}
