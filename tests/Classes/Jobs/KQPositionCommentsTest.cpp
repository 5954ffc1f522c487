// The comments under a position: the list, the rows' texts, votes, the composer and the chat
// with a commenter, on the position tab against the demo backend.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Jobs/KQPositionCommentInfoCell.h"
#include "Classes/Jobs/KQPositionCommentInfoModel.h"
#include "Classes/Jobs/KQPositionCommentView.h"
#include "Classes/Jobs/KQPositionDetailsController.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQPositionDetailsModel.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "platform/base/Date.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Jobs/JobsTesting.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

// The three actions these tests answer, hold and count. All are handled under "MemberContacts", so
// only the action name tells them apart in the log.
constexpr const char* kCommentList = "GetPositionCommentInfo";
constexpr const char* kVote = "OperatePositionComment";
constexpr const char* kAdd = "AddPositionComment";

// A comment without votes by a fixed commenter. Tests overwrite the fields they care about, and
// the chat test relies on the user id and real name given here.
nlohmann::json comment(const std::string& id, const std::string& content = "师傅带得很用心") {
    return {{"ID", id},           {"IsLike", false},
            {"IsTread", false},   {"LikeCount", 0},
            {"TreadCount", 0},    {"Content", content},
            {"UserId", "300101"}, {"HeadPath", ""},
            {"RealName", "陈静"}, {"CreateDateTime", "2026-01-02 09:05:00"}};
}

// Appends whole pieces, so a character of several bytes is never split. Zero times gives an empty
// text.
std::string repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Opens the position tab without its container, from a model built here, so no details request is
// needed before the comments can be tested.
class KQPositionCommentsTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        KQPositionDetailsController::registerScene();
        signInAsSeeker();
    }

    void answerComments(const nlohmann::json& comments) {
        // The list is captured by value, since the handler answers after this call has returned.
        // The vote test installs a new list for every case.
        backend->handle("MemberContacts", kCommentList, [comments](const sandbox::BackendRequest&) {
            return sandbox::envelope("1", "", comments);
        });
    }

    // The position tab as the container makes it, pushed; its comments asked and answered.
    std::shared_ptr<KQPositionDetailsController> openTab(bool waitForComments = true) {
        auto board = ui::Storyboard::storyboardWithName(KQPositionDetailsController::kStoryboard);
        auto tab =
            board ? std::dynamic_pointer_cast<KQPositionDetailsController>(
                        board->instantiateViewControllerWithIdentifier(KQPositionDetailsController::kScene))
                  : nullptr;
        // Covers a missing storyboard as well as a scene of another class.
        if (!tab) return nullptr;
        auto model = std::make_shared<KQPositionDetailsModel>();
        model->ID = kDemoPositionId;
        model->PostName = "微镶工";
        model->CompanyId = kCompanyId;
        tab->setModel(model);
        show(std::make_shared<ui::ViewController>());
        // Pushed without moving the clock: the comments' delay counts from here.
        driver.navigationController()->pushViewController(tab, false);
        // Zero seconds let the push take effect while the whole comments delay is still to run.
        driver.settle(0);
        if (waitForComments) {
            // Counted before the clock moves. Taken after the delay, the number would already
            // include the new request, and the wait for one more would fail.
            const size_t before = requestCount(kCommentList);
            // The extra tenth of a second carries the clock past the moment when the request is
            // due.
            driver.settle(KQPositionDetailsController::kCommentsDelay + 0.1);
            // A refusal is an answer too, so this returns nullptr only if the request was not sent
            // or a transfer did not finish.
            if (!waitForRequest(kCommentList, before + 1) || !allAnswersLanded()) return nullptr;
        }
        return tab;
    }

    // Waits until the shared engine has no transfer left, whichever action it belongs to, then
    // lets the screen react. An answer the backend still holds keeps its transfer open, so
    // releaseHeld() has to come first.
    bool allAnswersLanded() {
        bool landed = waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; });
        driver.settle();
        return landed;
    }

    // Scrolls first because a table hands out cells only for rows on display. Fetch the cell again
    // after anything that may reload or move rows, since an older pointer may then stand for
    // another comment.
    std::shared_ptr<KQPositionCommentInfoCell> row(const std::shared_ptr<KQPositionDetailsController>& tab,
                                                   int index) {
        auto table = tab->tableView();
        table->scrollToRowAtIndexPath(ui::IndexPath{0, index}, ui::TableViewScrollPosition::Top, false);
        driver.settle();
        return std::dynamic_pointer_cast<KQPositionCommentInfoCell>(
            table->cellForRowAtIndexPath(ui::IndexPath{0, index}));
    }

    // Opens the composer with the comment button and types text into it.
    void write(const std::shared_ptr<KQPositionDetailsController>& tab, const std::string& text) {
        // Called for its scroll only, the cell is dropped. An earlier check may have left the
        // table at its last row, as the sending test does at the end of each sent case.
        row(tab, 0);
        // These macros need a void function, and a failure leaves only this helper, not the test
        // that called it.
        ASSERT_NE(tab->commentBtn(), nullptr);
        ASSERT_TRUE(driver.tap(tab->commentBtn()));
        driver.settle();
        ASSERT_TRUE(window->isKeyboardVisible());
        // The composer keeps its text when it is closed, so without this the new text would be
        // added to that of the previous case.
        driver.clearText();
        driver.typeText(text);
    }

    // Keeps the order of the log, so back() is the latest request of the action.
    std::vector<sandbox::BackendRequest> sent(const std::string& action) {
        std::vector<sandbox::BackendRequest> found;
        for (auto& request : backend->requests())
            if (request.action == action) found.push_back(std::move(request));
        return found;
    }
};

TEST_F(KQPositionCommentsTest, TheListIsAskedOnceHalfASecondAfterTheTabLoadsInTheAnswersOrder) {
    // The ids run backwards on purpose: a list sorted by id would show "第一条" on top and fail.
    answerComments(nlohmann::json::array({comment("c2", "第二条"), comment("c1", "第一条")}));
    auto tab = openTab(false);
    ASSERT_NE(tab, nullptr);
    // The clock stops a tenth of a second short of the delay, where nothing may have been sent.
    // The next 0.2 seconds take it a tenth beyond.
    driver.settle(KQPositionDetailsController::kCommentsDelay - 0.1);
    EXPECT_EQ(requestCount(kCommentList), 0u);
    driver.settle(0.2);
    ASSERT_TRUE(waitForRequest(kCommentList));
    ASSERT_TRUE(allAnswersLanded());
    auto requests = sent(kCommentList);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].valueOr("positionId"), kDemoPositionId);
    ASSERT_EQ(tab->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(row(tab, 0)->commentText()->text(), "第二条");
    EXPECT_EQ(row(tab, 1)->commentText()->text(), "第一条");
    // Three idle seconds would bring out a repeated request.
    driver.settle(3);
    EXPECT_EQ(requestCount(kCommentList), 1u);
    EXPECT_TRUE(driver.hudTexts().empty());
}

TEST_F(KQPositionCommentsTest, ARefusedListShowsNoCommentsAndNoMessage) {
    refuse("MemberContacts", kCommentList, "暂无评论");
    auto tab = openTab();
    // The tab opens as usual, because a refused list still counts as answered.
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(tab->commentArray().empty());
    // Looks at the present moment without waiting, which is enough as openTab() has already let
    // the answer land. A refused vote, by contrast, does show its message.
    EXPECT_FALSE(hudShows("暂无评论"));
}

TEST_F(KQPositionCommentsTest, ARowShowsTheTimeOfTodayAndTheDateOfAnEarlierDay) {
    const base::Date now = base::Date::now();
    // The day is today's but the time is fixed, so in a run at 08:00 it lies in the future. The
    // row still shows the time, as only the calendar day decides.
    const std::string today = base::dates::format(now, "yyyy-MM-dd") + " 09:05:00";
    // One hour before today began. At 10:00 this is just eleven hours ago, yet the date must be
    // shown, so a rule of "less than 24 hours old" would fail.
    const base::Date earlierDay = base::Date{base::dates::startOfDay(now).secondsSince1970 - 3600};
    const std::string earlier = base::dates::format(earlierDay, "yyyy-MM-dd HH:mm:ss");
    struct Case {
        std::string createDateTime;
        std::string shown;
    };
    // The time is shown without seconds and with spaces around the colon, an earlier day as the
    // date alone, and text that is no date as nothing.
    const std::vector<Case> cases = {
        {today, "09 : 05"},
        {earlier, base::dates::format(earlierDay, "yyyy-MM-dd")},
        {"昨天", ""},
    };
    nlohmann::json list = nlohmann::json::array();
    // All cases travel in one list. As the answer's order is kept, row i shows case i.
    for (size_t i = 0; i < cases.size(); ++i) {
        auto record = comment("c" + std::to_string(i));
        record["CreateDateTime"] = cases[i].createDateTime;
        list.push_back(record);
    }
    answerComments(list);
    auto tab = openTab();
    ASSERT_NE(tab, nullptr);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].createDateTime);
        auto cell = row(tab, static_cast<int>(i));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->commentTime()->text(), cases[i].shown);
        EXPECT_EQ(cell->userName()->text(), "陈静");
    }
}

TEST_F(KQPositionCommentsTest, AVoteSendsOneRequestAndMovesTheCountsInPlace) {
    // The first fields are the comment before the tap, up chooses the button, type and operateType
    // are what the request must carry, and the rest is the state expected afterwards.
    struct Case {
        const char* name;
        bool isLike, isTread;
        int likeCount, treadCount;
        bool up;
        const char* type;
        const char* operateType;
        bool afterLike, afterTread;
        const char* zanText;
        const char* caiText;
    };
    // Type "1" is the up vote and "2" the down vote; operateType "1" casts it and "0" takes it
    // back. Casting one removes the opposite vote: 3 up and 2 down with my down vote become 4 up
    // and 1 down, shown as "+4" and "-1". A count of 0 has no sign.
    const Case cases[] = {
        {"up on a down-voted comment", false, true, 3, 2, true, "1", "1", true, false, "+4", "-1"},
        {"withdraw the only up vote", true, false, 1, 0, true, "1", "0", false, false, "0", "0"},
        {"down on an up-voted comment", true, false, 2, 0, false, "2", "1", false, true, "+1", "-1"},
        {"withdraw a down vote", false, true, 0, 1, false, "2", "0", false, false, "0", "0"},
        {"up on a comment without my vote", false, false, 0, 5, true, "1", "1", true, false, "+1", "-5"},
    };
    // The answer carries a message but no counts, so the new numbers have to be worked out on the
    // screen's side.
    backend->handle("MemberContacts", kVote,
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("1", "操作成功"); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = comment("c9");
        record["IsLike"] = c.isLike;
        record["IsTread"] = c.isTread;
        record["LikeCount"] = c.likeCount;
        record["TreadCount"] = c.treadCount;
        answerComments(nlohmann::json::array({record}));
        auto tab = openTab();
        ASSERT_NE(tab, nullptr);
        auto cell = row(tab, 0);
        ASSERT_NE(cell, nullptr);
        // The log runs on through the cases: the fifth begins with 4 votes logged and waits for
        // the fifth.
        const size_t before = requestCount(kVote);
        const size_t listsBefore = requestCount(kCommentList);
        ASSERT_TRUE(driver.tap(c.up ? cell->zanBtn() : cell->caiBtn()));
        ASSERT_TRUE(waitForRequest(kVote, before + 1));
        ASSERT_TRUE(allAnswersLanded());
        auto votes = sent(kVote);
        ASSERT_EQ(votes.size(), before + 1);
        EXPECT_EQ(votes.back().valueOr("id"), "c9");
        EXPECT_EQ(votes.back().valueOr("type"), c.type);
        EXPECT_EQ(votes.back().valueOr("operateType"), c.operateType);
        // The tab's own model has to change, since the rows are filled from it whenever they come
        // into view again.
        const auto& model = *tab->commentArray().at(0);
        EXPECT_EQ(model.IsLike, c.afterLike);
        EXPECT_EQ(model.IsTread, c.afterTread);
        // Fetched again, because the row may have been given another cell when the vote was
        // applied.
        cell = row(tab, 0);
        EXPECT_EQ(cell->zanCount()->text(), c.zanText);
        EXPECT_EQ(cell->caiCount()->text(), c.caiText);
        EXPECT_EQ(cell->zanImg()->isHighlighted(), c.afterLike);
        EXPECT_EQ(cell->caiImg()->isHighlighted(), c.afterTread);
        // The list is not asked again.
        EXPECT_EQ(requestCount(kCommentList), listsBefore);
    }
}

TEST_F(KQPositionCommentsTest, ASecondVoteWhileTheFirstRunsSendsNothing) {
    backend->handle("MemberContacts", kVote,
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("1", "操作成功"); });
    auto record = comment("c9");
    record["LikeCount"] = 0;
    record["TreadCount"] = 0;
    // The second comment is there to provide a second cell, which is borrowed below.
    answerComments(nlohmann::json::array({record, comment("c8")}));
    auto tab = openTab();
    ASSERT_NE(tab, nullptr);
    auto cell = row(tab, 0);
    ASSERT_NE(cell, nullptr);
    // Only votes are held back, which keeps the first one under way for as long as the test needs.
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == kVote; });
    ASSERT_TRUE(driver.tap(cell->zanBtn()));
    // Makes sure the first vote has reached the backend, so the taps that follow really fall into
    // the time it is running.
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    ASSERT_TRUE(driver.tap(cell->zanBtn()));
    ASSERT_TRUE(driver.tap(cell->caiBtn()));
    // The comment shown by another cell meanwhile, as after a scroll, votes no more there.
    auto other = row(tab, 1);
    ASSERT_NE(other, nullptr);
    // Remembers the second cell's own comment so that it can be put back later.
    auto shownElsewhere = other->model();
    // Two cells now share one model. The block on further votes has to belong to the comment: a
    // flag kept in the cell would let this tap through.
    other->setModel(cell->model());
    ASSERT_TRUE(driver.tap(other->zanBtn()));
    driver.settle();
    // Four taps on two cells, one request.
    EXPECT_EQ(sent(kVote).size(), 1u);
    // Put back before the answer is released, so that the second row shows its own comment when
    // the vote is applied.
    other->setModel(shownElsewhere);
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    cell = row(tab, 0);
    // From 0 to exactly 1: a second tap that took effect would have shown "+2" or withdrawn the
    // vote.
    EXPECT_EQ(cell->zanCount()->text(), "+1");
    EXPECT_TRUE(cell->zanImg()->isHighlighted());
    EXPECT_EQ(sent(kVote).size(), 1u);
}

TEST_F(KQPositionCommentsTest, ARefusedVoteShowsTheMessageAndChangesNothing) {
    auto record = comment("c3");
    // Starts at 2, so a count raised in spite of the refusal would show as "+3".
    record["LikeCount"] = 2;
    answerComments(nlohmann::json::array({record}));
    refuse("MemberContacts", kVote, "操作太频繁");
    auto tab = openTab();
    ASSERT_NE(tab, nullptr);
    auto cell = row(tab, 0);
    ASSERT_TRUE(driver.tap(cell->zanBtn()));
    ASSERT_TRUE(waitForHud("操作太频繁"));
    EXPECT_FALSE(tab->commentArray().at(0)->IsLike);
    EXPECT_EQ(tab->commentArray().at(0)->LikeCount, 2);
    EXPECT_EQ(cell->zanCount()->text(), "+2");
}

TEST_F(KQPositionCommentsTest, ASecondSendWhileTheCommentRunsSendsNothing) {
    answerComments(nlohmann::json::array({comment("c1", "旧评论")}));
    auto tab = openTab();
    ASSERT_NE(tab, nullptr);
    write(tab, "做工很好");
    auto reply = tab->replyView();
    ASSERT_NE(reply, nullptr);
    // Only the new comment is held back, so the send stays under way during the second tap.
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == kAdd; });
    ASSERT_TRUE(driver.tap(reply->sendCommentBtn()));
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    // The composer may close as soon as it sends or stay open until the answer. Both are accepted,
    // and the second tap is made only if there is still a button to tap.
    if (!reply->isHidden()) ASSERT_TRUE(driver.tap(reply->sendCommentBtn()));
    driver.settle();
    EXPECT_EQ(requestCount(kAdd), 1u);
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    // Counted again after the release, because a second send that had merely been queued would go
    // out now.
    EXPECT_EQ(requestCount(kAdd), 1u);
}

TEST_F(KQPositionCommentsTest, AtMost140UnitsAreSentAndTheNewCommentGoesOnTop) {
    answerComments(nlohmann::json::array({comment("c1", "旧评论")}));
    auto tab = openTab();
    ASSERT_NE(tab, nullptr);
    // The composer rises with the keyboard: its writing area sits on the keyboard.
    write(tab, "");
    auto reply = tab->replyView();
    ASSERT_NE(reply, nullptr);
    EXPECT_FALSE(reply->isHidden());
    // The upper edge of the keyboard in window coordinates, which is where the lower edge of the
    // writing area has to end up.
    const double keyboardTop = window->bounds().height() - ui::Window::kKeyboardHeight;
    // The composer is as high as the view plus the writing area, which therefore begins below the
    // view's bottom edge. Say the window is 700 high, the keyboard 200, the writing area 100, the
    // top bars 60 and the view 640: the area ends at 800 at rest, the keyboard begins at 500, and
    // the shift is 500 - 100 - 60 - 640 = -300.
    EXPECT_DOUBLE_EQ(reply->transform().ty, keyboardTop - KQPositionCommentView::kWritingAreaHeight -
                                                KQPositionDetailsController::kTopBarsHeight -
                                                tab->view()->bounds().height());
    EXPECT_EQ(reply->frame().height(),
              tab->view()->bounds().height() + KQPositionCommentView::kWritingAreaHeight);
    // Closed by a tap above it, so that the comment button shows again.
    ASSERT_TRUE(driver.tap(reply->dismissBtn()));
    driver.settle();

    struct Case {
        const char* name;
        std::string text;
        const char* refusal;  // nullptr: sent
    };
    // Length is counted in UTF-16 units, where "😀" takes two: 70 of them make 140 and are sent,
    // one more letter makes 141 and is refused. "好" takes one unit, so 140 of them pass although
    // they are far more bytes.
    const Case cases[] = {
        {"empty", "", KQPositionCommentView::kEmptyText},
        {"141 units", repeat("好", 141), KQPositionCommentView::kTooLongText},
        {"71 pairs of units", repeat("😀", 70) + "a", KQPositionCommentView::kTooLongText},
        {"140 units of pairs", repeat("😀", 70), nullptr},
        {"140 units", repeat("好", 140), nullptr},
    };
    // Starts with the old comment and grows with each text that is sent, reaching 3 after the last
    // case.
    int rows = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(tab, c.text);
        const size_t before = requestCount(kAdd);
        ASSERT_TRUE(driver.tap(reply->sendCommentBtn()));
        if (c.refusal) {
            ASSERT_TRUE(waitForHud(c.refusal));
            // A short wait, so that a request sent in spite of the refusal would be counted.
            driver.settle(0.3);
            EXPECT_EQ(requestCount(kAdd), before);
            EXPECT_EQ(reply->textView()->text(), c.text);
            // A refusal leaves the composer open. It has to be closed by hand, or the next write()
            // could not reach the comment button.
            ASSERT_TRUE(driver.tap(reply->dismissBtn()));
            driver.settle();
            EXPECT_FALSE(window->isKeyboardVisible());
            EXPECT_TRUE(reply->isHidden());
            // Closing keeps the text for the next opening.
            EXPECT_EQ(reply->textView()->text(), c.text);
            continue;
        }
        ASSERT_TRUE(waitForRequest(kAdd, before + 1));
        ASSERT_TRUE(allAnswersLanded());
        auto adds = sent(kAdd);
        // The text arrives uncut: the limit refuses a longer text and never shortens it.
        EXPECT_EQ(adds.back().valueOr("content"), c.text);
        EXPECT_EQ(adds.back().valueOr("positionId"), kDemoPositionId);
        ++rows;
        ASSERT_EQ(tab->tableView()->numberOfRowsInSection(0), rows);
        EXPECT_EQ(row(tab, 0)->commentText()->text(), c.text);
        // The old comment is pushed down by each new one and stays last.
        EXPECT_EQ(row(tab, rows - 1)->commentText()->text(), "旧评论");
        EXPECT_EQ(reply->textView()->text(), "");
        EXPECT_FALSE(window->isKeyboardVisible());
        EXPECT_TRUE(reply->isHidden());
        // The shift that lifted the composer above the keyboard is gone, so the next opening
        // starts from its place at rest.
        EXPECT_TRUE(reply->transform().isIdentity());
    }
    // The new rows were put in by the tab itself; sending a comment does not ask for the list
    // again.
    EXPECT_EQ(requestCount(kCommentList), 1u);
}

TEST_F(KQPositionCommentsTest, ARefusedCommentKeepsItsText) {
    answerComments(nlohmann::json::array({comment("c1")}));
    refuse("MemberContacts", kAdd, "评论失败");
    auto tab = openTab();
    ASSERT_NE(tab, nullptr);
    write(tab, "很好的岗位");
    ASSERT_TRUE(driver.tap(tab->replyView()->sendCommentBtn()));
    ASSERT_TRUE(waitForHud("评论失败"));
    // Unlike a sent comment, a refused one leaves its text in the composer, so it can be sent
    // again without retyping.
    EXPECT_EQ(tab->replyView()->textView()->text(), "很好的岗位");
    EXPECT_EQ(tab->tableView()->numberOfRowsInSection(0), 1);
}

TEST_F(KQPositionCommentsTest, AVisitorsCommentVoteAndPortraitTapSendNothing) {
    // Takes the place of the seeker from SetUp.
    signInAsVisitor();
    answerComments(nlohmann::json::array({comment("c1")}));
    auto tab = openTab();
    ASSERT_NE(tab, nullptr);
    auto cell = row(tab, 0);
    ASSERT_NE(cell, nullptr);
    // Compared after each tap, so a chat or any other screen pushed for a visitor would be
    // noticed.
    const auto stack = driver.navigationStack();
    struct Case {
        std::shared_ptr<ui::View> control;
        const char* hud;
    };
    // Both vote buttons expect the same text, so a message left over from the first could satisfy
    // the check for the second.
    for (const Case& c : {Case{tab->commentBtn(), KQPositionDetailsController::kVisitorCommentText},
                          Case{cell->zanBtn(), KQPositionCommentInfoCell::kVisitorVoteText},
                          Case{cell->caiBtn(), KQPositionCommentInfoCell::kVisitorVoteText},
                          Case{cell->headImgBtn(), KQPositionCommentInfoCell::kVisitorChatText}}) {
        SCOPED_TRACE(c.hud);
        ASSERT_NE(c.control, nullptr);
        // Two seconds let the previous message go before the next tap.
        driver.settle(2);
        ASSERT_TRUE(driver.tap(c.control));
        EXPECT_TRUE(waitForHud(c.hud));
        driver.settle();
        EXPECT_FALSE(window->isKeyboardVisible());
        EXPECT_EQ(driver.navigationStack(), stack);
    }
    // Time for a late request to be logged before the counts are expected to be zero.
    driver.settle(0.5);
    EXPECT_EQ(requestCount(kVote), 0u);
    EXPECT_EQ(requestCount(kAdd), 0u);
}

TEST_F(KQPositionCommentsTest, APortraitOpensTheChatWithTheCommenter) {
    answerComments(nlohmann::json::array({comment("c1")}));
    auto tab = openTab();
    ASSERT_NE(tab, nullptr);
    auto cell = row(tab, 0);
    ASSERT_TRUE(driver.tap(cell->headImgBtn()));
    driver.settle();
    auto chat = std::dynamic_pointer_cast<VXConversationViewController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->conversationType(), VXConversationTypePrivate);
    // The chat is addressed by the comment's UserId and titled with its RealName, both taken from
    // the comment's record.
    EXPECT_EQ(chat->targetId(), "300101");
    EXPECT_EQ(chat->title(), "陈静");
}

}  // namespace
