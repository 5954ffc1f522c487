// The conversation list against the client library signed in to the sandbox's messaging
// service on loopback: its rows from the real store, its live updates from received messages
// and its connection indicators, read through the headless UI.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "im/client/VXCommandMessage.h"
#include "im/client/VXContactNotificationMessage.h"
#include "im/client/VXConversation.h"
#include "im/client/VXGroup.h"
#include "im/client/VXIMClientState.h"
#include "im/client/VXMessage.h"
#include "im/client/VXMessageMapper.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXUserInfo.h"
#include "im/engine/MessageStore.h"
#include "im/engine/VmtpFraming.h"
#include "im/kit/conversation/VXChatSessionInputBarControl.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXMessageBaseCell.h"
#include "im/kit/conversation/VXTextMessageCell.h"
#include "im/kit/conversation/VXTextView.h"
#include "im/kit/conversation/VXTipLabel.h"
#include "im/kit/core/VXConversationCell.h"
#include "im/kit/core/VXConversationListViewController.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/net/Reachability.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Render.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "sandbox/AccountService.h"
#include "tests/im/client/SignedInClient.h"
#include "tests/im/kit/core/KitFollowTesting.h"

namespace clienttest {
namespace {

using kqx::testing::waitFor;
using Rows = std::vector<std::shared_ptr<VXConversationModel>>;

// The list with every hook noting its calls. The unread hook and the load hook run off the
// main thread.
struct RecordingList : VXConversationListViewController {
    using VXConversationListViewController::VXConversationListViewController;

    Rows willReloadTableData(Rows rows) override {
        ++loads;
        return rows;
    }
    void notifyUpdateUnreadMessageCount() override { ++unreadHooks; }
    void willDisplayConversationTableCell(VXConversationBaseCell&, const ui::IndexPath&) override { ++configured; }
    void onSelectedTableRow(unsigned modelType, const std::shared_ptr<VXConversationModel>& model,
                            const ui::IndexPath&) override {
        selected.push_back(std::to_string(modelType) + ":" + model->targetId.value_or(""));
    }
    std::shared_ptr<VXConversationBaseCell> vxConversationListTableViewCellForRowAtIndexPath(
        ui::TableView&, const ui::IndexPath& indexPath) override {
        auto cell = std::make_shared<VXConversationBaseCell>();
        cell->setDataModel(conversationListDataSource.at(static_cast<size_t>(indexPath.row)));
        return cell;
    }
    void vxConversationListTableViewCommitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle,
                                                       const ui::IndexPath&) override {
        ++customDeletions;
    }
    void didDeleteConversationCell(const std::shared_ptr<VXConversationModel>& model) override {
        deleted.push_back(model->targetId.value_or(""));
    }
    void updateConnectionStatusOnNavigatorBar() override { ++statusBarHooks; }

    std::atomic<int> loads{0};
    std::atomic<int> unreadHooks{0};
    int configured = 0;
    int customDeletions = 0;
    int statusBarHooks = 0;
    std::vector<std::string> selected;
    std::vector<std::string> deleted;
};

std::shared_ptr<VXTextMessage> text(const std::string& words) {
    auto content = std::make_shared<VXTextMessage>();
    content->content = words;
    return content;
}

class ConversationListTest : public SignedInClientTest {
  protected:
    void InstallServices() override {
        accounts_.addDemoData();
        accounts_.install(server_);
        groups_.install(server_);
    }
    void SetUp() override {
        SignedInClientTest::SetUp();
        if (HasFatalFailure()) return;
        VXIM::sharedVXIM().initWithAppKey(kAppKey);
        PointEngineAtSandbox();
        signIn();
    }
    // Received messages go through the kit, which tells the list.
    std::shared_ptr<VXIMClientReceiveMessageDelegate> receiveDelegate() override { return VXIM::sharedPointer(); }
    void TearDown() override {
        if (window_) window_->setRootViewController(nullptr);
        window_.reset();
        list_.reset();
        driver_.settle();
        drain();
        SignedInClientTest::TearDown();
    }

    // The list of the given types in a navigation controller on screen, its first load done.
    std::shared_ptr<RecordingList> show(std::vector<int> types, std::vector<int> folded = {}) {
        list_ = std::make_shared<RecordingList>(std::move(types), std::move(folded));
        window_ = std::make_shared<ui::Window>();
        window_->setRootViewController(ui::NavigationController::withRootViewController(list_));
        window_->makeKeyAndVisible();
        driver_.settle();
        drain();
        return list_;
    }
    // Waits until every load queued so far has been applied and the main queue has run what
    // was posted to it before.
    void drain() {
        auto done = std::make_shared<std::atomic<bool>>(false);
        VXIM::refreshConversationListQueue().async(
            [done] { base::mainQueue().async([done] { *done = true; }); });
        ASSERT_TRUE(waitFor([&] { return done->load(); }));
    }
    // A received message handled by the list: pushed by the server, then drained.
    void receive(const std::string& from, int type, const std::string& words, const std::string& groupId = "") {
        push(message(from, type, "VX:TxtMsg", nlohmann::json{{"content", words}}.dump(), groupId));
        drain();
    }
    // The rows as "target" with "*" for a pinned row and "#" for a collection row.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (const auto& row : list_->conversationListDataSource) {
            std::string name = row->targetId.value_or("");
            if (row->isTop) name += "*";
            if (row->conversationModelType == VXConversationModelTypeCollection) name += "#";
            out.push_back(name);
        }
        return out;
    }
    // What the table shows: each visible cell's row in the same notation.
    std::vector<std::string> shownTitles() {
        std::vector<std::string> out;
        auto table = list_->conversationListTableView;
        table->layoutIfNeeded();
        for (const auto& path : table->indexPathsForVisibleRows()) {
            auto cell = std::dynamic_pointer_cast<VXConversationBaseCell>(table->cellForRowAtIndexPath(path));
            out.push_back(cell && cell->model() ? cell->model()->targetId.value_or("") : "?");
        }
        return out;
    }
    // A store without conversations.
    void clearDemo() { ASSERT_TRUE(client().clearConversations({1, 2, 3, 4, 5, 6, 7, 8})); }

    sandbox::AccountService accounts_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<RecordingList> list_;
    ui::testing::Driver driver_;
};

// --- Load

TEST_F(ConversationListTest, EachConversationTypeGetsItsRowKind) {
    clearDemo();
    struct Case {
        int type;
        const char* objectName;
        unsigned modelType;
    };
    const std::vector<Case> cases = {
        {1, "VX:TxtMsg", VXConversationModelTypeNormal},
        {3, "VX:TxtMsg", VXConversationModelTypeNormal},
        {6, "VX:TxtMsg", VXConversationModelTypeNormal},
        // Only a system conversation ending in a contact notice is the subclass's row.
        {6, "VX:ContactNtf", VXConversationModelTypeCustom},
    };
    int sender = 9000;
    for (const auto& c : cases) {
        const std::string from = std::to_string(++sender);
        const std::string body = std::string(c.objectName) == "VX:TxtMsg"
                                     ? R"({"content":"你好"})"
                                     : R"({"operation":"Request","sourceUserId":"9004","targetUserId":"238514"})";
        push(message(from, c.type, c.objectName, body, c.type == 3 ? "g1" : ""));
    }
    auto list = show({1, 3, 6});
    ASSERT_EQ(list->conversationListDataSource.size(), cases.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.objectName);
        const auto& all = list->conversationListDataSource;
        const auto row = std::find_if(all.begin(), all.end(), [&](const auto& r) {
            return r->conversationType == static_cast<unsigned>(c.type) && r->objectName == c.objectName;
        });
        ASSERT_NE(row, all.end());
        EXPECT_EQ((*row)->conversationModelType, c.modelType);
    }
    // Every row has its cell, the custom one from the subclass.
    EXPECT_EQ(shownTitles(), rows());
}

TEST_F(ConversationListTest, WithoutDisplayTypesNothingLoadsAndSignedOutTheListIsEmpty) {
    auto none = show({});
    EXPECT_EQ(none->loads.load(), 0);
    EXPECT_TRUE(none->conversationListDataSource.empty());

    auto list = show({1, 3});
    EXPECT_EQ(rows(), (std::vector<std::string>{kPeer, kGroup}));

    // Types taken away again: a reload leaves the rows as they are.
    list->setDisplayConversationTypes({});
    list->refreshConversationTableViewIfNeeded();
    drain();
    EXPECT_EQ(rows(), (std::vector<std::string>{kPeer, kGroup}));

    list->setDisplayConversationTypes({1, 3});
    client().logout();
    ASSERT_TRUE(waitFor([] { return client().getConnectionStatus() == VXConnectionStatusSignedOut; }));
    list->refreshConversationTableViewIfNeeded();
    drain();
    driver_.settle();
    EXPECT_TRUE(list->conversationListDataSource.empty());
    EXPECT_FALSE(list->emptyConversationView()->isHidden());
    EXPECT_EQ(list->emptyConversationView()->superview(), list->view());
}

TEST_F(ConversationListTest, FoldedTypesBecomeOneRowEachWhereTheirNewestStood) {
    clearDemo();
    // Display order: group A (pinned, 2 unread), private B (3 unread), group C (1), private D.
    receive("D", 1, "d");
    receive("u1", 3, "c", "C");
    for (int i = 0; i < 3; ++i) receive("B", 1, "b");
    for (int i = 0; i < 2; ++i) receive("u2", 3, "a", "A");
    ASSERT_TRUE(client().clearMessagesUnreadStatus(VXConversationTypePrivate, "D"));
    ASSERT_TRUE(client().setConversationToTop(VXConversationTypeGroup, "A", true));

    auto list = show({1, 3}, {1, 3});
    ASSERT_EQ(rows(), (std::vector<std::string>{"A*#", "B#"}));
    const auto& groups = *list->conversationListDataSource[0];
    EXPECT_EQ(groups.conversationType, 3u);
    EXPECT_EQ(groups.unreadMessageCount, 3);
    const auto& privates = *list->conversationListDataSource[1];
    EXPECT_EQ(privates.conversationType, 1u);
    EXPECT_EQ(privates.unreadMessageCount, 3);
    EXPECT_FALSE(privates.isTop);
}

TEST_F(ConversationListTest, ATapHandsTheRowToTheHookWithItsKind) {
    auto list = show({1, 3}, {3});
    ASSERT_EQ(rows(), (std::vector<std::string>{kPeer, std::string(kGroup) + "#"}));
    ASSERT_TRUE(driver_.selectRow(list->conversationListTableView, 0, 1));
    ASSERT_TRUE(driver_.selectRow(list->conversationListTableView, 0, 0));
    EXPECT_EQ(list->selected, (std::vector<std::string>{std::string("2:") + kGroup, std::string("1:") + kPeer}));
    // Rows are as high as the portrait and 21 points more.
    EXPECT_EQ(list->conversationListTableView->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).size.height, 67);
}

// --- Deletion

struct DeletionCase {
    const char* name;
    std::vector<int> folded;
    bool closeStore;
    std::vector<std::string> rowsAfter;
    std::vector<std::string> deleted;
    size_t conversationsLeft;  // private and group, in the store afterwards
    bool peerMessagesKept;
};

class ConversationListDeletionTest : public ConversationListTest,
                                     public ::testing::WithParamInterface<DeletionCase> {};

TEST_P(ConversationListDeletionTest, ADeletionTakesItsRowOnlyWhenTheStoreDidIt) {
    const auto& c = GetParam();
    const int messagesBefore = client().getMessageCount(VXConversationTypePrivate, kPeer);
    ASSERT_GT(messagesBefore, 0);
    auto list = show({1, 3}, c.folded);
    ASSERT_EQ(list->conversationListDataSource.size(), 2u);
    if (c.closeStore) Vexaro::MessageStore::Instance().Close();
    ASSERT_TRUE(driver_.swipeToDelete(list->conversationListTableView, 0, 0));
    driver_.settle();
    std::vector<std::string> names;
    for (const auto& row : list->conversationListDataSource) names.push_back(row->targetId.value_or(""));
    EXPECT_EQ(names, c.rowsAfter);
    EXPECT_EQ(list->conversationListTableView->numberOfRowsInSection(0), static_cast<int>(c.rowsAfter.size()));
    EXPECT_EQ(list->deleted, c.deleted);
    EXPECT_EQ(list->unreadHooks.load(), c.deleted.empty() ? 0 : 1);
    if (c.closeStore) return;  // nothing more can be read of a closed store
    EXPECT_EQ(client().getConversationList({1, 3})->size(), c.conversationsLeft);
    EXPECT_EQ(client().getMessageCount(VXConversationTypePrivate, kPeer), c.peerMessagesKept ? messagesBefore : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ConversationListDeletionTest,
    ::testing::Values(
        // An ordinary row: the conversation goes, its messages stay.
        DeletionCase{"Ordinary", {}, false, {kGroup}, {kPeer}, 1, true},
        // A collection row: every conversation and message of its type.
        DeletionCase{"Collection", {1}, false, {kGroup}, {kPeer}, 1, false},
        // The store closed beneath the list refuses: the row stays and no hook runs.
        DeletionCase{"Refused", {}, true, {kPeer, kGroup}, {}, 0, true}),
    [](const ::testing::TestParamInfo<DeletionCase>& info) { return std::string(info.param.name); });

// A refused deletion is logged with the row's target id, which its sender chose: the line
// shows it escaped, so it can neither steer the terminal nor forge a line of its own.
TEST_F(ConversationListTest, ARefusedDeletionLogsTheSendersIdEscaped) {
    clearDemo();
    const std::string sender = "evil\x1b[2J\nmessaging kit: forged";
    receive(sender, 1, "你好");
    auto list = show({1});
    ASSERT_EQ(rows(), std::vector<std::string>{sender});
    Vexaro::MessageStore::Instance().Close();
    testing::internal::CaptureStderr();
    const bool swiped = driver_.swipeToDelete(list->conversationListTableView, 0, 0);
    driver_.settle();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(swiped);
    EXPECT_EQ(rows(), std::vector<std::string>{sender});
    EXPECT_NE(log.find("conversation 1/evil\\x1b[2J\\nmessaging kit: forged; its row stays\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
    EXPECT_EQ(log.find("\nmessaging kit: forged"), std::string::npos) << log;
}

TEST_F(ConversationListTest, DeletingTheLastRowShowsTheEmptyViewOrLeavesTheSubList) {
    clearDemo();
    push(message("9001", 6, "VX:TxtMsg", R"({"content":"系统"})"));
    push(message("9002", 6, "VX:ContactNtf", R"({"operation":"Request","sourceUserId":"9002"})"));
    auto list = show({6});
    ASSERT_EQ(rows(), (std::vector<std::string>{"9002", "9001"}));
    // A custom row is the subclass's to delete: only its hook runs, then the kit's own hooks.
    ASSERT_TRUE(driver_.swipeToDelete(list->conversationListTableView, 0, 0));
    driver_.settle();
    EXPECT_EQ(list->customDeletions, 1);
    EXPECT_EQ(list->deleted, std::vector<std::string>{"9002"});
    EXPECT_EQ(list->conversationListDataSource.size(), 2u);
    list->conversationListDataSource.erase(list->conversationListDataSource.begin());
    list->conversationListTableView->reloadData();
    ASSERT_TRUE(driver_.swipeToDelete(list->conversationListTableView, 0, 0));
    driver_.settle();
    EXPECT_TRUE(list->conversationListDataSource.empty());
    EXPECT_FALSE(list->emptyConversationView()->isHidden());

    // Behind a collection row the last deletion leaves the sub-list.
    receive("p1", 1, "p");
    auto root = std::make_shared<RecordingList>(std::vector<int>{3}, std::vector<int>{});
    auto sub = std::make_shared<RecordingList>(std::vector<int>{1}, std::vector<int>{});
    sub->isEnteredToCollectionViewController = true;
    window_ = std::make_shared<ui::Window>();
    auto nav = ui::NavigationController::withRootViewController(root);
    window_->setRootViewController(nav);
    window_->makeKeyAndVisible();
    nav->pushViewController(sub, false);
    driver_.settle();
    drain();
    list_ = sub;
    ASSERT_EQ(rows(), std::vector<std::string>{"p1"});
    ASSERT_TRUE(driver_.swipeToDelete(sub->conversationListTableView, 0, 0));
    driver_.settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// --- Visible rows only

TEST_F(ConversationListTest, TenThousandConversationsAskForTheVisibleRowsOnly) {
    clearDemo();
    for (int i = 0; i < 10'000; ++i) {
        ASSERT_NE(client().insertMessage(VXConversationTypePrivate, "u" + std::to_string(i), "u" + std::to_string(i),
                                         0, text("第" + std::to_string(i) + "条")),
                  nullptr);
    }
    auto list = show({1, 3});
    ASSERT_EQ(list->conversationListDataSource.size(), 10'000u);
    // 667 points of 67-point rows under the navigation bar: about ten, never thousands.
    EXPECT_GT(list->configured, 0);
    EXPECT_LE(list->configured, 12);
    EXPECT_EQ(static_cast<size_t>(list->configured), list->conversationListTableView->visibleCells().size());
}

// --- Live updates

struct PlacementCase {
    const char* name;
    std::vector<std::string> before;  // display order, "*" pinned
    std::vector<std::string> pinsNow;  // pins changed in the store before the message, "*" pinned
    std::string from;
    std::vector<std::string> after;
};

class ConversationListPlacementTest : public ConversationListTest,
                                      public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(ConversationListPlacementTest, AMessageMovesItsRowBelowThePinnedOnesOrInsertsIt) {
    const auto& c = GetParam();
    clearDemo();
    // The oldest conversation first, so that the list shows them in the given order.
    for (auto it = c.before.rbegin(); it != c.before.rend(); ++it) {
        const bool pinned = it->back() == '*';
        const std::string target = pinned ? it->substr(0, it->size() - 1) : *it;
        receive(target, 1, "旧消息");
        if (pinned) ASSERT_TRUE(client().setConversationToTop(VXConversationTypePrivate, target, true));
    }
    auto list = show({1, 3});
    ASSERT_EQ(rows(), c.before);
    for (const auto& pin : c.pinsNow) {
        const bool pinned = pin.back() == '*';
        ASSERT_TRUE(client().setConversationToTop(VXConversationTypePrivate,
                                                  pinned ? pin.substr(0, pin.size() - 1) : pin, pinned));
    }
    const int loads = list->loads.load();
    receive(c.from, 1, "新消息");
    EXPECT_EQ(rows(), c.after);
    // One row changed in place: no full load, and the table shows the same order.
    EXPECT_EQ(list->loads.load(), loads);
    std::vector<std::string> targets;
    for (auto name : c.after) targets.push_back(name.back() == '*' ? name.substr(0, name.size() - 1) : name);
    EXPECT_EQ(shownTitles(), targets);
    EXPECT_EQ(list->unreadHooks.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConversationListPlacementTest,
    ::testing::Values(PlacementCase{"BelowThePinned", {"A*", "B", "C"}, {}, "C", {"A*", "C", "B"}},
                      PlacementCase{"InPlace", {"A*", "B", "C"}, {}, "B", {"A*", "B", "C"}},
                      PlacementCase{"PinnedGoesFirst", {"A", "B"}, {"B*"}, "B", {"B*", "A"}},
                      PlacementCase{"NewRowBelowThePinned", {"A*", "B"}, {}, "D", {"A*", "D", "B"}},
                      // A row that lost its pin lands just below the pinned ones, even when every
                      // other row is pinned.
                      PlacementCase{"UnpinnedLastOfAllPinned", {"A*", "B*"}, {"B"}, "B", {"A*", "B"}},
                      PlacementCase{"UnpinnedFirst", {"A*", "B*", "C"}, {"A"}, "A", {"B*", "A", "C"}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST_F(ConversationListTest, AFoldedTypeGetsItsCollectionRowFromTheFirstMessageAndUpdatesItLater) {
    clearDemo();
    receive("u1", 3, "群消息", "g1");
    auto list = show({1, 3}, {1});
    ASSERT_EQ(rows(), std::vector<std::string>{"g1"});

    receive("p1", 1, "第一条");
    ASSERT_EQ(rows(), (std::vector<std::string>{"p1#", "g1"}));
    EXPECT_EQ(list->conversationListDataSource[0]->unreadMessageCount, 1);

    // The collection row keeps the pin and draft it had; the rest follows the newest message.
    auto& collection = list->conversationListDataSource[0];
    collection->isTop = true;
    collection->draft = "草稿";
    receive("p2", 1, "另一位");
    receive("p2", 1, "又一条");
    ASSERT_EQ(rows(), (std::vector<std::string>{"p2*#", "g1"}));
    const auto& row = *list->conversationListDataSource[0];
    EXPECT_EQ(row.draft, "草稿");
    // The sum of the type's unread messages in the store.
    EXPECT_EQ(row.unreadMessageCount, 3);
    EXPECT_EQ(list->conversationListTableView->numberOfRowsInSection(0), 2);
    EXPECT_EQ(list->loads.load(), 1);
}

// What receiving a message costs: its body decoded once, by the library. The kit's alert check
// and the list's row (its own or its type's collection row) take the message as it was decoded;
// only a message older than the conversation's last one leaves the row to the store's.
struct DecodeCase {
    const char* name;
    std::vector<int> folded;
    bool older;
    unsigned rowKind;
};

class ConversationListDecodeTest : public ConversationListTest,
                                   public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(ConversationListDecodeTest, AReceivedMessageIsDecodedOnceOnItsWayToItsRow) {
    const auto& c = GetParam();
    clearDemo();
    receive("p1", 1, "最新的一条");
    auto list = show({1, 3}, c.folded);
    ASSERT_EQ(list->conversationListDataSource.size(), 1u);
    // Large enough that nothing else decoded meanwhile can pass for it.
    const std::string words(64 * 1024, 'x');
    auto packet = message("p1", 1, "VX:TxtMsg", nlohmann::json{{"content", words}}.dump());
    if (c.older) packet.set_datatime(packet.datatime() - 60'000);
    const auto decodedBefore = VXMessageMapper::decodesMade();
    push(packet);
    drain();
    const uint64_t decoded = VXMessageMapper::decodesMade().bytes - decodedBefore.bytes;
    EXPECT_GE(decoded, packet.content().size());
    EXPECT_LT(decoded, 2 * packet.content().size());
    ASSERT_EQ(list->conversationListDataSource.size(), 1u);
    const auto& row = *list->conversationListDataSource[0];
    EXPECT_EQ(row.conversationModelType, c.rowKind);
    auto shown = std::dynamic_pointer_cast<VXTextMessage>(row.lastestMessage);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->content, c.older ? "最新的一条" : words);
    EXPECT_EQ(row.unreadMessageCount, 2);
    EXPECT_EQ(list->loads.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConversationListDecodeTest,
    ::testing::Values(DecodeCase{"ItsRow", {}, false, VXConversationModelTypeNormal},
                      DecodeCase{"ItsTypesCollectionRow", {1}, false, VXConversationModelTypeCollection},
                      DecodeCase{"AnOlderMessage", {}, true, VXConversationModelTypeNormal}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST_F(ConversationListTest, WhatIsNotStoredOrNotShownMovesNoRow) {
    auto list = show({1});
    ASSERT_EQ(rows(), std::vector<std::string>{kPeer});
    // A command is not stored: the row stays, the unread total is asked all the same.
    push(message(kPeer, 1, "VX:CmdMsg", R"({"name":"refresh","data":"x"})"));
    drain();
    EXPECT_EQ(list->unreadHooks.load(), 1);
    // A group message while only private conversations show: nothing at all.
    receive("u1", 3, "群消息", kGroup);
    EXPECT_EQ(list->unreadHooks.load(), 1);
    EXPECT_EQ(rows(), std::vector<std::string>{kPeer});
    EXPECT_EQ(list->loads.load(), 1);
}

// Contents of a kind the kit does not know are stored as messages without content: they move
// their row only while the kit shows such messages.
TEST_F(ConversationListTest, AMessageOfAnUnknownKindMovesItsRowOnlyWhileTheKitShowsSuch) {
    auto list = show({1});
    ASSERT_EQ(rows(), std::vector<std::string>{kPeer});
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        VXIM::sharedVXIM().setShowUnkownMessage(shown);
        const std::string from = shown ? "7101" : "7102";
        const int hooks = list->unreadHooks.load();
        // The sender's service marks it stored and counted, as it does for what its sender sends.
        constexpr int kStoredAndCountedStatus = 16 | 32;
        auto sticker = message(from, 1, "App:Sticker", R"({"sticker":"panda"})");
        sticker.set_status(kStoredAndCountedStatus);
        push(sticker);
        // The list hands its row change to the main queue before it calls the unread hook.
        ASSERT_TRUE(waitFor([&] { return list->unreadHooks.load() == hooks + 1; }));
        drain();
        const std::vector<std::string> expected =
            shown ? std::vector<std::string>{"7101", kPeer} : std::vector<std::string>{kPeer};
        EXPECT_EQ(rows(), expected);
        EXPECT_EQ(shownTitles(), rows());
    }
    EXPECT_EQ(list->loads.load(), 1);
}

// A public service the user follows: its messages bring a service row, which the kit leaves to
// the app to open.
TEST_F(ConversationListTest, AFollowedPublicServicesMessageBringsItsServiceRow) {
    clearDemo();
    ASSERT_NO_FATAL_FAILURE(kittest::followPublicService(8, "kqx-jobs"));
    auto list = show({1, 7, 8});
    ASSERT_TRUE(rows().empty());

    receive("kqx-jobs", 8, "新职位推荐");
    ASSERT_EQ(rows(), std::vector<std::string>{"kqx-jobs"});
    auto cellOf = [&] {
        list->conversationListTableView->layoutIfNeeded();
        return std::dynamic_pointer_cast<VXConversationCell>(
            list->conversationListTableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    };
    for (const char* after : {"the message", "a full load"}) {
        SCOPED_TRACE(after);
        ASSERT_EQ(list->conversationListDataSource.size(), 1u);
        EXPECT_EQ(list->conversationListDataSource[0]->conversationModelType,
                  VXConversationModelTypePublicService);
        auto cell = cellOf();
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->conversationTitle->text(), "珠宝招聘助手");
        list->refreshConversationTableViewIfNeeded();
        drain();
    }
    ASSERT_TRUE(driver_.selectRow(list->conversationListTableView, 0, 0));
    EXPECT_EQ(list->selected, std::vector<std::string>{"4:kqx-jobs"});
}

TEST_F(ConversationListTest, AHiddenListOnlyAsksForTheUnreadTotalAndCatchesUpWhenShown) {
    auto list = show({1, 3});
    ASSERT_EQ(rows(), (std::vector<std::string>{kPeer, kGroup}));
    auto nav = list->navigationController();
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    driver_.settle();
    ASSERT_FALSE(list->isConverstaionListAppear());
    receive("p1", 1, "你好");
    EXPECT_EQ(list->unreadHooks.load(), 1);
    EXPECT_EQ(rows(), (std::vector<std::string>{kPeer, kGroup}));

    nav->popViewControllerAnimated(false);
    driver_.settle();
    drain();
    EXPECT_EQ(rows(), (std::vector<std::string>{"p1", kPeer, kGroup}));
}

TEST_F(ConversationListTest, ReadReceiptsReloadTheListOnlyWhileReceiptsAreOn) {
    auto list = show({1, 3});
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        VXIM::sharedVXIM().setEnableReadReceipt(on);
        const int loads = list->loads.load();
        push(message(kPeer, 1, "VX:ReadNtf", R"({"lastMessageSendTime":1,"type":1})"));
        drain();
        EXPECT_EQ(list->loads.load(), loads + (on ? 1 : 0));
    }
    VXIM::sharedVXIM().setEnableReadReceipt(false);
}

// A list on screen before the sign-in's pull delivers its batch.
class ConversationListBatchTest : public ConversationListTest {
  protected:
    void SetUp() override {
        SignedInClientTest::SetUp();
        if (HasFatalFailure()) return;
        VXIM::sharedVXIM().initWithAppKey(kAppKey);
        PointEngineAtSandbox();
    }
};

TEST_F(ConversationListBatchTest, ADeliveryOfFiveCostsOneLoadAndOneUnreadCall) {
    std::vector<nlohmann::json> batch;
    for (int i = 1; i <= 5; ++i) {
        batch.push_back(
            {{"from", "7001"}, {"type", 1}, {"to", kUser}, {"content", {{"content", "第" + std::to_string(i) + "条"}}}});
    }
    seedPull(batch);
    auto list = show({1, 3});
    const int loads = list->loads.load();
    signIn();
    drain();
    // Every message of the delivery but the last only set the flag; the last reloaded.
    EXPECT_EQ(list->loads.load(), loads + 1);
    EXPECT_EQ(list->unreadHooks.load(), 1);
    EXPECT_FALSE(list->needRefreshAfterAllMessageReceived());
    ASSERT_FALSE(list->conversationListDataSource.empty());
    EXPECT_EQ(rows().front(), "7001");
}

TEST_F(ConversationListBatchTest, TheSameDeliveryToAHiddenListOnlyAsksForTheUnreadTotalOnce) {
    seedPull({{{"from", "7001"}, {"type", 1}, {"to", kUser}, {"content", {{"content", "一"}}}},
              {{"from", "7002"}, {"type", 1}, {"to", kUser}, {"content", {{"content", "二"}}}}});
    auto list = show({1, 3});
    list->navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
    driver_.settle();
    const int loads = list->loads.load();
    signIn();
    drain();
    EXPECT_EQ(list->loads.load(), loads);
    EXPECT_EQ(list->unreadHooks.load(), 1);
    EXPECT_FALSE(list->needRefreshAfterAllMessageReceived());
}

// --- A text of many lines

// The largest text the engine takes, made of short lines, from anyone: the list's row and the
// conversation lay out no more of it than a layout takes (one line for the row, the lines that
// fit the bubble for the conversation), and a copy of the message copies it whole.
TEST_F(ConversationListTest, TheLargestTextOfShortLinesReachesTheListAndItsConversationWithinTheBound) {
    clearDemo();
    auto list = show({1});
    // Short lines up to the largest packet the engine reads (the JSON writes a line break as two
    // bytes): within a few hundred bytes of it.
    const std::string line = "明天下午两点面试\n";
    std::string text = line;
    while ((text.size() / line.size() + 1) * (line.size() + 1) + 512 < Vexaro::kMaxRemainingLength)
        text += line;
    const auto packet = message("700123", 1, "VX:TxtMsg", nlohmann::json{{"content", text}}.dump());
    ASSERT_LE(packet.ByteSizeLong() + 64, Vexaro::kMaxRemainingLength);
    ASSERT_GT(packet.ByteSizeLong() + 1024, Vexaro::kMaxRemainingLength);
    const std::string_view shown = ui::laidOutPart(text);
    ASSERT_EQ(ui::lineCount(shown), ui::TextLayout::kMaxLines);

    auto laidOutSince = [](const ui::TextLayout::Queries& before) {
        const auto now = ui::TextLayout::queriesMade();
        return std::pair{now.paragraphsLaidOut - before.paragraphsLaidOut,
                         now.bytesLaidOut - before.bytesLaidOut};
    };
    const auto beforeRow = ui::TextLayout::queriesMade();
    const auto decodedBefore = VXMessageMapper::decodesMade();
    ASSERT_EQ(server_.pushToUser(kUser, "s_msg", "", 0, packet.SerializeAsString()), 1);
    // Decoding a body this large takes seconds in a sanitized build, tens of them on a loaded
    // machine: the wait allows for it.
    barrier(2 * facadetest::kLimit);
    drain();
    driver_.settle();
    ui::renderToImage(*window_, 1);
    ASSERT_EQ(rows(), std::vector<std::string>{"700123"});
    // The body was decoded once, on receipt: the kit's alert check and the list's row took the
    // message as it was decoded (what else was decoded meanwhile is tiny).
    const size_t body = packet.content().size();
    const uint64_t decodedBytes = VXMessageMapper::decodesMade().bytes - decodedBefore.bytes;
    EXPECT_GE(decodedBytes, body);
    EXPECT_LT(decodedBytes, body + 64 * 1024);
    const auto [rowParagraphs, rowBytes] = laidOutSince(beforeRow);
    // The row's one line: the text's first line, however many times it is measured and drawn.
    EXPECT_LE(rowParagraphs, 50u);
    EXPECT_LE(rowBytes, rowParagraphs * line.size());
    auto row = std::dynamic_pointer_cast<VXConversationCell>(
        list->conversationListTableView->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->messageContentLabel->text() == text) << "the label keeps the whole text";

    auto screen = std::make_shared<VXConversationViewController>();
    screen->setConversationType(VXConversationTypePrivate);
    screen->setTargetId("700123");
    const auto beforeOpen = ui::TextLayout::queriesMade();
    list->navigationController()->pushViewController(screen, false);
    driver_.settle();
    ui::renderToImage(*window_, 1);
    const auto [openParagraphs, openBytes] = laidOutSince(beforeOpen);
    ASSERT_EQ(screen->conversationDataRepository().size(), 1u);
    auto messages = screen->conversationMessageCollectionView();
    messages->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<VXTextMessageCell>(
        messages->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
    ASSERT_NE(cell, nullptr);
    // The bubble's label takes what a layout takes of the text.
    const auto& shownText = cell->textLabel()->attributedText();
    ASSERT_TRUE(shownText);
    EXPECT_TRUE(shownText->string() == shown);
    // Its measure and its draw each lay out the lines that fit the tallest bubble: together less
    // than one layout may take.
    EXPECT_LE(openParagraphs, ui::TextLayout::kMaxLines);
    EXPECT_LE(openBytes, ui::TextLayout::kMaxBytes);
    // The message's start shows at the top.
    const ui::Rect shownRect = cell->textLabel()->textRect();
    EXPECT_LE(shownRect.height(), cell->textLabel()->bounds().height());
    EXPECT_EQ(cell->textLabel()->characterIndexAtPoint({shownRect.x() + 2, shownRect.y() + 2}),
              std::optional<size_t>(0));

    ASSERT_TRUE(driver_.longPress(cell->bubbleBackgroundView(), 1.0));
    ASSERT_TRUE(driver_.tapMenuItem("复制"));
    const auto copied = ui::Pasteboard::generalPasteboard().string();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->size(), text.size());
    EXPECT_TRUE(*copied == text) << "the copy is the whole message";
}

// --- Message times

// A device whose clock runs ahead of the messaging service's, and whose store's idea of the
// service's time lags behind it (the offset was measured a while ago): a text sent from the
// conversation shows one time there and in the list, the service's when it took the text, the
// store's when it refused it, and the list's time is then that of the newest message.
TEST_F(ConversationListTest, ASentMessageShowsTheServicesTimeInItsConversationAndInTheList) {
    clearDemo();
    // 2033-05-18 11:33:20 in the app's zone (UTC+8) on the device, 11:31:20 at the service and
    // 11:29:20 for the store: all after every time the demo's messages carry, which the
    // service's times never go back past.
    base::Clock::setNow(2'000'000'000);
    messages_.setClock([] { return static_cast<int64_t>(base::Clock::now() * 1000) - 120'000; });
    Vexaro::MessageStore::Instance().SetTimeSource(
        [] { return static_cast<int64_t>(base::Clock::now() * 1000) - 240'000; });
    auto list = std::make_shared<VXConversationListViewController>(std::vector<int>{1}, std::vector<int>{});
    auto navigation = ui::NavigationController::withRootViewController(list);
    window_ = std::make_shared<ui::Window>();
    window_->setRootViewController(navigation);
    window_->makeKeyAndVisible();
    driver_.settle();
    drain();
    ASSERT_TRUE(list->conversationListDataSource.empty());
    auto timeInList = [&](const std::string& targetId) -> std::string {
        list->conversationListTableView->layoutIfNeeded();
        for (int row = 0; row < list->conversationListTableView->numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<VXConversationCell>(
                list->conversationListTableView->cellForRowAtIndexPath(ui::IndexPath{0, row}));
            if (cell && cell->model() && cell->model()->targetId == targetId)
                return cell->messageCreatedTimeLabel->text();
        }
        return "(no row)";
    };

    struct Case {
        const char* targetId;
        std::optional<uint16_t> refusal;
        unsigned outcome;
        const char* shown;
    };
    const Case cases[] = {{"700123", std::nullopt, VXSentStatusSent, "11:31"},
                          {"700124", 30003, VXSentStatusFailed, "11:29"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.targetId);
        messages_.setPublishRefusal(c.refusal);
        auto screen = std::make_shared<VXConversationViewController>();
        screen->setConversationType(VXConversationTypePrivate);
        screen->setTargetId(c.targetId);
        navigation->pushViewController(screen, false);
        driver_.settle();
        ASSERT_TRUE(driver_.tap(screen->chatSessionInputBarControl()->inputTextView()));
        driver_.typeText("请问面试地点在哪里？\n");
        const auto& rows = screen->conversationDataRepository();
        ASSERT_TRUE(waitFor([&] {
            // A refusal shows a moment after it came.
            base::Clock::advance(0.1);
            return rows.size() == 1 && rows[0]->sentStatus == c.outcome;
        }));
        driver_.settle();
        auto messages = screen->conversationMessageCollectionView();
        messages->layoutIfNeeded();
        auto sent = std::dynamic_pointer_cast<VXMessageBaseCell>(
            messages->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
        ASSERT_NE(sent, nullptr);
        ASSERT_TRUE(sent->isDisplayMessageTime());
        EXPECT_EQ(sent->messageTimeLabel()->text(), c.shown);

        // The list under it shows the same time for the same message.
        navigation->popViewControllerAnimated(false);
        driver_.settle();
        drain();
        EXPECT_EQ(timeInList(c.targetId), c.shown);
    }
    messages_.setPublishRefusal(std::nullopt);

    // Two minutes later the first one answers: the list's time is the answer's.
    base::Clock::advance(120);
    ASSERT_TRUE(messages_.sendPrivateAs("700123", kUser, "VX:TxtMsg", R"({"content":"罗湖区东门北路"})"));
    ASSERT_TRUE(waitFor([&] {
        for (const auto& row : list->conversationListDataSource) {
            auto answer = std::dynamic_pointer_cast<VXTextMessage>(row->lastestMessage);
            if (answer && answer->content == "罗湖区东门北路") return true;
        }
        return false;
    }));
    driver_.settle();
    EXPECT_EQ(timeInList("700123"), "11:33");
}

// --- Names the kit refreshed

TEST_F(ConversationListTest, RefreshedNamesReconfigureTheRowsShowingThemOncePerTurn) {
    auto list = show({1, 3});
    ASSERT_EQ(rows(), (std::vector<std::string>{kPeer, kGroup}));
    auto cellOf = [&](int row) {
        return std::dynamic_pointer_cast<VXConversationCell>(
            list->conversationListTableView->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
    };
    ASSERT_NE(cellOf(0), nullptr);
    const int configured = list->configured;

    // Three refreshes in one turn of the main queue: each visible row showing one is configured
    // once, with the cached name.
    auto& im = VXIM::sharedVXIM();
    im.refreshUserInfoCache(std::make_shared<VXUserInfo>(kPeer, "王经理", std::nullopt), kPeer);
    im.refreshUserInfoCache(std::make_shared<VXUserInfo>(kPeer, "王总监", std::nullopt), kPeer);
    im.refreshGroupInfoCache(std::make_shared<VXGroup>(VXGroup::initWithGroupId(kGroup, "金辉设计群", {})), kGroup);
    drain();
    drain();
    EXPECT_EQ(list->configured, configured + 2);
    EXPECT_EQ(cellOf(0)->conversationTitle->text(), "王总监");
    EXPECT_EQ(list->conversationListDataSource[0]->conversationTitle, "王总监");
    EXPECT_EQ(cellOf(1)->conversationTitle->text(), "金辉设计群");

    // Nobody the list shows: nothing is configured again.
    im.refreshUserInfoCache(std::make_shared<VXUserInfo>("9999", "路人", std::nullopt), "9999");
    drain();
    drain();
    EXPECT_EQ(list->configured, configured + 2);
}

// --- Connection indicators

// Whether the table heads the list with the red bar now.
bool barShown(RecordingList& list) {
    auto header = list.conversationListTableView->headerViewForSection(0);
    return header && header == list.networkIndicatorView;
}

// The kit relays a status the way the library reports it: at once, or -1 and 11 after their
// three-second re-check.
void reportStatus(int status) {
    VXIMClient::sharedVXIMClient().state().setLastStatus(status);
    VXIM::sharedVXIM().onConnectionStatusChanged(status);
    base::Clock::advance(3.0);
}

TEST_F(ConversationListTest, TheBarFollowsTheStatusAndEachChangeButConnectingReloads) {
    auto list = show({1, 3});
    ASSERT_FALSE(barShown(*list));
    struct Step {
        int status;
        bool bar;
        bool reload;
    };
    for (const Step& step : {Step{11, true, true}, Step{10, true, false}, Step{0, false, true}, Step{-1, true, true},
                             Step{10, true, false}, Step{1, true, true}, Step{5, false, true}, Step{10, false, false}}) {
        SCOPED_TRACE(step.status);
        const int configured = list->configured;
        reportStatus(step.status);
        drain();
        EXPECT_EQ(list->isDisplayNetworkIndicatorView, step.bar);
        EXPECT_EQ(barShown(*list), step.bar);
        EXPECT_EQ(list->configured > configured, step.reload);
        if (step.bar) {
            driver_.settle();
            EXPECT_EQ(list->conversationListTableView->rectForHeaderInSection(0).size.height, 40);
            EXPECT_NE(driver_.findByText(VXKitLocalizedString("ConnectionIsNotReachable")), nullptr);
            if (step.status == 1) driver_.snapshot("conversation-list-unreachable");
        }
    }
    // Switched off, the bar never shows.
    list->isShowNetworkIndicatorView = false;
    reportStatus(1);
    drain();
    EXPECT_TRUE(list->isDisplayNetworkIndicatorView);
    EXPECT_FALSE(barShown(*list));
    EXPECT_EQ(list->conversationListTableView->rectForHeaderInSection(0).size.height, 0);
}

// Without a connection, so that the library does not act on the network it is told of.
TEST(ConversationListOpening, AnUnreachableNetworkShowsTheBarFromTheStart) {
    struct Case {
        net::NetworkStatus network;
        int status;
        bool bar;
    };
    for (const Case& c : {Case{net::NetworkStatus::NotReachable, 10, true}, Case{net::NetworkStatus::NotReachable, 0, false},
                          Case{net::NetworkStatus::ReachableViaWiFi, 10, false}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.network)) + "/" + std::to_string(c.status));
        net::Reachability::shared().setStatusForTesting(c.network);
        // The status the list reads when it appears (connecting keeps what the network said).
        VXIMClient::sharedVXIMClient().state().setLastStatus(c.status);
        auto list = std::make_shared<RecordingList>(std::vector<int>{1, 3}, std::vector<int>{});
        list->view();
        list->viewWillAppear(false);
        EXPECT_EQ(list->isDisplayNetworkIndicatorView, c.bar);
        EXPECT_EQ(list->tableViewViewForHeaderInSection(*list->conversationListTableView, 0) != nullptr, c.bar);
    }
}

TEST_F(ConversationListTest, TheConnectingTitleStandsInTheTabBarControllersItemOnceAndGoesBack) {
    auto list = std::make_shared<RecordingList>(std::vector<int>{1, 3}, std::vector<int>{});
    list->showConnectingStatusOnNavigatorBar = true;
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({list}, false);
    auto title = std::make_shared<ui::Label>();
    tabs->navigationItem().titleView = title;
    window_ = std::make_shared<ui::Window>();
    window_->setRootViewController(ui::NavigationController::withRootViewController(tabs));
    window_->makeKeyAndVisible();
    list_ = list;
    driver_.settle();
    drain();
    EXPECT_EQ(tabs->navigationItem().titleView, title);

    for (int round = 0; round < 2; ++round) {
        reportStatus(10);
        drain();
        EXPECT_EQ(tabs->navigationItem().titleView, list->connectionStatusView());
    }
    EXPECT_EQ(list->navigationTitleView, title);
    // The list's own item is left alone.
    EXPECT_EQ(list->navigationItem().titleView, nullptr);
    // The navigation bar shows it in the title's place.
    driver_.settle();
    EXPECT_EQ(driver_.findAllByText(VXKitLocalizedString("Connecting..."), true).size(), 1u);

    reportStatus(0);
    drain();
    driver_.settle();
    EXPECT_EQ(tabs->navigationItem().titleView, title);
    EXPECT_TRUE(driver_.findAllByText(VXKitLocalizedString("Connecting..."), true).empty());
    EXPECT_GE(list->statusBarHooks, 4);

    // Not asked for, the title never changes.
    list->showConnectingStatusOnNavigatorBar = false;
    reportStatus(10);
    drain();
    EXPECT_EQ(tabs->navigationItem().titleView, title);
}

TEST(ConversationListBar, TheIconAndTheTextStandWhereTheFormatsPutThem) {
    auto bar = VXNetworkIndicatorView::initWithText(VXKitLocalizedString("ConnectionIsNotReachable"));
    bar->setFrame(ui::Rect::make(0, 0, 375, 40));
    bar->layoutIfNeeded();
    const auto image = bar->networkUnreachableImageView->image();
    ASSERT_NE(image, nullptr);
    const ui::Size icon = image->size();
    EXPECT_EQ(bar->networkUnreachableImageView->frame(), ui::Rect::make(26, 8, icon.width, icon.height));
    const auto label = bar->networkUnreachableDescriptionLabel->frame();
    EXPECT_DOUBLE_EQ(label.origin.x, 26 + icon.width + 10);
    EXPECT_DOUBLE_EQ(label.origin.y, 10);
    EXPECT_DOUBLE_EQ(label.origin.x + label.size.width, 375 - 5);
    EXPECT_GT(label.size.height, 0);
}

TEST(ConversationListConnectingView, CentresAsIfTheGapWereThreePoints) {
    VXConversationListViewController list;
    auto view = list.connectionStatusView();
    ASSERT_EQ(view->subviews().size(), 2u);
    const auto spinner = view->subviews()[0]->frame();
    const auto label = view->subviews()[1]->frame();
    EXPECT_EQ(view->frame(), ui::Rect::make(0, 0, 200, 44));
    EXPECT_DOUBLE_EQ(label.origin.x, spinner.origin.x + spinner.size.width + 14);
    EXPECT_DOUBLE_EQ(spinner.origin.x, (200 - (label.size.width + spinner.size.width + 3)) / 2);
    EXPECT_DOUBLE_EQ(spinner.origin.y, (44 - spinner.size.height) / 2);
    EXPECT_DOUBLE_EQ(label.origin.y, (44 - label.size.height) / 2);
}

// --- Lifetime

TEST(ConversationListLifetime, AListGoingWhileMessagesArriveIsNeverReachedAfterwards) {
    // Another thread delivers a burst of messages each round, as the library's receive thread
    // does, while the main thread lets the list go.
    std::mutex mutex;
    std::condition_variable asked;
    int round = 0;  // guarded by mutex
    bool stop = false;  // guarded by mutex
    std::atomic<int> delivered{0};
    std::thread receiver([&] {
        int served = 0;
        for (;;) {
            int now = 0;
            {
                std::unique_lock lock(mutex);
                asked.wait(lock, [&] { return stop || round != served; });
                if (stop) return;
                now = round;
            }
            for (int n = 0; n < 20; ++n) {
                auto message = VXMessage::initWithType(VXConversationTypePrivate, kPeer, VXMessageDirectionReceive,
                                                       1, text("又一条"));
                base::NotificationCenter::defaultCenter().post(kVXKitDispatchMessageNotification, message,
                                                               {{"left", n % 3}});
            }
            served = now;
            delivered = now;
        }
    });
    for (int r = 1; r <= 100; ++r) {
        auto list = std::make_shared<RecordingList>(std::vector<int>{1}, std::vector<int>{});
        list->view();
        list->viewWillAppear(false);
        {
            std::lock_guard lock(mutex);
            round = r;
        }
        asked.notify_one();
        list.reset();
        ASSERT_TRUE(waitFor([&] { return delivered.load() == r; }));
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    asked.notify_one();
    receiver.join();
    // What the handlers handed to the queues runs after every list went.
    auto done = std::make_shared<std::atomic<bool>>(false);
    VXIM::refreshConversationListQueue().async([done] { base::mainQueue().async([done] { *done = true; }); });
    ASSERT_TRUE(waitFor([&] { return done->load(); }));
}

}  // namespace
}  // namespace clienttest
