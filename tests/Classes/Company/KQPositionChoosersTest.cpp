// The option screens of the posting form, each above a screen that edits a position record.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Company/KQChooseEduController2.h"
#include "Classes/Company/KQChooseFuliController.h"
#include "Classes/Company/KQChooseJobTypeController.h"
#include "Classes/Company/KQChooseSalaryController.h"
#include "Classes/Company/KQChooseSalaryController2.h"
#include "Classes/Company/KQChooseTimeController.h"
#include "Classes/Company/KQChooseWorkTypeController.h"
#include "Classes/Company/KQEditsPositionInfo.h"
#include "Classes/Kit/models/KQPositionInfoModel.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

// A screen editing a position record, as the posting form is to the choosers.
class RecordScreen : public ui::ViewController, public KQEditsPositionInfo {
  public:
    // Hands out the member itself by reference, so what a chooser writes through the pointer is
    // still in record when the test reads it after the chooser has gone.
    const std::shared_ptr<KQPositionInfoModel>& model() override { return record; }
    std::shared_ptr<KQPositionInfoModel> record = std::make_shared<KQPositionInfoModel>();
};

// The helpers answer a missing button or bar item with null or false instead of asserting, so each
// test decides with its own ASSERT whether that ends it.
class KQPositionChoosersTest : public kqx::testing::AccountScreensTest {
  protected:
    // below at the root, chooser pushed over it.
    template <class Chooser>
    std::shared_ptr<Chooser> openOver(std::shared_ptr<ui::ViewController> below,
                                      std::shared_ptr<Chooser> chooser) {
        // The root has to stand before the push, since the chooser writes to the screen under it
        // and returns there.
        show(std::move(below));
        return push(std::move(chooser));
    }
    std::shared_ptr<ui::ViewController> top() { return driver.navigationController()->topViewController(); }

    // Reads section 0 from the static cells. A row without a cell gives an empty string, so the
    // later texts keep their index and a comparison fails at the row that is wrong.
    std::vector<std::string> rowTexts(ui::TableViewController& chooser) {
        std::vector<std::string> texts;
        auto table = chooser.tableView();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = chooser.staticCellAtIndexPath({0, row});
            texts.push_back(cell ? cell->textLabel()->text() : std::string());
        }
        return texts;
    }
    // Runs the item's action directly, as a press would, then settles, so the pop is over before
    // the caller asks for top(). Returns false when the screen has no right bar item.
    bool pressSave(ui::ViewController& screen) {
        auto item = screen.navigationItem().rightBarButtonItem();
        if (!item) return false;
        item->action(*item);
        driver.settle();
        return true;
    }
    // Finds a button by its exact title; null when no button carries it.
    std::shared_ptr<ui::Button> button(KQChooseFuliController& chooser, const std::string& title) {
        for (const auto& candidate : chooser.btns())
            if (candidate->currentTitle() == title) return candidate;
        return nullptr;
    }
};

// One list chooser with what it must show and write. pick is a zero-based row and also the index
// into options, and field is a pointer to member, so one loop can check different fields of the
// record.
struct ListRow {
    const char* chooser;
    // A factory instead of an instance, so that every pass of a loop pushes a chooser of its own.
    std::function<std::shared_ptr<ui::TableViewController>()> make;
    const char* title;
    std::vector<std::string> options;
    int pick;
    std::string KQPositionInfoModel::*field;
};

// Returns the base pointer, which gives the different choosers the one signature that
// ListRow::make takes.
template <class Chooser>
std::shared_ptr<ui::TableViewController> make() {
    return std::make_shared<Chooser>();
}

// The first two rows share their options and write the same field, JobType, but pick different
// rows: 1 gives 兼职 and 2 gives 实习. The salary band picks row 0, so the first row of a table is
// covered as well.
std::vector<ListRow> listRows() {
    const std::vector<std::string> kinds{"全职", "兼职", "实习"};
    return {
        {"work type", make<KQChooseWorkTypeController>, "选择工作类型", kinds, 1,
         &KQPositionInfoModel::JobType},
        {"job type", make<KQChooseJobTypeController>, "选择职位类型", kinds, 2,
         &KQPositionInfoModel::JobType},
        {"work years",
         make<KQChooseTimeController>,
         "选择工作年限",
         {"在读学生", "应届毕业生", "1年", "2年", "3-4年", "5-7年", "8-9年", "10年以上"},
         4,
         &KQPositionInfoModel::ExperienceYear},
        {"education",
         make<KQChooseEduController2>,
         "选择学历要求",
         {"初中", "高中", "中技", "中专", "大专", "本科", "硕士", "MBA", "博士", "其他"},
         7,
         &KQPositionInfoModel::AcademicRequirements},
        {"salary band",
         make<KQChooseSalaryController2>,
         "选择薪资待遇",
         {"面议", "1500元以下", "1500-2999元", "3000-4999元", "5000-7999元", "8000-9999元", "10000-14999元",
          "15000-19999元", "20000-29999元", "30000-49999元", "50000-99999元", "100000元以上"},
         0,
         &KQPositionInfoModel::Payroll},
    };
}

TEST_F(KQPositionChoosersTest, EachListWritesTheTappedOptionIntoTheRecordBelowAndReturns) {
    for (const auto& row : listRows()) {
        SCOPED_TRACE(row.chooser);
        auto below = std::make_shared<RecordScreen>();
        // Set beforehand, so the last check of the pass can show that the chooser changed its own
        // field and left the rest of the record.
        below->record->PostName = "珠宝设计师";
        auto chooser = openOver(below, row.make());
        EXPECT_EQ(chooser->title(), row.title);
        EXPECT_EQ(rowTexts(*chooser), row.options);
        ASSERT_TRUE(driver.selectRow(chooser->tableView(), 0, row.pick));
        driver.settle();
        EXPECT_EQ(top(), below);
        // For the work years, pick 4 must leave "3-4年" in ExperienceYear; for education, pick 7
        // must leave "MBA" in AcademicRequirements.
        EXPECT_EQ((*below->record).*row.field, row.options[size_t(row.pick)]);
        EXPECT_EQ(below->record->PostName, "珠宝设计师");
    }
}

// Above a screen without a position record a choice used to be written into whatever lay
// below: now nothing is written and the chooser only returns.
TEST_F(KQPositionChoosersTest, AboveAPlainScreenAChoiceWritesNothingAndReturns) {
    for (const auto& row : listRows()) {
        SCOPED_TRACE(row.chooser);
        auto below = std::make_shared<ui::ViewController>();
        auto chooser = openOver(below, row.make());
        ASSERT_TRUE(driver.selectRow(chooser->tableView(), 0, 0));
        driver.settle();
        // The plain screen has no record to compare, so what can be checked is that the tap does
        // no harm and the chooser still goes back.
        EXPECT_EQ(top(), below);
    }
    // The welfare chooser has buttons and a save item instead of rows to tap, so it can't be a
    // ListRow and is driven by hand.
    auto below = std::make_shared<ui::ViewController>();
    auto welfare = openOver(below, std::make_shared<KQChooseFuliController>());
    ASSERT_TRUE(driver.tap(button(*welfare, "包住")));
    ASSERT_TRUE(pressSave(*welfare));
    EXPECT_EQ(top(), below);
}

TEST_F(KQPositionChoosersTest, BackingOutOfAChooserLeavesTheRecordAlone) {
    for (const auto& row : listRows()) {
        SCOPED_TRACE(row.chooser);
        auto below = std::make_shared<RecordScreen>();
        openOver(below, row.make());
        ASSERT_TRUE(driver.tapBack());
        driver.settle();
        EXPECT_EQ(top(), below);
        // A new record starts with empty strings, so this also shows that merely opening a chooser
        // writes no default.
        EXPECT_EQ((*below->record).*row.field, "");
    }
    auto below = std::make_shared<RecordScreen>();
    below->record->Welfare = "包住";
    auto welfare = std::make_shared<KQChooseFuliController>();
    welfare->setStr(below->record->Welfare);
    openOver(below, welfare);
    // The tap changes the selection on the screen only. A chooser that wrote at every tap would
    // leave 年终奖 in the record here, although the user backed out.
    ASSERT_TRUE(driver.tap(button(*welfare, "年终奖")));
    ASSERT_TRUE(driver.tapBack());
    driver.settle();
    EXPECT_EQ(below->record->Welfare, "包住");
}

TEST_F(KQPositionChoosersTest, WelfareStartsWithTheGivenTagsAndSavesThemInButtonOrder) {
    // given is the comma-separated text handed to the chooser, selected the buttons lit on opening
    // in btns() order, taps the titles pressed in turn, and saved the text expected in the record.
    struct Case {
        const char* given;
        std::vector<std::string> selected;
        std::vector<std::string> taps;
        const char* saved;
    };
    // A tap toggles a button. The third case taps both given tags off and the fourth never has
    // one, and both must save an empty string over the old value, not skip the write.
    const std::vector<Case> cases{
        {"五险一金,包住", {"五险一金", "包住"}, {}, "五险一金,包住"},
        // Tapped late, saved in the buttons' order; an unknown tag is ignored.
        {"年终奖,没有的福利", {"年终奖"}, {"定期体检", "五险一金"}, "五险一金,年终奖,定期体检"},
        {"五险一金,包住", {"五险一金", "包住"}, {"五险一金", "包住"}, ""},
        {"", {}, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        auto below = std::make_shared<RecordScreen>();
        // A value that no case expects, so the text found at the end must come from the save, even
        // where it is empty.
        below->record->Welfare = "unchanged";
        auto chooser = std::make_shared<KQChooseFuliController>();
        chooser->setStr(c.given);
        openOver(below, chooser);
        EXPECT_EQ(chooser->title(), "选择福利待遇");
        std::vector<std::string> selected;
        for (const auto& candidate : chooser->btns())
            if (candidate->isSelected()) selected.push_back(candidate->currentTitle().value_or(""));
        EXPECT_EQ(selected, c.selected);
        for (const auto& title : c.taps) ASSERT_TRUE(driver.tap(button(*chooser, title))) << title;
        ASSERT_TRUE(pressSave(*chooser));
        EXPECT_EQ(top(), below);
        EXPECT_EQ(below->record->Welfare, c.saved);
    }
}

TEST_F(KQPositionChoosersTest, TheSalaryUnitsCallBackWithTheRangeAndTheRowsUnitAndPopOneLevel) {
    // Comes before the storyboard is asked for by name and the scene by identifier, as both
    // lookups depend on the registration.
    KQChooseSalaryController::registerScene();
    // The row picks the unit that is put after the range: row 2 turns "3000-5000" into
    // "3000-5000元/月".
    const std::vector<std::pair<int, std::string>> cases{
        {0, "3000-5000元/小时"}, {1, "3000-5000元/日"}, {2, "3000-5000元/月"}, {3, "3000-5000元/年"}};
    for (const auto& [row, expected] : cases) {
        SCOPED_TRACE(expected);
        auto below = std::make_shared<ui::ViewController>();
        auto storyboard = ui::Storyboard::storyboardWithName(KQChooseSalaryController::kStoryboard);
        ASSERT_NE(storyboard, nullptr);
        auto chooser = std::dynamic_pointer_cast<KQChooseSalaryController>(
            storyboard->instantiateViewControllerWithIdentifier(KQChooseSalaryController::kScene));
        ASSERT_NE(chooser, nullptr);
        std::vector<std::string> results;
        chooser->setSalary("3000-5000");
        // Collects the calls in a vector, so comparing it with a single entry later also catches a
        // callback that runs twice.
        chooser->setOkCallback([&results](const std::string& payroll) { results.push_back(payroll); });
        openOver(below, chooser);
        EXPECT_EQ(chooser->title(), "期望薪酬");
        for (const auto& label :
             {chooser->salary1(), chooser->salary2(), chooser->salary3(), chooser->salary4()})
            EXPECT_EQ(label->text(), "3000-5000");
        ASSERT_TRUE(driver.selectRow(chooser->tableView(), 0, row));
        driver.settle();
        EXPECT_EQ(results, (std::vector<std::string>{expected}));
        EXPECT_EQ(top(), below);
    }
    // Both amounts empty on the form make the range 0-0.
    auto chooser = std::make_shared<KQChooseSalaryController>();
    chooser->setSalary("0-0");
    // This chooser is never pushed; asking for its view is all the set-up it gets before
    // resultForRow is called.
    chooser->view();
    EXPECT_EQ(chooser->resultForRow(2), "0-0元/月");
    // Rows 0 to 3 have a unit. Row 4 is one past the last and must give no result at all, not a
    // range without a unit.
    EXPECT_EQ(chooser->resultForRow(4), std::nullopt);
}

TEST_F(KQPositionChoosersTest, BackingOutOfTheSalaryUnitsCallsNothing) {
    auto below = std::make_shared<ui::ViewController>();
    auto chooser = std::make_shared<KQChooseSalaryController>();
    bool called = false;
    chooser->setSalary("1-2");
    chooser->setOkCallback([&called](const std::string&) { called = true; });
    openOver(below, chooser);
    ASSERT_TRUE(driver.tapBack());
    driver.settle();
    EXPECT_EQ(top(), below);
    EXPECT_FALSE(called);
}

}  // namespace
