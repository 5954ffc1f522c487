/*
 * Asks GetRemoteHistoryMessages for a conversation's history and checks the outcome against what a
 * scripted sandbox server answers. A test connects, sets the answer for a query topic, then calls
 * Fetch, which waits for the single outcome and returns it as a copy. The tests cover the
 * conversion of messages, the topic chosen for a conversation type, and failures, which are
 * expected as 33007. The silent-server case moves the engine's clock, so it does not wait for real
 * time to pass.
 */
#include <gtest/gtest.h>

#include "im/engine/CClient.h"
#include "im/engine/EngineTime.h"
#include "im/engine/EntryPoints.h"
#include "sandbox/payloads.pb.h"
#include "tests/im/engine/MessageCommandTestSupport.h"
#include "tests/im/engine/MessagingTestSupport.h"

namespace messagingtest {
namespace {

namespace im = sandbox::im;
using messagetest::HistoryRecorder;
using messagetest::RequestsOf;
using Reply = sandbox::MessagingServer::QueryReply;

Reply Answer(uint16_t status, std::string payload, bool answer = true) {
    Reply reply;
    reply.status = status;
    reply.payload = std::move(payload);
    reply.answer = answer;
    return reply;
}

class HistoryTest : public MessagingTest {
  protected:
    void ConnectAs1001() {
        InitEngine();
        ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
    }

    // Asks for history and waits for its one outcome. With unansweredTopic, the server keeps
    // silent on that topic: once the query has arrived, the engine's clock moves past the
    // answer time-out instead of the test waiting it out.
    messagetest::HistoryOutcome Fetch(int type, int64_t recordTime = 1700000005000, int count = 20,
                                      const char* unansweredTopic = nullptr) {
        HistoryRecorder history;
        // Counted before the call, because an earlier request on the same topic would otherwise
        // pass for this one and the clock would move too soon. In the time-out case below two
        // requests came before, so the wait is for a third.
        const size_t asked = unansweredTopic ? RequestsOf(server_, im::kQuery, unansweredTopic).size() : 0;
        EXPECT_EQ(Vexaro::GetRemoteHistoryMessages("1002", type, recordTime, count, &history), 1);
        if (unansweredTopic) {
            EXPECT_TRUE(kqx::testing::waitFor(
                [&] { return RequestsOf(server_, im::kQuery, unansweredTopic).size() > asked; }, kThreadsEnd));
            EXPECT_TRUE(AdvanceClock(timings_.responseTimeout + 1));
        }
        EXPECT_TRUE(history.WaitForCount(1));
        const auto all = history.All();
        EXPECT_EQ(all.size(), 1u);
        // Without an outcome, -1 gives the caller an error that no test expects, instead of an
        // index into an empty list.
        return all.empty() ? messagetest::HistoryOutcome{-1, {}} : all[0];
    }
};

void AddMessage(vexaro::HistoryMessagesOuput& answer, const std::string& from, const std::string& content,
                int64_t time, const char* uid) {
    auto* message = answer.add_list();
    message->set_fromuserid(from);
    message->set_classname("VX:TxtMsg");
    message->set_content(content);
    message->set_datatime(time);
    // Without a uid the field stays unset, and the listener is expected to see an empty uid.
    if (uid != nullptr) message->set_msgid(uid);
}

TEST_F(HistoryTest, MessagesComeBackWithTheirDirectionAndAreNeverStored) {
    ConnectAs1001();
    vexaro::HistoryMessagesOuput answer;
    AddMessage(answer, "1002", "{\"content\":\"from the peer\"}", 1700000001000, "U-1");
    AddMessage(answer, "1001", "{\"content\":\"mine\"}", 1700000002000, nullptr);
    server_.routeQuery("qryPMsg",
                       [&answer](const auto&, const auto&) { return Answer(0, answer.SerializeAsString()); });

    // AddMessage sets no time of receipt, so the engine's own clock is read on both sides of the
    // fetch to bound the one it fills in.
    const int64_t before = Vexaro::NowMillis();
    const auto outcome = Fetch(1);
    const int64_t after = Vexaro::NowMillis();
    ASSERT_FALSE(outcome.error.has_value());
    ASSERT_EQ(outcome.messages.size(), 2u);
    const auto& peer = outcome.messages[0];
    EXPECT_EQ(peer.targetId, "1002");
    EXPECT_EQ(peer.senderId, "1002");
    EXPECT_EQ(peer.objectName, "VX:TxtMsg");
    EXPECT_EQ(peer.content, "{\"content\":\"from the peer\"}");
    EXPECT_EQ(peer.uid, "U-1");
    EXPECT_EQ(peer.type, 1);
    EXPECT_EQ(peer.direction, 1);
    EXPECT_EQ(peer.readStatus, 1);
    EXPECT_EQ(peer.sentStatus, 30);
    EXPECT_EQ(peer.sentTime, 1700000001000);
    EXPECT_GE(peer.receivedTime, before);
    EXPECT_LE(peer.receivedTime, after);
    EXPECT_EQ(peer.messageId, 0);
    const auto& mine = outcome.messages[1];
    EXPECT_EQ(mine.senderId, "1001");
    EXPECT_EQ(mine.direction, 0);
    EXPECT_EQ(mine.uid, "");
    EXPECT_EQ(mine.sentTime, 1700000002000);

    const auto queries = RequestsOf(server_, im::kQuery, "qryPMsg");
    ASSERT_EQ(queries.size(), 1u);
    // The peer's id travels inside the payload, and the request's own target stays empty.
    EXPECT_EQ(queries[0].request->targetId, "");
    vexaro::HistoryMessageInput input;
    ASSERT_TRUE(input.ParseFromString(queries[0].request->payload));
    EXPECT_EQ(input.targetid(), "1002");
    EXPECT_EQ(input.datatime(), 1700000005000);
    EXPECT_EQ(input.size(), 20);
    EXPECT_EQ(Vexaro::GetMessageCount("1002", 1), 0);
}

TEST_F(HistoryTest, TheTopicFollowsTheConversationTypeAndAnEmptyListIsSuccess) {
    ConnectAs1001();
    server_.setQueryAnswer(0, "");
    const std::pair<int, const char*> cases[] = {{1, "qryPMsg"}, {2, "qryDMsg"}, {3, "qryGMsg"},
                                                 {4, "qryPMsg"}, {5, "qryCMsg"}, {6, "qrySMsg"},
                                                 {7, "qryPMsg"}};
    for (const auto& [type, topic] : cases) {
        // Types 1, 4 and 7 share qryPMsg, so the check is for one more than before: type 4 starts
        // at 1 and must end at 2.
        const size_t before = RequestsOf(server_, im::kQuery, topic).size();
        const auto outcome = Fetch(type);
        EXPECT_FALSE(outcome.error.has_value()) << "type " << type;
        EXPECT_TRUE(outcome.messages.empty()) << "type " << type;
        EXPECT_EQ(RequestsOf(server_, im::kQuery, topic).size(), before + 1) << "type " << type;
    }
}

TEST_F(HistoryTest, EveryFailureReports33007) {
    ConnectAs1001();
    struct Case {
        const char* name;
        Reply reply;
    };
    // The broken payload's literal is split because a and b are hex digits and would be drawn into
    // the escape before them; the length 4 counts two escaped bytes and two letters.
    const Case cases[] = {
        {"a refusal", Answer(5, "")},
        {"an answer that does not decode", Answer(0, std::string("\x0a\x05"
                                                                 "ab",
                                                                 4))},
        {"no answer (time-out)", Answer(0, "", false)},
    };
    for (const Case& c : cases) {
        server_.routeQuery("qryGMsg", [reply = c.reply](const auto&, const auto&) { return reply; });
        // Type 3 goes out on qryGMsg; for the silent reply Fetch is also given that topic, so that
        // it moves the clock.
        const auto outcome = Fetch(3, 1700000005000, 20, c.reply.answer ? nullptr : "qryGMsg");
        EXPECT_EQ(outcome.error, 33007) << c.name;
    }
}

TEST_F(HistoryTest, WithoutAConnectionThe33007ArrivesBeforeTheCallReturns) {
    InitEngine();
    HistoryRecorder history;
    EXPECT_EQ(Vexaro::GetRemoteHistoryMessages("1002", 1, 0, 20, &history), 1);
    // Read without waiting: the error must already be there. The call still returns 1, so its
    // return value does not tell of the failure.
    const auto all = history.All();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].error, 33007);
}

}  // namespace
}  // namespace messagingtest
