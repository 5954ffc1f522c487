// The chat user's details page and its toolbar against the demo backend and the demo messaging
// world on loopback: the user's rows and level, when the toolbar shows, the home-page row,
// deleting a friend with the store's clean-up, and follow, report and chat, each accepted,
// refused or cut off.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/CommunityScenes.h"
#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Messaging/PersonalDetailsPageToolBar.h"
#include "Classes/Messaging/PersonalDetailsPageViewController.h"
#include "im/client/VXIMClient.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendText.h"
#include "tests/Classes/Messaging/MessagingScreensFixture.h"

namespace kqx::testing {
namespace {

// How an opener sets the page up.
struct PageSetUp {
    // The id the page looks up: it goes out as the clientUserId header of GetSingleUserInfo.
    std::string clientUserId;
    // Both flags default to false, the group member's case: the toolbar may show and the delete
    // button stays hidden.
    bool hidesToolBar = false;
    bool showsDelete = false;
    // Copied into the page's own model before the push, so what the page later writes there, such
    // as the user's name, never comes back to this set-up.
    AttentionAndReportModel record;
};

// A member of the seeker's group, as the group conversation opens the page.
PageSetUp groupMember(const std::string& userId) {
    // The same id goes into the page's lookup field and into the record, so a case can check the
    // load, the follow and the report against one value. The record's userName is left unset on
    // purpose: a name found there later must have come from the backend's answer.
    PageSetUp setUp;
    setUp.clientUserId = userId;
    setUp.record.userId = userId;
    setUp.record.reportFrom = "1";
    setUp.record.groupOrRoomId = "800001";
    // Empty but set, which differs from unset: an empty text still travels as a reportInfo header,
    // while a reset one leaves the header out. The report cases rely on that difference.
    setUp.record.reportInfo = "";
    return setUp;
}

// A friend, as the friend conversation opens the page.
PageSetUp friendOf(const std::string& userId) {
    // The record stays at its defaults because a friend's page has no toolbar to read it.
    PageSetUp setUp;
    setUp.clientUserId = userId;
    setUp.hidesToolBar = true;
    setUp.showsDelete = true;
    return setUp;
}

// Signs the seeker in for each test and opens the page on a navigation stack of known depth, so
// that cases can count which screens a delete takes away. The using-declarations make the two
// scripting helpers public, because the cases' lambdas call them on the fixture from outside the
// class.
class PersonalDetailsPageTest : public MessagingScreensTest {
  public:
    // For the cases' scripts.
    using MessagingScreensTest::failToAnswer;
    using MessagingScreensTest::refuse;

  protected:
    // The base set-up comes first, since the sign-in builds on what it prepares.
    void SetUp() override {
        MessagingScreensTest::SetUp();
        signInAsSeeker();
    }

    // The page above `below` plain screens, its user's answer taken.
    std::shared_ptr<PersonalDetailsPageViewController> open(const PageSetUp& setUp, int below = 2) {
        // One screen is shown and `below` - 1 are pushed, then the page goes on top. With the
        // default of 2 the stack holds three controllers, with 3 it holds four, and with 1 the
        // page sits directly on the root.
        show(std::make_shared<ui::ViewController>());
        for (int i = 1; i < below; ++i) push(std::make_shared<ui::ViewController>());
        auto page = chatSceneAs<PersonalDetailsPageViewController>("PersonalDetailsPageViewController");
        EXPECT_NE(page, nullptr);
        // The fields are filled before the push, because the push puts the page on screen and
        // starts the load that uses them.
        page->clientUserId = setUp.clientUserId;
        page->isHiddenToolBar = setUp.hidesToolBar;
        page->isShowDelBtn = setUp.showsDelete;
        page->model() = setUp.record;
        push(page);
        // The title, the labels and the toolbar depend on the user's answer, so callers get the
        // page once that answer has been handled.
        EXPECT_TRUE(allAnswersLanded());
        return page;
    }

    std::shared_ptr<ui::ViewController> top() { return driver.navigationController()->topViewController(); }

    // Replaces the sandbox's answer with one accepted envelope whose data is an array holding just
    // this row. The handler copies the row because it runs later, when the caller's JSON may be
    // gone.
    void answerUserWith(const nlohmann::json& row) {
        backend->handle("VexaroContacts", "GetSingleUserInfo", [row](const sandbox::BackendRequest&) {
            return sandbox::envelope("1", "", nlohmann::json::array({row}));
        });
    }

    // The toolbar holds its buttons weakly, hence the lock. The result is null when the page has
    // no toolbar, so a case checks it before tapping.
    static std::shared_ptr<ui::Button> followButton(PersonalDetailsPageViewController& page) {
        return page.toolBar() ? page.toolBar()->addAttention.lock() : nullptr;
    }
};

// The level is padded to two digits and a missing one counts as zero: "7" reads LV-07, "12" stays
// LV-12 and no LevelId gives LV-00. Every case uses a fresh page, so no label can keep a text from
// the case before.
TEST_F(PersonalDetailsPageTest, TheUsersRowFillsTheLabelsTitleAndLevel) {
    const struct {
        const char* name;
        std::optional<std::string> levelId;
        const char* shown;
    } cases[] = {
        {"one digit", "7", "LV-07"}, {"two digits", "12", "LV-12"}, {"absent", std::nullopt, "LV-00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json row{{"UserId", "238602"},
                           {"UserName", "李志强"},
                           {"Signature", "镶嵌工，擅长微镶。"},
                           {"Land", "广东 深圳"}};
        // The absent case leaves the key out of the row altogether rather than sending an empty
        // string.
        if (c.levelId) row["LevelId"] = *c.levelId;
        answerUserWith(row);
        backend->clearRequests();
        auto page = open(groupMember("238602"));
        EXPECT_EQ(page->rankLab()->text(), c.shown);
        EXPECT_EQ(page->infoLab()->text(), "镶嵌工，擅长微镶。");
        EXPECT_EQ(page->addressLab()->text(), "广东 深圳");
        EXPECT_EQ(page->title(), "李志强");
        // The header introduces the user: the name, and the default portrait for one without.
        EXPECT_EQ(page->nameLab()->text(), "李志强");
        // The scripted row names no portrait, so the default one is expected.
        EXPECT_EQ(page->headImg()->image(), KQLoadeRemoteImage::defaultPortrait());
        EXPECT_EQ(page->tableView()->tableHeaderView(), page->headImg()->superview());
        // Laid out to show their texts.
        window->layoutIfNeeded();
        // Widths mean nothing before the layout pass above. A label at least as wide as its
        // intrinsic size is not cut short. The second check is needed because a label with no text
        // would pass the first with 0 >= 0.
        for (const auto& label : {page->rankLab(), page->infoLab(), page->addressLab()}) {
            EXPECT_GE(label->frame().size.width, label->intrinsicContentSize().width) << label->text();
            EXPECT_GT(label->frame().size.width, 0) << label->text();
        }
        auto asked = backend->lastRequest("GetSingleUserInfo");
        ASSERT_TRUE(asked);
        // The whole list is compared, so a missing, additional or reordered header fails the test.
        EXPECT_EQ(headerNames(*asked), (std::vector<std::string>{"userId", "userPwd", "clientUserId"}));
        EXPECT_EQ(asked->valueOr("clientUserId"), "238602");
        EXPECT_TRUE(driver.hudTexts().empty());
    }
}

// The toolbar needs three things at once: the page does not hide it, the user is not the one
// signed in, and the load succeeded. Each case without a toolbar breaks exactly one of them. The
// delete button follows its own flag instead.
TEST_F(PersonalDetailsPageTest, TheToolbarShowsForAnotherUserUnlessHiddenAndOnlyAfterALoad) {
    const struct {
        const char* name;
        PageSetUp setUp;
        // Null leaves the demo answers in place. Otherwise it runs before the page opens, so that
        // it meets the load itself.
        std::function<void(PersonalDetailsPageTest&)> backendDoes;
        bool toolBar;
        bool deleteButton;
        const char* title;
    } cases[] = {
        {"a group member", groupMember("238602"), nullptr, true, false, "李志强"},
        // The fixture's accounts are named "demo <id>".
        {"oneself in a group", groupMember(kSeekerId), nullptr, false, false, "demo 238514"},
        {"a friend", friendOf("238601"), nullptr, false, true, "王婷"},
        {"the load refused", groupMember("238602"),
         [](PersonalDetailsPageTest& t) { t.refuse("VexaroContacts", "GetSingleUserInfo", "该用户不存在"); },
         false, false, ""},
        {"the load cut off", groupMember("238602"),
         [](PersonalDetailsPageTest& t) { t.failToAnswer("VexaroContacts", "GetSingleUserInfo"); }, false,
         false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the demo answers back, so that a refusal or cut-off scripted by one case does not
        // reach the next.
        answerAsDemo();
        if (c.backendDoes) c.backendDoes(*this);
        auto page = open(c.setUp);
        EXPECT_EQ(page->delBtn()->isHidden(), !c.deleteButton);
        EXPECT_EQ(page->title(), c.title);
        // Whatever came, the HUD went and nothing was said.
        EXPECT_TRUE(driver.hudTexts().empty()) << ::testing::PrintToString(driver.hudTexts());
        // An empty expected title marks the two failed loads, in which the level label must stay
        // blank too. It must not fall back to LV-00, which is the text for a user who loaded
        // without a level.
        if (!c.title[0]) EXPECT_EQ(page->rankLab()->text(), "");
        // This has to be an ASSERT: the lines after the `continue` dereference the toolbar.
        ASSERT_EQ(page->toolBar() != nullptr, c.toolBar);
        if (!c.toolBar) continue;
        const ui::Rect bounds = page->view()->bounds();
        EXPECT_EQ(page->toolBar()->superview(), page->view());
        // The bar spans the full width and fills the bottom 49 points: in a view 600 high it runs
        // from 551 to 600.
        EXPECT_EQ(page->toolBar()->frame(), ui::Rect::make(0, bounds.height() - 49, bounds.width(), 49));
        // The page's own record, named after the answer.
        EXPECT_EQ(page->toolBar()->model().get(), &page->model());
        // The toolbar shares the page's record by pointer, so a name written after the answer
        // reaches the follow, report and chat buttons without another hand-over.
        EXPECT_EQ(page->model().userName, "李志强");
        EXPECT_FALSE(followButton(*page)->isSelected());
    }
}

// The community scenes are registered first because the fourth row opens a controller that belongs
// to them.
TEST_F(PersonalDetailsPageTest, OnlyTheFourthRowOpensTheUsersHomePage) {
    registerCommunityScenes();
    auto page = open(groupMember("238602"));
    // Rows 0 to 2 accept the selection but must push nothing. They are tried before the home-page
    // row, while the page is still on top.
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(driver.selectRow(page->tableView(), 0, row));
        driver.settle();
        EXPECT_EQ(top(), page);
    }
    ASSERT_TRUE(driver.selectRow(page->tableView(), 0, PersonalDetailsPageViewController::kHomePageRow));
    driver.settle();
    auto home = std::dynamic_pointer_cast<KQPersonalHomePageController>(top());
    ASSERT_NE(home, nullptr) << ::testing::PrintToString(driver.navigationStack());
    EXPECT_EQ(home->homeID(), "238602");
}

// A delete is an unfollow request, and the local conversation, its messages and the two screens go
// once the backend has accepted it. The cases run in a fixed order: the confirmed one empties the
// store, so it must be last, or the others would find no conversation left to keep.
TEST_F(PersonalDetailsPageTest, DeletingAFriendUnfollowsThenCleansTheStoreAndGoesBackPastTheConversation) {
    ASSERT_TRUE(connectSeeker());
    auto& client = VXIMClient::sharedVXIMClient();
    // Every demo message of the conversation in, so that none arrives after the clean-up.
    ASSERT_TRUE(demoConversationStored(VXConversationTypePrivate, kCompanyId));
    // Counted once, before any case runs. Each unsuccessful case must leave exactly this number in
    // the store.
    const int messages = demoMessagesOf(VXConversationTypePrivate, kCompanyId);
    const struct {
        const char* name;
        const char* button;  // the alert's button pressed
        std::function<void(PersonalDetailsPageTest&)> backendDoes;
        bool sent;
        // Null means that no HUD text is checked, as for the cancelled alert.
        const char* said;
        bool deleted;
    } cases[] = {
        {"cancelled", "取消", nullptr, false, nullptr, false},
        {"refused", "确定",
         [](PersonalDetailsPageTest& t) { t.refuse("CommunityContacts", "AddOrDelAttention", "解除失败"); },
         true, "解除失败", false},
        {"cut off", "确定",
         [](PersonalDetailsPageTest& t) { t.failToAnswer("CommunityContacts", "AddOrDelAttention"); }, true,
         KQProgressHUD::kNotNetWorkText, false},
        {"confirmed", "确定", nullptr, true, PersonalDetailsPageViewController::kDeleted, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerAsDemo();
        if (c.backendDoes) c.backendDoes(*this);
        // Three screens below make a stack of four. A successful delete removes the page and the
        // one under it, leaving two; otherwise all four stay.
        auto page = open(friendOf(kCompanyId), 3);
        // Drops the previous case's unfollow, which would otherwise count towards this one.
        backend->clearRequests();
        ASSERT_TRUE(driver.tap(page->delBtn()));
        ASSERT_TRUE(waitForAlert(PersonalDetailsPageViewController::kDeleteQuestion));
        ASSERT_TRUE(driver.pressAlertButton(c.button));
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(requestCount("AddOrDelAttention"), c.sent ? 1u : 0u);
        if (c.sent) {
            auto asked = backend->lastRequest("AddOrDelAttention");
            ASSERT_TRUE(asked);
            EXPECT_EQ(headerNames(*asked),
                      (std::vector<std::string>{"userId", "userPwd", "AttentionId", "AttentionType"}));
            // Type "0" unfollows, where the toolbar's follow sends "1" through the same action.
            EXPECT_EQ(asked->valueOr("AttentionId"), kCompanyId);
            EXPECT_EQ(asked->valueOr("AttentionType"), "0");
        }
        if (c.said) EXPECT_TRUE(hudShows(c.said)) << ::testing::PrintToString(driver.hudTexts());
        // Both sides are booleans: the conversation must be gone exactly when the case expects a
        // delete.
        EXPECT_EQ(client.getConversation(VXConversationTypePrivate, kCompanyId) == nullptr, c.deleted);
        EXPECT_EQ(client.getMessageCount(VXConversationTypePrivate, kCompanyId), c.deleted ? 0 : messages);
        // The page and the conversation below it go; the screen the conversation was opened from shows.
        EXPECT_EQ(driver.navigationController()->viewControllers().size(), c.deleted ? 2u : 4u);
        if (!c.deleted) EXPECT_EQ(top(), page);
    }
}

// The clean-up used to run only while the page lived: a user who went back during the request
// kept the conversation of a friend the backend had removed.
TEST_F(PersonalDetailsPageTest, AFriendDeletedAfterThePageWasLeftLosesItsConversationAndNothingElsePops) {
    ASSERT_TRUE(connectSeeker());
    auto& client = VXIMClient::sharedVXIMClient();
    ASSERT_TRUE(demoConversationStored(VXConversationTypePrivate, kCompanyId));
    auto page = open(friendOf(kCompanyId), 3);
    // A weak reference lets the test prove that the page was destroyed, not just popped.
    std::weak_ptr<PersonalDetailsPageViewController> opened = page;
    // Holding the answer keeps the request open while the user goes back, so the success arrives
    // when no page is left to handle it.
    backend->holdAnswers([](const sandbox::BackendRequest& r) { return r.action == "AddOrDelAttention"; });
    ASSERT_TRUE(driver.tap(page->delBtn()));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    // Index 2 is the screen directly under the page in the stack of four, the one a back tap
    // returns to.
    const auto conversation = driver.navigationController()->viewControllers().at(2);
    ASSERT_TRUE(driver.tapBack());
    driver.settle();
    // The test's own reference would keep the page alive and the wait below would never end.
    page.reset();
    // The answer must not be released before this holds. With the page still alive, the clean-up
    // could pass by relying on it and the test would show nothing.
    ASSERT_TRUE(waitFor([&] { return opened.expired(); })) << "the page is gone";
    ASSERT_EQ(top(), conversation);

    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    // The clean-up therefore cannot depend on the page object: it ran after the page was gone.
    EXPECT_EQ(client.getConversation(VXConversationTypePrivate, kCompanyId), nullptr);
    EXPECT_EQ(client.getMessageCount(VXConversationTypePrivate, kCompanyId), 0);
    // The screen the user went back to stays.
    EXPECT_EQ(top(), conversation);
    // The back tap alone took the stack from four to three. A late pop would have left fewer.
    EXPECT_EQ(driver.navigationController()->viewControllers().size(), 3u);
}

TEST_F(PersonalDetailsPageTest, ADeleteWithFewerThanTwoScreensBelowGoesToTheRoot) {
    // With one screen below there are two controllers, too few to go back two, so the root is
    // where the user ends up.
    auto page = open(friendOf("238601"), 1);
    ASSERT_TRUE(driver.tap(page->delBtn()));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_TRUE(hudShows(PersonalDetailsPageViewController::kDeleted));
    EXPECT_EQ(driver.navigationController()->viewControllers().size(), 1u);
}

// The follow button takes the state asked for only when the backend takes it: a refusal or a
// cut-off leaves it, whatever was asked.
TEST_F(PersonalDetailsPageTest, FollowFlipsTheButtonOnlyWhenTheBackendAcceptsIt) {
    const struct {
        const char* name;
        const char* userId;
        std::function<void(PersonalDetailsPageTest&)> backendDoes;
        const char* said;
        bool followed;
    } cases[] = {
        {"refused by the sandbox: no such user", "990001", nullptr, "关注的用户不存在", false},
        {"refused", "238602",
         [](PersonalDetailsPageTest& t) { t.refuse("CommunityContacts", "AddOrDelAttention", "操作太频繁"); },
         "操作太频繁", false},
        {"cut off", "238602",
         [](PersonalDetailsPageTest& t) { t.failToAnswer("CommunityContacts", "AddOrDelAttention"); },
         KQProgressHUD::kNotNetWorkText, false},
        {"accepted", "238602", nullptr, PersonalDetailsPageToolBar::kFollowDone, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerAsDemo();
        // The load has to succeed even for the unknown user, since a page whose load failed has no
        // toolbar and therefore no button to tap.
        answerUserWith({{"UserId", c.userId}, {"UserName", "某人"}});
        auto page = open(groupMember(c.userId));
        auto follow = followButton(*page);
        ASSERT_NE(follow, nullptr);
        if (c.backendDoes) c.backendDoes(*this);
        // Clears the load's request, so that the one found below comes from the tap.
        backend->clearRequests();
        ASSERT_TRUE(driver.tap(follow));
        ASSERT_TRUE(allAnswersLanded());
        auto asked = backend->lastRequest("AddOrDelAttention");
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->valueOr("AttentionId"), c.userId);
        EXPECT_EQ(asked->valueOr("AttentionType"), "1");
        EXPECT_TRUE(hudShows(c.said)) << ::testing::PrintToString(driver.hudTexts());
        // Each case opens a new page whose button starts unselected, so false here means that the
        // tap left it as it was.
        EXPECT_EQ(follow->isSelected(), c.followed);
    }
}

// Both rounds use the same page, so the second tap starts from the state the first one left. An
// unselected button asks for "1" and ends selected; a selected one asks for "0" and ends
// unselected.
TEST_F(PersonalDetailsPageTest, AFollowThenAnUnfollowSendOneAndZeroWithTheButtonFollowing) {
    auto page = open(groupMember("238602"));
    auto follow = followButton(*page);
    ASSERT_NE(follow, nullptr);
    for (const auto& [type, selected] : {std::pair{"1", true}, std::pair{"0", false}}) {
        SCOPED_TRACE(type);
        backend->clearRequests();
        // The held answer keeps the first request running while the second tap is made.
        backend->holdAnswers(
            [](const sandbox::BackendRequest& r) { return r.action == "AddOrDelAttention"; });
        ASSERT_TRUE(driver.tap(follow));
        ASSERT_TRUE(waitForRequest("AddOrDelAttention"));
        // A second tap while the first runs sends nothing.
        driver.tap(follow);
        driver.settle();
        backend->releaseHeld();
        ASSERT_TRUE(allAnswersLanded());
        // Counted after the release, so a second tap that had merely been queued would show up as
        // well.
        EXPECT_EQ(requestCount("AddOrDelAttention"), 1u);
        EXPECT_EQ(backend->lastRequest("AddOrDelAttention")->valueOr("AttentionType"), type);
        EXPECT_EQ(follow->isSelected(), selected);
        EXPECT_TRUE(hudShows(PersonalDetailsPageToolBar::kFollowDone));
    }
}

TEST_F(PersonalDetailsPageTest, AReportSendsTheRecordsFieldsAndSucceedsOnlyWhenAccepted) {
    using Headers = std::vector<std::string>;
    // The headers of a full report, in the order in which they are sent.
    const Headers all{"userId", "userPwd", "beReportedUserId", "reportFrom", "groupOrRoomId", "reportInfo"};
    const struct {
        const char* name;
        // Edits the set-up's record before the page opens, because opening copies it.
        std::function<void(AttentionAndReportModel&)> change;
        std::function<void(PersonalDetailsPageTest&)> backendDoes;
        Headers headers;
        const char* said;
    } cases[] = {
        {"a group member", nullptr, nullptr, all, PersonalDetailsPageToolBar::kReportDone},
        {"no report text: no header", [](AttentionAndReportModel& r) { r.reportInfo.reset(); }, nullptr,
         Headers{"userId", "userPwd", "beReportedUserId", "reportFrom", "groupOrRoomId"},
         PersonalDetailsPageToolBar::kReportDone},
        {"refused by the sandbox: no group or room",
         [](AttentionAndReportModel& r) { r.groupOrRoomId.reset(); }, nullptr,
         Headers{"userId", "userPwd", "beReportedUserId", "reportFrom", "reportInfo"}, "举报对象有误"},
        {"cut off", nullptr,
         [](PersonalDetailsPageTest& t) { t.failToAnswer("VexaroContacts", "VexaroChatReport"); }, all,
         KQProgressHUD::kNotNetWorkText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerAsDemo();
        auto setUp = groupMember("238602");
        if (c.change) c.change(setUp.record);
        auto page = open(setUp);
        ASSERT_NE(page->toolBar(), nullptr);
        // Scripted once the page is open, since the toolbar holding the report button exists only
        // after a successful load.
        if (c.backendDoes) c.backendDoes(*this);
        backend->clearRequests();
        ASSERT_TRUE(driver.tap(page->toolBar()->report.lock()));
        ASSERT_TRUE(allAnswersLanded());
        auto asked = backend->lastRequest("VexaroChatReport");
        ASSERT_TRUE(asked);
        // An optional field that is unset must take its header with it, so the exact list is
        // compared rather than the values alone.
        EXPECT_EQ(headerNames(*asked), c.headers);
        EXPECT_EQ(asked->valueOr("beReportedUserId"), "238602");
        EXPECT_EQ(asked->valueOr("reportFrom"), "1");
        EXPECT_TRUE(hudShows(c.said)) << ::testing::PrintToString(driver.hudTexts());
        // Compares the characters, not the pointers, to tell whether the case expects success. The
        // check after it then proves that a refused or cut-off report never shows the success
        // text.
        const bool accepted = std::string(c.said) == PersonalDetailsPageToolBar::kReportDone;
        EXPECT_EQ(hudShows(PersonalDetailsPageToolBar::kReportDone), accepted);
    }
}

TEST_F(PersonalDetailsPageTest, ChatOpensTheConversationWithTheUserNamedByTheAnswer) {
    // The set-up carries no user name, so the name in the conversation below can come from nothing
    // but the loaded answer.
    auto page = open(groupMember("238602"));
    ASSERT_NE(page->toolBar(), nullptr);
    ASSERT_TRUE(driver.tap(page->toolBar()->talkBtn.lock()));
    driver.settle();
    auto conversation = std::dynamic_pointer_cast<VXConversationViewController>(top());
    ASSERT_NE(conversation, nullptr) << ::testing::PrintToString(driver.navigationStack());
    // The cast above would also accept a subclass. The class name pins it to the plain
    // conversation screen.
    EXPECT_EQ(conversation->className(), "VXConversationViewController");
    EXPECT_EQ(conversation->conversationType(), VXConversationTypePrivate);
    EXPECT_EQ(conversation->targetId(), "238602");
    EXPECT_EQ(conversation->userName(), "李志强");
    EXPECT_EQ(conversation->title(), "李志强");
}

}  // namespace
}  // namespace kqx::testing
