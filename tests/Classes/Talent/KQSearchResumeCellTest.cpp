/*
 * Checks how a stored search reads as a history row: its criteria on one label, its count on
 * another. Cells come from two places: KQSearchHistoryCell, which takes the table and the search
 * together, and the cell's own factory, which needs setModel afterwards. The fixture registers the
 * nib and shows a table without rows. Only the first test registers the row with that table and
 * gives it a data source; the other two ask for a cell directly and read its labels.
 */
#include "Classes/Talent/KQSearchResumeCell.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQSearchHistoryCell.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

namespace {

// Fills every criterion. A search that lacks one has to be built by hand, as the last test does.
std::shared_ptr<KQSearchPositonModel> search(std::string keyWord, std::string area, std::string publicTime,
                                             std::string jobType, int32_t positionNum) {
    auto model = std::make_shared<KQSearchPositonModel>();
    model->keyWord = std::move(keyWord);
    model->area = std::move(area);
    model->publicTime = std::move(publicTime);
    model->jobType = std::move(jobType);
    model->positionNum = positionNum;
    return model;
}

// A search form's history list as the forms of the other subsystems build it: the rows come
// from the cell's nib, reached by name only.
class HistoryRows : public ui::TableViewDataSource {
  public:
    // Both the row count and the cells are read from this list, so it is filled before the table
    // reloads.
    std::vector<std::shared_ptr<KQSearchPositonModel>> entries;
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override {
        return static_cast<int>(entries.size());
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& table, const ui::IndexPath& indexPath) override {
        return KQSearchHistoryCell::cellWithTableView(table, entries[static_cast<size_t>(indexPath.row)]);
    }
};

class KQSearchResumeCellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Comes before any cell is made. The table is not told of the row here, which is what
        // leaves the second test without a reusable one.
        KQSearchResumeCell::registerNib();
        window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
        auto screen = std::make_shared<ui::ViewController>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        table = std::make_shared<ui::TableView>(screen->view()->bounds());
        table->rowHeight = KQSearchResumeCell::kRowHeight;
        screen->view()->addSubview(table);
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TableView> table;
    ui::testing::Driver driver;
};

TEST_F(KQSearchResumeCellTest, AHistoryRowShowsTheQuotedKeywordItsCriteriaAndTheCount) {
    auto rows = std::make_shared<HistoryRows>();
    rows->entries = {search("珠宝设计", "深圳", "近一周", "全职", 12),
                     search("全部", "不限", "不限", "不限", 0)};
    // Registration comes before the data source and the reload, so the rows that get loaded can
    // come from the nib.
    KQSearchHistoryCell::registerWithTable(*table);
    table->setDataSource(rows);
    table->reloadData();
    driver.settle();

    // Two texts for each row, the search line and then the count. A count of 0 is still shown.
    const std::vector<std::string> expected = {"\"珠宝设计\"+深圳+近一周+全职", "约12个职位",
                                               "\"全部\"+不限+不限+不限", "约0个职位"};
    EXPECT_EQ(driver.visibleTexts(), expected);
    auto cell = std::dynamic_pointer_cast<KQSearchResumeCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    // This identifier belongs to the registered row. The cell made without one carries
    // "KQSearchResumeCell", so the check also tells which way the cell was made.
    EXPECT_EQ(cell->reuseIdentifier(), "SearchResumeCell");
    EXPECT_EQ(cell->model(), rows->entries[0]);
}

TEST_F(KQSearchResumeCellTest, WithoutAReusableRowTheCellIsMadeInValue1StyleAndStillShowsTheSearch) {
    auto cell = KQSearchResumeCell::cellWithTableView(*table);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->style(), ui::TableViewCellStyle::Value1);
    EXPECT_EQ(cell->reuseIdentifier(), "KQSearchResumeCell");
    cell->setModel(search("金饰", "广州", "近三天", "兼职", 3));
    EXPECT_EQ(cell->history()->text(), "\"金饰\"+广州+近三天+兼职");
    EXPECT_EQ(cell->positionNum()->text(), "约3个职位");
}

// The time and the job type stay unset. Their places are empty but the plus signs remain, so "钻石"
// and "深圳" give "\"钻石\"+深圳++".
TEST_F(KQSearchResumeCellTest, AStoredSearchLackingAFieldShowsNothingInItsPlace) {
    auto model = std::make_shared<KQSearchPositonModel>();
    model->keyWord = "钻石";
    model->area = "深圳";
    model->positionNum = 5;
    auto cell = KQSearchHistoryCell::cellWithTableView(*table, model);
    auto row = std::dynamic_pointer_cast<KQSearchResumeCell>(cell);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->history()->text(), "\"钻石\"+深圳++");
}

}  // namespace
