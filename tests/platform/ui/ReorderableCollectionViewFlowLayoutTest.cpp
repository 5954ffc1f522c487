// Dragging items of a reorderable flow layout with a held finger: which items may be picked up
// and where they may go are the data source's answers; the move goes through its hook.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ReorderableCollectionViewFlowLayout.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;

namespace {

// Two sections of named items; names starting with "!" stay where they are and take nothing
// in front of them; section 1 takes no drops.
struct ReorderItems : CollectionViewDataSource, CollectionViewDelegate {
    // Starts out the same as kReorderStart; moves lists the name carried by each call of the move
    // hook, in order.
    std::vector<std::vector<std::string>> sections{{"!a", "b", "c"}, {"x", "y", "z"}};
    std::vector<std::string> moves;

    // Nothing is checked against the sizes, so the path must name an existing item. The result
    // refers into sections and is valid only until that section changes.
    const std::string& name(const IndexPath& p) const {
        return sections[size_t(p.section)][size_t(p.item())];
    }
    int numberOfSectionsInCollectionView(CollectionView&) override { return int(sections.size()); }
    int collectionViewNumberOfItemsInSection(CollectionView&, int s) override {
        return int(sections[size_t(s)].size());
    }
    std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView& cv,
                                                                             const IndexPath& p) override {
        auto cell = cv.dequeueReusableCellWithReuseIdentifier("item", p);
        // Cells are reused, so the label is written on every request. The tests find items on
        // screen by it and compare the final order with it.
        cell->setAccessibilityLabel(name(p));
        return cell;
    }
    // Decides on the item being picked up; the next method decides on the place it would go to.
    bool collectionViewCanMoveItemAtIndexPath(CollectionView&, const IndexPath& p) override {
        return name(p)[0] != '!';
    }
    bool collectionViewItemAtIndexPathCanMoveToIndexPath(CollectionView&, const IndexPath&,
                                                         const IndexPath& to) override {
        // Here name(to) is the item now standing at the target, since the data has not changed
        // yet. A drop on "!a" is therefore refused, and so is anything in section 1.
        return to.section == 0 && name(to)[0] != '!';
    }
    // The target index counts after the removal. Carrying "c" from index 2 to 1 leaves {"!a", "b"}
    // and then inserts at 1, giving {"!a", "c", "b"}.
    void collectionViewMoveItemAtIndexPathToIndexPath(CollectionView&, const IndexPath& from,
                                                      const IndexPath& to) override {
        // A copy, because name() returns a reference to the very string that the erase below
        // removes.
        const std::string moved = name(from);
        moves.push_back(moved);
        auto& source = sections[size_t(from.section)];
        source.erase(source.begin() + from.item());
        // Source and target may be the same vector. Both references stay valid, since only the
        // inner vectors change size and never the outer one.
        auto& target = sections[size_t(to.section)];
        target.insert(target.begin() + to.item(), moved);
    }
};

// Each case is reset to this, and a case whose expected result equals it is one in which no move
// may happen.
const std::vector<std::vector<std::string>> kReorderStart{{"!a", "b", "c"}, {"x", "y", "z"}};

struct ReorderableCollectionViewFlowLayoutTest : ::testing::Test {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
    std::shared_ptr<ReorderableCollectionViewFlowLayout> layout =
        std::make_shared<ReorderableCollectionViewFlowLayout>();
    std::shared_ptr<CollectionView> cv;
    std::shared_ptr<ReorderItems> items = std::make_shared<ReorderItems>();
    ui::testing::Driver driver;

    // The cell class is registered before the data source is attached, because the data source
    // dequeues by that identifier. Settling at the end lets the items get on screen before a test
    // looks for them.
    void SetUp() override {
        layout->itemSize = {80, 40};
        layout->headerReferenceSize = {375, 30};
        cv = std::make_shared<CollectionView>(Rect::make(0, 0, 375, 667), layout);
        cv->registerClass<CollectionViewCell>("item");
        cv->setDataSource(items);
        cv->setDelegate(items);
        screen->view()->addSubview(cv);
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        driver.settle();
    }
    std::shared_ptr<View> item(const std::string& name) { return driver.findByAccessibilityLabel(name); }
    // The item is not checked for null, so the name has to be on screen. The null view asks for
    // window coordinates, which is what the driver slides to.
    Point centreOf(const std::string& name) {
        auto view = item(name);
        return view->convertPointToView({view->bounds().width() / 2, view->bounds().height() / 2}, nullptr);
    }
};

}  // namespace

TEST_F(ReorderableCollectionViewFlowLayoutTest, AHeldItemGoesWhereTheDataSourceLetsItAndNowhereElse) {
    struct Case {
        const char* name;
        const char* carried;
        const char* onto;
        // The whole data expected afterwards. In the first case "y" leaves section 1 and goes in
        // at index 2 of section 0, in front of "c", giving {"!a", "b", "y", "c"} and {"x", "z"}.
        std::vector<std::vector<std::string>> after;
    } cases[] = {
        {"from section 1 into section 0", "y", "c", {{"!a", "b", "y", "c"}, {"x", "z"}}},
        {"within section 0", "c", "b", {{"!a", "c", "b"}, {"x", "y", "z"}}},
        {"within section 1: no drops there", "x", "z", {{"!a", "b", "c"}, {"x", "y", "z"}}},
        {"onto a fixed item: not in front of it", "y", "!a", {{"!a", "b", "c"}, {"x", "y", "z"}}},
        {"a fixed item is not picked up", "!a", "c", {{"!a", "b", "c"}, {"x", "y", "z"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have changed the data, so it is put back, and the view reloaded
        // and settled, before any position is measured.
        items->sections = kReorderStart;
        items->moves.clear();
        cv->reloadData();
        driver.settle();
        ASSERT_TRUE(item(c.carried) && item(c.onto));
        // The finger is held for 0.6 before it slides, against 0.1 in the test below; centreOf()
        // is worked out before the press, while every item is in its place.
        ASSERT_TRUE(driver.pressAndSlide(item(c.carried), centreOf(c.onto), 0.6));
        driver.settle();
        EXPECT_EQ(items->sections, c.after);
        const bool moved = c.after != kReorderStart;
        // The hook must run once for a whole drag, and not at all for a refused one; comparing the
        // data alone would miss moves that cancel out.
        EXPECT_EQ(items->moves.size(), moved ? 1u : 0u);
        // The layout must let go of the item after refused drops as well, or it would still count
        // as carried in the next case.
        EXPECT_FALSE(layout->pickedUp().has_value());
        // The collection view shows the order the data source holds.
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < int(c.after[size_t(s)].size()); ++i)
                EXPECT_EQ(cv->cellForItemAtIndexPath(IndexPath::forItem(i, s))->accessibilityLabel(),
                          c.after[size_t(s)][size_t(i)]);
    }
}

// A short press is a tap, not a pick-up.
TEST_F(ReorderableCollectionViewFlowLayoutTest, ASlideWithoutHoldingMovesNothing) {
    // The same carry as the first case above, which does move when held, so the shorter press is
    // all that differs.
    ASSERT_TRUE(driver.pressAndSlide(item("y"), centreOf("c"), 0.1));
    driver.settle();
    EXPECT_TRUE(items->moves.empty());
}
