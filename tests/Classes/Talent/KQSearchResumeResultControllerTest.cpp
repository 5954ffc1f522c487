/*
 * Drives the resume search result screen against a scripted backend and checks the headers it
 * sends, what it does with the answers, and how the filter bar, the nearby switch and the history
 * shape the next search. A test usually builds criteria, opens the screen, waits for the first
 * answer, then taps or types and compares the newest request with the screen's state. Requests
 * pile up on the backend, so tests note the count before an action and wait for one more. The
 * clock, location services and geocoder are simulated and shared, which is why cases that change
 * them also set them again.
 */
#include "Classes/Talent/KQSearchResumeResultController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Jobs/KQZhaopinSearchTextView.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/models/KQSearchHistory.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/models/KQShaixuanModel.h"
#include "Classes/Kit/models/KQShowsSearchResults.h"
#include "Classes/Talent/KQEducationFilterController.h"
#include "Classes/Talent/KQResumeDetailsController.h"
#include "Classes/Talent/KQResumeMoreFilterController.h"
#include "Classes/Talent/KQResumeSearchFilters.h"
#include "Classes/Talent/KQSearchResumeController.h"
#include "Classes/Talent/KQWorkExperienceFilterController.h"
#include "platform/base/Clock.h"
#include "platform/device/Geocoder.h"
#include "platform/device/LocationServices.h"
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
#include "tests/Classes/Jobs/SearchResultsTesting.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

using Text = std::optional<std::string>;
// The backend action of a resume search; waits and held answers are matched by this name.
constexpr const char* kResumeSearch = "SearchCVInformation";

// A scripted answer of `items` resumes (user ids "u<first>"...) and the count of all pages.
nlohmann::json resumesPage(int items, int count, int first = 1) {
    // Ids run from `first` to `first + items - 1`, so resumesPage(20, 60, 21) lists u21 to u40 out
    // of 60. Distinct ids let a test tell which page or which search a row came from.
    nlohmann::json list = nlohmann::json::array();
    for (int i = first; i < first + items; ++i)
        list.push_back({{"UserId", "u" + std::to_string(i)},
                        {"RealName", "求职者" + std::to_string(i)},
                        {"PostName", "珠宝设计"}});
    // No items makes a refusal with code "0" and a message, not a success with an empty list. The
    // count is set on either kind, so a refusal can still report a total above zero.
    auto answer = items ? sandbox::envelope("1", "", list) : sandbox::envelope("0", "没有数据");
    answer["Count"] = count;
    // A fixed text, because the paging test expects exactly this value back as the CreateDateTime
    // of page two.
    answer["timeFlag"] = "2026-12-14 10:00:00";
    return answer;
}

// A place of the geocoder's table around the device's fix.
device::GeocoderPlace placeAt(double latitude, double longitude, const std::string& state,
                              const std::string& city, const std::string& district) {
    device::GeocoderPlace place;
    place.placemark.location.coordinate = {latitude, longitude};
    // The screen joins these three texts with dashes into the area it searches. An empty district
    // is left out, and a city that repeats the state is named once: 上海市, 上海市, 黄浦区 gives 上海市-黄浦区.
    place.placemark.addressDictionary.State = state;
    place.placemark.addressDictionary.City = city;
    place.placemark.addressDictionary.SubLocality = district;
    place.radius = 5'000;
    return place;
}

// Binds the shared result screen checks to this screen. The base receives the search action, the
// path of the resume history and the page builder, so helpers such as
// expectTheFooterEndsAtTheCount run on resume data.
class KQSearchResumeResultControllerTest
    : public kqx::testing::SearchResultsTest<KQSearchResumeResultController> {
  protected:
    KQSearchResumeResultControllerTest()
        : SearchResultsTest(
              kResumeSearch, &KQSearchHistory::resumeHistoryPath,
              [](int items, int count, int first) { return resumesPage(items, count, first); }) {}

    // The device's fix and the geocoder's place use the same point, so a lookup of the fix finds
    // that place.
    static constexpr double kFixLatitude = 22.5410, kFixLongitude = 114.0550;

    // Registers the scenes of the search entry, the result screen, the filter panels and the
    // details page before a test opens them. It then signs in a company account and makes locating
    // succeed: permission granted, a fix at hand, and a place known there. Tests about failed
    // locating take away one of these parts.
    void SetUp() override {
        AccountScreensTest::SetUp();
        KQSearchResumeController::registerStoryboard();
        KQSearchResumeResultController::registerScene();
        registerResumeSearchFilterScenes();
        KQResumeDetailsController::registerStoryboard();
        signIn(kCompanyId, "1");
        device::LocationServices::setStatus(device::AuthorizationStatus::AuthorizedWhenInUse);
        device::LocationServices::setFix(kFixLatitude, kFixLongitude);
        device::Geocoder::setPlaces({placeAt(kFixLatitude, kFixLongitude, "广东省", "深圳市", "福田区")});
    }

    void TearDown() override {
        // Answers still held are let go before the base is torn down, so a test that stops between
        // holding and releasing leaves no request waiting.
        backend->releaseHeld();
        AccountScreensTest::TearDown();
    }

    // Waits until the screen has turned the device's fix into an area text. The simulated lookup
    // answers after a delay on the clock, and the moment it starts is not known here, so each poll
    // moves the clock on by a whole delay.
    bool waitForLocatedArea(const std::shared_ptr<KQSearchResumeResultController>& screen) {
        return waitFor([&] {
            base::Clock::advance(device::Geocoder::kLookupDelay);
            return !screen->SerachArea().empty();
        });
    }

    // The position of a header among those the request carried.
    static std::ptrdiff_t positionOf(const sandbox::BackendRequest& request, const std::string& name) {
        // The raw list keeps the order in which the headers were sent. An absent name gives -1,
        // which is below any real position, so a comparison of two positions means something only
        // when both headers are known to be present.
        const auto& sent = request.rawHeaders;
        auto it =
            std::find_if(sent.begin(), sent.end(), [&](const auto& pair) { return pair.first == name; });
        return it == sent.end() ? -1 : it - sent.begin();
    }
};

TEST_F(KQSearchResumeResultControllerTest, OpeningMakesTheHandedCriteriaTheResumeSearchsOwn) {
    struct Case {
        Text area;
        Text jobType;
        Text expectedArea;
    } cases[] = {
        {"广东-深圳-福田区", "全职", "福田区"},
        {"广东-深圳", "兼职", "深圳"},
        {"深圳", "不限", "深圳"},
        {"不限", std::nullopt, "不限"},
        {std::nullopt, "全职", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area.value_or("(absent)"));
        auto model = criteria("珠宝设计", c.area, "不限", c.jobType);
        // A nearby search type is planted in the criteria to show that loading the screen
        // overwrites it with the ordinary "1".
        model->SearchType = "2";
        model->SearchTypeName = "距离最近";

        auto screen = openAnswered(model);
        ASSERT_NE(screen, nullptr);
        // The opener's own object carries the changes, so its next search starts from them.
        EXPECT_EQ(screen->searchModel(), model);
        // Only the part after the last dash is kept: "广东-深圳-福田区" becomes "福田区" and "广东-深圳" becomes
        // "深圳". A text without a dash, "不限" included, stays as it is, and an absent area stays
        // absent.
        EXPECT_EQ(model->area, c.expectedArea);
        EXPECT_EQ(model->SearchType, "1");
        EXPECT_EQ(model->SerachArea, "");
        EXPECT_EQ(model->keyWord, "珠宝设计");
        ASSERT_NE(screen->model(), nullptr);
        // The job type passes into the filter record untranslated, so "不限" is still "不限" there and
        // an absent one stays absent. It becomes empty text only when the request is built.
        EXPECT_EQ(screen->model()->workType, c.jobType);
        EXPECT_EQ(screen->model()->MonPayroll, "0");
        EXPECT_EQ(screen->model()->DayPayroll, "0");
        EXPECT_EQ(screen->model()->HourPayroll, "0");
    }
}

TEST_F(KQSearchResumeResultControllerTest, HandingOverOnlyKeepsTheCriteriaUntilTheScreenLoads) {
    auto model = criteria("珠宝设计", "广东-深圳");
    // This screen is never shown, so its view does not load. Shortening the area, setting the
    // search type and creating the filter record all belong to loading, which is why the criteria
    // are still untouched after setSearchModel.
    KQSearchResumeResultController screen;
    screen.setSearchModel(model);
    EXPECT_EQ(model->area, "广东-深圳");
    EXPECT_FALSE(model->SearchType.has_value());
    EXPECT_EQ(screen.model(), nullptr);
}

TEST_F(KQSearchResumeResultControllerTest, ListsTheMatchingResumesUnderTheFilterBarOpenToVisitors) {
    // Takes the place of the company account that SetUp signed in.
    signInAsVisitor();
    auto screen = openAnswered(criteria("全部"));
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(dynamic_cast<KQAllowGuestAccess*>(screen.get()), nullptr);
    // A visitor gets the list itself, not a notice that resume search will open soon.
    EXPECT_FALSE(driver.hasText("简历搜索即将开放"));
    auto bar = screen->headerView();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->frame().minY(), 0);
    EXPECT_EQ(bar->frame().width(), screen->view()->bounds().width());
    // The bar sits at the top of the view, and the table has to begin at or below its lower edge
    // so that the first row is not covered.
    EXPECT_GE(screen->tableView()->frame().minY(), bar->frame().maxY());
    for (const char* title : {"工作经验", "学历要求", "更多筛选", "附近"})
        EXPECT_TRUE(driver.hasText(title)) << title;
}

TEST_F(KQSearchResumeResultControllerTest, HostsTheKeywordFieldInTheNavigationBar) {
    auto screen = openAnswered(criteria("珠宝设计"));
    ASSERT_NE(screen, nullptr);
    auto field = screen->searchTextView();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(screen->navigationItem().titleView, field);
    // The field refers back to the very screen that hosts it.
    EXPECT_EQ(field->targetVC(), screen);
    EXPECT_EQ(field->bounds().width(), 285);
    EXPECT_EQ(field->bounds().height(), 32);
    auto text = field->searchTextField();
    EXPECT_EQ(text->placeholder(), "搜索简历");
    EXPECT_EQ(text->returnKeyType, ui::ReturnKeyType::Done);
    EXPECT_EQ(text->text(), "珠宝设计");
    // A chosen keyword stays in the field once editing ends.
    ASSERT_TRUE(field->searchKeyWordBlock);
    // Calling the block directly takes the place of picking a keyword. The cancel that follows
    // ends the editing and must not bring the opener's keyword back.
    field->searchKeyWordBlock("起版师");
    field->cancel();
    EXPECT_EQ(text->text(), "起版师");
    // The picked keyword started a search of its own, so its answer is awaited before the test
    // ends.
    ASSERT_TRUE(waitForAnswer(screen));
}

TEST_F(KQSearchResumeResultControllerTest,
       AFirstPageAnswerPutsTheCriteriaWithTheirCountIntoTheResumeHistory) {
    auto model = criteria("珠宝设计", "广东-深圳", "近一周", "全职");
    auto screen = openAnswered(model);
    ASSERT_NE(screen, nullptr);

    // The opening answer has already stored these criteria. Saving them again with 37 has to
    // update that entry, so the history read below still holds a single one, now with the new
    // count.
    screen->saveSearchModle(37);

    EXPECT_EQ(model->positionNum, 37);
    const auto stored = KQSearchHistory::read(KQSearchHistory::resumeHistoryPath());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].keyWord, "珠宝设计");
    // The history gets the shortened area, since the criteria were changed on loading, before the
    // save.
    EXPECT_EQ(stored[0].area, "深圳");
    EXPECT_EQ(stored[0].positionNum, 37);
    EXPECT_EQ(stored[0].SearchType, "1");
    // Job searches have a history at another path, which a resume search must leave alone.
    EXPECT_TRUE(KQSearchHistory::read(KQSearchHistory::positionHistoryPath()).empty());
}

TEST_F(KQSearchResumeResultControllerTest, TheResumeSearchEntryIsTheStoryboardsInitialScene) {
    auto storyboard = ui::Storyboard::storyboardWithName("KQSearchResumeController");
    ASSERT_NE(storyboard, nullptr);
    auto entry = storyboard->instantiateInitialViewController();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->className(), "KQSearchResumeController");
    EXPECT_NE(dynamic_cast<KQAllowGuestAccess*>(entry.get()), nullptr);
    // The entry is pushed over an empty root. Finding it on top afterwards shows that it stayed
    // there after being opened.
    show(std::make_shared<ui::ViewController>());
    push(entry);
    EXPECT_EQ(driver.navigationController()->topViewController(), entry);
}

// --- Headers and paging

TEST_F(KQSearchResumeResultControllerTest, CriteriaAndFiltersBecomeTheRequestHeaders) {
    // The four texts are what an opener hands over, and `expected` holds the headers they turn
    // into. "全部" as keyword and "不限" elsewhere are sent as empty text, and periods become numbers
    // of days: 近三天 is 3, 近一周 is 7, 近两周 is 15. An absent period is sent as 60, the same as 近两月, and
    // so differs from "不限". Other job types go out unchanged.
    struct Case {
        const char* name;
        Text keyWord, area, publicTime, jobType;
        std::map<std::string, std::string> expected;
        Text storedKeyWord, storedArea;
    } cases[] = {
        {"all",
         "全部",
         "不限",
         "不限",
         "不限",
         {{"PostName", ""}, {"PostCity", ""}, {"RecentlyTime", ""}, {"JobType", ""}},
         "全部",
         "不限"},
        {"district",
         "珠宝",
         "广东-深圳-南山",
         "近三天",
         "全职",
         {{"PostName", "珠宝"}, {"PostCity", "南山"}, {"RecentlyTime", "3"}, {"JobType", "全职"}},
         "珠宝",
         "南山"},
        {"plain area",
         "珠宝",
         "深圳",
         "近一周",
         "",
         {{"PostCity", "深圳"}, {"RecentlyTime", "7"}, {"JobType", ""}},
         "珠宝",
         "深圳"},
        {"two weeks",
         "珠宝",
         "",
         "近两周",
         "兼职",
         {{"PostCity", ""}, {"RecentlyTime", "15"}, {"JobType", "兼职"}},
         "珠宝",
         ""},
        {"a month",
         "珠宝",
         "不限",
         "近一月",
         "实习",
         {{"RecentlyTime", "30"}, {"JobType", "实习"}},
         "珠宝",
         "不限"},
        {"two months", "珠宝", "不限", "近两月", "不限", {{"RecentlyTime", "60"}}, "珠宝", "不限"},
        {"no time", "珠宝", "不限", std::nullopt, "不限", {{"RecentlyTime", "60"}}, "珠宝", "不限"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared in each round so that the size check below counts this screen's requests alone:
        // opening sends exactly one search.
        backend->clearRequests();
        auto screen = openAnswered(criteria(c.keyWord, c.area, c.publicTime, c.jobType));
        ASSERT_NE(screen, nullptr);
        const auto sent = searches();
        ASSERT_EQ(sent.size(), 1u);
        for (const auto& [name, value] : c.expected) EXPECT_EQ(header(sent[0], name), value) << name;
        // The filters start empty with every pay kind at any amount, in the ordinary order.
        for (const auto& [name, value] : std::map<std::string, std::string>{{"Gender", ""},
                                                                            {"EducationalBackground", ""},
                                                                            {"WorkYears", ""},
                                                                            {"MonPayroll", "0"},
                                                                            {"DayPayroll", "0"},
                                                                            {"HourPayroll", "0"},
                                                                            {"SerachArea", ""},
                                                                            {"SearchType", "1"}})
            EXPECT_EQ(header(sent[0], name), value) << name;
        // Criteria, field and history keep the texts as given.
        EXPECT_EQ(screen->searchModel()->keyWord, c.storedKeyWord);
        // The field shows "全部" although the PostName header was empty, so the translation must not
        // write back into the criteria.
        EXPECT_EQ(screen->searchTextView()->searchTextField()->text(), c.storedKeyWord.value_or(""));
        const auto history = KQSearchHistory::read(KQSearchHistory::resumeHistoryPath());
        ASSERT_FALSE(history.empty());
        // Entries of earlier cases may still be in the history, so only the front one, the newest,
        // is compared.
        EXPECT_EQ(history.front().keyWord, c.storedKeyWord);
        EXPECT_EQ(history.front().area, c.storedArea);
    }
}

TEST_F(KQSearchResumeResultControllerTest, FiltersWrittenFromAboveAreSentOnReturnAsTheyAreStored) {
    auto screen = openAnswered(criteria("全部"));
    ASSERT_NE(screen, nullptr);
    // The filter record keeps the texts as the panels would write them, and the translation
    // happens on sending. "不限", empty text and an absent gender all go out as empty headers, while
    // pay values pass through as stored, "-1" and ranges such as "5000-12000" included.
    struct Case {
        const char* name;
        Text experience, education, gender, workType, mon, day, hour;
        std::map<std::string, std::string> expected;
    } cases[] = {
        {"any",
         "不限",
         "不限",
         "",
         "不限",
         "0",
         "0",
         "0",
         {{"WorkYears", ""}, {"EducationalBackground", ""}, {"Gender", ""}, {"JobType", ""}}},
        {"empty",
         "",
         "",
         std::nullopt,
         "",
         "-1",
         "-1",
         "0",
         {{"WorkYears", ""},
          {"EducationalBackground", ""},
          {"Gender", ""},
          {"JobType", ""},
          {"MonPayroll", "-1"},
          {"DayPayroll", "-1"},
          {"HourPayroll", "0"}}},
        {"chosen",
         "3-5年",
         "本科",
         "0",
         "兼职",
         "5000-12000",
         "151-300",
         "-1",
         {{"WorkYears", "3-5年"},
          {"EducationalBackground", "本科"},
          {"Gender", "0"},
          {"JobType", "兼职"},
          {"MonPayroll", "5000-12000"},
          {"DayPayroll", "151-300"},
          {"HourPayroll", "-1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty screen covers the results while the filters are written, so that going back
        // makes the result screen appear again.
        push(std::make_shared<ui::ViewController>());
        // A reference to the screen's own record: the assignments below change what the next
        // request reads, with no setter to call.
        auto& filters = *screen->model();
        filters.experience = c.experience;
        filters.education = c.education;
        filters.gender = c.gender;
        filters.workType = c.workType;
        filters.MonPayroll = c.mon;
        filters.DayPayroll = c.day;
        filters.HourPayroll = c.hour;
        // Writing the record sends nothing by itself. This flag is what makes the return start a
        // search.
        screen->setIsNeedRefresh(true);
        const size_t before = searches().size();
        ASSERT_TRUE(driver.tapBack());
        ASSERT_TRUE(waitForRequest(kResumeSearch, before + 1));
        // The flag is used up by the return; left set, it would start another search the next time
        // the screen appears.
        EXPECT_FALSE(screen->isNeedRefresh());
        const auto request = searches().back();
        EXPECT_EQ(header(request, "PageIndex"), "1");
        for (const auto& [name, value] : c.expected) EXPECT_EQ(header(request, name), value) << name;
        ASSERT_TRUE(waitForAnswer(screen));
    }
}

TEST_F(KQSearchResumeResultControllerTest, PageOneIsMoreWithoutAnAnchorAndLoadMoreSendsTheFirstTimeFlag) {
    scriptPages([](const sandbox::BackendRequest& request) {
        // Builds each page from the index asked for: page 2 starts at (2 - 1) * 20 + 1 = 21, so
        // the fortieth row has to be u40.
        const int index = std::stoi(request.valueOr("PageIndex", "1"));
        return resumesPage(20, 60, (index - 1) * 20 + 1);
    });
    auto screen = open(criteria("全部"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitForRequest(kResumeSearch));
    // The next page number is already 2 while the first answer is still on its way.
    EXPECT_EQ(screen->loadMorePage(), 2);
    ASSERT_TRUE(waitForAnswer(screen));
    auto first = searches().front();
    EXPECT_EQ(header(first, "PageIndex"), "1");
    EXPECT_EQ(header(first, "OperateType"), "more");
    // Before the first answer there is no time to anchor to, so the header is sent empty. The
    // timeFlag of that answer is then kept and goes out with page two.
    EXPECT_EQ(header(first, "CreateDateTime"), "");
    EXPECT_EQ(header(first, "PageSize"), "20");
    EXPECT_EQ(screen->creatDateTime(), "2026-12-14 10:00:00");
    EXPECT_EQ(screen->loadNewPage(), 2);

    ASSERT_TRUE(loadMore(screen));
    // The new rows are appended to the first 20, not put in their place.
    ASSERT_TRUE(waitFor([&] { return screen->dataArr().size() == 40; }));
    const auto next = searches().back();
    EXPECT_EQ(header(next, "PageIndex"), "2");
    EXPECT_EQ(header(next, "OperateType"), "more");
    EXPECT_EQ(header(next, "CreateDateTime"), "2026-12-14 10:00:00");
    EXPECT_LT(positionOf(next, "OperateType"), positionOf(next, "CreateDateTime"));
    EXPECT_EQ(screen->dataArr().back()->UserId, "u40");
    // After the first answer a pull has nothing to start: the list has no header.
    EXPECT_EQ(screen->tableView()->refreshHeader(), nullptr);
}

TEST_F(KQSearchResumeResultControllerTest, TheFooterEndsOnceTheListHoldsTheCount) {
    // The steps of this test and of the three after it live in the shared fixture and run on pages
    // from resumesPage. The text for an empty result is passed in because it belongs to this
    // screen.
    expectTheFooterEndsAtTheCount();
}

TEST_F(KQSearchResumeResultControllerTest, ARefusedFirstPageSaysWhyByCountAndStillGoesIntoTheHistory) {
    expectARefusedFirstPageSaysWhyByCount("没有找到此类简历哦");
}

TEST_F(KQSearchResumeResultControllerTest, ARefusedNextPageSaysThereIsNoMoreAndAsksTheSamePageAgain) {
    expectARefusedNextPageSaysThereIsNoMore();
}

TEST_F(KQSearchResumeResultControllerTest, AnOfflineFirstPageKeepsPageTwoForTheFirstLoadMoreAfterARetry) {
    expectAnOfflineFirstPageKeepsPageTwoForAfterARetry();
}

// An answer to a search the recruiter replaced must land nowhere: not in the rows, the count,
// nor the history under the newer keyword.
TEST_F(KQSearchResumeResultControllerTest, AnAnswerToAnEarlierSearchNeverLandsInTheNewerOne) {
    // The two searches get answers that cannot be confused: "A" has 20 rows from u1 and a count of
    // 90, "B" has 3 rows from u500 and a count of 3. A trace of the older answer shows in the
    // rows, the count or the history.
    scriptPages([](const sandbox::BackendRequest& request) {
        return request.valueOr("PostName") == "A" ? resumesPage(20, 90) : resumesPage(3, 3, 500);
    });
    // Only answers to "A" are held, so the answer to "B" can overtake the earlier one.
    backend->holdAnswers([](const sandbox::BackendRequest& request) {
        return request.action == kResumeSearch && request.valueOr("PostName") == "A";
    });
    auto screen = open(criteria("A"));
    ASSERT_NE(screen, nullptr);
    // The request for "A" must have reached the backend before the keyword changes; otherwise no
    // late answer would exist to be ignored.
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    searchFor(screen, "B");
    ASSERT_TRUE(waitForAnswer(screen));
    ASSERT_EQ(screen->dataArr().size(), 3u);

    // The older answer arrives now, after the rows of "B" are in place. Waiting for it to land
    // keeps the checks below from passing merely because it was still on its way.
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_EQ(screen->dataArr().size(), 3u);
    for (const auto& item : screen->dataArr()) EXPECT_NE(item->UserId, "u1");
    EXPECT_EQ(countText(screen), "共3个职位");
    EXPECT_EQ(screen->searchModel()->positionNum, 3);
    const auto history = KQSearchHistory::read(KQSearchHistory::resumeHistoryPath());
    // A search enters the history with its answer, so "A", replaced before it was answered, leaves
    // no entry.
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].keyWord, "B");
    EXPECT_EQ(history[0].positionNum, 3);
}

TEST_F(KQSearchResumeResultControllerTest, ANewKeywordRestartsAtPageOneAndStaysInTheField) {
    auto screen = openAnswered(criteria("全部"));
    ASSERT_NE(screen, nullptr);
    auto field = screen->searchTextView();
    ASSERT_TRUE(driver.tap(field->searchTextField()));
    driver.clearText();
    // The newline at the end acts as the return key and submits the keyword.
    driver.typeText("珠宝设计\n");
    driver.settle();
    ASSERT_TRUE(waitForAnswer(screen));
    const auto request = searches().back();
    EXPECT_EQ(header(request, "PostName"), "珠宝设计");
    EXPECT_EQ(header(request, "PageIndex"), "1");
    // A new keyword starts like a first page, without the time anchor of the search before it.
    EXPECT_EQ(header(request, "CreateDateTime"), "");
    EXPECT_EQ(screen->searchModel()->keyWord, "珠宝设计");
    EXPECT_EQ(field->searchTextField()->text(), "珠宝设计");
    EXPECT_FALSE(screen->dataArr().empty());
    for (const auto& item : screen->dataArr()) EXPECT_NE(item->UserId.value_or("").size(), 0u);
}

TEST_F(KQSearchResumeResultControllerTest, ARowOpensTheCandidatesResumeMarkedRead) {
    auto screen = openAnswered(criteria("全部"));
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(screen->dataArr().empty());
    // Held from before the tap, so that the read mark is checked on the same object the list
    // shows.
    auto record = screen->dataArr()[0];
    EXPECT_FALSE(record->isRead);
    ASSERT_TRUE(driver.selectRow(screen->tableView(), 0, 0));
    driver.settle();
    auto details = std::dynamic_pointer_cast<KQResumeDetailsController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(details, nullptr);
    // The row's resume (the page may replace the record with the one it loads).
    ASSERT_NE(details->model(), nullptr);
    EXPECT_EQ(details->model()->UserId, record->UserId);
    EXPECT_TRUE(record->isRead);
}

// --- The filter bar

TEST_F(KQSearchResumeResultControllerTest,
       AWorkYearsChoiceBeforeTheFurtherPanelOpenedSendsTheOpenersJobType) {
    auto screen = openAnswered(criteria("全部", "不限", "不限", "全职"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(tap("selectedWorkExperience"));
    auto panel = screen->workExperienceFilterController();
    ASSERT_NE(panel, nullptr);
    // The record had no work years: "不限" shows chosen and stands in the record.
    EXPECT_EQ(screen->model()->experience, "不限");
    auto buttons = panel->experienceBtns();
    // Guards the index 2 used below.
    ASSERT_GT(buttons.size(), 2u);
    EXPECT_TRUE(buttons[0]->isSelected());
    // The title is read from the button, so the test does not depend on the wording of the
    // options.
    const std::string chosen = buttons[2]->titleForState(ui::ControlStateNormal).value_or("");
    const size_t before = searches().size();
    ASSERT_TRUE(driver.tap(buttons[2]));
    ASSERT_TRUE(waitForRequest(kResumeSearch, before + 1));
    const auto request = searches().back();
    EXPECT_EQ(header(request, "WorkYears"), chosen);
    // The opener's job type has been in the filter record since loading, so it is sent although
    // the panel that edits it was never opened.
    EXPECT_EQ(header(request, "JobType"), "全职");
    EXPECT_EQ(header(request, "MonPayroll"), "0");
    EXPECT_EQ(header(request, "DayPayroll"), "0");
    EXPECT_EQ(header(request, "HourPayroll"), "0");
    EXPECT_EQ(header(request, "SearchType"), "1");
    EXPECT_EQ(header(request, "PageIndex"), "1");
    // One tap on an option does everything: it sends the search, puts the option's title on the
    // tab, hides the panel and takes the highlight off the arrow image.
    EXPECT_EQ(screen->workExperienceLab()->text(), chosen);
    EXPECT_TRUE(panel->view()->isHidden());
    EXPECT_FALSE(screen->workExperienceImg()->isHighlighted());
    ASSERT_TRUE(waitForAnswer(screen));

    // The chosen button again confirms again: a fresh search.
    ASSERT_TRUE(tap("selectedWorkExperience"));
    // Counted anew, because choosing the same option changes no filter and the extra request is
    // the only sign that it was confirmed.
    const size_t again = searches().size();
    ASSERT_TRUE(driver.tap(panel->experienceBtns()[2]));
    ASSERT_TRUE(waitForRequest(kResumeSearch, again + 1));
    EXPECT_TRUE(panel->experienceBtns()[2]->isSelected());
    ASSERT_TRUE(waitForAnswer(screen));
}

TEST_F(KQSearchResumeResultControllerTest, ATabShowsItsPanelAloneWithoutSwipeBackAndItsOwnTapClosesIt) {
    auto screen = openAnswered(criteria("全部"));
    ASSERT_NE(screen, nullptr);
    auto nav = driver.navigationController();
    struct Case {
        const char* tab;
        std::shared_ptr<ui::ViewController> panel;
        std::shared_ptr<ui::ImageView> image;
        std::shared_ptr<ui::Label> label;
        // Whether the confirm bar appears with the panel. The further panel waits for a confirm;
        // the other two search as soon as an option is tapped.
        bool footer;
    } cases[] = {
        {"selectedWorkExperience", screen->workExperienceFilterController(), screen->workExperienceImg(),
         screen->workExperienceLab(), false},
        {"selectedEducation", screen->educationFilterController(), screen->educationImg(),
         screen->educationLab(), false},
        {"selectedMoreScreening", screen->resumeMoreFilterController(), screen->moreScreeningImg(),
         screen->moreScreeningLab(), true},
    };
    // Compared again at the end of the test: opening, switching and closing panels must not send a
    // search.
    const size_t before = searches().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        ASSERT_NE(c.panel, nullptr);
        ASSERT_TRUE(tap(c.tab));
        EXPECT_FALSE(c.panel->view()->isHidden());
        for (const auto& other : cases) {
            // The list of cases also contains the panel just opened, which is the one allowed to
            // be visible.
            if (other.panel == c.panel) continue;
            EXPECT_TRUE(other.panel->view()->isHidden());
            EXPECT_FALSE(other.image->isHighlighted());
        }
        EXPECT_EQ(screen->footer2View()->isHidden(), !c.footer);
        EXPECT_TRUE(c.image->isHighlighted());
        EXPECT_TRUE(c.label->isHighlighted());
        // Swiping back is off while a panel is open and has to come on again when it closes, as
        // checked after the second tap.
        EXPECT_FALSE(nav->interactivePopGestureRecognizer()->isEnabled());
        // The panel lies under the bar, down to the confirm bar or the screen's bottom.
        const auto frame = c.panel->view()->frame();
        EXPECT_EQ(frame.minY(), screen->headerView()->frame().maxY());
        EXPECT_EQ(frame.maxY(),
                  c.footer ? screen->footer2View()->frame().minY() : screen->view()->bounds().height());

        // The same tab a second time closes its panel, along with the confirm bar if that was
        // shown.
        ASSERT_TRUE(tap(c.tab));
        EXPECT_TRUE(c.panel->view()->isHidden());
        EXPECT_TRUE(screen->footer2View()->isHidden());
        EXPECT_FALSE(c.image->isHighlighted());
        EXPECT_TRUE(nav->interactivePopGestureRecognizer()->isEnabled());
    }
    // Another tab while one is open takes its place.
    ASSERT_TRUE(tap("selectedWorkExperience"));
    ASSERT_TRUE(tap("selectedMoreScreening"));
    EXPECT_TRUE(screen->workExperienceFilterController()->view()->isHidden());
    EXPECT_FALSE(screen->resumeMoreFilterController()->view()->isHidden());
    EXPECT_FALSE(screen->workExperienceImg()->isHighlighted());
    // Requests under way are allowed to finish first, so that a search started by one of the taps
    // is counted.
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(searches().size(), before);
}

TEST_F(KQSearchResumeResultControllerTest, AResetRetitlesTheTabsAndSendsNothingUntilConfirmed) {
    auto screen = openAnswered(criteria("全部", "不限", "不限", "全职"));
    ASSERT_NE(screen, nullptr);
    // An option is chosen in both panels first, so that the two tabs carry chosen titles and the
    // reset has something to undo.
    for (const char* tab : {"selectedWorkExperience", "selectedEducation"}) {
        ASSERT_TRUE(tap(tab));
        // The two panels are different types; the casts to their common base give the conditional
        // expression one type and let the loop tap either through optionBtns.
        auto panel = std::string(tab) == "selectedEducation"
                         ? std::static_pointer_cast<KQResumeOptionFilterController>(
                               screen->educationFilterController())
                         : std::static_pointer_cast<KQResumeOptionFilterController>(
                               screen->workExperienceFilterController());
        const size_t before = searches().size();
        ASSERT_TRUE(driver.tap(panel->optionBtns()[1]));
        ASSERT_TRUE(waitForRequest(kResumeSearch, before + 1));
        ASSERT_TRUE(waitForAnswer(screen));
    }
    EXPECT_NE(screen->workExperienceLab()->text(), "工作经验");
    EXPECT_NE(screen->educationLab()->text(), "学历要求");

    ASSERT_TRUE(tap("selectedMoreScreening"));
    // Taken after both choices have been answered, so the reset and the confirm are measured from
    // here.
    const size_t before = searches().size();
    ASSERT_TRUE(tap("reSelection"));
    EXPECT_EQ(screen->workExperienceLab()->text(), "工作经验");
    EXPECT_EQ(screen->educationLab()->text(), "学历要求");
    // The panel stays open and the reset waits for the confirm.
    EXPECT_FALSE(screen->resumeMoreFilterController()->view()->isHidden());
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(searches().size(), before);

    // The confirm sends the reset filters in a single search.
    ASSERT_TRUE(tap("okSelection"));
    ASSERT_TRUE(waitForRequest(kResumeSearch, before + 1));
    const auto request = searches().back();
    // The opener's job type went with the old record.
    for (const char* name : {"WorkYears", "EducationalBackground", "JobType", "Gender"})
        EXPECT_EQ(header(request, name), "") << name;
    EXPECT_EQ(header(request, "MonPayroll"), "0");
    EXPECT_EQ(header(request, "SearchType"), "1");
    ASSERT_TRUE(waitForAnswer(screen));
}

// --- Nearby

TEST_F(KQSearchResumeResultControllerTest, NearbySendsTheLocatedAreaAndOffSendsNone) {
    // `area` is the joined text expected from the three parts: 上海市, 上海市, 黄浦区 gives 上海市-黄浦区, and
    // with an empty district the text ends at the city.
    struct Case {
        const char* name;
        std::string state, city, district;
        const char* area;
    } cases[] = {
        {"province", "广东省", "深圳市", "福田区", "广东省-深圳市-福田区"},
        {"municipality", "上海市", "上海市", "黄浦区", "上海市-黄浦区"},
        {"no district", "广东省", "深圳市", "", "广东省-深圳市"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the screen opens, because opening is what starts locating; nothing else in
        // this test asks for a position.
        device::Geocoder::setPlaces({placeAt(kFixLatitude, kFixLongitude, c.state, c.city, c.district)});
        auto screen = openAnswered(criteria("全部"));
        ASSERT_NE(screen, nullptr);
        // Nearby is refused as long as no area is known, so the tap has to wait for the lookup.
        ASSERT_TRUE(waitForLocatedArea(screen));
        EXPECT_EQ(screen->SerachArea(), c.area);
        size_t before = searches().size();
        ASSERT_TRUE(tap("nearbyBtn"));
        ASSERT_TRUE(waitForRequest(kResumeSearch, before + 1));
        EXPECT_TRUE(screen->nearbyBtn()->isSelected());
        auto request = searches().back();
        EXPECT_EQ(header(request, "SearchType"), "2");
        EXPECT_EQ(header(request, "SerachArea"), c.area);
        // The area's text alone: no coordinates.
        EXPECT_EQ(header(request, "Latitude"), "(absent)");
        EXPECT_EQ(header(request, "Longitude"), "(absent)");
        ASSERT_TRUE(waitForAnswer(screen));

        before = searches().size();
        // The second tap switches nearby off and searches again at once, with the ordinary type
        // and an empty area.
        ASSERT_TRUE(tap("nearbyBtn"));
        ASSERT_TRUE(waitForRequest(kResumeSearch, before + 1));
        EXPECT_FALSE(screen->nearbyBtn()->isSelected());
        request = searches().back();
        EXPECT_EQ(header(request, "SearchType"), "1");
        EXPECT_EQ(header(request, "SerachArea"), "");
        ASSERT_TRUE(waitForAnswer(screen));
    }
}

TEST_F(KQSearchResumeResultControllerTest, WithoutALocatedAreaNearbyShowsWhyAndSendsNothing) {
    // Three ways to end up without an area: permission denied, location services off, and a fix
    // for which the geocoder has no place. The screen has to react to them alike.
    struct Case {
        const char* name;
        std::function<void()> setUp;
    } cases[] = {
        {"denied", [] { device::LocationServices::setStatus(device::AuthorizationStatus::Denied); }},
        {"services off", [] { device::LocationServices::setEnabled(false); }},
        {"nowhere the geocoder knows", [] { device::Geocoder::setPlaces({}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        auto screen = openAnswered(criteria("全部"));
        ASSERT_NE(screen, nullptr);
        // The lookup delay passes and outstanding requests land before counting, so a lookup that
        // could succeed would have done so by the time of the tap.
        base::Clock::advance(device::Geocoder::kLookupDelay);
        ASSERT_TRUE(allAnswersLanded());
        const size_t before = searches().size();
        ASSERT_TRUE(tap("nearbyBtn"));
        EXPECT_TRUE(waitForHud(KQSearchResumeResultController::kNoLocationText));
        EXPECT_FALSE(screen->nearbyBtn()->isSelected());
        // Nor does the further panel's nearby order take.
        ASSERT_TRUE(tap("selectedMoreScreening"));
        auto more = screen->resumeMoreFilterController();
        ASSERT_TRUE(driver.tap(more->orderByBtns()[1]));
        // The tapped order does not stay: the panel falls back to its default order, with the
        // first button selected.
        EXPECT_EQ(more->orderBy(), KQResumeMoreFilterController::kDefaultOrder);
        EXPECT_TRUE(more->orderByBtns()[0]->isSelected());
        EXPECT_EQ(screen->searchModel()->SerachArea, "");
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(searches().size(), before);
        // The refused taps must leave the criteria at the ordinary search type too, or the next
        // search would go out as a nearby one without an area.
        EXPECT_EQ(screen->searchModel()->SearchType, "1");
        // Each case takes away one part of locating, so the three are put back here before the
        // next case removes its own.
        device::LocationServices::setEnabled(true);
        device::LocationServices::setStatus(device::AuthorizationStatus::AuthorizedWhenInUse);
        device::Geocoder::setPlaces({placeAt(kFixLatitude, kFixLongitude, "广东省", "深圳市", "福田区")});
    }
}

TEST_F(KQSearchResumeResultControllerTest, TheFurtherPanelsNearbyOrderSearchesTheLocatedAreaOnConfirm) {
    auto screen = openAnswered(criteria("全部"));
    ASSERT_NE(screen, nullptr);
    // The nearby order is taken only with an area at hand, so the lookup has to finish before the
    // button is tapped.
    ASSERT_TRUE(waitForLocatedArea(screen));
    ASSERT_TRUE(tap("selectedMoreScreening"));
    auto more = screen->resumeMoreFilterController();
    ASSERT_TRUE(driver.tap(more->orderByBtns()[1]));
    // The area goes into the criteria at once.
    EXPECT_EQ(screen->searchModel()->SerachArea, "广东省-深圳市-福田区");
    const size_t before = searches().size();
    // The order itself takes effect with the confirm, which sends search type "2" together with
    // the area already in the criteria.
    ASSERT_TRUE(tap("okSelection"));
    ASSERT_TRUE(waitForRequest(kResumeSearch, before + 1));
    EXPECT_EQ(header(searches().back(), "SearchType"), "2");
    EXPECT_EQ(header(searches().back(), "SerachArea"), "广东省-深圳市-福田区");
    ASSERT_TRUE(waitForAnswer(screen));

    // Another order clears the area at once, even when the panel then closes unconfirmed.
    ASSERT_TRUE(tap("selectedMoreScreening"));
    ASSERT_TRUE(driver.tap(more->orderByBtns()[2]));
    EXPECT_EQ(screen->searchModel()->SerachArea, "");
    // A second tap on the tab closes the panel without a confirm, and that does not bring the
    // cleared area back.
    ASSERT_TRUE(tap("selectedMoreScreening"));
    EXPECT_EQ(screen->searchModel()->SerachArea, "");
}

TEST_F(KQSearchResumeResultControllerTest, LeavingOrADenialBeforeTheFixEndsLocating) {
    struct Case {
        const char* name;
        std::function<void()> beforeTheFix;
    } cases[] = {
        {"covered by another screen", [this] { push(std::make_shared<ui::ViewController>()); }},
        // Services turned off while updating fail the manager with a denial (code 1).
        {"a denial while updating",
         [this] {
             // Settling between off and on lets the denial reach the screen. The services are then
             // on again, so an area that stays empty is due to the screen having stopped, not to a
             // fix that could not be had.
             device::LocationServices::setEnabled(false);
             driver.settle();
             device::LocationServices::setEnabled(true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a fix the screen is still locating when it has opened, which leaves room for the
        // event under test. It is set in each round because the round before ended with a fix.
        device::LocationServices::setNoFix();
        auto screen = openAnswered(criteria("全部"));
        ASSERT_NE(screen, nullptr);
        c.beforeTheFix();
        driver.settle();
        // The receiver finds the sky only now.
        device::LocationServices::setFix(kFixLatitude, kFixLongitude);
        driver.settle();
        // With the fix now available and the lookup delay passed, a screen that was still
        // listening would have its area by now.
        base::Clock::advance(device::Geocoder::kLookupDelay);
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_TRUE(screen->SerachArea().empty());
    }
}

}  // namespace
