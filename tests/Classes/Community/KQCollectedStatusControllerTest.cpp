// The collected statuses against the loopback backend: the paging steps as a table, the title
// and the rows as the menu of a collected status offers them.
#include "Classes/Community/KQCollectedStatusController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Community/KQStatusFrame.h"
#include "Classes/Community/KQStatusModel.h"
#include "platform/ui/TableView.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

using kqx::testing::kStatusListFailed;
using kqx::testing::statusRefusal;
using kqx::testing::statusRows;
using CollectedFooter = ui::RefreshState;

// Puts an empty screen at the bottom of the stack and leaves loading to the tests: the backend has
// to be scripted before open() pushes the controller, as the push starts the first request.
class KQCollectedStatusControllerTest : public kqx::testing::CommunityViewsTest {
  protected:
    void SetUp() override {
        CommunityViewsTest::SetUp();
        signInAsSeeker();
        show(std::make_shared<ui::ViewController>());
    }

    std::shared_ptr<KQCollectedStatusController> open() {
        return push(std::make_shared<KQCollectedStatusController>());
    }

    // Tells the shared list helpers which action to script and which page size to expect. The size
    // is text because request values are compared as strings.
    const kqx::testing::StatusListPaging paging{
        .action = KQCollectedStatusController::kAction, .pageSize = "20", .countKey = "Count"};
};

}  // namespace

// Each step gives whether it pulls for a further page, the scripted answer, the page and anchor
// the request must carry, then the rows, footer, message and no-network view expected afterwards.
// In the second case the anchor stays T1 although page two brings T2, and the rows add up as 20,
// 40, 43. Three rows are fewer than the page size of twenty, so the footer closes.
TEST_F(KQCollectedStatusControllerTest, PagesTwentyAtATimeOnTheFirstAnchor) {
    using F = CollectedFooter;
    // Taken from the controller, so a change of wording there needs no change here; the table only
    // fixes which of the two texts belongs to which refusal.
    const char* kFirst = KQCollectedStatusController::kRefusedFirstText;
    const char* kNext = KQCollectedStatusController::kRefusedNextText;
    struct Case {
        const char* name;
        std::vector<kqx::testing::StatusListStep> steps;
    };
    const Case cases[] = {
        {"nothing collected: the footer closes", {{false, statusRows(0, "T1"), "1", "", 0, F::NoMoreData}}},
        {"full pages go on from the first page's anchor; a short one closes the footer",
         {{false, statusRows(20, "T1"), "1", "", 20, F::Idle},
          {true, statusRows(20, "T2", 9101), "2", "T1", 40, F::Idle},
          {true, statusRows(3, "T3", 9201), "3", "T1", 43, F::NoMoreData}}},
        {"a refused first page says nothing new came and closes the footer",
         {{false, statusRefusal(), "1", "", 0, F::NoMoreData, kFirst}}},
        {"a refused later page says there is no more and closes the footer",
         {{false, statusRows(20, "T1"), "1", "", 20, F::Idle},
          {true, statusRefusal(), "2", "T1", 20, F::NoMoreData, kNext}}},
        {"an unreachable first page lays the no-network view over the screen",
         {{false, kStatusListFailed, "1", "", 0, F::Idle, nullptr, true}}},
        {"an unreachable later page only stops the footer; the next pull asks again",
         {{false, statusRows(20, "T1"), "1", "", 20, F::Idle},
          {true, kStatusListFailed, "2", "T1", 20, F::Idle},
          {true, statusRows(20, "T2", 9101), "2", "T1", 40, F::Idle}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the callbacks because both need it: the first opens the screen and
        // returns its table, the second counts the frames of that same screen.
        std::shared_ptr<KQCollectedStatusController> screen;
        runStatusListSteps(
            paging, c.steps,
            [&] {
                screen = open();
                return screen->tableView();
            },
            [&] { return screen->statusFrames().size(); });
        // Replaces the finished screen with an empty one, so that the next case does not start on
        // top of it. The last case shows why a fresh start matters: after a failure, page 2 is
        // asked for again, so paging state lives on in a screen.
        show(std::make_shared<ui::ViewController>());
    }
}

TEST_F(KQCollectedStatusControllerTest, TitledAndEveryStatusOffersTheCollectedMenu) {
    scriptStatusList(paging, statusRows(3, "T1"));
    auto screen = open();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(screen->title(), "收藏");
    // Stops the test on a wrong count; with an empty list the loop below would pass without
    // checking anything.
    ASSERT_EQ(screen->statusFrames().size(), 3u);
    for (const auto& frame : screen->statusFrames()) {
        EXPECT_TRUE(frame->status()->isCollectedStatus);
        EXPECT_FALSE(frame->status()->isHomePage);
    }
    // The list reaches the view's edges; the reply bar waits below them.
    EXPECT_EQ(screen->tableView()->frame(), screen->view()->bounds());
}
