// The company's resume search entry: its form, the resume search history it lists and clears, and
// what it opens, against the demo backend on loopback with real cache files.
#include "Classes/Talent/KQSearchResumeController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Jobs/KQChoosePublicTimeController.h"
#include "Classes/Kit/forms/KKAreaPicker.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQSearchHistory.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Talent/KQCollectResumeController.h"
#include "Classes/Talent/KQSearchResumeCell.h"
#include "Classes/Talent/KQSearchResumeResultController.h"
#include "Classes/Talent/TalentScenes.h"
#include "platform/base/Files.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

using Strings = std::vector<std::string>;

// Joins the four criteria in a fixed order. An unset one reads "-", which keeps it apart from one
// that is set but empty.
std::string criteriaText(const KQSearchPositonModel& model) {
    return model.keyWord.value_or("-") + "|" + model.area.value_or("-") + "|" +
           model.publicTime.value_or("-") + "|" + model.jobType.value_or("-");
}

// Works through the real screens: a test fills in the form, lets the backend answer, goes back and
// reads the history rows from the table. Signed in as a company by default; a test may save
// another account before it opens the entry.
class KQSearchResumeControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        registerTalentScenes();
        signIn(kCompanyId, "1");
    }

    // The entry as the classifications' field opens it: the storyboard's initial scene, pushed.
    std::shared_ptr<KQSearchResumeController> openEntry() {
        // A plain root goes in first, so the entry is pushed onto something. This also replaces
        // whatever screens an earlier call had opened.
        show(std::make_shared<ui::ViewController>());
        auto board = ui::Storyboard::storyboardWithName(KQSearchResumeController::kStoryboard);
        auto entry = std::dynamic_pointer_cast<KQSearchResumeController>(
            board ? board->instantiateInitialViewController() : nullptr);
        EXPECT_NE(entry, nullptr);
        if (entry) push(entry);
        return entry;
    }

    // Null without a navigation controller, so a comparison fails instead of crashing.
    std::shared_ptr<ui::ViewController> top() {
        auto navigation = driver.navigationController();
        return navigation ? navigation->topViewController() : nullptr;
    }

    // Searches from the form and returns the results it opened, once their first page was
    // answered.
    std::shared_ptr<KQSearchResumeResultController> search() {
        // Counted before the tap, so the wait is for this search's own request: with two already
        // sent, it waits for the third. Waiting for any request at all would be satisfied by an
        // earlier search.
        const size_t asked = requestCount("SearchCVInformation");
        EXPECT_TRUE(tap("searchBtn"));
        driver.settle();
        EXPECT_TRUE(waitForRequest("SearchCVInformation", asked + 1));
        // The result count is filled in by the answer, so the results are only handed back once it
        // has landed.
        EXPECT_TRUE(allAnswersLanded());
        return std::dynamic_pointer_cast<KQSearchResumeResultController>(top());
    }

    void back() {
        EXPECT_TRUE(driver.tapBack());
        driver.settle(1.5);
    }

    // A search typed into the entry, its first page answered by the demo backend (the results
    // then store it in the history), then back on the entry. The count it was stored with.
    int searchAndStore(const std::string& keyword) {
        type("searTextField", keyword);
        auto results = search();
        EXPECT_NE(results, nullptr);
        // -1 marks a search that opened no results. It must differ from 0, which is the valid
        // count of a search that found nothing.
        if (!results) return -1;
        // Read while the results are still open and their first page has been answered, before
        // going back to the entry.
        const int count = results->searchModel()->positionNum;
        back();
        return count;
    }
    // The text expected for a search by keyword alone, in the form that historyRows builds: "抛光工"
    // with 3 gives "\"抛光工\"+不限+不限+不限 约3个职位".
    static std::string historyRow(const std::string& keyword, int count) {
        return "\"" + keyword + "\"+不限+不限+不限 约" + std::to_string(count) + "个职位";
    }

    // Looks among the window's own subviews, not in the entry's view. A picker on its way out is
    // passed over, because the tests open several in turn and the last one may still be attached.
    std::shared_ptr<KKAreaPicker> areaPicker() {
        for (const auto& view : window->subviews())
            if (auto picker = std::dynamic_pointer_cast<KKAreaPicker>(view); picker && !picker->isHiding())
                return picker;
        return nullptr;
    }

    // Turns one wheel to the row with this title. A title that is not on the wheel is recorded as
    // a failure and the wheel stays where it was.
    static void pick(KKAreaPicker& picker, int component, const std::string& title) {
        auto& wheel = *picker.picker;
        for (int row = 0; row < wheel.numberOfRowsInComponent(component); ++row) {
            if (wheel.titleForRow(row, component) == title) {
                wheel.selectRowByUser(row, component);
                return;
            }
        }
        ADD_FAILURE() << title << " is not on wheel " << component;
    }

    // The history rows as they read: the search line and the count line.
    Strings historyRows(KQSearchResumeController& entry) {
        // A row without a cell of the expected class still adds an entry, "(no cell)", so the list
        // keeps its length and a mismatch shows which row it was.
        Strings rows;
        auto table = entry.tableView();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<KQSearchResumeCell>(table->cellForRowAtIndexPath({0, row}));
            rows.push_back(cell ? cell->history()->text() + " " + cell->positionNum()->text() : "(no cell)");
        }
        return rows;
    }

    // The footer has two states. With rows listed, the button shows on a clear background; without
    // rows, the label shows on white.
    static void expectFooterListing(KQSearchResumeController& entry, bool listing) {
        EXPECT_EQ(entry.footBtn()->isHidden(), !listing);
        EXPECT_EQ(entry.footLabel()->isHidden(), listing);
        EXPECT_EQ(entry.footView()->backgroundColor(), listing ? ui::Color::clear() : ui::Color::white());
    }

    // Every file of the resume history, the one being cleared away included.
    static size_t resumeHistoryFiles() {
        const auto path = std::filesystem::path(KQSearchHistory::resumeHistoryPath());
        // Counts by the start of the name, so a file whose name merely adds something to the
        // history file's is included. Zero therefore means that nothing of the history is left.
        size_t files = 0;
        // With an error code, a folder that does not exist gives an empty iteration and a count of
        // 0 instead of an exception.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error))
            files += entry.path().filename().string().starts_with(path.filename().string());
        return files;
    }
};

TEST_F(KQSearchResumeControllerTest, OpensFocusedWithAnyChoicesAndAHeaderTapEndsEditing) {
    auto entry = openEntry();
    ASSERT_EQ(top(), entry);
    EXPECT_EQ(entry->title(), "搜索简历");
    auto collect = entry->navigationItem().rightBarButtonItem();
    ASSERT_NE(collect, nullptr);
    EXPECT_EQ(collect->title, "收藏");
    EXPECT_TRUE(entry->searTextField()->isFirstResponder());
    EXPECT_NE(entry->searTextField()->leftView(), nullptr);
    EXPECT_EQ(entry->area()->text(), "不限");
    EXPECT_EQ(entry->publicTime()->text(), "不限");
    // The any choice must be in the search record too and not only on the buttons, since the
    // record is what gets searched with.
    EXPECT_EQ(entry->searchModel()->jobType, "不限");
    Strings titles;
    for (const auto& button : entry->jobTypeButtons()) titles.push_back(button->currentTitle().value_or(""));
    EXPECT_EQ(titles, (Strings{"不限", "全职", "兼职", "实习"}));
    EXPECT_TRUE(driver.hasText("暂无搜索历史"));

    // A tap on the form's background, between the keyword and the rows.
    const auto gap = entry->headerView()->convertPointToView({100, 69}, nullptr);
    // The point is given in the header's coordinates and converted to the window's, which is what
    // tapAt takes.
    ASSERT_TRUE(driver.tapAt(gap));
    EXPECT_FALSE(entry->searTextField()->isFirstResponder());
    // The tap only ended editing; it did not open another screen.
    ASSERT_EQ(top(), entry);
    // A tap on the field edits again.
    ASSERT_TRUE(driver.tap(entry->searTextField()));
    EXPECT_TRUE(entry->searTextField()->isFirstResponder());
}

TEST_F(KQSearchResumeControllerTest, ThePickerStartsOnTheAreaShownAndACommitShowsTheMostPrecisePart) {
    // The label's text is split at the dashes, one part for each wheel from the left. Missing
    // parts start on "不限", and a text of four parts, which is more than there are wheels, leaves
    // all three on "不限".
    struct Start {
        const char* label;
        Strings wheels;
    };
    const Start starts[] = {
        {"", {"不限", "不限", "不限"}},
        {"广东省", {"广东省", "不限", "不限"}},
        {"广东省-深圳市", {"广东省", "深圳市", "不限"}},
        {"广东省-深圳市-南山区", {"广东省", "深圳市", "南山区"}},
        {"广东省-深圳市-南山区-粤海", {"不限", "不限", "不限"}},
    };
    auto entry = openEntry();
    for (const auto& c : starts) {
        SCOPED_TRACE(c.label);
        // Set straight on the label, which shows that the picker takes its start from the text on
        // the row.
        entry->area()->setText(c.label);
        ASSERT_TRUE(tap("areaRow"));
        driver.settle();
        auto picker = areaPicker();
        ASSERT_NE(picker, nullptr);
        // The keyword field is being edited when the entry opens, so opening the picker has to end
        // that.
        EXPECT_FALSE(entry->searTextField()->isFirstResponder());
        EXPECT_TRUE(driver.hasText("省市区选择"));
        EXPECT_EQ(picker->selectedRowValueArray, c.wheels);
        // Cancelled: the row keeps its text.
        ASSERT_TRUE(driver.tap(picker->toolbar()->viewForItem(0)));
        driver.settle();
        EXPECT_EQ(entry->area()->text(), c.label);
    }

    // A commit shows the parts before the first "不限", joined by dashes, or "不限" alone when no
    // province was picked.
    struct Commit {
        Strings picked;
        const char* shown;
    };
    const Commit commits[] = {
        {{"广东省", "深圳市", "南山区"}, "广东省-深圳市-南山区"},
        {{"广东省", "深圳市", "不限"}, "广东省-深圳市"},
        {{"广东省", "不限"}, "广东省"},
        {{"不限"}, "不限"},
    };
    for (const auto& c : commits) {
        SCOPED_TRACE(c.shown);
        // An empty label starts every wheel on "不限", so the wheels a case does not mention stay
        // there: picking only "广东省" and "不限" leaves the third wheel alone and shows "广东省".
        entry->area()->setText("");
        ASSERT_TRUE(tap("areaRow"));
        driver.settle();
        auto picker = areaPicker();
        ASSERT_NE(picker, nullptr);
        // The wheels are turned from left to right, so a city is looked for only after its
        // province has been picked.
        for (size_t wheel = 0; wheel < c.picked.size(); ++wheel) pick(*picker, int(wheel), c.picked[wheel]);
        // Item 4 of the toolbar commits the choice, while item 0, used above, cancels it.
        ASSERT_TRUE(driver.tap(picker->toolbar()->viewForItem(4)));
        driver.settle();
        EXPECT_EQ(entry->area()->text(), c.shown);
    }
    auto results = search();
    ASSERT_NE(results, nullptr);
    // The results work on the entry's own record and not on a copy, so a change made on either
    // screen is seen by both.
    EXPECT_EQ(results->searchModel(), entry->searchModel());
}

TEST_F(KQSearchResumeControllerTest, TheTimeRowTakesTheChoosersWindowAndTheButtonsTheJobType) {
    auto entry = openEntry();
    ASSERT_TRUE(tap("publicTimeRow"));
    driver.settle();
    auto times = std::dynamic_pointer_cast<KQChoosePublicTimeController>(top());
    ASSERT_NE(times, nullptr);
    // Choosing a row is enough: the chooser closes by itself and the entry is on top again. Row 3
    // is "近两周".
    ASSERT_TRUE(driver.selectRow(times->tableView(), 0, 3));
    driver.settle();
    ASSERT_EQ(top(), entry);
    EXPECT_EQ(entry->time(), "近两周");
    EXPECT_EQ(entry->publicTime()->text(), "近两周");

    struct Tap {
        const char* title;
        const char* jobType;
    };
    // "兼职" comes twice in a row because a second tap must leave the choice on and not switch it
    // off.
    for (const Tap& step : {Tap{"兼职", "兼职"}, Tap{"兼职", "兼职"}, Tap{"实习", "实习"},
                            Tap{"不限", "不限"}, Tap{"全职", "全职"}}) {
        SCOPED_TRACE(step.title);
        ASSERT_TRUE(driver.tap(driver.findByText(step.title)));
        EXPECT_EQ(entry->searchModel()->jobType, step.jobType);
        Strings selected;
        for (const auto& button : entry->jobTypeButtons())
            if (button->isSelected()) selected.push_back(button->currentTitle().value_or(""));
        // Comparing the whole list of selected buttons shows that the earlier choice was released
        // as well.
        EXPECT_EQ(selected, Strings{step.jobType});
    }

    // An empty keyword searches all and keeps showing it.
    auto results = search();
    ASSERT_NE(results, nullptr);
    // The keyword was never typed, so "全部" comes from the search itself. The area was not touched
    // either and keeps "不限".
    EXPECT_EQ(criteriaText(*results->searchModel()), "全部|不限|近两周|全职");
    back();
    EXPECT_EQ(entry->searTextField()->text(), "全部");
}

// Every search here is a full round trip, because it is the results screen that stores it, along
// with the count the backend gave.
TEST_F(KQSearchResumeControllerTest, TheHistoryKeepsTheLastFiveSearchesNewestFirst) {
    auto entry = openEntry();
    const std::vector<std::string> keywords = {"微镶工", "珠宝鉴定师", "珠宝销售", "首饰设计师", "抛光工"};
    std::map<std::string, int> counts;
    // Searched in the order of the list, so the last keyword is the newest and is expected at the
    // top.
    for (const auto& keyword : keywords) counts[keyword] = searchAndStore(keyword);
    // The counts must be above zero, or the 0 stored later for the search that finds nothing would
    // not stand out from them.
    for (const auto& [keyword, count] : counts) EXPECT_GT(count, 0) << keyword;
    EXPECT_EQ(historyRows(*entry),
              (Strings{historyRow("抛光工", counts["抛光工"]), historyRow("首饰设计师", counts["首饰设计师"]),
                       historyRow("珠宝销售", counts["珠宝销售"]), historyRow("珠宝鉴定师", counts["珠宝鉴定师"]),
                       historyRow("微镶工", counts["微镶工"])}));
    expectFooterListing(*entry, true);

    // The third again: still five, that one first.
    EXPECT_EQ(searchAndStore("珠宝销售"), counts["珠宝销售"]);
    // "珠宝销售" moved from third place to first and is not listed twice; the other four keep their
    // order.
    EXPECT_EQ(historyRows(*entry),
              (Strings{historyRow("珠宝销售", counts["珠宝销售"]), historyRow("抛光工", counts["抛光工"]),
                       historyRow("首饰设计师", counts["首饰设计师"]), historyRow("珠宝鉴定师", counts["珠宝鉴定师"]),
                       historyRow("微镶工", counts["微镶工"])}));
    // A sixth drops the oldest; one the backend refused for finding nothing is stored with 0.
    EXPECT_EQ(searchAndStore("没有这种简历"), 0);
    // "微镶工" was the last row and is the one that went.
    EXPECT_EQ(historyRows(*entry),
              (Strings{historyRow("没有这种简历", 0), historyRow("珠宝销售", counts["珠宝销售"]),
                       historyRow("抛光工", counts["抛光工"]), historyRow("首饰设计师", counts["首饰设计师"]),
                       historyRow("珠宝鉴定师", counts["珠宝鉴定师"])}));
    // The stored file is held to five as well, not only the rows on show.
    EXPECT_EQ(KQSearchHistory::read(KQSearchHistory::resumeHistoryPath()).size(), 5u);
    // The resume history is its own: the position history stays empty.
    EXPECT_TRUE(KQSearchHistory::read(KQSearchHistory::positionHistoryPath()).empty());
}

// Shows that a row searches with its stored criteria and not with what the form holds at that
// moment.
TEST_F(KQSearchResumeControllerTest, ARowOpensTheResultsWithThatStoredRecord) {
    KQSearchPositonModel stored;
    stored.keyWord = "起版师";
    stored.area = "南山区";
    stored.publicTime = "近一月";
    stored.jobType = "兼职";
    stored.positionNum = 12;
    // Stored before the entry is opened, so the row is there when the list is first read.
    KQSearchHistory::add(stored, KQSearchHistory::resumeHistoryPath());
    auto entry = openEntry();
    ASSERT_EQ(historyRows(*entry), Strings{"\"起版师\"+南山区+近一月+兼职 约12个职位"});
    // Sets the form's own job type to something other than the stored "兼职". If the row used the
    // form's record, the request below would carry "实习".
    ASSERT_TRUE(driver.tap(driver.findByText("实习")));
    ASSERT_TRUE(driver.selectRow(entry->tableView(), 0, 0));
    driver.settle();
    ASSERT_TRUE(waitForRequest("SearchCVInformation"));
    ASSERT_TRUE(allAnswersLanded());
    auto results = std::dynamic_pointer_cast<KQSearchResumeResultController>(top());
    ASSERT_NE(results, nullptr);
    // The very record from the list is passed on, not one with equal values.
    ASSERT_EQ(results->searchModel(), entry->dataArr()[0]);
    EXPECT_NE(results->searchModel(), entry->searchModel());
    EXPECT_EQ(criteriaText(*results->searchModel()), "起版师|南山区|近一月|兼职");
    const auto sent = backend->lastRequest("SearchCVInformation");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->valueOr("PostName"), "起版师");
    EXPECT_EQ(sent->valueOr("PostCity"), "南山区");
    // The window is sent as a number of days: "近一月" becomes "30".
    EXPECT_EQ(sent->valueOr("RecentlyTime"), "30");
    EXPECT_EQ(sent->valueOr("JobType"), "兼职");
    EXPECT_FALSE(entry->searTextField()->isFirstResponder());
}

TEST_F(KQSearchResumeControllerTest, ClearingEmptiesTheListAndTheFileAndAnUnreadableFileShowsNone) {
    KQSearchPositonModel stored;
    // Only the keyword is set. A record with its other criteria missing still has to be listed.
    stored.keyWord = "抛光工";
    KQSearchHistory::add(stored, KQSearchHistory::resumeHistoryPath());
    auto entry = openEntry();
    ASSERT_EQ(historyRows(*entry).size(), 1u);
    // The keyword is edited as the form opens and the keyboard covers the button: a tap on the
    // form's background puts it away first.
    ASSERT_TRUE(driver.tapAt(entry->headerView()->convertPointToView({100, 69}, nullptr)));
    ASSERT_EQ(top(), entry);
    ASSERT_TRUE(tap("footBtn"));
    EXPECT_TRUE(historyRows(*entry).empty());
    expectFooterListing(*entry, false);
    EXPECT_TRUE(driver.hasText("暂无搜索历史"));
    // The list is empty at once, but the files may take longer to go, so this waits for them and
    // counts any that are still being removed.
    EXPECT_TRUE(waitFor([] { return resumeHistoryFiles() == 0; }));

    struct Case {
        const char* name;
        std::string content;
    };
    // Neither content can be read as a history. Both must show as an empty list with the footer
    // that goes with it, and not as an error.
    for (const Case& c : {Case{"not an archive", "this is not an archive"}, Case{"an empty file", ""}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(base::files::writeAtomically(KQSearchHistory::resumeHistoryPath(), c.content));
        // Opening the time chooser and coming back makes the entry appear again, which is when it
        // has to cope with the file just written.
        ASSERT_TRUE(tap("publicTimeRow"));
        driver.settle();
        back();
        EXPECT_TRUE(historyRows(*entry).empty());
        expectFooterListing(*entry, false);
    }
}

// A visitor may search, and only the collected resumes need an account. The same button is pressed
// for both accounts, so the account is all that differs.
TEST_F(KQSearchResumeControllerTest, AVisitorSearchesButCollectedResumesAskForALogin) {
    KQAccount visitor = KQAccount::corporationVisitorAccount();
    visitor.setVisitor(true);
    // Replaces the company account that SetUp signed in, before the entry is opened.
    KQAccountTool::saveAccount(visitor);
    auto entry = openEntry();
    ASSERT_EQ(top(), entry);
    EXPECT_NE(search(), nullptr);
    back();
    ASSERT_EQ(top(), entry);
    entry->navigationItem().rightBarButtonItem()->press();
    driver.settle();
    // Compared by class name, so the test does not need the login screen's header.
    EXPECT_EQ(driver.navigationController()->topViewController()->className(), "KQLoginViewController");

    // Signed in, "收藏" opens the collected resumes.
    signIn(kCompanyId, "1");
    // Opens a new entry on a new root, which leaves the login screen behind.
    auto signedIn = openEntry();
    signedIn->navigationItem().rightBarButtonItem()->press();
    driver.settle();
    EXPECT_NE(std::dynamic_pointer_cast<KQCollectResumeController>(top()), nullptr);
}

}  // namespace
