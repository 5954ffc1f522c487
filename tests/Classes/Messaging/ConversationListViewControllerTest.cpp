// The chat tab's conversation list against the demo backend and the demo messaging world on
// loopback: the demo seeker's rows, their look, the empty picture, pull-to-refresh, the badge
// redraw and a row's tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Kit/lists/KQHeaderRefresh.h"
#include "Classes/Kit/models/KQChatService.h"
#include "Classes/Kit/models/KQUnreadMessagesCount.h"
#include "Classes/Messaging/ChatDataSource.h"
#include "Classes/Messaging/ConversationListViewController.h"
#include "Classes/Messaging/GroupConversationViewController.h"
#include "Classes/Messaging/KQChatViewController.h"
#include "im/client/VXConnectionStatus.h"
#include "im/client/VXIMClient.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/core/VXConversationCell.h"
#include "im/kit/core/VXConversationModel.h"
#include "im/kit/core/VXIM.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "tests/Classes/Messaging/MessagingScreensFixture.h"
#include "tests/support/AccountScreensFixture.h"

namespace kqx::testing {
namespace {

// The seeker's list on the demo world: the recruiter today, the quiet group, a company's
// three unread messages of yesterday, an older talk. The fixture's accounts are named
// "demo <id>"; the two companies without an account by their company names.
const std::vector<std::string> kDemoRows{"demo 561207", "珠宝设计交流群", "广州番禺铂雅首饰厂",
                                         "上海瑞玉翡翠工作室"};

class ConversationListTest : public MessagingScreensTest {
  protected:
    void TearDown() override {
        KQUnreadMessagesCount::shareInstance().setUpdateUnreadMessagesCountBlock(nullptr);
        MessagingScreensTest::TearDown();
    }

    // The demo seeker signed in and connected, the demo conversations stored.
    void connectSeeker() {
        ASSERT_TRUE(MessagingScreensTest::connectSeeker());
        ASSERT_TRUE(waitFor([] {
            const auto stored = VXIMClient::sharedVXIMClient().getConversationList({1, 3});
            return stored && stored->size() == kDemoRows.size();
        }));
    }

    std::shared_ptr<ConversationListViewController> showChatTab() {
        auto tab = show(std::make_shared<KQChatViewController>());
        return tab->conversationList();
    }

    static std::vector<std::shared_ptr<VXConversationCell>> rows(ConversationListViewController& list) {
        std::vector<std::shared_ptr<VXConversationCell>> cells;
        const int count = list.tableViewNumberOfRowsInSection(*list.conversationListTableView, 0);
        for (int row = 0; row < count; ++row) {
            cells.push_back(std::dynamic_pointer_cast<VXConversationCell>(
                list.conversationListTableView->cellForRowAtIndexPath(ui::IndexPath{0, row})));
        }
        return cells;
    }

    static std::vector<std::string> titles(ConversationListViewController& list) {
        std::vector<std::string> shown;
        for (const auto& cell : rows(list)) shown.push_back(cell ? cell->conversationTitle->text() : "<none>");
        return shown;
    }

    bool waitForTitles(ConversationListViewController& list, const std::vector<std::string>& expected,
                       double limit = kCrossThreadLimit) {
        return waitFor([&] { return titles(list) == expected; }, limit);
    }
};

TEST_F(ConversationListTest, TheSeekersTabListsPrivateAndGroupConversationsInTheAppsRowLook) {
    connectSeeker();
    auto tab = show(std::make_shared<KQChatViewController>());
    auto list = tab->conversationList();
    ASSERT_NE(list, nullptr);
    // The list fills the tab, as one of its child screens.
    EXPECT_EQ(list->view()->superview(), tab->view());
    EXPECT_EQ(list->view()->frame(), ui::Rect::make(0, 0, 375, 667));
    EXPECT_EQ(list->parentViewController(), tab);
    EXPECT_EQ(list->displayConversationTypeArray(), (std::vector<int>{1, 3}));
    // Names and group name arrive through the app's look-ups.
    ASSERT_TRUE(waitForTitles(*list, kDemoRows)) << ::testing::PrintToString(titles(*list));
    EXPECT_TRUE(list->emptyConversationView()->isHidden());

    for (const auto& cell : rows(*list)) {
        SCOPED_TRACE(cell->conversationTitle->text());
        EXPECT_EQ(cell->conversationTitle->font().pointSize(), 15);
        EXPECT_EQ(cell->messageContentLabel->font().pointSize(), 12);
        ASSERT_TRUE(cell->separatorInset.has_value());
        EXPECT_EQ(*cell->separatorInset, (ui::EdgeInsets{0, 0, 0, 0}));
        EXPECT_EQ(cell->layoutMargins, (ui::EdgeInsets{0, 0, 0, 0}));
    }
    const auto& table = list->conversationListTableView;
    EXPECT_NE(table->tableFooterView(), nullptr);
    EXPECT_EQ(table->backgroundColor(), ui::Color::groupTableViewBackground());
    EXPECT_EQ(table->separatorInset, (ui::EdgeInsets{0, 0, 0, 0}));
}

// Right after a login the contacts service may not have answered yet: the rows stand without
// names (the provider answers a miss with nothing), and each takes its name in the cell that
// shows it as soon as its look-up lands, with nobody reloading the list.
TEST_F(ConversationListTest, ARowShownBeforeItsNameIsKnownTakesItWhenTheLookUpLands) {
    backend->holdAnswers([](const sandbox::BackendRequest& request) {
        return request.action == "GetMyGoodFriend" || request.action == "GetSingleUserInfo";
    });
    connectSeeker();
    auto list = showChatTab();
    ASSERT_TRUE(waitFor([&] { return rows(*list).size() == kDemoRows.size() && backend->heldCount() > 0; }));
    driver.settle();
    const auto cells = rows(*list);
    const auto nameless = std::count_if(
        cells.begin(), cells.end(), [](const auto& cell) { return cell->conversationTitle->text().empty(); });
    EXPECT_GT(nameless, 0) << ::testing::PrintToString(titles(*list));

    backend->releaseHeld();
    ASSERT_TRUE(waitFor([&] {
        return std::none_of(cells.begin(), cells.end(),
                            [](const auto& cell) { return cell->conversationTitle->text().empty(); });
    })) << ::testing::PrintToString(titles(*list));
    EXPECT_TRUE(waitForTitles(*list, kDemoRows)) << ::testing::PrintToString(titles(*list));
}

TEST_F(ConversationListTest, WithoutAStoreTheEmptyPictureStandsFiftyPointsAboveTheMiddle) {
    signInAsSeeker();  // signed in to the backend, never connected: no conversations stored
    auto list = showChatTab();
    auto empty = std::dynamic_pointer_cast<ui::ImageView>(list->emptyConversationView());
    ASSERT_NE(empty, nullptr);
    ASSERT_TRUE(waitFor([&] { return !empty->isHidden(); }));
    EXPECT_TRUE(titles(*list).empty());
    ASSERT_NE(empty->image(), nullptr) << "the app's picture";
    const ui::Size size = empty->image()->size();
    const ui::Rect bounds = list->view()->bounds();
    EXPECT_EQ(empty->frame().size, size);
    EXPECT_DOUBLE_EQ(empty->frame().midX(), bounds.midX());
    EXPECT_DOUBLE_EQ(empty->frame().midY(), bounds.midY() - 50);
}

TEST_F(ConversationListTest, TheBadgeRedrawIsQueuedOnTheMainQueueFromAnyThread) {
    auto list = std::make_shared<ConversationListViewController>();
    std::atomic<int> redraws{0};
    std::atomic<bool> offMain{false};
    const auto mainThread = std::this_thread::get_id();
    KQUnreadMessagesCount::shareInstance().setUpdateUnreadMessagesCountBlock([&] {
        if (std::this_thread::get_id() != mainThread) offMain = true;
        ++redraws;
    });
    struct Caller {
        const char* name;
        bool fromAnotherThread;
    };
    for (const Caller& c : {Caller{"main thread", false}, Caller{"another thread", true}}) {
        SCOPED_TRACE(c.name);
        redraws = 0;
        if (c.fromAnotherThread) {
            std::thread caller([&] { list->notifyUpdateUnreadMessageCount(); });
            caller.join();
        } else {
            list->notifyUpdateUnreadMessageCount();
        }
        EXPECT_EQ(redraws.load(), 0) << "never synchronously";
        ASSERT_TRUE(waitFor([&] { return redraws.load() == 1; }));
        EXPECT_FALSE(offMain.load());
    }
}

TEST_F(ConversationListTest, PullToRefreshClosesAtOnceAndTheReloadBringsTheStoresChanges) {
    connectSeeker();
    auto list = showChatTab();
    ASSERT_TRUE(waitForTitles(*list, kDemoRows));
    std::atomic<int> redraws{0};
    KQUnreadMessagesCount::shareInstance().setUpdateUnreadMessagesCountBlock([&] { ++redraws; });

    // Changed in the store behind the list's back: only a reload shows it.
    ASSERT_TRUE(VXIMClient::sharedVXIMClient().setConversationToTop(VXConversationTypePrivate, "563418", true));
    auto header = list->refreshHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(list->conversationListTableView->refreshHeader(), header);
    header->beginRefreshing();
    EXPECT_FALSE(header->isRefreshing());
    EXPECT_TRUE(waitForTitles(*list, {"上海瑞玉翡翠工作室", "demo 561207", "珠宝设计交流群", "广州番禺铂雅首饰厂"}))
        << ::testing::PrintToString(titles(*list));
    EXPECT_TRUE(waitFor([&] { return redraws.load() >= 1; }));
}

TEST_F(ConversationListTest, ARowOpensTheScreenOfItsTypeWithTheRowsTargetTitleAndRights) {
    connectSeeker();
    auto list = showChatTab();
    ASSERT_TRUE(waitForTitles(*list, kDemoRows));
    // The group's standing comes from the provider's cache, which the connect fills.
    ASSERT_TRUE(waitFor([] { return ChatDataSource::shareInstance().cachedGroup("800001").has_value(); }));
    struct Row {
        int index;  // -1: not a row of the list (a type it does not show), handed to the tap itself
        unsigned type;
        const char* targetId;
        const char* title;
        const char* screen;
        std::optional<std::string> purview;
    };
    for (const Row& r : {Row{1, 3, "800001", "珠宝设计交流群", "GroupConversationViewController", "0"},
                         Row{2, 1, "562310", "广州番禺铂雅首饰厂", "FriendConversationViewController", std::nullopt},
                         Row{-1, 5, "KEFU1444965268074", "桥小宝", "VXConversationViewController", std::nullopt}}) {
        SCOPED_TRACE(r.targetId);
        const int unread = VXIMClient::sharedVXIMClient().getUnreadCount(
            static_cast<VXConversationType>(r.type), r.targetId);
        if (r.index >= 0) {
            ASSERT_TRUE(driver.selectRow(list->conversationListTableView, 0, r.index));
        } else {
            auto model = std::make_shared<VXConversationModel>();
            model->conversationType = r.type;
            model->targetId = r.targetId;
            model->conversationTitle = r.title;
            list->onSelectedTableRow(0, model, ui::IndexPath{});
        }
        driver.settle();
        auto navigation = driver.navigationController();
        ASSERT_NE(navigation, nullptr);
        auto opened = std::dynamic_pointer_cast<VXConversationViewController>(navigation->topViewController());
        ASSERT_NE(opened, nullptr) << ::testing::PrintToString(driver.navigationStack());
        EXPECT_EQ(opened->className(), r.screen);
        EXPECT_EQ(opened->conversationType(), r.type);
        EXPECT_EQ(opened->targetId(), r.targetId);
        EXPECT_EQ(opened->userName(), r.title);
        EXPECT_EQ(opened->title(), r.title);
        if (auto group = std::dynamic_pointer_cast<GroupConversationViewController>(opened))
            EXPECT_EQ(group->purview(), r.purview);
        // The row's unread count, with both unread icons on.
        EXPECT_EQ(opened->unReadMessage(), unread);
        EXPECT_TRUE(opened->enableNewComingMessageIcon());
        EXPECT_TRUE(opened->enableUnreadMessageIcon());
        navigation->popViewControllerAnimated(false);
        driver.settle();
    }
}

}  // namespace
}  // namespace kqx::testing
