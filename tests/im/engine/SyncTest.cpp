#include <gtest/gtest.h>

#include "im/engine/CClient.h"
#include "im/engine/ConnectionManager.h"
#include "im/engine/EngineTime.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/MessageStore.h"
#include "tests/im/engine/ReceiveTestSupport.h"
#include "tests/im/engine/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace receivetest {
namespace {

using Vexaro::CClient;
using Vexaro::MessageStore;

std::vector<int> Lefts(const std::vector<Delivered>& delivered) {
    std::vector<int> lefts;
    for (const Delivered& message : delivered) lefts.push_back(message.left);
    return lefts;
}

TEST_F(ReceiveTest, NoticeStartsAPullFromTheStoredSyncTime) {
    QueueAnswer("pullMsg", History({}, 1000));
    ConnectUser({{"T:Txt", 3}});
    ASSERT_TRUE(kqx::testing::waitFor([&] { return StoredSyncTime() == 1000; }, messagingtest::kThreadsEnd));

    // One of the five pulled messages is already stored: only four are delivered.
    Push("s_msg", DownStream("2001", 1, "T:Txt", 1003, 0, "u-3"));
    ASSERT_TRUE(messages_.WaitForCount(1));
    std::vector<std::string> batch;
    for (int i = 1; i <= 5; ++i)
        batch.push_back(DownStream("2001", 1, "T:Txt", 1000 + i, 0, "u-" + std::to_string(i)));
    QueueAnswer("pullMsg", History(batch, 5000));

    const int64_t started = Vexaro::NowMillis();
    Push("s_ntf", Notice(1, 2000));
    ASSERT_TRUE(WaitForPulls("pullMsg", 2));
    EXPECT_EQ(Pulls("pullMsg")[1].syncTime, 1000);
    EXPECT_EQ(Pulls("pullMsg")[1].isPull, 0);
    ASSERT_TRUE(messages_.WaitForCount(5));
    ASSERT_TRUE(kqx::testing::waitFor([&] { return StoredSyncTime() == 5000; }, messagingtest::kThreadsEnd));
    EXPECT_GE(Vexaro::NowMillis() - started, 40);
    auto delivered = messages_.All();
    delivered.erase(delivered.begin());
    EXPECT_EQ(Lefts(delivered), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(delivered[0].content, "{\"content\":\"hello\"}");
    EXPECT_EQ(delivered[0].uid, "u-1");
    EXPECT_EQ(MessageStore::Instance().CountMessages("2001", 1, false), 5);

    // Notices not newer than the stored sync time start nothing.
    Push("s_ntf", Notice(1, 5000));
    Push("s_ntf", Notice(1, 4000));
    Push("s_ntf", Notice(7, 9000));
    Barrier();
    EXPECT_EQ(Pulls("pullMsg").size(), 2u);
    EXPECT_EQ(Pulls("chrmPull").size(), 0u);
}

// A cut noticed while a pulled batch is being delivered (the app's own send finds the
// connection gone) must not lose the rest of the batch: it is stored already, so the next
// pull skips it as a duplicate, and only the client can still deliver it.
TEST_F(ReceiveTest, ACutInsideAPulledBatchDeliversTheRestOnceTheConnectionIsBack) {
    messages_.during = [this](const Delivered& message) {
        if (message.uid != "u-1") return;
        reached_.Raise();
        proceed_.Wait();
    };
    ConnectUser({{"T:Txt", 3}});
    std::vector<std::string> batch;
    for (int i = 1; i <= 3; ++i)
        batch.push_back(DownStream("2001", 1, "T:Txt", 1000 + i, 0, "u-" + std::to_string(i)));
    QueueAnswer("pullMsg", History(batch, 5000));
    Push("s_ntf", Notice(1, 2000));
    ASSERT_TRUE(kqx::testing::waitFor([&] { return reached_.Raised(); }, kThreadsEnd));

    // The server cuts the connection; the next send of the app finds it gone.
    ASSERT_EQ(server_.dropUser("1001"), 1);
    int sends = 0;
    ASSERT_TRUE(kqx::testing::waitFor(
        [&] {
            auto result = std::make_shared<messagingtest::RecordingQuery::Result>();
            messagingtest::Post(
                new messagingtest::RecordingQuery(result, "qryPMsg", std::to_string(++sends)));
            return !CClient::Global()->IsConnected();
        },
        kThreadsEnd));
    proceed_.Raise();
    ASSERT_TRUE(kqx::testing::waitFor([] { return !CClient::Global()->IsPulling(); }, kThreadsEnd));
    ASSERT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kThreadsEnd));
    EXPECT_EQ(MessageStore::Instance().CountMessages("2001", 1, false), 3);
    EXPECT_EQ(Uids(messages_.All()), (std::vector<std::string>{"u-1"}));  // not while disconnected

    // Back: the rest of the batch first, in order; the pull finds all three stored already.
    QueueAnswer("pullMsg", History(batch, 5000));
    ASSERT_EQ(ConnectAndWait("token-a").code, 0);
    ASSERT_TRUE(WaitForPulls("pullMsg", 3));
    Barrier();
    const auto delivered = messages_.All();
    EXPECT_EQ(Uids(delivered), (std::vector<std::string>{"u-1", "u-2", "u-3"}));
    EXPECT_EQ(Lefts(delivered), (std::vector<int>{2, 1, 0}));
}

// A store that cannot grow (a full disk) cannot write what arrives: each message still
// reaches the listener, unsaved (local id 0), instead of being taken for a copy and dropped,
// and the stored sync time stays below the first of them, so that the next pull asks for
// them again and stores them once there is room, without showing them twice, also when a
// pull brings them back while the disk is still full. The user's own messages from another
// device, pulled or pushed, are kept the same way.
TEST_F(ReceiveTest, MessagesTheStoreCannotWriteAreDeliveredAndPulledAgain) {
    QueueAnswer("pullMsg", History({}, 1000));
    ConnectUser({{"T:Txt", 3}});
    ASSERT_TRUE(kqx::testing::waitFor([&] { return StoredSyncTime() == 1000; }, kThreadsEnd));
    MessageStore& store = MessageStore::Instance();
    const std::string stored = DownStream("2001", 1, "T:Txt", 1001, 0, "u-1");
    Push("s_msg", stored);
    ASSERT_TRUE(messages_.WaitForCount(1));

    storetest::CapStoreSize(store, true);
    const std::string large = storetest::LargeContent();
    const std::string theirs = WithContent(DownStream("2001", 1, "T:Txt", 1002, 0, "u-2"), large);
    const std::string mine = WithContent(DownStream("2001", 1, "T:Txt", 1003, 0, "u-3", "", 1), large);
    QueueAnswer("pullMsg", History({stored, theirs, mine}, 5000));
    Push("s_ntf", Notice(1, 2000));
    ASSERT_TRUE(messages_.WaitForCount(3));
    ASSERT_TRUE(kqx::testing::waitFor([] { return !CClient::Global()->IsPulling(); }, kThreadsEnd));
    auto delivered = messages_.All();
    EXPECT_EQ(Uids(delivered), (std::vector<std::string>{"u-1", "u-2", "u-3"}));
    EXPECT_EQ(delivered[1].messageId, 0);
    EXPECT_EQ(delivered[2].messageId, 0);
    EXPECT_EQ(Lefts({delivered[1], delivered[2]}), (std::vector<int>{1, 0}));
    EXPECT_EQ(delivered[2].direction, 0);
    EXPECT_EQ(StoredSyncTime(), 1001);

    // Pushed with QoS 1, which raises the sync time once written: not here.
    const std::string pushed = WithContent(DownStream("2001", 1, "T:Txt", 1004, 1, "u-4"), large);
    Push("s_msg", pushed, "", 1);
    Push("ppMsgP", UpStream("T:Txt", large), "2001");
    ASSERT_TRUE(messages_.WaitForCount(5));
    delivered = messages_.All();
    EXPECT_EQ(delivered[3].messageId, 0);
    EXPECT_EQ(delivered[4].messageId, 0);
    EXPECT_EQ(delivered[4].senderId, "1001");
    EXPECT_EQ(StoredSyncTime(), 1001);
    EXPECT_EQ(store.CountMessages("2001", 1, false), 1);

    // Pulled again while the disk is still full (a pull follows every notice): the screens
    // have them already, so only the new one is delivered, unsaved too.
    const std::string sixth = WithContent(DownStream("2001", 1, "T:Txt", 1006, 0, "u-6"), large);
    QueueAnswer("pullMsg", History({theirs, mine, pushed, sixth}, 5000));
    Push("s_ntf", Notice(1, 3000));
    ASSERT_TRUE(WaitForPulls("pullMsg", 3));
    EXPECT_EQ(Pulls("pullMsg")[2].syncTime, 1001);
    ASSERT_TRUE(kqx::testing::waitFor([] { return !CClient::Global()->IsPulling(); }, kThreadsEnd));
    Barrier();
    ASSERT_TRUE(messages_.WaitForCount(6));
    delivered = messages_.All();
    ASSERT_EQ(delivered.size(), 6u);
    EXPECT_EQ(delivered[5].uid, "u-6");
    EXPECT_EQ(delivered[5].messageId, 0);
    EXPECT_EQ(StoredSyncTime(), 1001);

    // Room again: the next pull asks from below them and stores them; only the new one is
    // delivered.
    storetest::CapStoreSize(store, false);
    const std::string later = DownStream("2001", 1, "T:Txt", 5500, 0, "u-5");
    QueueAnswer("pullMsg", History({theirs, mine, pushed, sixth, later}, 6000));
    Push("s_ntf", Notice(1, 6000));
    ASSERT_TRUE(WaitForPulls("pullMsg", 4));
    EXPECT_EQ(Pulls("pullMsg")[3].syncTime, 1001);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return StoredSyncTime() == 6000; }, kThreadsEnd));
    Barrier();
    delivered = messages_.All();
    ASSERT_EQ(delivered.size(), 7u);
    EXPECT_EQ(delivered[6].uid, "u-5");
    EXPECT_EQ(delivered[6].left, 0);
    EXPECT_EQ(store.CountMessages("2001", 1, false), 6);
    for (const char* uid : {"u-2", "u-3", "u-4", "u-6"}) {
        Vexaro::MessageRecord record;
        EXPECT_TRUE(store.GetMessageByUId(uid, record)) << uid;
    }
}

// The same in a chatroom: its base time stays below a message that could not be written,
// also when nothing of the chatroom is stored, so that the next notice pulls it again.
TEST_F(ReceiveTest, AChatroomMessageTheStoreCannotWriteIsPulledAgain) {
    ConnectUser({{"T:Txt", 3}});
    CClient& client = *CClient::Global();
    ASSERT_EQ(JoinChatroom("room-1"), 0);
    MessageStore& store = MessageStore::Instance();
    const std::string large =
        WithContent(DownStream("2001", 4, "T:Txt", 600, 0, "c-1", "room-1"), storetest::LargeContent());

    storetest::CapStoreSize(store, true);
    QueueAnswer("chrmPull", History({large}, 0));
    Push("s_ntf", Notice(2, 500, "room-1"));
    ASSERT_TRUE(messages_.WaitForCount(1));
    EXPECT_EQ(messages_.All()[0].messageId, 0);
    Barrier();
    EXPECT_EQ(client.GetChatroomSyncTime("room-1"), 0);

    storetest::CapStoreSize(store, false);
    QueueAnswer("chrmPull", History({large, DownStream("2001", 4, "T:Txt", 700, 0, "c-2", "room-1")}, 0));
    Push("s_ntf", Notice(2, 800, "room-1"));
    ASSERT_TRUE(WaitForPulls("chrmPull", 2));
    EXPECT_EQ(Pulls("chrmPull")[1].syncTime, 599);
    ASSERT_TRUE(messages_.WaitForCount(2));
    EXPECT_EQ(Uids(messages_.All()), (std::vector<std::string>{"c-1", "c-2"}));
    EXPECT_EQ(store.CountMessages("room-1", 4, false), 2);
    ASSERT_TRUE(
        kqx::testing::waitFor([&] { return client.GetChatroomSyncTime("room-1") == 700; }, kThreadsEnd));
}

TEST_F(ReceiveTest, NoticesDuringAPullCauseOneMorePullOnlyWhileStillOlder) {
    QueueAnswer("pullMsg", History({}, 1000));
    ConnectUser();
    ASSERT_TRUE(kqx::testing::waitFor([&] { return StoredSyncTime() == 1000; }, messagingtest::kThreadsEnd));
    struct Round {
        int64_t first;
        int64_t queued[2];
        int64_t answer;     // sync time of the held pull's answer
        size_t pullsAfter;  // including the connect's pull
        int64_t extraFrom;  // sync time of the extra pull, when there is one
    };
    const Round rounds[] = {
        {2000, {3000, 4000}, 3500, 3, 3500},  // the newest notice is still newer: one more pull
        {5000, {6000, 7000}, 9000, 4, 0},     // caught up: the queue is dropped
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.first);
        const size_t before = Pulls("pullMsg").size();
        Hold("pullMsg");
        QueueAnswer("pullMsg", History({}, round.answer));
        if (round.extraFrom != 0) QueueAnswer("pullMsg", History({}, round.queued[1] + 200));
        Push("s_ntf", Notice(1, round.first));
        ASSERT_TRUE(WaitForPulls("pullMsg", before + 1));
        ASSERT_TRUE(CClient::Global()->IsPulling());
        for (int64_t time : round.queued) Push("s_ntf", Notice(1, time));
        Release();
        ASSERT_TRUE(WaitForPulls("pullMsg", round.pullsAfter));
        ASSERT_TRUE(kqx::testing::waitFor([] { return !CClient::Global()->IsPulling(); },
                                          messagingtest::kThreadsEnd));
        Barrier();
        const auto pulls = Pulls("pullMsg");
        ASSERT_EQ(pulls.size(), round.pullsAfter);
        if (round.extraFrom != 0) EXPECT_EQ(pulls.back().syncTime, round.extraFrom);
    }
}

TEST_F(ReceiveTest, ChatroomNoticesPullFromTheBaseTime) {
    ConnectUser({{"T:Txt", 3}});
    CClient& client = *CClient::Global();
    ASSERT_EQ(JoinChatroom("room-1"), 0);

    // No stored time: the notice's own time is the base.
    QueueAnswer("chrmPull", History({DownStream("2001", 4, "T:Txt", 600, 0, "c-1", "room-1"),
                                     DownStream("1001", 4, "T:Txt", 700, 0, "c-2", "room-1")},
                                    0));
    Push("s_ntf", Notice(2, 500, "room-1"));
    ASSERT_TRUE(WaitForPulls("chrmPull", 1));
    EXPECT_EQ(Pulls("chrmPull")[0].targetId, "room-1");
    EXPECT_EQ(Pulls("chrmPull")[0].syncTime, 500);
    ASSERT_TRUE(messages_.WaitForCount(2));
    EXPECT_EQ(Lefts(messages_.All()), (std::vector<int>{1, 0}));
    EXPECT_EQ(messages_.All()[1].direction, 0);
    EXPECT_EQ(messages_.All()[1].readStatus, 1);
    EXPECT_EQ(client.GetChatroomSyncTime("room-1"), 700);

    Push("s_ntf", Notice(2, 650, "room-1"));
    Barrier();
    EXPECT_EQ(Pulls("chrmPull").size(), 1u);
    Push("s_ntf", Notice(2, 800, "room-1"));
    ASSERT_TRUE(WaitForPulls("chrmPull", 2));
    EXPECT_EQ(Pulls("chrmPull")[1].syncTime, 700);

    // Notices during a pull: one more pull while the base is still older than the newest.
    Barrier();
    Hold("chrmPull");
    QueueAnswer("chrmPull", History({DownStream("2001", 4, "T:Txt", 1050, 0, "c-3", "room-1")}, 0));
    Push("s_ntf", Notice(2, 900, "room-1"));
    ASSERT_TRUE(WaitForPulls("chrmPull", 3));
    Push("s_ntf", Notice(2, 1000, "room-1"));
    Push("s_ntf", Notice(2, 1100, "room-1"));
    Release();
    ASSERT_TRUE(WaitForPulls("chrmPull", 4));
    EXPECT_EQ(Pulls("chrmPull")[3].syncTime, 1050);
    Barrier();
    EXPECT_EQ(Pulls("chrmPull").size(), 4u);

    // A quit chatroom ignores its notices until it is joined again.
    client.SetChatroomQuit("room-1", true);
    Push("s_ntf", Notice(2, 5000, "room-1"));
    Barrier();
    EXPECT_EQ(Pulls("chrmPull").size(), 4u);
    ASSERT_EQ(JoinChatroom("room-1"), 0);
    Push("s_ntf", Notice(2, 5000, "room-1"));
    ASSERT_TRUE(WaitForPulls("chrmPull", 5));
}

TEST_F(ReceiveTest, OnlyAChatroomTheServerLetTheUserJoinGetsAState) {
    ConnectUser({{"T:Txt", 3}});
    CClient& client = *CClient::Global();
    server_.setQueryAnswer(1, "");
    ASSERT_EQ(JoinChatroom("room-refused"), 1);
    server_.setQueryAnswer(0, "");
    struct Case {
        const char* what;
        std::string topic;
        std::string payload;
        uint8_t qos;
    };
    const Case cases[] = {
        {"a notice for a chatroom never joined", "s_ntf", Notice(2, 500, "room-x"), 0},
        {"a notice for the chatroom whose join was refused", "s_ntf", Notice(2, 500, "room-refused"), 0},
        {"a chatroom message pushed with QoS 1", "s_msg",
         DownStream("2001", 4, "T:Txt", 600, 1, "c-1", "room-y"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Push(c.topic, c.payload, "", c.qos);
        Barrier();
        EXPECT_EQ(client.KnownChatroomCount(), 0u);
        EXPECT_TRUE(Pulls("chrmPull").empty());
    }
    for (int i = 0; i < 500; ++i) Push("s_ntf", Notice(2, 500, "room-" + std::to_string(i)));
    Barrier();
    EXPECT_EQ(client.KnownChatroomCount(), 0u);
    EXPECT_TRUE(Pulls("chrmPull").empty());

    ASSERT_EQ(JoinChatroom("room-ok"), 0);
    EXPECT_EQ(client.KnownChatroomCount(), 1u);
    Push("s_ntf", Notice(2, 500, "room-ok"));
    ASSERT_TRUE(WaitForPulls("chrmPull", 1));
    EXPECT_EQ(Pulls("chrmPull")[0].targetId, "room-ok");
}

TEST_F(ReceiveTest, NoticesDuringAPullKeepOnlyTheNewest) {
    ConnectUser({{"T:Txt", 3}});
    CClient& client = *CClient::Global();
    ASSERT_EQ(JoinChatroom("room-1"), 0);
    struct Case {
        const char* topic;
        int noticeType;
        std::string chatroomId;
        std::string answer;  // brings the client up to 2250
    };
    const Case cases[] = {
        {"pullMsg", 1, "", History({}, 2250)},
        {"chrmPull", 2, "room-1", History({DownStream("2001", 4, "T:Txt", 2250, 0, "c-1", "room-1")}, 0)},
    };
    int marker = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        const size_t before = Pulls(c.topic).size();
        Hold(c.topic);
        QueueAnswer(c.topic, c.answer);
        Push("s_ntf", Notice(c.noticeType, 1000, c.chatroomId));
        ASSERT_TRUE(WaitForPulls(c.topic, before + 1));
        // Newest first: the last one to arrive is the oldest.
        for (int64_t time = 2299; time >= 2000; --time)
            Push("s_ntf", Notice(c.noticeType, time, c.chatroomId));
        // Handled in order: once a message pushed after them is delivered, so are they.
        const size_t delivered = messages_.Count();
        ++marker;
        Push("s_msg", DownStream("2001", 1, "T:Txt", 100 + marker, 0, "marker-" + std::to_string(marker)));
        ASSERT_TRUE(messages_.WaitForCount(delivered + 1));
        EXPECT_EQ(client.PendingNoticeCount(), 1u);

        // The newest notice is still newer than the answer: one more pull, from there.
        Release();
        ASSERT_TRUE(WaitForPulls(c.topic, before + 2));
        Barrier();
        const auto pulls = Pulls(c.topic);
        ASSERT_EQ(pulls.size(), before + 2);
        EXPECT_EQ(pulls.back().syncTime, 2250);
        EXPECT_EQ(client.PendingNoticeCount(), 0u);
    }
}

TEST(SyncWorker, ForcesAPullOnlyAfterMoreThan180Seconds) {
    struct Case {
        int64_t now;
        int64_t last;
        bool stale;
    };
    const Case cases[] = {
        {1181, 1000, true}, {1180, 1000, false}, {1000, 1000, false}, {181, 0, true}, {999, 1000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(CClient::SyncIsStale(c.now, c.last), c.stale);
    }
}

TEST_F(ReceiveTest, WorkerPassRepairsStalledPulls) {
    ConnectUser();
    CClient& client = *CClient::Global();
    const int64_t last = client.LastSyncTime();
    ASSERT_GT(last, 0);

    client.WorkerPass(last + 180);
    Barrier();
    EXPECT_EQ(Pulls("pullMsg").size(), 1u);
    client.WorkerPass(last + 181);
    ASSERT_TRUE(WaitForPulls("pullMsg", 2));
    EXPECT_EQ(Pulls("pullMsg")[1].isPull, 0);

    // A chatroom pull left unanswered while notices wait is forced again after 3 seconds.
    ASSERT_EQ(JoinChatroom("room-9"), 0);
    QueueSilence("chrmPull");
    Push("s_ntf", Notice(2, 500, "room-9"));
    ASSERT_TRUE(WaitForPulls("chrmPull", 1));
    Push("s_ntf", Notice(2, 600, "room-9"));
    Barrier();
    const int64_t now = Vexaro::NowMillis() / 1000;
    client.WorkerPass(now + 1);
    Barrier();
    EXPECT_EQ(Pulls("chrmPull").size(), 1u);
    client.WorkerPass(now + 10);
    ASSERT_TRUE(WaitForPulls("chrmPull", 2));
    EXPECT_EQ(Pulls("chrmPull")[1].syncTime, 600);
}

TEST_F(ReceiveTest, FailedPullKeepsThePullingFlagUntilTheWorkerForcesOne) {
    QueueAnswer("pullMsg", "", 1);
    ConnectUser();
    CClient& client = *CClient::Global();
    ASSERT_TRUE(client.IsPulling());
    Push("s_ntf", Notice(1, 500));
    Barrier();
    EXPECT_EQ(Pulls("pullMsg").size(), 1u);
    client.WorkerPass(client.LastSyncTime() + 181);
    ASSERT_TRUE(WaitForPulls("pullMsg", 2));
}

TEST_F(ReceiveTest, DisconnectForgetsChatroomsAndQueuedNotices) {
    ConnectUser();
    CClient& client = *CClient::Global();
    ASSERT_EQ(JoinChatroom("room-1"), 0);
    ASSERT_EQ(JoinChatroom("room-2"), 0);
    client.SetChatroomSyncTime("room-1", 700);
    client.SetChatroomQuit("room-2", true);
    Vexaro::Disconnect(2);
    EXPECT_EQ(client.GetChatroomSyncTime("room-1"), 0);
    EXPECT_EQ(client.KnownChatroomCount(), 0u);

    // After the next connection a chatroom is followed again once it is joined again.
    ASSERT_EQ(ConnectAndWait("token-a").code, 0);
    ASSERT_TRUE(WaitForPulls("pullMsg", 2));
    Push("s_ntf", Notice(2, 500, "room-2"));
    Barrier();
    EXPECT_TRUE(Pulls("chrmPull").empty());
    ASSERT_EQ(JoinChatroom("room-2"), 0);
    Push("s_ntf", Notice(2, 500, "room-2"));
    ASSERT_TRUE(WaitForPulls("chrmPull", 1));
}

}  // namespace
}  // namespace receivetest
