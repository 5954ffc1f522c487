/*
 * Drives the plugin board inside a key window: fills it with items, reads back its pages, frames
 * and dots, and taps its cells. Most tests go through show(), which builds a board as wide as the
 * screen, adds the asked number of items and un-hides it. Edits reach allItems() at once, while
 * sections, cells and dots are read after driver_.settle() has let the reload run. The recorder in
 * taps_ collects the tags the board reports.
 */
#include "im/kit/conversation/VXPluginBoardView.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "im/kit/conversation/VXPluginBoardHorizontalCollectionViewLayout.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tests/im/kit/conversation/KeyWindowTest.h"

namespace {

struct Taps : VXPluginBoardViewDelegate {
    std::vector<int> tags;
    void pluginBoardViewClickedItemWithTag(VXPluginBoardView&, int tag) override { tags.push_back(tag); }
};

// A plain 60 by 60 tile, the size of a cell's icon. Tests keep the returned pointer and compare
// images by identity, not by pixels.
std::shared_ptr<const ui::Image> picture(double grey) {
    return ui::Image::withColor(ui::Color::white(grey), {60, 60});
}

class PluginBoardTest : public KeyWindowTest {
  protected:
    // The base class tears down first, under the bounds the test used. The restore then keeps a
    // width such as 320 from leaking into the next test.
    void TearDown() override {
        KeyWindowTest::TearDown();
        ui::Screen::main().setBounds(screen_);
    }

    // Made as the conversation screen makes it: as wide as the screen, 220 high, then shown.
    std::shared_ptr<VXPluginBoardView> show(int items = 0) {
        const double width = ui::Screen::main().bounds().width();
        // Starts at y 667, just below a screen 667 points high. setHidden(false) lifts the board
        // by its own 220 points to y 447, as the tap test checks.
        auto board = VXPluginBoardView::make(ui::Rect::make(0, 667, width, 220));
        board->pluginBoardDelegate = taps_;
        // Tags count from 100, so the item at index 5 has the tag 105.
        for (int i = 0; i < items; ++i)
            board->insertItemWithImage(picture(0.5), "item " + std::to_string(i), 100 + i);
        root_->view()->addSubview(board);
        board->setHidden(false);
        driver_.settle();
        return board;
    }

    static std::vector<int> tags(const VXPluginBoardView& board) {
        std::vector<int> found;
        for (const auto& item : board.allItems()) found.push_back(item->tag());
        return found;
    }

    static std::vector<std::string> tipTexts(const VXPluginBoardView& board) {
        std::vector<std::string> texts;
        for (const auto& tip : board.pageTipLabels()) texts.push_back(tip->text());
        return texts;
    }

    // Read while the fixture is constructed, before a test body can call setBounds.
    const ui::Rect screen_ = ui::Screen::main().bounds();
    std::shared_ptr<Taps> taps_ = std::make_shared<Taps>();
};

TEST_F(PluginBoardTest, InsertsClampTheirIndexAndANullItemChangesNothing) {
    auto board = show();
    struct Step {
        std::shared_ptr<VXPluginBoardItem> item;
        int index;
        std::vector<int> tags;
    };
    // The steps build on one another, so their order matters. An index past the end and a negative
    // one both append: tag 2, inserted at -1, lands behind tag 1 and not in front of it. The null
    // item comes last, when there is a full list for it to leave alone.
    const Step steps[] = {
        {std::make_shared<VXPluginBoardItem>("a", picture(0.1), 1), 5, {1}},              // past the end
        {std::make_shared<VXPluginBoardItem>("b", picture(0.2), 2), -1, {1, 2}},          // negative
        {std::make_shared<VXPluginBoardItem>("c", picture(0.3), 3), 0, {3, 1, 2}},        // the front
        {std::make_shared<VXPluginBoardItem>("d", picture(0.4), 4), 2, {3, 1, 4, 2}},     // between
        {std::make_shared<VXPluginBoardItem>("e", picture(0.5), 5), 4, {3, 1, 4, 2, 5}},  // the end itself
        {nullptr, 0, {3, 1, 4, 2, 5}},
    };
    for (const Step& s : steps) {
        board->insertItem(s.item, s.index);
        EXPECT_EQ(tags(*board), s.tags);
        driver_.settle();
        EXPECT_EQ(board->numberOfItemsInSection(0), static_cast<int>(s.tags.size())) << "reloaded";
    }
    // Without an index the item goes to the end. In the longer call the index comes before the
    // tag, so (1, 7) puts tag 7 at position 1.
    board->insertItemWithImage(picture(0.6), "f", 6);
    board->insertItemWithImage(picture(0.7), "g", 1, 7);
    EXPECT_EQ(tags(*board), (std::vector<int>{3, 7, 1, 4, 2, 5, 6}));
    EXPECT_EQ(board->allItems()[1]->title(), "g");
}

TEST_F(PluginBoardTest, UpdatesAndRemovalsByIndexIgnoreStrangersAndByTagReachEveryItemSharingIt) {
    auto board = show();
    const auto first = picture(0.1);
    const auto shared = picture(0.2);
    // The two items with tag 7 are kept apart by another one, so a call by tag that stopped at its
    // first match would show.
    board->insertItemWithImage(first, "one", 1);
    board->insertItemWithImage(shared, "twin", 7);
    board->insertItemWithImage(picture(0.3), "three", 3);
    board->insertItemWithImage(shared, "twin", 7);
    driver_.settle();

    // Out of range: nothing changes.
    for (int index : {-1, 4, 99}) {
        // With four items, 4 is the first index out of range, which catches a bound that is off by
        // one.
        board->updateItemAtIndex(index, picture(0.9), std::string("changed"));
        board->removeItemAtIndex(index);
    }
    EXPECT_EQ(tags(*board), (std::vector<int>{1, 7, 3, 7}));

    // What is not given keeps its value.
    const auto other = picture(0.8);
    board->updateItemAtIndex(0, nullptr, std::string("first"));
    EXPECT_EQ(board->allItems()[0]->title(), "first");
    EXPECT_EQ(board->allItems()[0]->image(), first);
    board->updateItemAtIndex(0, other, std::nullopt);
    EXPECT_EQ(board->allItems()[0]->title(), "first");
    EXPECT_EQ(board->allItems()[0]->image(), other);

    board->updateItemWithTag(7, other, std::string("pair"));
    for (size_t i : {1u, 3u}) {
        EXPECT_EQ(board->allItems()[i]->title(), "pair");
        EXPECT_EQ(board->allItems()[i]->image(), other);
    }
    EXPECT_EQ(board->allItems()[2]->title(), "three");
    driver_.settle();
    // The same class serves as list entry and as collection cell, hence the cast.
    auto cell = std::dynamic_pointer_cast<VXPluginBoardItem>(
        board->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->title(), "pair") << "the cell shows the change";

    board->removeItemWithTag(7);
    EXPECT_EQ(tags(*board), (std::vector<int>{1, 3}));
    board->removeItemAtIndex(0);
    EXPECT_EQ(tags(*board), (std::vector<int>{3}));
    board->removeAllItems();
    EXPECT_TRUE(board->allItems().empty());
    driver_.settle();
    // An empty board has no section at all, rather than one empty page.
    EXPECT_EQ(board->numberOfSections(), 0);
}

TEST_F(PluginBoardTest, PagesOfEightWithDotsUnderEachPageFromTwoPagesOn) {
    auto board = show(9);
    const double width = board->frame().width();
    struct Step {
        int items;
        std::vector<int> perPage;
        std::vector<std::string> tips;
    };
    // One board goes down and up through these counts. From 9 to 8 the dots must vanish, 17 items
    // (8 + 8 + 1) bring three tips of three dots, and 16 leave two, so a label kept from an
    // earlier count would be noticed.
    const Step steps[] = {
        {9, {8, 1}, {"•◦", "◦•"}},  {8, {8}, {}}, {17, {8, 8, 1}, {"•◦◦", "◦•◦", "◦◦•"}},
        {16, {8, 8}, {"•◦", "◦•"}}, {1, {1}, {}}, {0, {}, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.items) + " items");
        while (static_cast<int>(board->allItems().size()) > s.items) board->removeItemAtIndex(0);
        while (static_cast<int>(board->allItems().size()) < s.items)
            board->insertItemWithImage(picture(0.5), "x", 1);
        driver_.settle();
        std::vector<int> perPage;
        for (int section = 0; section < board->numberOfSections(); ++section)
            perPage.push_back(board->numberOfItemsInSection(section));
        EXPECT_EQ(perPage, s.perPage);
        EXPECT_EQ(tipTexts(*board), s.tips);
        EXPECT_DOUBLE_EQ(board->contentSize().width, s.perPage.size() * width);
        // Counts labels that are direct children of the board. Item titles sit deeper, inside a
        // cell's tile, so the dots are what is found.
        int shown = 0;
        for (const auto& view : board->subviews())
            if (std::dynamic_pointer_cast<ui::Label>(view)) ++shown;
        EXPECT_EQ(shown, static_cast<int>(s.tips.size())) << "no dots of an earlier count linger";
        for (size_t page = 0; page < board->pageTipLabels().size(); ++page)
            EXPECT_EQ(board->pageTipLabels()[page]->frame(), ui::Rect::make(page * width, 195, width, 8));
    }
}

TEST_F(PluginBoardTest, ItemsSpreadWithFiveEqualGapsOnTheScreensWidth) {
    struct Case {
        double width;
        double gap;
    };
    for (const Case& c : {Case{320, 16}, Case{375, 27}}) {
        SCOPED_TRACE("width " + std::to_string(c.width));
        // Must come before show(), which takes the board's width from the screen. Four 60-point
        // icons leave five gaps: (320 - 240) / 5 = 16 and (375 - 240) / 5 = 27.
        ui::Screen::main().setBounds(ui::Rect::make(0, 0, c.width, 667));
        auto board = show(9);
        EXPECT_FLOAT_EQ(VXPluginBoardHorizontalCollectionViewLayout::sideMargin(), c.gap);
        for (int index = 0; index < 9; ++index) {
            // Index 8 becomes row 0 of section 1: at width 320 its x is 16 + 320 = 336 and its y
            // 15. Index 5 is in the second line and second column: x = 16 + 76 = 92, y = 110.
            const int section = index / 8, row = index % 8;
            const auto attributes =
                board->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(row, section));
            ASSERT_TRUE(attributes);
            const double x = c.gap + (row % 4) * (60 + c.gap) + section * c.width;
            EXPECT_EQ(attributes->frame, ui::Rect::make(x, row < 4 ? 15 : 110, 60, 80)) << "item " << index;
        }
        // A shown cell: the 60-point icon on top, its title 5 points below down to the bottom.
        auto cell = std::dynamic_pointer_cast<VXPluginBoardItem>(
            board->cellForItemAtIndexPath(ui::IndexPath::forItem(5, 0)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->frame(), ui::Rect::make(c.gap * 2 + 60, 110, 60, 80));
        ASSERT_EQ(cell->contentView()->subviews().size(), 1u);
        const auto tile = cell->contentView()->subviews()[0];
        EXPECT_EQ(tile->frame(), ui::Rect::make(0, 0, 60, 80));
        EXPECT_DOUBLE_EQ(tile->layer().cornerRadius, 5);
        ASSERT_EQ(tile->subviews().size(), 2u);
        auto icon = std::dynamic_pointer_cast<ui::ImageView>(tile->subviews()[0]);
        auto title = std::dynamic_pointer_cast<ui::Label>(tile->subviews()[1]);
        ASSERT_TRUE(icon && title);
        EXPECT_EQ(icon->frame(), ui::Rect::make(0, 0, 60, 60));
        EXPECT_EQ(icon->image(), board->allItems()[5]->image());
        EXPECT_EQ(title->frame(), ui::Rect::make(0, 65, 60, 15));
        EXPECT_EQ(title->text(), "item 5");
        EXPECT_EQ(cell->tag(), 105);
        board->removeFromSuperview();
    }
}

TEST_F(PluginBoardTest, ATapReportsTheItemsTagAndReachesNoOneOnceTheDelegateIsGone) {
    auto board = show(3);
    // Goes in ahead of tags 100 to 102, so cell 2 now holds tag 101 and cell 0 holds 1001.
    board->insertItemWithImage(VXKitUtility::imageNamed("actionbar_picture_icon", "Vexaro.bundle"), "照片", 0,
                               1001);
    driver_.settle();
    driver_.snapshot("plugin-board");
    EXPECT_EQ(board->frame(), ui::Rect::make(0, 447, 375, 220));
    ASSERT_TRUE(driver_.tap(board->cellForItemAtIndexPath(ui::IndexPath::forItem(2, 0))));
    ASSERT_TRUE(driver_.tap(board->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0))));
    EXPECT_EQ(taps_->tags, (std::vector<int>{101, 1001}));

    // Drops the fixture's hold on the recorder while the board is still on screen. The cell must
    // still take the tap, with no delegate left to hear of it.
    taps_.reset();
    EXPECT_TRUE(driver_.tap(board->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0))));
    board->setHidden(true);
    EXPECT_EQ(board->frame(), ui::Rect::make(0, 667, 375, 220));
    EXPECT_TRUE(board->isHidden());
}

}  // namespace
