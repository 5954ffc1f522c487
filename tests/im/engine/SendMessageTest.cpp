#include <gtest/gtest.h>

#include <memory>

#include "im/engine/CClient.h"
#include "im/engine/CMessageCommand.h"
#include "im/engine/EngineTime.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/MessageRecord.h"
#include "im/engine/MessageStore.h"
#include "sandbox/payloads.pb.h"
#include "tests/im/engine/MessageCommandTestSupport.h"
#include "tests/im/engine/MessagingTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace messagingtest {
namespace {

namespace im = sandbox::im;
using messagetest::Ack;
using messagetest::AckRecorder;
using messagetest::RequestsOf;
using PublishReply = sandbox::MessagingServer::PublishReply;

constexpr const char* kHelloText = "{\"content\":\"hello\"}";

PublishReply Acknowledge(uint16_t status, std::string uid, uint32_t seconds, uint16_t millis) {
    PublishReply reply;
    reply.status = status;
    reply.uid = std::move(uid);
    reply.seconds = seconds;
    reply.millis = millis;
    return reply;
}

struct TopicCase {
    int type;
    int kind;
    const char* topic;
    int qos;
};

TEST(MessageCommandTopic, FollowsTheConversationTypeAndTheTransferKind) {
    const TopicCase cases[] = {
        {1, 1, "ppMsgS", 0},   {1, 2, "ppMsgN", 1},  {1, 3, "ppMsgP", 1},  {1, 0, "ppMsgP", 1},
        {6, 3, "ppMsgP", 1},   {9, 1, "ppMsgS", 0},  {2, 1, "pdMsgS", 0},  {2, 2, "pdMsgN", 1},
        {2, 3, "pdMsgP", 1},   {2, 7, "pdMsgP", 1},  {3, 1, "pgMsgS", 0},  {3, 2, "pgMsgN", 1},
        {3, 3, "pgMsgP", 1},   {5, 1, "pcMsgS", 0},  {5, 2, "pcMsgN", 1},  {5, 3, "pcMsgP", 1},
        {4, 1, "chatMsgS", 0}, {4, 2, "chatMsg", 1}, {4, 3, "chatMsg", 1}, {4, 9, "chatMsg", 1},
        {7, 1, "pmcMsgN", 1},  {7, 2, "pmcMsgN", 1}, {7, 3, "pmcMsgN", 1}, {8, 1, "pmpMsgN", 1},
        {8, 2, "pmpMsgN", 1},  {8, 3, "pmpMsgN", 1}, {8, 0, "pmpMsgN", 1},
    };
    for (const TopicCase& c : cases) {
        const auto command = std::make_unique<Vexaro::CMessageCommand>("t", c.type, c.kind, "VX:TxtMsg",
                                                                       kHelloText, "", "", 0, 0, nullptr);
        EXPECT_EQ(command->Topic(), c.topic) << "type " << c.type << " kind " << c.kind;
        EXPECT_EQ(command->Qos(), c.qos) << "type " << c.type << " kind " << c.kind;
    }
}

class SendMessageTest : public MessagingTest {
  protected:
    void ConnectAs1001() {
        InitEngine();
        ASSERT_TRUE(Vexaro::RegisterMessageType("VX:TxtMsg", 3));
        ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
    }

    // A stored own text to 1002.
    int64_t SaveText() {
        return Vexaro::SaveMessage("1002", 1, "VX:TxtMsg", "1001", kHelloText, nullptr, nullptr, false, 0,
                                   10);
    }

    static Vexaro::MessageRecord Stored(int64_t id) {
        Vexaro::MessageRecord record;
        EXPECT_TRUE(Vexaro::GetMessage(id, record));
        return record;
    }
};

TEST_F(SendMessageTest, AStoredTextIsPublishedAndItsAcknowledgementLandsInTheStore) {
    ConnectAs1001();
    server_.routePublish(
        [](const auto&, const auto&, uint8_t) { return Acknowledge(0, "UID-7", 1700000000, 123); });
    const int64_t id = SaveText();
    ASSERT_GT(id, 0);
    EXPECT_EQ(Stored(id).sentStatus, 10);

    AckRecorder acks;
    Vexaro::SendMessage("1002", 1, 3, "VX:TxtMsg", kHelloText, "push text", "push data", id, &acks);
    ASSERT_TRUE(acks.WaitForCount(1));
    EXPECT_EQ(acks.All(), (std::vector<Ack>{{0, "UID-7", 1700000000123}}));

    const Vexaro::MessageRecord record = Stored(id);
    EXPECT_EQ(record.sentStatus, 30);
    EXPECT_EQ(record.sentTime, 1700000000123);
    EXPECT_EQ(record.messageUId.ToString(), "UID-7");

    const auto publishes = RequestsOf(server_, im::kPublish);
    ASSERT_EQ(publishes.size(), 1u);
    EXPECT_EQ(publishes[0].request->topic, "ppMsgP");
    EXPECT_EQ(publishes[0].request->targetId, "1002");
    EXPECT_EQ(publishes[0].qos, 1);
    vexaro::UpStreamMessage sent;
    ASSERT_TRUE(sent.ParseFromString(publishes[0].request->payload));
    EXPECT_EQ(sent.classname(), "VX:TxtMsg");
    EXPECT_EQ(sent.sessionid(), 3);
    EXPECT_EQ(sent.content(), kHelloText);
    EXPECT_EQ(sent.pushtext(), "push text");
    EXPECT_EQ(sent.appdata(), "push data");
}

TEST_F(SendMessageTest, AStatusMessageGoesOutWithoutAcknowledgementAndTouchesNoStore) {
    ConnectAs1001();
    AckRecorder acks;
    // Local id 0: nothing stored; kind 1: QoS 0, complete as soon as it is written.
    Vexaro::SendMessage("1002", 1, 1, "VX:TypSts", "{}", nullptr, "", 0, &acks);
    EXPECT_EQ(acks.All(), (std::vector<Ack>{{0, "", 0}}));
    ASSERT_TRUE(
        kqx::testing::waitFor([&] { return RequestsOf(server_, im::kPublish).size() == 1; }, kThreadsEnd));

    const auto publish = RequestsOf(server_, im::kPublish)[0];
    EXPECT_EQ(publish.request->topic, "ppMsgS");
    EXPECT_EQ(publish.qos, 0);
    vexaro::UpStreamMessage sent;
    ASSERT_TRUE(sent.ParseFromString(publish.request->payload));
    EXPECT_EQ(sent.sessionid(), 0);  // never registered
    EXPECT_FALSE(sent.has_pushtext());
    EXPECT_FALSE(sent.has_appdata());
    EXPECT_EQ(Vexaro::GetMessageCount("1002", 1), 0);
}

TEST_F(SendMessageTest, ARefusedAcknowledgementMarksTheMessageFailed) {
    ConnectAs1001();
    server_.routePublish([](const auto&, const auto&, uint8_t) { return Acknowledge(7, "", 1700000000, 5); });
    const int64_t id = SaveText();
    AckRecorder acks;
    Vexaro::SendMessage("1002", 1, 3, "VX:TxtMsg", kHelloText, nullptr, nullptr, id, &acks);
    ASSERT_TRUE(acks.WaitForCount(1));
    EXPECT_EQ(acks.All(), (std::vector<Ack>{{7, "", 0}}));
    const Vexaro::MessageRecord record = Stored(id);
    EXPECT_EQ(record.sentStatus, 20);
    EXPECT_EQ(record.messageUId.ToString(), "");
}

TEST_F(SendMessageTest, AnAcknowledgementWithoutTimeStoresTheLocalTimeButReportsNone) {
    ConnectAs1001();
    server_.routePublish(
        [this](const sandbox::MessagingServer::Session& session, const sandbox::ImRequest& request, uint8_t) {
            server_.sendPubAck(session.connection, request.messageId, 0, 0, 0, "UID-0", false);
            PublishReply silence;
            silence.answer = false;
            return silence;
        });
    const int64_t id = SaveText();
    AckRecorder acks;
    const int64_t before = Vexaro::NowMillis();
    Vexaro::SendMessage("1002", 1, 3, "VX:TxtMsg", kHelloText, nullptr, nullptr, id, &acks);
    ASSERT_TRUE(acks.WaitForCount(1));
    const int64_t after = Vexaro::NowMillis();
    EXPECT_EQ(acks.All(), (std::vector<Ack>{{0, "UID-0", 0}}));
    const Vexaro::MessageRecord record = Stored(id);
    EXPECT_EQ(record.sentStatus, 30);
    EXPECT_GE(record.sentTime, before);
    EXPECT_LE(record.sentTime, after);
    EXPECT_EQ(record.messageUId.ToString(), "UID-0");
}

TEST_F(SendMessageTest, WithoutAConnectionTheListenerHears30001BeforeTheCallReturns) {
    InitEngine();
    ASSERT_EQ(Vexaro::CClient::Global()->OpenUserStore("1001"), 1);
    const int64_t id = SaveText();
    ASSERT_GT(id, 0);
    EXPECT_EQ(Stored(id).sentStatus, 20);  // saved while disconnected
    ASSERT_TRUE(Vexaro::SetMessageSentStatus(id, 10));

    AckRecorder acks;
    Vexaro::SendMessage("1002", 1, 3, "VX:TxtMsg", kHelloText, nullptr, nullptr, id, &acks);
    EXPECT_EQ(acks.All(), (std::vector<Ack>{{30001, "", 0}}));
    EXPECT_EQ(Stored(id).sentStatus, 20);
}

}  // namespace
}  // namespace messagingtest
