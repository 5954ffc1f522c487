/*
 * Drives a connected client from a test server that pushes messages, notices and acknowledgements,
 * and queues answers to the client's pulls. The effects are checked in what the message listener
 * receives, in the rows and unread counts of MessageStore, and in the stored sync time. Message
 * types are registered through ConnectUser, and answers have to be queued before the step that
 * makes the client ask for them. Handling is asynchronous: tests wait for a count or a state when
 * something should happen, and call Barrier before checking that nothing did.
 */
#include <gtest/gtest.h>

#include <memory>

#include "im/engine/CClient.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/MessageStore.h"
#include "sandbox/payloads.pb.h"
#include "tests/im/engine/ReceiveTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace receivetest {
namespace {

using Vexaro::MessageStore;

TEST_F(ReceiveTest, PushedMessageIsStoredAndCountedByRegistryOrStatusBits) {
    struct Case {
        const char* objectName;
        int registeredFlags;  // -1: not registered
        int status;
        bool stored;
        bool counted;
    };
    // A registered type decides by its flags and ignores the status: 3 stores and counts, 1 only
    // stores, 0 does neither, even with status 48. For an unregistered type the status bits
    // decide: 16 stores and 32 counts, so 48 does both. 32 alone has no effect, as a message that
    // is not stored cannot be counted.
    const Case cases[] = {
        {"T:Counted", 3, 0, true, true},    {"T:Stored", 1, 48, true, false},
        {"T:Status", 0, 48, false, false},  {"T:Free48", -1, 48, true, true},
        {"T:Free16", -1, 16, true, false},  {"T:Free0", -1, 0, false, false},
        {"T:Free32", -1, 32, false, false},
    };
    std::map<std::string, int> types;
    // Types marked -1 stay out of the registry, which leaves their handling to the status bits.
    for (const Case& c : cases)
        if (c.registeredFlags >= 0) types[c.objectName] = c.registeredFlags;
    ConnectUser(types);

    int64_t time = 1'700'000'000'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectName);
        // One sender per case gives each its own conversation, so the counts below are 0 or 1
        // regardless of earlier cases.
        const std::string sender = std::string("sender-") + c.objectName;
        const size_t before = messages_.Count();
        Push("s_msg",
             DownStream(sender, 1, c.objectName, ++time, c.status, std::string("uid-") + c.objectName));
        ASSERT_TRUE(messages_.WaitForCount(before + 1));
        const Delivered delivered = messages_.All().back();
        EXPECT_EQ(delivered.left, 0);
        EXPECT_EQ(delivered.targetId, sender);
        EXPECT_EQ(delivered.direction, 1);
        EXPECT_EQ(delivered.readStatus, 0);
        EXPECT_EQ(delivered.sentTime, time);
        EXPECT_EQ(delivered.messageId > 0, c.stored);
        if (!c.stored) EXPECT_EQ(delivered.messageId, 0);
        // With false the store counts all messages of the conversation, with true only the unread
        // ones.
        EXPECT_EQ(MessageStore::Instance().CountMessages(sender, 1, false), c.stored ? 1 : 0);
        EXPECT_EQ(MessageStore::Instance().CountMessages(sender, 1, true), c.counted ? 1 : 0);
    }

    // The same message again (same UID) is a duplicate: stored once, delivered once.
    const size_t before = messages_.Count();
    // Time and status differ from a new message in no special way; it is the repeated UID that
    // marks the duplicate. The marker is pushed after it, so once the marker has arrived a wrongly
    // delivered duplicate would show in the count.
    Push("s_msg", DownStream("sender-T:Counted", 1, "T:Counted", 42, 0, "uid-T:Counted"));
    Push("s_msg", DownStream("marker", 1, "T:Counted", 43, 0, "uid-marker"));
    ASSERT_TRUE(messages_.WaitForCount(before + 1));
    Barrier();
    ASSERT_EQ(messages_.Count(), before + 1);
    EXPECT_EQ(messages_.All().back().targetId, "marker");
    EXPECT_EQ(MessageStore::Instance().CountMessages("sender-T:Counted", 1, false), 1);
}

TEST_F(ReceiveTest, PushedMessageTargetsReadStatusAndDirection) {
    ConnectUser({{"T:Txt", 3}});
    struct Case {
        const char* name;
        std::string payload;
        std::string target;
        std::string sender;
        int direction;
        int readStatus;
        int type;
        int unread;  // the conversation's unread count after it
    };
    // The connected user is 1001. A direction of 1 in the payload marks the user's own message,
    // while the delivered direction is 0 for sent and 1 for received. That case therefore reports
    // 1001 as sender although the payload names 2003, which becomes the target. In a chatroom the
    // user's own id as sender is enough. Status bit 2 turns into read status 8, and chatroom
    // messages arrive as read.
    const Case cases[] = {
        {"group without groupId", DownStream("2001", 3, "T:Txt", 1001, 0), "", "2001", 1, 0, 3, 1},
        {"discussion", DownStream("2001", 2, "T:Txt", 1002, 0, "", "d-1"), "d-1", "2001", 1, 0, 2, 1},
        // Read on another of the user's devices: seen, so not counted.
        {"read by status bit", DownStream("2002", 1, "T:Txt", 1003, 2), "2002", "2002", 1, 8, 1, 0},
        {"own from direction", DownStream("2003", 1, "T:Txt", 1004, 0, "", "", 1), "2003", "1001", 0, 1, 1, 0},
        {"own chatroom message", DownStream("1001", 4, "T:Txt", 1005, 0, "", "room-1"), "room-1", "1001", 0,
         1, 4, 0},
        {"chatroom message", DownStream("2004", 4, "T:Txt", 1006, 0, "", "room-1"), "room-1", "2004", 1, 1, 4,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = messages_.Count();
        Push("s_msg", c.payload);
        ASSERT_TRUE(messages_.WaitForCount(before + 1));
        const Delivered delivered = messages_.All().back();
        EXPECT_EQ(delivered.targetId, c.target);
        EXPECT_EQ(delivered.senderId, c.sender);
        EXPECT_EQ(delivered.direction, c.direction);
        EXPECT_EQ(delivered.readStatus, c.readStatus);
        EXPECT_GT(delivered.messageId, 0);
        // The row is read back to make sure that store and listener agree on sender and direction.
        Vexaro::MessageRecord stored;
        ASSERT_TRUE(MessageStore::Instance().GetMessage(delivered.messageId, stored));
        EXPECT_EQ(stored.direction, c.direction);
        EXPECT_EQ(stored.senderId.ToString(), c.sender);
        EXPECT_EQ(MessageStore::Instance().CountMessages(c.target, c.type, true), c.unread);
    }
}

TEST_F(ReceiveTest, PushedMessageWithQos1RaisesTheSyncTime) {
    ConnectUser();
    const int64_t start = StoredSyncTime();
    // The last argument is the QoS. At 0 the message is delivered but its time, start + 500, is
    // not taken as the sync time; at 1 below, start + 700 is.
    Push("s_msg", DownStream("2001", 1, "T:Any", start + 500, 1), "", 0);
    ASSERT_TRUE(messages_.WaitForCount(1));
    EXPECT_EQ(StoredSyncTime(), start);
    Push("s_msg", DownStream("2001", 1, "T:Any", start + 700, 1), "", 1);
    ASSERT_TRUE(messages_.WaitForCount(2));
    EXPECT_EQ(StoredSyncTime(), start + 700);
}

TEST_F(ReceiveTest, OwnMessageFromAnotherDeviceIsStoredAsSent) {
    ConnectUser({{"T:Txt", 3}});
    struct Case {
        const char* topic;
        int type;
    };
    // The part of the topic before "Msg" selects the conversation type, for example pg gives 3 and
    // pmc gives 7. An unknown prefix such as xx falls back to 1.
    const Case cases[] = {{"ppMsgP", 1}, {"pgMsgN", 3},  {"pdMsgS", 2},  {"chatMsg", 4},
                          {"pcMsgP", 5}, {"pmcMsgN", 7}, {"pmpMsgN", 8}, {"xxMsg", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        const size_t before = messages_.Count();
        const std::string target = std::string("to-") + c.topic;
        // The payload passed here names neither sender nor target: the target comes with the push,
        // and the sender is the connected user.
        Push(c.topic, UpStream("T:Txt", "{\"content\":\"mine\"}"), target);
        ASSERT_TRUE(messages_.WaitForCount(before + 1));
        const Delivered delivered = messages_.All().back();
        EXPECT_EQ(delivered.type, c.type);
        EXPECT_EQ(delivered.targetId, target);
        EXPECT_EQ(delivered.senderId, "1001");
        EXPECT_EQ(delivered.direction, 0);
        // The message was already sent from the other device, so it is stored with sent status 30
        // at once and is not sent again.
        EXPECT_EQ(delivered.sentStatus, 30);
        EXPECT_EQ(delivered.readStatus, 1);
        ASSERT_GT(delivered.messageId, 0);
        Vexaro::MessageRecord stored;
        ASSERT_TRUE(MessageStore::Instance().GetMessage(delivered.messageId, stored));
        EXPECT_EQ(stored.direction, 0);
        EXPECT_EQ(stored.sentStatus, 30);
        EXPECT_EQ(stored.content.ToString(), "{\"content\":\"mine\"}");
    }

    // Not registered as stored: delivered with local id 0, nothing stored.
    const size_t afterOwn = messages_.Count();
    Push("ppMsgP", UpStream("T:Unknown", "{}"), "to-unknown");
    ASSERT_TRUE(messages_.WaitForCount(afterOwn + 1));
    EXPECT_EQ(messages_.All().back().messageId, 0);
    EXPECT_EQ(MessageStore::Instance().CountMessages("to-unknown", 1, false), 0);

    // A topic without "Msg" is ignored.
    const size_t before = messages_.Count();
    // The lower-case "msg" shows that the match is case-sensitive.
    Push("ppmsgP", UpStream("T:Txt", "{}"), "to-ignored");
    Barrier();
    EXPECT_EQ(messages_.Count(), before);
}

TEST_F(ReceiveTest, OwnMessageWaitsForTheDuplicateAcknowledgement) {
    ConnectUser({{"T:Txt", 3}});
    const int connection = server_.connectionsOf("1001").front();

    // With the duplicate flag set, the message is stored at once but held back from the listener
    // until an acknowledgement with the same id, 77 or 78, arrives. The checks after Barrier see
    // both rows and no delivery.
    Push("ppMsgP", UpStream("T:Txt", "{\"n\":1}"), "peer-ok", 1, true, 77);
    Push("ppMsgP", UpStream("T:Txt", "{\"n\":2}"), "peer-fail", 1, true, 78);
    Barrier();
    EXPECT_EQ(messages_.Count(), 0u);
    EXPECT_EQ(MessageStore::Instance().CountMessages("peer-ok", 1, false), 1);
    EXPECT_EQ(MessageStore::Instance().CountMessages("peer-fail", 1, false), 1);

    // An acknowledgement for an id nobody waits for changes nothing.
    server_.sendPubAck(connection, 99, 1'700'000'000, 0, 1, "UID-none", true);
    // The acknowledgement carries seconds and milliseconds separately. 1,700,000,000 * 1000 + 123
    // gives the sent time 1,700,000,000,123 expected below.
    server_.sendPubAck(connection, 77, 1'700'000'000, 0, 123, "UID-77", true);
    ASSERT_TRUE(messages_.WaitForCount(1));
    const Delivered delivered = messages_.All().front();
    EXPECT_EQ(delivered.targetId, "peer-ok");
    EXPECT_EQ(delivered.uid, "UID-77");
    EXPECT_EQ(delivered.sentTime, 1'700'000'000'123);
    EXPECT_EQ(delivered.left, 0);
    Vexaro::MessageRecord stored;
    // Finding the row by the new UID, with the same local id, shows that the acknowledgement
    // updated the stored row and did not add another.
    ASSERT_TRUE(MessageStore::Instance().GetMessageByUId("UID-77", stored));
    EXPECT_EQ(stored.messageId, delivered.messageId);
    EXPECT_EQ(stored.sentTime, 1'700'000'000'123);

    // A failed acknowledgement removes the stored row and reports nothing.
    server_.sendPubAck(connection, 78, 1'700'000'000, 1, 0, "", true);
    // No message announces the removal, so the store itself is polled until the row is gone.
    ASSERT_TRUE(kqx::testing::waitFor(
        [] { return MessageStore::Instance().CountMessages("peer-fail", 1, false) == 0; },
        messagingtest::kThreadsEnd));
    Barrier();
    EXPECT_EQ(messages_.Count(), 1u);
    // Taken once: a second acknowledgement of 77 delivers nothing again.
    server_.sendPubAck(connection, 77, 1'700'000'001, 0, 0, "UID-77b", true);
    Barrier();
    EXPECT_EQ(messages_.Count(), 1u);
}

TEST_F(ReceiveTest, ConnectPullsPublicServicesBeforeTheForcedSync) {
    vexaro::PullMpOutput services;
    services.set_status(1);
    auto* followed = services.add_info();
    followed->set_type("mc");
    followed->set_mpid("mc-1");
    followed->set_name("Service");
    followed->set_time(5);
    // Queued before connecting, because the client asks for the list as part of the connect.
    QueueAnswer("pullMp", services.SerializeAsString());
    ConnectUser();

    // Keeps just the two topics of interest, in order of arrival, so other requests cannot disturb
    // the comparison.
    std::vector<std::string> order;
    for (const auto& received : server_.received())
        if (received.request && (received.request->topic == "pullMp" || received.request->topic == "pullMsg"))
            order.push_back(received.request->topic);
    ASSERT_EQ(order, (std::vector<std::string>{"pullMp", "pullMsg"}));
    EXPECT_EQ(Pulls("pullMsg").front().isPull, 1);
    // The forced sync starts from time 0.
    EXPECT_EQ(Pulls("pullMsg").front().syncTime, 0);
    // The answer is handled on another thread, so the test waits for the loaded flag before
    // relying on the list.
    ASSERT_TRUE(kqx::testing::waitFor([] { return Vexaro::CClient::Global()->PublicServicesLoaded(); },
                                      messagingtest::kThreadsEnd));
    // A followed service is saved as a user under conversation type 7.
    EXPECT_TRUE(MessageStore::Instance().UserExists("mc-1", 7));

    // Once the list is loaded, only followed services' messages are stored; the others are
    // still delivered, with local id 0.
    Push("s_msg", DownStream("mc-1", 7, "T:Any", 100, 48));
    // Both messages carry status 48, which would normally store them. Only the missing entry for
    // mc-2 in the followed list explains its local id 0.
    Push("s_msg", DownStream("mc-2", 7, "T:Any", 101, 48));
    ASSERT_TRUE(messages_.WaitForCount(2));
    EXPECT_GT(messages_.All()[0].messageId, 0);
    EXPECT_EQ(messages_.All()[1].messageId, 0);
    EXPECT_EQ(MessageStore::Instance().CountMessages("mc-2", 7, false), 0);

    // The next connection pulls again with the digest of what is followed, and a failed
    // pull stops the filtering.
    QueueAnswer("pullMp", "", 1);
    Vexaro::Disconnect(2);
    ASSERT_EQ(ConnectAndWait("token-a").code, 0);
    ASSERT_TRUE(WaitForPulls("pullMp", 2));
    const auto requests = server_.received();
    // Overwritten on each match, so the payload of the latest pullMp request remains, the one from
    // the second connection.
    std::string digestRequest;
    for (const auto& received : requests)
        if (received.request && received.request->topic == "pullMp")
            digestRequest = received.request->payload;
    // The request is decoded with a class that has a text and a number field. The text is a digest
    // of 32 characters, and the number 5 is the time given to the followed service above.
    vexaro::GetQNupTokenOutput digest;
    ASSERT_TRUE(digest.ParseFromString(digestRequest));
    EXPECT_EQ(digest.token().size(), 32u);
    EXPECT_EQ(digest.deadline(), 5);
    ASSERT_TRUE(kqx::testing::waitFor([] { return !Vexaro::CClient::Global()->PublicServicesLoaded(); },
                                      messagingtest::kThreadsEnd));
    Push("s_msg", DownStream("mc-3", 7, "T:Any", 102, 48));
    ASSERT_TRUE(messages_.WaitForCount(3));
    // mc-3 is not followed either, but with the list no longer marked as loaded its message is
    // stored.
    EXPECT_GT(messages_.All()[2].messageId, 0);
}

TEST_F(ReceiveTest, UndecodablePayloadsAreDroppedAndTheConnectionStays) {
    QueueAnswer("pullMp", Garbage());
    ConnectUser({{"T:Txt", 3}});
    ASSERT_TRUE(kqx::testing::waitFor([] { return !Vexaro::CClient::Global()->PublicServicesLoaded(); },
                                      messagingtest::kThreadsEnd));
    // Taken after connecting, as the reference for showing that broken input never moves the sync
    // time.
    const int64_t syncTime = StoredSyncTime();

    Push("s_msg", Garbage());
    Push("s_ntf", Garbage());
    Push("ppMsgP", Garbage(), "peer");
    // The same payload as a flagged duplicate with an id takes the path that stores first and
    // waits for an acknowledgement. It must leave no row either.
    Push("ppMsgP", Garbage(), "peer", 1, true, 5);
    Barrier();
    EXPECT_EQ(messages_.Count(), 0u);
    EXPECT_EQ(MessageStore::Instance().CountMessages("peer", 1, false), 0);
    EXPECT_EQ(StoredSyncTime(), syncTime);
    // The single pull is the one made on connecting, so the broken notice started none.
    EXPECT_EQ(Pulls("pullMsg").size(), 1u);

    // A pull answer that does not decode ends the pull: the next notice pulls again.
    QueueAnswer("pullMsg", Garbage());
    // The notice names a time later than the stored sync time, which makes the client pull. The
    // total of 2 includes the pull from the connect.
    Push("s_ntf", Notice(1, syncTime + 10));
    ASSERT_TRUE(WaitForPulls("pullMsg", 2));
    Barrier();
    // The next notice is sent only after the failed pull has ended, so the third pull can be put
    // down to that notice.
    ASSERT_TRUE(kqx::testing::waitFor([] { return !Vexaro::CClient::Global()->IsPulling(); },
                                      messagingtest::kThreadsEnd));
    EXPECT_EQ(StoredSyncTime(), syncTime);
    Push("s_ntf", Notice(1, syncTime + 20));
    ASSERT_TRUE(WaitForPulls("pullMsg", 3));

    // The same for a chatroom pull.
    ASSERT_EQ(JoinChatroom("room-1"), 0);
    QueueAnswer("chrmPull", Garbage());
    Push("s_ntf", Notice(2, 500, "room-1"));
    ASSERT_TRUE(WaitForPulls("chrmPull", 1));
    Barrier();
    // A second pull shows that the failed one did not leave the room marked as busy.
    Push("s_ntf", Notice(2, 600, "room-1"));
    ASSERT_TRUE(WaitForPulls("chrmPull", 2));

    // After all the broken input the same connection must still be up, and an ordinary message
    // must still be stored and delivered.
    EXPECT_TRUE(Vexaro::CClient::Global()->IsConnected());
    Push("s_msg", DownStream("2001", 1, "T:Txt", 777, 0));
    ASSERT_TRUE(messages_.WaitForCount(1));
    EXPECT_GT(messages_.All().back().messageId, 0);
}

}  // namespace
}  // namespace receivetest
