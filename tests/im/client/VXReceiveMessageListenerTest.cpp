/*
 * Runs the client's receive path end to end: a test pushes messages through the sandbox messaging
 * server to a signed-in client, then checks what reached the recording delegate received_, the
 * local store and the notification center. ReceiveTest adds a server route for discussion queries
 * that a test can turn into refusals. Typing and discussion changes are applied on queues of their
 * own, so a test has to flush the matching queue before it reads the result. Later tests swap in a
 * throwing delegate or a location receiver, or bypass the server and hand a local message straight
 * to the listener.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "im/client/VXDiscussion.h"
#include "im/client/VXEngineListenerBridge.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXIMClientState.h"
#include "im/client/VXInformationNotificationMessage.h"
#include "im/client/VXOperationAdapters.h"
#include "im/client/VXReadReceiptMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXTypingStatusMessage.h"
#include "im/client/VXTypingStatusService.h"
#include "im/client/VXWatchKitStatusDelegate.h"
#include "im/engine/DiscussionRecord.h"
#include "im/engine/EntryPointsGroups.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "tests/im/client/SignedInClient.h"

namespace clienttest {
namespace {

// A status content the library has no use of: it reaches the receive delegate, without a UID.
class PresenceStatusMessage : public VXStatusMessage {
    VX_MESSAGE_CONTENT_CLASS(PresenceStatusMessage)
  public:
    // A message pushed under this name decodes to this class only because SetUp registers it; the
    // unregistered KQ:NotRegistered arrives with null content instead.
    static std::string getObjectName() { return "KQ:Presence"; }
};

// The route's answer, the pushed notices and the store lookups share this id, so they all concern
// the same stored discussion.
constexpr const char* kDiscussion = "discussion-gold";

// The object names of the received messages the watch observer was told of.
class ReceivedWatch : public VXWatchKitStatusDelegate, public Notes {
  public:
    void notifyWatchKitReceivedMessage(const std::shared_ptr<VXMessage>& message) override {
        // A message without an object name is noted as an empty string, so it would still show up
        // as an extra entry in the comparison.
        add(message->objectName.value_or(""));
    }
};

// Every post of a notification, described as it arrives.
class Posts : public Notes {
  public:
    // The describe function turns each notification into text during the post, so a test can
    // compare the notes later without touching the objects the notification pointed to.
    Posts(const char* name, std::function<std::string(const base::Notification&)> describe) {
        base::NotificationCenter::defaultCenter().addObserver(
            this, name, [this, describe](const base::Notification& n) { add(describe(n)); });
    }
    // The observer's callback holds a raw this, so it has to be removed before the object is gone.
    ~Posts() { base::NotificationCenter::defaultCenter().removeObserver(this); }
};

class ReceiveTest : public SignedInClientTest {
  protected:
    // The route is installed in the constructor, ahead of SetUp, so it is in place before the
    // client signs in.
    ReceiveTest() {
        // The discussion's facts as the server keeps them; refused while the test says so.
        server_.routeQuery("dizInf", [this](const sandbox::MessagingServer::Session&, const sandbox::ImRequest&) {
            sandbox::MessagingServer::QueryReply reply;
            // Read anew for each query, so a test can switch between refusals and answers from one
            // push to the next.
            if (!answerDiscussion_.load()) {
                reply.status = 404;
                return reply;
            }
            vexaro::ChannelInfoOutput info;
            info.set_channelid(kDiscussion);
            info.set_channelname("金饰设计讨论");
            // The same 2 is given to LoadDiscussion and to the pushed notices; a different value
            // here would put the answer out of step with both.
            info.set_type(2);
            info.set_adminuserid(kPeer);
            // Five members, and their order counts: the tests compare the stored list element by
            // element, so without 1003 it must read kPeer, kUser, 69135588, 1004.
            for (const char* member : {kPeer, kUser, "69135588", "1003", "1004"}) info.add_firsttenuserids(member);
            reply.payload = info.SerializeAsString();
            return reply;
        });
    }
    // A failed ASSERT in a called function only returns from that function, so HasFatalFailure is
    // checked after each step to keep the rest from running on a half-made client.
    void SetUp() override {
        SignedInClientTest::SetUp();
        if (HasFatalFailure()) return;
        signIn();
        if (HasFatalFailure()) return;
        client().registerMessageType<PresenceStatusMessage>();
        // Drops whatever sign-in delivered, so each test counts deliveries from zero.
        received_->clear();
    }
    // Waits until the discussion notices handled so far have been applied and their refreshes
    // reached the server.
    void settleDiscussion(size_t refreshes) {
        // The empty block returns once the work queued before it has run. Only then is it useful
        // to wait for the query that work sends, and the barrier comes last.
        client().state().discussionQueue->sync([] {});
        // The argument is the total of dizInf requests so far, not the number of new ones: if the
        // log held 1 before a notice, its refresh is waited for with 2.
        ASSERT_TRUE(kqx::testing::waitFor([&] { return requests("dizInf").size() >= refreshes; }));
        barrier();
    }
    static std::vector<std::string> storedMembers() {
        Vexaro::DiscussionRecord record;
        // A discussion that is not in the store gives an empty list, which fails the size and
        // content checks instead of passing unnoticed.
        if (!Vexaro::LoadDiscussion(kDiscussion, 2, record)) return {};
        return VXDiscussion::memberIdListFromText(record.memberIds.ToString());
    }
    static std::string storedName() {
        Vexaro::DiscussionRecord record;
        if (!Vexaro::LoadDiscussion(kDiscussion, 2, record)) return "";
        return record.name.ToString();
    }
    void syncTyping() { VXTypingStatusService::sharedService().typingStatusQueue().sync([] {}); }

    // Atomic because the test flips it while the server's handler may be reading it.
    std::atomic<bool> answerDiscussion_{true};
};

TEST_F(ReceiveTest, TheLibraryTakesItsOwnMessagesAndHandsOnTheRest) {
    auto watch = std::make_shared<ReceivedWatch>();
    client().setWatchKitStatusDelegate(watch);
    VXTypingStatusService& typing = VXTypingStatusService::sharedService();

    const auto typingStatus = message(kPeer, 1, "VX:TypSts", R"({"typingContentType":"VX:TxtMsg"})");
    push(typingStatus);
    // The typing table changes on its own queue, so asking for the typists without this flush
    // could come too early.
    syncTyping();
    const auto typists = typing.getCurrentTypingStatus(VXConversationTypePrivate, kPeer);
    ASSERT_TRUE(typists.has_value());
    ASSERT_EQ(typists->size(), 1u);
    EXPECT_EQ(typists->front().userId, kPeer);
    EXPECT_EQ(received_->count(), 0u) << "a typing status is the library's";

    const auto text = message(kPeer, 1, "VX:TxtMsg", R"({"content":"面试改到三点"})");
    const auto receipt = message(kPeer, 1, "VX:ReadNtf", R"({"lastMessageSendTime":5,"type":2})");
    const auto presence = message(kPeer, 1, "KQ:Presence", R"({"online":true})");
    const auto unknown = message(kPeer, 1, "KQ:NotRegistered", R"({"x":1})");
    for (const auto& pushed : {text, receipt, presence, unknown}) push(pushed);
    // The stored text ended the peer's typing.
    syncTyping();
    EXPECT_FALSE(typing.getCurrentTypingStatus(VXConversationTypePrivate, kPeer).has_value());

    const auto delivered = received_->all();
    // The loop below indexes the four-entry expected table by delivery, so any other count has to
    // stop the test here.
    ASSERT_EQ(delivered.size(), 4u);
    struct Expected {
        std::string objectName;
        std::optional<std::string> uid;
        bool content;
        bool stored;
    };
    // In push order, since deliveries are matched to these entries by position alone.
    const Expected expected[] = {
        {"VX:TxtMsg", text.msgid(), true, true},
        {"VX:ReadNtf", receipt.msgid(), true, false},
        {"KQ:Presence", std::nullopt, true, false},
        // Unregistered and without store flags in its status: delivered, not stored.
        {"KQ:NotRegistered", unknown.msgid(), false, false},
    };
    for (size_t i = 0; i < delivered.size(); ++i) {
        const auto& message = delivered[i].message;
        SCOPED_TRACE(expected[i].objectName);
        EXPECT_EQ(message->objectName, expected[i].objectName);
        EXPECT_EQ(message->messageUId, expected[i].uid);
        EXPECT_EQ(message->content != nullptr, expected[i].content);
        // A positive id marks a message that has a row in the store; one delivered without being
        // stored does not get one.
        EXPECT_EQ(message->messageId > 0, expected[i].stored);
        EXPECT_EQ(message->targetId, kPeer);
        EXPECT_EQ(message->senderUserId, kPeer);
        EXPECT_EQ(message->messageDirection, VXMessageDirectionReceive);
        EXPECT_EQ(message->extra, "");
        EXPECT_EQ(delivered[i].left, 0);
        // The value registered along with the delegate comes back with each delivery.
        EXPECT_EQ(delivered[i].object, "kit");
    }
    EXPECT_EQ(std::dynamic_pointer_cast<VXTextMessage>(delivered[0].message->content)->content, "面试改到三点");
    EXPECT_NE(std::dynamic_pointer_cast<PresenceStatusMessage>(delivered[2].message->content), nullptr);
    // The watch observer hears of every message, the typing status included.
    EXPECT_EQ(watch->all(),
              (std::vector<std::string>{"VX:TypSts", "VX:TxtMsg", "VX:ReadNtf", "KQ:Presence", "KQ:NotRegistered"}));
    client().setWatchKitStatusDelegate(nullptr);
}

// A read receipt marks the user's messages read by the peer only when the peer sent it in
// their private conversation; the user's own receipt from another device and a group member's
// change nothing. Each still reaches the delegate.
TEST_F(ReceiveTest, OnlyThePeersReadReceiptMarksTheUsersMessagesRead) {
    // Each post becomes "<type> <target> <time>", so one string comparison covers all three
    // values.
    Posts posts(kVXLibDispatchReadReceiptNotification, [](const base::Notification& n) {
        return std::to_string(n.value<int>("cType")) + " " + n.value<std::string>("tId") + " " +
               std::to_string(n.value<int64_t>("messageTime"));
    });
    // The conversation's newest message must be the user's own and still in the sent state,
    // otherwise a change to read could not be observed.
    const auto latest = client().getLatestMessages(VXConversationTypePrivate, kPeer, 1);
    ASSERT_TRUE(latest.has_value());
    ASSERT_EQ(latest->size(), 1u);
    const auto own = latest->front();
    ASSERT_EQ(own->messageDirection, VXMessageDirectionSend);
    ASSERT_EQ(own->sentStatus, VXSentStatusSent);
    // The receipt carries exactly the message's sent time, so this also checks the boundary: a
    // message sent at that very time counts as read.
    const std::string receiptBody =
        R"({"lastMessageSendTime":)" + std::to_string(own->sentTime) + R"(,"type":1})";

    struct Case {
        const char* name;
        vexaro::DownStreamMessage receipt;
        unsigned ownStatusAfter;
        // The running total of posts after this case, not the number the case adds.
        size_t posts;
    };
    auto echoed = message(kPeer, 1, "VX:ReadNtf", receiptBody);
    // Although built with the peer's id, the receipt becomes the user's own through direction 1:
    // the last checks find kUser as sender and the send direction.
    echoed.set_direction(1);
    // The peer's receipt has to come last. The message stays read and the post stays counted, so
    // the two cases expecting no change would fail after it.
    const Case cases[] = {
        {"echoed from the user's other device", echoed, VXSentStatusSent, 0},
        {"from a group member", message(kPeer, 3, "VX:ReadNtf", receiptBody, kGroup), VXSentStatusSent, 0},
        {"from the peer", message(kPeer, 1, "VX:ReadNtf", receiptBody), VXSentStatusRead, 1},
    };
    size_t deliveries = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        push(c.receipt);
        EXPECT_EQ(received_->count(), ++deliveries);
        EXPECT_EQ(client().getMessage(own->messageId)->sentStatus, c.ownStatusAfter);
        EXPECT_EQ(posts.all().size(), c.posts);
    }
    EXPECT_EQ(posts.all(), (std::vector<std::string>{"1 561207 " + std::to_string(own->sentTime)}));
    const auto echo = received_->all().front().message;
    EXPECT_EQ(echo->senderUserId, kUser);
    EXPECT_EQ(echo->messageDirection, VXMessageDirectionSend);
}

TEST_F(ReceiveTest, DiscussionNoticesChangeTheStoredDiscussionAndRefreshIt) {
    Posts reloads(kVXNeedReloadDiscussionListNotification, [](const base::Notification& n) {
        // The notification carries an untyped pointer. The cast holds only for a notification
        // posted with a discussion, and a post without an object is noted as "none".
        const auto* discussion = static_cast<const VXDiscussion*>(n.object);
        return discussion ? discussion->discussionName.value_or("") + " " +
                                std::to_string(discussion->memberIdList.size())
                          : std::string("none");
    });
    // The discussion as the server has it, in the store.
    std::atomic<int> fetched{0};
    VXFetchDiscussionInfo(kDiscussion, [&](const std::shared_ptr<VXDiscussion>&) { fetched = 1; },
                          [&](int) { fetched = -1; });
    // Zero means no answer yet, 1 success and -1 an error, so a failed fetch ends the wait at once
    // and is caught by the next check.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return fetched.load() != 0; }));
    ASSERT_EQ(fetched.load(), 1);
    ASSERT_EQ(storedMembers().size(), 5u);
    // Counted after the fetch, whose own query is already in the log, so the later totals grow
    // only by the refreshes.
    const size_t before = requests("dizInf").size();

    // While the server refuses the refreshes, the store shows what the notices did.
    answerDiscussion_ = false;
    // A type 4 notice removes the member named in extension: 1003 goes and the other four keep
    // their order. A server answer would bring all five back and hide that.
    push(message("69135588", 2, "VX:DizNtf", R"({"type":4,"operator":"69135588","extension":"1003"})", kDiscussion));
    settleDiscussion(before + 1);
    EXPECT_EQ(storedMembers(), (std::vector<std::string>{kPeer, kUser, "69135588", "1004"}));
    // The user's own removal is in the store already: only the refresh goes out.
    push(message(kUser, 2, "VX:DizNtf", R"({"type":4,"operator":"238514","extension":"1004"})", kDiscussion));
    settleDiscussion(before + 2);
    // 1004 is still listed, which shows that a removal with the user as operator leaves the stored
    // members alone.
    EXPECT_EQ(storedMembers(), (std::vector<std::string>{kPeer, kUser, "69135588", "1004"}));
    // A type 3 notice renames the discussion to the text in extension.
    push(message(kPeer, 2, "VX:DizNtf", R"({"type":3,"operator":"561207","extension":"古法金讨论"})", kDiscussion));
    settleDiscussion(before + 3);
    EXPECT_EQ(storedName(), "古法金讨论");
    // Three refused refreshes have gone out by now, and none of them announced a reload.
    EXPECT_TRUE(reloads.all().empty());

    // A refresh that succeeds writes the server's state back and offers it to the app.
    answerDiscussion_ = true;
    push(message(kPeer, 2, "VX:DizNtf", R"({"type":3,"operator":"561207","extension":"新名字"})", kDiscussion));
    settleDiscussion(before + 4);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return !reloads.all().empty(); }));
    EXPECT_EQ(reloads.all(), (std::vector<std::string>{"金饰设计讨论 5"}));
    // Waited for separately from the post, so the test does not depend on which of the two comes
    // first. The server's name replaces the one from the notice.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return storedName() == "金饰设计讨论"; }));
    EXPECT_EQ(storedMembers().size(), 5u);
    // Every notice still reached the delegate.
    EXPECT_EQ(received_->count(), 4u);
}

class FailingOnceDelegate : public VXIMClientReceiveMessageDelegate {
  public:
    void onReceived(const std::shared_ptr<VXMessage>&, int, const std::any&) override {
        // The call is counted before the throw, so the failed delivery is included in calls.
        if (++calls == 1) throw std::runtime_error("the screen went away");
    }
    std::atomic<int> calls{0};
};

TEST_F(ReceiveTest, AFailingDelegateLosesNothingForTheMessagesAfter) {
    auto failing = std::make_shared<FailingOnceDelegate>();
    // Takes the place of received_, so this test's deliveries are counted only by the failing
    // delegate.
    client().setReceiveMessageDelegate(failing);
    const auto first = message(kPeer, 1, "VX:TxtMsg", R"({"content":"一"})");
    const auto second = message(kPeer, 1, "VX:TxtMsg", R"({"content":"二"})");
    push(first);
    push(second);
    EXPECT_EQ(failing->calls.load(), 2);
    // The first message is in the store even though its delivery threw, so a delegate's failure
    // does not cost the message its row.
    EXPECT_NE(client().getMessageByUId(first.msgid()), nullptr);
    EXPECT_NE(client().getMessageByUId(second.msgid()), nullptr);
    // Puts back the fixture's recorder with the same "kit" value the other tests expect to get
    // back.
    client().setReceiveMessageDelegate(received_, std::any(std::string("kit")));
}

class ConsumingLocationReceiver : public VXRealTimeLocationReceiveMessageDelegate {
  public:
    // Returning true claims the message and keeps it from the receive delegate; false lets it go
    // on.
    bool onReceived(const std::shared_ptr<VXMessage>& message) override {
        taken += message->objectName == "VX:RLStart" ? 1 : 0;
        return message->objectName == "VX:RLStart";
    }
    std::atomic<int> taken{0};
};

TEST_F(ReceiveTest, ALocationReceiverTakesWhatItClaims) {
    // The client's state holds the listener under a more general type. The cast is unchecked and
    // relies on the installed listener being a VXReceiveMessageListener.
    auto& listener = static_cast<VXReceiveMessageListener&>(*client().state().receiveListener);
    auto receiver = std::make_shared<ConsumingLocationReceiver>();
    listener.setLocationReceiver(receiver);
    push(message(kPeer, 1, "VX:RLStart", R"({"extra":""})"));
    push(message(kPeer, 1, "VX:TxtMsg", R"({"content":"到了"})"));
    listener.setLocationReceiver(nullptr);
    EXPECT_EQ(receiver->taken.load(), 1);
    const auto delivered = received_->all();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered.front().message->objectName, "VX:TxtMsg");
}

TEST_F(ReceiveTest, ALocalMessageIsDeliveredStoredOrAsMade) {
    const auto& listener = static_cast<const VXReceiveMessageListener&>(*client().state().receiveListener);
    // Builds a new message on each call, so the saved and the unsaved delivery cannot be the same
    // object.
    auto notice = [] {
        auto message = VXMessage::initWithType(VXConversationTypeCustomerService, "kf_service",
                                               VXMessageDirectionReceive, 0,
                                               VXInformationNotificationMessage::notificationWithMessage("客服已接入", std::nullopt));
        message->senderUserId = "kf_service";
        message->receivedStatus = VXReceivedStatusRead;
        return message;
    };
    const auto unsaved = notice();
    VXDeliverLocalMessage(listener, unsaved, false);
    VXDeliverLocalMessage(listener, notice(), true);

    const auto delivered = received_->all();
    ASSERT_EQ(delivered.size(), 2u);
    // Compares pointers: an unsaved message is delivered as the very object passed in, not as a
    // copy.
    EXPECT_EQ(delivered[0].message, unsaved);
    EXPECT_EQ(delivered[0].left, 0);
    EXPECT_EQ(delivered[0].object, "kit");
    const auto& saved = delivered[1].message;
    ASSERT_GT(saved->messageId, 0);
    const auto stored = client().getMessage(saved->messageId);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->targetId, "kf_service");
    EXPECT_EQ(stored->messageDirection, VXMessageDirectionReceive);
    EXPECT_EQ(stored->objectName, "VX:InfoNtf");
    // Two notices were delivered but the conversation counts one, so the unsaved one left no row.
    EXPECT_EQ(client().getMessageCount(VXConversationTypeCustomerService, "kf_service"), 1);
}

}  // namespace
}  // namespace clienttest
