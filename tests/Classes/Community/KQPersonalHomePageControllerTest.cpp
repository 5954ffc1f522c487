// A personal home page against the loopback backend: its bar on another's page only, its
// paging steps as a table, and its header from the answer.
#include "Classes/Community/KQPersonalHomePageController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/KQHomePageToolBar.h"
#include "Classes/Community/KQPersonalPageHeader.h"
#include "Classes/Community/KQStatusFrame.h"
#include "Classes/Community/KQStatusModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

using kqx::testing::kStatusListFailed;
using kqx::testing::StatusListAnswer;
using kqx::testing::statusRefusal;
using kqx::testing::statusRows;
using HomePageFooter = ui::RefreshState;

// Each test starts signed in as the job seeker with a plain controller on screen. A test first
// scripts the backend's answer and then calls open(), because the page sends its first request on
// being opened, without a further call; a later script() replaces the answer for the next request.
class KQPersonalHomePageControllerTest : public kqx::testing::CommunityViewsTest {
  protected:
    void SetUp() override {
        CommunityViewsTest::SetUp();
        signInAsSeeker();
        show(std::make_shared<ui::ViewController>());
    }

    std::shared_ptr<KQPersonalHomePageController> open(const std::string& homeID) {
        auto page = std::make_shared<KQPersonalHomePageController>();
        page->setHomeID(homeID);
        return push(page);
    }

    // The page's owner at the answer's top level, as the service sends it.
    static void addOwner(nlohmann::json& answer) {
        // The tests read some of these values back: the ID from the tool bar's model, the name and
        // the 12 fans from the header's labels. The two counts are JSON numbers while the other
        // fields are strings.
        answer["userId"] = "561207";
        answer["userName"] = "金辉珠宝";
        answer["gender"] = "2";
        answer["levelId"] = "3";
        answer["isAttention"] = "1";
        answer["isShield"] = "1";
        answer["attentionNum"] = 4;
        answer["fansNum"] = 12;
    }

    // Ten rows a page, with the list's total under count at the top level; addOwner puts the
    // owner's fields beside it. The step table and the single-answer tests share this description,
    // so both meet the same form of answer.
    const kqx::testing::StatusListPaging paging{.action = KQPersonalHomePageController::kAction,
                                                .lowerCamelKeys = true,
                                                .pageSize = "10",
                                                .countKey = "count",
                                                .leading = {{"ToUserId", kCompanyId}},
                                                .decorate = addOwner};
    void script(const StatusListAnswer& answer) { scriptStatusList(paging, answer); }
    // n statuses of a list of total statuses.
    static StatusListAnswer homeRows(int n, int total, std::string timeFlag, int firstId = 9001) {
        // statusRows takes the total last; here it stands beside n, so a call reads as rows of a
        // total: homeRows(5, 25, "T3", 9201) is the last 5 of 25, with IDs from 9201.
        return statusRows(n, std::move(timeFlag), firstId, total);
    }
};

}  // namespace

TEST_F(KQPersonalHomePageControllerTest, OnlyAnotherUsersPageHasTheBarAndTheListEndsAboveIt) {
    struct Case {
        const char* name;
        std::string homeID;
        bool bar;
    };
    const Case cases[] = {{"own page", kSeekerId, false}, {"another user's page", kCompanyId, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script(homeRows(1, 1, "T1"));
        auto page = open(c.homeID);
        ASSERT_TRUE(allAnswersLanded());
        const ui::Rect bounds = page->view()->bounds();
        const ui::Rect table = page->tableView()->frame();
        // The table begins above the view's top edge by kTableRaise, hence the negative minY. Its
        // lower edge is the view's bottom on the own page and the bar's top on another user's, so
        // the bar covers no row there.
        EXPECT_EQ(table.minY(), -KQPersonalHomePageController::kTableRaise);
        EXPECT_EQ(table.maxY(), bounds.height() - (c.bar ? KQPersonalHomePageController::kToolBarHeight : 0));
        EXPECT_EQ(page->toolBar() != nullptr, c.bar);
        // toolBar() tells only what the page holds; the lookup by class name tells whether the bar
        // is really in the view tree.
        EXPECT_EQ(driver.findByClassName("KQHomePageToolBar") != nullptr, c.bar);
        if (auto bar = page->toolBar()) {
            EXPECT_EQ(bar->frame().height(), KQPersonalHomePageController::kToolBarHeight);
            EXPECT_EQ(bar->frame().maxY(), bounds.height());
            ASSERT_NE(bar->model(), nullptr);
            EXPECT_EQ(bar->model()->userId, "561207");
        }
        // Takes the page off screen, so that the next lookup by class name cannot find a view of
        // this case.
        show(std::make_shared<ui::ViewController>());
    }
}

TEST_F(KQPersonalHomePageControllerTest, PagesTenAtATimeOnTheLatestAnchorUntilTheListHoldsTheCount) {
    using F = HomePageFooter;
    struct Case {
        const char* name;
        std::vector<kqx::testing::StatusListStep> steps;
    };
    // A step holds whether the footer is pulled, the answer, the page index and time anchor the
    // request must carry, then the rows and footer state expected afterwards, and a notice if one
    // is due. With 25 statuses the rows go 10, 20, 25, and only 25 of 25 closes the footer. A
    // refused first page without a count is 0 of 0 and closes it, while 0 of 5 stays open. A
    // failed page 2 leaves index 2 and anchor T1 for the next pull.
    const Case cases[] = {
        {"no statuses: count 0 closes the footer",
         {{false, homeRows(0, 0, "T1"), "1", "", 0, F::NoMoreData}}},
        {"exactly ten: count 10 closes it on the first page",
         {{false, homeRows(10, 10, "T1"), "1", "", 10, F::NoMoreData}}},
        {"25 over three pages, each on the anchor of the page before",
         {{false, homeRows(10, 25, "T1"), "1", "", 10, F::Idle},
          {true, homeRows(10, 25, "T2", 9101), "2", "T1", 20, F::Idle},
          {true, homeRows(5, 25, "T3", 9201), "3", "T2", 25, F::NoMoreData}}},
        {"a refused first page without a count closes the footer",
         {{false, statusRefusal(), "1", "", 0, F::NoMoreData}}},
        {"a refused first page with a count leaves it open",
         {{false, statusRefusal(5), "1", "", 0, F::Idle}}},
        {"a refused later page says why; the next pull asks for the same page",
         {{false, homeRows(10, 30, "T1"), "1", "", 10, F::Idle},
          {true, statusRefusal(30), "2", "T1", 10, F::Idle, kRefusal},
          {true, homeRows(10, 30, "T2", 9101), "2", "T1", 20, F::Idle}}},
        {"a later page that does not come only stops the footer",
         {{false, homeRows(10, 30, "T1"), "1", "", 10, F::Idle},
          {true, kStatusListFailed, "2", "T1", 10, F::Idle},
          {true, homeRows(10, 30, "T2", 9101), "2", "T1", 20, F::Idle}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the callbacks because the first one fills it and the second reads its
        // row count.
        std::shared_ptr<KQPersonalHomePageController> page;
        runStatusListSteps(
            paging, c.steps,
            [&] {
                page = open(kCompanyId);
                return page->tableView();
            },
            [&] { return page->statusFrames().size(); });
        show(std::make_shared<ui::ViewController>());
    }
}

TEST_F(KQPersonalHomePageControllerTest, TheHeaderShowsTheOwnerAndTheRowsLeaveOutTheLevelMark) {
    script(homeRows(3, 25, "T1"));
    auto page = open(kCompanyId);
    ASSERT_TRUE(allAnswersLanded());
    auto header = page->pageHeaderView();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(page->tableView()->tableHeaderView(), header);
    EXPECT_EQ(header->name.lock()->text(), "金辉珠宝");
    // 25 is the answer's count, not the 3 rows loaded so far.
    EXPECT_EQ(header->allStatus.lock()->text(), "全部动态（25）");
    EXPECT_EQ(header->fansLabel.lock()->text(), "粉丝 12");
    ASSERT_EQ(page->statusFrames().size(), 3u);
    for (const auto& frame : page->statusFrames()) EXPECT_TRUE(frame->status()->isHomePage);
    EXPECT_EQ(page->statusFrames()[0]->status()->ID, "9001");
    EXPECT_EQ(page->tableView()->rectForRowAtIndexPath({0, 0}).height(), page->statusFrames()[0]->cellHeight);
}

// A first page that did not come used to lay the kit's full-screen placeholder, which names a pull
// the page does not have, over its header and tool bar.
TEST_F(KQPersonalHomePageControllerTest, AnOfflineFirstPageOnlyEndsTheBusyView) {
    script(kStatusListFailed);
    auto page = open(kCompanyId);
    // Without this wait the checks below could pass because nothing had been asked yet.
    ASSERT_TRUE(waitForRequest(KQPersonalHomePageController::kAction));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_TRUE(driver.hudTexts().empty());
    EXPECT_TRUE(driver.findAllByClassName("LoadingView").empty());
    EXPECT_EQ(driver.findByClassName("NoNetWorkView"), nullptr);
    EXPECT_NE(page->toolBar(), nullptr);

    // The footer asks for the page that did not come.
    script(homeRows(10, 25, "T1"));
    page->tableView()->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(waitForRequest(KQPersonalHomePageController::kAction, 2));
    ASSERT_TRUE(allAnswersLanded());
    // The failed page did not move the index on, so the pull asks for page 1 and its ten rows are
    // the first in the list.
    EXPECT_EQ(backend->lastRequest(KQPersonalHomePageController::kAction)->valueOr("pageIndex"), "1");
    EXPECT_EQ(page->statusFrames().size(), 10u);
}

// The answer carries a count of 5 but is refused, so the header view is there without a model: a
// refusal must not fill in an owner. No notice shows either, unlike a refused later page in the
// paging table.
TEST_F(KQPersonalHomePageControllerTest, ARefusedFirstPageKeepsTheHeaderAsItWas) {
    script(statusRefusal(5));
    auto page = open(kCompanyId);
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_NE(page->pageHeaderView(), nullptr);
    EXPECT_EQ(page->pageHeaderView()->model(), nullptr);
    EXPECT_TRUE(driver.hudTexts().empty());
}
