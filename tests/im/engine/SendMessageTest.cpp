/*
 * Sends messages through the entry points to the sandbox server and checks the three places where
 * the result shows: the request the server received, the acknowledgement the listener heard, and
 * the stored row. The tests connect as 1001, except one that only opens the store, and most script
 * the server's acknowledgement with routePublish before sending. The local id from SaveMessage
 * ties an acknowledgement to its row, which goes from 10 to 30 when the server accepts the message
 * and to 20 when it refuses it or there is no connection. A separate test checks the choice of
 * topic and QoS on the command alone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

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

// The two time parts reach the listener as one number of milliseconds: 1700000000 and 123 become
// 1700000000123.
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

// The type chooses the topic's family and the kind its ending: 1 gives the "S" topic with QoS 0, 2
// the "N" topic, and other kinds, even unknown ones such as 0 or 7, the "P" topic. Types 6 and 9
// share the topics of type 1. Type 4 has one topic for everything but kind 1, and types 7 and 8
// use their "N" topic with QoS 1 whatever the kind, 1 included.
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
    // A failed assertion in here ends only this helper, not the test that called it.
    void ConnectAs1001() {
        InitEngine();
        ASSERT_TRUE(Vexaro::RegisterMessageType("VX:TxtMsg", 3));
        ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
    }

    // A stored own text to 1002.
    int64_t SaveText() {
        // The closing 10 is the send status asked for. It is stored as given while connected, but
        // as 20 without a connection, as the last test shows.
        return Vexaro::SaveMessage("1002", 1, "VX:TxtMsg", "1001", kHelloText, nullptr, nullptr, false, 0,
                                   10);
    }

    void SendChainAnsweredAtOnceOrLate();

    static Vexaro::MessageRecord Stored(int64_t id) {
        Vexaro::MessageRecord record;
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value. If the
        // row is missing, the caller goes on with a default record.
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

    // The row is read as soon as the listener was heard, so the engine has to write the store
    // before it calls the listener.
    const Vexaro::MessageRecord record = Stored(id);
    EXPECT_EQ(record.sentStatus, 30);
    EXPECT_EQ(record.sentTime, 1700000000123);
    EXPECT_EQ(record.messageUId.ToString(), "UID-7");

    const auto publishes = RequestsOf(server_, im::kPublish);
    // Exactly one: an acknowledged text must not be published again.
    ASSERT_EQ(publishes.size(), 1u);
    EXPECT_EQ(publishes[0].request->topic, "ppMsgP");
    EXPECT_EQ(publishes[0].request->targetId, "1002");
    EXPECT_EQ(publishes[0].qos, 1);
    vexaro::UpStreamMessage sent;
    ASSERT_TRUE(sent.ParseFromString(publishes[0].request->payload));
    EXPECT_EQ(sent.classname(), "VX:TxtMsg");
    // The flags the type was registered with in ConnectAs1001; the unregistered type in the next
    // test sends 0.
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
    // Checked without waiting, since the listener has to be called before SendMessage returns. The
    // server may not have read the message by then, hence the wait that follows.
    EXPECT_EQ(acks.All(), (std::vector<Ack>{{0, "", 0}}));
    ASSERT_TRUE(
        kqx::testing::waitFor([&] { return RequestsOf(server_, im::kPublish).size() == 1; }, kThreadsEnd));

    const auto publish = RequestsOf(server_, im::kPublish)[0];
    EXPECT_EQ(publish.request->topic, "ppMsgS");
    EXPECT_EQ(publish.qos, 0);
    vexaro::UpStreamMessage sent;
    ASSERT_TRUE(sent.ParseFromString(publish.request->payload));
    EXPECT_EQ(sent.sessionid(), 0);  // never registered
    // Push text was passed as null and push data as an empty string; both have to leave their
    // field out of the payload.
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
    // The refusal carried a time, 1700000000 and 5, but the listener is to hear 0 for a message
    // that was not sent.
    EXPECT_EQ(acks.All(), (std::vector<Ack>{{7, "", 0}}));
    const Vexaro::MessageRecord record = Stored(id);
    EXPECT_EQ(record.sentStatus, 20);
    EXPECT_EQ(record.messageUId.ToString(), "");
}

TEST_F(SendMessageTest, AnAcknowledgementWithoutTimeStoresTheLocalTimeButReportsNone) {
    ConnectAs1001();
    server_.routePublish(
        [this](const sandbox::MessagingServer::Session& session, const sandbox::ImRequest& request, uint8_t) {
            // The handler sends the acknowledgement itself, with both time parts 0, and then
            // returns a reply marked as no answer, so that the server does not add a second one.
            server_.sendPubAck(session.connection, request.messageId, 0, 0, 0, "UID-0", false);
            PublishReply silence;
            silence.answer = false;
            return silence;
        });
    const int64_t id = SaveText();
    AckRecorder acks;
    // The two clock readings enclose the handling of the acknowledgement, so a local time stored
    // for it must lie between them.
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

// Sends the next text from each acknowledgement, on the connection thread, until count texts
// were sent.
class ChainedTexts : public AckRecorder {
  public:
    explicit ChainedTexts(int count) : left_(count) {}
    void Start() { Vexaro::SendMessage("1002", 1, 3, "VX:TxtMsg", kHelloText, nullptr, nullptr, 0, this); }
    void OnComplete(int status, const char* messageUId, int64_t sentTime) override {
        // Recorded before the next text goes out, so that All() lists the acknowledgements in the
        // order of the sends. With a count of 60, Start sends the first text, 59 acknowledgements
        // each send another, and the 60th brings left_ to 0 and ends the chain.
        AckRecorder::OnComplete(status, messageUId, sentTime);
        if (--left_ > 0) Start();
    }

  private:
    std::atomic<int> left_;
};

// The server answers two texts of three at once and holds the third until the test lets it
// go, so that the connection thread meets answers while it looks for them and while it sleeps:
// every text goes out once and in order, and every acknowledgement reaches its own send.
void SendMessageTest::SendChainAnsweredAtOnceOrLate() {
    constexpr int kTexts = 60;
    ConnectAs1001();
    struct Held {
        std::mutex lock;
        int publishes = 0;
        std::vector<std::pair<int, uint16_t>> acks;  // connection, message id
    };
    // Shared with the handler, which may outlive this function when an assertion leaves it early.
    const auto held = std::make_shared<Held>();
    server_.routePublish([held](const sandbox::MessagingServer::Session& session, const sandbox::ImRequest& request,
                                uint8_t) {
        std::lock_guard<std::mutex> guard(held->lock);
        ++held->publishes;
        PublishReply reply = Acknowledge(0, "UID-" + std::to_string(held->publishes), 1700000000, 0);
        // Publishes 3, 6, 9 and so on up to 60 are held. The chain then stands still, because the
        // next text is sent only from the missing acknowledgement, so at most one is held at a
        // time.
        if (held->publishes % 3 == 0) {
            held->acks.emplace_back(session.connection, request.messageId);
            reply.answer = false;
        }
        return reply;
    });
    ChainedTexts texts(kTexts);
    texts.Start();
    // One round for each of the 20 held texts. The condition takes the entry out under the lock,
    // and the acknowledgement is sent after the lock is released.
    for (int released = 0; released < kTexts / 3; ++released) {
        std::pair<int, uint16_t> ack;
        ASSERT_TRUE(kqx::testing::waitFor([&] {
            std::lock_guard<std::mutex> guard(held->lock);
            if (held->acks.empty()) return false;
            ack = held->acks.front();
            held->acks.erase(held->acks.begin());
            return true;
        })) << released;
        // The UID is rebuilt from the round: round 0 releases publish 3 as "UID-3", round 19
        // publish 60 as "UID-60".
        server_.sendPubAck(ack.first, ack.second, 1700000000, 0, 0, "UID-" + std::to_string(3 * (released + 1)),
                           false);
    }
    ASSERT_TRUE(texts.WaitForCount(kTexts));
    std::vector<Ack> expected;
    for (int n = 1; n <= kTexts; ++n) expected.push_back({0, "UID-" + std::to_string(n), 1700000000000});
    EXPECT_EQ(texts.All(), expected);
    const auto publishes = RequestsOf(server_, im::kPublish);
    ASSERT_EQ(publishes.size(), static_cast<size_t>(kTexts));
    // An acknowledgement is matched to its send by message id, so a text must not reuse the id of
    // the one just before it.
    for (size_t n = 1; n < publishes.size(); ++n)
        EXPECT_NE(publishes[n].request->messageId, publishes[n - 1].request->messageId) << n;
}

TEST_F(SendMessageTest, TextsSentFromTheAcknowledgementOfTheLastAreAllAnsweredAtOnceOrLate) {
    SendChainAnsweredAtOnceOrLate();
}

// The connection thread looks for every answer, the held ones too, without sleeping.
TEST_F(SendMessageTest, TextsSentFromTheAcknowledgementOfTheLastAreAllAnsweredWhileTheThreadLooks) {
    // Ten seconds, set before the helper starts the engine.
    timings_.answerPollMicros = 10'000'000;
    SendChainAnsweredAtOnceOrLate();
}

TEST_F(SendMessageTest, WithoutAConnectionTheListenerHears30001BeforeTheCallReturns) {
    InitEngine();
    // Opens the store without connecting, so that there is a row whose status can change.
    ASSERT_EQ(Vexaro::CClient::Global()->OpenUserStore("1001"), 1);
    const int64_t id = SaveText();
    ASSERT_GT(id, 0);
    EXPECT_EQ(Stored(id).sentStatus, 20);  // saved while disconnected
    // Put back to 10, so that the 20 read at the end can only come from SendMessage and not from
    // the save.
    ASSERT_TRUE(Vexaro::SetMessageSentStatus(id, 10));

    AckRecorder acks;
    Vexaro::SendMessage("1002", 1, 3, "VX:TxtMsg", kHelloText, nullptr, nullptr, id, &acks);
    // No wait here: the listener has to be called inside SendMessage, on the calling thread's
    // time.
    EXPECT_EQ(acks.All(), (std::vector<Ack>{{30001, "", 0}}));
    EXPECT_EQ(Stored(id).sentStatus, 20);
}

}  // namespace
}  // namespace messagingtest
