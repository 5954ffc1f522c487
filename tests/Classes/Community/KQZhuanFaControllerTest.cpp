/*
 * Drives the repost screen from typing to sending and checks the request it makes, the notice it
 * shows and whether it closes. Each test gives the screen its status before pushing it, then adds
 * a comment, tags and mentions as needed and sends. Most tests script the service's answer before
 * the send; the last one leaves it to the demo backend. Success shows as a stack depth of 1, while
 * a send that was held back or failed leaves the screen up at depth 2.
 */
#include "Classes/Community/KQZhuanFaController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Classes/Community/KQRemindFansModel.h"
#include "Classes/Community/KQStatusModel.h"
#include "Classes/Community/StatusUtil.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Text.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

using kqx::testing::CommunityAnswer;

// The repost screen pushed above a plain screen for a status that is itself a repost, so
// that what the record says of its origin has to reach the service as it is.
class KQZhuanFaControllerTest : public kqx::testing::CommunityViewsTest {
  protected:
    void SetUp() override {
        CommunityViewsTest::SetUp();
        signInAsSeeker();
        show(std::make_shared<ui::ViewController>());
    }

    std::shared_ptr<KQZhuanFaController> open() {
        auto screen = std::make_shared<KQZhuanFaController>();
        screen->setModel(status({{"ID", "9003"},
                                 {"SourceDynamicId", "9001"},
                                 {"DynamicType", "2"},
                                 {"FromMsg", "1"},
                                 {"FromUserIdlist", "561207,300101"}}));
        push(screen);
        // The typing in the tests goes to the focused view, so the text view is tapped unless it
        // already has the focus.
        if (auto text = screen->textView.lock(); text && !text->isFirstResponder()) driver.tap(text);
        return screen;
    }
    // The plain root counts as 1, so 2 means that the repost screen is still open.
    size_t stackDepth() { return driver.navigationController()->viewControllers().size(); }
    void tapSend() {
        ASSERT_TRUE(driver.tapText(StatusUtil::kSendTitle));
        driver.settle();
    }
};

}  // namespace

TEST_F(KQZhuanFaControllerTest, ShowsTheRepostedStatusAndCutsTheCommentWhileTyping) {
    auto screen = open();
    EXPECT_EQ(screen->title(), "转发动态");
    EXPECT_EQ(screen->name.lock()->text(), "金辉珠宝");
    // The status as the feed shows it: the mention as a name in the accent colour.
    auto content = screen->content.lock();
    EXPECT_EQ(content->text(), "新款古法黄金手镯上架，欢迎林晓雨来看");
    ASSERT_TRUE(content->attributedText().has_value());
    // Attributes are looked up by UTF-16 offset. The text before the name has 13 characters of one
    // unit each, so the lookup is at 13, where the byte length would give 39.
    const auto* name =
        content->attributedText()->attributesAt(base::text::utf16Length("新款古法黄金手镯上架，欢迎"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->foregroundColor, KQStatusModel::mentionColor());
    EXPECT_EQ(screen->charaCount.lock()->text(), "0/140");
    ASSERT_TRUE(screen->textView.lock()->isFirstResponder());
    // The emoji takes two UTF-16 units, so 139 + 2 = 141 exceeds the limit of 140. It is dropped
    // whole, not cut in half, and the count stays at 139.
    ASSERT_TRUE(driver.typeText(std::string(139, 'a') + "😀"));
    EXPECT_EQ(screen->textView.lock()->text(), std::string(139, 'a'));
    EXPECT_EQ(screen->charaCount.lock()->text(), "139/140");
}

// The comment is empty too, but the missing tag is what stops the send: an empty comment with a
// tag does go out.
TEST_F(KQZhuanFaControllerTest, WithoutATagNothingIsSent) {
    auto screen = open();
    tapSend();
    EXPECT_TRUE(hudShows(KQZhuanFaController::kNoTagText));
    EXPECT_EQ(requestCount(KQZhuanFaController::kAction), 0u);
    EXPECT_EQ(stackDepth(), 2u);
}

TEST_F(KQZhuanFaControllerTest, SendsTheCommentOnOneLineWithTheRecordsOriginMentionsAndTagsThenPops) {
    auto screen = open();
    // Both kinds of line break are removed without a space in their place, so the three pieces
    // arrive joined.
    ASSERT_TRUE(driver.typeText("好看\n值得\r一看"));
    screen->setTags(6, "黄金/钻石");
    screen->setMentions({{.fansId = 561207, .userName = "金辉珠宝"}, {.fansId = 300101, .userName = "李四"}});
    EXPECT_EQ(screen->tagNames.lock()->text(), "黄金/钻石");
    script(kCommunity, KQZhuanFaController::kAction, CommunityAnswer::Accepted);
    tapSend();
    ASSERT_TRUE(waitForRequest(KQZhuanFaController::kAction));
    ASSERT_TRUE(allAnswersLanded());
    const auto sent = [&](const char* header) { return sentValue(KQZhuanFaController::kAction, header); };
    EXPECT_EQ(sent("DynamicId"), "9003");
    EXPECT_EQ(sent("dynamicOwnerUserId"), "561207");
    EXPECT_EQ(sent("DynamicType"), "2");
    EXPECT_EQ(sent("SourceDynamicId"), "9001");
    EXPECT_EQ(sent("GainedKnowledge"), "好看值得一看");
    // FromMsg and FromUserIdlist pass on what the status record said, whereas BeRemindUserId is
    // built from the mentions set on this screen. The two id lists are equal here but come from
    // different sources.
    EXPECT_EQ(sent("FromMsg"), "1");
    EXPECT_EQ(sent("FromUserIdlist"), "561207,300101");
    EXPECT_EQ(sent("BeRemindUserId"), "561207,300101");
    EXPECT_EQ(sent("DynamicTagId"), "6");
    EXPECT_TRUE(hudShows(KQZhuanFaController::kSentText));
    driver.settle();
    EXPECT_EQ(stackDepth(), 1u);
}

TEST_F(KQZhuanFaControllerTest, AnEmptyCommentGoesAsEmptyAndRepostsHaveNoInterval) {
    // Marks a status as sent just now, so any waiting time between sends would still be running
    // when the repost goes out.
    StatusUtil::shareInstance().updateLastSendStatusTimestamp();
    auto screen = open();
    screen->setTags(1, "黄金");
    script(kCommunity, KQZhuanFaController::kAction, CommunityAnswer::Accepted);
    tapSend();
    ASSERT_TRUE(waitForRequest(KQZhuanFaController::kAction));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(sentValue(KQZhuanFaController::kAction, "GainedKnowledge"), "");
    EXPECT_EQ(sentValue(KQZhuanFaController::kAction, "BeRemindUserId"), "");
}

TEST_F(KQZhuanFaControllerTest, ARefusalOrAFailureKeepsEverything) {
    for (const auto& c : kqx::testing::communityAnswers()) {
        // What remains are the answers that must not close the screen, each tried on a new screen
        // with its own input.
        if (c.answer == CommunityAnswer::Accepted) continue;
        SCOPED_TRACE(c.name);
        auto screen = open();
        ASSERT_TRUE(driver.typeText("好看"));
        screen->setTags(2, "钻石");
        screen->setMentions({{.fansId = 300102}});
        script(kCommunity, KQZhuanFaController::kAction, c.answer);
        tapSend();
        ASSERT_TRUE(waitForFailureNotice(c.answer));
        EXPECT_EQ(stackDepth(), 2u);
        EXPECT_EQ(screen->textView.lock()->text(), "好看");
        EXPECT_EQ(screen->tagsId(), 2);
        // The mentions are read back through iconBtn, which shows that a failed send has not
        // cleared them.
        EXPECT_EQ(StatusUtil::beRemindUserId(screen->iconBtn), "300102");
        popScreen();
    }
}

// Tapping "发送" again while the repost is under way must not repost twice.
TEST_F(KQZhuanFaControllerTest, ASecondSendWhileTheFirstRunsSendsNothing) {
    auto screen = open();
    screen->setTags(1, "黄金");
    // The held answer keeps the first repost under way until releaseAnswers(), so the second
    // send() is sure to meet it.
    script(kCommunity, KQZhuanFaController::kAction, CommunityAnswer::Accepted, /*held=*/true);
    screen->send();
    ASSERT_TRUE(waitForRequest(KQZhuanFaController::kAction));
    screen->send();
    releaseAnswers();
    ASSERT_TRUE(allAnswersLanded());
    // Counted only after the answers have landed, so a late second request would be seen.
    EXPECT_EQ(requestCount(KQZhuanFaController::kAction), 1u);
}

TEST_F(KQZhuanFaControllerTest, TheDemoBackendTakesTheRepost) {
    auto screen = std::make_shared<KQZhuanFaController>();
    screen->setModel(status({{"ID", "9102"}, {"SourceDynamicId", "9102"}, {"UserId", "561207"}}));
    push(screen);
    screen->setTags(4, "招聘求职");
    screen->setMentions({{.fansId = 561207}});
    tapSend();
    // Nothing is scripted here, so the test waits for the screen to close as the sign that the
    // demo backend accepted the repost.
    ASSERT_TRUE(waitFor([&] { return stackDepth() == 1; }));
    EXPECT_TRUE(hudShows(KQZhuanFaController::kSentText));
}
