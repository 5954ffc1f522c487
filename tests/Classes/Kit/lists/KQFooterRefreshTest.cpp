/*
 * Checks at which scroll offset a list's footer starts loading the next page. The app's footer
 * starts well before the end, so its load is compared with that of the platform's plain footer on
 * the same table. Loads are counted by the footers' callbacks, and a footer stays busy until the
 * test ends its refresh, as a screen does when an answer has come.
 */
#include "Classes/Kit/lists/KQFooterRefresh.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

namespace {

// A list 30 rows of 44 points long (1320) in a 667-point view, as the paged lists are.
struct Rows : ui::TableViewDataSource {
    // Changeable, so that a test can shorten the list and reload it.
    int count = 30;
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return count; }
};

class KQFooterRefreshTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window->makeKeyAndVisible();
        table = std::make_shared<ui::TableView>(ui::Rect::make(0, 0, 375, 667));
        rows = std::make_shared<Rows>();
        table->setDataSource(rows);
        window->addSubview(table);
        // Lays the rows out now, so that the content is 1320 points long before a footer is placed
        // under it.
        table->layoutIfNeeded();
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<Rows> rows;
    int loads = 0;
};

TEST_F(KQFooterRefreshTest, LoadingStartsElevenFooterHeightsBeforeTheEnd) {
    struct Case {
        const char* name;
        std::shared_ptr<ui::RefreshFooter> footer;
        double firstLoadingOffset;  // the smallest offset that starts loading
    };
    const Case cases[] = {
        // 1320 + 44 - 11 * 44 = 880 must be visible: offset 880 - 667.
        {"app footer", KQFooterRefresh::make([this] { ++loads; }), 213},
        // The platform's own footer waits until it is fully in view: 1364 - 667.
        {"platform footer", ui::RefreshFooter::make([this] { ++loads; }), 697},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loads = 0;
        // Back to the top before the next footer is attached: the row before leaves the table
        // scrolled past its own loading point.
        table->setContentOffset({0, 0});
        table->setRefreshFooter(c.footer);
        ASSERT_EQ(c.footer->frame().y(), 1320);
        // One point short of the limit. For the app footer 212 + 667 = 879, just under the 880
        // that must be visible.
        table->setContentOffset({0, c.firstLoadingOffset - 1});
        EXPECT_EQ(loads, 0);
        table->setContentOffset({0, c.firstLoadingOffset});
        EXPECT_EQ(loads, 1);
        table->setContentOffset({0, c.firstLoadingOffset + 100});
        EXPECT_EQ(loads, 1) << "one load at a time";
        // Frees the footer; the extra 100 points above loaded nothing because it was still
        // refreshing.
        c.footer->endRefreshing();
    }
}

TEST_F(KQFooterRefreshTest, ADragTowardsTheEndLoadsAndNoMoreDataStopsIt) {
    auto footer = KQFooterRefresh::make([this] { ++loads; });
    // With -10 the trigger lies 1 + 10 = 11 footer heights above the footer's lower edge.
    EXPECT_EQ(footer->triggerAutomaticallyRefreshPercent(), -10.0);
    table->setRefreshFooter(footer);
    const ui::RefreshFooter plain;
    EXPECT_EQ(footer->stateLabel()->text(), plain.titleForState(ui::RefreshState::Idle));

    ui::testing::Driver driver;
    // 300 points is past the 213 at which this footer starts, and a drag counts like an offset set
    // in code.
    ASSERT_TRUE(driver.scroll(table, 300));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(footer->stateLabel()->text(), plain.titleForState(ui::RefreshState::Refreshing));

    footer->endRefreshingWithNoMoreData();
    table->setContentOffset({0, 650});
    EXPECT_EQ(loads, 1);
    footer->resetNoMoreData();
    // Resetting alone loads nothing; the table has to move again, and 640 is still past the
    // trigger.
    table->setContentOffset({0, 640});
    EXPECT_EQ(loads, 2);
}

TEST_F(KQFooterRefreshTest, AShortListDoesNotLoadByScrolling) {
    // 3 * 44 = 132 points don't fill the 667-point view, so the footer is in view from the start
    // and must not load for that.
    rows->count = 3;
    table->reloadData();
    table->layoutIfNeeded();
    auto footer = KQFooterRefresh::make([this] { ++loads; });
    table->setRefreshFooter(footer);
    table->setContentOffset({0, 10});
    table->setContentOffset({0, 0});
    EXPECT_EQ(loads, 0);
}

}  // namespace
