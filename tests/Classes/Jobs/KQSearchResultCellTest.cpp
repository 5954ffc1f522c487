/*
 * Puts the search result cell into a table in a window and compares what a row shows with the
 * position record it was given. A test builds a record, show() makes it the only row and reloads
 * the table, the data source dequeues a cell and hands it the record, and the expectations read
 * the cell's views or the text on screen. Window, table and row source are built anew for each
 * test. The cell works on the test's own record, so what it writes there can be read back.
 */
#include "Classes/Jobs/KQSearchResultCell.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQSearResultModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/Classes/Jobs/JobsTesting.h"

namespace {

using Text = std::optional<std::string>;
using ui::testing::Driver;

// A position list as the results and the home lists build it.
class PositionRows : public ui::TableViewDataSource {
  public:
    std::vector<std::shared_ptr<KQSearResultModel>> items;
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override {
        return static_cast<int>(items.size());
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& table, const ui::IndexPath& indexPath) override {
        // The cast gives null when the table hands out a cell of another class. That null is
        // passed on, and the tests stop at their own null check.
        auto cell = std::dynamic_pointer_cast<KQSearchResultCell>(
            table.dequeueReusableCellWithIdentifier(KQSearchResultCell::kReuseIdentifier, indexPath));
        if (cell) cell->setModel(items[static_cast<size_t>(indexPath.row)]);
        return cell;
    }
};

class KQSearchResultCellTest : public ::testing::Test {
  protected:
    // The window has to be visible and the cell registered before the first reload, since the
    // tests look for text on screen and the data source dequeues by identifier. The tests fill
    // `rows` later; until then the table is empty.
    void SetUp() override {
        window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
        auto screen = std::make_shared<ui::ViewController>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        table = std::make_shared<ui::TableView>(screen->view()->bounds());
        table->rowHeight = KQSearchResultCell::kRowHeight;
        KQSearchResultCell::registerWithTable(*table);
        table->setDataSource(rows);
        screen->view()->addSubview(table);
    }

    // Shows the item as the only row and returns its cell.
    std::shared_ptr<KQSearchResultCell> show(std::shared_ptr<KQSearResultModel> item) {
        // Replaces the list instead of adding to it, so {0, 0} is the new item even when a test
        // calls this several times on one table.
        rows->items = {std::move(item)};
        table->reloadData();
        driver.settle();
        return std::dynamic_pointer_cast<KQSearchResultCell>(table->cellForRowAtIndexPath({0, 0}));
    }

    // Sets only the name and the company. The other fields stay as a new record has them, so a
    // test that leaves one out checks how the cell treats a missing value.
    static std::shared_ptr<KQSearResultModel> position() {
        auto item = std::make_shared<KQSearResultModel>();
        item->PostName = "珠宝设计师";
        item->CompanyName = "金辉珠宝";
        return item;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<PositionRows> rows = std::make_shared<PositionRows>();
    Driver driver;
};

TEST_F(KQSearchResultCellTest, ARowShowsThePositionItsCompanyDateSalaryAndTags) {
    auto item = position();
    item->CreateDateTime = "2016-05-03";
    item->Payroll = "3000-5000元/月";
    item->Area = "广东-深圳 福田区";
    item->ExperienceYear = "1-3年";
    item->AcademicRequirements = "大专";
    item->JobType = "全职";
    item->distance = "0.35";
    item->DisplayTag = "认证企业";
    auto cell = show(item);
    ASSERT_NE(cell, nullptr);
    (void)driver.snapshot("search-result-cell");
    for (const char* text :
         {"珠宝设计师", "金辉珠宝", "05月03日", "3-5千/月", "深圳", "1-3年", "大专", "全职", "350米"})
        EXPECT_TRUE(driver.hasText(text)) << text;
    // The tick belongs to the lists that tick positions; they show it themselves.
    EXPECT_FALSE(Driver::isVisible(*cell->selectedBtn()));
}

TEST_F(KQSearchResultCellTest, DistanceDateAndCityTexts) {
    // The distance counts as kilometres. Below 1 it is shown in whole metres, otherwise in
    // kilometres with one decimal, so 12.26 gives 12.3千米. The unit is picked from the raw value:
    // 0.9996 is still metres, and its 999.6 rounds to 1000米.
    struct Case {
        const char* name;
        Text distance;
        // A plain date is shown as month and day. A time behind it, a word, or a day the calendar
        // lacks such as February 30 leaves the label empty.
        Text createDateTime;
        // The city is what follows the last dash, cut at the space: "广东-深圳 福田区" gives 深圳 and
        // "广东-深圳-南山区" gives 南山区. An absent or empty Area falls back to PostCity. If that is absent
        // too the title reads 未填写, but an empty PostCity leaves the title empty.
        Text area;
        Text postCity;
        std::string expectedDistance;
        std::string expectedDate;
        std::string expectedCity;
    } cases[] = {
        {"metres", "0.35", "2016-05-03", "广东-深圳 福田区", std::nullopt, "350米", "05月03日", "深圳"},
        {"one kilometre", "1", "2016-12-31", "深圳", std::nullopt, "1.0千米", "12月31日", "深圳"},
        {"kilometres rounded", "12.26", "2016-05-03", "广东-深圳-南山区", std::nullopt, "12.3千米",
         "05月03日", "南山区"},
        {"metres chosen before rounding", "0.9996", "2016-05-03", "深圳", std::nullopt, "1000米", "05月03日",
         "深圳"},
        {"no distance, no date", "", std::nullopt, "", "江苏-苏州", "", "", "苏州"},
        {"absent distance, date with time", std::nullopt, "2016-05-03 10:20:00", std::nullopt, std::nullopt,
         "", "", "未填写"},
        {"date that is no date", std::nullopt, "昨天", "", std::nullopt, "", "", "未填写"},
        {"empty city", std::nullopt, "2016-02-30", std::nullopt, "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = position();
        item->distance = c.distance;
        item->CreateDateTime = c.createDateTime;
        item->Area = c.area;
        item->PostCity = c.postCity;
        auto cell = show(item);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->distance()->text(), c.expectedDistance);
        EXPECT_EQ(cell->createDate()->text(), c.expectedDate);
        // An absent title and an empty one count as the same here.
        EXPECT_EQ(cell->postCity()->titleForState(ui::ControlStateNormal).value_or(""), c.expectedCity);
        for (const std::string& text : {c.expectedDistance, c.expectedDate, c.expectedCity})
            if (!text.empty()) EXPECT_TRUE(driver.hasText(text)) << text;
    }
}

TEST_F(KQSearchResultCellTest, TheMarkShowsOnlyForAnAuthenticatedCompany) {
    // The tag has to equal 认证企业 exactly: the shorter 认证 and the same text with a trailing space
    // both leave the mark hidden.
    struct Case {
        Text displayTag;
        bool shown;
    } cases[] = {
        {"认证企业", true}, {"", false}, {std::nullopt, false}, {"认证", false}, {"认证企业 ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.displayTag.value_or("(absent)"));
        auto item = position();
        item->DisplayTag = c.displayTag;
        auto cell = show(item);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(Driver::isVisible(*cell->tagImg()), c.shown);
    }
}

// The cell writes the replacement into the record, not just into its own buttons. ExperienceYear
// is not set here and AcademicRequirements is empty, and both become 不限, while an empty JobType
// stays empty.
TEST_F(KQSearchResultCellTest, EmptyRequirementsBecomeAnyOnTheSharedItem) {
    auto item = position();
    item->AcademicRequirements = "";
    item->JobType = "";
    auto cell = show(item);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(item->ExperienceYear, "不限");
    EXPECT_EQ(item->AcademicRequirements, "不限");
    EXPECT_EQ(item->JobType, "");
    EXPECT_EQ(cell->experienceYear()->titleForState(ui::ControlStateNormal), "不限");
    EXPECT_EQ(cell->academicRequirements()->titleForState(ui::ControlStateNormal), "不限");
}

// A list that registers the class itself, as the lists' layouts name it.
TEST_F(KQSearchResultCellTest, ACellMadeByPlainConstructionShowsItsItemToo) {
    // SetUp has already registered the cell under this identifier. The new registration has to
    // come before show() reloads, so that the row is made from it.
    table->registerClass<KQSearchResultCell>(KQSearchResultCell::kReuseIdentifier);
    auto item = position();
    item->DisplayTag = "认证企业";
    auto cell = show(item);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(driver.hasText("珠宝设计师"));
    EXPECT_TRUE(Driver::isVisible(*cell->tagImg()));
    EXPECT_TRUE(showsAuthenticatedMark(*cell->tagImg()));
}

TEST_F(KQSearchResultCellTest, AReusedRowShowsItsNewItemOnly) {
    std::vector<std::shared_ptr<KQSearResultModel>> many;
    // Mark and distance follow different cycles, every second and every third row, so neighbours
    // differ: row 26 has the mark and no distance, row 27 a distance and no mark. A view still
    // holding the value of the row it showed before would not match.
    for (int i = 0; i < 30; ++i) {
        auto item = position();
        item->PostName = "职位" + std::to_string(i);
        item->DisplayTag = i % 2 == 0 ? "认证企业" : "";
        item->distance = i % 3 == 0 ? "2" : "";
        many.push_back(item);
    }
    rows->items = many;
    table->reloadData();
    driver.settle();
    driver.scroll(table, 25 * KQSearchResultCell::kRowHeight);
    driver.settle();
    for (const auto& cell : table->visibleCells()) {
        auto row = std::dynamic_pointer_cast<KQSearchResultCell>(cell);
        ASSERT_NE(row, nullptr);
        // Which rows are on screen depends on the row height, so the index is asked from the table
        // and the expected values are worked out from it.
        const auto path = table->indexPathForCell(row.get());
        ASSERT_TRUE(path.has_value());
        const int i = path->row;
        SCOPED_TRACE(i);
        EXPECT_EQ(row->positonName()->text(), "职位" + std::to_string(i));
        EXPECT_EQ(row->tagImg()->isHidden(), i % 2 != 0);
        EXPECT_EQ(row->distance()->text(), i % 3 == 0 ? "2.0千米" : "");
    }
}

}  // namespace
