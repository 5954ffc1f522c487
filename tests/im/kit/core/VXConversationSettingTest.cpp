/*
 * Drives the conversation settings screens through a real window, with simulated taps and long
 * presses, against a signed-in client and a sandbox server. One set of tests uses the base screen
 * with a member grid and records what the grid reports; the other uses VXSettingViewController,
 * whose switches and clear button act on the message store and the server. The fixture owns the
 * window and navigation controller and replaces them whenever a screen is shown. Work finishes at
 * different times, so tests settle the driver after a UI action and wait on a condition where a
 * server answer or the main queue is involved. The server's refusal to unblock notifications is
 * held back until a test releases it or the fixture is torn down.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "im/client/VXConversation.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXUserInfo.h"
#include "im/engine/MessageStore.h"
#include "im/kit/core/VXConversationSettingTableViewController.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/core/VXSettingViewController.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "sandbox/AccountService.h"
#include "tests/im/client/SignedInClient.h"
#include "tests/support/TestEnvironment.h"

namespace {

using clienttest::kPeer;
using clienttest::kUser;
using Messages = VXIMClient::VXMessageList;

// The base screen with a member grid, noting what the grid reports.
struct MembersScreen : VXConversationSettingTableViewController {
    // Members are noted by user id when tapped, but by their position in the grid when removed or
    // selected, so the expected values in the tests are of two kinds.
    void didTipHeaderClicked(const std::string& userId) override { tapped.push_back(userId); }
    void deleteTipButtonClicked(const ui::IndexPath& indexPath) override { removed.push_back(indexPath.row); }
    void settingTableViewHeader(VXConversationSettingTableViewHeader&, const ui::IndexPath& indexPath,
                                const std::vector<std::shared_ptr<VXUserInfo>>& all) override {
        selected.push_back(indexPath.row);
        // Just the size is kept, enough to show that the list handed over holds the members
        // without the add and delete items.
        selectedUsers = all.size();
    }
    std::vector<std::string> tapped;
    std::vector<int> removed;
    std::vector<int> selected;
    size_t selectedUsers = 0;
};

// The display name is derived from the id: "1001" becomes "成员1001", which the grid test expects
// back in the item's title.
std::vector<std::shared_ptr<VXUserInfo>> members(const std::vector<std::string>& ids) {
    std::vector<std::shared_ptr<VXUserInfo>> users;
    for (const auto& id : ids) users.push_back(std::make_shared<VXUserInfo>(id, "成员" + id, std::nullopt));
    return users;
}

class ConversationSettingTest : public clienttest::SignedInClientTest {
  protected:
    std::promise<void> refusalLeaves_;
    // Initialised from the promise above, so the two must stay declared in this order. A
    // shared_future can be copied into the server's handler and waited on there more than once.
    std::shared_future<void> refusalMayLeave_ = refusalLeaves_.get_future().share();
    bool refusalLeft_ = false;

    void InstallServices() override {
        accounts_.addDemoData();
        accounts_.install(server_);
        // Allowing notifications again is refused: a change the server turns down. The refusal
        // leaves once the test lets it, so that what shows before it is read without a race.
        server_.routeQuery("unblkPPush", [mayLeave = refusalMayLeave_](const sandbox::MessagingServer::Session&,
                                                                       const sandbox::ImRequest&) {
            // Blocks the thread running the handler until letTheRefusalLeave() fulfils the
            // promise. Once it is fulfilled, later requests pass straight through.
            mayLeave.wait();
            return sandbox::MessagingServer::QueryReply{sandbox::AccountService::kBadRequest, "", true, {}};
        });
    }
    void letTheRefusalLeave() {
        // Called by a test and again by TearDown. Setting a promise's value twice throws
        // std::future_error, hence the flag.
        if (refusalLeft_) return;
        refusalLeft_ = true;
        refusalLeaves_.set_value();
    }
    void SetUp() override {
        SignedInClientTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check signing in would go ahead on a half-built fixture.
        if (HasFatalFailure()) return;
        signIn();
    }
    void TearDown() override {
        // Comes first so that a handler still waiting for the promise, in a test that never
        // released it, is let go before the base class takes its part down. The screen is detached
        // and the driver settled before that as well.
        letTheRefusalLeave();
        if (window_) window_->setRootViewController(nullptr);
        window_.reset();
        driver_.settle();
        SignedInClientTest::TearDown();
    }

    // Puts the screen under a new navigation controller in a new window and hands the same pointer
    // back with its concrete type. The fixture's hold on the previous window and controller ends
    // here, so a test that shows several screens works on the latest one.
    template <class Screen>
    std::shared_ptr<Screen> show(std::shared_ptr<Screen> screen) {
        window_ = std::make_shared<ui::Window>();
        nav_ = ui::NavigationController::withRootViewController(screen);
        window_->setRootViewController(nav_);
        window_->makeKeyAndVisible();
        driver_.settle();
        return screen;
    }
    std::shared_ptr<VXSettingViewController> showSettings(VXConversationType type, const std::string& targetId) {
        auto screen = std::make_shared<VXSettingViewController>();
        // Type and target go in before show(), which already brings the screen up and settles it;
        // the switches are expected to reflect this conversation right afterwards.
        screen->conversationType = type;
        screen->targetId = targetId;
        return show(screen);
    }
    std::shared_ptr<VXConversationSettingTableViewHeaderItem> item(VXConversationSettingTableViewController& s,
                                                                   int row) {
        // Layout is brought up to date before asking for the cell. The result is null when there
        // is no cell at that place or it is of another class. Tests call this anew after each
        // change instead of keeping a cell, since a reload may put another one there.
        s.header->layoutIfNeeded();
        return std::dynamic_pointer_cast<VXConversationSettingTableViewHeaderItem>(
            s.header->cellForItemAtIndexPath(ui::IndexPath::forItem(row, 0)));
    }
    std::shared_ptr<MembersScreen> showMembers(const std::vector<std::string>& ids, bool deleting, bool inviting) {
        auto screen = std::make_shared<MembersScreen>();
        // The screen's setters disable, while the arguments here allow, hence the negation. Both
        // are set before the screen is shown, and the members are added once it is up, so the grid
        // and its header have to catch up with a change on a visible screen.
        screen->disableDeleteMemberEvent(!deleting);
        screen->disableInviteMemberEvent(!inviting);
        show(screen);
        screen->addUsers(members(ids));
        driver_.settle();
        return screen;
    }

    sandbox::AccountService accounts_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::NavigationController> nav_;
    ui::testing::Driver driver_;
};

// With three members the grid has 3 items when nothing is allowed and 4 when inviting is, the add
// item being at index 3. Allowing deletion gives 5 whether or not inviting is allowed: add at
// index 3, delete at index 4.
TEST_F(ConversationSettingTest, TheGridHoldsTheMembersAndTheItemsDeletingAndInvitingAllow) {
    struct Case {
        bool deleting, inviting;
        int items;
    };
    const auto add = VXKitUtility::imageNamed("add_members", "Vexaro.bundle");
    const auto del = VXKitUtility::imageNamed("delete_members", "Vexaro.bundle");
    // Both images must exist, or the comparisons further down would pass with two nulls.
    ASSERT_NE(add, nullptr);
    ASSERT_NE(del, nullptr);
    for (const Case& c : {Case{true, true, 5}, Case{true, false, 5}, Case{false, true, 4}, Case{false, false, 3}}) {
        SCOPED_TRACE(std::to_string(c.deleting) + "/" + std::to_string(c.inviting));
        auto screen = showMembers({"1001", "1002", "1003"}, c.deleting, c.inviting);
        ASSERT_EQ(screen->header->numberOfItemsInSection(0), c.items);
        for (int row = 0; row < 3; ++row) {
            auto member = item(*screen, row);
            ASSERT_NE(member, nullptr);
            // Row 0 gives "1001", row 1 "1002" and row 2 "1003", so members keep the order in
            // which they were added.
            EXPECT_EQ(member->titleLabel->text(), "成员100" + std::to_string(row + 1));
            EXPECT_EQ(member->userId, "100" + std::to_string(row + 1));
            EXPECT_TRUE(member->btnImg->isHidden());
        }
        // The extra items are looked up only where the case has them; otherwise item() would
        // return null and be dereferenced.
        if (c.items > 3) EXPECT_EQ(item(*screen, 3)->ivAva->image(), add);
        if (c.items > 4) EXPECT_EQ(item(*screen, 4)->ivAva->image(), del);
        // The header view fits the grid: two lines of items for five items on 375 points.
        EXPECT_EQ(screen->tableView()->tableHeaderView(), screen->headerView);
        EXPECT_GT(screen->headerView->frame().size.height, 0);
    }
}

// Two screens are used. The first allows inviting only, so a long press changes nothing and a tap
// reports the member. The second allows both and has four items: members at 0 and 1, add at 2,
// delete at 3.
TEST_F(ConversationSettingTest, DeleteModeComesWithALongPressWhenAllowedAndATapOnAMemberLeavesIt) {
    auto refused = showMembers({"1001", "1002"}, false, true);
    ASSERT_TRUE(driver_.longPress(item(*refused, 0), 0.5));
    driver_.settle();
    EXPECT_FALSE(refused->header->showDeleteTip);
    EXPECT_TRUE(item(*refused, 0)->btnImg->isHidden());
    // Outside delete mode a tap reports the member.
    ASSERT_TRUE(driver_.tap(item(*refused, 1)));
    driver_.settle();
    EXPECT_EQ(refused->tapped, std::vector<std::string>{"1002"});

    auto screen = showMembers({"1001", "1002"}, true, true);
    // Configured again and again, each item keeps one long press and one tap.
    screen->header->reloadData();
    screen->header->reloadData();
    driver_.settle();
    // If configuring an item added recognizers without regard to the ones already there, the count
    // would pass two after these reloads, and one press would be handled several times.
    EXPECT_EQ(item(*screen, 0)->gestureRecognizers().size(), 2u);
    ASSERT_TRUE(driver_.longPress(item(*screen, 3), 0.5));  // the delete item
    driver_.settle();
    EXPECT_TRUE(screen->header->showDeleteTip);
    EXPECT_FALSE(item(*screen, 0)->btnImg->isHidden());
    EXPECT_FALSE(item(*screen, 1)->btnImg->isHidden());
    EXPECT_TRUE(item(*screen, 2)->btnImg->isHidden());  // the add item
    // In delete mode this tap is used up by leaving the mode: the badges disappear and the member
    // is not reported, so the screen's tapped list stays empty.
    ASSERT_TRUE(driver_.tap(item(*screen, 1)));
    driver_.settle();
    EXPECT_FALSE(screen->header->showDeleteTip);
    EXPECT_TRUE(item(*screen, 0)->btnImg->isHidden());
    EXPECT_TRUE(screen->tapped.empty());
    // The add item reports its selection with all the members.
    ASSERT_TRUE(driver_.tap(item(*screen, 2)));
    driver_.settle();
    // The position in the grid is reported: the add item comes right after members 0 and 1.
    EXPECT_EQ(screen->selected, std::vector<int>{2});
    EXPECT_EQ(screen->selectedUsers, 2u);
}

// Signed in as kUser, who sits in the middle of the grid. Tapping one's own badge brings up an
// alert and leaves all three members in place, with nothing reported. Tapping the last member's
// badge removes that member at once.
TEST_F(ConversationSettingTest, RemovingAMemberKeepsDeleteModeAndRemovingOneselfIsRefused) {
    auto screen = showMembers({"1001", kUser, "1003"}, true, true);
    ASSERT_TRUE(driver_.longPress(item(*screen, 0), 0.5));
    driver_.settle();
    ASSERT_TRUE(screen->header->showDeleteTip);

    ASSERT_TRUE(driver_.tap(item(*screen, 1)->btnImg));
    driver_.settle();
    EXPECT_TRUE(driver_.pressAlertButton(VXKitLocalizedString("OK")));
    driver_.settle();
    EXPECT_EQ(VXKitLocalizedString("CanNotRemoveSelf"), "不能移除自己");
    EXPECT_EQ(screen->header->users().size(), 3u);
    EXPECT_TRUE(screen->removed.empty());

    ASSERT_TRUE(driver_.tap(item(*screen, 2)->btnImg));
    driver_.settle();
    ASSERT_EQ(screen->header->users().size(), 2u);
    EXPECT_EQ(*screen->header->users()[1]->userId(), kUser);
    // The index is the one the member had before removal. Afterwards two members plus the add and
    // delete items make the 4 items counted below, and delete mode stays on so that further
    // members can be removed.
    EXPECT_EQ(screen->removed, std::vector<int>{2});
    EXPECT_TRUE(screen->header->showDeleteTip);
    EXPECT_EQ(screen->header->numberOfItemsInSection(0), 4);
}

TEST_F(ConversationSettingTest, RowsAreBuiltOnceSoSwitchesReachTheRowsOnScreenOnTheMainQueue) {
    auto screen = showMembers({"1001"}, false, false);
    const auto first = screen->defaultCells();
    ASSERT_EQ(first.size(), 3u);
    // The same cell pointers must come back. If the rows were built again on every call,
    // cell_isTop and cell_newMessageNotify could refer to cells other than the ones the table
    // shows, and setting a switch would change nothing visible.
    EXPECT_EQ(screen->defaultCells(), first);
    auto table = screen->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)), screen->cell_isTop);
    EXPECT_EQ(screen->cell_isTop->label->text(), "置顶聊天");
    EXPECT_EQ(screen->cell_newMessageNotify->label->text(), "新消息通知");

    // Called on the main thread, so the row changes before the setter returns, with no wait
    // needed.
    screen->setSwitch_isTop(true);
    EXPECT_TRUE(screen->cell_isTop->swich->isOn());

    // From another thread: nothing changes until the main queue runs.
    std::thread([&] { screen->setSwitch_newMessageNotify(true); }).join();
    // The thread has been joined, so the setter has already returned; the value and the row are
    // still unchanged because the work was only queued. The wait below gives the main queue its
    // chance to run, after which both have changed.
    EXPECT_FALSE(screen->switch_newMessageNotify());
    EXPECT_FALSE(screen->cell_newMessageNotify->swich->isOn());
    ASSERT_TRUE(kqx::testing::waitFor([&] { return screen->cell_newMessageNotify->swich->isOn(); }));
    EXPECT_TRUE(screen->switch_newMessageNotify());
}

TEST_F(ConversationSettingTest, RowsAndMemberItemsKeepTheirPlacesAtEveryWidth) {
    auto screen = showMembers({"1001"}, true, true);
    auto clear = std::dynamic_pointer_cast<VXConversationSettingClearMessageCell>(screen->defaultCells().at(2));
    ASSERT_NE(clear, nullptr);
    const ui::Rect portrait = ui::Screen::main().bounds();
    // Width and height are swapped to stand for the turned device. Screen bounds and window frame
    // are set before the notification is posted, so that whoever handles it finds the new size.
    const ui::Rect landscape = ui::Rect::make(0, 0, portrait.size.height, portrait.size.width);
    for (const ui::Rect& bounds : {portrait, landscape}) {
        ui::Screen::main().setBounds(bounds);
        window_->setFrame(bounds);
        base::NotificationCenter::defaultCenter().post(ui::kDeviceOrientationDidChangeNotification);
        driver_.settle();
        SCOPED_TRACE(bounds.size.width);
        for (const auto& row : {screen->cell_isTop, screen->cell_newMessageNotify}) {
            const ui::Rect content = row->contentView()->bounds();
            // Makes sure the cell has been laid out at a real width; the label widths computed
            // below would be meaningless on an empty cell.
            ASSERT_GT(content.size.width, 200);
            // The switch 20 in from the right (35 x 33 asked, its own size kept), the title from
            // 16 up to it; both centred.
            EXPECT_EQ(row->swich->frame().origin,
                      (ui::Point{content.size.width - 55, (content.size.height - 33) / 2}));
            EXPECT_EQ(row->label->frame(),
                      ui::Rect::make(16, (content.size.height - 30) / 2, content.size.width - 71, 30));
        }
        const ui::Rect content = clear->contentView()->bounds();
        EXPECT_EQ(clear->touchBtn->frame(), ui::Rect::make(0, 0, content.size.width, 44));
        // Without a switch the title leaves 16 on the left and 20 on the right, hence width - 36;
        // the button under test above covers the full width at a height of 44.
        EXPECT_EQ(clear->nameLabel->frame(),
                  ui::Rect::make(16, (content.size.height - 30) / 2, content.size.width - 36, 30));
        // A member: the portrait across the top, the name 5 below, the badge at the top left.
        auto member = item(*screen, 0);
        ASSERT_NE(member, nullptr);
        member->layoutIfNeeded();
        EXPECT_EQ(member->ivAva->frame(), ui::Rect::make(0, 0, 56, 56));
        // The name starts at 56 + 5 = 61 and is 15 high, so an item is 76 high in total, the line
        // height that the header test adds up.
        EXPECT_EQ(member->titleLabel->frame(), ui::Rect::make(0, 61, 56, 15));
        EXPECT_EQ(member->btnImg->frame(), ui::Rect::make(0, 0, 20, 20));
    }
    // The main screen is shared by the whole process, so the upright size is put back for the
    // tests that follow.
    ui::Screen::main().setBounds(portrait);
}

TEST_F(ConversationSettingTest, TheHeaderFollowsTheDeviceTurningUntilTheScreenGoes) {
    // Eight items: two lines on the phone held upright, one when turned.
    auto screen = showMembers({"1001", "1002", "1003", "1004", "1005", "1006"}, true, true);
    const ui::Rect portrait = ui::Screen::main().bounds();
    const double upright = screen->headerView->frame().size.height;
    // Two lines of 76 with 5 between them and 10 above and below make 177. Turned, the six members
    // and two extra items fit on one line: 10 + 76 + 10 = 96.
    EXPECT_EQ(upright, 10 + 76 + 5 + 76 + 10);
    const ui::Rect landscape = ui::Rect::make(0, 0, portrait.size.height, portrait.size.width);
    ui::Screen::main().setBounds(landscape);
    window_->setFrame(landscape);
    base::NotificationCenter::defaultCenter().post(ui::kDeviceOrientationDidChangeNotification);
    driver_.settle();
    EXPECT_EQ(screen->headerView->frame().size.height, 10 + 76 + 10);
    EXPECT_EQ(screen->tableView()->tableHeaderView(), screen->headerView);
    ui::Screen::main().setBounds(portrait);
    window_->setFrame(portrait);
    base::NotificationCenter::defaultCenter().post(ui::kDeviceOrientationDidChangeNotification);
    driver_.settle();
    EXPECT_EQ(screen->headerView->frame().size.height, upright);

    // The window's root, nav_ and the local pointer are all let go. If the screen were still alive
    // after that, something else, such as its registration for the orientation notification, would
    // be holding it.
    std::weak_ptr<VXConversationSettingTableViewController> gone = screen;
    window_->setRootViewController(nullptr);
    nav_.reset();
    screen.reset();
    driver_.settle();
    EXPECT_TRUE(gone.expired());
    // Posted with the screen already destroyed: an observer left behind would now be called on a
    // dead object. There is nothing to compare; the test only has to get through it.
    base::NotificationCenter::defaultCenter().post(ui::kDeviceOrientationDidChangeNotification);
}

// The pinned state is expected as soon as the screen is shown, since it comes from the local
// store; the notification state needs a wait because it comes from the server. One target is
// pinned and the other is not, so a switch stuck at one value fails one of the cases.
TEST_F(ConversationSettingTest, TheSwitchesShowTheStoredTopStateAndTheNotificationStatus) {
    ASSERT_TRUE(client().setConversationToTop(VXConversationTypePrivate, kPeer, true));
    struct Case {
        std::string targetId;
        bool top;
    };
    for (const Case& c : {Case{kPeer, true}, Case{"69135588", false}}) {
        SCOPED_TRACE(c.targetId);
        auto screen = showSettings(VXConversationTypePrivate, c.targetId);
        EXPECT_EQ(screen->cell_isTop->swich->isOn(), c.top);
        // Notifications are on for both: the server answers 1.
        ASSERT_TRUE(kqx::testing::waitFor([&] { return screen->cell_newMessageNotify->swich->isOn(); }));
        EXPECT_EQ(screen->tableView()->tableHeaderView(), nullptr);
        EXPECT_EQ(screen->navigationItem().title, "设置");
    }
    auto screen = showSettings(VXConversationTypePrivate, kPeer);
    ASSERT_TRUE(driver_.tap(screen->cell_isTop->swich));
    driver_.settle();
    // Read back through the client, not from the switch, so it shows that the tap reached the
    // store.
    EXPECT_FALSE(client().getConversation(VXConversationTypePrivate, kPeer)->isTop);
}

TEST_F(ConversationSettingTest, ATopStateTheStoreRefusesSwitchesBack) {
    auto screen = showSettings(VXConversationTypePrivate, kPeer);
    auto swich = screen->cell_isTop->swich;
    ASSERT_FALSE(swich->isOn());
    // Closed after the screen has read its initial state and before the tap, so that the tap
    // itself is what fails. The tap turns the switch on, and the failed write has to turn it off
    // again, in the row as well as in switch_isTop().
    Vexaro::MessageStore::Instance().Close();
    ASSERT_TRUE(driver_.tap(swich));
    driver_.settle();
    EXPECT_FALSE(swich->isOn());
    EXPECT_FALSE(screen->switch_isTop());
}

TEST_F(ConversationSettingTest, TheNotificationSwitchBlocksWhenOffAndARefusedChangeSwitchesBack) {
    auto screen = showSettings(VXConversationTypePrivate, kPeer);
    auto swich = screen->cell_newMessageNotify->swich;
    // The switch turns on only with the server's first answer. Tapping earlier would turn it on
    // instead of off.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return swich->isOn(); }));

    // Off: isBlocked = true reaches the server, and its answer (0) keeps the switch off.
    ASSERT_TRUE(driver_.tap(swich));
    ASSERT_TRUE(kqx::testing::waitFor([&] { return accounts_.pushBlocked(kUser, false, kPeer); }));
    // That the server has recorded the block does not mean the client has handled the answer yet.
    // The barrier and the settling come in between, so the check sees the switch after the answer
    // and not just after the tap.
    barrier();
    driver_.settle();
    EXPECT_FALSE(swich->isOn());
    EXPECT_EQ(requests("blkPPush").size(), 1u);

    // On again: on until the server refuses; then the switch goes back off.
    ASSERT_TRUE(driver_.tap(swich));
    // The request has arrived but its reply is still held in the handler, so the switch can be
    // read in its optimistic "on" state without racing the refusal.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return !requests("unblkPPush").empty(); }));
    driver_.settle();
    EXPECT_TRUE(swich->isOn());
    letTheRefusalLeave();
    ASSERT_TRUE(kqx::testing::waitFor([&] { return !swich->isOn(); }));
    EXPECT_FALSE(screen->switch_newMessageNotify());
    // The refused request left the server's record as it was, so the switch and the server agree
    // again.
    EXPECT_TRUE(accounts_.pushBlocked(kUser, false, kPeer));
}

// Three passes: cancel with a completion set, confirm without one, confirm with one. Together they
// show that cancelling neither clears nor calls the completion, and that clearing works when no
// completion is set.
TEST_F(ConversationSettingTest, ClearingAsksFirstAndTellsTheCompletionWhenThereIsOne) {
    struct Case {
        bool completion;
        int button;  // 0 the destructive "OK", 1 cancel
        bool cleared;
    };
    for (const Case& c : {Case{true, 1, false}, Case{false, 0, true}, Case{true, 0, true}}) {
        SCOPED_TRACE(std::to_string(c.completion) + "/" + std::to_string(c.button));
        // A message goes in on every pass, so there is something to clear. The one from the
        // cancelled pass is still there in the second, where confirming must remove both.
        ASSERT_NE(client().insertMessage(VXConversationTypePrivate, kPeer, std::string(kPeer), 0,
                                         VXTextMessage::messageWithContent("清空前")),
                  nullptr);
        auto screen = showSettings(VXConversationTypePrivate, kPeer);
        std::vector<bool> told;
        if (c.completion) screen->clearHistoryCompletion = [&](bool cleared) { told.push_back(cleared); };
        // Index 2 is the clear row, after the top and notification rows; the cast checks that
        // before its button is tapped.
        auto row = std::dynamic_pointer_cast<VXConversationSettingClearMessageCell>(screen->defaultCells()[2]);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->nameLabel->text(), "清空聊天记录");
        ASSERT_TRUE(driver_.tap(row->touchBtn));
        driver_.settle();
        auto sheet = screen->clearMsgHistoryActionSheet();
        // Tapping the row must only bring up the sheet. The messages go when its button 0 is
        // pressed.
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->title(), "确定清空聊天记录吗？");
        EXPECT_EQ(sheet->buttonTitleAtIndex(0), "确定");
        ASSERT_TRUE(driver_.pressAlertButtonAtIndex(c.button));
        driver_.settle();
        EXPECT_EQ(client().getLatestMessages(VXConversationTypePrivate, kPeer, 10).value_or(Messages{}).empty(),
                  c.cleared);
        // The completion runs exactly once, with true, and only when it was set and the clearing
        // was confirmed.
        if (c.completion && c.button == 0) EXPECT_EQ(told, std::vector<bool>{true});
        else EXPECT_TRUE(told.empty());
    }
}

}  // namespace
