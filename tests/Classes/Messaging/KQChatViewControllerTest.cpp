// The chat tab against the demo backend on loopback: its title bar's segments, the request icon
// and counts with the badge's share, the way into the request lists, the sync and count on each
// appearance and the one-time address-book matching after a password login.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/models/KQUnreadMessagesCount.h"
#include "Classes/Messaging/AddContactsFriendsTableViewController.h"
#include "Classes/Messaging/ConversationListViewController.h"
#include "Classes/Messaging/KQChatViewController.h"
#include "Classes/Messaging/MessageNotificationViewController.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "Classes/Messaging/TabControlButton.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/testing/Driver.h"
#include "tests/support/AccountScreensFixture.h"

namespace kqx::testing {
namespace {

class ChatTabTest : public AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        // The tab's segments are made from scenes looked up by name, so these must be registered
        // before a tab is built.
        registerMessagingScenes();
    }

    // Each call signs in and builds a new tab, which lets the loops below start every case with a
    // fresh one.
    std::shared_ptr<KQChatViewController> showChatTab() {
        signInAsSeeker();
        return show(std::make_shared<KQChatViewController>());
    }

    // The count answer: one row of the three counts, or none of them (an empty row).
    void answerCounts(std::optional<std::string> friends, std::optional<std::string> joins,
                      std::optional<std::string> total) {
        // Captures by value, because the handler runs on later requests, after the arguments of
        // this call are gone.
        backend->handle("VexaroContacts", "GetVexaroMsgCount", [=](const sandbox::BackendRequest&) {
            nlohmann::json row = nlohmann::json::object();
            // A count that is not given leaves its key out of the row, which is different from
            // sending null or "0".
            if (friends) row["AddFriendCount"] = *friends;
            if (joins) row["JoinGroupCount"] = *joins;
            if (total) row["MsgCount"] = *total;
            return sandbox::envelope("1", "", nlohmann::json::array({row}));
        });
    }


    // The chat's share of the badge lives in a shared instance and not in the tab, so it outlasts
    // a single tab and is compared with its earlier value where nothing should change.
    static std::optional<std::string> chatCount() { return KQUnreadMessagesCount::shareInstance().chatCount(); }
};

TEST_F(ChatTabTest, EachSegmentShowsItsViewAloneUnderlinedAndOnlyChatRoomsOfferCreating) {
    auto tab = showChatTab();
    ASSERT_EQ(tab->tabBtns().size(), 4u);
    ASSERT_EQ(tab->tabViews().size(), 4u);
    EXPECT_EQ(tab->tabViews()[0], tab->conversationList()->view());
    EXPECT_FALSE(tab->tabViews()[0]->isHidden());
    EXPECT_TRUE(tab->createChatroomButton()->isHidden());
    // Starts at 1 because segment 0 is selected from the beginning, where a tap would switch
    // nothing. Ending with 0 covers the way back to it.
    for (int tag : {1, 2, 3, 0}) {
        SCOPED_TRACE(tag);
        ASSERT_TRUE(driver.tap(tab->tabBtns()[tag]));
        for (int i = 0; i < 4; ++i) {
            // For tag 2 this expects views 0, 1 and 3 hidden and view 2 shown, with underline and
            // selection on button 2 alone.
            EXPECT_EQ(tab->tabViews()[i]->isHidden(), i != tag) << i;
            EXPECT_EQ(tab->tabBtns()[i]->showUnderline(), i == tag) << i;
            EXPECT_EQ(tab->tabBtns()[i]->isSelected(), i == tag) << i;
        }
        EXPECT_EQ(tab->createChatroomButton()->isHidden(), tag != KQChatViewController::kChatroomSegment);
        // The line above reads the button's own flag. This one asks the driver whether the button
        // can be seen on the screen.
        EXPECT_EQ(driver.isVisible(*tab->createChatroomButton()), tag == KQChatViewController::kChatroomSegment);
    }
    // The segments' screens are the "KQChat" scenes under their names.
    EXPECT_EQ(tab->childViewControllers()[3]->className(), "FriendListViewController");
}

TEST_F(ChatTabTest, TappingTheSelectedSegmentOnlyEndsEditing) {
    auto tab = showChatTab();
    auto field = std::make_shared<ui::TextField>();
    field->setFrame(ui::Rect::make(20, 200, 200, 30));
    tab->tabViews()[0]->addSubview(field);
    ASSERT_TRUE(driver.tap(field));
    // The field must really have the focus first, or the loss of it after the tap would prove
    // nothing.
    ASSERT_TRUE(field->isFirstResponder());
    ASSERT_TRUE(driver.tap(tab->tabBtns()[0]));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_TRUE(tab->tabBtns()[0]->isSelected());
    EXPECT_TRUE(tab->tabBtns()[0]->showUnderline());
    EXPECT_FALSE(tab->tabViews()[0]->isHidden());
    EXPECT_TRUE(tab->tabViews()[1]->isHidden());
}

TEST_F(ChatTabTest, TheCountChoosesTheRequestIconAndFeedsTheBadge) {
    const struct {
        const char* total;
        const char* icon;
    } cases[] = {{"3", KQChatViewController::kNewRequestsIcon}, {"0", KQChatViewController::kRequestsIcon},
                 {"12", KQChatViewController::kNewRequestsIcon}};
    auto tab = showChatTab();
    // The tab's appearance asks for the counts itself. That answer has to be in before the cases
    // start, or it could arrive later and overwrite a case's total.
    ASSERT_TRUE(allAnswersLanded());
    // The "0" between two totals above zero makes the icon change in both directions, from new
    // requests to none and back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        answerCounts("0", "0", c.total);
        tab->checkNews();
        ASSERT_TRUE(waitFor([&] { return chatCount() == c.total; }));
        EXPECT_EQ(tab->requestsIconName(), c.icon);
        // The bar shows the new item, not the one it had when the tab came on top.
        EXPECT_TRUE(ui::testing::Driver::isVisible(*tab->navigationItem().leftBarButtonItem()->customView));
        EXPECT_EQ(tab->chatMsgCountModel()->MsgCount, c.total);
    }
}

// The count's status is read as an integer: 1 however it is written, the JSON number included;
// anything else changes nothing.
TEST_F(ChatTabTest, TheCountsStatusIsReadAsAnInteger) {
    auto tab = showChatTab();
    ASSERT_TRUE(allAnswersLanded());
    // The text forms "01" and " 1" still read as 1, while "11" reads as eleven and must not pass
    // for a 1 at its start. An empty string and null are not accepted either.
    const struct {
        nlohmann::json status;
        bool accepted;
    } cases[] = {{1, true},    {"1", true},   {"01", true}, {" 1", true}, {1.0, true},
                 {"0", false}, {"11", false}, {"", false},  {2, false},   {nullptr, false}};
    int total = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.dump());
        // Each case sends a total of its own, so an accepted answer cannot be confused with an
        // older one. The five accepted cases leave "5", and the sixth sends "6", which must not
        // appear.
        const std::string sent = std::to_string(++total);
        backend->handle(
            "VexaroContacts", "GetVexaroMsgCount", [sent, status = c.status](const sandbox::BackendRequest&) {
                auto answer = sandbox::envelope("1", "", nlohmann::json::array({{{"MsgCount", sent}}}));
                // Replaces the envelope's text status with the case's value in its own JSON type,
                // number and null included.
                answer["status"] = status;
                return answer;
            });
        const auto before = chatCount();
        const auto requests = requestCount("GetVexaroMsgCount");
        tab->checkNews();
        // Waits for the new request itself before asking whether the answers are in, so the check
        // afterwards covers this case's answer.
        ASSERT_TRUE(waitForRequest("GetVexaroMsgCount", requests + 1));
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(chatCount(), c.accepted ? std::optional<std::string>(sent) : before);
        // The count runs in the background, so even a status that is not accepted shows the user
        // no message.
        EXPECT_TRUE(driver.hudTexts().empty());
    }
}

TEST_F(ChatTabTest, AFailedOrRefusedCountChangesNothing) {
    auto tab = showChatTab();
    ASSERT_TRUE(allAnswersLanded());
    // Three different values, so a mix-up shows: the total "7" feeds the badge, and "2" stays in
    // the model as the join requests.
    answerCounts("1", "2", "7");
    tab->checkNews();
    ASSERT_TRUE(waitFor([&] { return chatCount() == "7"; }));
    // The first pass is refused by the server, the second gets no answer. Neither may clear the
    // counts, the icon or the model.
    for (int failure = 0; failure < 2; ++failure) {
        SCOPED_TRACE(failure);
        if (failure == 0)
            refuse("VexaroContacts", "GetVexaroMsgCount", "请稍后再试");
        else
            failToAnswer("VexaroContacts", "GetVexaroMsgCount");
        const auto before = requestCount("GetVexaroMsgCount");
        tab->checkNews();
        ASSERT_TRUE(waitForRequest("GetVexaroMsgCount", before + 1));
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(chatCount(), "7");
        EXPECT_EQ(tab->requestsIconName(), KQChatViewController::kNewRequestsIcon);
        EXPECT_EQ(tab->chatMsgCountModel()->JoinGroupCount, "2");
        EXPECT_TRUE(driver.hudTexts().empty());
    }
}

TEST_F(ChatTabTest, TheRequestListsOpenOnJoinRequestsOnlyWhenNoFriendRequestWaits) {
    // Friend requests take precedence: 2 and 5 open on friends, 0 and 1 on groups. With nothing
    // waiting, or with no counts received, the friends' list is the default.
    const struct {
        std::optional<std::string> friends;
        std::optional<std::string> joins;
        bool answered;
        bool groupsFirst;
    } cases[] = {{"2", "5", true, false}, {"0", "1", true, true}, {std::nullopt, std::nullopt, false, false},
                 {"0", "0", true, false}};
    for (const auto& c : cases) {
        // The backend's answer is chosen before the tab is shown, since the appearance already
        // sends the count request.
        SCOPED_TRACE(c.friends.value_or("none") + "/" + c.joins.value_or("none"));
        if (c.answered)
            answerCounts(c.friends, c.joins, "1");
        else
            failToAnswer("VexaroContacts", "GetVexaroMsgCount");
        auto tab = showChatTab();
        if (c.answered) {
            ASSERT_TRUE(waitFor([&] { return tab->chatMsgCountModel().has_value(); }));
        }
        ASSERT_TRUE(allAnswersLanded());
        ASSERT_TRUE(driver.tap(tab->navigationItem().leftBarButtonItem()->customView));
        auto requests = std::dynamic_pointer_cast<MessageNotificationViewController>(
            driver.navigationController()->topViewController());
        ASSERT_NE(requests, nullptr);
        EXPECT_EQ(requests->defaultSelectedGroupNoticeBtn, c.groupsFirst);
        // The flag is only the tab's wish. The index shows that the opened page followed it.
        EXPECT_EQ(requests->tabIndex(), c.groupsFirst ? MessageNotificationViewController::kGroupsTag
                                                      : MessageNotificationViewController::kFriendsTag);
        answerAsDemo();
        ASSERT_TRUE(allAnswersLanded());
    }
}

// Numbers every POST as it leaves, in a header of its own, while it lives: two requests sent
// one after the other may reach the server in either order, the numbers keep the sending order.
class SentOrder {
  public:
    SentOrder() {
        // The hook gets its own copy of the shared pointer and not this object, so a request still
        // in it after the destructor has run counts on a live counter.
        net::RequestManager::setPrePostHook([count = count_](net::RequestManager& manager) {
            // Counts up before writing, so the first POST carries 1 and 0 stays free to mean that
            // no number was found.
            manager.setValue(std::to_string(++*count), kHeader);
        });
    }
    // The hook is set for the whole RequestManager class, so it has to be removed here or it would
    // go on numbering the requests of later tests.
    ~SentOrder() { net::RequestManager::setPrePostHook(nullptr); }
    // A copy's destructor would remove the hook while the original is still in use.
    SentOrder(const SentOrder&) = delete;
    SentOrder& operator=(const SentOrder&) = delete;

    // The number of the last request of action the server received; 0 when none.
    static int of(const sandbox::BackendServer& server, const std::string& action) {
        // Only the last request of the action is looked at, so a number has to be read before the
        // same action is sent again.
        auto request = server.lastRequest(action);
        if (!request) return 0;
        // Header names do not depend on case, so the received name is lowered before it is
        // compared with the lower-case kHeader.
        for (const auto& [name, value] : request->rawHeaders)
            if (base::text::toLower(name) == kHeader) return base::text::intValue(value);
        return 0;
    }

  private:
    static constexpr const char* kHeader = "x-sent-order";
    // Shared with the hook, which a request on another thread may still be running.
    std::shared_ptr<std::atomic<int>> count_ = std::make_shared<std::atomic<int>>(0);
};

TEST_F(ChatTabTest, EveryAppearanceSyncsTheGroupsAndAsksTheCounts) {
    // Created before the tab, so that the requests of its first appearance are numbered too.
    SentOrder order;
    auto tab = showChatTab();
    ASSERT_TRUE(waitForRequest("SyncVexaroChatGroup", 1));
    ASSERT_TRUE(waitForRequest("GetVexaroMsgCount", 1));
    const int firstSync = SentOrder::of(*backend, "SyncVexaroChatGroup");
    const int firstCount = SentOrder::of(*backend, "GetVexaroMsgCount");
    EXPECT_GT(firstSync, 0);
    EXPECT_LT(firstSync, firstCount);

    // Covering the tab with an empty page and popping that page makes it appear a second time
    // without building a new one.
    push(std::make_shared<ui::ViewController>());
    driver.navigationController()->popViewControllerAnimated(false);
    driver.settle();
    ASSERT_TRUE(waitForRequest("SyncVexaroChatGroup", 2));
    ASSERT_TRUE(waitForRequest("GetVexaroMsgCount", 2));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount("SyncVexaroChatGroup"), 2u);
    EXPECT_EQ(requestCount("GetVexaroMsgCount"), 2u);
    const int secondSync = SentOrder::of(*backend, "SyncVexaroChatGroup");
    // Together the checks give first sync, first count, second sync, second count in rising order.
    // The numbers need not be consecutive, since other POSTs are counted as well.
    EXPECT_GT(secondSync, firstCount);
    EXPECT_LT(secondSync, SentOrder::of(*backend, "GetVexaroMsgCount"));
    // The demo seeker's own counts: two friend requests and a join request.
    EXPECT_EQ(chatCount(), "3");
}

TEST_F(ChatTabTest, APasswordLoginStartsTheHiddenMatchingOnceASecondAfterTheTabLoads) {
    for (bool newLogin : {true, false}) {
        SCOPED_TRACE(newLogin);
        // Set before the tab is built, because its load starts the timer. It also overwrites the
        // true value the first pass leaves behind.
        base::UserDefaults::standard().setBool(newLogin, "isNewLogin");
        auto tab = showChatTab();
        // Not yet: the timer waits a second from the load.
        EXPECT_EQ(tab->contactsMatching(), nullptr);
        // The flag is not used up at load: it keeps its value until the timer fires.
        EXPECT_EQ(base::UserDefaults::standard().boolForKey("isNewLogin"), newLogin);
        // Moves the test's clock forward, so the timer falls due without a real second of waiting.
        base::Clock::advance(1.0);
        driver.settle(0);
        if (!newLogin) {
            EXPECT_EQ(tab->contactsMatching(), nullptr);
            continue;
        }
        ASSERT_NE(tab->contactsMatching(), nullptr);
        EXPECT_EQ(tab->contactsMatching()->hiddenMatchingRuns(), 1);
        // Clearing the flag is what makes the matching a one-time step: a tab loaded after this
        // one would not start it again.
        EXPECT_FALSE(base::UserDefaults::standard().boolForKey("isNewLogin"));
        // Never again for this tab, nor because the flag came back.
        base::UserDefaults::standard().setBool(true, "isNewLogin");
        driver.settle(2);
        EXPECT_EQ(tab->contactsMatching()->hiddenMatchingRuns(), 1);
        // Still true, because this tab no longer reads or clears the flag once its timer has run.
        EXPECT_TRUE(base::UserDefaults::standard().boolForKey("isNewLogin"));
    }
}

}  // namespace
}  // namespace kqx::testing
