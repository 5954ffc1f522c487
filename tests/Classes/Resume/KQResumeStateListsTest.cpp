// The resume-state screen and its three lists against the demo backend on loopback, and the
// texts of their rows.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQShowsResumeStates.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Resume/KQAllResumeStateListController.h"
#include "Classes/Resume/KQBeViewedListController.h"
#include "Classes/Resume/KQCommonResumeStateCell.h"
#include "Classes/Resume/KQInterviewDetailsController.h"
#include "Classes/Resume/KQResumeStateCellModel.h"
#include "Classes/Resume/KQResumeStateViewController.h"
#include "Classes/Resume/KQWaitInterviewListController.h"
#include "Classes/Resume/KQWaitInterviewListHeadCell.h"
#include "platform/base/Date.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

using Text = std::optional<std::string>;
constexpr const char* kStateListAction = "GetEmploymentMessage";

// A scripted page of `items` rows "p<first>"...
nlohmann::json statesPage(int items, int first = 1) {
    nlohmann::json list = nlohmann::json::array();
    // Rows are numbered on from first, so statesPage(10, 11) gives p11 to p20, and statesPage(0)
    // gives an accepted envelope with an empty list. Each row has the same interview time, so
    // these pages are no use for testing the grouping by day.
    for (int i = first; i < first + items; ++i) {
        list.push_back({{"PositionId", "p" + std::to_string(i)},
                        {"PostName", "职位" + std::to_string(i)},
                        {"InterViewTime", "2016/05/03 14:30:00"}});
    }
    return sandbox::envelope("1", "", list);
}

// Opens the screen on a chosen tab and lets a test read both sides: the built lists through
// list(), and what they sent through pages(). scriptPages() swaps the demo's answer for one
// computed from the page number, and loadMore() and tapTab() drive the screen as a user would.
class KQResumeStateListsTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        // The scene has to be registered before open() asks the storyboard for it; without it the
        // lookup could not yield the screen.
        KQResumeStateViewController::registerScene();
        signInAsSeeker();
    }

    // What the home tab and the personal centre do: make the scene, choose the tab, push it.
    std::shared_ptr<KQResumeStateViewController> open(int initViewIndex) {
        auto board = ui::Storyboard::storyboardWithName(KQShowsResumeStates::kStoryboard);
        auto screen = std::dynamic_pointer_cast<KQResumeStateViewController>(
            board ? board->instantiateViewControllerWithIdentifier(KQShowsResumeStates::kScene) : nullptr);
        if (!screen) return nullptr;
        // The tab is set before the push, since the screen builds only the list of its initial tab
        // once it is shown.
        screen->setInitViewIndex(initViewIndex);
        show(std::make_shared<ui::ViewController>());
        return push(screen);
    }

    // Goes on to the point where the first page has been asked for and answered. It gives nullptr
    // when the screen could not be made or no list request went out, so callers assert on the
    // result before using it.
    std::shared_ptr<KQResumeStateViewController> openAnswered(int initViewIndex) {
        auto screen = open(initViewIndex);
        if (!screen || !waitForRequest(kStateListAction)) return nullptr;
        allAnswersLanded();
        return screen;
    }

    // The built list of a tab, nullptr while it is not built.
    static std::shared_ptr<KQResumeStateListController> list(const std::shared_ptr<KQResumeStateViewController>& screen,
                                                             int tab) {
        for (const auto& child : screen->childViewControllers()) {
            auto list = std::dynamic_pointer_cast<KQResumeStateListController>(child);
            // Lists are told apart by their type code, which is the tab index plus one written as
            // text: tab 0 is "1" and tab 2 is "3".
            if (list && std::string(list->resumeType()) == std::to_string(tab + 1)) return list;
        }
        return nullptr;
    }

    // Filters the backend's request log down to the list pages and keeps its order, so back() is
    // the latest page asked for. clearRequests() starts the count again from zero.
    std::vector<sandbox::BackendRequest> pages() {
        std::vector<sandbox::BackendRequest> found;
        for (auto& request : backend->requests())
            if (request.action == kStateListAction) found.push_back(std::move(request));
        return found;
    }

    void scriptPages(std::function<nlohmann::json(int pageIndex)> answer) {
        // The handler takes its own copy of answer, because it runs on later requests, after this
        // call has returned. A request without a PageIndex reaches the script as page 0.
        backend->handle("MemberContacts", kStateListAction, [answer](const sandbox::BackendRequest& request) {
            return answer(std::stoi(request.valueOr("PageIndex", "0")));
        });
    }

    // Pulls up one more page and waits until its answer has been handled, whether that is a page,
    // a refusal or a failure. True therefore means that the request went out, not that rows were
    // added.
    bool loadMore(const std::shared_ptr<KQResumeStateListController>& screen) {
        // Counted before the scroll, so that the wait below can only be met by a request this
        // scroll caused and not by an earlier page.
        const size_t before = pages().size();
        auto table = screen->tableView();
        // A table already resting at its end would get a final scroll of 0 points. Going back
        // first makes it a real movement: from offset 500 of 500 it goes to 200 and then scrolls
        // 300. Offsets up to 300 are left alone, which keeps the step from passing the top.
        if (table->contentOffset().y > 300) driver.scroll(table, -300);
        driver.scroll(table, table->maxContentOffset().y - table->contentOffset().y);
        if (!waitForRequest(kStateListAction, before + 1)) return false;
        allAnswersLanded();
        return true;
    }

    // Only lets the interface settle after the tap. A tab that is built by the tap also sends a
    // request, and the caller has to wait for that answer itself.
    bool tapTab(const std::shared_ptr<KQResumeStateViewController>& screen, int tab) {
        const bool tapped = driver.tap(screen->tabBtns()[static_cast<size_t>(tab)]);
        driver.settle();
        return tapped;
    }

    // Keeps the order in which the headers were sent and drops the names the request does not
    // count among its values, so the comparison in the test checks the order as well as the set.
    static std::vector<std::string> headerNames(const sandbox::BackendRequest& request) {
        std::vector<std::string> names;
        for (const auto& [name, value] : request.rawHeaders)
            if (request.has(name)) names.push_back(name);
        return names;
    }
};

// Opens the screen afresh on each tab and checks three things together: the one child controller,
// the one filled view slot with its selected button, and the one request with the list's own code.
TEST_F(KQResumeStateListsTest, EachTabBuildsOnlyItsListAndAsksForItsCode) {
    struct Case {
        int tab;
        const char* resumeType;
        const char* className;
    } cases[] = {
        {0, "1", "KQBeViewedListController"},
        {1, "2", "KQWaitInterviewListController"},
        {2, "3", "KQAllResumeStateListController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        // The log still holds the previous case's request, which would spoil the count of one
        // below and could end the wait in openAnswered() too early.
        backend->clearRequests();
        auto screen = openAnswered(c.tab);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->title(), "简历状态");
        ASSERT_EQ(screen->childViewControllers().size(), 1u);
        auto built = list(screen, c.tab);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(built->className(), c.className);
        for (int tab = 0; tab < 3; ++tab) EXPECT_EQ(screen->views()[static_cast<size_t>(tab)] != nullptr, tab == c.tab);
        for (int tab = 0; tab < 3; ++tab) EXPECT_EQ(screen->tabBtns()[static_cast<size_t>(tab)]->isSelected(), tab == c.tab);
        auto sent = pages();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(headerNames(sent[0]),
                  (std::vector<std::string>{"userId", "LoginPwd", "ResumeType", "PageIndex", "PageSize"}));
        EXPECT_EQ(sent[0].userId, kSeekerId);
        EXPECT_EQ(sent[0].valueOr("ResumeType"), c.resumeType);
        EXPECT_EQ(sent[0].valueOr("PageIndex"), "1");
        EXPECT_EQ(sent[0].valueOr("PageSize"), "10");
        // PageIndex holds the page to ask for next, not the one last loaded: page 1 has been
        // requested and answered, so it stands at 2.
        EXPECT_EQ(built->PageIndex(), 2);
        EXPECT_FALSE(built->dataArr().empty());
        EXPECT_EQ(built->tableView()->rowHeight, 90);
    }
}

// Follows the total number of requests through the taps: 1 after opening and after tapping the
// selected tab, 2 once the first list is built, still 2 on going back, and 3 with the interview
// list.
TEST_F(KQResumeStateListsTest, ATabIsBuiltOnItsFirstTapAndTheSelectedTabLoadsNothing) {
    auto screen = openAnswered(KQShowsResumeStates::kAllStates);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(tapTab(screen, KQShowsResumeStates::kAllStates));
    // Waiting here gives an unwanted reload the time to show up; the count on the next line would
    // otherwise prove little.
    allAnswersLanded();
    EXPECT_EQ(pages().size(), 1u);

    ASSERT_TRUE(tapTab(screen, KQShowsResumeStates::kBeViewed));
    ASSERT_TRUE(waitForRequest(kStateListAction, 2));
    allAnswersLanded();
    EXPECT_EQ(pages().back().valueOr("ResumeType"), "1");
    ASSERT_NE(list(screen, 0), nullptr);
    // Switching tabs hides the other list's view and does not remove it, which is why going back
    // can show the same rows without a request.
    EXPECT_FALSE(screen->views()[0]->isHidden());
    EXPECT_TRUE(screen->views()[2]->isHidden());
    // Back to a built list: shown again, not reloaded.
    ASSERT_TRUE(tapTab(screen, KQShowsResumeStates::kAllStates));
    allAnswersLanded();
    EXPECT_EQ(pages().size(), 2u);
    EXPECT_FALSE(screen->views()[2]->isHidden());
    EXPECT_TRUE(screen->views()[0]->isHidden());
    // The interview list sits 11 points higher, under the tab strip.
    ASSERT_TRUE(tapTab(screen, KQShowsResumeStates::kInterviews));
    ASSERT_TRUE(waitForRequest(kStateListAction, 3));
    allAnswersLanded();
    EXPECT_EQ(screen->views()[1]->frame().y(), screen->cutView()->frame().maxY() - 11);
    EXPECT_EQ(screen->views()[0]->frame().y(), screen->cutView()->frame().maxY());
}

// Two of the three lists are built before the details screen is opened. On return both must ask
// for page 1, and the third, never built, must stay silent.
TEST_F(KQResumeStateListsTest, ComingBackReloadsEveryBuiltListFromItsFirstPage) {
    auto screen = openAnswered(KQShowsResumeStates::kBeViewed);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(tapTab(screen, KQShowsResumeStates::kInterviews));
    ASSERT_TRUE(waitForRequest(kStateListAction, 2));
    allAnswersLanded();
    backend->clearRequests();

    // The interview details of a row, then back.
    auto interviews = list(screen, 1);
    ASSERT_NE(interviews, nullptr);
    ASSERT_TRUE(driver.selectRow(interviews->tableView(), 0, 0));
    driver.settle();
    ASSERT_NE(std::dynamic_pointer_cast<KQInterviewDetailsController>(driver.navigationController()->topViewController()),
              nullptr);
    allAnswersLanded();
    // Cleared again after the details screen has settled, so that the two requests awaited below
    // can only come from going back.
    backend->clearRequests();
    ASSERT_TRUE(driver.tapBack());
    ASSERT_TRUE(waitForRequest(kStateListAction, 2));
    allAnswersLanded();
    std::vector<std::string> types;
    for (const auto& request : pages()) {
        EXPECT_EQ(request.valueOr("PageIndex"), "1");
        types.push_back(request.valueOr("ResumeType"));
    }
    // Both lists reload at the same moment and the order of their requests is not part of the
    // rule, so the types are sorted before comparing. The exact match also shows that no list
    // asked twice and that type "3" was not asked for.
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<std::string>{"1", "2"}));
    // Each list had reached 2 before the reload and stands at 2 again, so the reload started over
    // at page 1 instead of carrying on to page 3.
    EXPECT_EQ(list(screen, 0)->PageIndex(), 2);
    EXPECT_EQ(list(screen, 1)->PageIndex(), 2);
}

// The first page brings 10 rows, as many as the page size, so the footer stays ready for more. The
// second is accepted but empty, which is what tells the list that it has ended.
TEST_F(KQResumeStateListsTest, AFullPageOffersMoreAndAnEmptyNextPageEndsTheList) {
    scriptPages([](int index) { return index == 1 ? statesPage(10) : statesPage(0); });
    auto screen = openAnswered(KQShowsResumeStates::kAllStates);
    ASSERT_NE(screen, nullptr);
    auto all = list(screen, 2);
    EXPECT_EQ(all->tableView()->refreshFooter()->state(), ui::RefreshState::Idle);
    ASSERT_TRUE(loadMore(all));
    EXPECT_EQ(pages().back().valueOr("PageIndex"), "2");
    // An accepted page moves the index on even when it brings no rows, so it goes from 2 to 3
    // while the ten rows stay.
    EXPECT_EQ(all->PageIndex(), 3);
    EXPECT_EQ(all->dataArr().size(), 10u);
    EXPECT_EQ(all->tableView()->refreshFooter()->state(), ui::RefreshState::NoMoreData);
}

// The same refusal has two outcomes, depending on what was asked. For a further page the loaded
// rows stay and the footer closes; for a refresh the rows go as well.
TEST_F(KQResumeStateListsTest, ARefusedRefreshEmptiesTheListAndARefusedPageKeepsIt) {
    // Page n starts at row (n - 1) * 10 + 1, so page 2 holds p11 to p20 and no row appears on two
    // pages.
    scriptPages([](int index) { return statesPage(10, (index - 1) * 10 + 1); });
    auto screen = openAnswered(KQShowsResumeStates::kAllStates);
    ASSERT_NE(screen, nullptr);
    auto all = list(screen, 2);
    // Set only after the first page has landed, so that the list has ten rows to keep or to lose.
    refuse("MemberContacts", kStateListAction, "服务器繁忙");
    ASSERT_TRUE(loadMore(all));
    EXPECT_EQ(all->dataArr().size(), 10u);
    EXPECT_EQ(all->tableView()->refreshFooter()->state(), ui::RefreshState::NoMoreData);
    // The backend's message is not put before the user here; the closed footer is the only sign of
    // the refused page.
    EXPECT_FALSE(hudShows("服务器繁忙"));

    all->tableView()->refreshHeader()->beginRefreshing();
    allAnswersLanded();
    EXPECT_TRUE(all->dataArr().empty());
    EXPECT_EQ(all->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(all->tableView()->refreshFooter()->state(), ui::RefreshState::NoMoreData);
    // The header has to come back to Idle after a refusal too, or the list could not be pulled
    // again.
    EXPECT_EQ(all->tableView()->refreshHeader()->state(), ui::RefreshState::Idle);
}

// A refresh that did not arrive used to leave the header spinning: no later pull could send.
TEST_F(KQResumeStateListsTest, AnOfflineRefreshEndsTheHeaderAndKeepsTheListAsItWas) {
    // The second page's size decides the footer's state before the failure: a full page of 10
    // leaves it Idle and a short one of 5 closes it. A failed refresh has to bring back whichever
    // it was, so a fixed state would fail one of the two cases.
    for (const int secondPage : {10, 5}) {
        SCOPED_TRACE(secondPage);
        backend->clearRequests();
        scriptPages([secondPage](int index) {
            return statesPage(index == 2 ? secondPage : 10, (index - 1) * 10 + 1);
        });
        auto screen = openAnswered(KQShowsResumeStates::kBeViewed);
        ASSERT_NE(screen, nullptr);
        auto viewed = list(screen, 0);
        ASSERT_TRUE(loadMore(viewed));
        const auto footerBefore = viewed->tableView()->refreshFooter()->state();
        EXPECT_EQ(footerBefore, secondPage == 10 ? ui::RefreshState::Idle : ui::RefreshState::NoMoreData);
        ASSERT_EQ(viewed->PageIndex(), 3);

        failToAnswer("MemberContacts", kStateListAction);
        // Taken before the pull, so that asked + 1 is the failed refresh and asked + 2 the pull
        // that follows it.
        const size_t asked = pages().size();
        viewed->tableView()->refreshHeader()->beginRefreshing();
        ASSERT_TRUE(waitForRequest(kStateListAction, asked + 1));
        allAnswersLanded();
        EXPECT_EQ(viewed->tableView()->refreshHeader()->state(), ui::RefreshState::Idle);
        // Both loaded pages are still there, 20 or 15 rows, and the index stays at 3, so loading
        // more would go on where it stopped.
        EXPECT_EQ(viewed->dataArr().size(), static_cast<size_t>(10 + secondPage));
        EXPECT_EQ(viewed->PageIndex(), 3);
        EXPECT_EQ(viewed->tableView()->refreshFooter()->state(), footerBefore);
        // With rows still in the list, the failure is told by a separate view.
        EXPECT_NE(driver.findByClassName("NoNetWorkView"), nullptr);

        // The next pull reaches the backend again.
        scriptPages([](int index) { return statesPage(3, (index - 1) * 10 + 1); });
        viewed->tableView()->refreshHeader()->beginRefreshing();
        ASSERT_TRUE(waitForRequest(kStateListAction, asked + 2));
        allAnswersLanded();
        EXPECT_EQ(pages().back().valueOr("PageIndex"), "1");
        EXPECT_EQ(viewed->dataArr().size(), 3u);
        // The three new rows replace the old ones instead of joining them, and the index falls
        // from 3 to 2, as after a first load.
        EXPECT_EQ(viewed->PageIndex(), 2);
    }
}

// Unlike a refused page, one that never arrived says nothing about the list's end. The footer
// therefore goes back to Idle, not to NoMoreData, and the user can pull again.
TEST_F(KQResumeStateListsTest, AnOfflineLoadMoreSaysSoAndEndsTheFooter) {
    scriptPages([](int index) { return statesPage(10, (index - 1) * 10 + 1); });
    auto screen = openAnswered(KQShowsResumeStates::kAllStates);
    ASSERT_NE(screen, nullptr);
    auto all = list(screen, 2);
    failToAnswer("MemberContacts", kStateListAction);
    ASSERT_TRUE(loadMore(all));
    EXPECT_TRUE(waitForHud(KQProgressHUD::kNotNetWorkText));
    EXPECT_EQ(all->tableView()->refreshFooter()->state(), ui::RefreshState::Idle);
    // The index moves only with an answer, so the next attempt asks for page 2 again and no page
    // is skipped.
    EXPECT_EQ(all->PageIndex(), 2);
    EXPECT_EQ(all->dataArr().size(), 10u);
}

// Two requests are under way at once: page 2 from the scroll, then page 1 from the refresh. Adding
// the older answer to the refreshed list would mix rows from before and after the refresh.
TEST_F(KQResumeStateListsTest, APageAskedBeforeARefreshIsDroppedWhenItComes) {
    scriptPages([](int index) { return statesPage(10, (index - 1) * 10 + 1); });
    auto screen = openAnswered(KQShowsResumeStates::kAllStates);
    ASSERT_NE(screen, nullptr);
    auto all = list(screen, 2);
    // Holding the answers fixes the overlap. Without it page 2 could land before the refresh
    // started, and the test would pass without meeting the case.
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == kStateListAction; });
    auto table = all->tableView();
    driver.scroll(table, table->maxContentOffset().y - table->contentOffset().y);
    // The scroll's request has to be held before the refresh begins, as this order is what makes
    // page 2 the outdated one.
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    EXPECT_EQ(pages().back().valueOr("PageIndex"), "2");
    table->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 2; }));
    backend->releaseHeld();
    allAnswersLanded();
    EXPECT_EQ(all->dataArr().size(), 10u);
    // Had page 2 been added, there would be 20 rows ending in p20.
    EXPECT_EQ(all->dataArr().back()->PositionId, "p10");
    EXPECT_EQ(all->PageIndex(), 2);
    // The dropped page's footer did not stay spinning: the next load-more goes out.
    ASSERT_TRUE(loadMore(all));
    EXPECT_EQ(pages().back().valueOr("PageIndex"), "2");
    // Page 2 is asked for a second time and now counts: 10 rows grow to 20 and the index goes from
    // 2 to 3.
    EXPECT_EQ(all->dataArr().size(), 20u);
    EXPECT_EQ(all->PageIndex(), 3);
}

// The rows come as a, b, c with the later day first. The sections must follow the calendar, so b
// stands alone in section 0, while a and c share section 1 in the order they arrived.
TEST_F(KQResumeStateListsTest, InterviewsAreGroupedByDayInCalendarOrder) {
    scriptPages([](int) {
        nlohmann::json rows = nlohmann::json::array();
        for (const auto& [id, time] : std::vector<std::pair<std::string, std::string>>{
                 {"a", "2016/05/04 09:00:00"}, {"b", "2016/05/03 14:30:00"}, {"c", "2016/05/04 15:00:00"}})
            rows.push_back({{"PositionId", id}, {"InterViewTime", time}, {"InterViewAddress", "水贝"}});
        return sandbox::envelope("1", "", rows);
    });
    auto screen = openAnswered(KQShowsResumeStates::kInterviews);
    ASSERT_NE(screen, nullptr);
    auto interviews = std::dynamic_pointer_cast<KQWaitInterviewListController>(list(screen, 1));
    ASSERT_NE(interviews, nullptr);
    // The section keys are the date part of InterViewTime with the time cut off; the same text is
    // the key into dataDic().
    EXPECT_EQ(interviews->dateArr(), (std::vector<std::string>{"2016/05/03", "2016/05/04"}));
    auto table = interviews->tableView();
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    ASSERT_EQ(table->numberOfRowsInSection(1), 2);
    EXPECT_EQ(interviews->dataDic().at("2016/05/04")[0]->PositionId, "a");
    EXPECT_EQ(interviews->dataDic().at("2016/05/04")[1]->PositionId, "c");
    EXPECT_EQ(interviews->tableViewHeightForHeaderInSection(*table, 0), 55);
    auto head = interviews->tableViewViewForHeaderInSection(*table, 0);
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->subviews().size(), 1u);
    auto headCell = std::dynamic_pointer_cast<KQWaitInterviewListHeadCell>(head->subviews().front());
    ASSERT_NE(headCell, nullptr);
    EXPECT_EQ(headCell->titleLabel()->text(), "5月3日  星期二");
    // Section 1, row 0 is row a of 4 May, so the cell shows 09:00. The day is left to the
    // section's header.
    auto cell = std::dynamic_pointer_cast<KQCommonResumeStateCell>(table->cellForRowAtIndexPath({1, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->interviewTime()->text(), "09:00");
    EXPECT_EQ(cell->interviewAddress()->text(), "水贝");
}

// Days used to sort as text: "2016/10/2" came before "2016/9/30".
TEST_F(KQResumeStateListsTest, InterviewDaysSortAsDatesWithUnreadableTextsLast) {
    // Each case gives the days in the wrong order or in mixed notation. Sorted days keep their
    // original text, so "2016/09/29" and "2016/10/2" stay as written and only their places change.
    struct Case {
        const char* name;
        std::vector<std::string> days;
        std::vector<std::string> sorted;
    } cases[] = {
        {"months without leading zeros", {"2016/10/2", "2016/9/30"}, {"2016/9/30", "2016/10/2"}},
        {"zero-padded days as before", {"2016/05/04", "2016/05/03", "2016/12/01"}, {"2016/05/03", "2016/05/04", "2016/12/01"}},
        {"mixed forms", {"2016/10/10", "2016/09/29", "2016/10/2"}, {"2016/09/29", "2016/10/2", "2016/10/10"}},
        {"unreadable last, in text order", {"明天", "", "2017/1/1", "abc"}, {"2017/1/1", "", "abc", "明天"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the last case the one readable date comes first; the rest follow by plain text order,
        // with the empty text ahead of "abc" and the Chinese word last.
        EXPECT_EQ(KQWaitInterviewListController::sortedDays(c.days), c.sorted);
    }
    EXPECT_EQ(KQWaitInterviewListHeadCell::titleForDay("2016/5/3"), "5月3日  星期二");
    // A day that cannot be read still gets a section in the list, but its header title is empty.
    EXPECT_EQ(KQWaitInterviewListHeadCell::titleForDay("下周"), "");
}

// Yearly pay is shown in units of 10000 and monthly pay in units of 1000, with one decimal at
// most: 2250 becomes 2.25 and is shown as 2.3. Daily pay keeps its numbers, a single monthly
// amount is shown as both ends of a range, and text without such an amount passes through. An
// absent value stays absent and does not turn into an empty text.
TEST_F(KQResumeStateListsTest, TheSalaryFollowsThePositionListsRule) {
    struct Case {
        Text payroll;
        Text shown;
    } cases[] = {
        {"50000-80000元/年", "5-8万/年"}, {"2250-2750元/月", "2.3-2.8千/月"}, {"3000-5000元/月", "3-5千/月"},
        {"150-200元/日", "150-200/日"},   {"3000元/月", "3-3千/月"},          {"面议", "面议"},
        {"", ""},                        {std::nullopt, std::nullopt},       {"一万", "一万"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payroll.value_or("(absent)"));
        KQResumeStateCellModel row;
        row.Payroll = c.payroll;
        EXPECT_EQ(row.FormatPayroll(), c.shown);
    }
}

TEST_F(KQResumeStateListsTest, ARowShowsItsTextsAndTheUnreadMark) {
    // Built from the clock at run time, since a cell shows the time of day for today's rows and
    // the date for others. A fixed date would reach the first branch on one day only.
    const std::string today = base::dates::format(base::Date::now(), "yyyy/MM/dd");
    struct Case {
        const char* name;
        Text operateDate;
        bool unread;
        const char* dateText;
    } cases[] = {
        {"today", today + " 09:05:00", true, "09时05分"},
        {"another day", "2016/05/03 10:00:00", false, "05月03日"},
        {"unreadable", "昨天", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto row = std::make_shared<KQResumeStateCellModel>();
        row->PostName = "珠宝鉴定师";
        row->PostCity = "广东-深圳 南山";
        row->CompanyName = "深圳金辉珠宝有限公司";
        row->Payroll = "3000-5000元/月";
        row->OperateDate = c.operateDate;
        row->DisposeStatus = "邀请面试";
        row->InterViewTime = "2016/05/04 15:00:00";
        row->InterViewAddress = "水贝珠宝产业园";
        row->PersonalUnreadStatus = c.unread;
        auto cell = KQCommonResumeStateCell::make();
        cell->setModel(row);
        EXPECT_EQ(cell->postName()->text(), "珠宝鉴定师");
        // The city is what stands between the dash and the space: "广东-深圳 南山" gives "深圳".
        EXPECT_EQ(cell->postCity()->text(), "深圳");
        EXPECT_EQ(cell->companyName()->text(), "深圳金辉珠宝有限公司");
        EXPECT_EQ(cell->payroll()->text(), "3-5千/月");
        // An operate date that cannot be read leaves the label empty; the raw text is not shown.
        EXPECT_EQ(cell->operateDate()->text(), c.dateText);
        EXPECT_EQ(cell->disposeStatus()->text(), "邀请面试");
        EXPECT_EQ(cell->interviewTime()->text(), "15:00");
        EXPECT_EQ(cell->interviewAddress()->text(), "水贝珠宝产业园");
        EXPECT_EQ(cell->redImg()->isHidden(), !c.unread);
        // The unread mark is a round dot, not a red square.
        auto mark = cell->redImg()->image();
        ASSERT_TRUE(mark);
        // The corner is fully transparent and the centre fully opaque, which a filled square could
        // not satisfy.
        EXPECT_EQ(mark->pixelColor(0, 0).alpha, 0);
        EXPECT_EQ(mark->pixelColor(mark->pixelWidth() / 2, mark->pixelHeight() / 2).alpha, 1);
    }
    // Without a dash there is no province to cut off, so the whole text is the city; an absent
    // value gives an empty text.
    EXPECT_EQ(KQResumeStateTexts::city("上海"), "上海");
    EXPECT_EQ(KQResumeStateTexts::city(std::nullopt), "");
}

TEST_F(KQResumeStateListsTest, ARowOpensTheInterviewDetailsOfItsApplication) {
    auto screen = openAnswered(KQShowsResumeStates::kAllStates);
    ASSERT_NE(screen, nullptr);
    auto all = list(screen, 2);
    ASSERT_FALSE(all->dataArr().empty());
    ASSERT_TRUE(driver.selectRow(all->tableView(), 0, 0));
    driver.settle();
    auto details =
        std::dynamic_pointer_cast<KQInterviewDetailsController>(driver.navigationController()->topViewController());
    ASSERT_NE(details, nullptr);
    // The rows are held by shared pointers, so this compares identity: the details screen works on
    // the list's own row and not on another one with equal texts.
    EXPECT_EQ(details->model(), all->dataArr().front());
    EXPECT_EQ(details->title(), "面试");
}

// The fixture has already signed in a seeker, so the visitor has to replace that account before
// the screen is opened.
TEST_F(KQResumeStateListsTest, AVisitorGetsTheLoginScreenInstead) {
    signInAsVisitor();
    // open() is used because openAnswered() gives nullptr when no list request goes out. The
    // screen object is still returned, although the login screen is what ends up on top.
    auto screen = open(KQShowsResumeStates::kBeViewed);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(driver.navigationController()->topViewController()->className(), "KQLoginViewController");
}

}  // namespace
