/*
 * Checks how a table gets row heights by filling a template cell and measuring it, and when a kept
 * height serves again. The fixture puts a table 375 points wide in a window and lays it out, which
 * makes TaggedRows answer for its heights through heightForCellWithIdentifier. That call hands a
 * TagsCell to a callback that fills in the row's tags, and the cell's layout then decides the
 * height. A counter in the callback tells a fresh measurement from a cached answer.
 */
#include "platform/ui/TemplateCellHeightCache.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {

// Tags of 100 by 20 points laid out in lines across the cell's width, 10 points from the top:
// its height depends on its content and its width, as a cell laid out by constraints does.
class TagsCell : public TableViewCell {
  public:
    static constexpr double kTagWidth = 100, kTagHeight = 20, kTop = 10;
    using TableViewCell::TableViewCell;
    // Cells are reused, so the tags of the former row come out first; left in the content view,
    // they would add to its height. The new tags get their frames in layoutSubviews, hence the
    // request for layout.
    void setTags(int count) {
        auto content = contentView();
        for (auto& tag : tags_) tag->removeFromSuperview();
        tags_.clear();
        for (int i = 0; i < count; ++i) {
            tags_.push_back(std::make_shared<View>());
            content->addSubview(tags_.back());
        }
        setNeedsLayout();
    }
    void layoutSubviews() override {
        TableViewCell::layoutSubviews();
        // Below 100 points the quotient is 0, which would divide by zero in the loop, so a line
        // holds at least one tag. At 375 points it holds 3: the tag with index 3 starts the second
        // line, at y 10 + 20 = 30.
        const int perLine = std::max(1, int(contentView()->bounds().width() / kTagWidth));
        for (size_t i = 0; i < tags_.size(); ++i) {
            tags_[i]->setFrame(Rect::make(double(i % perLine) * kTagWidth, kTop + double(i / perLine) * kTagHeight,
                                          kTagWidth, kTagHeight));
        }
    }

  private:
    std::vector<std::shared_ptr<View>> tags_;
};

struct TaggedRows : TableViewDataSource, TableViewDelegate {
    std::vector<int> tags;
    // Counts runs of the height callback. Supplying a cell for display does not raise it, so the
    // tests can read it as the number of measurements.
    int configured = 0;
    std::optional<double> tableHeight;

    int tableViewNumberOfRowsInSection(TableView&, int) override { return int(tags.size()); }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("tags", path);
        // The cast holds because the fixture registers TagsCell under "tags".
        static_cast<TagsCell&>(*cell).setTags(tags[size_t(path.row)]);
        return cell;
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(TableView& table, const IndexPath& path) override {
        return table.heightForCellWithIdentifier("tags", path, [&](TableViewCell& cell) {
            ++configured;
            static_cast<TagsCell&>(cell).setTags(tags[size_t(path.row)]);
        });
    }
};

struct HeightCacheFixture {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect::make(0, 0, 375, 667));
    std::shared_ptr<TaggedRows> rows = std::make_shared<TaggedRows>();
    // The rows and the cell class must be in place before layoutIfNeeded, which makes the table
    // ask for its heights. A test body therefore starts with the rows already measured.
    explicit HeightCacheFixture(std::vector<int> tags) {
        rows->tags = std::move(tags);
        table->registerClass<TagsCell>("tags");
        window->addSubview(table);
        table->setDataSource(rows);
        table->setDelegate(rows);
        table->layoutIfNeeded();
    }
    double height(int row) { return table->rectForRowAtIndexPath(IndexPath::forRow(row, 0)).height(); }
};

// 375 points hold three tags a line; a single-line separator adds a point.
TEST(TemplateCellHeightCache, RowsAreAsHighAsTheirContentAtTheTablesWidth) {
    HeightCacheFixture f({0, 1, 3, 4, 7});
    struct Case {
        int row;
        double height;
    } cases[] = {{0, 1}, {1, 10 + 20 + 1}, {2, 10 + 20 + 1}, {3, 10 + 40 + 1}, {4, 10 + 60 + 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_DOUBLE_EQ(f.height(c.row), c.height);
        EXPECT_TRUE(f.table->heightCache().hasHeightAtIndexPath(IndexPath::forRow(c.row, 0)));
    }
    f.table->separatorStyle = TableViewCellSeparatorStyle::None;
    // Without an index path the height belongs to no row. Four tags take two lines, 10 + 40, and
    // with the separator off no point is added.
    EXPECT_DOUBLE_EQ(f.table->heightForCellWithIdentifier(
                         "tags", [](TableViewCell& cell) { static_cast<TagsCell&>(cell).setTags(4); }),
                     50);
}

TEST(TemplateCellHeightCache, EachRowIsMeasuredOnceUntilTheRowsOrTheWidthChange) {
    HeightCacheFixture f({1, 4, 7});
    const int first = f.rows->configured;
    EXPECT_EQ(first, 3);
    // Relayouts and scrolling measure nothing again.
    f.table->setNeedsLayout();
    f.table->layoutIfNeeded();
    f.table->setContentOffset(Point{0, 20});
    f.table->layoutIfNeeded();
    EXPECT_EQ(f.rows->configured, first);

    // A row inserted at the top moves every row down: all are measured again, each at its new place.
    f.rows->tags.insert(f.rows->tags.begin(), 10);
    const int beforeInsert = f.rows->configured;
    f.table->insertRowsAtIndexPaths({IndexPath::forRow(0, 0)}, TableViewRowAnimation::None);
    f.table->layoutIfNeeded();
    EXPECT_EQ(f.rows->configured - beforeInsert, 4);
    // Ten tags take four lines. The row of 4 tags, formerly row 1, is now row 2, so a height kept
    // under the old position would show up here.
    EXPECT_DOUBLE_EQ(f.height(0), 10 + 80 + 1);
    EXPECT_DOUBLE_EQ(f.height(2), 10 + 40 + 1);

    // Narrower, two tags a line.
    f.table->setFrame(Rect::make(0, 0, 250, 667));
    f.table->reloadData();
    f.table->layoutIfNeeded();
    // Four tags take two lines at either width, but 7 tags go from three lines to four, so row 3
    // is the one that proves the new width was used.
    EXPECT_DOUBLE_EQ(f.height(2), 10 + 40 + 1);
    EXPECT_DOUBLE_EQ(f.height(3), 10 + 80 + 1);
    f.table->heightCache().invalidate();
    EXPECT_FALSE(f.table->heightCache().hasHeightAtIndexPath(IndexPath::forRow(0, 0)));
}

// A plain cell that shows nothing in its standard labels measures only its own content.
TEST(TemplateCellHeightCache, AnUnregisteredIdentifierMeasuresAPlainCell) {
    HeightCacheFixture f({});
    f.table->separatorStyle = TableViewCellSeparatorStyle::None;
    EXPECT_DOUBLE_EQ(f.table->heightForCellWithIdentifier("plain", nullptr), 0);
    EXPECT_DOUBLE_EQ(f.table->heightForCellWithIdentifier("plain",
                                                          [](TableViewCell& cell) {
                                                              // The height reaches to the block's bottom edge, 5 +
                                                              // 30, so the gap above it counts too.
                                                              auto block = std::make_shared<View>(Rect::make(0, 5, 10, 30));
                                                              cell.contentView()->addSubview(block);
                                                          }),
                     35);
}

}  // namespace
