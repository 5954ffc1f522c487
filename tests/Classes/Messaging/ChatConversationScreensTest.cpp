// The app's friend, group and chat-room conversation screens against the demo backend and the
// demo messaging world on loopback: the banner of each placement moving the messages and
// giving the room back when closed, the information button, and where a tapped portrait leads.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/widgets/KQADView.h"
#include "Classes/Messaging/ChatroomConversationViewController.h"
#include "Classes/Messaging/ChatroomMemberCollectionViewController.h"
#include "Classes/Messaging/FriendConversationViewController.h"
#include "Classes/Messaging/FriendListViewController.h"
#include "Classes/Messaging/GroupConversationViewController.h"
#include "Classes/Messaging/GroupDetailsTableViewController.h"
#include "Classes/Messaging/PersonalDetailsPageViewController.h"
#include "im/client/VXMessagingTypes.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "platform/base/Clock.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "tests/Classes/Messaging/MessagingScreensFixture.h"

namespace kqx::testing {
namespace {

// The expected layout is derived from this height: the message list starts at it and is shortened
// by it. The comparisons allow 1e-9, so a rounded 72 would fail.
constexpr double kBannerHeight = 72.021;  // at the screen's width of 375

// One way to reach a conversation screen. The screen name serves as the trace label, and make
// builds a new controller on each call, so cases never share a screen whose banner was already
// closed.
struct Opening {
    const char* screen;
    std::function<std::shared_ptr<BannerConversationViewController>()> make;
};

// The user id becomes the conversation's target, which the banner request is later expected to
// carry as groupId.
std::shared_ptr<BannerConversationViewController> friendWith(const std::string& userId,
                                                             const std::string& name) {
    auto screen = std::make_shared<FriendConversationViewController>();
    screen->setConversationType(VXConversationTypePrivate);
    screen->setTargetId(userId);
    screen->setUserName(name);
    screen->setTitle(name);
    return screen;
}

// The purview is handed on untouched, and std::nullopt stands for a group whose rights are not
// cached. The id is fixed, so the expectations below can name 800001 directly.
std::shared_ptr<BannerConversationViewController> group(std::optional<std::string> purview) {
    auto screen = std::make_shared<GroupConversationViewController>();
    screen->setConversationType(VXConversationTypeGroup);
    screen->setTargetId("800001");
    screen->setUserName("珠宝设计交流群");
    screen->setTitle("珠宝设计交流群");
    screen->setPurview(std::move(purview));
    return screen;
}

// The title is the one name given here, with no setUserName as in the other two builders. The
// members screen is later expected to receive that title as ChatroomName.
std::shared_ptr<BannerConversationViewController> chatroom(std::optional<std::string> purview) {
    auto screen = std::make_shared<ChatroomConversationViewController>();
    screen->setConversationType(VXConversationTypeChatroom);
    screen->setTargetId("chatroom-gold");
    screen->setTitle("黄金行情聊天室");
    screen->setPurview(std::move(purview));
    return screen;
}

class ChatConversationScreensTest : public MessagingScreensTest {
  protected:
    void SetUp() override {
        MessagingScreensTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no screen is opened without
        // a connection.
        ASSERT_TRUE(connectSeeker());
    }

    // The screen above a plain root, its banner's answer taken.
    std::shared_ptr<BannerConversationViewController> open(const Opening& opening) {
        show(std::make_shared<ui::ViewController>());
        auto screen = push(opening.make());
        // The helper returns a value, and gtest's ASSERT macros work only in void functions, so
        // this is an EXPECT. Execution goes on after a failure, which is why the wait below tests
        // the pointer again before asking whether it is loading.
        EXPECT_NE(screen->adView(), nullptr);
        EXPECT_TRUE(waitFor([&] { return screen->adView() && !screen->adView()->isLoading(); }));
        driver.settle();
        return screen;
    }

    std::shared_ptr<ui::ViewController> top() { return driver.navigationController()->topViewController(); }
};

// Each case runs through the request, the information button and the layout with the banner, then
// closes the banner and checks the layout once more. The chat room stops before the closing part
// because it gets no ad.
TEST_F(ChatConversationScreensTest, EachScreenAsksForItsPlacementAndTheBannerMovesTheMessagesUntilClosed) {
    const struct {
        Opening opening;
        const char* type;
        const char* orderId;
        bool ads;  // the demo has ads for every placement but the chat rooms'
    } cases[] = {
        {{"friend", [] { return friendWith("561207", "金辉珠宝"); }}, "5", "561207", true},
        {{"group", [] { return group("0"); }}, "6", "800001", true},
        {{"chat room", [] { return chatroom(std::nullopt); }}, "7", "chatroom-gold", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opening.screen);
        // Earlier cases have sent the same action, so the log is emptied first. Otherwise the
        // second case would count two requests instead of one.
        backend->clearRequests();
        auto screen = open(c.opening);
        auto asked = backend->lastRequest("GetVexaroGroupAttachment");
        // This guards the dereferences below. It leaves the whole test, so the remaining cases do
        // not run after a missing request.
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->valueOr("typeId"), c.type);
        EXPECT_EQ(asked->valueOr("groupId"), c.orderId);
        EXPECT_EQ(requestCount("GetVexaroGroupAttachment"), 1u);

        // The information button replaces the kit's settings button.
        auto info = screen->navigationItem().rightBarButtonItem();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->image, ui::Image::named("infoIcon"));
        EXPECT_EQ(info->tintColor, ui::Color::white());
        auto list = screen->conversationMessageCollectionView();
        EXPECT_EQ(screen->view()->backgroundColor(), list->backgroundColor());

        // The kit's layout: the messages from the top down to the input bar.
        const ui::Rect bounds = screen->view()->bounds();
        // The space the messages have without a banner: the view's full height less 50 for the
        // input bar. A view 667 high would give 617, and with the banner showing the list would
        // start at 72.021 and be 544.979 high.
        const ui::Rect whole = ui::Rect::make(0, 0, bounds.width(), bounds.height() - 50);
        auto banner = screen->adView();
        // Without an ad the banner object still exists, but it is not in a view and the list keeps
        // the whole space. There is nothing to close, so the case ends here.
        if (!c.ads) {
            EXPECT_EQ(list->frame(), whole);
            EXPECT_EQ(banner->superview(), nullptr);
            continue;
        }
        EXPECT_EQ(banner->superview(), screen->view());
        EXPECT_NEAR(banner->frame().origin.y, 0, 1e-9);
        EXPECT_NEAR(banner->frame().size.width, 375, 1e-9);
        EXPECT_NEAR(banner->frame().size.height, kBannerHeight, 1e-9);
        EXPECT_NEAR(list->frame().origin.y, kBannerHeight, 1e-9);
        // The list gives up exactly the banner's height, so its bottom edge stays at the input bar
        // instead of sliding beneath it.
        EXPECT_NEAR(list->frame().size.height, whole.height() - kBannerHeight, 1e-9);

        banner->x();
        // Waits slightly longer than the animation, so the frames and the superview are read in
        // their final state.
        driver.settle(KQADView::kAnimationDuration + 0.1);
        EXPECT_NEAR(list->frame().origin.y, 0, 1e-9);
        EXPECT_NEAR(list->frame().size.height, whole.height(), 1e-9);
        EXPECT_EQ(banner->superview(), nullptr);
    }
}

TEST_F(ChatConversationScreensTest, APortraitOpensTheUsersDetailsAsTheScreenSetsThemUp) {
    const struct {
        const char* name;
        Opening opening;
        const char* tapped;
        bool hidesToolBar;
        bool showsDelete;
        // Filled for the group and the chat room, empty for friend conversations. The expected
        // userId and reportInfo below are derived from it as well.
        std::optional<std::string> reportFrom;
        std::optional<std::string> groupOrRoomId;
    } cases[] = {
        {"friend",
         {"friend", [] { return friendWith(kCompanyId, "金辉珠宝"); }},
         kCompanyId,
         true,
         true,
         {},
         {}},
        {"own portrait in a friend conversation",
         {"friend", [] { return friendWith(kCompanyId, "金辉珠宝"); }},
         kSeekerId,
         true,
         true,
         {},
         {}},
        {"group member", {"group", [] { return group("0"); }}, kCompanyId, false, false, "1", "800001"},
        {"chat room member",
         {"chat room", [] { return chatroom("0"); }},
         "880101",
         false,
         false,
         "2",
         "chatroom-gold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = open(c.opening);
        // As the kit's message cell calls it for a tapped portrait.
        screen->didTapCellPortrait(c.tapped);
        driver.settle();
        // The cast gives null when another kind of screen is on top, and the failure message then
        // prints the navigation stack.
        auto page = std::dynamic_pointer_cast<PersonalDetailsPageViewController>(top());
        ASSERT_NE(page, nullptr) << ::testing::PrintToString(driver.navigationStack());
        EXPECT_EQ(page->clientUserId, c.tapped);
        EXPECT_EQ(page->isHiddenToolBar, c.hidesToolBar);
        EXPECT_EQ(page->isShowDelBtn, c.showsDelete);
        const auto& record = page->model();
        // The report fields come together or not at all. For the chat room member they are userId
        // 880101, reportFrom 2, groupOrRoomId chatroom-gold and an empty reportInfo, while from a
        // friend conversation all four are absent.
        EXPECT_EQ(record.userId, c.reportFrom ? std::optional<std::string>(c.tapped) : std::nullopt);
        EXPECT_EQ(record.reportFrom, c.reportFrom);
        EXPECT_EQ(record.groupOrRoomId, c.groupOrRoomId);
        // An empty string and an absent value are different here: a reportable user has reportInfo
        // present but empty.
        EXPECT_EQ(record.reportInfo, c.reportFrom ? std::optional<std::string>("") : std::nullopt);
        // Lets the page's requests finish before the next case opens its own screens.
        ASSERT_TRUE(allAnswersLanded());
    }
}

TEST_F(ChatConversationScreensTest, TheInformationButtonLeadsToTheOtherUserTheGroupOrTheRoomsMembers) {
    // The class name is compared first and stops the test on a mismatch, so check is not run on
    // the wrong screen, where its reference casts would throw std::bad_cast.
    struct Expected {
        const char* screen;
        std::function<void(ui::ViewController&)> check;
    };
    const struct {
        const char* name;
        Opening opening;
        Expected expected;
    } cases[] = {
        {"friend: what the other user's portrait opens",
         {"friend", [] { return friendWith("238601", "王婷"); }},
         {"PersonalDetailsPageViewController",
          [](ui::ViewController& shown) {
              auto& page = dynamic_cast<PersonalDetailsPageViewController&>(shown);
              EXPECT_EQ(page.clientUserId, "238601");
              EXPECT_TRUE(page.isHiddenToolBar);
              EXPECT_TRUE(page.isShowDelBtn);
              // No report record is set up, as when the portrait is tapped in a friend
              // conversation.
              EXPECT_EQ(page.model().userId, std::nullopt);
          }}},
        {"owned group",
         {"group", [] { return group("100"); }},
         {"GroupDetailsTableViewController",
          [](ui::ViewController& shown) {
              auto& details = dynamic_cast<GroupDetailsTableViewController&>(shown);
              EXPECT_EQ(details.ID, "800001");
              EXPECT_EQ(details.purview, "100");
          }}},
        {"uncached group",
         {"group", [] { return group(std::nullopt); }},
         {"GroupDetailsTableViewController",
          [](ui::ViewController& shown) {
              // Unknown rights must arrive as absent, not as an empty string or "0".
              EXPECT_EQ(dynamic_cast<GroupDetailsTableViewController&>(shown).purview, std::nullopt);
          }}},
        {"chat room",
         {"chat room", [] { return chatroom("100"); }},
         {"ChatroomMemberCollectionViewController",
          [](ui::ViewController& shown) {
              auto& members = dynamic_cast<ChatroomMemberCollectionViewController&>(shown);
              EXPECT_EQ(members.ChatroomID, "chatroom-gold");
              EXPECT_EQ(members.ChatroomName, "黄金行情聊天室");
              EXPECT_EQ(members.purview, "100");
          }}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = open(c.opening);
        screen->navigationItem().rightBarButtonItem()->press();
        driver.settle();
        auto shown = top();
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->className(), c.expected.screen)
            << ::testing::PrintToString(driver.navigationStack());
        c.expected.check(*shown);
        ASSERT_TRUE(allAnswersLanded());
    }
}

// No app screen set the kinds that give the kit's conversation its own back button, so the app's
// back item popped a customer service without ending the session or asking for a rating.
TEST_F(ChatConversationScreensTest, TheAppsBackItemLeavesTheCustomerServiceThroughItsRating) {
    // Two lengths of stay. The kit's own threshold decides below whether each one calls for a
    // rating.
    for (const double served : {30.0, 120.0}) {
        SCOPED_TRACE(served);
        auto friends = show(chatSceneAs<FriendListViewController>("FriendListViewController"));
        ASSERT_TRUE(allAnswersLanded());
        // "客服帮助" among the service rows.
        ASSERT_TRUE(driver.selectRow(friends->friendTableView(), 0, 2));
        driver.settle();
        auto service = std::dynamic_pointer_cast<VXConversationViewController>(top());
        ASSERT_NE(service, nullptr);
        ASSERT_EQ(service->conversationType(), static_cast<unsigned>(VXConversationTypeCustomerService));
        // The clock may move only once the session has a status and an enter date, so that the
        // advance counts as time spent in it.
        ASSERT_TRUE(waitFor([&] { return service->currentServiceStatus() != 0 && service->csEnterDate(); }));
        base::Clock::advance(served);
        ASSERT_TRUE(driver.tapBack());
        driver.settle();
        // The comparison is strict, so a stay of exactly the threshold would expect no dialog.
        if (served > VXConversationViewController::kCustomServiceRatingAfter) {
            auto dialog = driver.topmostAlertView();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->className(), "VXRobotEvaluationView");
            EXPECT_EQ(top(), service) << "leaving waits for the rating";
            // Cancelling the rating must still leave the conversation, so the checks below hold
            // for both stays.
            ASSERT_TRUE(driver.pressAlertButton("取消"));
            driver.settle();
        }
        EXPECT_EQ(driver.topmostAlertView(), nullptr);
        EXPECT_EQ(top(), friends);
        // The local shared pointer keeps the controller alive after it has been popped, so its
        // state can still be read.
        EXPECT_TRUE(service->isClear());
    }
}

}  // namespace
}  // namespace kqx::testing
