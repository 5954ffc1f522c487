/*
 * Drives a real TableView inside a Window and checks which rows it asks for, where it places them
 * and which delegate calls it makes. Most tests build a TableViewFixture, whose TableRows object
 * serves as both data source and delegate: a test sets its fields, acts on the table or sends
 * touches through the window, then reads back geometry, counters and the call log. The row counts
 * in TableRows are the model, so they have to be changed before the table is told of an insertion
 * or deletion, or before endUpdates in a batch. Nearly all expected numbers follow from a 375 by
 * 667 table with 44-point rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Render.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/IndexPathTesting.h"

using namespace ui;
using kqx::testing::str;

namespace {

// Scriptable model for the tables under test. The fields fix the answers and the methods record
// what was asked, so a test can check both the result and how much work the table did to reach it.
struct TableRows : TableViewDataSource, TableViewDelegate {
    // One entry per section, holding that section's number of rows; {3, 3, 3} is three sections of
    // three rows. The row-count method indexes it without a bounds check, so the table may ask
    // only about sections that exist here.
    std::vector<int> counts{20};
    std::vector<std::optional<std::string>> titles;
    // Counts each request for a cell, whereas created counts just those where the reuse pool had
    // nothing to give. The difference between the two is the number of cells that were reused.
    int asked = 0;
    int created = 0;
    int heightAsks = 0;
    // Left empty, it makes the height method answer nullopt, which sends the table to its own
    // rowHeight. heightAsks goes up either way.
    std::function<std::optional<double>(const IndexPath&)> height;
    std::optional<double> estimate;
    std::optional<double> headerHeight;
    std::vector<std::string> log;
    bool refuseSelection = false;
    std::optional<std::string> deleteTitle;
    // A row that cannot be deleted.
    std::optional<int> fixedRow;

    int numberOfSectionsInTableView(TableView&) override { return int(counts.size()); }
    int tableViewNumberOfRowsInSection(TableView&, int s) override { return counts[size_t(s)]; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                  const IndexPath& p) override {
        ++asked;
        // Dequeue comes first so that cells which scrolled away are used again. The identifier
        // here has to match the one given to the new cell below, or the pool would never yield
        // anything and created would keep pace with asked.
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            ++created;
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
        }
        // Set on reused cells too, since they still carry the text of their former row. The text
        // records the index path at the time of asking and is not updated when the row later
        // moves, which lets texts() show which cells were kept.
        cell->textLabel()->setText(str(p));
        return cell;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, int s) override {
        // titles may be shorter than counts: a section past its end has no title, the same answer
        // as an explicit nullopt entry.
        return size_t(s) < titles.size() ? titles[size_t(s)] : std::nullopt;
    }
    // An int compared with an empty optional is unequal, so with fixedRow unset every row can be
    // edited. The section is ignored: a fixed row number applies to all sections.
    bool tableViewCanEditRowAtIndexPath(TableView&, const IndexPath& p) override { return p.row != fixedRow; }
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView& table, TableViewCellEditingStyle style,
                                                      const IndexPath& p) override {
        log.push_back("commit " + str(p) + (style == TableViewCellEditingStyle::Delete ? " delete" : ""));
        // The model shrinks before the table hears of it, because the table compares its own count
        // with the data source's after a change. In the other order the counts would disagree and
        // the table would fall back to a full reload.
        --counts[size_t(p.section)];
        table.deleteRowsAtIndexPaths({p}, TableViewRowAnimation::Automatic);
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& p) override {
        ++heightAsks;
        return height ? height(p) : std::nullopt;
    }
    std::optional<double> tableViewEstimatedHeightForRowAtIndexPath(TableView&, const IndexPath&) override {
        return estimate;
    }
    std::optional<double> tableViewHeightForHeaderInSection(TableView&, int) override { return headerHeight; }
    std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView&, const IndexPath& p) override {
        // Logged before the refusal is checked, so a refused tap still leaves a willSelect entry
        // with no didSelect after it.
        log.push_back("willSelect " + str(p));
        if (refuseSelection) return std::nullopt;
        return p;
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& p) override {
        log.push_back("didSelect " + str(p));
    }
    std::optional<IndexPath> tableViewWillDeselectRowAtIndexPath(TableView&, const IndexPath& p) override {
        log.push_back("willDeselect " + str(p));
        return p;
    }
    void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath& p) override {
        log.push_back("didDeselect " + str(p));
    }
    std::optional<std::string> tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
        TableView&, const IndexPath&) override {
        return deleteTitle;
    }
};

// Window, table and model wired together for one test. The table sits at the window's origin, so a
// window point equals a content point minus the content offset, and with no scrolling the two are
// the same.
struct TableViewFixture {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<TableView> table;
    std::shared_ptr<TableRows> rows = std::make_shared<TableRows>();
    explicit TableViewFixture(std::vector<int> counts = {20}, TableViewStyle style = TableViewStyle::Plain) {
        // The counts go in before the model is attached, so whatever the table asks from then on
        // meets the final numbers. Tests that set titles, heights or estimates do so after this
        // and then call reloadData.
        rows->counts = std::move(counts);
        table = std::make_shared<TableView>(Rect::make(0, 0, 375, 667), style);
        window->addSubview(table);
        table->setDataSource(rows);
        table->setDelegate(rows);
    }
    // Begins and ends the touch at one point with no move between, which the table takes as a tap
    // rather than a drag. The point is in window coordinates, so a scrolled table needs its offset
    // subtracted first.
    void tap(Point windowPoint) {
        window->touchBegan(1, windowPoint);
        window->touchEnded(1, windowPoint);
    }
    // Label texts of the visible cells in the order the table lists them. As the labels keep the
    // path they were made for, a gap such as 0-0, 0-2 means that a row went and the others were
    // kept.
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (auto& cell : table->visibleCells()) out.push_back(cell->textLabel()->text());
        return out;
    }
};

}  // namespace

TEST(TableView, TenThousandRowsAskOnlyForTheVisibleCellsAndReuseThemWhileScrolling) {
    TableViewFixture f({10000});
    f.table->reloadData();
    // 667 points of 44-point rows: rows 0...15 show (row 15 starts at 660).
    EXPECT_EQ(f.rows->asked, 16);
    EXPECT_EQ(f.table->visibleCells().size(), 16u);
    EXPECT_EQ(f.table->indexPathsForVisibleRows().back(), (IndexPath{0, 15}));
    EXPECT_EQ(f.table->contentSize().height, 44.0 * 10000);

    // A jump that leaves no old row visible: the view now covers 220000 to 220667, so rows 5000 to
    // 5015 are needed and sixteen more requests bring the count to 32.
    f.table->setContentOffset({0, 44 * 5000});
    EXPECT_EQ(f.rows->asked, 32);
    EXPECT_EQ(f.table->indexPathsForVisibleRows().front(), (IndexPath{0, 5000}));
    EXPECT_EQ(f.rows->created, 16);  // the cells that left came back through dequeue
    for (auto& cell : f.table->visibleCells()) EXPECT_EQ(cell->frame().width(), 375);

    // A small scroll asks only for the rows that came in.
    f.table->setContentOffset({0, 44 * 5000 + 44});
    // The view now covers 220044 to 220711. Row 5000 ends exactly at the top edge and counts as
    // gone, while row 5016 starts at 220704 and comes in, so one request is added.
    EXPECT_EQ(f.rows->asked, 33);
    EXPECT_EQ(f.table->cellForRowAtIndexPath({0, 5000}), nullptr);
    EXPECT_NE(f.table->cellForRowAtIndexPath({0, 5016}), nullptr);
}

// Runs the same 60-point rows with and without an estimate. Without one, the content height needs
// every row's real height, which costs one delegate call per row; with one, heights are asked just
// for rows near the visible part.
TEST(TableView, EstimatedHeightsLeaveUnseenRowsUnmeasured) {
    for (bool estimated : {false, true}) {
        TableViewFixture f({10000});
        f.rows->height = [](const IndexPath&) { return 60.0; };
        if (estimated) f.rows->estimate = 44;
        f.table->reloadData();
        if (estimated) {
            // A loose bound: the estimate of 44 first suggests 16 visible rows, and the true
            // height of 60 leaves 12. The exact number of calls may change with the layout steps,
            // but it must not grow with the 10000 rows.
            EXPECT_LT(f.rows->heightAsks, 30);
            // Row 3 is visible and therefore measured, as are the rows above it, so it starts at 3
            // * 60 = 180. Row 100 is far below and keeps the estimated height.
            EXPECT_EQ(f.table->rectForRowAtIndexPath({0, 3}), Rect::make(0, 180, 375, 60));
            EXPECT_EQ(f.table->rectForRowAtIndexPath({0, 100}).height(), 44);  // still the estimate
        } else {
            EXPECT_EQ(f.rows->heightAsks, 10000);
        }
        EXPECT_EQ(f.table->visibleCells().size(), 12u);  // 667 / 60
    }
}

TEST(TableView, HeightsComeFromTheDelegateElseTheRowHeight) {
    TableViewFixture f({3});
    // Answers for row 1 alone; nullopt for the others lets the table's rowHeight of 50 apply. The
    // explicit return type is needed because the two returns have different types.
    f.rows->height = [](const IndexPath& p) -> std::optional<double> {
        if (p.row == 1) return 100.0;
        return std::nullopt;
    };
    f.table->rowHeight = 50;
    f.table->reloadData();
    EXPECT_EQ(f.table->rectForRowAtIndexPath({0, 0}), Rect::make(0, 0, 375, 50));
    EXPECT_EQ(f.table->rectForRowAtIndexPath({0, 1}), Rect::make(0, 50, 375, 100));
    EXPECT_EQ(f.table->rectForRowAtIndexPath({0, 2}), Rect::make(0, 150, 375, 50));
    // A row owns its top edge but not its bottom edge. Row 1 covers 50 up to 150, so 149 is still
    // in it; the content ends at 50 + 100 + 50 = 200, so a point at 200 is in no row.
    EXPECT_EQ(f.table->indexPathForRowAtPoint({10, 149}), (IndexPath{0, 1}));
    EXPECT_EQ(f.table->indexPathForRowAtPoint({10, 200}), std::nullopt);
    EXPECT_EQ(f.table->cellForRowAtIndexPath({0, 1})->frame(), Rect::make(0, 50, 375, 100));
}

TEST(TableView, SectionsWithTitledHeadersAndStickyHeadersInThePlainStyle) {
    TableViewFixture f({3, 3, 3});
    f.rows->titles = {"A", std::nullopt, "C"};
    f.table->reloadData();
    // A: 28 + 3 * 44 = 160; the untitled section has no header in the plain style.
    EXPECT_EQ(f.table->rectForHeaderInSection(0), Rect::make(0, 0, 375, 28));
    EXPECT_EQ(f.table->rectForRowAtIndexPath({1, 0}).y(), 160);
    // Section 1 has no header and takes 3 * 44 = 132, running from 160 to 292, where C's header
    // begins.
    EXPECT_EQ(f.table->rectForHeaderInSection(2), Rect::make(0, 292, 375, 28));
    // The cast gives null both for a missing header and for one of another view type; the
    // assertion then ends the test before the label is read through it.
    auto header = std::dynamic_pointer_cast<TableViewHeaderFooterView>(f.table->headerViewForSection(0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->textLabel()->text(), "A");
    EXPECT_EQ(f.table->headerViewForSection(1), nullptr);

    // The pinned position is the smaller of the content offset and the section's end less the
    // header's height: here min(50, 160 - 28) = 50. At offset 150 the second value, 132, wins, so
    // the header never runs into the next section.
    f.table->setContentOffset({0, 50});
    EXPECT_EQ(f.table->headerViewForSection(0)->frame().y(), 50);  // pinned at the top
    f.table->setContentOffset({0, 150});
    EXPECT_EQ(f.table->headerViewForSection(0)->frame().y(), 160 - 28);  // pushed up by its last row
}

// The grouped style gives untitled sections spacing of their own, above and below the rows, so
// section 1 starts after two spacings and one row. In the plain style an untitled section gets
// header space once the delegate states a height: 10 + 44 + 10 = 64 for the second section's row.
TEST(TableView, GroupedSectionsAndDelegateHeaderHeights) {
    {
        TableViewFixture f({1, 1}, TableViewStyle::Grouped);
        f.table->reloadData();
        EXPECT_EQ(f.table->rectForRowAtIndexPath({0, 0}).y(), TableView::kGroupedSectionSpacing);
        EXPECT_EQ(f.table->rectForSection(1).y(), 2 * TableView::kGroupedSectionSpacing + 44);
    }
    {
        TableViewFixture f({1, 1});
        f.rows->headerHeight = 10;
        f.table->reloadData();
        EXPECT_EQ(f.table->rectForRowAtIndexPath({1, 0}).y(), 10 + 44 + 10);
    }
}

// Follows the request counter through single changes, a batch and a mismatch. Each step builds on
// the rows left by the one before, so the steps cannot be reordered without recomputing the
// numbers.
TEST(TableView, InsertDeleteAndReloadAskOnlyForTheRowsThatChanged) {
    TableViewFixture f({20});
    f.table->reloadData();
    ASSERT_EQ(f.rows->asked, 16);
    auto first = f.table->cellForRowAtIndexPath({0, 0});

    // The model changes first, then the table is told, as the table checks its count against the
    // data source. The same order holds for the deletion below.
    f.rows->counts[0] = 21;
    f.table->insertRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::Automatic);
    // Only the new row 0 is asked for. The old row 15 moves to 16 * 44 = 704, below the 667
    // visible points, so its cell leaves and 16 stay visible.
    EXPECT_EQ(f.rows->asked, 17);
    EXPECT_EQ(f.table->cellForRowAtIndexPath({0, 1}), first);  // moved down, not asked again
    EXPECT_EQ(f.table->visibleCells().size(), 16u);

    f.rows->counts[0] = 20;
    f.table->deleteRowsAtIndexPaths({{0, 1}}, TableViewRowAnimation::Fade);
    EXPECT_EQ(f.rows->asked, 18);  // the row coming in at the bottom
    EXPECT_EQ(f.table->indexPathForCell(first.get()),
              (IndexPath{0, 15}));  // the deleted row's cell came back

    // A reload asks for the row's cell again even though its path and the counts are unchanged,
    // which takes the counter from 18 to 19.
    f.table->reloadRowsAtIndexPaths({{0, 2}}, TableViewRowAnimation::None);
    EXPECT_EQ(f.rows->asked, 19);

    // A batch: deletions name rows as they were, insertions as they will be.
    auto row5 = f.table->cellForRowAtIndexPath({0, 5});
    // Between begin and end the table collects the changes, so the model may be updated anywhere
    // before endUpdates. Here 20 - 2 + 1 = 19 rows, and old row 5 loses two rows above it and
    // gains one: 5 - 2 + 1 = 4.
    f.table->beginUpdates();
    f.table->deleteRowsAtIndexPaths({{0, 0}, {0, 1}}, TableViewRowAnimation::Automatic);
    f.table->insertRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::Automatic);
    f.rows->counts[0] = 19;
    f.table->endUpdates();
    EXPECT_EQ(f.table->cellForRowAtIndexPath({0, 4}), row5);

    // Counts that do not add up reload everything rather than stop the app.
    const int before = f.rows->asked;
    f.table->insertRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::Automatic);
    EXPECT_EQ(f.table->numberOfRowsInSection(0), 19);
    // The table held 19 rows and one insertion calls for 20, but the model still says 19. The
    // model's count wins and all 16 visible cells are asked for again.
    EXPECT_EQ(f.rows->asked, before + 16);
}

// Cells are tied to their rows, not to section numbers. The insertion in front moves old section 1
// to 2; deleting new section 1, which was the original first section, brings it back to 1. The
// same cell object has to be found at each place.
TEST(TableView, SectionInsertAndDeleteMoveTheCellsOfLaterSections) {
    TableViewFixture f({2, 2});
    f.table->reloadData();
    auto cell = f.table->cellForRowAtIndexPath({1, 0});
    f.rows->counts = {3, 2, 2};
    f.table->insertSections({0}, TableViewRowAnimation::Automatic);
    EXPECT_EQ(f.table->cellForRowAtIndexPath({2, 0}), cell);
    f.rows->counts = {3, 2};
    f.table->deleteSections({1}, TableViewRowAnimation::Automatic);
    EXPECT_EQ(f.table->cellForRowAtIndexPath({1, 0}), cell);
    EXPECT_EQ(f.table->numberOfSections(), 2);
}

TEST(TableView, TapsSelectWithTheDelegateCallsInOrderAndDragsDoNot) {
    TableViewFixture f({20});
    f.table->reloadData();
    // The taps land at y 98 and 142, in rows 2 and 3. With single selection the second tap asks
    // willSelect for the new row before the old one is let go, and didSelect comes last, so a
    // delegate can still refuse while the old selection stands.
    f.tap({100, 44 * 2 + 10});
    f.tap({100, 44 * 3 + 10});
    EXPECT_EQ(f.rows->log,
              (std::vector<std::string>{"willSelect 0-2", "didSelect 0-2", "willSelect 0-3",
                                        "willDeselect 0-2", "didDeselect 0-2", "didSelect 0-3"}));
    EXPECT_EQ(f.table->indexPathForSelectedRow(), (IndexPath{0, 3}));
    EXPECT_TRUE(f.table->cellForRowAtIndexPath({0, 3})->isSelected());
    EXPECT_FALSE(f.table->cellForRowAtIndexPath({0, 2})->isSelected());

    f.rows->log.clear();
    // A 50-point upward drag across a row: the table turns it into scrolling, so releasing the
    // finger must produce no selection calls at all.
    f.window->touchBegan(1, {100, 300});
    f.window->touchMoved(1, {100, 250});
    f.window->touchEnded(1, {100, 250});
    EXPECT_TRUE(f.rows->log.empty());

    EXPECT_EQ(f.table->contentOffset().y, 50);
    // The drag left the offset at 50, where a tap at y 10 would fall on content point 60, in row
    // 1. Going back to the top makes it hit row 0.
    f.table->setContentOffset({0, 0});
    f.rows->refuseSelection = true;
    f.tap({100, 10});
    EXPECT_EQ(f.rows->log, (std::vector<std::string>{"willSelect 0-0"}));
    // The refusal comes before any deselection, so row 3 stays selected and the log holds neither
    // willDeselect nor didDeselect.
    EXPECT_EQ(f.table->indexPathForSelectedRow(), (IndexPath{0, 3}));

    // In code: no delegate calls.
    f.rows->log.clear();
    f.table->deselectRowAtIndexPath({0, 3}, true);
    f.table->selectRowAtIndexPath(IndexPath{0, 7}, false, TableViewScrollPosition::None);
    EXPECT_TRUE(f.rows->log.empty());
    EXPECT_EQ(f.table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 7}}));
}

TEST(TableView, SelectRowByUserScrollsTheRowIntoViewFirst) {
    TableViewFixture f({100});
    // Row 60 starts at 60 * 44 = 2640, far outside the view, so it has no cell until the table
    // scrolls. Unlike selectRowAtIndexPath, this path makes the delegate calls, as a tap would.
    f.table->selectRowByUser({0, 60});
    EXPECT_EQ(f.rows->log, (std::vector<std::string>{"willSelect 0-60", "didSelect 0-60"}));
    EXPECT_NE(f.table->cellForRowAtIndexPath({0, 60}), nullptr);
    EXPECT_TRUE(f.table->cellForRowAtIndexPath({0, 60})->isSelected());
}

TEST(TableView, MultipleSelectionTogglesRows) {
    TableViewFixture f({5});
    f.table->allowsMultipleSelection = true;
    f.table->reloadData();
    // Taps on rows 0, 1 and 0 again; 54 lies in row 1, which covers 44 to 88. The second tap adds
    // to the selection rather than replacing it, and the third takes row 0 out through the
    // delegate's deselect calls.
    f.tap({100, 10});
    f.tap({100, 54});
    f.tap({100, 10});
    EXPECT_EQ(f.table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 1}}));
    EXPECT_EQ(f.rows->log.back(), "didDeselect 0-0");
}

TEST(TableView, SwipeLeftShowsTheDeleteButtonAndPressingItCommits) {
    TableViewFixture f({5});
    f.table->reloadData();
    // The touch stays in row 1 and travels 100 points left but just 2 down, so it counts as a
    // swipe and not as a vertical scroll. Several moves are sent, as a real finger would.
    f.window->touchBegan(1, {300, 44 + 20});
    f.window->touchMoved(1, {250, 44 + 22});
    f.window->touchMoved(1, {200, 44 + 22});
    f.window->touchEnded(1, {200, 44 + 22});
    ASSERT_EQ(f.table->indexPathShowingDeleteConfirmation(), (IndexPath{0, 1}));
    auto cell = f.table->cellForRowAtIndexPath({0, 1});
    auto button = cell->deleteConfirmationButton();
    ASSERT_TRUE(button);
    // deleteTitle is unset, so the delegate answers nullopt and the table supplies its default
    // title.
    EXPECT_EQ(button->currentTitle(), "删除");
    EXPECT_TRUE(f.rows->log.empty());  // a swipe is no selection

    // A null target view converts to window coordinates, the ones tap() takes. Asking the button
    // for its place keeps the test free of assumptions about its size or position.
    const Rect r = button->convertRectToView(button->bounds(), nullptr);
    f.tap({r.midX(), r.midY()});
    EXPECT_EQ(f.rows->log, (std::vector<std::string>{"commit 0-1 delete"}));
    EXPECT_EQ(f.table->numberOfRowsInSection(0), 4);
    EXPECT_EQ(f.table->indexPathShowingDeleteConfirmation(), std::nullopt);
    // The press runs the model's commit method, which shortens the section and then deletes the
    // row. The remaining cells move up without being asked again, so their labels still show the
    // old paths.
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"0-0", "0-2", "0-3", "0-4"}));
}

TEST(TableView, ATapWhileTheDeleteButtonShowsOnlyPutsItAway) {
    TableViewFixture f({5});
    f.rows->deleteTitle = "移除";
    f.table->reloadData();
    // Shows the button directly, without a swipe. The tap that follows lands in row 0, away from
    // the button, and the empty log proves that it neither selected that row nor committed the
    // deletion.
    ASSERT_TRUE(f.table->showDeleteConfirmationForRow({0, 2}));
    EXPECT_EQ(f.table->cellForRowAtIndexPath({0, 2})->deleteConfirmationButton()->currentTitle(), "移除");
    f.tap({100, 10});
    EXPECT_EQ(f.table->indexPathShowingDeleteConfirmation(), std::nullopt);
    EXPECT_TRUE(f.rows->log.empty());
}

// Editing mode marks each deletable row with a delete control and moves its content aside; a
// tap on the control shows that row's delete button, also after rows above it went.
TEST(TableView, EditingModeGivesDeletableRowsAControlThatShowsTheirDeleteButton) {
    TableViewFixture f({4});
    f.rows->fixedRow = 3;
    f.table->reloadData();
    // Both helpers look the cell up afresh at each call, because after the deletion the same row
    // number belongs to a different cell.
    auto control = [&](int row) { return f.table->cellForRowAtIndexPath({0, row})->editingControl(); };
    auto contentX = [&](int row) { return f.table->cellForRowAtIndexPath({0, row})->contentView()->frame().x(); };
    EXPECT_EQ(control(0), nullptr);

    f.table->setEditing(true, false);
    for (int row : {0, 1, 2}) {
        ASSERT_NE(control(row), nullptr) << row;
        EXPECT_EQ(contentX(row), 38) << row;
    }
    // Row 3 is the fixed row: it gets no control, and its content stays at 0 instead of moving 38
    // points aside.
    EXPECT_EQ(control(3), nullptr);
    EXPECT_EQ(contentX(3), 0);

    auto tapControl = [&](int row) {
        auto shown = control(row);
        const Rect r = shown->convertRectToView(shown->bounds(), nullptr);
        f.tap({r.midX(), r.midY()});
    };
    tapControl(1);
    ASSERT_EQ(f.table->indexPathShowingDeleteConfirmation(), (IndexPath{0, 1}));
    auto button = f.table->cellForRowAtIndexPath({0, 1})->deleteConfirmationButton();
    const Rect r = button->convertRectToView(button->bounds(), nullptr);
    f.tap({r.midX(), r.midY()});
    EXPECT_EQ(f.rows->log, (std::vector<std::string>{"commit 0-1 delete"}));
    // The control belongs to the cell that was at row 2 when it was made. It has to report the
    // row's present path, 0-1, rather than the one it started with.
    tapControl(1);  // the row that moved up into its place
    EXPECT_EQ(f.table->indexPathShowingDeleteConfirmation(), (IndexPath{0, 1}));

    // Leaving editing mode also puts away the delete button still showing on row 1. Three rows are
    // left by now, so the loop below covers all of them.
    f.table->setEditing(false, false);
    for (int row : {0, 1, 2}) {
        EXPECT_EQ(control(row), nullptr) << row;
        EXPECT_EQ(contentX(row), 0) << row;
    }
    EXPECT_EQ(f.table->indexPathShowingDeleteConfirmation(), std::nullopt);
}

TEST(TableView, HeaderAndFooterViewsAndTheSeparatorsBelowTheLastRow) {
    TableViewFixture f({3});
    f.table->reloadData();
    EXPECT_TRUE(f.table->drawsSeparatorsBelowLastRow());
    auto header = std::make_shared<View>(Rect::make(0, 0, 10, 100));
    f.table->setTableHeaderView(header);
    // The table takes the header's height and replaces its width with its own: 10 by 100 becomes
    // 375 by 100, and the rows start below it.
    EXPECT_EQ(header->frame(), Rect::make(0, 0, 375, 100));
    EXPECT_EQ(f.table->rectForRowAtIndexPath({0, 0}).y(), 100);
    header->setFrame(Rect::make(0, 0, 375, 150));
    f.table->setTableHeaderView(header);  // set again: refits
    EXPECT_EQ(f.table->rectForRowAtIndexPath({0, 0}).y(), 150);
    EXPECT_EQ(f.table->cellForRowAtIndexPath({0, 0})->frame().y(), 150);

    // A view of no size adds nothing to the content height, 150 + 132 = 282, yet having a footer
    // at all is what stops the separators below the last row.
    f.table->setTableFooterView(std::make_shared<View>());
    EXPECT_FALSE(f.table->drawsSeparatorsBelowLastRow());
    EXPECT_EQ(f.table->contentSize().height, 150 + 3 * 44);
    f.table->setTableHeaderView(nullptr);
    EXPECT_EQ(header->superview(), nullptr);
    EXPECT_EQ(f.table->rectForRowAtIndexPath({0, 0}).y(), 0);
}

// Here the header and footer change size after being attached, and the table has to notice by
// itself. Everything below a resized view shifts: rows and footer after the header, the content
// height after either.
TEST(TableView, RowsFollowTheHeaderAndFooterAsTheyResize) {
    TableViewFixture f({3});
    f.table->reloadData();
    auto header = std::make_shared<View>(Rect::make(0, 0, 375, 100));
    auto footer = std::make_shared<View>(Rect::make(0, 0, 375, 20));
    f.table->setTableHeaderView(header);
    f.table->setTableFooterView(footer);
    // A head that grows when its texts arrive, without being set again.
    header->setFrame(Rect::make(0, 0, 375, 180));
    f.table->layoutIfNeeded();
    EXPECT_EQ(f.table->rectForRowAtIndexPath({0, 0}).y(), 180);
    EXPECT_EQ(f.table->cellForRowAtIndexPath({0, 0})->frame().y(), 180);
    EXPECT_EQ(footer->frame().y(), 180 + 3 * 44);
    // Resizes through the bounds rather than the frame, since both ways have to reach the table.
    // The content then measures 180 + 132 + 60 = 372.
    footer->setBounds(Rect::make(0, 0, 375, 60));
    f.table->layoutIfNeeded();
    EXPECT_EQ(f.table->contentSize().height, 180 + 3 * 44 + 60);
    // A narrower width given to the header is the table's again; its height stays.
    header->setFrame(Rect::make(0, 0, 200, 120));
    // Read straight after setFrame with no layout call between, so the table has to correct the
    // width at once.
    EXPECT_EQ(header->frame(), Rect::make(0, 0, 375, 120));
    EXPECT_EQ(f.table->rectForRowAtIndexPath({0, 0}).y(), 120);
}

TEST(TableView, CellsFollowTheTablesWidth) {
    TableViewFixture f({3});
    f.table->setFrame(Rect::make(0, 0, 320, 400));
    f.table->reloadData();
    EXPECT_EQ(f.table->cellForRowAtIndexPath({0, 0})->frame().width(), 320);
    EXPECT_EQ(f.table->cellForRowAtIndexPath({0, 0})->contentView()->frame().width(), 320);
    // The width changes with no reload after it: cells already on screen must be resized, along
    // with the label inside, which is 30 points narrower than the cell.
    f.table->setFrame(Rect::make(0, 0, 375, 400));
    EXPECT_EQ(f.table->cellForRowAtIndexPath({0, 0})->frame().width(), 375);
    EXPECT_EQ(f.table->cellForRowAtIndexPath({0, 0})->textLabel()->frame().width(), 375 - 30);
}

// Expected offsets for a 100-row table, whose content is 4400 high and whose largest offset is
// 4400 - 667 = 3733. Middle puts the row's centre at the view's centre: 2200 + 22 - 333.5 =
// 1888.5; the divisor 2.0 keeps that half point.
TEST(TableView, ScrollToRowPositions) {
    struct Case {
        TableViewScrollPosition position;
        IndexPath row;
        double offset;
    };
    const Case cases[] = {
        {TableViewScrollPosition::Top, {0, 50}, 44 * 50},
        {TableViewScrollPosition::Middle, {0, 50}, 44 * 50 + 22 - 667 / 2.0},
        {TableViewScrollPosition::Bottom, {0, 50}, 44 * 51 - 667},
        {TableViewScrollPosition::None, {0, 50}, 44 * 51 - 667},  // from above: the least move
        {TableViewScrollPosition::Top, {0, 99}, 44 * 100 - 667},  // clamped at the end
        {TableViewScrollPosition::None, {0, 3}, 0},               // already visible
    };
    for (const auto& c : cases) {
        // A new table per case, since None depends on where the scroll starts: from offset 0 it
        // moves just far enough to show row 50's bottom edge.
        TableViewFixture f({100});
        f.table->reloadData();
        f.table->scrollToRowAtIndexPath(c.row, c.position, false);
        EXPECT_DOUBLE_EQ(f.table->contentOffset().y, c.offset) << int(c.position) << " " << c.row.row;
    }
}

TEST(TableView, StandardCellStylesLayOutTheirLabels) {
    auto table = std::make_shared<TableView>(Rect::make(0, 0, 375, 667));
    auto value1 = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "v1");
    value1->setFrame(Rect::make(0, 0, 375, 44));
    value1->textLabel()->setText("Title");
    value1->detailTextLabel()->setText("Detail");
    value1->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    value1->layoutIfNeeded();
    // With the disclosure indicator set, the detail text ends 33 points before the cell's right
    // edge, leaving that space to the accessory.
    EXPECT_NEAR(value1->detailTextLabel()->frame().maxX(), 375 - 33, 0.01);
    EXPECT_EQ(value1->textLabel()->frame().x(), 15);

    auto subtitle = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle);
    subtitle->setFrame(Rect::make(0, 0, 375, 60));
    subtitle->textLabel()->setText("Title");
    subtitle->detailTextLabel()->setText("Detail");
    subtitle->layoutIfNeeded();
    // The two lines of the subtitle style touch: the detail begins exactly where the title ends.
    EXPECT_DOUBLE_EQ(subtitle->detailTextLabel()->frame().y(), subtitle->textLabel()->frame().maxY());

    auto plain = std::make_shared<TableViewCell>();
    EXPECT_EQ(plain->detailTextLabel(), nullptr);
    EXPECT_EQ(plain->textLabel()->superview(), plain->contentView());
}

// The two dequeue forms differ when nothing is registered and the pool is empty: the one without
// an index path gives null, so callers must make the cell themselves, while the one with a path
// makes a cell carrying the identifier.
TEST(TableView, DequeueWithRegisteredFactoryAndIndexPathNeverGivesNothing) {
    auto table = std::make_shared<TableView>(Rect::make(0, 0, 375, 667));
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("x"), nullptr);
    auto fallback = table->dequeueReusableCellWithIdentifier("x", {0, 0});
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->reuseIdentifier(), "x");
    // Once a factory is registered, the form without a path uses it too instead of giving null.
    // The style check shows that the cell came from this factory and not from the fallback.
    table->registerClass(
        [](const std::string& id) {
            return std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, id);
        },
        "sub");
    auto made = table->dequeueReusableCellWithIdentifier("sub");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->style(), TableViewCellStyle::Subtitle);
}

TEST(TableView, ADataSourceThatGivesNoCellOrBadHeightsDoesNotBreakTheTable) {
    // Overrides just the row count and the heights; the other answers come from the interfaces'
    // defaults. One height is negative and the rest are NaN, which would spread through every
    // later position if it were added up.
    struct Bad : TableViewDataSource, TableViewDelegate {
        int tableViewNumberOfRowsInSection(TableView&, int) override { return 3; }
        std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& p) override {
            return p.row == 0 ? -5.0 : std::numeric_limits<double>::quiet_NaN();
        }
    };
    auto bad = std::make_shared<Bad>();
    auto table = std::make_shared<TableView>(Rect::make(0, 0, 375, 667));
    table->setDataSource(bad);
    table->setDelegate(bad);
    table->reloadData();
    // Both kinds of bad height count as 0, so three rows add up to no content, and rows without
    // height show no cells.
    EXPECT_EQ(table->contentSize().height, 0);
    EXPECT_TRUE(table->visibleCells().empty());
}

TEST(TableView, MovingARowKeepsItsCellAndShiftsTheOthers) {
    TableViewFixture f({5});
    f.table->reloadData();
    auto moved = f.table->cellForRowAtIndexPath({0, 0});
    auto second = f.table->cellForRowAtIndexPath({0, 1});
    const int asked = f.rows->asked;
    // Needs no change to counts, as the section keeps its five rows. Row 0 goes to 3 and rows 1 to
    // 3 each move up one, all with their existing cells, so the request counter stands still.
    f.table->moveRowAtIndexPath({0, 0}, {0, 3});
    EXPECT_EQ(f.table->cellForRowAtIndexPath({0, 3}), moved);
    EXPECT_EQ(f.table->cellForRowAtIndexPath({0, 0}), second);
    EXPECT_EQ(f.rows->asked, asked);
}

TEST(TableView, SectionIndexTitlesScrollToTheirSections) {
    // Adds index titles to the usual model. Each title's position is also its section number, so
    // title 1 leads to section 1.
    struct Indexed : TableRows {
        std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override {
            return {"A", "B", "C"};
        }
    };
    auto window = std::make_shared<Window>();
    auto table = std::make_shared<TableView>(Rect::make(0, 0, 375, 667));
    auto rows = std::make_shared<Indexed>();
    rows->counts = {20, 20, 20};
    window->addSubview(table);
    table->setDataSource(rows);
    table->setDelegate(rows);
    EXPECT_EQ(table->sectionIndexTitles(), (std::vector<std::string>{"A", "B", "C"}));
    table->scrollToSectionIndexTitle(1);
    // Section 1 starts after 20 rows, at 880. The largest offset is 60 * 44 - 667 = 1973, so
    // nothing is clamped here.
    EXPECT_EQ(table->contentOffset().y, 20 * 44);
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{1, 0}));
    table->scrollToSectionIndexTitle(7);  // no such title: stays
    EXPECT_EQ(table->contentOffset().y, 20 * 44);

    // The index shows down the right edge of what is visible, over the rows; touches pass to them.
    table->layoutIfNeeded();
    // The last subview is drawn on top, which is how the index stays above the rows. Its frame is
    // in content coordinates, so its y must equal the content offset for it to stay in place on
    // screen.
    auto index = table->subviews().back();
    EXPECT_EQ(index->className(), "TableViewSectionIndex");
    EXPECT_EQ(index->frame(), Rect::make(375 - 15, 20 * 44, 15, 667));
    EXPECT_FALSE(index->isUserInteractionEnabled());
    // Window point (370, 10) lies within the index strip, which starts at x 360. Finding didSelect
    // for 1-0 in the log shows that the touch went through to the row beneath.
    window->touchBegan(1, {370, 20 * 44 + 10 - table->contentOffset().y});
    window->touchEnded(1, {370, 20 * 44 + 10 - table->contentOffset().y});
    EXPECT_NE(std::find(rows->log.begin(), rows->log.end(), "didSelect " + str(IndexPath{1, 0})),
              rows->log.end());
    // A table without titles has no index.
    TableViewFixture plain({5});
    plain.table->reloadData();
    plain.table->layoutIfNeeded();
    for (const auto& view : plain.table->subviews()) EXPECT_NE(view->className(), "TableViewSectionIndex");
}

TEST(TableView, DraggingTheTableAsksForTheRowsThatScrollIn) {
    TableViewFixture f({100});
    f.table->reloadData();
    f.window->touchBegan(1, {100, 600});
    f.window->touchMoved(1, {100, 500});
    f.window->touchMoved(1, {100, 160});
    f.window->touchEnded(1, {100, 160});
    // The finger travels 600 - 160 = 440 points and the content follows by the whole distance. The
    // view then covers 440 to 1107: row 9 ends at the top edge, and row 25 starts at 1100.
    EXPECT_EQ(f.table->contentOffset().y, 440);
    EXPECT_EQ(f.table->indexPathsForVisibleRows().front(), (IndexPath{0, 10}));
    EXPECT_EQ(f.rows->asked, 26);      // rows 16...25 came in
    EXPECT_TRUE(f.rows->log.empty());  // a drag selects nothing
}

TEST(TableView, RendersSeparatorsBelowTheLastRowUnlessAFooterEndsIt) {
    for (bool footer : {false, true}) {
        TableViewFixture f({3});
        f.table->reloadData();
        if (footer) f.table->setTableFooterView(std::make_shared<View>());
        f.table->selectRowAtIndexPath(IndexPath{0, 1}, false, TableViewScrollPosition::None);
        f.table->cellForRowAtIndexPath({0, 0})->setAccessoryType(
            TableViewCellAccessoryType::DisclosureIndicator);
        f.table->cellForRowAtIndexPath({0, 2})->textLabel()->setText("第三行 row");
        // Writes a picture for viewing when the environment variable names a directory; no
        // expectation depends on it.
        if (const char* dir = std::getenv("KQX_SNAPSHOTS"); dir && !footer)
            render(*f.window, std::string(dir) + "/table.png");
        // Two pixels per point, so pixel coordinates below are twice the layout's. Pixel row 351
        // is the half point just above 176, at the bottom of the empty fourth row.
        auto image = renderToImage(*f.window, 2);
        ASSERT_TRUE(image);
        // Below the rows (the third row ends at 132), the next separator line at 176.
        const Color below = image->pixelColor(200, 351);
        if (footer)
            EXPECT_EQ(below, Color::rgb(1, 1, 1)) << "footer";
        else
            EXPECT_LT(below.red, 0.95);
        // The selected row is grey, the others white.
        EXPECT_LT(image->pixelColor(200, 44 * 2 + 40).red, 0.9);
        EXPECT_EQ(image->pixelColor(200, 40), Color::rgb(1, 1, 1));
    }
}

TEST(TableView, CallbacksThatReloadOrChangeRowsWhileCellsAreMadeDoNotBreakIt) {
    // A model that changes its own rows in the middle of the table's callbacks: a reload from the
    // cell request for row 3, then an insertion from willDisplay for row 5. Each happens once, and
    // the row count goes from 20 to 8 to 9.
    struct Reentrant : TableRows {
        TableView* table = nullptr;
        bool reloadOnce = true;
        std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& tv,
                                                                      const IndexPath& p) override {
            if (reloadOnce && p.row == 3) {
                // Cleared before the reload, because the table may ask for row 3 again inside that
                // call and would otherwise recurse without end.
                reloadOnce = false;
                counts[0] = 8;
                tv.reloadData();
                (void)tv.rectForRowAtIndexPath({0, 7});
            }
            return TableRows::tableViewCellForRowAtIndexPath(tv, p);
        }
        void tableViewWillDisplayCellForRowAtIndexPath(TableView& tv, TableViewCell&,
                                                       const IndexPath& p) override {
            if (p.row == 5 && counts[0] == 8) {
                // Raising the count first keeps the model in step with the insertion and also
                // makes the condition above false, so a further willDisplay for row 5 inserts
                // nothing more.
                counts[0] = 9;
                tv.insertRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::Automatic);
            }
        }
    };
    auto window = std::make_shared<Window>();
    auto table = std::make_shared<TableView>(Rect::make(0, 0, 375, 667));
    auto rows = std::make_shared<Reentrant>();
    rows->counts = {20};
    window->addSubview(table);
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 9);
    const auto visible = table->indexPathsForVisibleRows();
    ASSERT_EQ(visible.size(), 9u);
    // Nine rows take 396 points, so all are visible. Exact multiples of 44 show that no cell of an
    // interrupted pass was left at an outdated position.
    for (int r = 0; r < 9; ++r) EXPECT_EQ(table->cellForRowAtIndexPath({0, r})->frame().y(), 44 * r);
}

TEST(TableView, AButtonInARowTakesItsTapAndADragFromItStillScrolls) {
    struct WithButton : TableRows {
        int taps = 0;
        std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& tv,
                                                                      const IndexPath& p) override {
            auto cell = TableRows::tableViewCellForRowAtIndexPath(tv, p);
            // A reused cell already holds its button; the tag finds it, so scrolling does not
            // stack up further buttons.
            if (!cell->contentView()->viewWithTag(7)) {
                auto button = std::make_shared<Button>(Rect::make(300, 5, 60, 34));
                button->setTag(7);
                button->addTarget(this, ControlEventTouchUpInside, [this](Control&) { ++taps; });
                cell->contentView()->addSubview(button);
            }
            return cell;
        }
    };
    auto window = std::make_shared<Window>();
    auto table = std::make_shared<TableView>(Rect::make(0, 0, 375, 667));
    auto rows = std::make_shared<WithButton>();
    rows->counts = {50};
    window->addSubview(table);
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->reloadData();
    // The button covers x 300 to 360 and y 5 to 39 of row 0, so this tap lands on it. The press
    // reaches the button's action and the row is not selected.
    window->touchBegan(1, {320, 20});
    window->touchEnded(1, {320, 20});
    EXPECT_EQ(rows->taps, 1);
    EXPECT_TRUE(rows->log.empty());
    // Starts on row 6's button, which covers y 269 to 303. Once the finger moves far enough the
    // table takes the touch over, so the button must not count a press, and the content scrolls by
    // 300 - 200 = 100.
    window->touchBegan(1, {320, 300});
    window->touchMoved(1, {320, 250});
    window->touchMoved(1, {320, 200});
    window->touchEnded(1, {320, 200});
    EXPECT_EQ(rows->taps, 1);
    EXPECT_EQ(table->contentOffset().y, 100);
}

// A cell that puts a button into its content view while it is made: the cell's own labels,
// which join the content view later and above it, do not take the button's tap.
TEST(TableView, AButtonACellAddsWhenMadeTakesItsTapOverTheCellsOwnLabels) {
    struct CellWithButton : TableViewCell {
        explicit CellWithButton(TableViewCellStyle style) : TableViewCell(style, "withButton") {
            auto made = std::make_shared<Button>(Rect::make(300, 5, 60, 34));
            made->addTarget(this, ControlEventTouchUpInside, [this](Control&) { ++taps; });
            // Added in the constructor, before any label has been asked for. This order is the
            // point of the test: labels that join later lie above the button and could catch its
            // touches.
            contentView()->addSubview(made);
        }
        int taps = 0;
    };
    struct Rows : TableRows {
        TableViewCellStyle style = TableViewCellStyle::Default;
        // Makes a new cell each time instead of dequeuing, so the constructor's order applies to
        // every cell, in whichever style the test has chosen.
        std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, const IndexPath&) override {
            return std::make_shared<CellWithButton>(style);
        }
    };
    for (const auto style :
         {TableViewCellStyle::Default, TableViewCellStyle::Value1, TableViewCellStyle::Subtitle}) {
        SCOPED_TRACE(int(style));
        auto window = std::make_shared<Window>();
        auto table = std::make_shared<TableView>(Rect::make(0, 0, 375, 667));
        auto rows = std::make_shared<Rows>();
        rows->style = style;
        rows->counts = {3};
        window->addSubview(table);
        table->setDataSource(rows);
        table->setDelegate(rows);
        table->reloadData();
        // The static cast is valid because Rows makes no other kind of cell, and a null pointer
        // stays null for the assertion below.
        auto cell = std::static_pointer_cast<CellWithButton>(table->cellForRowAtIndexPath({0, 0}));
        ASSERT_NE(cell, nullptr);
        window->touchBegan(1, {320, 20});
        window->touchEnded(1, {320, 20});
        EXPECT_EQ(cell->taps, 1);
        EXPECT_TRUE(rows->log.empty());
        // A tap beside the button still selects the row.
        window->touchBegan(1, {100, 20});
        window->touchEnded(1, {100, 20});
        // An exact comparison: the earlier press on the button must have left no entry, so the log
        // holds this tap alone.
        EXPECT_EQ(rows->log, (std::vector<std::string>{"willSelect 0-0", "didSelect 0-0"}));
    }
}

// A cell's labels and image light with its selection and then hold again what their owner set:
// a form's row icon stays lit through a tap, and a cell without a selection look leaves it alone.
TEST(TableView, ACellsSelectionLookGivesBackTheHighlightsItsOwnerSet) {
    for (auto style : {TableViewCellSelectionStyle::Default, TableViewCellSelectionStyle::None}) {
        SCOPED_TRACE(style == TableViewCellSelectionStyle::None ? "no selection look" : "default look");
        TableViewCell cell;
        cell.selectionStyle = style;
        // The owner lights the image before the cell is touched. The cell has to remember this
        // value, as its own highlight would otherwise switch the image off when it ends.
        cell.imageView()->setHighlighted(true);
        cell.setHighlighted(true);
        EXPECT_TRUE(cell.imageView()->isHighlighted());
        EXPECT_EQ(cell.textLabel()->isHighlighted(), style == TableViewCellSelectionStyle::Default);
        cell.setHighlighted(false);
        cell.setSelected(false);
        EXPECT_TRUE(cell.imageView()->isHighlighted());
        EXPECT_FALSE(cell.textLabel()->isHighlighted());
        // The owner changes its mind between selections, so the value to return to is now false. A
        // cell that kept the first remembered value would leave the image lit after the last
        // deselection.
        cell.imageView()->setHighlighted(false);
        cell.setSelected(true);
        EXPECT_EQ(cell.imageView()->isHighlighted(), style == TableViewCellSelectionStyle::Default);
        cell.setSelected(false);
        EXPECT_FALSE(cell.imageView()->isHighlighted());
    }
}

TEST(TableViewCell, AStandardPictureTallerThanTheRowShrinksIntoItKeepingItsShape) {
    // The size shown is the picture's own, scaled by the smaller of 1 and row height over picture
    // height. For 200 by 100 in a 60-point row that is 0.6, giving 120 by 60; smaller pictures are
    // never enlarged.
    struct Case {
        Size picture;
        double rowHeight;
        Size shown;
    };
    const Case cases[] = {
        {{20, 20}, 44, {20, 20}},  // fits: its own size
        {{44, 44}, 44, {44, 44}},  // as tall as the row: still its own size
        {{96, 96}, 44, {44, 44}},  // a portrait fetched whole: the row's height
        {{120, 60}, 60, {120, 60}}, {{200, 100}, 60, {120, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.picture.width << "x" << c.picture.height << " in " << c.rowHeight);
        for (auto style : {TableViewCellStyle::Default, TableViewCellStyle::Subtitle}) {
            auto cell = std::make_shared<TableViewCell>(style, "cell");
            cell->setFrame(Rect::make(0, 0, 375, c.rowHeight));
            cell->imageView()->setImage(Image::withColor(Color::black(), c.picture));
            cell->textLabel()->setText("名字");
            cell->layoutIfNeeded();
            const Rect shown = cell->imageView()->frame();
            EXPECT_DOUBLE_EQ(shown.width(), c.shown.width);
            EXPECT_DOUBLE_EQ(shown.height(), c.shown.height);
            // Size alone would not catch a picture placed partly outside the row, so both vertical
            // edges are checked as well.
            EXPECT_GE(shown.minY(), 0);
            EXPECT_LE(shown.maxY(), c.rowHeight);
            // The text starts after the picture as shown, not after the picture's own width.
            EXPECT_GE(cell->textLabel()->frame().minX(), shown.maxX());
        }
    }
}
