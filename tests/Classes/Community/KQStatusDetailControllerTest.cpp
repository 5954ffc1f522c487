/*
 * Drives the detail page through its life on a navigation stack: request, answer, display, reply,
 * deletion and the hand-back to its opener. A test scripts any special answer first, then open()
 * pushes the page with two blocks that record into refreshed and deleted, and the test waits for
 * the answer before it acts. A page that disappears with a loaded status reports through the
 * refresh block, while a deletion reports through the delete block instead. The last test needs no
 * page and checks the reply placeholder directly.
 */
#include "Classes/Community/KQStatusDetailController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/KQDetailCommentCell.h"
#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Community/KQReplyView.h"
#include "Classes/Community/KQStatusDetailCell.h"
#include "Classes/Community/KQStatusDetailFrame.h"
#include "Classes/Community/KQStatusHeadView.h"
#include "Classes/Community/KQStatusModel.h"
#include "Classes/Community/KQStatusToolBar.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"
#include "tests/support/PageNamesTesting.h"

namespace {

using kqx::testing::CommunityAnswer;

// The detail page pushed above a plain screen, as a list opens it for its row 3.
class KQStatusDetailControllerTest : public kqx::testing::CommunityViewsTest {
  protected:
    // The base set-up runs first, then the sign-in, so the page opens with a user in place. The
    // plain controller is the root of the stack, which gives the page something to pop back to.
    void SetUp() override {
        CommunityViewsTest::SetUp();
        signInAsSeeker();
        show(std::make_shared<ui::ViewController>());
    }

    // The IDs, the row and both blocks are set before the push, since the page sends its request
    // without a further call from the test.
    std::shared_ptr<KQStatusDetailController> open(const std::string& id) {
        auto page = std::make_shared<KQStatusDetailController>();
        page->setStatusID(id);
        page->setSourceDynamicId(id);
        page->setIndexPath(ui::IndexPath::forRow(3, 0));
        // Both blocks capture the fixture and not the page, so they don't keep the page alive
        // after a test drops its pointer.
        page->setRefreshDataBlock(
            [this](const std::shared_ptr<KQStatusModel>& status, const std::optional<ui::IndexPath>& row) {
                refreshed.push_back(status);
                EXPECT_EQ(row, ui::IndexPath::forRow(3, 0));
            });
        page->setDeleteStatusBlock([this](const std::string& id) { deleted.push_back(id); });
        push(page);
        return page;
    }
    // Useful for a first load only: once a status is there this is true at once, so a reload must
    // be awaited by comparing pointers.
    bool loaded(const std::shared_ptr<KQStatusDetailController>& page) {
        return waitFor([&] { return page->status() != nullptr; });
    }
    // The page's table shows the whole status as row 0, and the comments are rows of a second
    // table inside that cell. The result is null when row 0 is missing or of another type, so
    // callers fetch it after loading.
    std::shared_ptr<KQStatusDetailCell> cellOf(const std::shared_ptr<KQStatusDetailController>& page) {
        driver.settle();
        return std::dynamic_pointer_cast<KQStatusDetailCell>(
            page->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    }
    void back() {
        popScreen();
    }
    // Looks at the direct subviews of the page's view, not deeper.
    bool placeholderOver(const std::shared_ptr<KQStatusDetailController>& page) {
        for (const auto& view : page->view()->subviews())
            if (view->className() == "NoNetWorkView") return true;
        return false;
    }

    // GoogleTest builds a new fixture for each test, so both lists start empty there, but they add
    // up across the rounds of a loop within one test.
    std::vector<std::shared_ptr<KQStatusModel>> refreshed;
    std::vector<std::string> deleted;
};

}  // namespace

TEST_F(KQStatusDetailControllerTest, LoadsEveryCommentInOneAnswer) {
    auto page = open("9102");
    ASSERT_TRUE(loaded(page));
    EXPECT_EQ(page->title(), "动态正文");
    // A single page of 1000 is how the twelve comments checked below arrive without a second
    // request.
    EXPECT_EQ(sentValue("GetSingleDynamic", "pageSize"), "1000");
    EXPECT_EQ(sentValue("GetSingleDynamic", "dynamicId"), "9102");
    EXPECT_EQ(sentValue("GetSingleDynamic", "sourceDynamicId"), "9102");
    EXPECT_TRUE(page->status()->isCheckDetailStatus);
    auto cell = cellOf(page);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->tableView.lock()->numberOfRowsInSection(0), 12);
    // The backend writes comment times short enough for their column, the newest's and the
    // oldest's.
    for (const int row : {0, 11}) {
        SCOPED_TRACE(row);
        auto comment = std::dynamic_pointer_cast<KQDetailCommentCell>(
            cell->tableView.lock()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
        ASSERT_NE(comment, nullptr);
        const auto time = comment->timeLabel();
        EXPECT_FALSE(time->text().empty());
        // A wider text would not fit its column. The failing text is printed, as it depends on the
        // answer.
        EXPECT_LE(time->intrinsicContentSize().width, KQDetailCommentCell::kTimeWidth) << time->text();
    }
    // The outer row must be exactly as tall as the layout computed, or the nested comment table
    // would be cut off or leave a gap.
    EXPECT_DOUBLE_EQ(page->tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(),
                     page->statusF()->cellHeight);
}

// A page whose status never loaded hands nothing back: the opener's row keeps its status.
TEST_F(KQStatusDetailControllerTest, LeavingWithoutALoadedStatusHandsNothingBack) {
    for (auto answer : {CommunityAnswer::Refused, CommunityAnswer::NoNetwork}) {
        SCOPED_TRACE(answer == CommunityAnswer::Refused ? "refused" : "no network");
        // Scripted before open(), because opening the page sends the request.
        script(kCommunity, "GetSingleDynamic", answer);
        auto page = open("9102");
        // The status stays null here, so loaded() would only time out; the wait is for the answers
        // themselves.
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(page->status(), nullptr);
        EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
        // Leaving is the step under test, and it also returns to the root screen for the next
        // round.
        back();
        EXPECT_TRUE(refreshed.empty());
    }
}

// The busy view goes on every ending, also when the page was left before its answer.
TEST_F(KQStatusDetailControllerTest, TheBusyViewGoesWhenTheAnswerComesAfterThePageWasLeft) {
    const auto busy = [&] { return driver.findAllByClassName("LoadingView").size(); };
    for (const auto& c : kqx::testing::communityAnswers()) {
        SCOPED_TRACE(c.name);
        // The count includes requests from earlier rounds, so the wait below asks for one more
        // than this instead of a fixed number.
        const size_t before = requestCount("GetSingleDynamic");
        // A held answer stays back until releaseAnswers(), which leaves room to pop the page while
        // its request is still open.
        script(kCommunity, "GetSingleDynamic", c.answer, /*held=*/true);
        auto page = open("9102");
        ASSERT_TRUE(waitForRequest("GetSingleDynamic", before + 1));
        EXPECT_EQ(busy(), 1u);
        // Checked before the navigation's own hide, a second after the pop.
        driver.navigationController()->popViewControllerAnimated(false);
        driver.settle();
        // Drops the test's own pointer, so the answer arrives at a page that the test no longer
        // keeps alive.
        page.reset();
        releaseAnswers();
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(busy(), 0u);
        // No message may pop up over another screen for a page that was left, not even after a
        // refusal.
        EXPECT_TRUE(driver.hudTexts().empty());
        // Waits past the navigation's own hide, one second after the pop, so that it can't fall
        // into the next round and remove that round's busy view.
        driver.settle(1.1);
    }
}

TEST_F(KQStatusDetailControllerTest, ARefusalKeepsWhatShowedAndTheNoNetworkPlaceholderGoesAtTheNextGoodLoad) {
    auto page = open("9101");
    ASSERT_TRUE(loaded(page));
    // Later checks compare this pointer: the same object means the old status was kept, another
    // one means a new load replaced it. Holding it also stops its address from being used again.
    auto shown = page->status();
    refuse(kCommunity, "GetSingleDynamic", "没有了");
    page->getData();
    ASSERT_TRUE(allAnswersLanded());
    // The text shown is the page's own constant, not the message sent with the refusal.
    EXPECT_TRUE(hudShows(KQStatusDetailController::kRefusedText));
    EXPECT_EQ(page->status(), shown);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 1);

    failToAnswer(kCommunity, "GetSingleDynamic");
    page->getData();
    ASSERT_TRUE(allAnswersLanded());
    // The placeholder lies over the page while the earlier status stays loaded beneath it.
    EXPECT_TRUE(placeholderOver(page));
    EXPECT_EQ(page->status(), shown);
    answerAsDemo();
    page->getData();
    // loaded() is already true from the first load, so the wait is for a different object.
    ASSERT_TRUE(waitFor([&] { return page->status() != shown; }));
    EXPECT_FALSE(placeholderOver(page));
}

TEST_F(KQStatusDetailControllerTest, ADeletePopsAndCallsTheDeleteBlockNotTheRefreshBlock) {
    auto page = open("9101");  // the seeker's own
    ASSERT_TRUE(loaded(page));
    auto cell = cellOf(page);
    ASSERT_TRUE(driver.tap(cell->headerView.lock()->menuBtn.lock()));
    driver.settle();
    ASSERT_TRUE(driver.pressAlertButton("删除"));
    // The block is called after the confirmation has been answered, so the test waits for it
    // before looking at the stack.
    ASSERT_TRUE(waitFor([&] { return !deleted.empty(); }));
    driver.settle();
    EXPECT_EQ(deleted, std::vector<std::string>{"9101"});
    EXPECT_TRUE(page->readyDelete());
    // One controller left means the stack is back to the root from SetUp().
    EXPECT_EQ(driver.navigationController()->viewControllers().size(), 1u);
    // The pop makes a page with a loaded status disappear, which would otherwise fire the refresh
    // block. The opener must not get back a status that was just deleted.
    EXPECT_TRUE(refreshed.empty());
}

TEST_F(KQStatusDetailControllerTest, APushedHomePageHandsTheStatusBackOncePerDisappearance) {
    auto page = open("9102");
    ASSERT_TRUE(loaded(page));
    auto cell = cellOf(page);
    for (size_t time = 1; time <= 2; ++time) {
        SCOPED_TRACE("time " + std::to_string(time));
        ASSERT_TRUE(driver.tap(cell->headerView.lock()->icon.lock()));
        driver.settle();
        ASSERT_NE(std::dynamic_pointer_cast<KQPersonalHomePageController>(
                      driver.navigationController()->topViewController()),
                  nullptr);
        // Exactly one hand-back per push: the first tap gives 1 and the second gives 2. Coming
        // back from the home page must add none, or the second round would count too many.
        ASSERT_EQ(refreshed.size(), time);
        EXPECT_EQ(refreshed.back(), page->status());
        back();
    }
}

TEST_F(KQStatusDetailControllerTest, ALikeShowsAtOnceAndGoesBackToTheListWhenLeaving) {
    auto page = open("9104");
    ASSERT_TRUE(loaded(page));
    // Copied as a number before the tap, because the like changes the same model object.
    const int64_t likes = page->status()->TopCount;
    auto cell = cellOf(page);
    ASSERT_TRUE(driver.tap(cell->toolbar.lock()->zanBtn.lock()));
    driver.settle();
    // Checked before the wait for the answers below, so the count has to rise without depending on
    // that wait.
    EXPECT_EQ(page->status()->TopCount, likes + 1);
    // The cell is fetched again instead of reusing the earlier pointer, since the like may have
    // redrawn the row.
    EXPECT_EQ(titleOf(cellOf(page)->toolbar.lock()->zanBtn.lock()), std::to_string(likes + 1));
    ASSERT_TRUE(allAnswersLanded());
    back();
    ASSERT_EQ(refreshed.size(), 1u);
    EXPECT_EQ(refreshed[0]->TopCount, likes + 1);
    EXPECT_EQ(refreshed[0]->IsWatch, "True");
}

TEST_F(KQStatusDetailControllerTest, TheReplyBarRisesOnTheKeyboardWithItsPlaceholderAndStartsAgain) {
    auto page = open("9101");
    ASSERT_TRUE(loaded(page));
    auto reply = page->replyView();
    ASSERT_NE(reply, nullptr);
    auto field = reply->textView.lock();
    // A null target means window coordinates, so the bar can be compared with the keyboard and the
    // screen edge. It is computed anew on each call because the bar moves.
    const auto barInWindow = [&] { return reply->convertRectToView(reply->bounds(), nullptr); };
    const double screenHeight = driver.navigationController()->view()->bounds().height();
    EXPECT_GE(barInWindow().y(), screenHeight);  // out of sight

    struct Step {
        const char* name;
        std::function<bool()> act;
        const char* placeholder;
        int64_t rowNum;
    };
    // A comment on the status itself carries kCommentOnStatus, and a reply carries the index of
    // the tapped row. Each action looks up the cell afresh.
    const std::vector<Step> steps = {
        {"comment button", [&] { return driver.tap(cellOf(page)->toolbar.lock()->commentBtn.lock()); },
         "评论", KQStatusModel::kCommentOnStatus},
        {"李思远's comment", [&] { return driver.selectRow(cellOf(page)->tableView.lock(), 0, 1); },
         "回复李思远", 1},
    };
    // A drag of the page or the status menu closes the keyboard; the bar goes out of sight and
    // starts again at the next comment.
    const std::vector<std::pair<const char*, std::function<bool()>>> closers = {
        {"drag", [&] { return driver.scroll(page->tableView(), 20); }},
        {"menu",
         [&] {
             // Opening the menu is what closes the keyboard; 取消 then dismisses the alert so that
             // it doesn't cover the next round.
             return driver.tap(cellOf(page)->headerView.lock()->menuBtn.lock()) &&
                    driver.pressAlertButton("取消");
         }},
    };
    // Two ways of closing times two ways of starting gives four rounds, so each start but the
    // first follows a bar that was put away.
    for (const auto& [closer, close] : closers) {
        for (const auto& step : steps) {
            SCOPED_TRACE(std::string(step.name) + ", closed by " + closer);
            ASSERT_TRUE(step.act());
            driver.settle();
            EXPECT_EQ(field->placeholder(), step.placeholder);
            EXPECT_EQ(reply->rowNum(), step.rowNum);
            EXPECT_EQ(reply->model(), page->status());
            EXPECT_TRUE(field->isFirstResponder());
            // The bar's lower edge must sit exactly on the keyboard's upper edge.
            EXPECT_DOUBLE_EQ(barInWindow().maxY(), screenHeight - ui::Window::kKeyboardHeight);
            ASSERT_TRUE(close());
            driver.settle();
            EXPECT_FALSE(field->isFirstResponder());
            EXPECT_GE(barInWindow().y(), screenHeight);
        }
    }
}

TEST_F(KQStatusDetailControllerTest, AVisitorReadsTheStatusAndItsCommentsButALikeAsksForALogin) {
    // Replaces the sign-in from SetUp() before the page opens, so loading already happens as a
    // visitor.
    signInAsVisitor();
    auto page = open("9102");
    ASSERT_TRUE(loaded(page));
    auto cell = cellOf(page);
    EXPECT_GT(cell->tableView.lock()->numberOfRowsInSection(0), 0);
    ASSERT_TRUE(driver.tap(cell->toolbar.lock()->zanBtn.lock()));
    driver.settle();
    EXPECT_EQ(driver.navigationController()->topViewController()->className(), "KQLoginViewController");
}

// The reply bar's placeholder names the commenter of the comment answered: the comment's text
// from its second character up to its first "(", or just "回复" when it cannot be read.
TEST(KQReplyViewPlaceholder, NamesTheCommenterOrSaysReply) {
    KQStatusModel status;
    // Row 0 gives 李四, the text between "@" and "(". Row 1 has no "(", and in row 2 the "(" follows
    // the "@" directly, so the name is empty. Rows 3 and -1 lie outside the list, and both get the
    // bare "回复" too.
    status.TOPReviewList = {{1, "@李四(880101):设计师要求几年经验？", "10:40"},
                            {2, "没有名字的评论", "10:41"},
                            {3, "@(880102):空名字", "10:42"}};
    struct Case {
        int64_t row;
        const char* placeholder;
    };
    const Case cases[] = {
        {KQStatusModel::kCommentOnStatus, "评论"},
        {0, "回复李四"},
        {1, "回复"},
        {2, "回复"},
        {3, "回复"},
        {-1, "回复"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(KQReplyView::placeholderFor(status, c.row), c.placeholder);
    }
}
