/*
 * Checks the collection view and its flow layout together: where items are placed, which cells are
 * made or reused, and how taps and updates change the state. Items is the data source and
 * delegate, with a model the tests edit directly and counters and logs they read back;
 * CollectionFixture wires it to a view in a window. Tests set the layout's fields first and then
 * call reloadData, after which frames and cells can be read. For an update, the counts must change
 * before or inside the call that reports it. The last test swaps in a layout of its own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/IndexPathTesting.h"

using namespace ui;
using kqx::testing::str;

namespace {

struct Items : CollectionViewDataSource, CollectionViewDelegateFlowLayout {
    // The model: one entry per section, holding its number of items. The view learns of a change
    // only through a reload or an update call.
    std::vector<int> counts{10};
    // Counts requests for a cell, new or reused, which shows how much work a scroll or an update
    // caused.
    int asked = 0;
    std::vector<std::string> log;
    // Left unset, or when it returns nullopt, the layout's own itemSize applies.
    std::function<std::optional<Size>(const IndexPath&)> size;
    bool noHighlight = false;
    // Each item's cell frame at the moment the data source fills it.
    std::map<IndexPath, Rect> framesWhenFilled;

    int numberOfSectionsInCollectionView(CollectionView&) override { return int(counts.size()); }
    int collectionViewNumberOfItemsInSection(CollectionView&, int s) override { return counts[size_t(s)]; }
    std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView& cv,
                                                                             const IndexPath& p) override {
        ++asked;
        auto cell = cv.dequeueReusableCellWithReuseIdentifier("item", p);
        // Read right after dequeuing, before anything else could move the cell. A path filled
        // twice keeps the later frame.
        framesWhenFilled[p] = cell->frame();
        cell->setTag(p.item());
        return cell;
    }
    std::shared_ptr<CollectionReusableView> collectionViewViewForSupplementaryElementOfKindAtIndexPath(
        CollectionView& cv, const std::string& kind, const IndexPath& p) override {
        return cv.dequeueReusableSupplementaryViewOfKind(kind, "header", p);
    }
    std::optional<Size> collectionViewLayoutSizeForItemAtIndexPath(CollectionView&, CollectionViewLayout&,
                                                                   const IndexPath& p) override {
        return size ? size(p) : std::nullopt;
    }
    bool collectionViewShouldHighlightItemAtIndexPath(CollectionView&, const IndexPath&) override {
        return !noHighlight;
    }
    void collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath& p) override {
        log.push_back("select " + str(p));
    }
    void collectionViewDidDeselectItemAtIndexPath(CollectionView&, const IndexPath& p) override {
        log.push_back("deselect " + str(p));
    }
};

struct CollectionFixture {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<CollectionViewFlowLayout> layout = std::make_shared<CollectionViewFlowLayout>();
    std::shared_ptr<CollectionView> cv;
    std::shared_ptr<Items> items = std::make_shared<Items>();
    // The cell class is registered under the same identifier Items dequeues with, before the data
    // source is set and cells can be asked for.
    explicit CollectionFixture(std::vector<int> counts = {10}, Rect frame = Rect::make(0, 0, 375, 667)) {
        items->counts = std::move(counts);
        cv = std::make_shared<CollectionView>(frame, layout);
        cv->registerClass<CollectionViewCell>("item");
        window->addSubview(cv);
        cv->setDataSource(items);
        cv->setDelegate(items);
    }
    // Dereferences without a check, so the path must name an item the layout knows.
    Rect frameOf(IndexPath p) { return cv->layoutAttributesForItemAtIndexPath(p)->frame; }
    // Takes window points. Tests pass item centres, which are content points; the two agree only
    // because the view sits at the origin and is not scrolled.
    void tap(Point p) {
        window->touchBegan(1, p);
        window->touchEnded(1, p);
    }
};

}  // namespace

TEST(CollectionViewFlowLayout, LinesFillWithSpareRoomSpreadAndTheLastLineLeftAligned) {
    CollectionFixture f({5});
    f.layout->itemSize = {100, 80};
    f.layout->sectionInset = {10, 15, 20, 15};
    f.layout->minimumInteritemSpacing = 10;
    f.layout->minimumLineSpacing = 5;
    f.cv->reloadData();
    // Room 345: three items (320 with spacing); the spare 25 splits into two gaps of 22.5.
    EXPECT_EQ(f.frameOf({0, 0}), Rect::make(15, 10, 100, 80));
    // 15 + 100 + 22.5 = 137.5, and the same step again gives 260 for the third item, whose right
    // edge then meets the inset.
    EXPECT_EQ(f.frameOf({0, 1}), Rect::make(137.5, 10, 100, 80));
    EXPECT_EQ(f.frameOf({0, 2}), Rect::make(260, 10, 100, 80));
    EXPECT_EQ(f.frameOf({0, 3}), Rect::make(15, 95, 100, 80));
    // The last line is not spread: 15 + 100 + the minimum spacing of 10 gives 125.
    EXPECT_EQ(f.frameOf({0, 4}), Rect::make(125, 95, 100, 80));
    EXPECT_EQ(f.cv->contentSize(), (Size{375, 10 + 80 + 5 + 80 + 20}));
}

TEST(CollectionViewFlowLayout, PerItemSizesHeadersFootersAndSections) {
    CollectionFixture f({3, 1});
    // Only the middle item of section 0 gets its own size, 120 deep; the rest fall back to the 60
    // of itemSize.
    f.items->size = [](const IndexPath& p) -> std::optional<Size> {
        if (p.section == 0 && p.item() == 1) return Size{100, 120};
        return std::nullopt;
    };
    f.layout->itemSize = {100, 60};
    // Only the height counts for a vertical layout: the header comes out 375 wide despite the 0.
    f.layout->headerReferenceSize = {0, 30};
    f.layout->footerReferenceSize = {0, 10};
    f.cv->registerClassForSupplementaryViewOfKind(
        [](const std::string&) { return std::make_shared<CollectionReusableView>(); },
        kCollectionElementKindSectionHeader, "header");
    f.cv->reloadData();
    // Items of one line centre across its depth (the deepest is 120).
    EXPECT_EQ(f.frameOf({0, 0}).y(), 30 + 30);
    // The header takes 30. The deepest item starts right below it, while its neighbours of 60 move
    // down by (120 - 60) / 2 = 30 and start at 60.
    EXPECT_EQ(f.frameOf({0, 1}).y(), 30);
    // The whole of section 0, header, line and footer: 160. Section 1's header starts there.
    const double section1 = 30 + 120 + 10;
    EXPECT_EQ(f.frameOf({1, 0}).y(), section1 + 30);
    auto header = f.cv->supplementaryViewForElementKind(kCollectionElementKindSectionHeader, {1, 0});
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame(), Rect::make(0, section1, 375, 30));
    EXPECT_EQ(f.cv->contentSize().height, section1 + 30 + 60 + 10);
}

TEST(CollectionViewFlowLayout, HorizontalDirectionFillsColumns) {
    CollectionFixture f({5}, Rect::make(0, 0, 375, 200));
    f.layout->scrollDirection = CollectionViewScrollDirection::Horizontal;
    f.layout->itemSize = {100, 90};
    f.layout->minimumInteritemSpacing = 10;
    f.layout->minimumLineSpacing = 10;
    f.cv->reloadData();
    EXPECT_EQ(f.frameOf({0, 0}), Rect::make(0, 0, 100, 90));
    // Two items need 190 of the 200 points; the spare 10 widens the gap from 10 to 20, so the
    // second starts at 90 + 20 = 110.
    EXPECT_EQ(f.frameOf({0, 1}), Rect::make(0, 110, 100, 90));  // a full column spreads
    EXPECT_EQ(f.frameOf({0, 2}), Rect::make(110, 0, 100, 90));
    EXPECT_EQ(f.frameOf({0, 4}), Rect::make(220, 0, 100, 90));
    // Three columns of 100 with two gaps of 10. The fifth item stands alone in the last one, at
    // 220.
    EXPECT_EQ(f.cv->contentSize(), (Size{320, 200}));
}

TEST(CollectionView, OnlyVisibleItemsAreMadeAndScrollingReusesThem) {
    CollectionFixture f({3000});
    f.layout->itemSize = {115, 100};
    f.layout->minimumLineSpacing = 0;
    f.cv->reloadData();
    // Three a line, 100 deep: lines 0...6 show in 667 points.
    EXPECT_EQ(f.items->asked, 21);
    EXPECT_EQ(f.cv->indexPathsForVisibleItems().size(), 21u);
    auto cells = f.cv->visibleCells();
    f.cv->scrollToItemAtIndexPath({0, 1500}, CollectionViewScrollPositionTop, false);
    EXPECT_EQ(f.cv->contentOffset().y, 500 * 100);
    EXPECT_EQ(f.cv->indexPathsForVisibleItems().front(), (IndexPath{0, 1500}));
    // Another 21 requests: a reused cell is still filled by the data source for its new item.
    EXPECT_EQ(f.items->asked, 42);
    for (auto& cell : f.cv->visibleCells())
        EXPECT_NE(std::find(cells.begin(), cells.end(), cell), cells.end());  // all came back from the pool
    // The point is in content coordinates, not relative to what is visible. Three items of 115
    // leave 30 spare, so gaps are 15 and the second item starts at 130: the left edge counts as
    // inside.
    EXPECT_EQ(f.cv->indexPathForItemAtPoint({130, 500 * 100 + 50}), (IndexPath{0, 1501}));
    EXPECT_EQ(f.cv->indexPathForItemAtPoint({-5, 10}), std::nullopt);
}

TEST(CollectionView, ADequeuedCellHasItsItemsFrameBeforeTheDataSourceFillsIt) {
    CollectionFixture f({200});
    f.layout->minimumLineSpacing = 0;
    // Heights cycle through 40, 65 and 90, so a cell that kept its old frame would be noticed. At
    // 375 wide, one item fills a line.
    f.items->size = [](const IndexPath& p) { return Size{375, 40.0 + (p.item() % 3) * 25}; };
    f.cv->reloadData();
    // New cells, then cells reused for items of other heights.
    f.cv->scrollToItemAtIndexPath({0, 150}, CollectionViewScrollPositionTop, false);
    // Eleven rows reach into 667 points, so the two positions together fill 22 items. The check
    // keeps the loop below from passing with too few.
    ASSERT_GT(f.items->framesWhenFilled.size(), 20u);
    for (const auto& [path, frame] : f.items->framesWhenFilled) {
        SCOPED_TRACE(str(path));
        EXPECT_EQ(frame, f.frameOf(path));
    }
}

TEST(CollectionView, TapsSelectAndMultipleSelectionToggles) {
    CollectionFixture f({6});
    f.layout->itemSize = {100, 100};
    f.cv->reloadData();
    const Point first{f.frameOf({0, 0}).midX(), f.frameOf({0, 0}).midY()};
    const Point second{f.frameOf({0, 1}).midX(), f.frameOf({0, 1}).midY()};
    f.tap(first);
    f.tap(second);
    // In single selection the old item is deselected before the new one is reported.
    EXPECT_EQ(f.items->log, (std::vector<std::string>{"select 0-0", "deselect 0-0", "select 0-1"}));
    EXPECT_TRUE(f.cv->cellForItemAtIndexPath({0, 1})->isSelected());

    f.items->log.clear();
    // Item 1 is still selected from above. Tapping item 0 now adds to it, and tapping item 1 takes
    // it out again, which leaves only item 0.
    f.cv->allowsMultipleSelection = true;
    f.tap(first);
    f.tap(second);
    EXPECT_EQ(f.items->log, (std::vector<std::string>{"select 0-0", "deselect 0-1"}));
    EXPECT_EQ(f.cv->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 0}}));

    f.items->log.clear();
    // Refusing the highlight stops the tap altogether, so the selection does not change.
    // Deselecting in code still works.
    f.items->noHighlight = true;
    f.tap(second);
    EXPECT_TRUE(f.items->log.empty());
    f.cv->deselectItemAtIndexPath({0, 0}, false);
    EXPECT_TRUE(f.cv->indexPathsForSelectedItems().empty());
}

TEST(CollectionView, InsertDeleteAndBatchUpdatesKeepTheCellsThatStay) {
    CollectionFixture f({10});
    f.layout->itemSize = {100, 100};
    f.cv->reloadData();
    // Four lines of 100 fit in the view, so all ten items have cells and the requests below can be
    // counted exactly.
    ASSERT_EQ(f.items->asked, 10);
    auto third = f.cv->cellForItemAtIndexPath({0, 2});
    // The model changes first, since the view compares the new counts with the reported insertion.
    f.items->counts[0] = 11;
    f.cv->insertItemsAtIndexPaths({{0, 0}});
    EXPECT_EQ(f.items->asked, 11);
    // Only the new item was asked for. The cell of item 2 is the same object, now at item 3;
    // deleting two items before it later brings it to 1.
    EXPECT_EQ(f.cv->cellForItemAtIndexPath({0, 3}), third);

    bool completed = false;
    f.cv->performBatchUpdates(
        [&] {
            f.items->counts[0] = 9;
            f.cv->deleteItemsAtIndexPaths({{0, 0}, {0, 1}});
        },
        [&](bool) { completed = true; });
    // The completion comes from the run loop, not from inside performBatchUpdates, so code after
    // the call runs first.
    EXPECT_FALSE(completed);
    base::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(completed);
    EXPECT_EQ(f.cv->cellForItemAtIndexPath({0, 1}), third);
    EXPECT_EQ(f.cv->numberOfItemsInSection(0), 9);

    f.cv->reloadItemsAtIndexPaths({{0, 1}});
    EXPECT_NE(f.cv->cellForItemAtIndexPath({0, 1}), nullptr);
    // Counts that do not add up reload everything.
    f.cv->insertItemsAtIndexPaths({{0, 0}});
    // An insertion into 9 items would need 10, but the model still says 9, and the data source's
    // number wins.
    EXPECT_EQ(f.cv->numberOfItemsInSection(0), 9);
}

TEST(CollectionView, ACustomLayoutPlacesItems) {
    // Places ten squares of 50 down a diagonal, 100 apart, matching the ten items in the data
    // source. It counts how often the view has it prepared.
    struct Diagonal : CollectionViewLayout {
        int prepared = 0;
        void prepareLayout() override { ++prepared; }
        Size collectionViewContentSize() const override { return {1000, 1000}; }
        std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
            const Rect& rect) const override {
            std::vector<CollectionViewLayoutAttributes> out;
            for (int i = 0; i < 10; ++i)
                if (auto a = layoutAttributesForItemAtIndexPath({0, i}); a->frame.intersects(rect))
                    out.push_back(*a);
            return out;
        }
        std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
            const IndexPath& p) const override {
            return CollectionViewLayoutAttributes{
                p, CollectionElementCategory::Cell, {}, Rect::make(p.item() * 100, p.item() * 100, 50, 50)};
        }
    };
    auto window = std::make_shared<Window>();
    auto layout = std::make_shared<Diagonal>();
    auto items = std::make_shared<Items>();
    auto cv = std::make_shared<CollectionView>(Rect::make(0, 0, 375, 667), layout);
    window->addSubview(cv);
    cv->setDataSource(items);
    cv->reloadData();
    EXPECT_EQ(cv->contentSize(), (Size{1000, 1000}));
    // Item 3 spans 300 to 350 and item 4 starts at 400, past the right edge, so the width decides
    // and not the height.
    EXPECT_EQ(cv->indexPathsForVisibleItems().size(), 4u);  // 0...3 start inside 375 points
    EXPECT_EQ(cv->cellForItemAtIndexPath({0, 2})->frame(), Rect::make(200, 200, 50, 50));
    // Taken as a starting point, so the test does not depend on how many times the first layout
    // prepared.
    const int prepared = layout->prepared;
    cv->setContentOffset({0, 10});
    EXPECT_EQ(layout->prepared, prepared);  // moving is no reason to lay out again
    layout->invalidateLayout();
    // Invalidating alone is not counted on to lay out; this call makes the pass happen now, with
    // exactly one more prepare.
    cv->layoutIfNeeded();
    EXPECT_EQ(layout->prepared, prepared + 1);
}
