// The blocked users against the loopback backend: paging as a table, lifting a block, and the
// demo seeker's own blocks.
#include "Classes/Community/KQShieldUsersController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Community/KQShieldUser.h"
#include "Classes/Community/KQShieldUsersCell.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

using kqx::testing::CommunityAnswer;
using kqx::testing::kStatusListFailed;
using kqx::testing::statusRefusal;
using kqx::testing::statusRows;
using Footer = ui::RefreshState;

// Ids count up from `firstId` and go out as strings: two rows from 300 are "300" and "301". Name
// and signature end in the id, so a row can be told from its neighbours.
nlohmann::json shieldRows(int rows, int firstId) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < rows; ++i) {
        const std::string id = std::to_string(firstId + i);
        list.push_back({{"userId", id},
                        {"userName", "用户" + id},
                        {"userHeadPath", ""},
                        {"signature", "签名" + id},
                        {"createDateTime", "2026-12-14 10:00:00"}});
    }
    return list;
}

// Opens the list of blocked users from its storyboard and lifts blocks through the row buttons.
// `paging` describes this list's request to the shared paging helpers, which build their answers
// from `shieldRows`.
class KQShieldUsersControllerTest : public kqx::testing::CommunityViewsTest {
  protected:
    void SetUp() override {
        CommunityViewsTest::SetUp();
        signInAsSeeker();
        // The screen under test is pushed on top of this plain one.
        show(std::make_shared<ui::ViewController>());
    }

    // The screen as the message centre's row makes it: the scene of its storyboard.
    std::shared_ptr<KQShieldUsersController> open() {
        auto board = ui::Storyboard::storyboardWithName(KQShieldUsersController::kStoryboard);
        auto screen = std::dynamic_pointer_cast<KQShieldUsersController>(
            board ? board->instantiateViewControllerWithIdentifier(KQShieldUsersController::kScene)
                  : nullptr);
        EXPECT_NE(screen, nullptr);
        if (screen) push(screen);
        return screen;
    }
    // For tests that need rows at once; `open` alone returns before the first page has been
    // answered.
    std::shared_ptr<KQShieldUsersController> openLoaded() {
        // Taken before opening, as opening sends the request for page 1 and the wait has to look
        // for that one.
        const size_t asked = requestCount(KQShieldUsersController::kAction);
        auto screen = open();
        EXPECT_TRUE(waitForRequest(KQShieldUsersController::kAction, asked + 1));
        EXPECT_TRUE(allAnswersLanded());
        return screen;
    }
    // Looks the button up anew on each call, since a reload may put another cell at the row. Gives
    // null when the row has no cell.
    std::shared_ptr<ui::Button> liftButton(KQShieldUsersController& screen, int index) {
        auto cell = std::dynamic_pointer_cast<KQShieldUsersCell>(
            screen.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(index, 0)));
        return cell ? cell->shieldBtn.lock() : nullptr;
    }
    // Returns whether the tap reached the button, not whether a request went out: a lifted row
    // still takes the tap and sends nothing.
    bool tapLift(KQShieldUsersController& screen, int index) {
        const bool tapped = driver.tap(liftButton(screen, index));
        driver.settle();
        return tapped;
    }

    // The page size and the count key are what the helpers check and fill in; `records` lets them
    // ask for any number of rows from any first id.
    const kqx::testing::StatusListPaging paging{
        .action = KQShieldUsersController::kAction,
        .pageSize = "20",
        .countKey = "count",
        .records = [](int rows, int firstId) { return shieldRows(rows, firstId); }};
};

}  // namespace

TEST_F(KQShieldUsersControllerTest, PagesTwentyAtATimeOnTheFirstAnchor) {
    const char* kNone = KQShieldUsersController::kNoneText;
    const char* kNoMore = "没有更多数据了";
    // Each step gives the answer, the page and anchor the request must carry, then the row total
    // and the footer state. A full page of 20 leaves the footer idle, while 3 rows end the list.
    // Page 2 sends "T1", the anchor from the first answer. An unreachable page 2 does not move the
    // page on: the retry asks for 2 with "T1" again, and its 20 rows make 40.
    const std::vector<kqx::testing::StatusListCase> cases = {
        {"twenty, then an empty page ends the list",
         {{false, statusRows(20, "T1"), "1", "", 20, Footer::Idle},
          {true, statusRows(0, "T2"), "2", "T1", 20, Footer::NoMoreData}}},
        {"a short first page ends the list", {{false, statusRows(3, "T1"), "1", "", 3, Footer::NoMoreData}}},
        {"a refused first page: no rows, ended, nobody blocked",
         {{false, statusRefusal(), "1", "", 0, Footer::NoMoreData, kNone}}},
        {"a refused later page says there is no more",
         {{false, statusRows(20, "T1"), "1", "", 20, Footer::Idle},
          {true, statusRefusal(), "2", "T1", 20, Footer::NoMoreData, kNoMore}}},
        {"an unreachable first page lays the no-network view over the list",
         {{false, kStatusListFailed, "1", "", 0, Footer::Idle, nullptr, true}}},
        {"an unreachable later page only stops the footer; the next asks the same page",
         {{false, statusRows(20, "T1"), "1", "", 20, Footer::Idle},
          {true, kStatusListFailed, "2", "T1", 20, Footer::Idle},
          {true, statusRows(20, "T2", 9101), "2", "T1", 40, Footer::Idle}}},
    };
    // Runs the cases through `open` and hands back a screen, on which the title and the refresh
    // button are then checked.
    auto screen = runStatusListCases<KQShieldUsersController>(paging, cases, [this] { return open(); });
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), "屏蔽的人");
    auto refresh = screen->navigationItem().rightBarButtonItem();
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->title, "刷新");
    EXPECT_EQ(refresh->style, ui::BarButtonItemStyle::Done);
}

TEST_F(KQShieldUsersControllerTest, TheButtonTurnsOnlyWhenTheBackendLiftsTheBlock) {
    // Row 1 is therefore user 301, the id expected in the request below.
    scriptStatusList(paging, statusRows(2, "T1", 300));
    struct Case {
        const char* name;
        CommunityAnswer answer;
        bool lifted;
    };
    // A refusal, a failed call, then the retry that lifts it.
    const Case cases[] = {
        {"refused", CommunityAnswer::Refused, false},
        {"no network", CommunityAnswer::NoNetwork, false},
        {"the retry, accepted", CommunityAnswer::Accepted, true},
    };
    // One screen serves the three cases, so their order counts: the accepted answer comes last,
    // because a lifted button sends nothing more.
    auto screen = openLoaded();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A notice left from the previous pass could otherwise satisfy the wait for this one's.
        KQProgressHUD::hideHUD();
        script(kCommunity, KQShieldUser::kAction, c.answer);
        const size_t asked = requestCount(KQShieldUser::kAction);
        ASSERT_TRUE(tapLift(*screen, 1));
        ASSERT_TRUE(waitForRequest(KQShieldUser::kAction, asked + 1));
        ASSERT_TRUE(allAnswersLanded());
        // ShieldType "0" is the value that lifts a block.
        EXPECT_EQ(sentValue(KQShieldUser::kAction, "ShieldType"), "0");
        EXPECT_EQ(sentValue(KQShieldUser::kAction, "ShieldUserId"), "301");
        EXPECT_TRUE(waitForFailureNotice(c.answer));
        EXPECT_EQ(liftButton(*screen, 1)->isSelected(), c.lifted);
        // The neighbouring row is checked as well, so a change applied to the wrong cell would
        // show.
        EXPECT_FALSE(liftButton(*screen, 0)->isSelected());
    }
    // Lifted: the button sends nothing more.
    const size_t asked = requestCount(KQShieldUser::kAction);
    // The tap still lands, but the request count stays where it was.
    ASSERT_TRUE(tapLift(*screen, 1));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount(KQShieldUser::kAction), asked);
    // Lifting a block turns the button and leaves the row in the data; a refresh is what removes
    // it.
    EXPECT_EQ(screen->dataArr().size(), 2u);
}

TEST_F(KQShieldUsersControllerTest, OneLiftPerTapWhileItsRequestRuns) {
    scriptStatusList(paging, statusRows(1, "T1", 300));
    auto screen = openLoaded();
    // The last argument holds the answer back until `releaseAnswers`, which keeps the request
    // running while the second click is made.
    script(kCommunity, KQShieldUser::kAction, CommunityAnswer::Accepted, true);
    ASSERT_TRUE(tapLift(*screen, 0));
    // Makes sure the first request is out before the busy text is checked and the action is called
    // again.
    ASSERT_TRUE(waitForRequest(KQShieldUser::kAction));
    EXPECT_TRUE(driver.hasText(KQShieldUsersCell::kBusyText));
    // Straight to the action: the busy view may take the finger first.
    std::dynamic_pointer_cast<KQShieldUsersCell>(
        screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)))
        ->btnClick();
    releaseAnswers();
    ASSERT_TRUE(allAnswersLanded());
    // Counted after the held answer has landed, so a second request queued behind the first would
    // be seen too.
    EXPECT_EQ(requestCount(KQShieldUser::kAction), 1u);
    EXPECT_TRUE(liftButton(*screen, 0)->isSelected());
}

TEST_F(KQShieldUsersControllerTest, TheDemoSeekersLiftedBlockStaysListedUntilRefreshed) {
    // No list is scripted here, so the rows are the demo backend's own three for the seeker.
    auto screen = openLoaded();
    ASSERT_EQ(screen->dataArr().size(), 3u);
    EXPECT_EQ(screen->dataArr()[1]->userId, "238627");
    auto cell = std::dynamic_pointer_cast<KQShieldUsersCell>(
        screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->name.lock()->text(), "韩梦瑶");
    EXPECT_FALSE(cell->signure.lock()->text().empty());
    // Three rows are fewer than the page size of 20, which ends the list after page 1.
    EXPECT_EQ(screen->tableView()->refreshFooter()->state(), Footer::NoMoreData);

    ASSERT_TRUE(tapLift(*screen, 1));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_TRUE(liftButton(*screen, 1)->isSelected());
    // Shown again, the row offers the lift again; it stays until page 1 comes again.
    screen->tableView()->reloadData();
    driver.settle();
    // The turned state belongs to the button and not to the row's data, so reloading the same data
    // shows the button unturned.
    EXPECT_FALSE(liftButton(*screen, 1)->isSelected());
    EXPECT_EQ(screen->dataArr().size(), 3u);

    screen->navigationItem().rightBarButtonItem()->press();
    // The second request for the list: the first was sent when the screen opened.
    ASSERT_TRUE(waitForRequest(KQShieldUsersController::kAction, 2));
    ASSERT_TRUE(allAnswersLanded());
    const auto sent = *backend->lastRequest(KQShieldUsersController::kAction);
    EXPECT_EQ(sent.valueOr("PageIndex"), "1");
    // The fallback "(absent)" tells a field sent empty from one left out; a refresh must send the
    // anchor field, cleared.
    EXPECT_EQ(sent.valueOr("CreateDateTime", "(absent)"), "");
    ASSERT_EQ(screen->dataArr().size(), 2u);
    // The backend no longer lists 238627, so the following user now stands at index 1.
    EXPECT_EQ(screen->dataArr()[1]->userId, "238628");
}
