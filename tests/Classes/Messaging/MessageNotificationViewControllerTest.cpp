// The friend and join requests screen against the demo backend on loopback: which list opens,
// the rows and their sizes, answering a request (also when the list changed meanwhile),
// clearing, and what every failure shows.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Messaging/AgreeOrRejectTableViewCell.h"
#include "Classes/Messaging/MessageNotificationViewController.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "Classes/Messaging/NoticeTableViewCell.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "tests/support/AccountScreensFixture.h"

namespace kqx::testing {
namespace {

// One row as the backend lists it, with no portrait path. The greeting is built from the name, so
// "乙" gives "你好 乙", the text the row test expects in the notice cell.
nlohmann::json friendRequest(const std::string& id, const std::string& name) {
    return {{"FromUserId", id}, {"FromUserName", name}, {"UserHeadPath", ""}, {"Verification", "你好 " + name}};
}

// Signs the seeker in with the chat scenes registered, then lets a test replace single backend
// actions. Where a test replaces nothing, the demo data answers: friend requests from 238603 and
// 880103, in that order, and one join request for group 800002. Several expectations below rest on
// those rows.
class RequestsTest : public AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        registerMessagingScenes();
        signInAsSeeker();
    }

    std::shared_ptr<MessageNotificationViewController> open(bool groupsFirst = false) {
        auto screen = std::dynamic_pointer_cast<MessageNotificationViewController>(
            ui::Storyboard::storyboardWithName(kChatStoryboardName)
                ->instantiateViewControllerWithIdentifier("MessageNotificationViewController"));
        EXPECT_NE(screen, nullptr);
        // Set before the screen is shown, because its first load already asks for the list this
        // flag picks.
        screen->defaultSelectedGroupNoticeBtn = groupsFirst;
        show(screen);
        return screen;
    }

    // The friend requests the backend lists now, in this order.
    void listFriendRequests(const std::vector<nlohmann::json>& rows) {
        // The rows are captured by value, since the handler answers long after the caller's vector
        // may be gone. Calling this again in mid-test changes what the next load receives, which
        // is how a list is made to change behind an answer under way.
        backend->handle("VexaroContacts", "GetGoodFriendsApplication", [rows](const sandbox::BackendRequest&) {
            return sandbox::envelope("1", "", nlohmann::json(rows));
        });
    }

    void answerFriendRequestsWith(const std::string& status, const std::string& message) {
        // Copies both strings for the same reason. This fixed answer replaces the demo handling
        // and touches no backend data, so a row that disappears afterwards was removed by the
        // screen itself.
        backend->handle("VexaroContacts", "CheckGoodFriendsApplication", [=](const sandbox::BackendRequest&) {
            return sandbox::envelope(status, message);
        });
    }

    // Keeps the order of the screen's list, so comparisons check the sequence as well as who is in
    // it. A row without an id shows up as an empty string instead of throwing.
    static std::vector<std::string> requesters(const MessageNotificationViewController& screen) {
        std::vector<std::string> ids;
        for (const auto& row : screen.FriendsNoticeArr()) ids.push_back(row.value("FromUserId", ""));
        return ids;
    }

    // A request is one table section: row 0 is the notice and row 1 holds the two answer buttons.
    // The section number is therefore the request's place in the list. The result is null when
    // that row holds another kind of cell.
    std::shared_ptr<AgreeOrRejectTableViewCell> answerCell(MessageNotificationViewController& screen, int section) {
        return std::dynamic_pointer_cast<AgreeOrRejectTableViewCell>(
            screen.tableView()->cellForRowAtIndexPath(ui::IndexPath{section, 1}));
    }

    std::vector<sandbox::BackendRequest> sent(const std::string& action) {
        std::vector<sandbox::BackendRequest> found;
        for (const auto& request : backend->requests())
            if (request.action == action) found.push_back(request);
        return found;
    }

    // True only when the tap worked and the answers have landed. Tests that need an answer still
    // on its way tap the buttons directly, since this would wait for it.
    bool switchTo(MessageNotificationViewController& screen, bool friends) {
        return driver.tap(friends ? screen.FriendsNoticeBtn() : screen.GroupNoticeBtn()) && allAnswersLanded();
    }
};

TEST_F(RequestsTest, TheOpenerChoosesTheFirstListAndItsSwitchTappedAgainSendsNothing) {
    const struct {
        bool groupsFirst;
        const char* action;
        int tabIndex;
        size_t rows;
    } cases[] = {{false, "GetGoodFriendsApplication", MessageNotificationViewController::kFriendsTag, 2},
                 {true, "GetApplyForJoinGroupItems", MessageNotificationViewController::kGroupsTag, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // Both cases share one backend. Without this the second case would also count the first
        // one's list request and find two instead of one.
        backend->clearRequests();
        auto screen = open(c.groupsFirst);
        ASSERT_TRUE(allAnswersLanded());
        // The portraits' pictures come from the same server; only the list actions count here.
        auto lists = [&] {
            std::vector<sandbox::BackendRequest> found;
            for (const auto& r : backend->requests())
                if (r.action == "GetGoodFriendsApplication" || r.action == "GetApplyForJoinGroupItems") found.push_back(r);
            return found;
        };
        const auto sent = lists();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent.front().action, c.action);
        // Comparing whole vectors makes an extra, missing or reordered header fail, not just a
        // wrong one.
        EXPECT_EQ(headerNames(sent.front()), (std::vector<std::string>{"userId", "userPwd", "operateType",
                                                                       "createDateTime", "pageIndex", "pageSize"}));
        EXPECT_EQ(sent.front().valueOr("pageSize"), c.groupsFirst ? "1000" : "10000");
        EXPECT_EQ(screen->tabIndex(), c.tabIndex);
        EXPECT_EQ(screen->GroupNoticeBtn()->isSelected(), c.groupsFirst);
        EXPECT_EQ(screen->FriendsNoticeBtn()->isSelected(), !c.groupsFirst);
        EXPECT_EQ(screen->tableView()->numberOfSections(), static_cast<int>(c.rows));

        // Taps the switch of the list already open: with groupsFirst false the argument is true,
        // which is the friends button. The request count must stay at 1 and the rows must not
        // double.
        ASSERT_TRUE(switchTo(*screen, !c.groupsFirst));
        EXPECT_EQ(lists().size(), 1u);
        EXPECT_EQ(screen->tableView()->numberOfSections(), static_cast<int>(c.rows));
    }
}

TEST_F(RequestsTest, EachRequestIsTwoRowsWithGapsBetweenThem) {
    listFriendRequests({friendRequest("880201", "甲"), friendRequest("880202", "乙"), friendRequest("880203", "丙")});
    auto screen = open();
    ASSERT_TRUE(allAnswersLanded());
    auto& table = *screen->tableView();
    ASSERT_EQ(table.numberOfSections(), 3);
    // The gap lies between requests and not after the last, so of three sections the first two
    // have a footer of 5 and the third has 0.
    const double footers[] = {5, 5, 0};
    for (int section = 0; section < 3; ++section) {
        SCOPED_TRACE(section);
        EXPECT_EQ(table.numberOfRowsInSection(section), 2);
        EXPECT_EQ(table.rectForFooterInSection(section).size.height, footers[section]);
        EXPECT_EQ(table.rectForRowAtIndexPath({section, 0}).size.height, 65);
        EXPECT_EQ(table.rectForRowAtIndexPath({section, 1}).size.height, 40);
    }
    auto notice = std::dynamic_pointer_cast<NoticeTableViewCell>(table.cellForRowAtIndexPath({1, 0}));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->nameLab()->text(), "乙");
    EXPECT_EQ(notice->actionLab()->text(), "添加你为好友");
    EXPECT_EQ(notice->infoLab()->text(), "你好 乙");
    EXPECT_EQ(answerCell(*screen, 1)->ID, "880202");
    // The group id is optional and stays unset for a friend request. A join request carries one,
    // as the end of this test checks.
    EXPECT_FALSE(answerCell(*screen, 1)->groupID.has_value());

    // A join request names its group.
    ASSERT_TRUE(switchTo(*screen, false));
    notice = std::dynamic_pointer_cast<NoticeTableViewCell>(table.cellForRowAtIndexPath({0, 0}));
    EXPECT_EQ(notice->nameLab()->text(), "刘俊杰");
    EXPECT_EQ(notice->actionLab()->text(), "申请加入 翡翠鉴赏小组");
    // The requester's portrait, drawn round.
    EXPECT_TRUE(waitFor([&] { return notice->imgView()->image() != nullptr; }));
    // A corner radius of half the width is what turns a square picture into a circle.
    EXPECT_EQ(notice->imgView()->layer().cornerRadius, notice->imgView()->frame().size.width / 2);
    EXPECT_EQ(answerCell(*screen, 0)->groupID, "800002");
}

TEST_F(RequestsTest, AcceptingTheSecondOfThreeLeavesTheOthersRenumbered) {
    listFriendRequests({friendRequest("880201", "甲"), friendRequest("880202", "乙"), friendRequest("880203", "丙")});
    answerFriendRequestsWith("1", "");
    auto screen = open();
    ASSERT_TRUE(allAnswersLanded());
    // Section 1 is the middle request, 880202, so a removal at either end of the list would show
    // up in the expectations below.
    ASSERT_TRUE(driver.tap(answerCell(*screen, 1)->agreeBtn()));
    ASSERT_TRUE(allAnswersLanded());
    const auto sent = backend->lastRequest("CheckGoodFriendsApplication");
    ASSERT_TRUE(sent);
    EXPECT_EQ(headerNames(*sent), (std::vector<std::string>{"userId", "userPwd", "isPass", "fromUserId"}));
    EXPECT_EQ(sent->valueOr("isPass"), "1");
    EXPECT_EQ(sent->valueOr("fromUserId"), "880202");
    EXPECT_TRUE(hudShows("操作成功!")) << ::testing::PrintToString(driver.hudTexts());
    EXPECT_EQ(requesters(*screen), (std::vector<std::string>{"880201", "880203"}));
    ASSERT_EQ(screen->tableView()->numberOfSections(), 2);
    // The tags must follow the new places. Once 880202 is gone, 880203 moves from section 2 to
    // section 1, and its cell has to carry tag 1.
    for (int section = 0; section < 2; ++section) EXPECT_EQ(answerCell(*screen, section)->tag(), section);
    EXPECT_EQ(answerCell(*screen, 1)->ID, "880203");
}

// The answer used to remove the row at the cell's tag, whatever the list held by then.
TEST_F(RequestsTest, AnAnswerLandingAfterAReloadRemovesItsRequestByWhoAsked) {
    const auto a = friendRequest("880201", "甲"), b = friendRequest("880202", "乙"), c = friendRequest("880203", "丙");
    struct Case {
        const char* name;
        std::vector<nlohmann::json> reloaded;
        std::vector<std::string> left;
    } cases[] = {{"another order", {b, a, c}, {"880201", "880203"}},
                 {"no longer listed", {c, a}, {"880203", "880201"}},
                 {"fewer rows than the answered one's place", {c}, {"880203"}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Set again in each round, because the round before left its reloaded list as the
        // backend's answer.
        listFriendRequests({a, b, c});
        answerFriendRequestsWith("1", "");
        auto screen = open();
        ASSERT_TRUE(allAnswersLanded());
        // Holds back only the answer to the accept, so the list loads that follow still go
        // through. Waiting for all answers has to be put off until the release.
        backend->holdAnswers([](const sandbox::BackendRequest& r) { return r.action == "CheckGoodFriendsApplication"; });
        ASSERT_TRUE(driver.tap(answerCell(*screen, 1)->agreeBtn()));
        ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
        // Meanwhile the lists are switched and the friend requests come again, changed.
        listFriendRequests(k.reloaded);
        // Counted before the switching, so that one more request proves the friend list was asked
        // for again and not shown from the first load.
        const auto loads = requestCount("GetGoodFriendsApplication");
        ASSERT_TRUE(driver.tap(screen->GroupNoticeBtn()));
        ASSERT_TRUE(driver.tap(screen->FriendsNoticeBtn()));
        ASSERT_TRUE(waitForRequest("GetGoodFriendsApplication", loads + 1));
        ASSERT_TRUE(waitFor([&] { return screen->FriendsNoticeArr().size() == k.reloaded.size(); }));
        backend->releaseHeld();
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(requesters(*screen), k.left);
        EXPECT_EQ(screen->tableView()->numberOfSections(), static_cast<int>(k.left.size()));
    }
}

// Switching away from a list and back while its first load ran used to append both answers.
TEST_F(RequestsTest, OnlyTheLatestLoadOfAListFillsItWhicheverAnswerComesFirst) {
    for (const bool olderFirst : {true, false}) {
        SCOPED_TRACE(olderFirst ? "the older answer first" : "the newer answer first");
        backend->clearRequests();
        // Both friend loads are held, so the test decides which answer reaches the screen first.
        // The join list loaded between them is not held.
        backend->holdAnswers(
            [](const sandbox::BackendRequest& r) { return r.action == "GetGoodFriendsApplication"; });
        auto screen = open();
        ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
        ASSERT_TRUE(driver.tap(screen->GroupNoticeBtn()));
        ASSERT_TRUE(driver.tap(screen->FriendsNoticeBtn()));
        ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 2; }));
        // The two loads, told apart by their request ids.
        const auto loads = sent("GetGoodFriendsApplication");
        ASSERT_EQ(loads.size(), 2u);
        // The requests are kept in order of arrival, so index 0 is the older load and 1 the newer.
        // The raw userId header must differ between the two for the release below to pick out just
        // one.
        const auto first = rawHeader(loads[olderFirst ? 0 : 1], "userId");
        backend->releaseHeld(
            [&](const sandbox::BackendRequest& r) { return rawHeader(r, "userId") == first; });
        // Taken by the screen while the other still waits.
        ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 1; }));
        // Lets the screen work through the first answer before the second is released, so the two
        // really arrive one after the other.
        driver.settle();
        backend->releaseHeld();
        ASSERT_TRUE(allAnswersLanded());
        // Both loads return the same two demo rows, so appending both answers would give four ids
        // here.
        EXPECT_EQ(requesters(*screen), (std::vector<std::string>{"238603", "880103"}));
        EXPECT_EQ(screen->tableView()->numberOfSections(), 2);
        EXPECT_FALSE(hudShows("正在查询"));
    }
}

TEST_F(RequestsTest, AFriendAnswerAfterTheJoinRequestsGoesToTheFriendAction) {
    // Starts on the join requests so that something left over from that list, such as its action
    // or group id, would show in the friend answer sent next.
    auto screen = open(true);
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_TRUE(switchTo(*screen, true));
    ASSERT_TRUE(driver.tap(answerCell(*screen, 0)->rejectBtn()));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount("CheckJoinVexaroGroup"), 0u);
    const auto sent = backend->lastRequest("CheckGoodFriendsApplication");
    ASSERT_TRUE(sent);
    // Rejecting sends "0" where accepting sends "1". The action is the same for both.
    EXPECT_EQ(sent->valueOr("isPass"), "0");
    EXPECT_EQ(sent->valueOr("fromUserId"), "238603");
    EXPECT_FALSE(sent->has("groupId"));
    // The demo backend took it: that request is gone, the other stays.
    EXPECT_EQ(requesters(*screen), std::vector<std::string>{"880103"});
}

TEST_F(RequestsTest, ARefusedAnswerKeepsTheRequestAndSaysWhy) {
    // Status "0" is a refusal that did reach the app, unlike a transport failure. The backend's
    // own message must be shown and both requests must stay.
    answerFriendRequestsWith("0", "该好友申请已过期");
    auto screen = open();
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_TRUE(driver.tap(answerCell(*screen, 0)->agreeBtn()));
    ASSERT_TRUE(waitForHud("该好友申请已过期"));
    EXPECT_EQ(requesters(*screen), (std::vector<std::string>{"238603", "880103"}));
}

TEST_F(RequestsTest, ClearingAsksNothingAndSendsEvenForAnEmptyList) {
    auto screen = open();
    ASSERT_TRUE(allAnswersLanded());
    screen->navigationItem().rightBarButtonItem()->press();
    ASSERT_TRUE(allAnswersLanded());
    // No alert means the clearing went ahead without asking for confirmation.
    EXPECT_EQ(driver.topmostAlertView(), nullptr);
    EXPECT_TRUE(screen->FriendsNoticeArr().empty());
    EXPECT_EQ(screen->tableView()->numberOfSections(), 0);
    // Now empty: the backend has nothing to clear and refuses, which the screen says its way.
    screen->navigationItem().rightBarButtonItem()->press();
    ASSERT_TRUE(waitForHud(MessageNotificationViewController::kClearFailed));
    // Two presses, two requests: the second was sent although the list was already empty.
    EXPECT_EQ(requestCount("ClearGoodFriendsApplication"), 2u);
    // The join requests clear through their own action.
    ASSERT_TRUE(switchTo(*screen, false));
    screen->navigationItem().rightBarButtonItem()->press();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount("ClearJoinVexaroGroup"), 1u);
    EXPECT_TRUE(screen->GroupNoticeArr().empty());
}

TEST_F(RequestsTest, EveryTransportFailureShowsTheNoNetworkNotice) {
    enum class Act { SwitchToJoins, Accept, Clear };
    const struct {
        const char* action;
        Act act;
    } cases[] = {{"GetApplyForJoinGroupItems", Act::SwitchToJoins},
                 {"CheckGoodFriendsApplication", Act::Accept},
                 {"ClearGoodFriendsApplication", Act::Clear}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        answerAsDemo();
        auto screen = open();
        ASSERT_TRUE(allAnswersLanded());
        // Made to fail only after the first load has landed, so the friend list is filled and
        // there is a request to accept or clear.
        failToAnswer("VexaroContacts", c.action);
        switch (c.act) {
            case Act::SwitchToJoins: driver.tap(screen->GroupNoticeBtn()); break;
            case Act::Accept: driver.tap(answerCell(*screen, 0)->agreeBtn()); break;
            case Act::Clear: screen->navigationItem().rightBarButtonItem()->press(); break;
        }
        ASSERT_TRUE(waitForHud(KQProgressHUD::kNotNetWorkText));
        ASSERT_TRUE(allAnswersLanded());
        // Whichever action failed, the friend list keeps both rows: nothing is removed or cleared
        // before the backend has agreed.
        EXPECT_EQ(requesters(*screen), (std::vector<std::string>{"238603", "880103"}));
        driver.settle(2);
    }
}

}  // namespace
}  // namespace kqx::testing
