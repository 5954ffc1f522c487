/*
 * Exercises the search tab for both account roles: a person's tab lists position searches and
 * polls for new positions, while a company's lists resume searches and does not poll. Backend
 * requests are recorded and counted, time moves when a test advances the clock, and the screens
 * the tab opens are recorded in OpenedScene. The role has to be signed in before the tab is built,
 * since texts, history and polling follow from it. Tests of the screen show the tab and wait for
 * its classes; several poll tests only load its view, because showing it counts as a visit, which
 * clears the count and stores the time.
 */
#include "Classes/Jobs/KQSearchPositionViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Jobs/KQHotPositionTableViewCell.h"
#include "Classes/Jobs/KQSearchHeadViews.h"
#include "Classes/Jobs/KQSearchHistoryTableViewCell.h"
#include "Classes/Jobs/KQZhaopinClassificationsTableViewCell.h"
#include "Classes/Jobs/KQZhaopinClassificationsViewController.h"
#include "Classes/Jobs/KQZhaopinSearchTextView.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQSearchHistory.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/models/KQUnreadMessagesCount.h"
#include "Classes/Kit/widgets/KQExchangeImageTitleButton.h"
#include "platform/base/Clock.h"
#include "platform/base/Date.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Jobs/SearchScenesTesting.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

using kqx::testing::OpenedScene;
using Tab = KQSearchPositionViewController;

// The action name by which tests count the recorded polls and script the answers to them.
constexpr const char* kPoll = "NewMessageRemind";
// Long enough for an answer on loopback to land; used only where nothing may happen.
constexpr double kNothingHappensLimit = 1;

// Only keyword, area and job type appear in a history row, as in “钻戒” + 深圳 + 全职, so those are the
// parameters and the remaining fields get fixed values.
std::shared_ptr<KQSearchPositonModel> historyEntry(const std::string& keyWord, const std::string& area,
                                                   const std::string& jobType) {
    auto model = std::make_shared<KQSearchPositonModel>();
    model->keyWord = keyWord;
    model->area = area;
    model->publicTime = "不限";
    model->jobType = jobType;
    model->positionNum = 12;
    return model;
}

class KQSearchPositionViewControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    // Storyboards and scenes must be registered before a test instantiates the tab. Nobody is
    // signed in here; each test picks its role first.
    void SetUp() override {
        AccountScreensTest::SetUp();
        Tab::registerStoryboard();
        KQZhaopinClassificationsViewController::registerScene();
        OpenedScene::registerAll(false);
    }

    static void signInAsCompany() { signIn(kCompanyId, "1"); }

    // The tab as the tab bar makes it, on a navigation stack of its own, its classes loaded.
    std::shared_ptr<Tab> showTab() {
        auto tab = std::dynamic_pointer_cast<Tab>(
            ui::Storyboard::storyboardWithName(Tab::kStoryboard)->instantiateInitialViewController());
        EXPECT_NE(tab, nullptr);
        show(tab);
        // The class and history sections do not exist until the classes have arrived, so without
        // this wait a test could take a tab that is still loading for one with no history.
        EXPECT_TRUE(waitFor([&] { return tab->data().has_value(); }));
        driver.settle();
        return tab;
    }

    static std::vector<std::string> historyRows(Tab& tab) {
        std::vector<std::string> rows;
        auto table = tab.tableView();
        // Before the classes arrive the table has fewer sections, and asking for the history
        // section would be out of range. Such a tab counts as having no rows.
        if (table->numberOfSections() <= Tab::kHistorySection) return rows;
        for (int row = 0; row < table->numberOfRowsInSection(Tab::kHistorySection); ++row) {
            auto cell = std::dynamic_pointer_cast<KQSearchHistoryTableViewCell>(
                table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, Tab::kHistorySection)));
            // A missing cell, or one of another type, still adds an entry, so the number of rows
            // stays right.
            rows.push_back(cell ? cell->textLab()->text() : "(no cell)");
        }
        return rows;
    }

    static std::shared_ptr<KQZhaopinClassificationsTableViewCell> classRow(Tab& tab, int row) {
        return kqx::testing::gridRow(*tab.tableView(), Tab::kClassSection, row);
    }

    // The grid buttons of a class row in the order they were laid.
    static std::vector<std::shared_ptr<ui::Button>> gridButtons(KQZhaopinClassificationsTableViewCell& cell) {
        return kqx::testing::gridButtons(*cell.buttonsView());
    }

    // Finds a class by its index in the whole grid. Rows hold four classes, so index 6 is looked
    // for in row 1 and index 19 in row 4. Null when the row has no cell or no button matches.
    std::shared_ptr<ui::Button> classButton(Tab& tab, int index) {
        auto cell = classRow(tab, index / 4);
        if (!cell) return nullptr;
        for (const auto& button : gridButtons(*cell)) {
            // Classes stand on the top line of a row at y 0 and sub-classes below it. The position
            // check keeps a sub-class button from being returned should it carry the same tag.
            if (button->tag() == index && button->frame().origin.y == 0) return button;
        }
        return nullptr;
    }

    // Taken from the table's own layout and not from the cell, so it is the height the table
    // really reserves for the row.
    double rowHeight(Tab& tab, int row) {
        return tab.tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(row, Tab::kClassSection)).height();
    }

    // An unset count reads as "(none)", which keeps it apart from a count of "0".
    static std::string recruitCount() { return KQUnreadMessagesCount::shareInstance().recruitCount().value_or("(none)"); }

    // The last poll's time as it travelled, deciphered.
    std::string lastPollTime() {
        // Later requests overwrite earlier ones, so the value of the newest poll remains. An empty
        // result means that no poll was recorded, and "(absent)" that one came without the time.
        std::string time;
        for (const auto& request : backend->requests())
            if (request.action == kPoll) time = request.valueOr("lastOperateTimeForRecruit", "(absent)");
        return time;
    }
};

TEST_F(KQSearchPositionViewControllerTest, EachRoleGetsItsTextsItsHistoryItsResultsAndItsPoll) {
    // Both history files are filled before either role runs. Each role must then show exactly one
    // row, which proves that it reads its own file and not the other's.
    KQSearchHistory::add(*historyEntry("钻戒", "深圳", "全职"), KQSearchHistory::positionHistoryPath());
    KQSearchHistory::add(*historyEntry("设计师", "不限", "不限"), KQSearchHistory::resumeHistoryPath());
    struct Case {
        const char* role;
        bool person;
        const char* placeholder;
        const char* hotHeader;
        const char* classHeader;
        const char* history;
        const char* resultsStoryboard;
        const char* resultsScene;
        size_t polls;
    } cases[] = {
        {"person", true, "搜索职位", "热门职位", "职位分类", "“钻戒” + 深圳 + 全职", "KQSearchPositionController",
         "KQSearchResultController", 1},
        {"company", false, "搜索简历", "热门人才", "人才分类", "“设计师” + 不限 + 不限", "KQSearchResumeController",
         "KQSearchResumeResultController", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        c.person ? signInAsSeeker() : signInAsCompany();
        OpenedScene::opened().clear();
        // Requests of the earlier role are still in the record, so polls are counted from here and
        // not from zero.
        const size_t pollsBefore = requestCount(kPoll);
        // Built by hand instead of through showTab, because the table is also checked between
        // loading the view and the arrival of the classes.
        auto tab = std::dynamic_pointer_cast<Tab>(
            ui::Storyboard::storyboardWithName(Tab::kStoryboard)->instantiateInitialViewController());
        (void)tab->view();
        // Until the classes arrive only the empty hot section shows.
        EXPECT_EQ(tab->tableView()->numberOfSections(), 1);
        show(tab);
        ASSERT_TRUE(waitFor([&] { return tab->data().has_value(); }));
        driver.settle();
        // Showing the tab is not what starts the polling; this call is. The exact count further
        // down would fail if both sent a poll.
        tab->checkNews();
        EXPECT_EQ(tab->tableView()->numberOfSections(), 3);
        EXPECT_EQ(tab->searchTextView()->searchTextField()->placeholder(), c.placeholder);
        EXPECT_EQ(tab->areaBtn()->currentTitle(), "不限");
        EXPECT_TRUE(driver.hasText(c.hotHeader));
        EXPECT_TRUE(driver.hasText(c.classHeader));
        EXPECT_TRUE(driver.hasText("搜索历史"));
        EXPECT_EQ(historyRows(*tab), std::vector<std::string>{c.history});

        // The hot list grew to show every name.
        auto hot = std::dynamic_pointer_cast<KQHotPositionTableViewCell>(
            tab->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, Tab::kHotSection)));
        ASSERT_NE(hot, nullptr);
        // The first check means that the ten names need more than one line of items. The second
        // ties the height the tab keeps for the row to what the collection really needs, so
        // nothing is cut off.
        EXPECT_GT(tab->collectionViewHeight(), KQHotPositionTableViewCell::kItemHeight);
        EXPECT_EQ(tab->collectionViewHeight(), hot->collectionView()->contentSize().height);
        EXPECT_EQ(hot->collectionView()->numberOfItemsInSection(0), 10);

        // A hot name searches it.
        ASSERT_TRUE(driver.selectItem(hot->collectionView(), 0, 1));
        driver.settle();
        // The record was cleared at the start of the case, so this is the first screen opened and
        // the history search below becomes the second.
        ASSERT_EQ(OpenedScene::opened().size(), 1u);
        OpenedScene::expectNameSearch(0, c.resultsStoryboard, c.resultsScene, "珠宝销售");
        driver.tapBack();
        driver.settle();

        // A history row hands over the stored search itself.
        ASSERT_TRUE(driver.selectRow(tab->tableView(), Tab::kHistorySection, 0));
        driver.settle();
        ASSERT_EQ(OpenedScene::opened().size(), 2u);
        EXPECT_EQ(OpenedScene::opened()[1].scene, c.resultsScene);
        // Compares pointers: the screen gets the object from the tab's list and not the tab's own
        // search record.
        EXPECT_EQ(OpenedScene::opened()[1].criteria, tab->searchHistoryData().front());
        driver.tapBack();
        driver.settle();

        // A poll that is due has to be waited for. The exact count afterwards holds for both roles
        // and also catches a poll too many.
        if (c.polls) EXPECT_TRUE(waitForRequest(kPoll, pollsBefore + 1));
        EXPECT_EQ(requestCount(kPoll), pollsBefore + c.polls);
        EXPECT_EQ(tab->pollTimer() != nullptr, c.person);
    }
}

TEST_F(KQSearchPositionViewControllerTest, ClearingEmptiesTheListAndDeletesOnlyTheRolesFile) {
    signInAsSeeker();
    KQSearchHistory::add(*historyEntry("钻戒", "深圳", "全职"), KQSearchHistory::positionHistoryPath());
    KQSearchHistory::add(*historyEntry("设计师", "不限", "不限"), KQSearchHistory::resumeHistoryPath());
    auto tab = showTab();
    ASSERT_EQ(historyRows(*tab).size(), 1u);
    ASSERT_TRUE(tap("cleanHistory"));
    driver.settle();
    // The list is empty as soon as the tap has settled, but deleting the file may take longer, so
    // the next check waits.
    EXPECT_TRUE(historyRows(*tab).empty());
    EXPECT_TRUE(waitFor([] { return KQSearchHistory::read(KQSearchHistory::positionHistoryPath()).empty(); }));
    // The resume history has to survive, as only the file of the signed-in role is cleared.
    EXPECT_EQ(KQSearchHistory::read(KQSearchHistory::resumeHistoryPath()).size(), 1u);
}

TEST_F(KQSearchPositionViewControllerTest, ReappearingShowsTheHistoryAddedMeanwhile) {
    signInAsSeeker();
    auto tab = showTab();
    EXPECT_TRUE(historyRows(*tab).empty());
    // Covering the tab and going back makes it appear a second time. The entry is added while it
    // is covered, so it can only show if the history is read again on appearing.
    push(std::make_shared<ui::ViewController>());
    KQSearchHistory::add(*historyEntry("起版师", "广州", "兼职"), KQSearchHistory::positionHistoryPath());
    driver.tapBack();
    driver.settle();
    EXPECT_EQ(historyRows(*tab), std::vector<std::string>{"“起版师” + 广州 + 兼职"});
    (void)driver.snapshot("search-tab-history");
}

// Follows the class grid through its states: hidden, shown with all classes folded, one class
// unfolded, another unfolded in its place, folded again and hidden. At most one class is unfolded
// at a time, and selectedIndex tells which.
TEST_F(KQSearchPositionViewControllerTest, TheGridFoldsUnfoldsAndFillsTheLastSubRow) {
    signInAsSeeker();
    auto tab = showTab();
    const auto& sizes = tab->sizes();
    // For a width of 375 this is 348 / 4 = 87 for each of the four columns.
    EXPECT_DOUBLE_EQ(sizes.bw, (375 - 24 - 3) / 4.0);
    // Folded at start.
    EXPECT_EQ(tab->tableView()->numberOfRowsInSection(Tab::kClassSection), 0);
    ASSERT_TRUE(tap("switchBtn"));
    driver.settle();
    ASSERT_TRUE(tab->isShowClassifications());
    // Five rows of four classes cover the indices 0 to 19, which makes 19, used below, the last
    // button of row 4.
    EXPECT_EQ(tab->tableView()->numberOfRowsInSection(Tab::kClassSection), 5);
    auto first = classRow(*tab, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->pointingView()->isHidden());
    // While folded a row holds only its four class buttons; the sub-class buttons are added when
    // it unfolds.
    EXPECT_EQ(gridButtons(*first).size(), 4u);

    // 珠宝设计 has seven sub-classes: two dark rows, three buttons and one filler in the second.
    ASSERT_TRUE(driver.tap(classButton(*tab, 0)));
    driver.settle();
    EXPECT_EQ(tab->selectedIndex(), 0);
    // Seven sub-classes in lines of four need two lines, so the row grows from 44 to 43 + 2 * 44 =
    // 131.
    EXPECT_DOUBLE_EQ(rowHeight(*tab, 0), 43 + 2 * 44);
    first = classRow(*tab, 0);
    auto buttons = gridButtons(*first);
    // Four classes, then seven sub-classes and one filler that completes the second line of four.
    ASSERT_EQ(buttons.size(), 4u + 8u);
    EXPECT_FALSE(first->pointingView()->isHidden());
    // The buttons come in the order they were laid, so everything from index 4 on belongs to the
    // unfolded class. The filler has no title and gets a marker, which proves that it stands last.
    std::vector<std::string> subTitles;
    for (size_t i = 4; i < buttons.size(); ++i) subTitles.push_back(buttons[i]->currentTitle().value_or("(filler)"));
    EXPECT_EQ(subTitles, (std::vector<std::string>{"珠宝设计师", "首饰设计师", "3D建模师", "手绘设计师", "包装设计师",
                                                   "陈列设计师", "设计助理", "(filler)"}));
    // Index 11 is the filler in the last column, one unit wider than a normal button. Index 10 is
    // the seventh sub-class, on the second line below the classes.
    EXPECT_EQ(buttons[11]->frame().width(), sizes.bw + 1);
    EXPECT_EQ(buttons[10]->frame().origin.y, 1 + 2 * sizes.bh);

    // 其他 has none: its row stays 44 high without a pointer, and the first row folds.
    ASSERT_TRUE(driver.tap(classButton(*tab, 19)));
    driver.settle();
    // Selecting 19 replaces 0, so row 0 loses its sub-class buttons and its extra height without a
    // tap of its own.
    EXPECT_EQ(tab->selectedIndex(), 19);
    EXPECT_DOUBLE_EQ(rowHeight(*tab, 4), 44);
    EXPECT_DOUBLE_EQ(rowHeight(*tab, 0), 44);
    EXPECT_TRUE(classRow(*tab, 4)->pointingView()->isHidden());
    EXPECT_EQ(gridButtons(*classRow(*tab, 0)).size(), 4u);
    // Tapping a class never searches, not even one that has no sub-classes to show.
    EXPECT_TRUE(OpenedScene::opened().empty());

    // Tapping the unfolded class again folds it.
    ASSERT_TRUE(driver.tap(classButton(*tab, 19)));
    driver.settle();
    // The value -1 stands for no class being unfolded.
    EXPECT_EQ(tab->selectedIndex(), -1);

    // A sub-class searches its name.
    ASSERT_TRUE(driver.tap(classButton(*tab, 6)));
    driver.settle();
    // Class 6 lies in row 1, as 6 / 4 is 1. The row is fetched again after the tap, so that its
    // grid includes the sub-class buttons.
    auto sixth = classRow(*tab, 1);
    std::shared_ptr<ui::Button> phone;
    for (const auto& button : gridButtons(*sixth))
        if (button->currentTitle() == "电话销售") phone = button;
    ASSERT_TRUE(driver.tap(phone));
    driver.settle();
    // The taps on classes above opened nothing, so this search is the first entry in the record.
    ASSERT_EQ(OpenedScene::opened().size(), 1u);
    EXPECT_EQ(OpenedScene::opened()[0].criteria->keyWord, "电话销售");
    driver.tapBack();
    driver.settle();

    // The header hides the grid again; the arrow turns with it.
    EXPECT_NE(find("jiantouImg"), nullptr);
    // The button that showed the grid also hides it, and the section then has no rows at all.
    ASSERT_TRUE(tap("switchBtn"));
    driver.settle();
    EXPECT_FALSE(tab->isShowClassifications());
    EXPECT_EQ(tab->tableView()->numberOfRowsInSection(Tab::kClassSection), 0);
}

// All cases run on one tab in sequence, so a choice carries over from one to the next: "全职",
// tapped in the second case, is still selected when the third taps it again.
TEST_F(KQSearchPositionViewControllerTest, TheSearchButtonSearchesTheFieldTheCityAndTheJobTypeWithOneRecord) {
    signInAsSeeker();
    auto tab = showTab();
    auto field = tab->searchTextView()->searchTextField();
    // City is put on the area button as its title and expectedArea is what the search must carry.
    // The two differ only for an empty title, which is searched as "不限".
    struct Case {
        const char* keyword;
        std::string city;
        const char* jobType;  // nullptr: no tap
        const char* expectedArea;
        const char* expectedJobType;
    } cases[] = {
        {"钻戒", "", nullptr, "不限", "不限"},
        {"起版", "深圳", "全职", "深圳", "全职"},
        // Tapping the selected job type again changes nothing.
        {"", "广州", "全职", "广州", "全职"},
        {"店长", "不限", "实习", "不限", "实习"},
    };
    std::shared_ptr<KQSearchPositonModel> first;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        OpenedScene::opened().clear();
        field->setText(c.keyword);
        // The button's title is where the search takes its area from, so setting it stands for a
        // city the user has chosen.
        tab->areaBtn()->setTitle(c.city);
        if (c.jobType) {
            ASSERT_TRUE(driver.tapText(c.jobType));
        }
        ASSERT_TRUE(driver.tap(tab->searchButton()));
        driver.settle();
        ASSERT_EQ(OpenedScene::opened().size(), 1u);
        auto searched = OpenedScene::opened()[0].criteria;
        ASSERT_NE(searched, nullptr);
        EXPECT_EQ(OpenedScene::opened()[0].scene, "KQSearchResultController");
        // An empty field is searched with an empty keyword; no other word is put in its place.
        EXPECT_EQ(searched->keyWord, c.keyword);
        EXPECT_EQ(searched->area, c.expectedArea);
        EXPECT_EQ(searched->publicTime, "不限");
        EXPECT_EQ(searched->jobType, c.expectedJobType);
        // The tab refills one record for each search, so the next case overwrites these values.
        // They have to be checked right after the search they belong to.
        if (!first) first = searched;
        EXPECT_EQ(searched, first);  // the tab's own record, every time
        driver.tapBack();
        driver.settle();
    }
    // After all the taps exactly one button may be selected; a count of 0 or 2 would mean that the
    // buttons are no longer exclusive.
    size_t selected = 0;
    for (const auto& button : tab->jobTypeButtons()) selected += button->isSelected() ? 1 : 0;
    EXPECT_EQ(selected, 1u);
}

// The same two entries lead to different places depending on the account: the role picks the
// storyboard of the form, and it is also passed on to the classifications screen, which chooses
// its placeholder by it.
TEST_F(KQSearchPositionViewControllerTest, TheEntriesOpenTheFormAndTheClassificationsOfTheRole) {
    struct Case {
        bool person;
        const char* formStoryboard;
        const char* formScene;
        const char* classificationsPlaceholder;
    } cases[] = {
        {true, "KQSearchPositionController", "KQSearchPositionController", "请输入要搜索的职位关键字"},
        {false, "KQSearchResumeController", "", "请输入要搜索的简历关键字"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.person ? "person" : "company");
        c.person ? signInAsSeeker() : signInAsCompany();
        // Emptied for each role, so that index 0 is the form opened by this tab and not one left
        // from the previous role.
        OpenedScene::opened().clear();
        auto tab = showTab();
        ASSERT_TRUE(tap("searchFormEntry"));
        driver.settle();
        ASSERT_EQ(OpenedScene::opened().size(), 1u);
        EXPECT_EQ(OpenedScene::opened()[0].storyboard, c.formStoryboard);
        EXPECT_EQ(OpenedScene::opened()[0].scene, c.formScene);
        driver.tapBack();
        driver.settle();
        ASSERT_TRUE(tap("classificationsEntry"));
        driver.settle();
        // The classifications screen is the real controller, so it is taken from the navigation
        // stack and not from the record of opened scenes.
        auto classifications = std::dynamic_pointer_cast<KQZhaopinClassificationsViewController>(
            driver.navigationController()->topViewController());
        ASSERT_NE(classifications, nullptr);
        EXPECT_EQ(classifications->isPerson(), c.person);
        EXPECT_EQ(classifications->searchTF()->placeholder(), c.classificationsPlaceholder);
    }
}

// Showing the tab counts as a visit. For both roles it sets the count to "0", but only a person's
// visit is stored, under that user's own suite.
TEST_F(KQSearchPositionViewControllerTest, APersonsVisitIsStoredInTheUsersSuiteAndClearsTheBadge) {
    for (bool person : {true, false}) {
        SCOPED_TRACE(person ? "person" : "company");
        person ? signInAsSeeker() : signInAsCompany();
        auto suite = base::UserDefaults::suite(person ? kSeekerId : kCompanyId);
        // Removing the key first makes sure that a value found afterwards was written by this
        // visit.
        suite->removeObjectForKey(Tab::kLastOperateTimeKey);
        KQUnreadMessagesCount::shareInstance().setRecruitCount("1");
        // Moving the clock on by an hour tells a time written on showing apart from one taken
        // earlier, for instance at sign-in.
        base::Clock::advance(3600);
        showTab();
        EXPECT_EQ(recruitCount(), "0");
        if (person) {
            EXPECT_EQ(suite->stringForKey(Tab::kLastOperateTimeKey),
                      base::dates::format(base::Date::now(), "yyyy-MM-dd HH:mm:ss"));
        } else {
            EXPECT_FALSE(suite->hasKey(Tab::kLastOperateTimeKey));
        }
    }
}

// The first poll goes out when checkNews is called, the following ones every 120 seconds. Each
// sends the time of the last visit as stored at that moment, so a visit between two ticks changes
// what the next one asks.
TEST_F(KQSearchPositionViewControllerTest, ThePollAsksAtOnceThenEvery120SecondsSinceTheLastVisit) {
    signInAsSeeker();
    auto suite = base::UserDefaults::suite(kSeekerId);
    suite->removeObjectForKey(Tab::kLastOperateTimeKey);
    // Built by the tab bar but not shown yet: a person who never opened the tab.
    auto tab = std::make_shared<Tab>();
    (void)tab->view();
    tab->checkNews();
    ASSERT_TRUE(waitForRequest(kPoll, 1));
    // Nothing is stored for this user, so the poll sends the fixed value for a tab that was never
    // visited.
    EXPECT_EQ(lastPollTime(), Tab::kNeverVisited);
    ASSERT_TRUE(waitFor([] { return recruitCount() == "1"; }));
    // The count is "1", but the badge shows a dot and not the number.
    EXPECT_EQ(KQUnreadMessagesCount::shareInstance().recruitBadgeValue(), ".");

    // Written while the timer is already running; the second poll has to send it, which shows that
    // the time is not remembered from the start.
    suite->setString("2026-03-01 08:00:00", Tab::kLastOperateTimeKey);
    // Tests the edge of the interval: nothing at 119 seconds, and the poll with the one second
    // added below.
    base::Clock::advance(119);
    driver.settle(0);
    EXPECT_FALSE(waitFor([&] { return requestCount(kPoll) > 1; }, kNothingHappensLimit));
    base::Clock::advance(1);
    ASSERT_TRUE(waitForRequest(kPoll, 2));
    EXPECT_EQ(lastPollTime(), "2026-03-01 08:00:00");
    // A third poll shows that the timer repeats and does not stop after its first tick.
    base::Clock::advance(120);
    ASSERT_TRUE(waitForRequest(kPoll, 3));

    // Each tick reads the account of the moment: nothing is asked for a company.
    signIn(kCompanyId, "1");
    // A full interval passes, so the timer is due again, but the account is now a company's and
    // the number of polls must stay at 3.
    base::Clock::advance(120);
    EXPECT_FALSE(waitFor([&] { return requestCount(kPoll) > 3; }, kNothingHappensLimit));
}

// Calls the poll directly, without the timer, under different answers. An accepted answer sets the
// count, with a missing number taken as 0; a refusal or a lost connection leaves the count as it
// was.
TEST_F(KQSearchPositionViewControllerTest, OnlyAnAcceptedPollSetsTheCount) {
    signInAsSeeker();
    auto tab = std::make_shared<Tab>();
    (void)tab->view();
    // The script prepares the backend's answer, before is the count set ahead of the poll, and
    // expected is the count afterwards. Where the two are equal, the poll must change nothing.
    struct Case {
        const char* name;
        std::function<void()> script;
        const char* before;
        const char* expected;
    } cases[] = {
        {"new positions", [] {}, "0", "1"},
        {"none new",
         [&] {
             backend->handle("CommunityContacts", kPoll, [](const sandbox::BackendRequest&) {
                 return sandbox::envelope("1", "", nlohmann::json::array({{{"NewPositionTotalCount", 0}}}));
             });
         },
         "1", "0"},
        {"accepted without the count",
         [&] {
             backend->handle("CommunityContacts", kPoll, [](const sandbox::BackendRequest&) {
                 return sandbox::envelope("1", "", nlohmann::json::array({nlohmann::json::object()}));
             });
         },
         "1", "0"},
        {"refused", [&] { refuse("CommunityContacts", kPoll, "请稍后再试"); }, "1", "1"},
        {"no network", [&] { failToAnswer("CommunityContacts", kPoll); }, "1", "1"},
    };
    // The order matters: the first case has an empty script and relies on the answer the backend
    // gives by default, so it runs before the others replace that answer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.script();
        KQUnreadMessagesCount::shareInstance().setRecruitCount(c.before);
        const size_t before = requestCount(kPoll);
        tab->setupUnreadCount();
        ASSERT_TRUE(waitForRequest(kPoll, before + 1));
        // A change can be waited for. That nothing changes can only be seen by watching for a
        // while, so those cases take the full limit.
        if (std::string(c.expected) != c.before) {
            EXPECT_TRUE(waitFor([&] { return recruitCount() == c.expected; }));
        } else {
            EXPECT_FALSE(waitFor([&] { return recruitCount() != c.expected; }, kNothingHappensLimit));
            // A refused or failed poll leaves the badge's dot.
            EXPECT_EQ(KQUnreadMessagesCount::shareInstance().recruitBadgeValue(), ".");
        }
    }
}

TEST_F(KQSearchPositionViewControllerTest, ACompanyNeverPollsAndGetsTheCountCleared) {
    signInAsCompany();
    // Starts from "1" so that the reset to "0" can be seen.
    KQUnreadMessagesCount::shareInstance().setRecruitCount("1");
    auto tab = std::make_shared<Tab>();
    (void)tab->view();
    tab->checkNews();
    EXPECT_EQ(recruitCount(), "0");
    EXPECT_EQ(tab->pollTimer(), nullptr);
    // Even a direct call must not ask for a company, so the role is checked in the poll itself and
    // not just where the timer is started.
    tab->setupUnreadCount();
    // Covers two intervals of 120 seconds, in case a timer had been started after all.
    base::Clock::advance(240);
    EXPECT_FALSE(waitFor([&] { return requestCount(kPoll) > 0; }, kNothingHappensLimit));
}

// Follows the polling across a sign-out and a new login, with the real tab bar as the window's
// root. The running total of polls is the measure: 2 before the sign-out, still 2 after it, then 3
// and 4 from the new tab bar.
TEST_F(KQSearchPositionViewControllerTest, ASignedOutTabBarPollsNoMore) {
    signInAsSeeker();
    auto tabs = std::make_shared<KQCustormTabBarController>();
    window->setRootViewController(tabs);
    driver.settle();
    ASSERT_TRUE(waitForRequest(kPoll, 1));
    // The search tab is the second one in the tab bar, at index 1.
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers().at(1));
    ASSERT_NE(navigation, nullptr);
    // A weak pointer lets the test see later whether the old tab was released, without keeping it
    // alive itself.
    std::weak_ptr<ui::ViewController> search = navigation->viewControllers().front();
    ASSERT_NE(std::dynamic_pointer_cast<Tab>(search.lock()), nullptr);
    // The navigation controller owns the tab, so holding on to it here would keep the tab alive
    // and make the later check for its release fail.
    navigation.reset();
    base::Clock::advance(120);
    ASSERT_TRUE(waitForRequest(kPoll, 2));
    ASSERT_TRUE(waitFor([] { return recruitCount() == "1"; }));

    // Sign-out forgets the account and puts another root on the window: the old tab bar's
    // ticks find no person to ask for.
    KQAccountTool::removeAccount();
    // Drops the test's own hold on the old tab bar; the window gives up its hold when it gets
    // another root.
    tabs.reset();
    window->setRootViewController(std::make_shared<ui::ViewController>());
    driver.settle();
    // Three intervals pass, enough for a timer that is still running to tick several times.
    base::Clock::advance(360);
    EXPECT_FALSE(waitFor([&] { return requestCount(kPoll) > 2; }, kNothingHappensLimit));

    // The next login builds a new tab bar, which replaces the old one: only the new one polls.
    signInAsSeeker();
    tabs = std::make_shared<KQCustormTabBarController>();
    window->setRootViewController(tabs);
    driver.settle();
    // The third poll is the one the new tab bar sends at once, before the clock has moved.
    ASSERT_TRUE(waitForRequest(kPoll, 3));
    // By now the old search tab must be gone, not merely silent for want of a person's account.
    EXPECT_TRUE(search.expired());
    base::Clock::advance(120);
    // One interval adds exactly one poll. If the old tab were still ticking, it would find a
    // person signed in again and the total would exceed 4.
    ASSERT_TRUE(waitForRequest(kPoll, 4));
    EXPECT_FALSE(waitFor([&] { return requestCount(kPoll) > 4; }, kNothingHappensLimit));
}

}  // namespace
