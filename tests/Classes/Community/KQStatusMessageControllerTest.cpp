// The message centre against the loopback backend: what it asks, the dots and the feed's count
// it shows from the answer, a refusal or no answer changing nothing, and where its rows lead.
#include "Classes/Community/KQStatusMessageController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

#include "Classes/Community/KQCollectedStatusController.h"
#include "Classes/Community/KQMessageCount.h"
#include "Classes/Community/KQShieldUsersController.h"
#include "Classes/Community/KQStatuesTableViewController.h"
#include "Classes/Community/KQSkipCommentController.h"
#include "Classes/Community/KQXSkipMentionsController.h"
#include "Classes/Community/KQZanUserController.h"
#include "Classes/Kit/models/KQUnreadMessagesCount.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

using Screen = KQStatusMessageController;

// Each test scripts the counts first and then calls open(), because the screen asks for them as it
// appears. The plain controller shown in SetUp is the bottom of the stack on which the message
// centre is pushed.
class KQStatusMessageControllerTest : public kqx::testing::CommunityViewsTest {
  protected:
    void SetUp() override {
        CommunityViewsTest::SetUp();
        signInAsSeeker();
        show(std::make_shared<ui::ViewController>());
    }

    std::shared_ptr<Screen> open() {
        // Taken before the push, so open() waits for one more request than there were. A test that
        // opens the screen twice would otherwise go on with the first request's answer.
        const size_t asked = requestCount(KQMessageCount::kAction);
        // As the feed's button opens it: from its storyboard, whose segues its rows run.
        auto board = ui::Storyboard::storyboardWithName(Screen::kStoryboard);
        EXPECT_NE(board, nullptr);
        // The cast gives null if the storyboard's scene is of another class, which the next check
        // reports.
        auto screen = std::dynamic_pointer_cast<Screen>(board->instantiateViewControllerWithIdentifier(Screen::kScene));
        EXPECT_NE(screen, nullptr);
        push(screen);
        EXPECT_TRUE(waitForRequest(KQMessageCount::kAction, asked + 1));
        EXPECT_TRUE(allAnswersLanded());
        return screen;
    }

    // The handler copies the five numbers, as it runs after this function has returned. They
    // travel as one record in an array, and the handler stays in place until another is set for
    // the action.
    void answerCounts(int remind, int review, int watch, int total, int statuses) {
        backend->handle(kCommunity, KQMessageCount::kAction, [=](const sandbox::BackendRequest&) {
            return sandbox::envelope("1", "",
                                     nlohmann::json::array({{{"newRemindCount", remind},
                                                             {"newReviewCount", review},
                                                             {"newWatchTopCount", watch},
                                                             {"newTotalCount", total},
                                                             {"NewDynamicTotalCount", statuses}}}));
        });
    }

    // Which of the three accessories show the red dot.
    static std::string dots(const Screen& screen) {
        std::string shown;
        for (const auto* accessory : {&screen.accessory_mention, &screen.accessory_pinglun, &screen.accessory_zan}) {
            auto view = accessory->lock();
            shown += view && view->image() == ui::Image::named(Screen::kNewImage) ? "●" : "·";
        }
        return shown;
    }

    // Returns whether the tap found its row, so the caller can stop there instead of checking the
    // wrong screen; settling lets the new screen arrive first.
    bool tapRow(const std::shared_ptr<Screen>& screen, int row) {
        const bool tapped = driver.selectRow(screen->tableView(), 0, row);
        driver.settle();
        return tapped;
    }
};

}  // namespace

TEST_F(KQStatusMessageControllerTest, AsksSinceTheFeedsLastVisitElseSinceNineteenSeventy) {
    // The time is kept in a store named by the user's id, so the test must write to the seeker's
    // store and not to a shared one.
    auto suite = base::UserDefaults::suite(kSeekerId);
    // Removed explicitly, because a value left in the store would be sent in place of the fallback
    // date.
    suite->removeObjectForKey(KQMessageCount::kLastOperateTimeKey);
    auto screen = open();
    EXPECT_EQ(screen->title(), "消息");
    EXPECT_EQ(sentValue(KQMessageCount::kAction, "lastOperateTime"), "1970-01-01");
    EXPECT_EQ(backend->lastRequest(KQMessageCount::kAction)->userId, kSeekerId);

    // Changed while the first screen exists and sent only by the second, which shows that the
    // stored time is read again at each opening.
    suite->setString("2026-12-14 09:30:00", KQMessageCount::kLastOperateTimeKey);
    open();
    EXPECT_EQ(sentValue(KQMessageCount::kAction, "lastOperateTime"), "2026-12-14 09:30:00");
}

// The three accessories follow their own numbers: remind lights the mention dot, review the
// comment dot and watch the like dot. The total and the number of statuses light none and matter
// only for the feed's count.
TEST_F(KQStatusMessageControllerTest, EachNewCountShowsADotAndTheFeedCountGoesToTheKeeper) {
    struct Case {
        const char* name;
        int remind, review, watch, total, statuses;
        const char* dots;
        const char* feedCount;
    };
    const Case cases[] = {
        {"3 messages and new statuses", 1, 2, 0, 3, 7, "●●·", "4"},
        {"nothing new", 0, 0, 0, 0, 0, "···", "0"},
        {"likes only", 0, 0, 5, 5, 0, "··●", "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Unset before each round, so the "0" of the round without news must have been written by
        // the answer.
        KQUnreadMessagesCount::shareInstance().setDynamicCount(std::nullopt);
        answerCounts(c.remind, c.review, c.watch, c.total, c.statuses);
        auto screen = open();
        EXPECT_EQ(dots(*screen), c.dots);
        EXPECT_EQ(screen->mentionNum(), c.remind);
        EXPECT_EQ(screen->pinglunNum(), c.review);
        EXPECT_EQ(screen->zanNum(), c.watch);
        // The count is text, and the number of new statuses does not go in whole: 3 messages with
        // 7 statuses give "4", not "10". Without new statuses it is the total alone, as in the
        // round with 5 likes.
        EXPECT_EQ(KQUnreadMessagesCount::shareInstance().dynamicCount(), c.feedCount);
        // Replaces the stack, so the next round's screen does not open on top of this one.
        show(std::make_shared<ui::ViewController>());
    }
}

// A refused count once cleared the dots and set the feed count "0"; now a refusal, like a
// failure, changes nothing. An accepted answer without userInfo is zero everywhere.
TEST_F(KQStatusMessageControllerTest, ARefusalOrNoAnswerChangesNothing) {
    for (const auto answer : {kqx::testing::CommunityAnswer::Refused, kqx::testing::CommunityAnswer::NoNetwork}) {
        SCOPED_TRACE(int(answer));
        // A value that no answer here would produce; if "9" is still there afterwards, nothing was
        // written.
        KQUnreadMessagesCount::shareInstance().setDynamicCount("9");
        script(kCommunity, KQMessageCount::kAction, answer);
        auto screen = open();
        EXPECT_EQ(dots(*screen), "···");
        EXPECT_EQ(KQUnreadMessagesCount::shareInstance().dynamicCount(), "9");
        // The refusal and the missing network are silent on this screen: unlike the items of a
        // status menu, they raise no notice.
        EXPECT_TRUE(driver.hudTexts().empty());
        show(std::make_shared<ui::ViewController>());
    }
    // Follows two rounds that left the count at "9", so the "0" below comes from this accepted
    // answer without a list.
    backend->handle(kCommunity, KQMessageCount::kAction,
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("1", ""); });
    open();
    EXPECT_EQ(KQUnreadMessagesCount::shareInstance().dynamicCount(), "0");
}

TEST_F(KQStatusMessageControllerTest, RowsLeadToTheirListsAndATappedRowKeepsItsArrow) {
    // All three kinds are new, so each of the first three rows has a dot to lose.
    answerCounts(2, 3, 4, 9, 0);
    auto screen = open();
    ASSERT_EQ(dots(*screen), "●●●");
    const struct {
        int row;
        std::string scene;
        const char* dotsAfter;
    } rows[] = {
        {Screen::LikeRow, "KQZanUserController", "●●·"},
        {Screen::MentionRow, "KQXSkipMentionsController", "·●·"},
        {Screen::CommentRow, "KQSkipCommentController", "···"},
        {Screen::ShieldRow, "KQShieldUsersController", "···"},
        {Screen::CollectedRow, "KQCollectedStatusController", "···"},
    };
    // The rounds share one screen and the dots go one by one: the like row takes the third, the
    // mention row the first, the comment row the second. The last two rows have no dot of their
    // own. The order of the table therefore matters, as each dotsAfter builds on the one before.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.scene);
        ASSERT_TRUE(tapRow(screen, r.row));
        EXPECT_EQ(driver.navigationController()->topViewController()->className(), r.scene);
        // Checked while the opened list is still on top, so the dot goes with the tap and not with
        // the return.
        EXPECT_EQ(dots(*screen), r.dotsAfter);
        popScreen();
        // The next round taps a row of this same screen, so it must be back on top first.
        ASSERT_EQ(driver.navigationController()->topViewController(), screen);
    }
    // Coming back asks nothing again.
    EXPECT_EQ(requestCount(KQMessageCount::kAction), 1u);
}

TEST_F(KQStatusMessageControllerTest, TheFeedsMessageButtonOpensTheCentre) {
    auto feed = show(std::make_shared<KQStatuesTableViewController>());
    ASSERT_TRUE(allAnswersLanded());
    auto item = feed->navigationItem().leftBarButtonItem();
    ASSERT_NE(item, nullptr);
    // The tap goes to the bar item's custom view, since that is the view the item puts on screen.
    ASSERT_TRUE(driver.tap(item->customView));
    driver.settle();
    auto centre = std::dynamic_pointer_cast<Screen>(driver.navigationController()->topViewController());
    ASSERT_NE(centre, nullptr);
    EXPECT_TRUE(waitForRequest(KQMessageCount::kAction));
}
