/*
 * Talks to a running MessagingServer over loopback connections and checks both the frames that
 * come back and what the server recorded about them. The fixture starts the server, and login()
 * opens a peer, sends a CONNECT and takes the answer off the stream, so a test's next read starts
 * behind the sign-in. Server switches are set while connections are open and show in the frames or
 * logins that follow. The server notices closed connections on its own time, so open connections
 * are polled with waitFor. The last test needs no server and checks how account files become the
 * token map.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sandbox/AccountService.h"
#include "sandbox/MessagingServer.h"
#include "tests/sandbox/MessagingTestPeer.h"
#include "tests/support/TestEnvironment.h"

namespace sandbox {
namespace {

using testing::MessagingTestPeer;

class MessagingServerTest : public ::testing::Test {
  protected:
    // A fatal failure here makes gtest skip the test body, so no test runs against a server that
    // did not start.
    void SetUp() override { ASSERT_GT(server.start(), 0); }

    // Connects a peer and logs it in with the token.
    std::unique_ptr<MessagingTestPeer> login(const std::string& token,
                                             std::optional<ImFrame>* answer = nullptr) {
        auto peer = std::make_unique<MessagingTestPeer>(server.port());
        EXPECT_TRUE(peer->connected());
        peer->sendFrame(im::kConnect, 2, testing::connectBody("device", "appkey", token));
        // Read even when the caller wants no answer: otherwise the CONNACK would be the first
        // frame the test's own nextFrame() returns.
        auto frame = peer->nextFrame();
        // An empty result is passed on too, so a variable reused for a second login does not keep
        // the first answer.
        if (answer) *answer = frame;
        return peer;
    }

    // Port 0 is only the configured value; peers ask server.port() for the one in use. The map
    // leads from a token to the user id that CONNACK reports.
    MessagingServer server{{"127.0.0.1", 0, defaultImMask(), {{"good-token", "238514"}}}};
};

TEST_F(MessagingServerTest, AnswersConnectWithTheUserIdOfAKnownToken) {
    std::optional<ImFrame> answer;
    auto peer = login("good-token", &answer);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->type, im::kConnAck);
    ImBodyReader reader(answer->body);
    // The reader moves through the body in order: the status comes first, and the user id follows
    // an accepting 0.
    EXPECT_EQ(reader.u16(), 0);
    EXPECT_EQ(reader.text(), "238514");

    auto other = login("unknown", &answer);
    ASSERT_TRUE(answer);
    EXPECT_EQ(ImBodyReader(answer->body).u16(), 4);

    const auto received = server.received();
    // The refused CONNECT is recorded as well, so two logins give two entries, with the accepted
    // one at index 0.
    ASSERT_EQ(received.size(), 2u);
    ASSERT_TRUE(received[0].connect);
    EXPECT_EQ(received[0].connect->userName, "appkey");
    EXPECT_EQ(received[0].connect->password, "good-token");
    EXPECT_EQ(server.acceptedConnections(), 2);
}

// A registration made while the server runs: its token signs in from then on.
TEST_F(MessagingServerTest, AcceptsATokenAddedWhileRunning) {
    std::optional<ImFrame> answer;
    // The refusal before the registration shows that the later success comes from acceptToken and
    // not from the initial map.
    auto before = login("new-token", &answer);
    ASSERT_TRUE(answer);
    EXPECT_EQ(ImBodyReader(answer->body).u16(), 4);
    server.acceptToken("new-token", "700001");
    // Registering an empty token must not let an empty password in: the login with "" below still
    // gets status 4.
    server.acceptToken("", "700002");
    auto after = login("new-token", &answer);
    ASSERT_TRUE(answer);
    ImBodyReader reader(answer->body);
    EXPECT_EQ(reader.u16(), 0);
    EXPECT_EQ(reader.text(), "700001");
    auto empty = login("", &answer);
    ASSERT_TRUE(answer);
    EXPECT_EQ(ImBodyReader(answer->body).u16(), 4);
}

TEST_F(MessagingServerTest, RefusesWithTheScriptedStatusOrStaysSilent) {
    for (int status = 1; status <= 9; ++status) {
        server.setConnAckStatus(status);
        std::optional<ImFrame> answer;
        // The token is a valid one, so each refusal can only come from the scripted status.
        auto peer = login("good-token", &answer);
        ASSERT_TRUE(answer) << status;
        ImBodyReader reader(answer->body);
        EXPECT_EQ(reader.u16(), status);
        // A refusal is the two status bytes alone; no user id follows.
        EXPECT_EQ(reader.remaining(), 0u);
    }
    // The scripted status is taken back first, so the silence below comes from setAnswerConnects
    // alone.
    server.setConnAckStatus(std::nullopt);
    server.setAnswerConnects(false);
    std::optional<ImFrame> answer;
    auto peer = login("good-token", &answer);
    EXPECT_FALSE(answer);
}

TEST_F(MessagingServerTest, AnswersPingsPublishesAndQueries) {
    auto peer = login("good-token");
    // The length is passed because the literal holds a zero byte: built from the pointer alone,
    // the string would stop after two bytes.
    peer->sendRaw(std::string("\xC0\xC0\x00", 3));
    auto pong = peer->nextFrame();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->type, im::kPingResp);

    peer->sendFrame(im::kPublish, 1, testing::requestBody("ppMsgP", "561207", 5, "hello"));
    auto ack = peer->nextFrame();
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->type, im::kPubAck);
    // The fields have to be read in wire order: request id, seconds, status, milliseconds within
    // the second, then the message uid.
    ImBodyReader pubAck(ack->body);
    EXPECT_EQ(pubAck.u16(), 5);
    EXPECT_GT(pubAck.u32(), 1600000000u);
    EXPECT_EQ(pubAck.u16(), 0);
    EXPECT_LT(pubAck.u16(), 1000);
    EXPECT_FALSE(pubAck.text().empty());

    server.setQueryAnswer(0, "answer-bytes");
    peer->sendFrame(im::kQuery, 1, testing::requestBody("qryPMsg", "", 6, ""));
    auto queryAck = peer->nextFrame();
    ASSERT_TRUE(queryAck);
    EXPECT_EQ(queryAck->type, im::kQueryAck);
    EXPECT_EQ(queryAck->qos, 1);
    ImBodyReader reader(queryAck->body);
    EXPECT_EQ(reader.u16(), 6);
    // The value is not checked, but it must be read to bring the reader to the status behind it.
    reader.u32();
    EXPECT_EQ(reader.u16(), 0);
    EXPECT_EQ(reader.rest(), "answer-bytes");

    const auto received = server.received();
    // CONNECT, ping, publish and query are recorded in arrival order, which puts the publish at
    // index 2.
    ASSERT_EQ(received.size(), 4u);
    ASSERT_TRUE(received[2].request);
    EXPECT_TRUE(received[2].request->checkValid);
    EXPECT_EQ(received[2].request->payload, "hello");
}

// A connection's thread looks for the next frame for a while after each one before it sleeps
// (never, briefly, or long enough to see every piece below while looking): frames split in
// two, their second half sent at once or after a pause, are each answered once and in order,
// and a client that closes right after an answer ends its connection.
TEST(MessagingServerLook, AnswersFramesThatArriveInPiecesAtOnceOrAfterAPause) {
    for (const int window : {0, 50, 10'000'000}) {
        // The window is fixed at construction, so each value gets its own server; that is why this
        // test does without the fixture and signs in by hand.
        MessagingServer server{{"127.0.0.1", 0, defaultImMask(), {{"good-token", "238514"}}, true, window}};
        ASSERT_GT(server.start(), 0);
        auto peer = std::make_unique<MessagingTestPeer>(server.port());
        ASSERT_TRUE(peer->sendFrame(im::kConnect, 2, testing::connectBody("device", "appkey", "good-token")));
        ASSERT_TRUE(peer->nextFrame()) << window;
        for (uint16_t id = 1; id <= 6; ++id) {
            // Encoded here instead of through sendFrame, because the test needs the finished bytes
            // to cut them in two.
            const std::string frame = encodeImFrame(
                {im::kPublish, false, 1, testing::requestBody("ppMsgP", "561207", id, "text " + std::to_string(id))},
                defaultImMask());
            const size_t half = frame.size() / 2;
            ASSERT_TRUE(peer->sendRaw(frame.substr(0, half)));
            // Every other frame: nothing comes back for half a frame, however long one waits.
            if (id % 2 == 0) EXPECT_FALSE(peer->nextFrame(0.05)) << window << " " << id;
            ASSERT_TRUE(peer->sendRaw(frame.substr(half)));
            const auto ack = peer->nextFrame();
            ASSERT_TRUE(ack) << window << " " << id;
            EXPECT_EQ(ack->type, im::kPubAck);
            EXPECT_EQ(ImBodyReader(ack->body).u16(), id);
        }
        // Six frames sent in twelve pieces count as six, so no half was taken for a frame of its
        // own.
        EXPECT_EQ(server.countOf(im::kPublish), 6u) << window;
        peer.reset();
        EXPECT_TRUE(kqx::testing::waitFor([&] { return server.openConnections() == 0; })) << window;
    }
}

TEST_F(MessagingServerTest, StaysSilentWhenToldTo) {
    auto peer = login("good-token");
    server.setAnswerPings(false);
    server.setAnswerRequests(false);
    peer->sendRaw(std::string("\xC0\xC0\x00", 3));
    peer->sendFrame(im::kQuery, 1, testing::requestBody("qryPMsg", "", 1, ""));
    // One wait covers both requests: an answer to either the ping or the query would end it with a
    // frame.
    EXPECT_FALSE(peer->nextFrame(0.3));
    // Silence alone could also mean that nothing arrived; the count proves the query was read and
    // left unanswered on purpose.
    EXPECT_TRUE(kqx::testing::waitFor([&] { return server.countOf(im::kQuery) == 1; }));
}

TEST_F(MessagingServerTest, SendsDisconnectCorruptFramesAndDrops) {
    auto peer = login("good-token");
    server.sendDisconnect(1);
    auto disconnect = peer->nextFrame();
    ASSERT_TRUE(disconnect);
    EXPECT_EQ(disconnect->type, im::kDisconnect);
    EXPECT_EQ(ImBodyReader(disconnect->body).u16(), 1);

    server.sendCorruptFrame();
    // The peer must not hand the damaged bytes out as a frame. It is not read again afterwards;
    // the drop is checked on a new login.
    EXPECT_FALSE(peer->nextFrame(1));

    auto second = login("good-token");
    server.dropConnections();
    bool closed = false;
    (void)second->readUntilClosed(5, closed);
    EXPECT_TRUE(closed);
    // The first peer is still in scope, so reaching zero requires its connection to have ended
    // too, not just the second one.
    EXPECT_TRUE(kqx::testing::waitFor([&] { return server.openConnections() == 0; }));
}

// A cut between two frames: the publish at the cut is acknowledged before the end of the
// stream, or dropped unread; a publish sent in the same packet after it is never handled.
struct CutCase {
    MessagingServer::Cut how;
    // Decides two expectations: whether a PUBACK precedes the end of the stream, and whether the
    // publish shows up in received().
    bool acknowledged;
};

// WithParamInterface adds GetParam() only. TestWithParam would bring in a second ::testing::Test
// base beside the one from the fixture.
class MessagingServerCutTest : public MessagingServerTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(MessagingServerCutTest, CutsTheUserAtItsNextPublish) {
    auto peer = login("good-token");
    auto bystander = login("good-token");
    // Armed after both logins of the same user, so the cut falls on whichever connection publishes
    // first, here peer.
    server.cutUserAtNextPublish("238514", GetParam().how);
    // Both publishes in one write: the second reaches the server in the same read.
    peer->sendRaw(encodeImFrame({im::kPublish, false, 1, testing::requestBody("ppMsgP", "561207", 7, "first")},
                                defaultImMask()) +
                  encodeImFrame({im::kPublish, false, 1, testing::requestBody("ppMsgP", "561207", 8, "second")},
                                defaultImMask()));
    if (GetParam().acknowledged) {
        auto ack = peer->nextFrame();
        ASSERT_TRUE(ack);
        EXPECT_EQ(ack->type, im::kPubAck);
        EXPECT_EQ(ImBodyReader(ack->body).u16(), 7);
    }
    bool closed = false;
    // An empty remainder means that no acknowledgement for publish 8 slipped out before the close.
    EXPECT_EQ(peer->readUntilClosed(5, closed), "");
    EXPECT_TRUE(closed);
    EXPECT_EQ(server.cutsMade(), 1);

    std::vector<std::string> handled;
    for (const auto& received : server.received())
        if (received.request) handled.push_back(received.request->payload);
    // With AfterAnswer only "first" is recorded; with DropUnread not even that one is. CONNECT
    // entries carry no request and were filtered out above.
    EXPECT_EQ(handled, GetParam().acknowledged ? std::vector<std::string>{"first"} : std::vector<std::string>{});

    // One-shot and for one connection: the other connection of the user goes on.
    bystander->sendFrame(im::kPublish, 1, testing::requestBody("ppMsgP", "561207", 9, "third"));
    auto ack = bystander->nextFrame();
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->type, im::kPubAck);
    EXPECT_EQ(server.cutsMade(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cuts, MessagingServerCutTest,
                         ::testing::Values(CutCase{MessagingServer::Cut::AfterAnswer, true},
                                           CutCase{MessagingServer::Cut::DropUnread, false}));

// A client that goes on sending after the cut (hundreds of pipelined publishes) is read to its
// end before the server closes: closing on unread bytes would reset the stream and take the
// acknowledgement still unread on the client's side with it.
TEST_F(MessagingServerTest, ACutReadsAClientThatGoesOnSendingToItsEndSoTheAcknowledgementArrives) {
    auto peer = login("good-token");
    server.cutUserAtNextPublish("238514", MessagingServer::Cut::AfterAnswer);
    ASSERT_TRUE(peer->sendFrame(im::kPublish, 1, testing::requestBody("ppMsgP", "561207", 7, "at the cut")));
    const std::string more = encodeImFrame(
        {im::kPublish, false, 1, testing::requestBody("ppMsgP", "561207", 8, std::string(8000, 'x'))},
        defaultImMask());
    // Each send has to succeed, which also checks that the server keeps taking bytes after it has
    // decided to cut.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(peer->sendRaw(more)) << i;  // 800 KB the server never handles
    auto ack = peer->nextFrame();
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->type, im::kPubAck);
    EXPECT_EQ(ImBodyReader(ack->body).u16(), 7);
    bool closed = false;
    EXPECT_EQ(peer->readUntilClosed(5, closed), "");
    EXPECT_TRUE(closed);
    EXPECT_EQ(server.cutsMade(), 1);
}

TEST_F(MessagingServerTest, CutsWhereTheRuleSays) {
    // The rule holds a reference to this local, while the server belongs to the fixture and
    // outlives the test body. The rule therefore has to be removed before the body ends.
    std::vector<uint8_t> asked;
    server.setCutRule([&](const MessagingServer::Session& session, uint8_t type) {
        asked.push_back(type);
        // Traced for this test: CONNECT and publish give None and the connection goes on; the ping
        // gives AfterAnswer, so the pong still arrives before the close.
        return session.userId == "238514" && type == im::kPingReq ? MessagingServer::Cut::AfterAnswer
                                                                   : MessagingServer::Cut::None;
    });
    auto peer = login("good-token");
    peer->sendFrame(im::kPublish, 1, testing::requestBody("ppMsgP", "561207", 3, "kept"));
    auto ack = peer->nextFrame();
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->type, im::kPubAck);
    peer->sendRaw(std::string("\xC0\xC0\x00", 3));
    auto pong = peer->nextFrame();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->type, im::kPingResp);
    bool closed = false;
    (void)peer->readUntilClosed(5, closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(server.cutsMade(), 1);
    EXPECT_TRUE(kqx::testing::waitFor([&] { return server.openConnections() == 0; }));
    server.setCutRule({});
    // The rule was asked exactly once for each frame, in arrival order, the CONNECT included.
    EXPECT_EQ(asked, (std::vector<uint8_t>{im::kConnect, im::kPublish, im::kPingReq}));
}

TEST(MessagingServerTokens, ComeFromTheDemoAccounts) {
    std::string error;
    const auto tokens =
        imTokensOf(readAccountRecords(kqx::testing::demoDataFolder() + "/accounts.json", &error));
    EXPECT_TRUE(error.empty());
    ASSERT_EQ(tokens.count("demo-im-token-238514"), 1u);
    EXPECT_EQ(tokens.at("demo-im-token-238514"), "238514");

    const std::string broken = kqx::testing::sandboxHome() + "/accounts.json";
    // Three levels of damage: no JSON at all, a list that is a number, and a token of the wrong
    // type. Each must yield an empty map instead of an exception.
    for (const char* text :
         {"not json", "{\"accounts\": 3}", "{\"accounts\": [{\"record\": {\"Token\": 5}}]}"}) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // it is read; opening it again truncates the previous round's text.
        std::ofstream(broken) << text;
        error.clear();
        EXPECT_TRUE(imTokensOf(readAccountRecords(broken, &error)).empty()) << text;
    }
    EXPECT_TRUE(
        imTokensOf(readAccountRecords(kqx::testing::sandboxHome() + "/missing.json", &error)).empty());
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace sandbox
