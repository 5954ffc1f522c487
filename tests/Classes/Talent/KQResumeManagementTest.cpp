// The company's resume management: the tabbed screen, its pending and all-resumes lists and the
// interviews by day, against the demo backend on loopback; and the rows' cells.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQShowsResumeManagement.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Talent/KQAllResumeListViewController.h"
#include "Classes/Talent/KQCommonResumeManageCell.h"
#include "Classes/Talent/KQCommonResumeManageCellModel.h"
#include "Classes/Talent/KQInterviewListCell.h"
#include "Classes/Talent/KQInterviewListViewController.h"
#include "Classes/Talent/KQPendingListViewController.h"
#include "Classes/Talent/KQResumeDetailsController.h"
#include "Classes/Talent/KQResumeManagementViewController.h"
#include "Classes/Talent/TalentScenes.h"
#include "platform/base/Date.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

// The pending, all-resumes and interviews lists all page through this one action, told apart by
// ResumeType. Requests for the days go by the second name, so counts taken with sent() do not
// include them.
constexpr const char* kReceivedAction = "GetRecruitmentMessage";
constexpr const char* kDaysAction = "GetInterviewTimesForCompany";

// A scripted page of `items` received resumes, candidates "u<first>"...
nlohmann::json receivedPage(int items, int first = 1) {
    nlohmann::json list = nlohmann::json::array();
    // Ids run on from `first`, so page 2 made with receivedPage(10, 11) holds u11 to u20 and a
    // row's id tells which page it came from. Zero items give an empty list in a "1" envelope,
    // which the tests use as the page after the last.
    for (int i = first; i < first + items; ++i)
        list.push_back({{"ToUserId", "u" + std::to_string(i)},
                        {"PositionId", "p" + std::to_string(i)},
                        {"RealName", "候选人" + std::to_string(i)},
                        {"UpdateDate", "2021/03/07 10:00:00"}});
    // The rows can be reached under "userInfo" in the envelope; scriptDayPages relies on that key
    // to rename them.
    return sandbox::envelope("1", "", list);
}

// The times go out exactly as given, because the tests compare the InterviewTime of later requests
// with the same strings. An empty vector makes a "1" answer with no days, which is not a refusal.
nlohmann::json daysAnswer(const std::vector<std::string>& times) {
    nlohmann::json days = nlohmann::json::array();
    for (const auto& time : times) days.push_back({{"InterViewTime", time}});
    return sandbox::envelope("1", "", days);
}

// Opens the tabbed screen on a plain root and drives it through the inherited `driver`, while the
// inherited `backend` logs, scripts or holds the requests. Most helpers return null or false when
// a step fails, so callers assert on the result before going on.
class KQResumeManagementTest : public kqx::testing::AccountScreensTest {
  protected:
    // The scenes are registered and the company signed in before a test body runs, since open()
    // takes its screen from the storyboard and the lists send the account's id with each request
    // checked here.
    void SetUp() override {
        AccountScreensTest::SetUp();
        registerTalentScenes();
        signIn(kCompanyId, "1");
    }

    // What the company's home tab and centre do: make the scene, choose the tab, push it.
    std::shared_ptr<KQResumeManagementViewController> open(int initViewIndex) {
        // A missing board, an unknown scene or a scene of another class all end in a null pointer
        // here.
        auto board = ui::Storyboard::storyboardWithName(KQShowsResumeManagement::kStoryboard);
        auto screen = std::dynamic_pointer_cast<KQResumeManagementViewController>(
            board ? board->instantiateViewControllerWithIdentifier(KQShowsResumeManagement::kScene)
                  : nullptr);
        if (!screen) return nullptr;
        // The index is set before the push, so it is in place when the screen builds its first
        // tab. Showing a fresh root first also replaces the screen of an earlier loop case and
        // gives the back button somewhere to return to.
        screen->setInitViewIndex(initViewIndex);
        show(std::make_shared<ui::ViewController>());
        return push(screen);
    }

    // `requests` is a total over the backend's log, not a number of new requests. A test that
    // opens the screen several times clears the log before each round, or the wait would be met by
    // the request of the round before.
    std::shared_ptr<KQResumeManagementViewController> openAnswered(int initViewIndex, size_t requests = 1) {
        auto screen = open(initViewIndex);
        if (!screen || !waitForRequest(kReceivedAction, requests)) return nullptr;
        allAnswersLanded();
        return screen;
    }

    // Finds a tab's list by its type among the children built so far. Null means that the tab has
    // not been built yet, which the tests also use as a check in itself.
    template <class List>
    static std::shared_ptr<List> child(const std::shared_ptr<KQResumeManagementViewController>& screen) {
        for (const auto& built : screen->childViewControllers())
            if (auto list = std::dynamic_pointer_cast<List>(built)) return list;
        return nullptr;
    }

    // Gives the logged requests of one action in the order of the log, so at(0) is the first and
    // back() the latest. Each call reads the log anew, so a count kept from earlier does not grow
    // by itself.
    std::vector<sandbox::BackendRequest> sent(const std::string& action = kReceivedAction) {
        std::vector<sandbox::BackendRequest> found;
        for (auto& request : backend->requests())
            if (request.action == action) found.push_back(std::move(request));
        return found;
    }

    // Answers the received-resume lists by type, day and page.
    void scriptPages(
        std::function<nlohmann::json(const std::string& type, const std::string& day, int page)> answer) {
        // The handler owns a copy of `answer`, as it outlives this call and runs when requests
        // come in. A request without a PageIndex counts as page 0, so std::stoi gets a number even
        // then.
        backend->handle("MemberContacts", kReceivedAction, [answer](const sandbox::BackendRequest& request) {
            return answer(request.valueOr("ResumeType"), request.valueOr("InterviewTime"),
                          std::stoi(request.valueOr("PageIndex", "0")));
        });
    }

    void scriptDays(const std::vector<std::string>& times) {
        backend->handle("MemberContacts", kDaysAction,
                        [times](const sandbox::BackendRequest&) { return daysAnswer(times); });
    }

    // The count is taken before the drag, so the wait is for a request that this drag caused:
    // after one page `before` is 1 and the wait is for the second. False means that the drag asked
    // for nothing, as when the list has ended.
    bool loadMore(const std::shared_ptr<ui::TableView>& table) {
        const size_t before = sent().size();
        dragToEnd(table);
        if (!waitForRequest(kReceivedAction, before + 1)) return false;
        allAnswersLanded();
        return true;
    }

    // Starts the header directly instead of dragging it, then waits for the new request in the
    // same way as loadMore. The answer has been handled when this returns true, so the rows can be
    // checked at once.
    bool pull(const std::shared_ptr<ui::TableView>& table) {
        const size_t before = sent().size();
        table->refreshHeader()->beginRefreshing();
        if (!waitForRequest(kReceivedAction, before + 1)) return false;
        allAnswersLanded();
        return true;
    }

    // Settles the interface but does not wait for a request, because a tap on a tab already built
    // sends none. Tests that expect one wait for it themselves.
    bool tapTab(const std::shared_ptr<KQResumeManagementViewController>& screen, int tab) {
        const bool tapped = driver.tap(screen->tabBtns()[static_cast<size_t>(tab)]);
        driver.settle();
        return tapped;
    }

    // Idle means that another page can be asked for, NoMoreData that the last page received was
    // short or empty, or that the first was refused.
    static ui::RefreshState footerState(const std::shared_ptr<ui::TableView>& table) {
        return table->refreshFooter()->state();
    }
};

// --- The tabbed screen

TEST_F(KQResumeManagementTest, EachTabBuildsOnlyItsListUnderTheDivider) {
    struct Case {
        int tab;
        const char* className;
    } cases[] = {
        {KQShowsResumeManagement::kPending, "KQPendingListViewController"},
        {KQShowsResumeManagement::kInterviews, "KQInterviewListViewController"},
        {KQShowsResumeManagement::kAllResumes, "KQAllResumeListViewController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        // Without this the wait below would be satisfied by the request of the tab opened in the
        // previous round.
        backend->clearRequests();
        auto screen = open(c.tab);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(waitForRequest(kReceivedAction));
        allAnswersLanded();
        EXPECT_EQ(screen->title(), "简历管理");
        ASSERT_EQ(screen->childViewControllers().size(), 1u);
        EXPECT_EQ(screen->childViewControllers()[0]->className(), c.className);
        for (int tab = 0; tab < 3; ++tab) {
            // A tab's number is also its position in views() and tabBtns(). The slot of a tab not
            // yet built is null, so code that walks views() has to check each one.
            EXPECT_EQ(screen->views()[static_cast<size_t>(tab)] != nullptr, tab == c.tab);
            EXPECT_EQ(screen->tabBtns()[static_cast<size_t>(tab)]->isSelected(), tab == c.tab);
        }
        const auto listFrame = screen->views()[static_cast<size_t>(c.tab)]->frame();
        const auto root = screen->view()->bounds();
        // The list begins where the divider ends and reaches the bottom of the root view, so it
        // neither lies under the tabs nor leaves a gap.
        EXPECT_EQ(listFrame.y(), screen->cutView()->frame().maxY());
        EXPECT_EQ(listFrame.maxY(), root.maxY());
        EXPECT_EQ(listFrame.width(), root.width());
    }
}

// The valid indexes are 0 to 2. The cases take one below, the first above and one further off, and
// the screen still has to open, with its three buttons unselected and no list request sent.
TEST_F(KQResumeManagementTest, AnIndexNamingNoTabSelectsNoneAndBuildsNothing) {
    for (const int index : {-1, 3, 7}) {
        SCOPED_TRACE(index);
        backend->clearRequests();
        auto screen = open(index);
        ASSERT_NE(screen, nullptr);
        allAnswersLanded();
        EXPECT_TRUE(screen->childViewControllers().empty());
        for (const auto& button : screen->tabBtns()) EXPECT_FALSE(button->isSelected());
        EXPECT_TRUE(sent().empty());
    }
}

TEST_F(KQResumeManagementTest, ATabIsBuiltAtItsFirstTapAndKeepsItsRowsPageAndScroll) {
    // Runs on the demo backend's own rows, so the number of rows is noted and compared later
    // instead of being written down here.
    auto screen = openAnswered(KQShowsResumeManagement::kAllResumes);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(child<KQPendingListViewController>(screen), nullptr);
    auto all = child<KQAllResumeListViewController>(screen);
    ASSERT_NE(all, nullptr);
    ASSERT_TRUE(loadMore(all->tableView()));
    // PageIndex holds the page to ask for next, not the last one received: it starts at 1, becomes
    // 2 after the first page and 3 after the second.
    ASSERT_EQ(all->PageIndex(), 3);
    const auto rows = all->dataArr().size();
    const double scrolled = all->tableView()->contentOffset().y;
    ASSERT_GT(scrolled, 0);

    // The selected tab's tap does nothing.
    const size_t asked = sent().size();
    ASSERT_TRUE(tapTab(screen, KQShowsResumeManagement::kAllResumes));
    allAnswersLanded();
    EXPECT_EQ(sent().size(), asked);

    ASSERT_TRUE(tapTab(screen, KQShowsResumeManagement::kPending));
    // The pending list's first page is the only request added since `asked` was taken.
    ASSERT_TRUE(waitForRequest(kReceivedAction, asked + 1));
    allAnswersLanded();
    EXPECT_EQ(sent().back().valueOr("ResumeType"), "1");
    EXPECT_TRUE(screen->views()[2]->isHidden());
    EXPECT_FALSE(screen->views()[0]->isHidden());

    ASSERT_TRUE(tapTab(screen, KQShowsResumeManagement::kAllResumes));
    allAnswersLanded();
    // Still asked + 1: going back to the built tab shows the same list object again, so its rows,
    // next page and scroll offset survive and no reload takes place.
    EXPECT_EQ(sent().size(), asked + 1);
    EXPECT_EQ(all->dataArr().size(), rows);
    EXPECT_EQ(all->PageIndex(), 3);
    EXPECT_EQ(all->tableView()->contentOffset().y, scrolled);
}

// --- The pending and all-resumes lists

TEST_F(KQResumeManagementTest, TheListsAskForTheirTypeTenAPageAsTheCompany) {
    struct Case {
        int tab;
        const char* type;
    } cases[] = {{KQShowsResumeManagement::kPending, "1"}, {KQShowsResumeManagement::kAllResumes, "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        backend->clearRequests();
        auto screen = openAnswered(c.tab);
        ASSERT_NE(screen, nullptr);
        // Both lists derive from KQResumeManageListController, so one set of checks covers their
        // rows, paging and footer.
        auto list =
            std::dynamic_pointer_cast<KQResumeManageListController>(screen->childViewControllers().at(0));
        ASSERT_NE(list, nullptr);
        const auto first = sent().at(0);
        // Compares the whole list of names, so a field added to, dropped from or moved within the
        // request fails here. The interviews list sends the same seven, which its own test checks.
        EXPECT_EQ(headerNames(first),
                  (std::vector<std::string>{"CompanyId", "LoginPwd", "InterviewTime", "ResumeType",
                                            "PageIndex", "PageSize", "userId"}));
        EXPECT_EQ(first.valueOr("CompanyId"), kCompanyId);
        // These two lists have no day, yet the field has to be sent empty. The "(absent)" default
        // tells a field sent empty from one left out, which would both read as an empty string
        // otherwise.
        EXPECT_EQ(first.valueOr("InterviewTime", "(absent)"), "");
        EXPECT_EQ(first.valueOr("ResumeType"), c.type);
        EXPECT_EQ(first.valueOr("PageIndex"), "1");
        EXPECT_EQ(first.valueOr("PageSize"), "10");
        // The demo company's lists run over more than a page.
        EXPECT_EQ(list->dataArr().size(), 10u);
        EXPECT_EQ(list->PageIndex(), 2);
        // Ten rows fill a page of ten, so the list cannot know yet whether more follow and leaves
        // the footer ready for another drag.
        EXPECT_EQ(footerState(list->tableView()), ui::RefreshState::Idle);
        ASSERT_TRUE(loadMore(list->tableView()));
        EXPECT_EQ(sent().back().valueOr("PageIndex"), "2");
        EXPECT_GT(list->dataArr().size(), 10u);
    }
}

TEST_F(KQResumeManagementTest, PagesEndOnAShortPageAndAPullStartsAgainAtPageOne) {
    // In the first case a full page of 10 is followed by an empty one, so the end shows only after
    // a second request. In the second the 4 rows are already fewer than 10, so the list ends at
    // once; -1 marks that no second page is asked for.
    struct Case {
        int firstPage;
        int secondPage;
        size_t rows;
    } cases[] = {{10, 0, 10}, {4, -1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstPage);
        backend->clearRequests();
        // The handler stays with the backend and is called later, so it captures a copy of the
        // case by value.
        const Case now = c;
        scriptPages([now](const std::string&, const std::string&, int page) {
            // Page 1 starts at u1 and page 2 at u11, from (page - 1) * 10 + 1. std::max turns the
            // -1 marker into an empty page should page 2 be asked for after all.
            return receivedPage(page == 1 ? now.firstPage : std::max(now.secondPage, 0), (page - 1) * 10 + 1);
        });
        auto screen = openAnswered(KQShowsResumeManagement::kPending);
        ASSERT_NE(screen, nullptr);
        auto pending = child<KQPendingListViewController>(screen);
        const auto table = pending->tableView();
        if (c.secondPage >= 0) {
            EXPECT_EQ(footerState(table), ui::RefreshState::Idle);
            ASSERT_TRUE(loadMore(table));
            EXPECT_EQ(sent().back().valueOr("PageIndex"), "2");
        }
        EXPECT_EQ(pending->dataArr().size(), c.rows);
        EXPECT_EQ(table->numberOfRowsInSection(0), static_cast<int>(c.rows));
        EXPECT_EQ(footerState(table), ui::RefreshState::NoMoreData);

        ASSERT_TRUE(pull(table));
        EXPECT_EQ(sent().back().valueOr("PageIndex"), "1");
        // The pull has to reset the paging although the footer had reached NoMoreData. The next
        // page is 2 again, also in the case where page 1 brings only 4 rows.
        EXPECT_EQ(pending->PageIndex(), 2);
        EXPECT_EQ(pending->dataArr().size(), static_cast<size_t>(c.firstPage));
    }
}

TEST_F(KQResumeManagementTest, ARefusedFirstPageEmptiesTheListSilently) {
    auto screen = openAnswered(KQShowsResumeManagement::kAllResumes);
    ASSERT_NE(screen, nullptr);
    auto all = child<KQAllResumeListViewController>(screen);
    ASSERT_FALSE(all->dataArr().empty());
    // The refusal is set up after the demo rows have arrived, so the pull has something to clear.
    // The old rows must not stay, the footer must not invite another page, and the backend's
    // message must not reach the user.
    refuse("MemberContacts", kReceivedAction, "服务器繁忙");
    ASSERT_TRUE(pull(all->tableView()));
    EXPECT_TRUE(all->dataArr().empty());
    EXPECT_EQ(all->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(footerState(all->tableView()), ui::RefreshState::NoMoreData);
    EXPECT_FALSE(hudShows("服务器繁忙"));
}

TEST_F(KQResumeManagementTest, ARowOpensItsResumeDetailsAndComingBackReloads) {
    scriptPages([](const std::string&, const std::string&, int page) {
        return receivedPage(10, (page - 1) * 10 + 1);
    });
    auto screen = openAnswered(KQShowsResumeManagement::kPending);
    ASSERT_NE(screen, nullptr);
    auto pending = child<KQPendingListViewController>(screen);
    // Two pages are loaded first, so that the reload on coming back can be told from a list left
    // as it was: 20 rows have to shrink to 10.
    ASSERT_TRUE(loadMore(pending->tableView()));
    ASSERT_TRUE(driver.selectRow(pending->tableView(), 0, 2));
    driver.settle();
    auto details = std::dynamic_pointer_cast<KQResumeDetailsController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(details, nullptr);
    // Rows count from 0 and the scripted ids from 1, so row 2 is candidate u3 with position p3.
    EXPECT_EQ(details->toUserId(), "u3");
    EXPECT_EQ(details->positionId(), "p3");
    EXPECT_TRUE(details->isShowInterviewInfo());
    allAnswersLanded();

    // Counted while the details are on top, so the next list request can only come from the list
    // appearing again.
    const size_t asked = sent().size();
    ASSERT_TRUE(driver.tapBack());
    ASSERT_TRUE(waitForRequest(kReceivedAction, asked + 1));
    allAnswersLanded();
    EXPECT_EQ(sent().back().valueOr("PageIndex"), "1");
    EXPECT_EQ(pending->dataArr().size(), 10u);
    EXPECT_EQ(pending->PageIndex(), 2);
}

// A first page that did not arrive used to leave the no-network placeholder over the list for
// good, also over the rows of a later good page.
TEST_F(KQResumeManagementTest, AGoodPageAfterAnOfflineOneLiftsThePlaceholderAndPagesOnFromTwo) {
    // The request still reaches the backend and is logged, so openAnswered succeeds although the
    // list gets no answer.
    failToAnswer("MemberContacts", kReceivedAction);
    auto screen = openAnswered(KQShowsResumeManagement::kPending);
    ASSERT_NE(screen, nullptr);
    auto pending = child<KQPendingListViewController>(screen);
    EXPECT_NE(driver.findByClassName("NoNetWorkView"), nullptr);
    EXPECT_EQ(pending->tableView()->refreshHeader()->state(), ui::RefreshState::Idle);
    // A failed first page must not advance the paging. Were it 2 here, the next load would skip
    // the first ten rows.
    EXPECT_EQ(pending->PageIndex(), 1);

    // Takes the place of the failing handler, so the pull below gets a good first page from the
    // same open screen.
    scriptPages([](const std::string&, const std::string&, int page) {
        return receivedPage(10, (page - 1) * 10 + 1);
    });
    ASSERT_TRUE(pull(pending->tableView()));
    EXPECT_EQ(driver.findByClassName("NoNetWorkView"), nullptr);
    EXPECT_EQ(pending->dataArr().size(), 10u);
    ASSERT_TRUE(loadMore(pending->tableView()));
    EXPECT_EQ(sent().back().valueOr("PageIndex"), "2");
    EXPECT_EQ(pending->dataArr().size(), 20u);
}

// A page asked before the list reloaded on coming back used to land after the new first page.
TEST_F(KQResumeManagementTest, APageAskedBeforeAReloadIsDropped) {
    scriptPages([](const std::string&, const std::string&, int page) {
        return receivedPage(10, (page - 1) * 10 + 1);
    });
    auto screen = openAnswered(KQShowsResumeManagement::kAllResumes);
    ASSERT_NE(screen, nullptr);
    auto all = child<KQAllResumeListViewController>(screen);
    // Holding the answers puts both requests in flight at once: page 2 from the drag, then page 1
    // from the reload. They are released together, so the older answer arrives when the list has
    // already started over.
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == kReceivedAction; });
    auto table = all->tableView();
    dragToEnd(table);
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    EXPECT_EQ(sent().back().valueOr("PageIndex"), "2");
    // Another screen covers the list and goes: the list reloads.
    push(std::make_shared<ui::ViewController>());
    ASSERT_TRUE(driver.tapBack());
    driver.settle();
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 2; }));
    backend->releaseHeld();
    allAnswersLanded();
    EXPECT_EQ(all->dataArr().size(), 10u);
    // The last row is u10 when only the reload's page was taken. Had the old page 2 been added as
    // well, there would be 20 rows ending in u20 and the next page would be 3.
    EXPECT_EQ(all->dataArr().back()->ToUserId, "u10");
    EXPECT_EQ(all->PageIndex(), 2);
}

// --- The interviews by day

TEST_F(KQResumeManagementTest, TheFirstDayNotPastIsSelected) {
    // The result is dereferenced without a check, so the texts passed in must match the pattern in
    // full.
    const auto at = [](const char* text) { return *base::dates::parse(text, "yyyy-MM-dd HH:mm:ss"); };
    const std::vector<std::string> days = {"2016/5/1 9:00:00", "2016/5/3 14:30:00", "2016/5/9 10:00:00"};
    // With now at noon on 4 May, the days of 1 and 3 May are past and 9 May, index 2, is chosen.
    // When all are past the last one is taken. In the unreadable case index 0 is past and the walk
    // stops at index 1, the text it cannot read.
    struct Case {
        const char* name;
        std::vector<std::string> times;
        base::Date now;
        int selected;
    } cases[] = {
        {"now on 4 May", days, at("2016-05-04 12:00:00"), 2},
        {"after all", days, at("2016-06-01 12:00:00"), 2},
        {"before all", days, at("2016-04-01 12:00:00"), 0},
        {"an unreadable time ends the walk",
         {"2016/5/1 9:00:00", "tomorrow", "2016/5/9 10:00:00"},
         at("2016-05-04 12:00:00"),
         1},
        {"no days keep the index", {}, at("2016-05-04 12:00:00"), 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument is the index to keep when there are no days. 5 lies outside the three
        // days, so it cannot be mistaken for a position found by the walk.
        EXPECT_EQ(KQInterviewListViewController::firstSelectedDay(c.times, c.now, 5), c.selected);
    }
}

// The month and day are padded to two digits and the weekday goes on a second line: 2016/5/4
// becomes 05月04日 over 星期三. A time in another format, or an empty one, gives an empty title instead
// of a wrong date.
TEST_F(KQResumeManagementTest, ADaysTitleIsItsDateAndWeekdayInChinese) {
    struct Case {
        const char* time;
        const char* title;
    } cases[] = {
        {"2016/5/4 9:05:00", "05月04日\n星期三"},
        {"2016/12/25 14:30:00", "12月25日\n星期日"},
        {"2016-05-04", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(KQInterviewListViewController::dayTitle(c.time), c.title);
    }
}

class KQInterviewDaysTest : public KQResumeManagementTest {
  protected:
    // The tests expect the strip to open on day 0, which holds as long as the clock reads before
    // the first of these days; firstSelectedDay would pick a later one after that.
    static constexpr const char* kDayA = "2030/5/1 9:00:00";
    static constexpr const char* kDayB = "2030/5/3 14:30:00";
    static constexpr const char* kDayC = "2030/5/9 10:00:00";

    // Every day with `full` rows on its first page, 10 on every later one; the rows of a day
    // are named after it.
    void scriptDayPages(int full = 10) {
        scriptPages([full](const std::string&, const std::string& day, int page) {
            // `full` changes the first page only. With the default of 10 a day does not run out,
            // since each later page is full too; a smaller number makes the day end on its first
            // page.
            auto answer = receivedPage(page == 1 ? full : 10, (page - 1) * 10 + 1);
            // The day in the name shows which request a row came from. The ids cannot, as they are
            // the same on each day.
            for (auto& row : answer["userInfo"]) row["RealName"] = day;
            return answer;
        });
    }

    std::shared_ptr<KQInterviewListViewController> openDays(size_t requests = 1) {
        auto screen = open(KQShowsResumeManagement::kInterviews);
        if (!screen) return nullptr;
        // The list request goes out only after the days have arrived, so waiting for it covers the
        // days request too. With no days it would not come; a count of 0 skips the wait.
        if (requests > 0 && !waitForRequest(kReceivedAction, requests)) return nullptr;
        allAnswersLanded();
        // The caller gets just the child list, so the fixture keeps the tabbed screen that owns
        // it.
        screen_ = screen;
        return child<KQInterviewListViewController>(screen);
    }

    // Finds the button by its label, "day0" for the first, and returns false if there is none. It
    // does not wait for answers, so it can also be used while the backend is holding them.
    bool tapDay(const std::shared_ptr<KQInterviewListViewController>& days, int index) {
        auto button = driver.findByAccessibilityLabel("day" + std::to_string(index));
        if (!button) return false;
        // A day scrolled out of the strip is brought into view first, as a finger would.
        days->dateScrollView()->scrollRectToVisible(button->frame(), false);
        if (!driver.tap(button)) return false;
        driver.settle();
        return true;
    }

    bool tapDayAnswered(const std::shared_ptr<KQInterviewListViewController>& days, int index) {
        return tapDay(days, index) && allAnswersLanded();
    }

    std::shared_ptr<KQResumeManagementViewController> screen_;
};

TEST_F(KQInterviewDaysTest, TheSelectedDaysRowsComeWithItsTimeAsReceived) {
    scriptDays({kDayA, kDayB, kDayC});
    scriptDayPages();
    auto days = openDays();
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->dateArr(),
              (std::vector<std::string>{"05月01日\n星期三", "05月03日\n星期五", "05月09日\n星期四"}));
    EXPECT_EQ(days->itemIndex(), 0);
    const auto first = sent().at(0);
    EXPECT_EQ(headerNames(first),
              (std::vector<std::string>{"CompanyId", "LoginPwd", "InterviewTime", "ResumeType", "PageIndex",
                                        "PageSize", "userId"}));
    // The day goes back to the backend as the text it came in, 2030/5/1 9:00:00, not as the title
    // shown or a reformatted date.
    EXPECT_EQ(first.valueOr("InterviewTime"), kDayA);
    EXPECT_EQ(first.valueOr("ResumeType"), "2");
    const auto daysAsked = sent(kDaysAction).at(0);
    EXPECT_EQ(headerNames(daysAsked), (std::vector<std::string>{"CompanyId", "LoginPwd", "userId"}));
    ASSERT_EQ(days->dataArr().size(), 10u);
    EXPECT_EQ(days->dataArr()[0]->RealName, kDayA);
    // The strip is four days wide; the first day's button is selected.
    EXPECT_EQ(days->dateScrollView()->contentSize().width, ui::Screen::main().bounds().width() / 4 * 3);
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::Button>(driver.findByAccessibilityLabel("day0"))->isSelected());
}

TEST_F(KQInterviewDaysTest, ATappedDayMovesToTheLeftEdgeAndAKeptDayAsksNothing) {
    scriptDays({kDayA, kDayB, kDayC});
    scriptDayPages();
    auto days = openDays();
    ASSERT_NE(days, nullptr);
    const double width = ui::Screen::main().bounds().width() / 4;

    ASSERT_TRUE(tapDayAnswered(days, 2));
    // The three days together are narrower than the screen, yet the offset has to be two full
    // buttons. Limiting it to the range of the content would leave the tapped day where it was.
    EXPECT_EQ(days->dateScrollView()->contentOffset().x, width * 2);
    EXPECT_EQ(days->itemIndex(), 2);
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::Button>(driver.findByAccessibilityLabel("day2"))->isSelected());
    EXPECT_FALSE(
        std::dynamic_pointer_cast<ui::Button>(driver.findByAccessibilityLabel("day0"))->isSelected());
    // One request for day A at opening and one for day C at the tap.
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(sent().back().valueOr("InterviewTime"), kDayC);
    EXPECT_EQ(days->dataArr().at(0)->RealName, kDayC);

    ASSERT_TRUE(tapDayAnswered(days, 0));
    EXPECT_EQ(days->itemIndex(), 0);
    // Day A's rows were kept when the user left it, so coming back shows them without a third
    // request.
    EXPECT_EQ(sent().size(), 2u);
    EXPECT_EQ(days->dataArr().at(0)->RealName, kDayA);
    EXPECT_EQ(days->tableView()->numberOfRowsInSection(0), 10);

    // The table's own scrolling leaves the day as it is.
    driver.scroll(days->tableView(), 200);
    driver.settle();
    EXPECT_EQ(days->itemIndex(), 0);
    EXPECT_EQ(sent().size(), 2u);
}

TEST_F(KQInterviewDaysTest, EachDayPagesOnItsOwn) {
    scriptDays({kDayA, kDayB});
    scriptDayPages();
    auto days = openDays();
    ASSERT_NE(days, nullptr);
    ASSERT_TRUE(loadMore(days->tableView()));
    EXPECT_EQ(sent().back().valueOr("PageIndex"), "2");
    EXPECT_EQ(sent().back().valueOr("InterviewTime"), kDayA);
    ASSERT_TRUE(tapDayAnswered(days, 1));
    // Day B has just received its first page, so its next is 2, although day A already stands at
    // 3. A counter shared by the days would fail here or at the request for A's page 3 below.
    EXPECT_EQ(days->PageIndex(), 2);
    ASSERT_TRUE(tapDayAnswered(days, 0));
    EXPECT_EQ(days->dataArr().size(), 20u);
    ASSERT_TRUE(loadMore(days->tableView()));
    EXPECT_EQ(sent().back().valueOr("PageIndex"), "3");
    EXPECT_EQ(sent().back().valueOr("InterviewTime"), kDayA);
    EXPECT_EQ(days->dataArr().size(), 30u);
}

TEST_F(KQInterviewDaysTest, NoDaysSayNoInterviewDataAndALoadMoreSendsNothing) {
    scriptDays({});
    // Opened by hand because openDays waits for a list request, and none is sent when there are no
    // days.
    auto screen = open(KQShowsResumeManagement::kInterviews);
    ASSERT_NE(screen, nullptr);
    auto days = child<KQInterviewListViewController>(screen);
    ASSERT_NE(days, nullptr);
    EXPECT_TRUE(waitForHud(KQInterviewListViewController::kNoDaysText));
    allAnswersLanded();
    EXPECT_TRUE(days->dateArr().empty());
    EXPECT_EQ(days->tableView()->refreshHeader()->state(), ui::RefreshState::Idle);
    // Called directly, as there are no rows to drag. With no day to ask for, it has to end the
    // footer's refreshing itself, since no answer will come to do so.
    days->loadMoreData();
    allAnswersLanded();
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(days->tableView()->refreshFooter()->isRefreshing());
}

// An answer for a day left used to be filed under the day shown, or to land after the days came
// again.
TEST_F(KQInterviewDaysTest, AnswersForADayLeftOrBeforeTheDaysCameAgainAreDropped) {
    scriptDays({kDayA, kDayB});
    scriptDayPages();
    auto days = openDays();
    ASSERT_NE(days, nullptr);
    ASSERT_TRUE(tapDayAnswered(days, 1));
    ASSERT_TRUE(tapDayAnswered(days, 0));
    // Both days now have their first page, so further taps between them send nothing and the only
    // answer held next is the load-more.
    ASSERT_EQ(sent().size(), 2u);
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == kReceivedAction; });
    auto table = days->tableView();
    dragToEnd(table);
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    // Day B, kept, while A's second page is on its way.
    ASSERT_TRUE(tapDay(days, 1));
    EXPECT_EQ(backend->heldCount(), 1u);
    backend->releaseHeld();
    allAnswersLanded();
    EXPECT_EQ(days->itemIndex(), 1);
    // Day A's second page arrived while B was shown. It must neither add to B's 10 rows nor
    // replace them.
    ASSERT_EQ(days->dataArr().size(), 10u);
    EXPECT_EQ(days->dataArr().back()->RealName, kDayB);
    // A kept its first page only and asks for its second again.
    ASSERT_TRUE(tapDayAnswered(days, 0));
    EXPECT_EQ(days->dataArr().size(), 10u);
    // The dropped page must not count as received either. Had A moved on to 3, its rows 11 to 20
    // could not be loaded any more.
    EXPECT_EQ(days->PageIndex(), 2);

    // A load-more held while the screen comes back and the days come again.
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == kReceivedAction; });
    dragToEnd(table);
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    push(std::make_shared<ui::ViewController>());
    ASSERT_TRUE(driver.tapBack());
    driver.settle();
    ASSERT_TRUE(waitForRequest(kDaysAction, 2));
    // The days request is not held, so its second answer comes through and starts a new first
    // page. That one joins the old load-more among the held answers.
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 2; }));
    backend->releaseHeld();
    allAnswersLanded();
    EXPECT_EQ(days->dataArr().size(), 10u);
    // Only the new first page is taken; with the old page 2 there would be 20 rows and the next
    // page would be 3.
    EXPECT_EQ(days->PageIndex(), 2);
}

// The days request hid its busy view only while its screen lived: one left before the days came
// left "加载中..." on the window.
TEST_F(KQInterviewDaysTest, TheDaysBusyViewEndsWithTheRequestAlsoOnceTheScreenWent) {
    struct Case {
        const char* name;
        bool offline;
    } cases[] = {{"answered", false}, {"offline", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend->clearRequests();
        if (c.offline)
            failToAnswer("MemberContacts", kDaysAction);
        else
            scriptDays({kDayA});
        // Only the days answer is held back, so the screen can be left while the request is still
        // running and before any day is known.
        backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == kDaysAction; });
        std::weak_ptr<ui::ViewController> gone;
        {
            // Uses open() and an inner scope instead of openDays, which would keep the screen in
            // screen_. With a strong reference left in the test, the list could not go away below.
            auto screen = open(KQShowsResumeManagement::kInterviews);
            ASSERT_NE(screen, nullptr);
            gone = child<KQInterviewListViewController>(screen);
            ASSERT_FALSE(gone.expired());
        }
        ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
        EXPECT_NE(driver.findByText("加载中..."), nullptr);
        show(std::make_shared<ui::ViewController>());
        // The running request must not keep the list alive: it has to be gone while the answer is
        // still held. The answer then finds no list, but the busy view still has to be taken down.
        ASSERT_TRUE(waitFor([&] { return gone.expired(); }));
        backend->releaseHeld();
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(driver.findByText("加载中..."), nullptr);
        EXPECT_TRUE(driver.findAllByClassName("LoadingView").empty());
        // No list is left to choose a day, so the late answer must not lead to a request for
        // resumes.
        EXPECT_TRUE(sent().empty());
    }
}

TEST_F(KQInterviewDaysTest, ARowOpensItsResumeDetailsWithTheInterview) {
    scriptDays({kDayA});
    scriptDayPages(3);
    auto days = openDays();
    ASSERT_NE(days, nullptr);
    // Three rows are fewer than a page of ten, so the day ends with its first page.
    EXPECT_EQ(footerState(days->tableView()), ui::RefreshState::NoMoreData);
    ASSERT_TRUE(driver.selectRow(days->tableView(), 0, 1));
    driver.settle();
    auto details = std::dynamic_pointer_cast<KQResumeDetailsController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->toUserId(), "u2");
    EXPECT_EQ(details->positionId(), "p2");
    EXPECT_TRUE(details->isShowInterviewInfo());
    allAnswersLanded();
}

// --- Cells

TEST_F(KQResumeManagementTest, ARowShowsItsRecordAndTheDayListsRowItsTimeOfDay) {
    // Today's date comes from the clock, because the time label depends on it: a record of today
    // shows its hour and minute, 09时05分, while one of another day shows month and day, 03月07日.
    const std::string today = base::dates::format(base::Date::now(), "yyyy/MM/dd");
    struct Case {
        const char* name;
        nlohmann::json entry;
        const char* gender;
        const char* city;
        const char* time;
        const char* timeOfDay;
        bool dot;
    } cases[] = {
        {"unread today",
         {{"Gender", "0"},
          {"NativeLand", "广东省-深圳市 宝安区"},
          {"UpdateDate", today + " 09:05:00"},
          {"EnterpriseUnreadStatus", true}},
         "女",
         " 深圳市",
         "09时05分",
         "09:05",
         true},
        {"a man on 7 March",
         {{"Gender", "1"}, {"NativeLand", "上海"}, {"UpdateDate", "2021/03/07 18:30:00"}},
         "男",
         " 上海",
         "03月07日",
         "18:30",
         false},
        {"nothing at all", nlohmann::json::object(), "女", " ", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto entry = c.entry;
        // Adds the fields that are the same in all cases. None of these keys occurs in a case's
        // own entry, so update() overwrites nothing there.
        entry.update({{"PostName", "珠宝设计师"},
                      {"RealName", "王芳"},
                      {"Age", "28"},
                      {"WorkYears", "3年"},
                      {"EducationalBackground", "本科"},
                      {"Salary", "8000"},
                      {"DisposeStatus", "未查看"}});
        // The record is built from JSON by the mapper, so the field names and the conversion of
        // the values are tested along with the cell.
        auto record = std::make_shared<KQCommonResumeManageCellModel>(
            base::recordFromJson<KQCommonResumeManageCellModel>(entry));
        auto cell = KQCommonResumeManageCell::make();
        cell->setModel(record);
        EXPECT_EQ(cell->positonName()->text(), "珠宝设计师");
        EXPECT_EQ(cell->name()->text(), "王芳");
        EXPECT_EQ(cell->gender()->text(), c.gender);
        EXPECT_EQ(cell->age()->text(), "28岁");
        EXPECT_EQ(cell->NativeLand()->titleForState(ui::ControlStateNormal), c.city);
        EXPECT_EQ(cell->WorkYears()->titleForState(ui::ControlStateNormal), " 3年");
        EXPECT_EQ(cell->EducationalBackground()->titleForState(ui::ControlStateNormal), " 本科");
        EXPECT_EQ(cell->Salary()->text(), "期望薪资：8000");
        EXPECT_EQ(cell->time()->text(), c.time);
        EXPECT_EQ(!cell->redDot()->isHidden(), c.dot);
        // Round, not a red square.
        auto dot = cell->redDot()->image();
        ASSERT_TRUE(dot);
        // The corner has to be fully transparent and the middle opaque, which a filled square
        // would fail at the first of the two.
        EXPECT_EQ(dot->pixelColor(0, 0).alpha, 0);
        EXPECT_EQ(dot->pixelColor(dot->pixelWidth() / 2, dot->pixelHeight() / 2).alpha, 1);
        EXPECT_EQ(cell->status()->text(), "【未查看】");

        auto day = KQInterviewListCell::make();
        day->setModel(record);
        EXPECT_EQ(day->time()->text(), c.timeOfDay);
        EXPECT_EQ(day->NativeLand()->titleForState(ui::ControlStateNormal), c.city);
        // This cell has no picture path, dot or status label, so these accessors return null. It
        // was given the same record, unread flag included, so filling it must not depend on those
        // views.
        EXPECT_EQ(day->headPath(), nullptr);
        EXPECT_EQ(day->redDot(), nullptr);
        EXPECT_EQ(day->status(), nullptr);
    }
}

}  // namespace
