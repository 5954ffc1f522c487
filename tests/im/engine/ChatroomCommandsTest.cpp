/*
 * Drives the chatroom entry points (join, join existing, quit, info) against the sandbox messaging
 * server and checks each step from several sides: the code the listener hears, what the local
 * message store holds, and which requests the server received. Joining is the central path: it may
 * empty the stored room, sends the join, and may then pull messages that end up in the store. The
 * store is a singleton and the server's request log grows through a test, so the table-driven test
 * clears the room and compares log sizes instead of absolute counts.
 */
#include <gtest/gtest.h>

#include "im/engine/EntryPoints.h"
#include "im/engine/MessageStore.h"
#include "sandbox/payloads.pb.h"
#include "tests/im/engine/GroupTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace grouptest {
namespace {

constexpr int kChatroomType = 4;
constexpr const char* kRoom = "chatroom-gold";
constexpr int64_t kEarlier = 1700000000000;
// One minute after the stored messages, so the newest stored time alone tells a pulled message
// from an old one.
constexpr int64_t kFresh = kEarlier + 60000;

using Reply = sandbox::MessagingServer::QueryReply;

class ChatroomTest : public GroupTest {
  protected:
    void SetUp() override {
        // The tests join kRoom without ever creating it, so they rely on this seeding;
        // "chatroom-none" stays unknown to the server and serves the refusal cases.
        groups_.seedDemo();
        GroupTest::SetUp();
    }

    static Vexaro::MessageStore& Store() { return Vexaro::MessageStore::Instance(); }

    // Writes straight into the store, with no request to the server. A failed ASSERT only leaves
    // this helper: the test is marked as failed, but its body runs on.
    static void StoreMessage(const std::string& room, int64_t time, const std::string& uid) {
        ASSERT_GT(Store().InsertMessage({.targetId = room,
                                         .type = kChatroomType,
                                         .objectName = "VX:TxtMsg",
                                         .senderId = "1002",
                                         .content = R"({"content":"金价上涨"})",
                                         .received = true,
                                         .notCounted = 1,
                                         .sentStatus = 30,
                                         .receivedTime = time,
                                         .sentTime = time,
                                         .messageUId = uid,
                                         .readStatus = 1}),
                  0);
    }
    static int StoredCount(const std::string& room) {
        return Store().CountMessages(room, kChatroomType, false);
    }

    // Waits for the listener and returns its code. The count travels on into the pull request, and
    // keep decides whether messages already stored survive the join.
    int Join(const char* room, int count, bool keep) {
        return Ack([&](auto* l) { Vexaro::JoinChatroom(room, kChatroomType, count, l, keep); });
    }

    // The chatroom pulls the server saw, once every earlier request of the connection was
    // answered.
    std::vector<vexaro::ChrmPullMsg> Pulls() {
        // A round trip behind whatever the engine sent before.
        (void)Call<ChatroomInfoRecorder>([](auto* l) { Vexaro::QueryChatroomInfo(kRoom, 0, 0, l); });
        // Holds the pulls of the whole test so far, not just those of the last step, and each call
        // adds one info query to the server's log.
        std::vector<vexaro::ChrmPullMsg> pulls;
        for (const auto& request : Queries("chrmPull")) {
            EXPECT_EQ(request.targetId, kRoom);
            pulls.emplace_back().ParseFromString(request.payload);
        }
        return pulls;
    }
};

// Two messages are stored and keep is false, so the stored count goes from 2 to 0 and then to 1
// when the pulled message arrives.
TEST_F(ChatroomTest, AFirstJoinDropsTheStoredChatroomThenPullsTheRecentMessages) {
    StoreMessage(kRoom, kEarlier, "old-1");
    StoreMessage(kRoom, kEarlier + 1, "old-2");
    server_.routeQuery("chrmPull", [](const auto&, const auto&) {
        vexaro::HistoryMessagesOuput answer;
        auto* message = answer.add_list();
        message->set_fromuserid("1002");
        message->set_type(kChatroomType);
        message->set_groupid(kRoom);
        message->set_classname("VX:TxtMsg");
        message->set_content(R"({"content":"今日金价"})");
        message->set_datatime(kFresh);
        message->set_status(1 | 16);
        message->set_msgid("fresh-1");
        Reply reply;
        reply.payload = answer.SerializeAsString();
        return reply;
    });

    ASSERT_EQ(Join(kRoom, 10, false), 0);
    const auto joins = Queries("joinChrm");
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].targetId, kRoom);
    EXPECT_EQ(groups_.membersOf(kChatroomType, kRoom), (std::vector<std::string>{"1001"}));

    // The pulled message is stored independently of the join's answer, hence the wait. A count of
    // 1 cannot be met by the old messages, since there were two of them.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return StoredCount(kRoom) == 1; }, messagingtest::kThreadsEnd));
    EXPECT_EQ(Store().GetLatestSendTime(kChatroomType, kRoom, false), kFresh);
    const auto pulls = Pulls();
    ASSERT_EQ(pulls.size(), 1u);
    // The room was emptied before the pull, so it asks from time 0; kEarlier + 1 here would mean
    // the old messages still counted.
    EXPECT_EQ(pulls[0].synctime(), 0);
    EXPECT_EQ(pulls[0].count(), 10);
}

// A join pulls when its count is not negative or when kept messages give it a starting time. With
// count -1, an empty room pulls nothing, while a kept message at kEarlier makes the pull start
// there. The last case stores a message too, but keep is false, so it ends like the first.
TEST_F(ChatroomTest, TheStoredMessagesAndTheCountDecideThePullAfterAJoin) {
    struct Case {
        const char* name;
        bool stored;
        bool keep;
        int count;
        bool pulls;
        int64_t pullTime;
        int storedAfter;
    };
    const Case cases[] = {
        {"nothing stored, count -1", false, false, -1, false, 0, 0},
        {"nothing stored, count 0", false, false, 0, true, 0, 0},
        {"rejoin pulls from the newest stored", true, true, -1, true, kEarlier, 1},
        {"a first join forgets what was stored", true, false, -1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one room, and the third leaves its message behind, so each has to start
        // from an empty store.
        ASSERT_TRUE(Store().ClearMessages(kRoom, kChatroomType));
        if (c.stored) StoreMessage(kRoom, kEarlier, std::string("kept-") + c.name);
        const size_t before = Pulls().size();
        ASSERT_EQ(Join(kRoom, c.count, c.keep), 0);
        const auto pulls = Pulls();
        // The growth is checked, not the total: by the third case the log already holds the second
        // case's pull. Being an ASSERT, it also guarantees that back() below is this join's own
        // pull.
        ASSERT_EQ(pulls.size() - before, c.pulls ? 1u : 0u);
        if (c.pulls) {
            EXPECT_EQ(pulls.back().synctime(), c.pullTime);
            EXPECT_EQ(pulls.back().count(), c.count);
        }
        EXPECT_EQ(StoredCount(kRoom), c.storedAfter);
    }
}

// Emptying the room does not depend on the server's consent: the join is refused, yet both the
// message and the conversation are gone.
TEST_F(ChatroomTest, AFailedFirstJoinStillEmptiesTheChatroom) {
    StoreMessage("chatroom-none", kEarlier, "gone-1");
    ASSERT_TRUE(Store().ConversationExists("chatroom-none", kChatroomType));
    EXPECT_EQ(Ack([](auto* l) { Vexaro::JoinExistChatroom("chatroom-none", kChatroomType, 10, l); }),
              sandbox::GroupService::kUnknownTarget);
    // The request did reach the server, so the refusal is the server's answer and not a local
    // check.
    EXPECT_EQ(Queries("joinChrmR").size(), 1u);
    EXPECT_EQ(StoredCount("chatroom-none"), 0);
    EXPECT_FALSE(Store().ConversationExists("chatroom-none", kChatroomType));
    // Count 10 would start a pull after a successful join; a refused one starts none.
    EXPECT_TRUE(Pulls().empty());

    // An existing chatroom joins under the same topic.
    EXPECT_EQ(Ack([](auto* l) { Vexaro::JoinExistChatroom(kRoom, kChatroomType, -1, l); }), 0);
    EXPECT_EQ(Queries("joinChrmR").size(), 2u);
}

TEST_F(ChatroomTest, QuittingDropsTheChatroomAndItsNoticesFromThenOn) {
    // Count -1 on an empty room pulls nothing, so the single pull awaited below can only come from
    // the notice.
    ASSERT_EQ(Join(kRoom, -1, false), 0);
    vexaro::NotifyMsg notice;
    notice.set_type(2);
    notice.set_time(kEarlier);
    notice.set_chrmid(kRoom);
    // Joined: a notice starts a pull.
    ASSERT_EQ(server_.pushToUser("1001", "s_ntf", "", 0, notice.SerializeAsString()), 1);
    ASSERT_TRUE(
        kqx::testing::waitFor([&] { return Queries("chrmPull").size() == 1; }, messagingtest::kThreadsEnd));

    StoreMessage(kRoom, kEarlier, "before-quit");
    ASSERT_EQ(Ack([](auto* l) { Vexaro::QuitChatroom(kRoom, kChatroomType, l); }), 0);
    EXPECT_EQ(StoredCount(kRoom), 0);
    EXPECT_FALSE(Store().ConversationExists(kRoom, kChatroomType));
    EXPECT_TRUE(groups_.membersOf(kChatroomType, kRoom).empty());

    notice.set_time(kEarlier + 1000);
    ASSERT_EQ(server_.pushToUser("1001", "s_ntf", "", 0, notice.SerializeAsString()), 1);
    // The total stays at 1: the notice sent after quitting was delivered but started no second
    // pull, even though its time is later than the first one's.
    EXPECT_EQ(Pulls().size(), 1u);
}

TEST_F(ChatroomTest, InfoGivesTheTotalAndTheMembersInTheAskedOrder) {
    for (const char* user : {"1002", "1003"}) {
        // The other two members join by a request handed directly to the group service, without
        // clients of their own. Together with the engine's join below, this fixes the join order
        // as 1002, 1003, 1001.
        sandbox::ImRequest join{"joinChrm", kRoom, 1, vexaro::ChannelInfosInput().SerializeAsString(), true};
        ASSERT_EQ(groups_.answer({0, user}, join).status, 0);
    }
    ASSERT_EQ(Join(kRoom, -1, false), 0);

    struct Case {
        int count;
        int order;
        std::vector<std::string> members;
    };
    // Order 1 lists the earliest joined first and order 2 the latest. Asking for 5 of three
    // members returns all three, and asking for 0 returns none.
    const Case cases[] = {
        {0, 0, {}},
        {2, 1, {"1002", "1003"}},
        {2, 2, {"1001", "1003"}},
        {5, 2, {"1001", "1003", "1002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << "/" << c.order);
        // The reported text is the room's total, so it stays "3" however many members the case
        // asks for.
        ASSERT_EQ(Call<ChatroomInfoRecorder>(
                      [&](auto* l) { Vexaro::QueryChatroomInfo(kRoom, c.count, c.order, l); }),
                  (Report{0, "3"}));
        auto& recorder = Last<ChatroomInfoRecorder>();
        EXPECT_EQ(recorder.nullArray.load(), c.members.empty());
        const auto members = recorder.Members();
        std::vector<std::string> ids;
        for (size_t i = 0; i < members.size(); ++i) {
            ids.push_back(members[i].userId);
            // Under order 1 each member must have joined later than the one before, under order 2
            // not later. Two equal join times would fail order 1, so the joins above need distinct
            // times.
            if (i > 0) EXPECT_NE(members[i].joinTime > members[i - 1].joinTime, c.order == 2);
        }
        EXPECT_EQ(ids, c.members);
        vexaro::ChannelInfosInput request;
        ASSERT_TRUE(request.ParseFromString(Queries("queryChrmI").back().payload));
        // The request has no fields named for these values: the count travels as page and the
        // order as number.
        EXPECT_EQ(request.page(), c.count);
        EXPECT_EQ(request.number(), c.order);
    }

    EXPECT_EQ(
        Call<ChatroomInfoRecorder>([](auto* l) { Vexaro::QueryChatroomInfo("chatroom-none", 1, 1, l); }),
        (Report{sandbox::GroupService::kUnknownTarget, "error"}));
    // The reply keeps its default status but its payload cannot be parsed, which the listener
    // hears as 30003. The route replaces the normal answers, so this comes after the checks that
    // need them.
    server_.routeQuery("queryChrmI", [](const auto&, const auto&) {
        Reply reply;
        reply.payload = "\x0a\xff";
        return reply;
    });
    EXPECT_EQ(Call<ChatroomInfoRecorder>([](auto* l) { Vexaro::QueryChatroomInfo(kRoom, 1, 1, l); }),
              (Report{30003, "error"}));
}

}  // namespace
}  // namespace grouptest
