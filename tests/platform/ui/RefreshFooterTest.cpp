/*
 * Drives a load-more footer at the end of a scrolling list through offsets, touches and reloads,
 * and counts how often its action runs. The fixture puts a table in a window, fills it, and
 * attaches the footer last. Rows are 44 points high in a 667-point view, so 30 rows overflow it
 * and 3 rows do not, and the tests lean on that difference. The footer's bottom inset is checked
 * along with its visibility, because a footer that is hidden or removed must not leave blank space
 * behind.
 */
#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {

struct FooterRows : TableViewDataSource {
    int count = 30;
    int tableViewNumberOfRowsInSection(TableView&, int) override { return count; }
};

struct FooterFixture {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect::make(0, 0, 375, 667));
    std::shared_ptr<FooterRows> rows = std::make_shared<FooterRows>();
    int loads = 0;
    // The action captures this, so a fixture must stay where it was built; the tests keep it as a
    // local and do not copy it.
    std::shared_ptr<RefreshFooter> footer = RefreshFooter::make([this] { ++loads; });
    // The count is set before reloadData() so that the content already has its height when the
    // footer is attached below it.
    explicit FooterFixture(int count = 30) {
        rows->count = count;
        window->addSubview(table);
        table->setDataSource(rows);
        table->reloadData();
        table->setRefreshFooter(footer);
    }
    // The maximum offset takes in the bottom inset, so this brings the footer itself into view and
    // not just the last row.
    void scrollToEnd() { table->setContentOffset(table->maxContentOffset()); }
};

}  // namespace

TEST(RefreshFooter, FiresByItselfOnceFullyInViewAndAgainAfterItEnds) {
    FooterFixture f;
    EXPECT_EQ(f.footer->frame(), Rect::make(0, 30 * 44, 375, RefreshFooter::kHeight));
    EXPECT_EQ(f.table->contentInset().bottom, RefreshFooter::kHeight);
    // The offset is 1320 - 667 = 653, so the view's lower edge lies exactly on the footer's top
    // edge and none of it shows.
    f.table->setContentOffset({0, 30 * 44 - 667});  // the content's end, the footer below it
    EXPECT_EQ(f.loads, 0);
    f.scrollToEnd();
    EXPECT_EQ(f.loads, 1);
    EXPECT_EQ(f.footer->stateLabel()->text(), f.footer->titleForState(RefreshState::Refreshing));
    // Leaving the end and coming back while the first load is running must not start a second one.
    f.table->setContentOffset({0, 100});
    f.scrollToEnd();
    EXPECT_EQ(f.loads, 1);  // still loading
    // More rows came: the footer moves below them.
    f.rows->count = 40;
    f.table->reloadData();
    f.footer->endRefreshing();
    // The footer's top goes from 30 * 44 = 1320 to 40 * 44 = 1760, which puts it after the new
    // rows.
    EXPECT_EQ(f.footer->frame().y(), 40 * 44);
    f.scrollToEnd();
    EXPECT_EQ(f.loads, 2);
}

TEST(RefreshFooter, NoMoreDataSuppressesTheActionUntilReset) {
    FooterFixture f;
    f.footer->endRefreshingWithNoMoreData();
    EXPECT_EQ(f.footer->state(), RefreshState::NoMoreData);
    EXPECT_EQ(f.footer->stateLabel()->text(), "没有更多数据了");
    f.scrollToEnd();
    // Neither coming into view nor an explicit begin may run the action in this state.
    f.footer->beginRefreshing();
    EXPECT_EQ(f.loads, 0);
    // An ordinary end does not leave NoMoreData, so a late answer cannot turn loading back on; it
    // takes resetNoMoreData().
    f.footer->endRefreshing();
    EXPECT_EQ(f.footer->state(), RefreshState::NoMoreData);
    f.footer->resetNoMoreData();
    // Going back to the top makes the next scrollToEnd() a real move that brings the footer into
    // view anew.
    f.table->setContentOffset({0, 0});
    f.scrollToEnd();
    EXPECT_EQ(f.loads, 1);
}

TEST(RefreshFooter, ShortContentLoadsOnlyOnADragUpwardsOrHidesWhenAsked) {
    {
        // Three rows take 132 of the 667 points, so the footer is in view from the start; that
        // alone must not load, or a short list would load without being asked.
        FooterFixture f(3);
        f.table->setContentOffset({0, 0});
        EXPECT_EQ(f.loads, 0);
        f.window->touchBegan(1, {100, 400});
        f.window->touchMoved(1, {100, 300});
        f.window->touchEnded(1, {100, 300});
        EXPECT_EQ(f.loads, 1);
    }
    {
        FooterFixture f(3);
        // Hidden, the footer gives up its inset too, and the same upward drag that loaded above
        // now does nothing.
        f.footer->setHidesWhenContentShort(true);
        EXPECT_TRUE(f.footer->isHidden());
        EXPECT_EQ(f.table->contentInset().bottom, 0);
        f.window->touchBegan(1, {100, 400});
        f.window->touchMoved(1, {100, 300});
        f.window->touchEnded(1, {100, 300});
        EXPECT_EQ(f.loads, 0);
        // Thirty rows overflow the view again, so the reload alone must bring back both the footer
        // and its inset.
        f.rows->count = 30;
        f.table->reloadData();
        EXPECT_FALSE(f.footer->isHidden());
        EXPECT_EQ(f.table->contentInset().bottom, RefreshFooter::kHeight);
        f.scrollToEnd();
        EXPECT_EQ(f.loads, 1);
    }
}

// An empty list under its spinning header showed "正在刷新…" and "上拉加载更多" at once.
TEST(RefreshFooter, HidesWhileTheHeaderSpinsOverAShortList) {
    // With no rows the header and the footer would both be on screen, the case in which the footer
    // has to give way.
    FooterFixture f(0);
    int refreshes = 0;
    f.table->setRefreshHeader(RefreshHeader::make([&] { ++refreshes; }));
    f.table->refreshHeader()->beginRefreshing();
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(f.footer->isHidden());
    EXPECT_EQ(f.table->contentInset().bottom, 0);
    // The page came: the header stops and the footer is below the rows again.
    f.rows->count = 30;
    f.table->reloadData();
    f.table->refreshHeader()->endRefreshing();
    EXPECT_FALSE(f.footer->isHidden());
    EXPECT_EQ(f.table->contentInset().bottom, RefreshFooter::kHeight);

    // A long list keeps its footer while a pull refreshes it.
    f.table->refreshHeader()->beginRefreshing();
    EXPECT_FALSE(f.footer->isHidden());
    f.table->refreshHeader()->endRefreshing();

    // An empty answer: the footer comes back for a drag upwards to ask again.
    f.rows->count = 0;
    f.table->reloadData();
    f.table->refreshHeader()->beginRefreshing();
    EXPECT_TRUE(f.footer->isHidden());
    f.table->refreshHeader()->endRefreshing();
    EXPECT_FALSE(f.footer->isHidden());
}

TEST(RefreshFooter, RemovingTheFooterTakesItsInsetBack) {
    FooterFixture f;
    // The fixture keeps its own reference to the footer, so its superview can still be read after
    // the table has let go of it.
    f.table->setRefreshFooter(nullptr);
    EXPECT_EQ(f.footer->superview(), nullptr);
    EXPECT_EQ(f.table->contentInset().bottom, 0);
    f.scrollToEnd();
    EXPECT_EQ(f.loads, 0);
}

TEST(RefreshFooter, WorksOnACollectionViewToo) {
    struct Items : CollectionViewDataSource {
        int count = 60;
        int collectionViewNumberOfItemsInSection(CollectionView&, int) override { return count; }
    };
    auto window = std::make_shared<Window>();
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    // At most three 100-point items fit into 375 points, so 60 items need at least 20 rows, 2000
    // points, and the footer starts out of view.
    layout->itemSize = {100, 100};
    auto cv = std::make_shared<CollectionView>(Rect::make(0, 0, 375, 667), layout);
    auto items = std::make_shared<Items>();
    window->addSubview(cv);
    cv->setDataSource(items);
    cv->reloadData();
    int loads = 0;
    auto footer = RefreshFooter::make([&] { ++loads; });
    cv->setRefreshFooter(footer);
    EXPECT_EQ(footer->frame().y(), cv->contentSize().height);
    cv->setContentOffset(cv->maxContentOffset());
    EXPECT_EQ(loads, 1);
}
