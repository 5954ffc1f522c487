/*
 * Drives the reply screen by typing and tapping against a scripted backend, then checks what was
 * sent, what is shown and whether the screen closed. The fixture puts a plain screen at the bottom
 * of the navigation stack and open() pushes a reply screen with a filled-in comment, so a stack
 * depth of 2 means the reply is still open and 1 means it has closed. The wait after a success
 * outlives the screen, so SetUp resets the shared StatusUtil before each test. The backend's
 * answer has to be scripted before the tap that sends.
 */
#include "Classes/Community/KQSkipCommentReplyController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/Community/StatusUtil.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "platform/base/Clock.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

using kqx::testing::CommunityAnswer;

// The reply screen pushed above a plain screen for 李四's comment on a repost of the seeker.
class KQSkipCommentReplyControllerTest : public kqx::testing::CommunityViewsTest {
  protected:
    void SetUp() override {
        CommunityViewsTest::SetUp();
        StatusUtil::shareInstance().reset();
        signInAsSeeker();
        show(std::make_shared<ui::ViewController>());
    }

    std::shared_ptr<KQSkipCommentReplyController> open() {
        auto screen = std::make_shared<KQSkipCommentReplyController>();
        // The ids all differ, so a header filled from the wrong field fails the checks: 70021 is
        // the comment, 9105 the repost and 9101 the source status.
        KQSkipCommentModel comment;
        comment.reviewId = 70021;
        comment.fromUserId = "300101";
        comment.fromUserName = "李四";
        comment.reviewContent = "@李四(300101):好看";
        comment.dynamicId = "9105";
        comment.sourceDynamicId = "9101";
        comment.dynamicType = "2";
        screen->setModel(comment);
        push(screen);
        return screen;
    }
    size_t stackDepth() { return driver.navigationController()->viewControllers().size(); }
    // A failed ASSERT_TRUE in here ends this helper, not the calling test, which goes on to its
    // own checks.
    void tapSend() {
        ASSERT_TRUE(driver.tapText(StatusUtil::kSendTitle));
        driver.settle();
    }
    void back() {
        popScreen();
    }
};

}  // namespace

TEST_F(KQSkipCommentReplyControllerTest, SendsTheReplyToTheCommentAndPops) {
    auto screen = open();
    EXPECT_EQ(screen->title(), "回复评论");
    ASSERT_TRUE(screen->textView.lock()->isFirstResponder());
    ASSERT_TRUE(driver.typeText("谢谢\n欢迎来店"));
    // The line break counts as one: 2 characters, the break and 4 more make 7.
    EXPECT_EQ(screen->wordCount.lock()->text(), "7/140");
    script(kCommunity, KQSkipCommentReplyController::kAction, CommunityAnswer::Accepted);
    tapSend();
    ASSERT_TRUE(waitForRequest(KQSkipCommentReplyController::kAction));
    ASSERT_TRUE(allAnswersLanded());
    const auto sent = [&](const char* header) {
        return sentValue(KQSkipCommentReplyController::kAction, header);
    };
    EXPECT_EQ(sent("ReviewId"), "70021");
    EXPECT_EQ(sent("DynamicId"), "9105");
    EXPECT_EQ(sent("DynamicType"), "2");
    EXPECT_EQ(sent("SourceDynamicId"), "9101");
    // The break is kept; the request form carries it as "$@$".
    EXPECT_EQ(sent("ReplyContent"), "谢谢$@$欢迎来店");
    EXPECT_TRUE(hudShows(KQSkipCommentReplyController::kSentText));
    driver.settle();
    EXPECT_EQ(stackDepth(), 1u);
}

TEST_F(KQSkipCommentReplyControllerTest, CutsTheReplyAtOneHundredFortyUnitsWithoutHalvingAnEmoji) {
    auto screen = open();
    // The emoji takes two UTF-16 units, so 139 + 2 = 141 would pass the limit of 140. It is
    // dropped whole and the counter stays at 139.
    ASSERT_TRUE(driver.typeText(std::string(139, 'a') + "😀"));
    EXPECT_EQ(screen->textView.lock()->text(), std::string(139, 'a'));
    EXPECT_EQ(screen->wordCount.lock()->text(), "139/140");
}

TEST_F(KQSkipCommentReplyControllerTest, AnEmptyReplyIsNotSent) {
    open();
    tapSend();
    EXPECT_TRUE(hudShows(KQSkipCommentReplyController::kEmptyText));
    EXPECT_EQ(requestCount(KQSkipCommentReplyController::kAction), 0u);
}

// Only a success starts the 10 seconds; a status may be posted meanwhile.
TEST_F(KQSkipCommentReplyControllerTest, ARefusalOrFailureKeepsTheTextAndStartsNoWaitWhileASuccessDoes) {
    for (const auto& c : kqx::testing::communityAnswers()) {
        // Left for after the loop: a success would start the wait, and the next reply would be
        // held back without a request.
        if (c.answer == CommunityAnswer::Accepted) continue;
        SCOPED_TRACE(c.name);
        auto screen = open();
        ASSERT_TRUE(driver.typeText("谢谢"));
        script(kCommunity, KQSkipCommentReplyController::kAction, c.answer);
        tapSend();
        ASSERT_TRUE(waitForFailureNotice(c.answer));
        EXPECT_EQ(stackDepth(), 2u);
        EXPECT_EQ(screen->textView.lock()->text(), "谢谢");
        back();
    }
    // Taken after the loop, because the failed attempts may have added requests of their own.
    const size_t before = requestCount(KQSkipCommentReplyController::kAction);
    script(kCommunity, KQSkipCommentReplyController::kAction, CommunityAnswer::Accepted);
    open();
    ASSERT_TRUE(driver.typeText("谢谢"));
    tapSend();
    ASSERT_TRUE(waitForRequest(KQSkipCommentReplyController::kAction, before + 1));
    ASSERT_TRUE(allAnswersLanded());
    driver.settle();
    ASSERT_EQ(stackDepth(), 1u);

    // 4 of the 10 seconds have passed. The screen is a new one and the send is still held back, so
    // the wait does not belong to the screen.
    base::Clock::advance(4);
    open();
    ASSERT_TRUE(driver.typeText("再次感谢"));
    tapSend();
    EXPECT_TRUE(hudShows(StatusUtil::kTooSoonText));
    EXPECT_EQ(requestCount(KQSkipCommentReplyController::kAction), before + 1);
    EXPECT_TRUE(StatusUtil::shareInstance().canSendStatus());
    // 4 + 6 = 10 seconds since the success: the same text, still in the box, goes out on the next
    // tap.
    base::Clock::advance(6);
    tapSend();
    ASSERT_TRUE(waitForRequest(KQSkipCommentReplyController::kAction, before + 2));
    ASSERT_TRUE(allAnswersLanded());
}
