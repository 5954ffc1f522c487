#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "im/client/VXIMClient.h"
#include "im/client/VXPublicServiceCommandMessage.h"
#include "im/client/VXPublicServiceProfile.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXTypingStatusService.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXEmojiBoardView.h"
#include "im/kit/conversation/VXPluginBoardView.h"
#include "im/kit/conversation/VXTextView.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/core/VXSettingViewController.h"
#include "im/kit/services/VXPublicServiceProfileViewController.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "sandbox/AccountService.h"
#include "sandbox/payloads.pb.h"
#include "tests/im/kit/conversation/ConversationScreenFixture.h"
#include "tests/im/kit/core/KitFollowTesting.h"
#include "tests/support/TestEnvironment.h"

namespace {

using conversationtest::kStranger;

// A screen whose back hook leaves by itself, as a public service's does.
class SelfLeavingConversation : public VXConversationViewController {
  public:
    int hooked = 0;
    void leftBarButtonItemPressed() override {
        ++hooked;
        VXConversationViewController::leftBarButtonItemPressed();
        if (auto nav = navigationController()) nav->popViewControllerAnimated(false);
    }
};

class ConversationLifecycleTest : public conversationtest::ConversationScreenTest {
  protected:
    // Chat rooms are joined and left at the sandbox's group service.
    void InstallServices() override {
        conversationtest::ConversationScreenFixture::InstallServices();
        groups_.install(server_);
    }
    void TearDown() override {
        ui::Application::shared().setStatusBarHeight(ui::Application::kStatusBarHeight);
        conversationtest::ConversationScreenFixture::TearDown();
    }
    std::optional<std::string> draft() const {
        return client().getTextMessageDraft(VXConversationTypePrivate, kStranger);
    }
    void leave() {
        nav_->popToRootViewControllerAnimated(false);
        driver_.settle();
    }
};

TEST_F(ConversationLifecycleTest, ADraftIsRestoredOnceAndStoredTrimmedOfSpacesAndTabsOnLeaving) {
    // Drafts are kept with a stored conversation.
    storeTexts(1);
    ASSERT_TRUE(client().saveTextMessageDraft(VXConversationTypePrivate, kStranger,
                                              std::string("周五面试\n地址见上")));
    auto screen = open(VXConversationTypePrivate, kStranger);
    auto textView = screen->chatSessionInputBarControl()->inputTextView();
    EXPECT_EQ(textView->text(), "周五面试\n地址见上");
    EXPECT_EQ(draft().value_or(""), "");
    // The bar took the restored text's height.
    EXPECT_GT(screen->chatSessionInputBarControl()->frame().height(), 50);

    struct Case {
        const char* typed;
        const char* stored;
    };
    for (const Case& c : {Case{"  \t你好，在吗？ \t", "你好，在吗？"}, Case{"   \t ", ""},
                          Case{"\n面试\n", "\n面试\n"}, Case{" 第一行\n第二行 ", "第一行\n第二行"}}) {
        SCOPED_TRACE(c.typed);
        screen = open(VXConversationTypePrivate, kStranger);
        screen->chatSessionInputBarControl()->inputTextView()->setText(c.typed);
        leave();
        EXPECT_EQ(draft().value_or(""), c.stored);
    }
    // Opened again, the last one shows once more, and only once.
    screen = open(VXConversationTypePrivate, kStranger);
    EXPECT_EQ(screen->chatSessionInputBarControl()->inputTextView()->text(), "第一行\n第二行");
}

TEST_F(ConversationLifecycleTest, EachWayOfMakingTheScreenSetsItUpOnce) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<VXConversationViewController>()> make;
    };
    const std::vector<Case> cases{
        {"plain", [] { return std::make_shared<VXConversationViewController>(); }},
        {"with type and target",
         [] { return std::make_shared<VXConversationViewController>(VXConversationTypePrivate, kStranger); }},
    };
    storeTexts(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conversationtest::CellNotices notices;
        auto screen = c.make();
        EXPECT_TRUE(screen->displayUserNameInCell());
        EXPECT_EQ(screen->defaultHistoryMessageCountOfChatRoom(), 10);
        EXPECT_FALSE(screen->isClear());
        open(VXConversationTypePrivate, kStranger, screen);
        // Observed once: a sent text's row turns sent with one notice, the second 0.3 s later.
        const size_t rows = screen->conversationDataRepository().size();
        screen->sendMessage(VXTextMessage::messageWithContent("您好"), std::nullopt);
        ASSERT_TRUE(kqx::testing::waitFor([&] { return screen->conversationDataRepository().size() == rows + 1; }));
        const int64_t id = screen->conversationDataRepository().back()->messageId;
        ASSERT_TRUE(kqx::testing::waitFor(
            [&] { return !notices.of(id, CONVERSATION_CELL_STATUS_SEND_SUCCESS).empty(); }));
        driver_.settle(0);
        EXPECT_EQ(notices.of(id, CONVERSATION_CELL_STATUS_SEND_SUCCESS).size(), 1u);
        EXPECT_EQ(screen->conversationDataRepository().size(), rows + 1);
        driver_.settle(0.35);
        EXPECT_EQ(notices.of(id, CONVERSATION_CELL_STATUS_SEND_SUCCESS).size(), 2u);
    }
}

TEST_F(ConversationLifecycleTest, BackLeavesOnceAndTheCleanUpRunsOnce) {
    // The plain screen: the clean-up, then it leaves.
    auto screen = open(VXConversationTypePrivate, kStranger);
    auto list = screen->conversationMessageCollectionView();
    ASSERT_EQ(nav_->topViewController(), screen);
    screen->backButtonPressed();
    driver_.settle();
    EXPECT_TRUE(screen->isClear());
    EXPECT_EQ(list->dataSource(), nullptr);
    EXPECT_EQ(nav_->viewControllers().size(), 1u);
    // The hook alone leaves the screen where it is.
    screen = open(VXConversationTypePrivate, kStranger);
    screen->leftBarButtonItemPressed();
    driver_.settle();
    EXPECT_TRUE(screen->isClear());
    EXPECT_EQ(nav_->topViewController(), screen);

    // A screen that leaves by itself in its hook is not popped a second time.
    open(VXConversationTypePrivate, kStranger);
    auto below = nav_->topViewController();
    auto leaving = std::make_shared<SelfLeavingConversation>();
    leaving->setConversationType(VXConversationTypePrivate);
    leaving->setTargetId(kStranger);
    nav_->pushViewController(leaving, false);
    driver_.settle();
    leaving->backButtonPressed();
    driver_.settle();
    EXPECT_EQ(leaving->hooked, 1);
    EXPECT_EQ(nav_->topViewController(), below);
    EXPECT_EQ(nav_->viewControllers().size(), 2u);
}

TEST_F(ConversationLifecycleTest, AScreenReleasedLaterLeavesTheTypingReportsToTheScreenShownSince) {
    auto first = open(VXConversationTypePrivate, kStranger);
    EXPECT_EQ(VXTypingStatusService::sharedService().delegate().get(), static_cast<VXTypingStatusDelegate*>(first.get()));
    auto second = open(VXConversationTypePrivate, conversationtest::kPeer);
    ASSERT_EQ(VXTypingStatusService::sharedService().delegate().get(),
              static_cast<VXTypingStatusDelegate*>(second.get()));
    first.reset();
    driver_.settle();
    EXPECT_EQ(VXTypingStatusService::sharedService().delegate().get(),
              static_cast<VXTypingStatusDelegate*>(second.get()));
    // Its own back press lets them go.
    second->backButtonPressed();
    EXPECT_EQ(VXTypingStatusService::sharedService().delegate(), nullptr);
}

TEST_F(ConversationLifecycleTest, AChatRoomIsJoinedOnceAndLeftOnceWhateverPressesAndReleasesFollow) {
    {
        auto screen = open(VXConversationTypeChatroom, "chatroom-gold");
        EXPECT_FALSE(screen->isChatRoomHistoryMessageLoaded());
        // A chat room's history comes as it is joined, not from the store.
        EXPECT_TRUE(screen->conversationDataRepository().empty());
        ASSERT_TRUE(kqx::testing::waitFor([&] { return requests("joinChrm").size() == 1; }));
        screen->backButtonPressed();
        screen->backButtonPressed();
        screen->quitConversationViewAndClear();
        driver_.settle();
        ASSERT_TRUE(kqx::testing::waitFor([&] { return requests("exitChrm").size() == 1; }));
    }
    window_.reset();
    nav_.reset();
    driver_.settle();
    barrier();
    EXPECT_EQ(requests("exitChrm").size(), 1u);
    EXPECT_EQ(requests("joinChrm").size(), 1u);
}

TEST_F(ConversationLifecycleTest, ARefusedChatRoomJoinSaysWhyForASecondThenTheScreenLeaves) {
    struct Case {
        uint16_t code;
        const char* text;
    };
    for (const Case& c : {Case{23409, "你已被禁止加入该聊天室"}, Case{500, "加入聊天室失败"}}) {
        SCOPED_TRACE(c.code);
        groups_.refuseChatroomJoins(c.code);
        auto screen = open(VXConversationTypeChatroom, "chatroom-gold");
        std::shared_ptr<ui::AlertView> alert;
        ASSERT_TRUE(kqx::testing::waitFor([&] {
            alert = std::dynamic_pointer_cast<ui::AlertView>(driver_.topmostAlertView());
            return alert != nullptr;
        }));
        EXPECT_EQ(alert->title(), c.text);
        EXPECT_TRUE(driver_.alertButtonTitles().empty());
        // The refusal may have come while the screen settled: the alert is up, the screen
        // still there, and a second later both are gone.
        EXPECT_EQ(nav_->topViewController(), screen);
        driver_.settle(1.05);
        EXPECT_NE(nav_->topViewController(), screen);
        EXPECT_EQ(driver_.topmostAlertView(), nullptr);
    }
}

TEST_F(ConversationLifecycleTest, EachBarStatusPlacesTheBarTheBoardsAndTheListEnd) {
    struct Case {
        int64_t status;
        bool emojiShown;
        bool pluginShown;
        double barBottomAboveEdge;  // points between the bar's bottom and the area's bottom edge
    };
    const std::vector<Case> cases{
        {2, false, true, 220},
        {3, true, false, 220},
        {0, false, false, 0},
        {4, false, false, 0},
    };
    for (double statusBar : {ui::Application::kStatusBarHeight, ui::Application::kInCallStatusBarHeight}) {
        SCOPED_TRACE(statusBar);
        auto screen = open(VXConversationTypePrivate, kStranger);
        const double height = screen->view()->bounds().height();
        ui::Application::shared().setStatusBarHeight(statusBar);
        driver_.settle();
        // A call's status bar lifts the area's bottom edge by 20.
        const double bottom = height - (statusBar - 20);
        EXPECT_EQ(screen->getBoardViewBottonOriginY(), bottom);
        auto bar = screen->chatSessionInputBarControl();
        EXPECT_EQ(bar->frame().maxY(), bottom);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.status);
            screen->animationLayoutBottomBarWithStatus(c.status, true);
            driver_.settle();
            EXPECT_EQ(screen->currentBottomBarStatus(), c.status);
            EXPECT_EQ(!screen->emojiBoardView()->isHidden(), c.emojiShown);
            EXPECT_EQ(!screen->pluginBoardView()->isHidden(), c.pluginShown);
            EXPECT_EQ(bar->frame().maxY(), bottom - c.barBottomAboveEdge);
            EXPECT_EQ(bar->currentPositionY(), bar->frame().minY());
            EXPECT_EQ(screen->conversationMessageCollectionView()->frame().maxY(), bar->frame().minY());
            const auto board = c.emojiShown ? std::static_pointer_cast<ui::View>(screen->emojiBoardView())
                                            : std::static_pointer_cast<ui::View>(screen->pluginBoardView());
            if (c.emojiShown || c.pluginShown)
                EXPECT_EQ(board->frame(), ui::Rect::make(0, bottom - 220, 375, 220));
        }
        ui::Application::shared().setStatusBarHeight(ui::Application::kStatusBarHeight);
        driver_.settle();
    }
}

TEST_F(ConversationLifecycleTest, ATapOnTheListOrADragCollapsesTheBar) {
    storeTexts(3);
    auto screen = open(VXConversationTypePrivate, kStranger);
    auto list = screen->conversationMessageCollectionView();
    screen->animationLayoutBottomBarWithStatus(2, false);
    ASSERT_EQ(screen->currentBottomBarStatus(), 2);
    ASSERT_TRUE(driver_.tapAt(list->convertPointToView({100, 10}, nullptr)));
    driver_.settle();
    EXPECT_EQ(screen->currentBottomBarStatus(), 0);
    EXPECT_TRUE(screen->pluginBoardView()->isHidden());

    screen->animationLayoutBottomBarWithStatus(3, false);
    screen->scrollViewWillBeginDragging(*list);
    EXPECT_EQ(screen->currentBottomBarStatus(), 0);
    EXPECT_TRUE(screen->emojiBoardView()->isHidden());
}

TEST_F(ConversationLifecycleTest, TheRightButtonOpensTheSettingsOrAServicesProfile) {
    storeTexts(2);
    auto screen = open(VXConversationTypePrivate, kStranger);
    auto right = screen->navigationItem().rightBarButtonItem();
    ASSERT_NE(right, nullptr);
    right->press();
    driver_.settle(1);
    auto settings = std::dynamic_pointer_cast<VXSettingViewController>(nav_->topViewController());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->targetId, kStranger);
    EXPECT_EQ(settings->conversationType, VXConversationTypePrivate);
    // Clearing there empties this screen's list once the main loop runs.
    settings->clearHistoryCompletion(false);
    driver_.settle();
    EXPECT_EQ(screen->conversationDataRepository().size(), 2u);
    settings->clearHistoryCompletion(true);
    driver_.settle();
    EXPECT_TRUE(screen->conversationDataRepository().empty());
    EXPECT_EQ(screen->conversationMessageCollectionView()->numberOfItemsInSection(0), 0);

    for (unsigned type : {VXConversationTypeAppPublicService, VXConversationTypePublicService}) {
        SCOPED_TRACE(type);
        auto service = open(type, "kqx-news");
        service->rightBarButtonItemClicked();
        driver_.settle(1);
        auto profile =
            std::dynamic_pointer_cast<VXPublicServiceProfileViewController>(nav_->topViewController());
        ASSERT_NE(profile, nullptr);
        EXPECT_TRUE(profile->fromConversation);
    }
}

TEST_F(ConversationLifecycleTest, WithReadReceiptsAPrivateConversationTellsThePeerTheLastReceivedTime) {
    auto receipts = [&] {
        std::vector<vexaro::UpStreamMessage> found;
        for (const auto& received : server_.received()) {
            if (received.type != sandbox::im::kPublish || !received.request || received.request->topic != "ppMsgP") continue;
            vexaro::UpStreamMessage message;
            if (message.ParseFromString(received.request->payload) && message.classname() == "VX:ReadNtf") {
                found.push_back(message);
            }
        }
        return found;
    };
    storeTexts(3);
    // An own row among them: the receipt names the last received one.
    ASSERT_NE(client().insertMessage(VXConversationTypePrivate, kStranger, std::string(kUser), VXSentStatusSent,
                                     VXTextMessage::messageWithContent("好的")),
              nullptr);
    auto screen = open(VXConversationTypePrivate, kStranger);
    barrier();
    EXPECT_TRUE(receipts().empty());

    VXIM::sharedVXIM().setEnableReadReceipt(true);
    screen = open(VXConversationTypePrivate, kStranger);
    const auto& rows = screen->conversationDataRepository();
    ASSERT_EQ(rows.size(), 4u);
    int64_t lastReceived = 0;
    for (const auto& row : rows) {
        if (row->messageDirection == VXMessageDirectionReceive) lastReceived = row->sentTime;
    }
    ASSERT_NE(lastReceived, 0);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return receipts().size() == 1; }));
    const auto body = nlohmann::json::parse(receipts().front().content());
    EXPECT_EQ(body["lastMessageSendTime"], lastReceived);
    // Not for a group.
    open(VXConversationTypeGroup, conversationtest::kGroup);
    barrier();
    EXPECT_EQ(receipts().size(), 1u);
}

TEST_F(ConversationLifecycleTest, AScreenGoingWhileMessagesArriveIsNeverReachedAfterwards) {
    // Messages of another conversation arrive on a thread of their own all along.
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    std::thread receiver([&] {
        while (!stop.load() && posted.load() < 200'000) {
            auto message = conversationtest::record(VXMessageDirectionReceive,
                                                    VXTextMessage::messageWithContent("别的会话"), 1, 9);
            message->targetId = "700999";
            base::NotificationCenter::defaultCenter().post(kVXKitDispatchMessageNotification, message, {{"left", 0}});
            ++posted;
        }
    });
    for (int round = 0; round < 20; ++round) {
        auto screen = open(VXConversationTypePrivate, kStranger);
        window_->setRootViewController(nullptr);
        nav_.reset();
        screen.reset();
        driver_.settle(0);
    }
    stop.store(true);
    receiver.join();
    EXPECT_GT(posted.load(), 0);
}

TEST(ConversationFormatTest, OnlyOneIntegerPlaceholderIsFilled) {
    struct Case {
        const char* format;
        const char* shown;
    };
    for (const Case& c : {Case{"%d条新消息", "25条新消息"}, Case{"返回(%ld)", "返回(25)"}, Case{"%lld", "25"},
                          Case{"%d/%d", "25/%d"}, Case{"%@ 有%d条", "%@ 有25条"}, Case{"%s%n%d", "%s%n25"},
                          Case{"100%% %d", "100% 25"}, Case{"无占位", "无占位"}, Case{"%", "%"}}) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(VXKitUtility::formatWithInteger(c.format, 25), c.shown);
    }
}

}  // namespace

namespace {

// A followed public service with its menu in the store.
class PublicServiceConversationTest : public conversationtest::ConversationScreenTest {
  protected:
    void InstallServices() override {
        conversationtest::ConversationScreenFixture::InstallServices();
        accounts_.addDemoData();
        accounts_.install(server_);
    }
    sandbox::AccountService accounts_;
};

TEST_F(PublicServiceConversationTest, AServicesMenuGoesIntoTheBarAndItsProfileOpensFromTheRightButton) {
    ASSERT_NO_FATAL_FAILURE(kittest::followPublicService(VXConversationTypeAppPublicService, "kqx-news"));
    const auto stored = client().getPublicServiceProfile(VXConversationTypeAppPublicService, "kqx-news");
    ASSERT_TRUE(stored && stored->menu && !stored->menu->menuItems.empty());

    auto screen = open(VXConversationTypeAppPublicService, "kqx-news");
    auto bar = screen->chatSessionInputBarControl();
    EXPECT_EQ(bar->publicServiceMenu(), *stored->menu);
    ASSERT_NE(bar->pubSwitchButton(), nullptr);
    EXPECT_FALSE(bar->pubSwitchButton()->isHidden());

    screen->navigationItem().rightBarButtonItem()->press();
    driver_.settle(1);
    auto profile = std::dynamic_pointer_cast<VXPublicServiceProfileViewController>(nav_->topViewController());
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->fromConversation);
    ASSERT_NE(profile->serviceProfile(), nullptr);
    EXPECT_EQ(profile->serviceProfile()->publicServiceId, stored->publicServiceId);
    EXPECT_EQ(profile->title(), "珠宝行业资讯");
    EXPECT_TRUE(driver_.hasText("珠宝行业资讯"));

    // A service not in the store: the plain bar.
    auto unknown = open(VXConversationTypePublicService, "no-such-service");
    EXPECT_TRUE(unknown->chatSessionInputBarControl()->publicServiceMenu().menuItems.empty());

    // Each opening told its service of the entry, which no list shows.
    std::vector<std::string> entries;
    ASSERT_TRUE(kqx::testing::waitFor([&] {
        entries.clear();
        for (const auto& received : server_.received()) {
            vexaro::UpStreamMessage message;
            if (received.type == sandbox::im::kPublish && received.request &&
                message.ParseFromString(received.request->payload) && message.classname() == "VX:PSCmd") {
                const auto body = nlohmann::json::parse(message.content(), nullptr, false);
                if (body.is_object() && body.value("cmd", "") == "entry") entries.push_back(received.request->targetId);
            }
        }
        return entries.size() == 2;
    }));
    EXPECT_EQ(entries, (std::vector<std::string>{"kqx-news", "no-such-service"}));
    EXPECT_TRUE(screen->conversationDataRepository().empty() ||
                !isExactly<VXPublicServiceCommandMessage>(screen->conversationDataRepository().back()->content));
    for (const auto& row : unknown->conversationDataRepository()) {
        EXPECT_FALSE(isExactly<VXPublicServiceCommandMessage>(row->content));
    }
}

}  // namespace
