/*
 * Drives the bar with repost, like and comment buttons under a status, and checks its titles, its
 * callbacks and what it sends. A like changes the model and the bar at once and is then sent; the
 * scripted answer decides whether it stays or is taken back. Model changes reach the test through
 * myBlock, which hands the status back to the bar as a list would, and comment taps arrive through
 * replyBlock. Both carry the bar's tag as the row.
 */
#include "Classes/Community/KQStatusToolBar.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Community/KQStatusModel.h"
#include "Classes/Community/KQZhuanFaController.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

using kqx::testing::CommunityAnswer;

// The seeker's entry in a status's list of likers, in the form @name(id). The name has to match
// the login name given in SetUp.
constexpr const char* kSeekerLiker = "@林晓雨(238514)";

class KQStatusToolBarTest : public kqx::testing::CommunityViewsTest {
  protected:
    void SetUp() override {
        CommunityViewsTest::SetUp();
        signInAsSeeker();
        // Needs the sign-in above, as there is no account to change before it. The changed account
        // must be saved for the bar to find the name when it builds the liker's entry.
        auto account = KQAccountTool::account();
        account->LoginName = "林晓雨";
        KQAccountTool::saveAccount(*account);
        bar = std::static_pointer_cast<KQStatusToolBar>(ui::Nib::loadNibNamed(KQStatusToolBar::kNibName));
        ASSERT_NE(bar, nullptr);
        // The tag serves as the row number, so the callbacks are expected to report 4.
        bar->setTag(4);
        host(bar);
    }

    // Shows a status; its owner relays the row as a list does, noting each call.
    void showStatus(const nlohmann::json& extra) {
        // Each call makes a new model, but relaid and replies keep growing over a test. A test
        // that shows several statuses has to clear them or expect them to stay empty.
        model = status(extra);
        model->myBlock = [this](const std::shared_ptr<KQStatusModel>& changed, int64_t row) {
            relaid.push_back(row);
            bar->setModel(changed);
        };
        model->replyBlock = [this](const std::shared_ptr<KQStatusModel>&, int64_t row, int64_t comment) {
            replies.push_back({row, comment});
        };
        bar->setModel(model);
    }
    std::string title(const char* outlet) { return titleOf(find(outlet)); }

    std::shared_ptr<KQStatusToolBar> bar;
    std::shared_ptr<KQStatusModel> model;
    std::vector<int64_t> relaid;
    std::vector<std::pair<int64_t, int64_t>> replies;
};

}  // namespace

TEST_F(KQStatusToolBarTest, TitlesShowTheCountsOrTheirNames) {
    struct Case {
        int64_t reposts, likes, comments;
        const char* watch;
        std::vector<std::string> titles;
        bool selected, line;
    };
    // A count of 0 gives way to the button's name. In the third case a single like without
    // comments is enough to show the separator line, which stays hidden when both are missing.
    const std::vector<Case> cases = {
        {0, 0, 0, "False", {"转发", "赞", "评论"}, false, false},
        {2, 15, 300, "True", {"2", "15", "300"}, true, true},
        {0, 1, 0, "False", {"转发", "1", "评论"}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.titles[1]);
        // The list of comments is empty in each case, so a title of "300" can only come from
        // ReviewCount.
        showStatus({{"ForwardingCount", c.reposts},
                    {"TopCount", c.likes},
                    {"ReviewCount", c.comments},
                    {"IsWatch", c.watch},
                    {"TOPReviewList", nlohmann::json::array()}});
        EXPECT_EQ((std::vector<std::string>{title("zhuanfaBtn"), title("zanBtn"), title("commentBtn")}),
                  c.titles);
        EXPECT_EQ(bar->zanBtn.lock()->isSelected(), c.selected);
        EXPECT_EQ(bar->seperatorLine.lock()->isHidden(), !c.line);
    }
}

TEST_F(KQStatusToolBarTest, ALikeShowsAtOnceAndSendsTheStateBeforeTheTap) {
    showStatus({{"WatchTopDynamiclist", {"@李四(300101)"}}, {"TopCount", 1}});
    script(kCommunity, KQStatusToolBar::kLikeAction, CommunityAnswer::Accepted);
    ASSERT_TRUE(tap("zanBtn"));
    // Everything from here to the wait for the answers is read straight after the tap, so it must
    // not depend on the reply.
    EXPECT_EQ(model->IsWatch, "True");
    EXPECT_EQ(model->TopCount, 2);
    // The user's own entry goes in front of those already there.
    EXPECT_EQ(model->WatchTopDynamiclist, (std::vector<std::string>{kSeekerLiker, "@李四(300101)"}));
    ASSERT_TRUE(model->zanAttributedText.has_value());
    // Shows the names without the @ and the id, followed by the number of likes, 1 + 1 = 2.
    EXPECT_EQ(model->zanAttributedText->string(), "林晓雨、李四等2人");
    EXPECT_EQ(relaid, std::vector<int64_t>{4});
    EXPECT_EQ(title("zanBtn"), "2");
    ASSERT_TRUE(allAnswersLanded());
    // The request carries the state from before the tap, "False", although the model already says
    // "True".
    EXPECT_EQ(sentValue(KQStatusToolBar::kLikeAction, "IsWatch"), "False");
    EXPECT_EQ(sentValue(KQStatusToolBar::kLikeAction, "DynamicId"), "9001");
    EXPECT_EQ(sentValue(KQStatusToolBar::kLikeAction, "SourceDynamicId"), "9001");
    EXPECT_EQ(sentValue(KQStatusToolBar::kLikeAction, "DynamicType"), "1");
    EXPECT_TRUE(bar->zanBtn.lock()->isSelected());

    // Taking it back removes the entry wherever it stands.
    model->setWatchTopDynamiclist({"@李四(300101)", kSeekerLiker, "@王五(300102)"});
    // The own entry now stands between two others; only that one may go, and the count falls from
    // 2 to 1.
    ASSERT_TRUE(tap("zanBtn"));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(model->IsWatch, "False");
    EXPECT_EQ(model->TopCount, 1);
    EXPECT_EQ(model->WatchTopDynamiclist, (std::vector<std::string>{"@李四(300101)", "@王五(300102)"}));
    EXPECT_EQ(sentValue(KQStatusToolBar::kLikeAction, "IsWatch"), "True");
}

// Only an accepted like stays: a refusal or a failed call takes it back and says why, and a
// tap while the request runs changes and sends nothing.
TEST_F(KQStatusToolBarTest, ALikeStaysOnlyWhenTheBackendTakesIt) {
    for (const auto& answer : kqx::testing::communityAnswers()) {
        SCOPED_TRACE(answer.name);
        showStatus({});
        // Relays from the answer tried before would otherwise be added to this one's count.
        relaid.clear();
        // Holding the answer keeps the request running, which is the only time the second tap can
        // be tested.
        script(kCommunity, KQStatusToolBar::kLikeAction, answer.answer, /*held=*/true);
        // Requests of earlier rounds are still counted, so the check is made against the number
        // before this tap.
        const size_t before = requestCount(KQStatusToolBar::kLikeAction);
        ASSERT_TRUE(tap("zanBtn"));
        // The request must have reached the backend before the second tap, so that this tap surely
        // falls within its run.
        ASSERT_TRUE(waitForRequest(KQStatusToolBar::kLikeAction, before + 1));
        ASSERT_TRUE(tap("zanBtn"));  // while the first runs: changes and sends nothing
        // Had the second tap counted, it would have taken the like back and left 0.
        EXPECT_EQ(model->TopCount, 1);
        releaseAnswers();
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(requestCount(KQStatusToolBar::kLikeAction), before + 1);
        const bool kept = answer.answer == CommunityAnswer::Accepted;
        EXPECT_EQ(model->IsWatch, kept ? "True" : "False");
        EXPECT_EQ(model->TopCount, kept ? 1 : 0);
        EXPECT_EQ(model->WatchTopDynamiclist.size(), kept ? 1u : 0u);
        EXPECT_EQ(model->zanAttributedText.has_value(), kept);
        EXPECT_EQ(bar->zanBtn.lock()->isSelected(), kept);
        EXPECT_EQ(title("zanBtn"), kept ? "1" : "赞");
        // An accepted like is relayed once, when it is shown. One that fails is relayed a second
        // time when it is taken back.
        EXPECT_EQ(relaid.size(), kept ? 1u : 2u);
        EXPECT_TRUE(waitForFailureNotice(answer.answer));
    }
}

TEST_F(KQStatusToolBarTest, CommentAsksForAReplyToTheStatusAndRepostOpensItsScreen) {
    showStatus({});
    ASSERT_TRUE(tap("commentBtn"));
    // The bar only asks its owner for a reply: the pair holds the row and the constant for the
    // status itself instead of the index of a comment.
    EXPECT_EQ(replies, (std::vector<std::pair<int64_t, int64_t>>{{4, KQStatusModel::kCommentOnStatus}}));
    ASSERT_TRUE(tap("zhuanfaBtn"));
    driver.settle();
    auto repost =
        std::dynamic_pointer_cast<KQZhuanFaController>(driver.navigationController()->topViewController());
    ASSERT_NE(repost, nullptr);
    // Compares pointers, so the repost screen must hold the very same status object and not an
    // equal copy.
    EXPECT_EQ(repost->model(), model);
}

TEST_F(KQStatusToolBarTest, AVisitorsLikeOrCommentAsksForALoginAndChangesNothing) {
    signInAsVisitor();
    for (const char* outlet : {"zanBtn", "commentBtn"}) {
        SCOPED_TRACE(outlet);
        showStatus({});
        // Drops what signing in and earlier steps sent, so that the check for no requests covers
        // this tap alone.
        backend->clearRequests();
        ASSERT_TRUE(tap(outlet));
        driver.settle();
        EXPECT_EQ(driver.navigationController()->topViewController()->className(), "KQLoginViewController");
        EXPECT_EQ(model->IsWatch, "False");
        EXPECT_EQ(model->TopCount, 0);
        EXPECT_TRUE(replies.empty());
        EXPECT_TRUE(relaid.empty());
        EXPECT_TRUE(backend->requests().empty());
        // Removes the login screen so that the bar is on top again for the next button.
        driver.navigationController()->popToRootViewControllerAnimated(false);
        driver.settle();
    }
}
