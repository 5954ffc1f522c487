/*
 * Drives the position search results screen by taps, typing and scrolling against a sandbox
 * backend, and checks the headers it sends, the rows and count it shows, the filters and ticks it
 * keeps and the history it writes. A test opens the screen with a criteria record, waits for the
 * request or its answer, acts, and looks at the newest request. To show that an action searches,
 * it notes the number of searches first and waits for one more. To show that nothing was sent, it
 * lets open transfers finish before it compares the number.
 */
#include "Classes/Jobs/KQSearchResultController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Jobs/KQMoreFilterController.h"
#include "Classes/Jobs/KQPositionAndCompanyDetailsController.h"
#include "Classes/Jobs/KQSalaryRangeController.h"
#include "Classes/Jobs/KQSearchOrderByTableViewController.h"
#include "Classes/Jobs/KQSearchResultCell.h"
#include "Classes/Jobs/KQZhaopinSearchTextView.h"
#include "Classes/Kit/models/KQLocationConverter.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Kit/models/KQSearchHistory.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/models/KQShaixuanModel.h"
#include "Classes/Kit/models/KQShowsSearchResults.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/device/LocationServices.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Jobs/JobsTesting.h"
#include "tests/Classes/Jobs/SearchResultsTesting.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

using Text = std::optional<std::string>;
constexpr const char* kSearch = "SearchJobOffersMore";

// A scripted answer of `items` positions (ids "p<first>"...) and the count of all pages.
nlohmann::json resultsPage(int items, int count, int first = 1, const std::string& company = "561207") {
    nlohmann::json list = nlohmann::json::array();
    // The ids run on from `first`, so pages can be joined without repeats: resultsPage(20, 60, 21)
    // holds p21 to p40 and still reports a Count of 60.
    for (int i = first; i < first + items; ++i) {
        list.push_back({{"ID", "p" + std::to_string(i)},
                        {"PostName", "职位" + std::to_string(i)},
                        {"FromCompanyId", company},
                        {"CompanyName", "公司"},
                        {"CreateDateTime", "2026-12-01"}});
    }
    // Without items the answer is a refusal with status "0" and a message, but it carries Count
    // and timeFlag like a full page.
    auto answer = items ? sandbox::envelope("1", "", list) : sandbox::envelope("0", "没有数据");
    answer["Count"] = count;
    answer["timeFlag"] = "2026-12-14 10:00:00";
    return answer;
}

// Converts in two steps, WGS to GCJ and GCJ to BD-09, as the Baidu conversion starts from GCJ. The
// result is text because it is compared with a header character by character: "%lf" writes six
// decimals, so 22.5 would read "22.500000".
std::string bd09(device::Coordinate2D wgs, bool latitude) {
    const auto bd =
        KQLocationConverter::transformFromGCJToBaidu(KQLocationConverter::transformFromWGSToGCJ(wgs));
    char text[64];
    std::snprintf(text, sizeof text, "%lf", latitude ? bd.latitude : bd.longitude);
    return text;
}

class KQSearchResultControllerTest : public kqx::testing::SearchResultsTest<KQSearchResultController> {
  protected:
    // Hands the shared fixture what differs between result screens: the action to watch, the
    // history file and a page maker. The lambda is needed because resultsPage takes a fourth
    // argument, whose default a function pointer would not carry.
    KQSearchResultControllerTest()
        : SearchResultsTest(
              kSearch, &KQSearchHistory::positionHistoryPath,
              [](int items, int count, int first) { return resultsPage(items, count, first); }) {}

    // Scenes, sign-in and location are in place before a test opens its screen. A test that needs
    // another state, such as a denied location, sets it before its own open().
    void SetUp() override {
        AccountScreensTest::SetUp();
        KQSearchResultController::registerScene();
        KQSearchOrderByTableViewController::registerScene();
        KQSalaryRangeController::registerScene();
        KQMoreFilterController::registerScene();
        signInAsSeeker();
        device::LocationServices::setStatus(device::AuthorizationStatus::AuthorizedWhenInUse);
        device::LocationServices::setFix(kDeviceFix.latitude, kDeviceFix.longitude);
    }

    // Answers a test held back are let go first, so a test that stopped halfway does not leave
    // them held while the rest is taken down.
    void TearDown() override {
        backend->releaseHeld();
        AccountScreensTest::TearDown();
    }

    // Every answer on its way has been handed to the screens.
    void allAnswersLanded() {
        // Waits until no transfer is open, then settles so that what the answers triggered on the
        // screen has run too. Release held answers before calling this. ASSERT_TRUE only leaves
        // this helper: on a timeout the test is marked as failed but the caller carries on.
        ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));
        driver.settle();
    }

    bool tick(const std::shared_ptr<KQSearchResultController>& screen, int row) {
        auto table = screen->tableView();
        // A row outside the visible part may have no cell to tap, so it is scrolled to the middle
        // first. The result is false when there is no cell or the tap does not land. Ticking the
        // same row a second time unticks it.
        table->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle, false);
        driver.settle();
        auto cell = std::dynamic_pointer_cast<KQSearchResultCell>(table->cellForRowAtIndexPath({0, row}));
        return cell && driver.tap(cell->selectedBtn());
    }
};

TEST_F(KQSearchResultControllerTest, AFreshScreenAsksPageOneThenLoadMoreAsksPagesTwoAndThree) {
    auto screen = open(criteria("全部"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitForRequest(kSearch));
    // Raised when the first page is sent.
    EXPECT_EQ(screen->loadMorePage(), 2);
    ASSERT_TRUE(waitForAnswer(screen));
    auto sent = searches();
    // Exactly one search for a fresh screen. Its PageIndex is "1" although the counter already
    // stands at 2, because the counter names the page to ask for next.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(header(sent[0], "PageIndex"), "1");
    EXPECT_EQ(header(sent[0], "OperateType"), "more");
    EXPECT_EQ(header(sent[0], "CreateDateTime"), "");
    EXPECT_EQ(header(sent[0], "PageSize"), "20");
    ASSERT_EQ(screen->dataArr().size(), 20u);
    EXPECT_FALSE(screen->creatDateTime().empty());
    // The open positions: a closed one is offered to nobody.
    EXPECT_EQ(countText(screen), "共" + std::to_string(demoOpenPositionCount()) + "个职位");

    for (const char* expected : {"2", "3"}) {
        SCOPED_TRACE(expected);
        // The flag of the latest accepted answer (each page's answer brings its own).
        const std::string flag = screen->creatDateTime();
        // Both the flag and the length are read before loading more, since the answer changes
        // them. The wait is for exactly 20 more rows, so the list goes 20, 40, 60.
        const size_t listed = screen->dataArr().size();
        ASSERT_TRUE(loadMore(screen));
        ASSERT_TRUE(waitFor([&] { return screen->dataArr().size() == listed + 20; }));
        const auto request = searches().back();
        EXPECT_EQ(header(request, "PageIndex"), expected);
        EXPECT_EQ(header(request, "OperateType"), "more");
        EXPECT_EQ(header(request, "CreateDateTime"), flag);
    }
    // The pages follow one another without a gap or a repeat.
    std::vector<std::string> ids;
    for (const auto& item : screen->dataArr()) ids.push_back(item->ID.value_or(""));
    // Sorting brings equal ids together, and std::unique then returns the end only if no two
    // neighbours are equal. Items without an id count as "", so two of those would fail as well.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
}

TEST_F(KQSearchResultControllerTest, CriteriaBecomeTheRequestHeaders) {
    // Words that mean no restriction, 全部 for the keyword and 不限 elsewhere, are sent as empty
    // headers. A period becomes a number of days, 近两周 for example 15, and an absent period is sent
    // as 60, the same as 近两月. An area with a province is cut to its city, so "广东-深圳" is sent as
    // 深圳.
    struct Case {
        Text keyWord, area, publicTime, jobType;
        // Holds just the headers a case is about; those left out are not checked.
        std::map<std::string, std::string> expected;
    } cases[] = {
        {"全部",
         "不限",
         "不限",
         "不限",
         {{"PostName", ""}, {"PostCity", ""}, {"RecentlyTime", ""}, {"JobType", ""}}},
        {"珠宝",
         "",
         "近三天",
         "全职",
         {{"PostName", "珠宝"}, {"PostCity", ""}, {"RecentlyTime", "3"}, {"JobType", "全职"}}},
        {"珠宝", "广东-深圳", "近一周", "", {{"PostCity", "深圳"}, {"RecentlyTime", "7"}, {"JobType", ""}}},
        {"珠宝",
         "深圳",
         "近两周",
         "兼职",
         {{"PostCity", "深圳"}, {"RecentlyTime", "15"}, {"JobType", "兼职"}}},
        {"珠宝", "不限", "近一月", "不限", {{"RecentlyTime", "30"}}},
        {"珠宝", "不限", "近两月", "不限", {{"RecentlyTime", "60"}}},
        {"珠宝", "不限", std::nullopt, "不限", {{"RecentlyTime", "60"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.publicTime.value_or("(absent)"));
        // Empties the record of requests, so that front() below is the first search of this case's
        // screen and not one of an earlier case.
        backend->clearRequests();
        auto screen = open(criteria(c.keyWord, c.area, c.publicTime, c.jobType));
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(waitForRequest(kSearch));
        const auto request = searches().front();
        for (const auto& [name, value] : c.expected) EXPECT_EQ(header(request, name), value) << name;
        // The filters start with every pay kind at any amount, the order and place unset.
        EXPECT_EQ(header(request, "MonPayroll"), "0");
        EXPECT_EQ(header(request, "DayPayroll"), "0");
        EXPECT_EQ(header(request, "HourPayroll"), "0");
        // An empty value means the header was sent with nothing in it. A header that was not sent
        // reads "(absent)", as the SearchType check of the nearby switch shows.
        for (const char* name : {"ExperienceYear", "AcademicRequirements", "CompanySize", "CompanyType"})
            EXPECT_EQ(header(request, name), "") << name;
        // Lets this case's answer arrive before the next case clears the requests and opens
        // another screen.
        ASSERT_TRUE(waitForAnswer(screen));
    }
}

TEST_F(KQSearchResultControllerTest, FiltersWrittenFromAboveAreSentOnReturnAsTheyAreStored) {
    auto screen = openAnswered(criteria("全部"));
    ASSERT_NE(screen, nullptr);
    // Both 不限 and an empty text are sent as an empty header, and other texts go out unchanged. The
    // pay values are passed on as stored, be it a range like "3000-8000", "0" or "-1".
    struct Case {
        const char* name;
        Text experience, education, guiMo, xingZhi, workType, mon, day, hour;
        std::map<std::string, std::string> expected;
    } cases[] = {
        {"any",
         "不限",
         "不限",
         "不限",
         "不限",
         "不限",
         "0",
         "0",
         "0",
         {{"ExperienceYear", ""},
          {"AcademicRequirements", ""},
          {"CompanySize", ""},
          {"CompanyType", ""},
          {"JobType", ""}}},
        {"empty",
         "",
         "",
         "",
         "",
         "",
         "-1",
         "-1",
         "0",
         {{"ExperienceYear", ""},
          {"AcademicRequirements", ""},
          {"CompanySize", ""},
          {"CompanyType", ""},
          {"JobType", ""},
          {"MonPayroll", "-1"},
          {"DayPayroll", "-1"},
          {"HourPayroll", "0"}}},
        {"chosen",
         "1年",
         "大专",
         "101-500人",
         "民营企业",
         "全职",
         "3000-8000",
         "80-150",
         "-1",
         {{"ExperienceYear", "1年"},
          {"AcademicRequirements", "大专"},
          {"CompanySize", "101-500人"},
          {"CompanyType", "民营企业"},
          {"JobType", "全职"},
          {"MonPayroll", "3000-8000"},
          {"DayPayroll", "80-150"},
          {"HourPayroll", "-1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A chooser above writes into the filters and asks for a new search.
        auto above = std::make_shared<ui::ViewController>();
        push(above);
        // A reference to the screen's own filters, not a copy: what is written here is what the
        // screen sends when it comes back into view.
        auto& filters = *screen->model();
        filters.experience = c.experience;
        filters.education = c.education;
        filters.guiMo = c.guiMo;
        filters.xingZhi = c.xingZhi;
        filters.workType = c.workType;
        filters.MonPayroll = c.mon;
        filters.DayPayroll = c.day;
        filters.HourPayroll = c.hour;
        // The flag is what makes the return search again. It has to be set before going back, and
        // the screen takes it down itself, so one change leads to one search.
        screen->setIsNeedRefresh(true);
        // Counted before going back, because the return itself sends the request.
        const size_t before = searches().size();
        ASSERT_TRUE(driver.tapBack());
        ASSERT_TRUE(waitForRequest(kSearch, before + 1));
        EXPECT_FALSE(screen->isNeedRefresh());
        const auto request = searches().back();
        EXPECT_EQ(header(request, "PageIndex"), "1");
        for (const auto& [name, value] : c.expected) EXPECT_EQ(header(request, name), value) << name;
        ASSERT_TRUE(waitForAnswer(screen));
    }
    // Without the flag, coming back searches nothing.
    push(std::make_shared<ui::ViewController>());
    // The opposite case: the flag is down after the last search, so the return must leave the
    // count alone. Settling first gives an unwanted search the chance to start before the open
    // transfers are waited for.
    const size_t before = searches().size();
    ASSERT_TRUE(driver.tapBack());
    driver.settle();
    allAnswersLanded();
    EXPECT_EQ(searches().size(), before);
}

TEST_F(KQSearchResultControllerTest, FooterShowsNoMoreDataOnceTheListHoldsTheCount) {
    // The steps are in the shared fixture and work with the action, history path and page maker
    // given in the constructor. A change there affects every screen tested through it.
    expectTheFooterEndsAtTheCount();
}

TEST_F(KQSearchResultControllerTest, ANewSearchAfterTheLastPageCanPageAgain) {
    scriptPages([](const sandbox::BackendRequest& request) {
        // Ten rows with a count of ten end the list on its first page. Other keywords get 60
        // positions in pages of 20, so page 2 starts at (2 - 1) * 20 + 1 = 21.
        if (request.valueOr("PostName") == "保安") return resultsPage(10, 10);
        const int index = std::stoi(request.valueOr("PageIndex", "1"));
        return resultsPage(20, 60, (index - 1) * 20 + 1);
    });
    auto screen = openAnswered(criteria("保安"));
    ASSERT_NE(screen, nullptr);
    auto footer = screen->tableView()->refreshFooter();
    ASSERT_EQ(footer->state(), ui::RefreshState::NoMoreData);
    searchFor(screen, "珠宝");
    ASSERT_TRUE(waitForAnswer(screen));
    // The footer has to leave its end state once the new first page is in, as 20 of 60 rows are
    // listed. Otherwise the next load would not start and the list would stay at 20 instead of
    // reaching 40.
    EXPECT_EQ(footer->state(), ui::RefreshState::Idle);
    ASSERT_TRUE(loadMore(screen));
    ASSERT_TRUE(waitFor([&] { return screen->dataArr().size() == 40; }));
    EXPECT_EQ(header(searches().back(), "PageIndex"), "2");
}

TEST_F(KQSearchResultControllerTest, ARefusedFirstPageSaysWhyByCountAndStillGoesIntoTheHistory) {
    // The text is passed in because it names what this screen looks for, while the steps are
    // shared.
    expectARefusedFirstPageSaysWhyByCount("没有找到此类工作哦");
}

TEST_F(KQSearchResultControllerTest, ARefusedNextPageSaysThereIsNoMore) {
    expectARefusedNextPageSaysThereIsNoMore();
}

TEST_F(KQSearchResultControllerTest, ATransportFailureLaysThePlaceholderAndTheNextGoodPageTakesItAway) {
    expectAnOfflineFirstPageKeepsPageTwoForAfterARetry();
}

TEST_F(KQSearchResultControllerTest, TheSameSearchTwiceLeavesOneHistoryEntryFirstWithTheNewerCount) {
    // Gives every answer its own count: 3 for the first 戒指, 4 for 项链 and 5 for the second 戒指. The
    // counts in the history thereby tell which search wrote an entry.
    int answers = 0;
    scriptPages([&answers](const sandbox::BackendRequest&) { return resultsPage(3, 3 + answers++); });
    auto model = criteria("戒指", "广东-深圳", "近一周", "全职");
    auto screen = openAnswered(model);
    ASSERT_NE(screen, nullptr);
    // The area is cut to its city on the opener's own record, and so stored.
    EXPECT_EQ(model->area, "深圳");
    for (const char* keyword : {"项链", "戒指"}) {
        searchFor(screen, keyword);
        ASSERT_TRUE(waitForAnswer(screen));
    }
    const auto history = KQSearchHistory::read(KQSearchHistory::positionHistoryPath());
    // Three searches leave two entries. The repeated 戒指 has replaced its older entry, moved to the
    // front and taken the count 5 in place of 3.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].keyWord, "戒指");
    EXPECT_EQ(history[0].area, "深圳");
    EXPECT_EQ(history[0].positionNum, 5);
    EXPECT_EQ(history[1].keyWord, "项链");
    EXPECT_EQ(history[1].positionNum, 4);
}

TEST_F(KQSearchResultControllerTest, AnAnswerToAnEarlierSearchNeverLandsInTheNewerOne) {
    // The first page of "杂工" is held back until the newer search "保安" has been answered.
    backend->holdAnswers([](const sandbox::BackendRequest& request) {
        return request.action == kSearch && request.valueOr("PostName") == "杂工";
    });
    auto screen = open(criteria("杂工"));
    ASSERT_NE(screen, nullptr);
    // Waits until the first search is really held at the backend. If the second were sent before
    // that, the test would not prove that the older answer comes in last.
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    searchFor(screen, "保安");
    ASSERT_TRUE(waitForAnswer(screen));
    const size_t guards = screen->dataArr().size();
    // With an empty list the name check further down would have nothing to look at and pass.
    ASSERT_GT(guards, 0u);

    backend->releaseHeld();
    allAnswersLanded();
    // The late answer may change nothing: not the rows, the count text, the number in the search
    // record or the history. The count text covers all matches but the list only its first page,
    // so comparing both with `guards` requires that all matches of the demo data fit on one page.
    ASSERT_EQ(screen->dataArr().size(), guards);
    // "保安", or "罗湖区保安" where a company seeks guards in more than one place.
    for (const auto& item : screen->dataArr())
        EXPECT_NE(item->PostName.value_or("").find("保安"), std::string::npos) << item->PostName.value_or("");
    EXPECT_EQ(countText(screen), "共" + std::to_string(guards) + "个职位");
    EXPECT_EQ(screen->searchModel()->positionNum, static_cast<int32_t>(guards));
    const auto history = KQSearchHistory::read(KQSearchHistory::positionHistoryPath());
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].keyWord, "保安");
}

TEST_F(KQSearchResultControllerTest, AKeywordFromTheFieldSearchesAfreshAndStaysInTheField) {
    auto screen = openAnswered(criteria("全部"));
    ASSERT_NE(screen, nullptr);
    auto field = screen->searchTextView();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(screen->navigationItem().titleView, field);
    EXPECT_EQ(field->searchTextField()->text(), "全部");
    ASSERT_TRUE(driver.tap(field->searchTextField()));
    // The field still holds 全部, so it is emptied before typing. The line break at the end of the
    // typed text is the return key, which starts the search.
    driver.clearText();
    driver.typeText("保安\n");
    driver.settle();
    ASSERT_TRUE(waitForAnswer(screen));
    EXPECT_EQ(screen->searchModel()->keyWord, "保安");
    EXPECT_EQ(header(searches().back(), "PostName"), "保安");
    EXPECT_EQ(header(searches().back(), "PageIndex"), "1");
    EXPECT_EQ(field->searchTextField()->text(), "保安");
    // The new search starts from page one again and then moves on to 2. A load-more counter
    // carried over from the first search would stand at 3 by now.
    EXPECT_EQ(screen->loadNewPage(), 2);
    EXPECT_EQ(screen->loadMorePage(), 2);
}

TEST_F(KQSearchResultControllerTest, ATappedRowOpensItsPositionDetails) {
    auto screen = openAnswered(criteria("保安"));
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(screen->dataArr().empty());
    ASSERT_TRUE(driver.selectRow(screen->tableView(), 0, 0));
    driver.settle();
    // The cast gives null if the tap opened no screen or another one, and the check below then
    // ends the test before the pointer is used.
    auto details = std::dynamic_pointer_cast<KQPositionAndCompanyDetailsController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->PositionManagementId(), screen->dataArr()[0]->ID);
    EXPECT_EQ(details->IsAdd(), "1");
}

// --- Filter bar

TEST_F(KQSearchResultControllerTest, ATabOpensItsPanelAndItsOwnTapClosesItWithoutReloading) {
    auto screen = openAnswered(criteria("全部"));
    ASSERT_NE(screen, nullptr);
    auto nav = driver.navigationController();
    // Pairs each tab with its panel and its arrow image. `footer` tells whether the bar with the
    // reset and OK buttons appears: the order panel goes without it, as picking a row there is
    // already the choice.
    struct Case {
        const char* tab;
        std::shared_ptr<ui::ViewController> panel;
        std::shared_ptr<ui::ImageView> image;
        bool footer;
    } cases[] = {
        {"orderBy", screen->searchOrderByController(), screen->orderbyImg(), false},
        {"SalaryRange", screen->salaryRangeController(), screen->xinzhiImg(), true},
        {"MoreScreening", screen->moreFilterController(), screen->gengduoImg(), true},
    };
    const size_t before = searches().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        ASSERT_NE(c.panel, nullptr);
        ASSERT_TRUE(tap(c.tab));
        EXPECT_FALSE(c.panel->view()->isHidden());
        // One panel at a time is open, so opening this one must leave the others hidden.
        for (const auto& other : cases)
            if (other.panel != c.panel) EXPECT_TRUE(other.panel->view()->isHidden());
        EXPECT_EQ(screen->footer2View()->isHidden(), !c.footer);
        EXPECT_TRUE(c.image->isHighlighted());
        // The swipe back is off while a panel is open and has to be on again after closing, or the
        // user could no longer leave the screen by swiping.
        EXPECT_FALSE(nav->interactivePopGestureRecognizer()->isEnabled());

        ASSERT_TRUE(tap(c.tab));
        EXPECT_TRUE(c.panel->view()->isHidden());
        EXPECT_TRUE(screen->footer2View()->isHidden());
        EXPECT_FALSE(c.image->isHighlighted());
        EXPECT_TRUE(nav->interactivePopGestureRecognizer()->isEnabled());
    }
    allAnswersLanded();
    // Six taps, two for each tab, and no search: opening and closing alone do not count as a
    // change of filters.
    EXPECT_EQ(searches().size(), before);
}

TEST_F(KQSearchResultControllerTest, OkReloadsFromPageOneEvenWhenNothingChanged) {
    auto screen = openAnswered(criteria("全部", "不限", "不限", "全职"));
    ASSERT_NE(screen, nullptr);
    // Loads a second page first, so that the list and the page counter have moved on. Only then
    // does a request for page 1 with an empty CreateDateTime show that OK starts over.
    ASSERT_TRUE(loadMore(screen));
    ASSERT_TRUE(waitFor([&] { return screen->dataArr().size() > 20; }));
    for (const char* tab : {"SalaryRange", "MoreScreening"}) {
        SCOPED_TRACE(tab);
        const size_t before = searches().size();
        ASSERT_TRUE(tap(tab));
        ASSERT_TRUE(tap("okSelection"));
        ASSERT_TRUE(waitForRequest(kSearch, before + 1));
        const auto request = searches().back();
        EXPECT_EQ(header(request, "PageIndex"), "1");
        EXPECT_EQ(header(request, "OperateType"), "more");
        EXPECT_EQ(header(request, "CreateDateTime"), "");
        // Both panels had the filters from the start, so the job type survives an OK.
        EXPECT_EQ(header(request, "JobType"), "全职");
        EXPECT_EQ(header(request, "MonPayroll"), "0");
        EXPECT_TRUE(screen->footer2View()->isHidden());
        EXPECT_TRUE(screen->salaryRangeController()->view()->isHidden());
        EXPECT_TRUE(screen->moreFilterController()->view()->isHidden());
        ASSERT_TRUE(waitForAnswer(screen));
        // Twenty rows, not more: the answer has replaced the longer list and was not added to it.
        EXPECT_EQ(screen->dataArr().size(), 20u);
    }
    // The reset button empties the filters without a new search.
    const size_t before = searches().size();
    ASSERT_TRUE(tap("MoreScreening"));
    ASSERT_TRUE(tap("reSelection"));
    // Accepts both an absent job type and another text; only the old 全职 must be gone.
    EXPECT_FALSE(screen->model()->workType.has_value() && *screen->model()->workType == "全职");
    EXPECT_EQ(screen->model()->MonPayroll, "0");
    allAnswersLanded();
    EXPECT_EQ(searches().size(), before);
}

TEST_F(KQSearchResultControllerTest, NearestFirstNeedsALocationAndSendsItsBd09) {
    // The same choice is made without and with a location. In both cases the order is stored and
    // the label changes, but without a location a message appears, the panel stays open and no
    // search is sent.
    struct Case {
        bool located;
    } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.located);
        if (!c.located)
            device::LocationServices::setStatus(device::AuthorizationStatus::Denied);
        else
            device::LocationServices::setStatus(device::AuthorizationStatus::AuthorizedWhenInUse);
        auto screen = openAnswered(criteria("全部"));
        ASSERT_NE(screen, nullptr);
        // The fix arrives some time after the screen opens, so the test waits for it; choosing
        // earlier would run into the case without a location.
        if (c.located) ASSERT_TRUE(waitFor([&] { return screen->location().has_value(); }));
        ASSERT_TRUE(tap("orderBy"));
        auto sort = screen->searchOrderByController();
        // The order list may fill later than the panel opens. Row 1, the nearest first, can be
        // picked once two rows are there.
        ASSERT_TRUE(waitFor([&] { return sort->tableView()->numberOfRowsInSection(0) >= 2; }));
        const size_t before = searches().size();
        ASSERT_TRUE(driver.selectRow(sort->tableView(), 0, 1));
        EXPECT_EQ(screen->searchModel()->SearchType, "2");
        EXPECT_EQ(screen->orderbyLabel()->text(), "距离最近");
        if (!c.located) {
            EXPECT_TRUE(waitForHud(KQSearchResultController::kNoLocationText));
            EXPECT_FALSE(sort->view()->isHidden());
            EXPECT_EQ(screen->searchModel()->Latitude, "");
            allAnswersLanded();
            EXPECT_EQ(searches().size(), before);
            // What follows expects a request, which this case must not send.
            continue;
        }
        ASSERT_TRUE(waitForRequest(kSearch, before + 1));
        const auto request = searches().back();
        EXPECT_EQ(header(request, "SearchType"), "2");
        EXPECT_EQ(header(request, "Latitude"), bd09(kDeviceFix, true));
        EXPECT_EQ(header(request, "Longitude"), bd09(kDeviceFix, false));
        EXPECT_TRUE(sort->view()->isHidden());
        ASSERT_TRUE(waitForAnswer(screen));
        ASSERT_FALSE(screen->dataArr().empty());
        // Rows carry a distance once the search was sent with a position.
        EXPECT_TRUE(screen->dataArr()[0]->distance.has_value());
    }
}

TEST_F(KQSearchResultControllerTest, TheNearbySwitchSendsTheBd09OfTheFixAndTakesItBack) {
    auto screen = openAnswered(criteria("全部"));
    ASSERT_NE(screen, nullptr);
    // Without this wait the tap could come before the fix and be turned down like a tap without a
    // location.
    ASSERT_TRUE(waitFor([&] { return screen->location().has_value(); }));
    auto nearby = screen->nearbyBtn();
    size_t before = searches().size();
    ASSERT_TRUE(tap("nearbyBtn"));
    ASSERT_TRUE(waitForRequest(kSearch, before + 1));
    EXPECT_TRUE(nearby->isSelected());
    EXPECT_EQ(header(searches().back(), "Latitude"), bd09(kDeviceFix, true));
    EXPECT_EQ(header(searches().back(), "Longitude"), bd09(kDeviceFix, false));
    // The switch leaves the order alone.
    EXPECT_EQ(header(searches().back(), "SearchType"), "(absent)");
    ASSERT_TRUE(waitForAnswer(screen));

    // Counted again, since switching on has added a search. Switching off sends one more, with
    // both coordinates empty.
    before = searches().size();
    ASSERT_TRUE(tap("nearbyBtn"));
    ASSERT_TRUE(waitForRequest(kSearch, before + 1));
    EXPECT_FALSE(nearby->isSelected());
    EXPECT_EQ(header(searches().back(), "Latitude"), "");
    EXPECT_EQ(header(searches().back(), "Longitude"), "");
    ASSERT_TRUE(waitForAnswer(screen));
}

TEST_F(KQSearchResultControllerTest, TheNearbySwitchWithoutALocationChangesNothing) {
    // Has to come before the screen opens, as SetUp has allowed the location and a screen opened
    // then could already hold a fix.
    device::LocationServices::setStatus(device::AuthorizationStatus::Denied);
    auto screen = openAnswered(criteria("全部"));
    ASSERT_NE(screen, nullptr);
    const size_t before = searches().size();
    ASSERT_TRUE(tap("nearbyBtn"));
    EXPECT_TRUE(waitForHud(KQSearchResultController::kNoLocationText));
    EXPECT_FALSE(screen->nearbyBtn()->isSelected());
    allAnswersLanded();
    EXPECT_EQ(searches().size(), before);
}

// --- Ticks

class KQSearchResultTicksTest : public KQSearchResultControllerTest {
  protected:
    void SetUp() override {
        KQSearchResultControllerTest::SetUp();
        // p1 and p2 of one company, p3 of another.
        scriptPages([](const sandbox::BackendRequest&) {
            auto answer = resultsPage(2, 3);
            // The third row names its company under ToCompanyId, while resultsPage uses
            // FromCompanyId, so the ticks have to work with either field. With this row the list
            // also matches the Count of 3.
            answer["userInfo"].push_back({{"ID", "p3"}, {"PostName", "职位3"}, {"ToCompanyId", "563418"}});
            return answer;
        });
    }
};

TEST_F(KQSearchResultTicksTest, TwoOfOneCompanyWithOneUntickedSendThatCompanyOnce) {
    auto screen = openAnswered(criteria("全部"));
    ASSERT_NE(screen, nullptr);
    backend->handle("MemberContacts", "AddReceiveCV",
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("1", "申请成功"); });
    // Ticks p1, p2 and p3, then unticks p1. The company list has one entry for each tick, so it
    // goes from 561207, 561207, 563418 to 561207, 563418: the untick may take out just one of the
    // two equal entries, because p2 still needs the other.
    for (int row : {0, 1, 2, 0}) ASSERT_TRUE(tick(screen, row));
    EXPECT_EQ(screen->seletedArr(), (std::vector<std::string>{"p2", "p3"}));
    EXPECT_EQ(screen->seletedCompanyArr(), (std::vector<std::string>{"561207", "563418"}));
    ASSERT_TRUE(tap("shenqing"));
    ASSERT_TRUE(waitForRequest("AddReceiveCV"));
    const auto request = backend->lastRequest("AddReceiveCV");
    EXPECT_EQ(header(*request, "ToCompanyId"), "561207,563418");
    EXPECT_EQ(header(*request, "PositionManagementId"), "p2,p3");
    EXPECT_TRUE(waitForHud("申请成功"));
    // After a successful answer the lists are emptied and the marks on the records are removed as
    // well, so the rows no longer show as ticked.
    EXPECT_TRUE(screen->seletedArr().empty());
    for (const auto& item : screen->dataArr()) EXPECT_FALSE(item->IsSelected);
}

TEST_F(KQSearchResultTicksTest, CollectOrApplyByCase) {
    // An answer from the backend, accepted or refused, clears the ticks. Without any answer they
    // stay, so the user can press the button again. A visitor is sent to the login with the tick
    // kept, and a press with nothing ticked just shows a message.
    struct Case {
        const char* name;
        const char* button;
        const char* action;
        int ticks;  // rows ticked first
        bool visitor;
        const char* answer;  // "ok", "refuse" or "fail"
        bool sent;
        const char* hud;  // "" for none
        bool ticksKept;
        bool login;
    } cases[] = {
        {"nothing ticked, collect", "shoucang", "CollectionJobs", 0, false, "ok", false,
         "请选择您要收藏的职位", true, false},
        {"nothing ticked, apply", "shenqing", "AddReceiveCV", 0, false, "ok", false, "请选择您要申请的职位",
         true, false},
        {"visitor", "shoucang", "CollectionJobs", 1, true, "ok", false, "", true, true},
        {"collected", "shoucang", "CollectionJobs", 2, false, "ok", true, "收藏成功", false, false},
        {"refused", "shoucang", "CollectionJobs", 2, false, "refuse", true, "职位已下架", false, false},
        {"no network", "shenqing", "AddReceiveCV", 2, false, "fail", true, KQProgressHUD::kNotNetWorkText,
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.visitor)
            signInAsVisitor();
        else
            signInAsSeeker();
        backend->clearRequests();
        // Made a std::string so that the comparisons below look at the text and not at pointers.
        std::string answer = c.answer;
        if (answer == "ok")
            backend->handle("MemberContacts", c.action,
                            [](const sandbox::BackendRequest&) { return sandbox::envelope("1", ""); });
        if (answer == "refuse") refuse("MemberContacts", c.action, "职位已下架");
        if (answer == "fail") failToAnswer("MemberContacts", c.action);
        auto screen = c.visitor ? open(criteria("全部")) : openAnswered(criteria("全部"));
        ASSERT_NE(screen, nullptr);
        if (c.visitor) ASSERT_TRUE(waitForAnswer(screen));
        for (int row = 0; row < c.ticks; ++row) ASSERT_TRUE(tick(screen, row));
        ASSERT_TRUE(tap(c.button));
        if (c.sent) ASSERT_TRUE(waitForRequest(c.action));
        // The first character is zero for an empty text, so cases without a message skip the wait.
        if (*c.hud) EXPECT_TRUE(waitForHud(c.hud));
        if (c.login) {
            driver.settle();
            EXPECT_EQ(driver.navigationController()->topViewController()->className(),
                      "KQLoginViewController");
        }
        allAnswersLanded();
        if (!c.sent) EXPECT_EQ(requestCount(c.action), 0u);
        EXPECT_EQ(screen->seletedArr().size(), c.ticksKept ? static_cast<size_t>(c.ticks) : 0u);
        // The two lists must stay equally long. In the case without network both ticks, p1 and p2,
        // are of one company, and that company is still listed twice.
        EXPECT_EQ(screen->seletedCompanyArr().size(), screen->seletedArr().size());
    }
}

TEST_F(KQSearchResultTicksTest, WhileTheTicksAreOnTheirWayNeitherButtonSendsThemAgain) {
    auto screen = openAnswered(criteria("全部"));
    ASSERT_NE(screen, nullptr);
    backend->handle("MemberContacts", "CollectionJobs",
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("1", ""); });
    // Holding the answer keeps the request open while the buttons are pressed again. Without it
    // the ticks might already be cleared, and the later taps would send nothing for another
    // reason.
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == "CollectionJobs"; });
    ASSERT_TRUE(tick(screen, 0));
    ASSERT_TRUE(tap("shoucang"));
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    // Both buttons send the same ticks, which the first answer clears.
    ASSERT_TRUE(tap("shoucang"));
    ASSERT_TRUE(tap("shenqing"));
    EXPECT_EQ(screen->seletedArr(), (std::vector<std::string>{"p1"}));
    backend->releaseHeld();
    EXPECT_TRUE(waitForHud("收藏成功"));
    allAnswersLanded();
    // One request in all: the open collect request blocks a second one and also the apply button,
    // because both work on the same ticks.
    EXPECT_EQ(requestCount("CollectionJobs"), 1u);
    EXPECT_EQ(requestCount("AddReceiveCV"), 0u);
    EXPECT_TRUE(screen->seletedArr().empty());
    for (const auto& item : screen->dataArr()) EXPECT_FALSE(item->IsSelected);
}

TEST_F(KQSearchResultTicksTest, ANewSearchClearsTheTicks) {
    auto screen = openAnswered(criteria("全部"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(tick(screen, 0));
    ASSERT_TRUE(tick(screen, 2));
    ASSERT_EQ(screen->seletedArr().size(), 2u);
    searchFor(screen, "保安");
    // Checked before the new answer is waited for: the ticks go when the search starts, not when
    // its rows arrive.
    EXPECT_TRUE(screen->seletedArr().empty());
    EXPECT_TRUE(screen->seletedCompanyArr().empty());
    ASSERT_TRUE(waitForAnswer(screen));
    backend->handle("MemberContacts", "CollectionJobs",
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("1", ""); });
    // The script gives each search the same three rows, so p1 and p3 are in the new list too.
    // Sending p2 alone shows that the two earlier ticks did not come back with them.
    ASSERT_TRUE(tick(screen, 1));
    ASSERT_TRUE(tap("shoucang"));
    ASSERT_TRUE(waitForRequest("CollectionJobs"));
    EXPECT_EQ(header(*backend->lastRequest("CollectionJobs"), "PositionManagementId"), "p2");
}

}  // namespace
