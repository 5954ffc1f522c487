/*
 * Exercises the receiving side of an open private conversation screen: what it lists, receipts and
 * counts, and how it reacts to a peer's receipt, typing and finished voices. Input comes in two
 * ways: payloads pushed through the sandbox server, which pass through the library and the kit to
 * the screen, or notifications posted directly when a test has to choose their details itself.
 * Results are read from the screen's rows and title, the client's unread counts, the voice player
 * and the publishes the server received. Delivery is asynchronous, so tests wait for an expected
 * result; where nothing should happen they run a barrier or settle first, then compare with counts
 * taken beforehand.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <thread>
#include <vector>

#include "im/client/VXEngineListenerBridge.h"
#include "im/client/VXMessage.h"
#include "im/client/VXMessageContent.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXVoiceMessage.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXVoicePlayer.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/device/PcmFiles.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Label.h"
#include "tests/im/kit/conversation/ConversationScreenFixture.h"

namespace {

using clienttest::kPeer;
using conversationtest::CellNotices;

// An app's own status content (flag 16), which the library hands on without storing it.
class TalkPresenceStatus : public VXStatusMessage {
    VX_MESSAGE_CONTENT_CLASS(TalkPresenceStatus)
  public:
    // A pushed payload has to carry exactly this name to be decoded as this class, once the class
    // is registered with the client.
    static std::string getObjectName() { return "KQ:Presence"; }
};

class ConversationReceivingTest : public conversationtest::ConversationScreenFixture {
  protected:
    // The kit hears what arrives and dispatches it to the screens.
    std::shared_ptr<VXIMClientReceiveMessageDelegate> receiveDelegate() override {
        return VXIM::sharedPointer();
    }

    // The read receipts the user sent to the peer.
    size_t receiptsSent() const {
        // Counts over everything the server has received so far, so callers take a value before
        // they act and compare the difference.
        size_t count = 0;
        for (const auto& received : server_.received()) {
            if (received.type != sandbox::im::kPublish || !received.request) continue;
            vexaro::UpStreamMessage published;
            // A publish may carry other content, such as an ordinary text, so the payload is
            // parsed and its class name decides whether it counts.
            if (published.ParseFromString(received.request->payload) &&
                published.classname() == "VX:ReadNtf") {
                ++count;
            }
        }
        return count;
    }
    // A received text of the peer pushed as the server does.
    void pushText(const std::string& text, const std::string& from = kPeer) {
        // The sender also decides the talk: with the default the text lands in the open
        // conversation, with another id such as "1003" in a different one.
        push(message(from, 1, "VX:TxtMsg", nlohmann::json{{"content", text}}.dump()));
    }
    // Looks at the last row alone, and is false for an empty list or a last row that is not a
    // text. Used as a wait condition, it needs a text that differs from the one already at the
    // end, or the wait ends before the new message arrives.
    static bool endsWithText(const VXConversationViewController& screen, const std::string& text) {
        const auto& rows = screen.conversationDataRepository();
        if (rows.empty()) return false;
        auto content = std::dynamic_pointer_cast<VXTextMessage>(rows.back()->content);
        return content && content->content.value_or("") == text;
    }
};

TEST_F(ConversationReceivingTest, AStoredMessageOfTheOpenTalkIsListedAndReadAndReceiptedOnlyWhenSwitchedOn) {
    struct Case {
        const char* name;
        bool receipts;
        size_t receiptsAfter;
    };
    auto screen = open(VXConversationTypePrivate, kPeer);
    // The screen has to count as showing before anything is pushed, since the test is about
    // messages read on arrival.
    ASSERT_TRUE(screen->isConversationAppear());
    int n = 0;
    for (const auto& c : {Case{"off", false, 0}, Case{"on", true, 1}}) {
        SCOPED_TRACE(c.name);
        VXIM::sharedVXIM().setEnableReadReceipt(c.receipts);
        const size_t before = receiptsSent();
        // The running number keeps the two rounds apart: the first pushes a text ending in 1, the
        // second one ending in 2, so the second wait cannot be met by the first round's row.
        const std::string text = "面试时间定在周三" + std::to_string(++n);
        pushText(text);
        ASSERT_TRUE(waitFor([&] { return endsWithText(*screen, text); }));
        EXPECT_EQ(client().getUnreadCount(VXConversationTypePrivate, kPeer), 0);
        if (c.receiptsAfter > 0) {
            EXPECT_TRUE(waitFor([&] { return receiptsSent() == before + c.receiptsAfter; }));
        } else {
            // An absent receipt gives nothing to wait for, so the barrier comes before the
            // unchanged count is checked.
            barrier();
            EXPECT_EQ(receiptsSent(), before);
        }
    }
}

TEST_F(ConversationReceivingTest, OnlyTheLastMessageOfADeliveryIsReceipted) {
    auto screen = open(VXConversationTypePrivate, kPeer);
    VXIM::sharedVXIM().setEnableReadReceipt(true);
    struct Case {
        int left;
        size_t receipts;
    };
    int n = 0;
    // The value under "left" is how many messages of the delivery are still to come. For a
    // delivery of three it runs 2, 1, 0, and a receipt is expected at 0 alone, so one delivery
    // costs one receipt instead of three.
    for (const auto& c : {Case{2, 0}, Case{1, 0}, Case{0, 1}}) {
        SCOPED_TRACE(c.left);
        const size_t before = receiptsSent();
        // As the kit hands on each message of a delivery of three.
        auto message =
            client().insertMessage(VXConversationTypePrivate, kPeer, std::string(kPeer), 0,
                                   VXTextMessage::messageWithContent("一批消息" + std::to_string(++n)));
        ASSERT_NE(message, nullptr);
        base::NotificationCenter::defaultCenter().post(kVXKitDispatchMessageNotification, message,
                                                       {{"left", c.left}});
        if (c.receipts > 0) {
            EXPECT_TRUE(waitFor([&] { return receiptsSent() == before + c.receipts; }));
        } else {
            driver_.settle(0);
            barrier();
            EXPECT_EQ(receiptsSent(), before);
        }
    }
}

// Scrolled up, with receipts and the new-message count on: a stored text of the talk is listed,
// receipted and counted; a command (flag 0) and a status (flag 16) of the talk reach the hook
// but are neither listed, receipted nor counted; another talk's text does not reach the screen.
TEST_F(ConversationReceivingTest, UnstoredContentsAndOtherTalksAreNotListed) {
    struct Case {
        const char* name;
        std::function<void()> push;
        const char* hookedObject;  // what reaches the hook, or null
        // One figure serves four checks: a listed text adds 1 to the rows, the receipts and the
        // new-message count, while the other cases add 0 to each of them.
        size_t more;               // rows, receipts and the count
    };
    const std::vector<Case> cases = {
        {"a text of the talk (flag 3)", [&] { pushText("会列出来"); }, "VX:TxtMsg", 1},
        {"a command (flag 0)",
         [&] { push(message(kPeer, 1, "VX:CmdMsg", R"({"name":"refresh","data":"x"})")); }, "VX:CmdMsg", 0},
        {"a status (flag 16)",
         [&] { push(message(kPeer, 1, "KQ:Presence", R"({"online":true})")); }, "KQ:Presence", 0},
        {"another talk's text", [&] { pushText("别的对话", "1003"); }, nullptr, 0},
    };
    // Thirty two-line messages make the list taller than the screen, so that the top offset set
    // below is really away from the bottom.
    for (int i = 0; i < 30; ++i) {
        ASSERT_NE(client().insertMessage(
                      VXConversationTypePrivate, kPeer, std::string(kPeer), 0,
                      VXTextMessage::messageWithContent("第" + std::to_string(i) + "条\n第二行")),
                  nullptr);
    }
    // Registered before its payload is pushed, so that the library can build the custom status
    // from the name it carries.
    client().registerMessageType<TalkPresenceStatus>();
    auto screen = open<conversationtest::HookNotingScreen>(VXConversationTypePrivate, kPeer);
    VXIM::sharedVXIM().setEnableReadReceipt(true);
    screen->setEnableNewComingMessageIcon(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Scrolled up afresh for each case, because the new-message count is expected to grow only
        // away from the bottom.
        screen->conversationMessageCollectionView()->setContentOffset({0, 0});
        ASSERT_FALSE(screen->isAtTheBottomOfTableView());
        const size_t rows = screen->conversationDataRepository().size();
        const size_t receipts = receiptsSent();
        const int count = screen->unreadNewMsgCount();
        // Emptied so that the first entry checked below belongs to this case and not to the one
        // before.
        screen->hooked.clear();
        c.push();
        // These two steps come before the checks because the last case expects no call of the hook
        // at all, which no wait could show.
        barrier();
        driver_.settle(0);
        if (c.hookedObject) {
            ASSERT_TRUE(waitFor([&] { return !screen->hooked.empty(); }));
            EXPECT_EQ(screen->hooked.front()->objectName.value_or(""), c.hookedObject);
            // For a case that adds nothing this wait is met at once; the exact comparisons below
            // are what catch a surplus receipt.
            ASSERT_TRUE(waitFor([&] { return receiptsSent() == receipts + c.more; }));
        }
        EXPECT_EQ(screen->hooked.size(), c.hookedObject ? 1u : 0u);
        EXPECT_EQ(screen->conversationDataRepository().size(), rows + c.more);
        EXPECT_EQ(receiptsSent(), receipts + c.more);
        EXPECT_EQ(screen->unreadNewMsgCount(), count + static_cast<int>(c.more));
    }
}

// Tests both sides of the limit. With 300 rows nothing is dropped and the new text makes 301. With
// 301 rows the first 200 go, 101 stay and the new text makes 102.
TEST_F(ConversationReceivingTest, AListOverThreeHundredRowsDropsItsOldestTwoHundredBeforeAppending) {
    for (const size_t filled : {size_t{300}, size_t{301}}) {
        SCOPED_TRACE(filled);
        auto screen = open(VXConversationTypePrivate, kPeer);
        // A reference to the screen's own rows, not a copy: the filling below changes the screen,
        // and the later checks see what the push did to it.
        auto& rows = screen->conversationDataRepository();
        while (rows.size() < filled) {
            auto model = std::make_shared<VXMessageModel>();
            // The id grows with the list's size, so the filler rows have distinct ids and the
            // surviving first row can be told from its neighbours.
            model->messageId = 1'000'000 + static_cast<int64_t>(rows.size());
            model->messageDirection = VXMessageDirectionReceive;
            model->content = VXTextMessage::messageWithContent("旧消息");
            rows.insert(rows.begin(), model);
        }
        // The rows were inserted without the list view knowing, so it has to count them again
        // before the push appends another.
        screen->conversationMessageCollectionView()->reloadData();
        // The id is noted before the push because dropping rows shifts the indexes: with 301 rows,
        // the row now at index 200 must be at index 0 afterwards.
        const int64_t keptFirst = rows[filled > 300 ? 200 : 0]->messageId;
        const std::string text = "第" + std::to_string(filled) + "条之后";
        pushText(text);
        ASSERT_TRUE(waitFor([&] { return endsWithText(*screen, text); }));
        EXPECT_EQ(rows.size(), filled > 300 ? filled - 200 + 1 : filled + 1);
        EXPECT_EQ(rows.front()->messageId, keptFirst);
        // The view's item count must follow both the removal and the append, or the list and its
        // data would disagree.
        EXPECT_EQ(screen->conversationMessageCollectionView()->numberOfItemsInSection(0),
                  static_cast<int>(rows.size()));
    }
}

// Starts at the bottom, where an arriving text leaves the count at 0, then moves to the top, where
// two arrivals raise it to 1 and 2. The second step also shows that the first arrival did not
// bring the list back to its end.
TEST_F(ConversationReceivingTest, ScrolledUpTheNewMessageCountGrowsAtTheEndItStays) {
    for (int i = 0; i < 30; ++i) {
        ASSERT_NE(client().insertMessage(
                      VXConversationTypePrivate, kPeer, std::string(kPeer), 0,
                      VXTextMessage::messageWithContent("第" + std::to_string(i) + "条\n第二行\n第三行")),
                  nullptr);
    }
    auto screen = open(VXConversationTypePrivate, kPeer);
    screen->setEnableNewComingMessageIcon(true);
    pushText("在底部");
    ASSERT_TRUE(waitFor([&] { return endsWithText(*screen, "在底部"); }));
    EXPECT_EQ(screen->unreadNewMsgCount(), 0);

    auto list = screen->conversationMessageCollectionView();
    list->setContentOffset({0, 0});
    ASSERT_FALSE(screen->isAtTheBottomOfTableView());
    pushText("往上翻时");
    ASSERT_TRUE(waitFor([&] { return endsWithText(*screen, "往上翻时"); }));
    EXPECT_EQ(screen->unreadNewMsgCount(), 1);
    pushText("又一条");
    ASSERT_TRUE(waitFor([&] { return endsWithText(*screen, "又一条"); }));
    EXPECT_EQ(screen->unreadNewMsgCount(), 2);
}

TEST_F(ConversationReceivingTest, APeersReceiptMarksOwnSentRowsUpToItsTimeRead) {
    auto screen = open(VXConversationTypePrivate, kPeer);
    screen->sendMessage(VXTextMessage::messageWithContent("已读了吗"), std::nullopt);
    std::shared_ptr<VXMessageModel> own;
    // The row is fetched again on each poll and accepted only once it is an own message marked as
    // sent, because the read mark below is expected on a sent row and is timed by its sentTime.
    ASSERT_TRUE(waitFor([&] {
        own = screen->conversationDataRepository().back();
        return own->messageDirection == VXMessageDirectionSend && own->sentStatus == VXSentStatusSent;
    }));
    CellNotices notices;
    struct Case {
        int64_t offset;
        unsigned status;
    };
    // The boundary is inclusive: for a sentTime of 5000, a receipt for 4999 leaves the row sent
    // and one for 5000 marks it read. The earlier time has to come first, since the second case
    // changes the row.
    for (const auto& c : {Case{-1, VXSentStatusSent}, Case{0, VXSentStatusRead}}) {
        SCOPED_TRACE(c.offset);
        base::NotificationCenter::defaultCenter().post(
            kVXLibDispatchReadReceiptNotification, nullptr,
            {{"cType", static_cast<int>(VXConversationTypePrivate)},
             {"tId", std::string(kPeer)},
             {"messageTime", own->sentTime + c.offset}});
        driver_.settle(0);
        EXPECT_EQ(own->sentStatus, c.status);
        // The notices gather over both rounds, so the total of 1 after the second also shows that
        // the first posted none for this row.
        EXPECT_EQ(notices.of(own->messageId, CONVERSATION_CELL_STATUS_SEND_HASREAD).size(),
                  c.status == VXSentStatusRead ? 1u : 0u);
    }
}

TEST_F(ConversationReceivingTest, ThePeerTypingShowsInTheTitleUntilSixSecondsPass) {
    // Switched on before the screen opens and the status is pushed, since the test depends on
    // typing being shown.
    VXIM::sharedVXIM().setEnableTypingStatus(true);
    auto screen = open(VXConversationTypePrivate, kPeer);
    EXPECT_EQ(screen->navigationTitle(), "金辉珠宝");
    push(message(kPeer, 1, "VX:TypSts", R"({"typingContentType":"VX:TxtMsg"})"));
    ASSERT_TRUE(waitFor([&] { return screen->title() == VXKitLocalizedString("typing"); }));
    EXPECT_TRUE(driver_.hasText(VXKitLocalizedString("typing")));
    // Moves the test clock just past the six seconds, so the title's return needs no real waiting.
    base::Clock::advance(6.1);
    ASSERT_TRUE(waitFor([&] { return screen->title() == "金辉珠宝"; }));
    EXPECT_TRUE(driver_.hasText("金辉珠宝"));
}

TEST_F(ConversationReceivingTest, TheBackButtonShowsTheUnreadTotalOfTheChosenKinds) {
    struct Case {
        int count;
        std::string title;
    };
    // The limits of the title: 0 drops the brackets, 999 is the largest number written out, and
    // 1000 turns into dots.
    const std::vector<Case> cases = {{0, "返回"}, {5, "返回(5)"}, {999, "返回(999)"}, {1000, "返回(...)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(VXConversationViewController::backTitleForUnreadCount(c.count), c.title);
    }
    auto screen = open(VXConversationTypePrivate, kPeer);
    screen->setDisplayConversationTypeArray(std::vector<int>{VXConversationTypePrivate});
    // The total may already be above zero, so the expected title is built from this value plus
    // one.
    const int before = client().getUnreadCount(std::vector<int>{VXConversationTypePrivate});
    // Sent by somebody other than the open talk's peer, because a text of the open talk is read on
    // arrival and would not raise the total.
    pushText("另一位同事", "1003");
    ASSERT_TRUE(waitFor(
        [&] { return client().getUnreadCount(std::vector<int>{VXConversationTypePrivate}) == before + 1; }));
    const std::string expected = VXConversationViewController::backTitleForUnreadCount(before + 1);
    ASSERT_TRUE(waitFor([&] { return driver_.hasText(expected); }));
    EXPECT_NE(screen->navigationItem().leftBarButtonItem(), nullptr);
}

// The receive thread reads the chosen kinds for every message of another talk while the main
// thread may set them; the read used to take no lock (a race the thread checker reports).
TEST_F(ConversationReceivingTest, TheChosenKindsMayChangeWhileMessagesOfOtherTalksArrive) {
    auto screen = open(VXConversationTypePrivate, kPeer);
    const std::vector<int> privateOnly{VXConversationTypePrivate};
    const std::vector<int> privateAndGroups{VXConversationTypePrivate, VXConversationTypeGroup};
    constexpr int kArriving = 20;
    // Both titles are worked out before anything is sent. The 20 messages are private ones, and
    // private talks belong to both choices of kinds, so each total rises by the same 20.
    const std::string privateTitle = VXConversationViewController::backTitleForUnreadCount(
        client().getUnreadCount(privateOnly) + kArriving);
    const std::string bothTitle = VXConversationViewController::backTitleForUnreadCount(
        client().getUnreadCount(privateAndGroups) + kArriving);
    // Prepared on the main thread, which leaves the sender thread nothing to do but push.
    std::vector<std::string> payloads;
    for (int i = 0; i < kArriving; ++i) {
        payloads.push_back(
            message("1003", 1, "VX:TxtMsg", nlohmann::json{{"content", "同事" + std::to_string(i)}}.dump())
                .SerializeAsString());
    }
    screen->setDisplayConversationTypeArray(privateOnly);
    // The messages come while the main thread changes the kinds, and it takes no lock the
    // receive thread takes before it reads them.
    std::thread sender([&] {
        for (const auto& payload : payloads) server_.pushToUser(kUser, "s_msg", "", 0, payload);
    });
    int round = 0;
    const bool shown = waitFor([&] {
        // The kinds flip on every poll: odd rounds choose private and groups, even rounds private
        // only. This keeps the writes going while the receive thread reads.
        screen->setDisplayConversationTypeArray(++round % 2 == 0 ? privateOnly : privateAndGroups);
        // Either title will do, since timing decides which kinds were set when the title was last
        // made.
        return driver_.hasText(privateTitle) || driver_.hasText(bothTitle);
    });
    // Joined before the assertion: a failing ASSERT returns from the test, and destroying a thread
    // that is still joinable ends the whole program.
    sender.join();
    ASSERT_TRUE(shown);
    // With the sender finished and the kinds fixed, an explicit update must lead to one definite
    // title.
    screen->setDisplayConversationTypeArray(privateOnly);
    screen->notifyUpdateUnreadMessageCount();
    ASSERT_TRUE(waitFor([&] { return driver_.hasText(privateTitle); }));
}

TEST_F(ConversationReceivingTest, AFinishedVoicePlaysTheNextUnheardReceivedOneBelowItSkippingOwnOnes) {
    // The class name is needed because the new variable hides the fixture's client() within its
    // own initializer.
    auto& client = VXIMClientFixture::client();
    // A second of a tone: something the player can play.
    std::vector<int16_t> tone(8000);
    // A sawtooth that repeats every 40 samples, rising from -8000 to 7600, which stays within
    // int16_t.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>((i % 40) * 400 - 8000);
    auto voice = [&] { return VXVoiceMessage::messageWithAudio(device::pcm::waveFile(tone, 8000), 1); };
    // The order of these three inserts is the order of the rows: the finished voice, then an own
    // one to be skipped, then the one expected to play.
    auto finished = client.insertMessage(VXConversationTypePrivate, kPeer, std::string(kPeer), 0, voice());
    auto own =
        client.insertMessage(VXConversationTypePrivate, kPeer, std::nullopt, VXSentStatusSent, voice());
    auto next = client.insertMessage(VXConversationTypePrivate, kPeer, std::string(kPeer), 0, voice());
    ASSERT_TRUE(finished && own && next);
    auto screen = open(VXConversationTypePrivate, kPeer);
    auto& player = VXVoicePlayer::defaultPlayer();
    auto finish = [&](int64_t messageId, unsigned type, const std::string& target) {
        // Stops whatever an earlier case started, so that isPlaying() afterwards tells only what
        // this notification set off.
        player.stopPlayVoice();
        base::NotificationCenter::defaultCenter().post(kVXPlayVoiceFinishNotification,
                                                       std::make_shared<int64_t>(messageId),
                                                       {{"conversationType", type}, {"targetId", target}});
        driver_.settle(0);
    };
    struct Case {
        const char* name;
        int64_t finishedId;
        unsigned type;
        std::string target;
        int64_t plays;  // -1: nothing plays
    };
    // The two cases that must be ignored come first, while the next voice is still unheard;
    // otherwise silence could simply mean that nothing was left to play. The last case finishes
    // the lowest voice, below which there is no other.
    const std::vector<Case> cases = {
        {"another talk", finished->messageId, VXConversationTypePrivate, "1003", -1},
        {"no message", 0, VXConversationTypePrivate, kPeer, -1},
        {"the next unheard received one", finished->messageId, VXConversationTypePrivate, kPeer,
         next->messageId},
        {"none left below", next->messageId, VXConversationTypePrivate, kPeer, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        finish(c.finishedId, c.type, c.target);
        if (c.plays < 0) {
            EXPECT_FALSE(player.isPlaying());
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return player.isPlaying(); }));
        EXPECT_EQ(player.messageId(), c.plays);
    }
    // Off: nothing plays on.
    screen->setEnableContinuousReadUnreadVoice(false);
    finish(finished->messageId, VXConversationTypePrivate, kPeer);
    EXPECT_FALSE(player.isPlaying());
    player.stopPlayVoice();
}

}  // namespace
