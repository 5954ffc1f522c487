// What the personal home page and the collected statuses do with their rows, one table of the
// two screens: a status taken out through its menu leaves only its row, and a status coming
// back from its detail page keeps five comments and takes the detail's count.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Community/KQCollectedStatusController.h"
#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Community/KQStatusCell.h"
#include "Classes/Community/KQStatusDetailController.h"
#include "Classes/Community/KQStatusFrame.h"
#include "Classes/Community/KQStatusHeadView.h"
#include "Classes/Community/KQStatusList.h"
#include "Classes/Community/KQStatusModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

using kqx::testing::CommunityAnswer;

// One screen of the table: how it opens and lists, and how its menu takes a status out.
struct StatusListScreen {
    const char* name;
    kqx::testing::StatusListPaging paging;
    std::function<std::shared_ptr<ui::ViewController>()> make;
    // Returns a reference into the controller, not a copy: it shows later changes to the rows and
    // is valid only while the screen is held.
    std::function<const KQStatusList&(ui::ViewController&)> list;
    std::function<std::shared_ptr<ui::TableView>(ui::ViewController&)> table;
    const char* menuItem;
    const char* removeAction;
};

// The seeker's own statuses, as the service marks them.
void markOwnStatuses(nlohmann::json& answer) {
    // "0" is the value on which the row's menu offers "删除"; without it this screen's menu item
    // would not be there to press.
    for (auto& status : answer["userInfo"]) status["IsAttention"] = "0";
    answer["userId"] = "238514";
}

std::vector<StatusListScreen> statusListScreens() {
    return {
        {"own home page",
         {.action = KQPersonalHomePageController::kAction,
          .lowerCamelKeys = true,
          .pageSize = "10",
          .countKey = "count",
          .decorate = markOwnStatuses},
         [] {
             auto page = std::make_shared<KQPersonalHomePageController>();
             // The same id that markOwnStatuses puts into the answer, so the page asked for and
             // the page answered belong to one user.
             page->setHomeID("238514");
             return page;
         },
         [](ui::ViewController& screen) -> const KQStatusList& {
             return static_cast<KQPersonalHomePageController&>(screen).statusList();
         },
         [](ui::ViewController& screen) {
             return static_cast<KQPersonalHomePageController&>(screen).tableView();
         },
         "删除",
         "DelMyDynamic"},
        {"collected statuses",
         {.action = KQCollectedStatusController::kAction, .pageSize = "20", .countKey = "Count"},
         [] { return std::make_shared<KQCollectedStatusController>(); },
         [](ui::ViewController& screen) -> const KQStatusList& {
             return static_cast<KQCollectedStatusController&>(screen).statusList();
         },
         [](ui::ViewController& screen) {
             return static_cast<KQCollectedStatusController&>(screen).tableView();
         },
         "取消收藏",
         "DelCollectDynamic"},
    };
}

class KQStatusListScreensTest : public kqx::testing::CommunityViewsTest {
  protected:
    void SetUp() override {
        CommunityViewsTest::SetUp();
        signInAsSeeker();
    }

    // The answers are scripted before the push, because the screen loads as it opens. The empty
    // controller shown first gives each round a new starting point below the pushed screen. A
    // failure is only noted with EXPECT, since googletest's ASSERT cannot be used in a function
    // that returns a value.
    std::shared_ptr<ui::ViewController> open(const StatusListScreen& screen) {
        show(std::make_shared<ui::ViewController>());
        scriptStatusList(screen.paging, kqx::testing::statusRows(3, "T1", 9001, 3));
        auto shown = push(screen.make());
        EXPECT_TRUE(allAnswersLanded());
        return shown;
    }

    // Reads the ids from the list's frames, not from the table's cells, so the list and the table
    // are checked separately.
    static std::vector<std::string> rowIds(const KQStatusList& list) {
        std::vector<std::string> ids;
        for (const auto& frame : list.statusFrames()) ids.push_back(frame->status()->ID);
        return ids;
    }
};

}  // namespace

TEST_F(KQStatusListScreensTest, TheMenuTakesOutOnlyItsStatusRow) {
    for (const auto& c : statusListScreens()) {
        SCOPED_TRACE(c.name);
        auto screen = open(c);
        // Held across the removal on purpose: the same reference shows three rows now and two
        // afterwards.
        const auto& list = c.list(*screen);
        ASSERT_EQ(rowIds(list), (std::vector<std::string>{"9001", "9002", "9003"}));
        // The middle of three rows is used, so taking out the first or the last by mistake would
        // show in the ids that remain.
        auto cell = std::dynamic_pointer_cast<KQStatusCell>(
            c.table(*screen)->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
        ASSERT_NE(cell, nullptr);
        // Scripted before the menu is used; only an accepted removal takes the row out.
        script(kCommunity, c.removeAction, CommunityAnswer::Accepted);
        ASSERT_TRUE(driver.tap(cell->headerView.lock()->menuBtn.lock()));
        driver.settle();
        ASSERT_TRUE(driver.pressAlertButton(c.menuItem));
        ASSERT_TRUE(waitForRequest(c.removeAction));
        ASSERT_TRUE(allAnswersLanded());
        driver.settle(1);
        // The two actions spell the key differently, and joining both values covers either:
        // exactly one may be filled, as "9002" sent under both names would read "90029002".
        EXPECT_EQ(sentValue(c.removeAction, "DynamicId") + sentValue(c.removeAction, "dynamicId"), "9002");
        EXPECT_EQ(rowIds(list), (std::vector<std::string>{"9001", "9003"}));
        // The table must have followed the list; a row count that disagrees with the frames would
        // leave a stale cell on screen.
        EXPECT_EQ(c.table(*screen)->numberOfRowsInSection(0), 2);
        // Empties the request log, so the second screen's waits and values cannot be met by the
        // first one's requests.
        backend->clearRequests();
    }
}

TEST_F(KQStatusListScreensTest, AStatusBackFromItsDetailKeepsFiveCommentsAndTakesTheCount) {
    // Seven comments are two more than a row keeps, so both the trimming and the untouched detail
    // can be seen.
    std::vector<nlohmann::json> comments;
    for (int i = 0; i < 7; ++i)
        comments.push_back({{"ID", 50 + i}, {"Content", "@李四(300101):第" + std::to_string(i) + "条"}});
    // Registered once for both screens. The handler holds its own copy of the comments, since it
    // runs later, when the detail asks. The id is that of row 1, so the detail's status matches
    // the row it was opened from.
    backend->handle(
        kCommunity, KQStatusDetailController::kLoadAction, [comments](const sandbox::BackendRequest&) {
            return sandbox::envelope("1", "",
                                     nlohmann::json::array({statusRecord({{"ID", "9002"},
                                                                          {"SourceDynamicId", "9002"},
                                                                          {"ReviewCount", 7},
                                                                          {"TOPReviewList", comments}})}));
        });
    for (const auto& c : statusListScreens()) {
        SCOPED_TRACE(c.name);
        auto screen = open(c);
        ASSERT_TRUE(driver.selectRow(c.table(*screen), 0, 1));
        driver.settle();
        auto detail = std::dynamic_pointer_cast<KQStatusDetailController>(
            driver.navigationController()->topViewController());
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->statusID(), "9002");
        // The detail has to be loaded before it is popped; without a status there would be no
        // count and no comments to bring back.
        ASSERT_TRUE(waitFor([&] { return detail->status() != nullptr; }));
        driver.navigationController()->popViewControllerAnimated(false);
        driver.settle();
        const auto& list = c.list(*screen);
        auto back = list.statusAt(1);
        EXPECT_EQ(back->ReviewCount, 7);
        EXPECT_EQ(back->TOPReviewList.size(), 5u);
        // The styled replies are checked beside the raw list because setTOPReviewList appends to
        // them: setting the shorter list without emptying the replies first would leave more than
        // five.
        EXPECT_EQ(back->commentReply.size(), 5u);
        // The neighbouring row keeps the count its own list answer gave it, so the detail's count
        // went to one row only.
        EXPECT_EQ(list.statusAt(0)->ReviewCount, 2);
        // The detail's own status still has all seven, so the row's trimming must not work on an
        // object that both share. The pointer taken above keeps the popped controller alive for
        // this check.
        EXPECT_EQ(detail->status()->TOPReviewList.size(), 7u);
    }
}
