/*
 * Checks what the message-store and server entry points answer when something they need is absent,
 * and what they do when everything is in place. The refusals of the store calls are table-driven:
 * each row makes one call on a fresh set of outputs, and one helper compares the answer with the
 * row's expected value and checks that the outputs were left alone. The other tests work on a real
 * store or against the sandbox server. Which of client, open store and connection exists at that
 * moment decides what a call answers, so the order of the setup steps matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "im/engine/CClient.h"
#include "im/engine/CDataBuffer.h"
#include "im/engine/ConversationRecord.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/MessageRecord.h"
#include "im/engine/MessageStore.h"
#include "tests/im/engine/MessageCommandTestSupport.h"
#include "tests/im/engine/MessagingTestSupport.h"

namespace messagingtest {
namespace {

namespace im = sandbox::im;
using messagetest::Ack;
using messagetest::AckRecorder;
using messagetest::HistoryRecorder;

using MessageEntryPointsTest = MessagingTest;

constexpr const char* kText = "{\"content\":\"hi\"}";

// Outputs that the no-store path must leave exactly as they were.
struct Outputs {
    Vexaro::MessageRecord message;
    Vexaro::ConversationRecord conversation;
    Vexaro::CDataBuffer draft;
    std::unique_ptr<Vexaro::MessageRecord[]> messages;
    std::unique_ptr<Vexaro::ConversationRecord[]> conversations;
    int count = 9;
    // With a store open, a lookup that finds no row does set the status to 0 (see
    // StoreCallsReachTheStore); without a store the 42 has to survive.
    int32_t status = 42;

    // The start values are arbitrary but unlike an empty result, so a call that clears an output
    // before it gives up is caught as well as one that fills it.
    Outputs() {
        message.messageId = 77;
        conversation.unreadCount = 5;
        draft.SetString("kept");
    }
    void ExpectUntouched() const {
        EXPECT_EQ(message.messageId, 77);
        EXPECT_EQ(conversation.unreadCount, 5);
        EXPECT_EQ(draft.ToString(), "kept");
        // Both arrays start out null, so a refused call may not even allocate an empty one.
        EXPECT_EQ(messages, nullptr);
        EXPECT_EQ(conversations, nullptr);
        EXPECT_EQ(count, 9);
        EXPECT_EQ(status, 42);
    }
};

// One table row. Results are widened to int64_t so that entry points returning a flag, a count or
// an id can share one table and one comparison; false is compared as 0.
struct StoreCall {
    const char* name;
    std::function<int64_t(Outputs&)> call;
    // The answer expected when the call cannot do its work: -1 for a save and for three of the
    // counts, 0 for the other rows, GetUnreadCountByTypes among them.
    int64_t noStore;
};

// Every store entry point with valid arguments.
std::vector<StoreCall> CallsWithArguments() {
    // The lambdas run after this function has returned. Static storage lets them use the arrays
    // without a capture and keeps the arrays alive until then.
    static const int64_t ids[] = {1};
    static const int32_t types[] = {1};
    return {
        {"SaveMessage",
         [](Outputs&) {
             return Vexaro::SaveMessage("1002", 1, "VX:TxtMsg", "1001", kText, "", "", false, 0, 10);
         },
         -1},
        {"LoadHistoryMessages",
         [](Outputs& o) {
             return int64_t{Vexaro::LoadHistoryMessages("1002", 1, "", -1, 10, o.messages, o.count)};
         },
         0},
        {"DeleteMessages", [](Outputs&) { return int64_t{Vexaro::DeleteMessages(ids, 1)}; }, 0},
        {"GetMessage", [](Outputs& o) { return int64_t{Vexaro::GetMessage(1, o.message)}; }, 0},
        {"GetMessageByUId", [](Outputs& o) { return int64_t{Vexaro::GetMessageByUId("U", o.message)}; }, 0},
        {"GetMessageSendTime", [](Outputs&) { return Vexaro::GetMessageSendTime(1); }, 0},
        {"SetMessageExtra", [](Outputs&) { return int64_t{Vexaro::SetMessageExtra(1, "x")}; }, 0},
        {"SetMessageReceivedStatus", [](Outputs&) { return int64_t{Vexaro::SetMessageReceivedStatus(1, 1)}; },
         0},
        {"SetMessageSentStatus", [](Outputs&) { return int64_t{Vexaro::SetMessageSentStatus(1, 30)}; }, 0},
        {"SetMessageContent", [](Outputs&) { return int64_t{Vexaro::SetMessageContent(1, kText)}; }, 0},
        {"SetMessagesReadByPeer",
         [](Outputs&) { return int64_t{Vexaro::SetMessagesReadByPeer("1002", 1, 1)}; }, 0},
        {"GetConversationList",
         [](Outputs& o) { return int64_t{Vexaro::GetConversationList(types, 1, o.conversations, o.count)}; },
         0},
        {"GetConversation",
         [](Outputs& o) { return int64_t{Vexaro::GetConversation("1002", 1, o.conversation)}; }, 0},
        {"ConversationExists", [](Outputs&) { return int64_t{Vexaro::ConversationExists("1002", 1)}; }, 0},
        {"RemoveConversation", [](Outputs&) { return int64_t{Vexaro::RemoveConversation("1002", 1)}; }, 0},
        {"ClearConversations", [](Outputs&) { return int64_t{Vexaro::ClearConversations(types, 1)}; }, 0},
        {"ClearMessages", [](Outputs&) { return int64_t{Vexaro::ClearMessages("1002", 1)}; }, 0},
        {"ClearMessagesUnreadStatus",
         [](Outputs&) { return int64_t{Vexaro::ClearMessagesUnreadStatus("1002", 1)}; }, 0},
        {"SetConversationToTop",
         [](Outputs&) { return int64_t{Vexaro::SetConversationToTop("1002", 1, true)}; }, 0},
        {"GetTotalUnreadCount", [](Outputs&) { return int64_t{Vexaro::GetTotalUnreadCount()}; }, -1},
        {"GetUnreadCount", [](Outputs&) { return int64_t{Vexaro::GetUnreadCount("1002", 1)}; }, -1},
        {"GetMessageCount", [](Outputs&) { return int64_t{Vexaro::GetMessageCount("1002", 1)}; }, -1},
        {"GetUnreadCountByTypes", [](Outputs&) { return int64_t{Vexaro::GetUnreadCountByTypes(types, 1)}; },
         0},
        {"GetTextMessageDraft",
         [](Outputs& o) { return int64_t{Vexaro::GetTextMessageDraft("1002", 1, o.draft)}; }, 0},
        {"SaveTextMessageDraft",
         [](Outputs&) { return int64_t{Vexaro::SaveTextMessageDraft("1002", 1, "d")}; }, 0},
        {"UpdateConversationReadReceipt",
         [](Outputs&) { return int64_t{Vexaro::UpdateConversationReadReceipt("1002", 1, 1, "r")}; }, 0},
        {"LoadConversationNotificationStatus",
         [](Outputs& o) { return int64_t{Vexaro::LoadConversationNotificationStatus("1002", 1, o.status)}; },
         0},
    };
}

// Every required argument left out once.
std::vector<StoreCall> CallsMissingAnArgument() {
    // A valid list, so that in the rows passing it with a count of 0 the count alone has to cause
    // the refusal.
    static const int32_t types[] = {1};
    return {
        {"SaveMessage without target",
         [](Outputs&) {
             // Each of the three save rows leaves out one argument and keeps the others valid, so
             // a dropped check shows up under the name of its own row.
             return Vexaro::SaveMessage(nullptr, 1, "VX:TxtMsg", "1001", kText, "", "", false, 0, 10);
         },
         -1},
        {"SaveMessage without object name",
         [](Outputs&) {
             return Vexaro::SaveMessage("1002", 1, nullptr, "1001", kText, "", "", false, 0, 10);
         },
         -1},
        {"SaveMessage without sender",
         [](Outputs&) {
             return Vexaro::SaveMessage("1002", 1, "VX:TxtMsg", nullptr, kText, "", "", false, 0, 10);
         },
         -1},
        {"LoadHistoryMessages",
         [](Outputs& o) {
             return int64_t{Vexaro::LoadHistoryMessages(nullptr, 1, "", -1, 10, o.messages, o.count)};
         },
         0},
        {"DeleteMessages without ids", [](Outputs&) { return int64_t{Vexaro::DeleteMessages(nullptr, 1)}; },
         0},
        {"DeleteMessages with count 0",
         [](Outputs&) {
             const int64_t id = 1;
             // A valid pointer with count 0 must be refused just like the opposite pair in the row
             // above, a null pointer with count 1.
             return int64_t{Vexaro::DeleteMessages(&id, 0)};
         },
         0},
        {"GetMessageByUId", [](Outputs& o) { return int64_t{Vexaro::GetMessageByUId(nullptr, o.message)}; },
         0},
        {"SetMessageExtra with id 0", [](Outputs&) { return int64_t{Vexaro::SetMessageExtra(0, "x")}; }, 0},
        {"SetMessageReceivedStatus with id -1",
         [](Outputs&) { return int64_t{Vexaro::SetMessageReceivedStatus(-1, 1)}; }, 0},
        {"SetMessageSentStatus with id 0",
         [](Outputs&) { return int64_t{Vexaro::SetMessageSentStatus(0, 30)}; }, 0},
        {"SetMessageContent with id 0", [](Outputs&) { return int64_t{Vexaro::SetMessageContent(0, kText)}; },
         0},
        {"SetMessagesReadByPeer",
         [](Outputs&) { return int64_t{Vexaro::SetMessagesReadByPeer(nullptr, 1, 1)}; }, 0},
        {"GetConversationList without types",
         [](Outputs& o) {
             return int64_t{Vexaro::GetConversationList(nullptr, 1, o.conversations, o.count)};
         },
         0},
        {"GetConversationList with count 0",
         [](Outputs& o) { return int64_t{Vexaro::GetConversationList(types, 0, o.conversations, o.count)}; },
         0},
        {"GetConversation",
         [](Outputs& o) { return int64_t{Vexaro::GetConversation(nullptr, 1, o.conversation)}; }, 0},
        {"ConversationExists", [](Outputs&) { return int64_t{Vexaro::ConversationExists(nullptr, 1)}; }, 0},
        {"RemoveConversation", [](Outputs&) { return int64_t{Vexaro::RemoveConversation(nullptr, 1)}; }, 0},
        {"ClearConversations with count 0",
         [](Outputs&) { return int64_t{Vexaro::ClearConversations(types, 0)}; }, 0},
        {"ClearConversations without types",
         [](Outputs&) { return int64_t{Vexaro::ClearConversations(nullptr, 2)}; }, 0},
        {"ClearMessages", [](Outputs&) { return int64_t{Vexaro::ClearMessages(nullptr, 1)}; }, 0},
        {"ClearMessagesUnreadStatus",
         [](Outputs&) { return int64_t{Vexaro::ClearMessagesUnreadStatus(nullptr, 1)}; }, 0},
        {"SetConversationToTop",
         [](Outputs&) { return int64_t{Vexaro::SetConversationToTop(nullptr, 1, true)}; }, 0},
        {"GetUnreadCount", [](Outputs&) { return int64_t{Vexaro::GetUnreadCount(nullptr, 1)}; }, -1},
        {"GetMessageCount", [](Outputs&) { return int64_t{Vexaro::GetMessageCount(nullptr, 1)}; }, -1},
        {"GetUnreadCountByTypes with count 0",
         [](Outputs&) { return int64_t{Vexaro::GetUnreadCountByTypes(types, 0)}; }, 0},
        {"GetUnreadCountByTypes without types",
         [](Outputs&) { return int64_t{Vexaro::GetUnreadCountByTypes(nullptr, 1)}; }, 0},
        {"GetTextMessageDraft",
         [](Outputs& o) { return int64_t{Vexaro::GetTextMessageDraft(nullptr, 1, o.draft)}; }, 0},
        {"SaveTextMessageDraft",
         [](Outputs&) { return int64_t{Vexaro::SaveTextMessageDraft(nullptr, 1, "d")}; }, 0},
        {"UpdateConversationReadReceipt",
         [](Outputs&) { return int64_t{Vexaro::UpdateConversationReadReceipt(nullptr, 1, 1, "r")}; }, 0},
        {"LoadConversationNotificationStatus",
         [](Outputs& o) { return int64_t{Vexaro::LoadConversationNotificationStatus(nullptr, 1, o.status)}; },
         0},
    };
}

void ExpectNoStoreValues(const std::vector<StoreCall>& calls) {
    for (const StoreCall& c : calls) {
        // The expectations below are the same source lines for every row, so the trace is what
        // tells which entry point failed.
        SCOPED_TRACE(c.name);
        // Fresh outputs for each row, so that a value written by one call is not blamed on the
        // rows after it.
        Outputs outputs;
        EXPECT_EQ(c.call(outputs), c.noStore);
        outputs.ExpectUntouched();
    }
}

// The table runs twice because a call can stop at two depths: first there is no client at all,
// then there is a client but no user store has been opened. The caller must see the same answers
// both times.
TEST_F(MessageEntryPointsTest, StoreCallsAnswerTheirNoStoreValuesWithoutAStore) {
    ExpectNoStoreValues(CallsWithArguments());  // no client either
    InitEngine();
    ExpectNoStoreValues(CallsWithArguments());
}

TEST_F(MessageEntryPointsTest, StoreCallsAnswerTheirNoStoreValuesWithoutAnArgument) {
    InitEngine();
    // With the store open, its absence can no longer explain the refusals, which leaves the
    // argument checks.
    ASSERT_EQ(Vexaro::CClient::Global()->OpenUserStore("1001"), 1);
    ExpectNoStoreValues(CallsMissingAnArgument());
    // 0 rather than -1 shows that the store really was open. It also shows that the refused saves
    // left no row: two of the three were addressed to 1002.
    EXPECT_EQ(Vexaro::GetMessageCount("1002", 1), 0);
}

TEST_F(MessageEntryPointsTest, SaveMessageNeedsAClient) {
    // Opens the store directly instead of through a client, so the save below has a store and
    // valid arguments and lacks only the client.
    ASSERT_TRUE(Vexaro::MessageStore::Instance().Open(DocumentsDirectory() + "/", "1001"));
    EXPECT_EQ(Vexaro::SaveMessage("1002", 1, "VX:TxtMsg", "1001", kText, "", "", false, 0, 10), -1);
    // Counting needs only the store, hence 0 and not -1; the refused save wrote nothing.
    EXPECT_EQ(Vexaro::GetMessageCount("1002", 1), 0);
}

TEST_F(MessageEntryPointsTest, SaveMessageStoresSendingOnlyWhileConnected) {
    InitEngine();
    ASSERT_EQ(Vexaro::CClient::Global()->OpenUserStore("1001"), 1);
    Vexaro::MessageRecord record;
    // Another peer, so that the store's duplicate rule (same time, sender and conversation)
    // cannot meet the later message once the clock offset moves its time.
    const int64_t offline = Vexaro::SaveMessage("1004", 1, "VX:TxtMsg", "1001", kText, "", "", false, 0, 10);
    ASSERT_TRUE(Vexaro::GetMessage(offline, record));
    // The save passed 10, but without a connection the message is stored as 20. The save made
    // after the connect passes 10 as well and keeps it.
    EXPECT_EQ(record.sentStatus, 20);
    // False before the connect; the same call for 1002 answers true once the user is connected.
    EXPECT_FALSE(Vexaro::UpdateConversationReadReceipt("1004", 1, 1, "r"));

    ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
    const int64_t online =
        Vexaro::SaveMessage("1002", 1, "VX:TxtMsg", "1001", "{\"content\":\"2\"}", "", "", false, 0, 10);
    ASSERT_TRUE(Vexaro::GetMessage(online, record));
    EXPECT_EQ(record.sentStatus, 10);
    // An outgoing message is stored as read although 0 was passed; the incoming one below passes
    // the same 0 and keeps it.
    EXPECT_EQ(record.readStatus, 1);
    EXPECT_TRUE(Vexaro::UpdateConversationReadReceipt("1002", 1, 1, "r"));

    // A saved incoming message keeps its read status but never counts as unread.
    const int64_t received =
        Vexaro::SaveMessage("1002", 1, "VX:TxtMsg", "1002", "{\"content\":\"3\"}", "", "", true, 0, 30);
    ASSERT_TRUE(Vexaro::GetMessage(received, record));
    EXPECT_EQ(record.direction, 1);
    EXPECT_EQ(record.readStatus, 0);
    EXPECT_EQ(Vexaro::GetUnreadCount("1002", 1), 0);
    // These are the online and the received message; the offline one belongs to 1004. Their
    // senders differ, so the duplicate rule described above keeps both even if their times are
    // equal.
    EXPECT_EQ(Vexaro::GetMessageCount("1002", 1), 2);
}

// Takes one conversation from its first message to its removal without ever connecting. Most steps
// build on the state left by earlier ones, so moving or dropping a step can change the numbers
// expected further down.
TEST_F(MessageEntryPointsTest, StoreCallsReachTheStore) {
    InitEngine();
    ASSERT_EQ(Vexaro::CClient::Global()->OpenUserStore("1001"), 1);
    const int64_t first =
        Vexaro::SaveMessage("1002", 1, "VX:TxtMsg", "1002", "{\"a\":1}", "", "", true, 0, 30);
    // The sender differs from that of the first message, so the two are not duplicates even when
    // saved at the same time.
    const int64_t second =
        Vexaro::SaveMessage("1002", 1, "VX:ImgMsg", "1001", "{\"b\":2}", "", "", false, 0, 10);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);

    std::unique_ptr<Vexaro::MessageRecord[]> messages;
    int count = 0;
    ASSERT_TRUE(Vexaro::LoadHistoryMessages("1002", 1, nullptr, -1, 10, messages, count));
    EXPECT_EQ(count, 2);
    // The null object name above sets no filter and finds both messages; this name leaves only the
    // second. The call reuses the array and the count, which goes from 2 to 1.
    ASSERT_TRUE(Vexaro::LoadHistoryMessages("1002", 1, "VX:ImgMsg", -1, 10, messages, count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(messages[0].messageId, second);
    EXPECT_EQ(Vexaro::GetMessageSendTime(second), messages[0].sentTime);

    ASSERT_TRUE(Vexaro::SetMessageExtra(first, "extra"));
    ASSERT_TRUE(Vexaro::SetMessageContent(first, "{\"a\":3}"));
    // Saving an incoming message does not make it count as unread. Setting its received status to
    // 0 does, and the three counts of 1 below depend on it.
    ASSERT_TRUE(Vexaro::SetMessageReceivedStatus(first, 0));
    Vexaro::MessageRecord record;
    ASSERT_TRUE(Vexaro::GetMessage(first, record));
    EXPECT_EQ(record.extra.ToString(), "extra");
    EXPECT_EQ(record.content.ToString(), "{\"a\":3}");
    const int32_t privateOnly[] = {1};
    EXPECT_EQ(Vexaro::GetUnreadCount("1002", 1), 1);
    EXPECT_EQ(Vexaro::GetTotalUnreadCount(), 1);
    // The same single unread message seen a third way: by conversation, over everything, and by a
    // list of types.
    EXPECT_EQ(Vexaro::GetUnreadCountByTypes(privateOnly, 1), 1);
    ASSERT_TRUE(Vexaro::ClearMessagesUnreadStatus("1002", 1));
    EXPECT_EQ(Vexaro::GetTotalUnreadCount(), 0);

    // The message was saved without a connection and so did not keep the 10 it was given; this
    // moves it to 30 before the peer reads it.
    ASSERT_TRUE(Vexaro::SetMessageSentStatus(second, 30));
    // The time passed is the message's own send time, and the message still changes from 30 to 50,
    // so the limit includes messages sent at exactly that time.
    ASSERT_TRUE(Vexaro::SetMessagesReadByPeer("1002", 1, Vexaro::GetMessageSendTime(second)));
    ASSERT_TRUE(Vexaro::GetMessage(second, record));
    EXPECT_EQ(record.sentStatus, 50);

    ASSERT_TRUE(Vexaro::SaveTextMessageDraft("1002", 1, "draft"));
    Vexaro::CDataBuffer draft;
    ASSERT_TRUE(Vexaro::GetTextMessageDraft("1002", 1, draft));
    EXPECT_EQ(draft.ToString(), "draft");
    ASSERT_TRUE(Vexaro::SetConversationToTop("1002", 1, true));
    Vexaro::ConversationRecord conversation;
    ASSERT_TRUE(Vexaro::GetConversation("1002", 1, conversation));
    EXPECT_TRUE(Vexaro::ConversationExists("1002", 1));
    // The type is part of what identifies a conversation: the same target under type 3 is unknown.
    EXPECT_FALSE(Vexaro::ConversationExists("1002", 3));
    EXPECT_EQ(conversation.isTop, 1);
    // Still 0 from the clearing above; neither the draft nor the move to the top brings the unread
    // message back.
    EXPECT_EQ(conversation.unreadCount, 0);
    int32_t status = 42;
    // With the store open, a failed lookup still writes its output: 42 becomes 0. Without a store,
    // or without a target, the value would be left alone.
    EXPECT_FALSE(Vexaro::LoadConversationNotificationStatus("1002", 1, status));  // no user row
    EXPECT_EQ(status, 0);

    std::unique_ptr<Vexaro::ConversationRecord[]> conversations;
    ASSERT_TRUE(Vexaro::GetConversationList(privateOnly, 1, conversations, count));
    EXPECT_EQ(count, 1);

    const int64_t doomed[] = {first};
    ASSERT_TRUE(Vexaro::DeleteMessages(doomed, 1));
    // Two messages were saved and one was deleted by id, which leaves the second.
    EXPECT_EQ(Vexaro::GetMessageCount("1002", 1), 1);
    ASSERT_TRUE(Vexaro::RemoveConversation("1002", 1));
    EXPECT_FALSE(Vexaro::GetConversation("1002", 1, conversation));
    EXPECT_FALSE(Vexaro::ConversationExists("1002", 1));
    // Clearing the messages succeeds although the conversation itself has just been removed, so it
    // does not depend on that record.
    ASSERT_TRUE(Vexaro::ClearMessages("1002", 1));
    EXPECT_EQ(Vexaro::GetMessageCount("1002", 1), 0);
    (void)Vexaro::SaveMessage("1003", 1, "VX:TxtMsg", "1003", kText, "", "", true, 0, 30);
    ASSERT_TRUE(Vexaro::ClearConversations(privateOnly, 1));
    // Clearing by type takes the messages along with the conversations, so the message just saved
    // for 1003 is gone too.
    EXPECT_EQ(Vexaro::GetMessageCount("1003", 1), 0);
}

// Failures of the server calls arrive through the listener, while the history call itself returns
// 0. Giving the same faulty call without and then with a client shows which check comes first.
TEST_F(MessageEntryPointsTest, ServerCallsCheckTheirArgumentsThenTheClient) {
    AckRecorder acks;
    HistoryRecorder history;
    // Valid arguments but no client: reported as 33001.
    Vexaro::SendMessage("1002", 1, 3, "VX:TxtMsg", kText, nullptr, nullptr, 0, &acks);
    EXPECT_EQ(Vexaro::GetRemoteHistoryMessages("1002", 1, 0, 20, &history), 0);
    // Here both the target and the client are missing. The answer is 33003, the argument error,
    // and not 33001.
    Vexaro::SendMessage(nullptr, 1, 3, "VX:TxtMsg", kText, nullptr, nullptr, 0, &acks);  // checked first
    EXPECT_EQ(Vexaro::GetRemoteHistoryMessages(nullptr, 1, 0, 20, &history), 0);

    InitEngine();
    Vexaro::SendMessage(nullptr, 1, 3, "VX:TxtMsg", kText, nullptr, nullptr, 0, &acks);
    Vexaro::SendMessage("1002", 1, 3, nullptr, kText, nullptr, nullptr, 0, &acks);
    EXPECT_EQ(Vexaro::GetRemoteHistoryMessages(nullptr, 1, 0, 20, &history), 0);
    // One entry for each of the four sends, in call order. They are read without waiting, so a
    // refused send must report before it returns. The UID is an empty string and not null, which
    // the recorder would keep as "(null)".
    EXPECT_EQ(acks.All(), (std::vector<Ack>{{33001, "", 0}, {33003, "", 0}, {33003, "", 0}, {33003, "", 0}}));
    const auto outcomes = history.All();
    // The three history calls failed in the same pattern: no client first, then a missing target
    // without and with a client.
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].error, 33001);
    EXPECT_EQ(outcomes[1].error, 33003);
    EXPECT_EQ(outcomes[2].error, 33003);
}

TEST_F(MessageEntryPointsTest, ANullListenerMakesTheCallANoOp) {
    InitEngine();
    // Connected first, so that a call with valid arguments would reach the server and only the
    // null listener can hold it back.
    ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
    Vexaro::SendMessage("1002", 1, 3, "VX:TxtMsg", kText, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(Vexaro::GetRemoteHistoryMessages("1002", 1, 0, 20, nullptr), 0);
    // Two faults at once: the missing target would normally be reported as 33003, but there is no
    // listener to tell, so the call must simply return.
    Vexaro::SendMessage(nullptr, 1, 3, "VX:TxtMsg", kText, nullptr, nullptr, 0, nullptr);

    // A later send with a listener is the first request the server sees.
    AckRecorder acks;
    Vexaro::SendMessage("1002", 1, 3, "VX:TxtMsg", kText, nullptr, nullptr, 0, &acks);
    // Waiting for the acknowledgement makes sure the server has handled this send before its
    // requests are counted.
    ASSERT_TRUE(acks.WaitForCount(1));
    // Exactly one publish: had the first send gone out despite its null listener, there would be
    // two.
    EXPECT_EQ(messagetest::RequestsOf(server_, im::kPublish).size(), 1u);
    EXPECT_TRUE(messagetest::RequestsOf(server_, im::kQuery, "qryPMsg").empty());
}

}  // namespace
}  // namespace messagingtest
