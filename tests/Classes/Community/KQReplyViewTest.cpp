/*
 * Drives the bar that writes comments and replies under a status, from typed text through the sent
 * request to the changed model. The fixture loads the bar from its nib, `aim` gives it a fresh
 * model and a row, and `sendText` types, taps and waits for the answer, so `aim` has to come
 * first. Tests then read the request fields, the shown comments, the count, the text left in the
 * bar and the rows reported for redrawing. The wait between sends lives in the shared StatusUtil
 * and runs on the test clock, so a test that sends again after an accepted send must advance that
 * clock.
 */
#include "Classes/Community/KQReplyView.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Community/KQStatusModel.h"
#include "Classes/Community/StatusUtil.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/request/KQStatus.h"
#include "platform/base/Clock.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

using kqx::testing::CommunityAnswer;

// A status of 561207 with many comments, as a list shows it: five of them.
nlohmann::json replyViewDemoStatus(int comments) {
    // Ids and texts run together: five comments give 9102001 to 9102005 with texts 第1条 to 第5条, so
    // a text tells which original comment sits at an index.
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < comments; ++i)
        list.push_back(
            {{"ID", 9102000 + i + 1}, {"Content", "@李四(880101):第" + std::to_string(i + 1) + "条"}});
    // ReviewCount starts equal to the list length, which makes one accepted comment on the default
    // status show up as 6.
    return {{"ID", "9102"},          {"UserId", "561207"},
            {"DynamicType", "2"},    {"SourceDynamicId", "9102"},
            {"TOPReviewList", list}, {"ReviewCount", comments}};
}

class KQReplyViewTest : public kqx::testing::CommunityViewsTest {
  protected:
    void SetUp() override {
        CommunityViewsTest::SetUp();
        // The send times sit in a singleton that outlives a test; without the reset, a send in an
        // earlier test could hold back the first one here.
        StatusUtil::shareInstance().reset();
        signInAsSeeker();
        bar = std::static_pointer_cast<KQReplyView>(ui::Nib::loadNibNamed(KQReplyView::kNibName));
        ASSERT_NE(bar, nullptr);
        // The tag is the list row the bar reports when its status needs redrawing, hence the {3}
        // expected in `relaid`.
        bar->setTag(3);
        host(bar);
    }
    void TearDown() override {
        StatusUtil::shareInstance().reset();
        CommunityViewsTest::TearDown();
    }
    // The bar aimed at comment `row` of a status (kCommentOnStatus: the status itself); the
    // status's owner notes each row it is asked to redraw.
    void aim(int64_t row, int comments = 5) {
        // Each call builds a new model, so counts start over, but `relaid` keeps what earlier
        // sends put there; a test that aims more than once clears it itself when it matters.
        model = status(replyViewDemoStatus(comments));
        model->myBlock = [this](const std::shared_ptr<KQStatusModel>&, int64_t changedRow) {
            relaid.push_back(changedRow);
        };
        bar->setModel(model);
        bar->setRowNum(row);
    }
    // The bar holds its text view weakly, so this works while the view is still in the bar's tree.
    std::string typed() { return bar->textView.lock()->text(); }
    // Types and sends; true once the request went out and its answer landed.
    bool sendText(const std::string& text, const char* action) {
        // Counted before the tap, so an earlier request for the same action can't satisfy the wait
        // below.
        const size_t before = requestCount(action);
        type("textView", text);
        if (!tap("sendBtn")) return false;
        // A refusal or a failed call counts as landed too; true says nothing about the comment
        // being accepted.
        return waitForRequest(action, before + 1) && allAnswersLanded();
    }

    std::shared_ptr<KQReplyView> bar;
    std::shared_ptr<KQStatusModel> model;
    std::vector<int64_t> relaid;
};

}  // namespace

TEST_F(KQReplyViewTest, ACommentLeadsTheShownFiveAndTheRowIsRedrawn) {
    aim(KQStatusModel::kCommentOnStatus);
    ASSERT_TRUE(sendText("手镯真好看", KQReplyView::kCommentAction));
    ASSERT_TRUE(waitFor([&] { return !relaid.empty(); }));
    // Comparing the whole vector also proves that the row was redrawn once and not twice.
    EXPECT_EQ(relaid, std::vector<int64_t>{3});
    EXPECT_EQ(sentValue(KQReplyView::kCommentAction, "GainedKnowledge"), "手镯真好看");
    EXPECT_EQ(sentValue(KQReplyView::kCommentAction, "DynamicId"), "9102");
    EXPECT_EQ(sentValue(KQReplyView::kCommentAction, "SourceDynamicId"), "9102");
    EXPECT_EQ(sentValue(KQReplyView::kCommentAction, "DynamicType"), "2");
    // The new comment goes in at the front and the last one falls off: 1,2,3,4,5 becomes
    // new,1,2,3,4. That is why index 4 holds 第4条 below.
    ASSERT_EQ(model->TOPReviewList.size(), 5u);
    // The comment as the service answered it, its writer's mention first.
    EXPECT_TRUE(model->TOPReviewList[0].Content.ends_with("(238514):手镯真好看"))
        << model->TOPReviewList[0].Content;
    EXPECT_EQ(model->TOPReviewList[4].Content, "@李四(880101):第4条");
    EXPECT_EQ(model->commentReply.size(), 5u);
    // The count covers the comments beyond the shown five, so it grows from 5 to 6 while the list
    // keeps its size.
    EXPECT_EQ(model->ReviewCount, 6);
    EXPECT_EQ(typed(), "");
}

TEST_F(KQReplyViewTest, AReplyNamesTheCommentItAnswers) {
    // The demo's comments have ids the service gave; the newest one of 9102 is its first.
    aim(KQStatusModel::kCommentOnStatus, 0);
    // Starting from an empty list, the comment sent here becomes index 0 with an id the backend
    // knows, which the reply then needs.
    ASSERT_TRUE(sendText("有现货吗", KQReplyView::kCommentAction));
    ASSERT_TRUE(waitFor([&] { return model->TOPReviewList.size() == 1; }));
    const int64_t commentId = model->TOPReviewList[0].ID;
    // The accepted comment started the wait, and a reply is held back by the same one.
    base::Clock::advance(StatusUtil::kInterval);
    // The row is an index into TOPReviewList, so 0 aims at the comment just added.
    bar->setRowNum(0);
    ASSERT_TRUE(sendText("我也想知道", KQReplyView::kReplyAction));
    ASSERT_TRUE(waitFor([&] { return model->TOPReviewList.size() == 2; }));
    EXPECT_EQ(sentValue(KQReplyView::kReplyAction, "ReviewId"), std::to_string(commentId));
    EXPECT_EQ(sentValue(KQReplyView::kReplyAction, "ReplyContent"), "我也想知道");
    // A reply carries its text in ReplyContent; the field that holds a comment's text goes out
    // empty.
    EXPECT_EQ(sentValue(KQReplyView::kReplyAction, "GainedKnowledge"), "");
    EXPECT_TRUE(model->TOPReviewList[0].Content.ends_with("(238514):我也想知道"))
        << model->TOPReviewList[0].Content;
}

// The service takes a comment or a reply with "11" as well as with "1".
TEST_F(KQReplyViewTest, AnAnswerOfElevenTakesTheCommentOrTheReplyAsOneDoes) {
    const struct {
        const char* name;
        int64_t row;
        const char* action;
        int64_t newId;
    } cases[] = {
        {"comment", KQStatusModel::kCommentOnStatus, KQReplyView::kCommentAction, 9103001},
        {"reply", 1, KQReplyView::kReplyAction, 9103002},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The accepted send of the previous pass started the wait, which would stop this pass from
        // sending.
        base::Clock::advance(StatusUtil::kInterval);
        // Copied so that the handler owns the value; it stays installed after this pass of the
        // loop ends.
        const int64_t newId = c.newId;
        backend->handle(kCommunity, c.action, [newId](const sandbox::BackendRequest&) {
            return sandbox::envelope(
                KQStatus::kCommentTaken, "",
                nlohmann::json::array({{{"ID", newId}, {"Content", "@张三(238514):好看"}}}));
        });
        aim(c.row);
        // `aim` leaves the rows noted by the previous pass, and the wait below would end at once
        // on them.
        relaid.clear();
        ASSERT_TRUE(sendText("好看", c.action));
        ASSERT_TRUE(waitFor([&] { return !relaid.empty(); }));
        EXPECT_EQ(relaid, std::vector<int64_t>{3});
        ASSERT_FALSE(model->TOPReviewList.empty());
        EXPECT_EQ(model->TOPReviewList[0].ID, c.newId);
        EXPECT_EQ(model->ReviewCount, 6);
        EXPECT_EQ(typed(), "");
        // It went through: the next one waits.
        EXPECT_FALSE(StatusUtil::shareInstance().canSendReply());
    }
}

TEST_F(KQReplyViewTest, ASecondCommentWaitsTenSecondsAfterTheLastOneThatWentThrough) {
    aim(KQStatusModel::kCommentOnStatus);
    ASSERT_TRUE(sendText("第一条", KQReplyView::kCommentAction));
    ASSERT_TRUE(waitFor([&] { return model->ReviewCount == 6; }));

    // Four seconds in, the tap itself succeeds but the bar shows the notice, sends nothing and
    // keeps the text for another try.
    base::Clock::advance(4);
    type("textView", "第二条");
    ASSERT_TRUE(tap("sendBtn"));
    EXPECT_TRUE(waitForHud(StatusUtil::kTooSoonText));
    EXPECT_EQ(requestCount(KQReplyView::kCommentAction), 1u);
    EXPECT_EQ(typed(), "第二条");

    // 4 + 6 makes exactly ten seconds, so the end of the wait already lets a comment through.
    base::Clock::advance(6);
    ASSERT_TRUE(sendText("第二条", KQReplyView::kCommentAction));
    EXPECT_TRUE(waitFor([&] { return model->ReviewCount == 7; }));
}

TEST_F(KQReplyViewTest, AFailedSendKeepsTheTextAndStartsNoWait) {
    // The clock stands still through the loop: had any failure started the wait, the next pass
    // would never get its request out and `sendText` would fail.
    for (const auto& c : kqx::testing::communityAnswers()) {
        if (c.answer == CommunityAnswer::Accepted) continue;
        SCOPED_TRACE(c.name);
        aim(KQStatusModel::kCommentOnStatus);
        script(kCommunity, KQReplyView::kCommentAction, c.answer);
        ASSERT_TRUE(sendText("好看", KQReplyView::kCommentAction));
        EXPECT_TRUE(waitForFailureNotice(c.answer));
        EXPECT_EQ(typed(), "好看");
        EXPECT_EQ(model->ReviewCount, 5);
        // Never cleared between passes, so one redraw after any of the failures would show here.
        EXPECT_TRUE(relaid.empty());
    }
    // Nothing went through, so the next one goes at once.
    answerAsDemo();
    aim(KQStatusModel::kCommentOnStatus);
    ASSERT_TRUE(sendText("好看", KQReplyView::kCommentAction));
    EXPECT_TRUE(waitFor([&] { return model->ReviewCount == 6; }));
}

TEST_F(KQReplyViewTest, AStatusAndACommentTwoSecondsLaterBothGo) {
    // Statuses and comments keep separate send times: two seconds after a status, another status
    // must wait while a comment goes.
    StatusUtil::shareInstance().updateLastSendStatusTimestamp();
    base::Clock::advance(2);
    EXPECT_FALSE(StatusUtil::shareInstance().canSendStatus());
    aim(KQStatusModel::kCommentOnStatus);
    ASSERT_TRUE(sendText("刚发了动态", KQReplyView::kCommentAction));
    EXPECT_TRUE(waitFor([&] { return model->ReviewCount == 6; }));
    // The status was marked two seconds before this step, so its own wait is over, and the comment
    // sent in between has not prolonged it.
    base::Clock::advance(StatusUtil::kInterval);
    EXPECT_TRUE(StatusUtil::shareInstance().canSendStatus());
}

TEST_F(KQReplyViewTest, EmptyTextOrAVisitorSendsNothing) {
    aim(KQStatusModel::kCommentOnStatus);
    ASSERT_TRUE(tap("sendBtn"));
    EXPECT_TRUE(waitForHud(KQReplyView::kEmptyText));

    // Text is typed this time, so it is the missing sign-in and not the empty text that stops the
    // send.
    signInAsVisitor();
    type("textView", "好看");
    ASSERT_TRUE(tap("sendBtn"));
    driver.settle();
    EXPECT_EQ(driver.navigationController()->topViewController()->className(), "KQLoginViewController");
    // Zero covers both taps, the one with no text and the one by the visitor.
    EXPECT_EQ(requestCount(KQReplyView::kCommentAction), 0u);
    EXPECT_EQ(model->ReviewCount, 5);
}
