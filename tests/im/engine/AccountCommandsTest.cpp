/*
 * Runs the client's account entry points against a scripted messaging server and checks what comes
 * back. A typical test passes a recording listener to a Vexaro call, compares the code and text it
 * heard with a Report, then looks at the queries the server received and at the state left in
 * accounts_ or the MessageStore. Queries(topic) keeps growing during a test, so the index picks
 * the call being checked. routeQuery replaces the server's normal answer for a topic, and later
 * calls in the same test get the replacement too. The signed-in user is "1001".
 */
#include <gtest/gtest.h>

#include "im/engine/CClient.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/MessageStore.h"
#include "im/engine/UserRecord.h"
#include "sandbox/payloads.pb.h"
#include "tests/im/engine/AccountTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace accounttest {
namespace {

using Reply = sandbox::MessagingServer::QueryReply;
using grouptest::AckRecorder;
using grouptest::CreateRecorder;

// The payload defaults to empty, so a refusal needs only its status, as in Answer(7). Status 0
// with a payload plays a successful answer whose bytes the client must parse.
Reply Answer(uint16_t status, std::string payload = "") {
    Reply reply;
    reply.status = status;
    reply.payload = std::move(payload);
    return reply;
}

// Bytes that are no protocol-buffers message: a field that claims more bytes than follow.
const std::string kUnreadable(
    "\x0a\x05"
    "ab",
    4);

template <typename Message>
Message Decoded(const sandbox::ImRequest& request) {
    Message message;
    // EXPECT is used because ASSERT returns without a value and so does not compile in a function
    // that returns one. After a failed parse the test is marked failed but goes on with whatever
    // the message then holds.
    EXPECT_TRUE(message.ParseFromString(request.payload));
    return message;
}

// Requests of several topics are read through this one message type, so starttime() yields
// whatever string the request carries there: a user id for "addBlack", a conversation target for
// "blkPPush", a service id for "mcFollow".
std::string Text(const sandbox::ImRequest& request) {
    return Decoded<vexaro::AddUnpushPeriodInput>(request).starttime();
}

int32_t StoredBlock(const std::string& targetId, int32_t type) {
    // The tests compare the loaded status with 0 or 100. Starting at -100 means a load that leaves
    // the variable alone cannot pass for either.
    int32_t status = -100;
    EXPECT_TRUE(Vexaro::LoadConversationNotificationStatus(targetId.c_str(), type, status));
    return status;
}

TEST_F(AccountTest, BlacklistAddStatusAndRemoveRoundTrip) {
    EXPECT_EQ(Ack([](auto* listener) { Vexaro::AddToBlacklist("1002", listener); }), 0);
    EXPECT_EQ(accounts_.blacklistOf("1001"), (std::vector<std::string>{"1002"}));
    // For this query the text holds the finding: "101" for a listed user and "0" for one that is
    // not. The code is 0 both times, because the query itself succeeded.
    EXPECT_EQ(Biz([](auto* listener) { Vexaro::GetBlacklistStatus("1002", listener); }), (Report{0, "101"}));
    EXPECT_EQ(Biz([](auto* listener) { Vexaro::GetBlacklistStatus("1003", listener); }), (Report{0, "0"}));

    EXPECT_EQ(Ack([](auto* listener) { Vexaro::RemoveFromBlacklist("1002", listener); }), 0);
    EXPECT_EQ(Biz([](auto* listener) { Vexaro::GetBlacklistStatus("1002", listener); }), (Report{0, "0"}));

    // "blackStat" was sent for 1002, 1003 and 1002 again, so index 0 is the first query for 1002.
    // The user id has to travel in the payload while the request's own targetId stays empty,
    // unlike the "userInf" query further down.
    for (const char* topic : {"addBlack", "blackStat", "rmBlack"}) {
        const auto requests = Queries(topic);
        ASSERT_FALSE(requests.empty()) << topic;
        EXPECT_EQ(Text(requests[0]), "1002") << topic;
        EXPECT_EQ(requests[0].targetId, "") << topic;
    }
}

TEST_F(AccountTest, BlacklistStatusPassesOtherServerStatusesOnWithValueZero) {
    // The refusal status must arrive unchanged as the listener's code, with "0" as the text. For a
    // call that is only acknowledged, such as AddToBlacklist below, the status is the whole
    // result.
    server_.routeQuery("blackStat", [](const auto&, const auto&) { return Answer(7); });
    EXPECT_EQ(Biz([](auto* listener) { Vexaro::GetBlacklistStatus("1002", listener); }), (Report{7, "0"}));
    server_.routeQuery("addBlack", [](const auto&, const auto&) { return Answer(9); });
    EXPECT_EQ(Ack([](auto* listener) { Vexaro::AddToBlacklist("1002", listener); }), 9);
}

TEST_F(AccountTest, BlacklistJoinsTheIdsWithLineFeedsSkippingEmptyOnes) {
    EXPECT_EQ(Call<BlacklistRecorder>([](auto* listener) { Vexaro::GetBlacklist(listener); }),
              (Report{0, ""}));
    const auto request = Decoded<vexaro::ChannelInfosInput>(Queries("getBlack").at(0));
    // page() returns 0 for an unset field as well, so only has_page() shows that the client really
    // wrote the zero into the request.
    EXPECT_TRUE(request.has_page());
    EXPECT_EQ(request.page(), 0);

    vexaro::ChannelInvitationInput answer;
    // The empty id in the middle must leave no blank line: "1002", "" and "1003" become
    // "1002\n1003", not "1002\n\n1003".
    for (const char* id : {"1002", "", "1003"}) answer.add_users(id);
    // The handler holds answer by reference and serialises it each time it runs, so answer has to
    // outlive the calls that use this route.
    server_.routeQuery("getBlack",
                       [&](const auto&, const auto&) { return Answer(0, answer.SerializeAsString()); });
    EXPECT_EQ(Call<BlacklistRecorder>([](auto* listener) { Vexaro::GetBlacklist(listener); }),
              (Report{0, "1002\n1003"}));

    // A status of 0 does not make the call a success. Bytes that fail to parse turn into the
    // client's own code 30003, whereas the refusal below keeps the server's status 3; the text is
    // "error" in both.
    server_.routeQuery("getBlack", [](const auto&, const auto&) { return Answer(0, kUnreadable); });
    EXPECT_EQ(Call<BlacklistRecorder>([](auto* listener) { Vexaro::GetBlacklist(listener); }),
              (Report{30003, "error"}));
    server_.routeQuery("getBlack", [](const auto&, const auto&) { return Answer(3); });
    EXPECT_EQ(Call<BlacklistRecorder>([](auto* listener) { Vexaro::GetBlacklist(listener); }),
              (Report{3, "error"}));
}

// Types 1, 5, 6, 7 and 8 use the PPush topics, while 2, 3 and 4 use the DPush ones. Within each
// family, setting picks "blk" or "unblk" by the flag and getting picks "qry".
TEST_F(AccountTest, PushBlockingUsesTheTopicOfTheConversationKind) {
    struct Case {
        int32_t type;
        bool set;
        // Read only when set is true; a query ignores it.
        bool blocked;
        const char* topic;
    };
    const Case cases[] = {
        {1, true, true, "blkPPush"},    {5, true, true, "blkPPush"},   {6, true, false, "unblkPPush"},
        {7, false, false, "qryPPush"},  {8, false, false, "qryPPush"}, {2, true, true, "blkDPush"},
        {3, true, false, "unblkDPush"}, {4, true, true, "blkDPush"},   {3, false, false, "qryDPush"},
    };
    for (const Case& c : cases) {
        // Putting the type into the target ties a request to its case: type 5 must send "t5".
        const std::string target = "t" + std::to_string(c.type);
        // The listener's report is dropped on purpose, since this test is only about which topic
        // carries the request and with what target.
        Biz([&](auto* listener) {
            if (c.set)
                Vexaro::SetConversationNotificationStatus(target.c_str(), c.type, c.blocked, listener);
            else
                Vexaro::GetConversationNotificationStatus(target.c_str(), c.type, listener);
        });
        const auto requests = Queries(c.topic);
        ASSERT_FALSE(requests.empty()) << c.topic << " for type " << c.type;
        // A topic can occur in more than one case, so the newest request is the one to check.
        // After the type 5 case "blkPPush" holds "t1" and then "t5", and back() gives "t5".
        EXPECT_EQ(Text(requests.back()), target) << c.topic;
    }
}

TEST_F(AccountTest, PushBlockingIsStoredAndQueriedForPrivateAndGroupConversations) {
    // Type 1 stands for the private kind and type 3 for the group kind, which is why type != 1
    // below serves as the server's group flag.
    for (const auto& conversation : {std::pair<std::string, int32_t>{"1002", 1}, {"800001", 3}}) {
        const std::string& target = conversation.first;
        const int32_t type = conversation.second;
        SCOPED_TRACE(target);
        EXPECT_EQ(
            Biz([&](auto* l) { Vexaro::SetConversationNotificationStatus(target.c_str(), type, true, l); }),
            (Report{0, "100"}));
        EXPECT_TRUE(accounts_.pushBlocked("1001", type != 1, target));
        EXPECT_EQ(StoredBlock(target, type), 100);

        // The server's finding wins over what the store held.
        ASSERT_TRUE(Vexaro::MessageStore::Instance().SetNotificationStatus(target, type, 0));
        // The store was just set to 0, so a report of 100 can only come from the server. The check
        // after it shows that the query also writes the server's answer back into the store.
        EXPECT_EQ(Biz([&](auto* l) { Vexaro::GetConversationNotificationStatus(target.c_str(), type, l); }),
                  (Report{0, "100"}));
        EXPECT_EQ(StoredBlock(target, type), 100);

        EXPECT_EQ(
            Biz([&](auto* l) { Vexaro::SetConversationNotificationStatus(target.c_str(), type, false, l); }),
            (Report{0, "0"}));
        EXPECT_EQ(StoredBlock(target, type), 0);
        EXPECT_EQ(Biz([&](auto* l) { Vexaro::GetConversationNotificationStatus(target.c_str(), type, l); }),
                  (Report{0, "0"}));
    }
}

TEST_F(AccountTest, RefusedPushBlockingStoresNothing) {
    // Seeding 0 before a refused block, and 100 before a refused unblock, makes the old value
    // differ from the requested one. A client that stored the request despite the refusal would
    // then be noticed.
    ASSERT_TRUE(Vexaro::MessageStore::Instance().SetNotificationStatus("1002", 1, 0));
    for (const char* topic : {"blkPPush", "unblkPPush", "qryPPush"})
        server_.routeQuery(topic, [](const auto&, const auto&) { return Answer(5); });
    EXPECT_EQ(Biz([](auto* l) { Vexaro::SetConversationNotificationStatus("1002", 1, true, l); }),
              (Report{5, "0"}));
    EXPECT_EQ(StoredBlock("1002", 1), 0);
    ASSERT_TRUE(Vexaro::MessageStore::Instance().SetNotificationStatus("1002", 1, 100));
    EXPECT_EQ(Biz([](auto* l) { Vexaro::SetConversationNotificationStatus("1002", 1, false, l); }),
              (Report{5, "0"}));
    // The store holds 100 at this point, yet the report says "0". On a refusal the text is a fixed
    // zero, not the stored status, and the stored 100 must survive.
    EXPECT_EQ(Biz([](auto* l) { Vexaro::GetConversationNotificationStatus("1002", 1, l); }),
              (Report{5, "0"}));
    EXPECT_EQ(StoredBlock("1002", 1), 100);
}

TEST_F(AccountTest, QuietHoursSetQueryAndRemoveRoundTrip) {
    // Each run sends one more "qryUnpush" query. The recorder's text is the start time and the
    // period joined by a bar, so "|0" means that no quiet hours are set.
    const auto query = [&] {
        return Call<PushSettingRecorder>([](auto* listener) { Vexaro::GetNotificationQuietHours(listener); });
    };
    EXPECT_EQ(query(), (Report{0, "|0"}));
    EXPECT_EQ(Ack([](auto* listener) { Vexaro::SetNotificationQuietHours("22:30:00", 480, listener); }), 0);
    // Index 0 is the valid request. The refused one at the end of the test goes out on the same
    // topic later.
    const auto set = Decoded<vexaro::AddUnpushPeriodInput>(Queries("addUnpush").at(0));
    EXPECT_EQ(set.starttime(), "22:30:00");
    EXPECT_EQ(set.period(), 480);
    EXPECT_EQ(query(), (Report{0, "22:30:00|480"}));

    EXPECT_EQ(Ack([](auto* listener) { Vexaro::RemoveNotificationQuietHours(listener); }), 0);
    EXPECT_EQ(query(), (Report{0, "|0"}));
    // Both requests reuse the message that otherwise carries the query's answer, with the flag set
    // to 0. As with the page number above, has_isunpush() tells a written zero from a missing
    // field.
    for (const char* topic : {"delUnpush", "qryUnpush"}) {
        const auto request = Decoded<vexaro::QueryUnpushPeriodOutput>(Queries(topic).at(0));
        EXPECT_TRUE(request.has_isunpush()) << topic;
        EXPECT_EQ(request.isunpush(), 0) << topic;
    }

    // The server refuses a start time that is no time of day; its status reaches the caller.
    EXPECT_EQ(Ack([](auto* listener) { Vexaro::SetNotificationQuietHours("25:00:00", 60, listener); }),
              sandbox::AccountService::kBadRequest);
    // The quiet hours had been removed before the refused call, so an empty result shows that
    // "25:00:00" was not kept.
    EXPECT_EQ(query(), (Report{0, "|0"}));
}

// The answer carries a start time and a period but leaves isunpush unset. The flag decides:
// without it "08:00:00" and 30 are ignored, and the listener hears "|0" as if nothing were set.
TEST_F(AccountTest, QuietHoursOfAnAnswerWithoutTheFlagAreEmpty) {
    vexaro::QueryUnpushPeriodOutput answer;
    answer.set_starttime("08:00:00");
    answer.set_period(30);
    server_.routeQuery("qryUnpush",
                       [&](const auto&, const auto&) { return Answer(0, answer.SerializeAsString()); });
    EXPECT_EQ(Call<PushSettingRecorder>([](auto* listener) { Vexaro::GetNotificationQuietHours(listener); }),
              (Report{0, "|0"}));
    server_.routeQuery("qryUnpush", [](const auto&, const auto&) { return Answer(0, kUnreadable); });
    EXPECT_EQ(Call<PushSettingRecorder>([](auto* listener) { Vexaro::GetNotificationQuietHours(listener); }),
              (Report{30003, "error"}));
}

TEST_F(AccountTest, FollowingStoresTheServiceAndUnfollowingRemovesItsConversationAndMessages) {
    // The third argument is the service type and the fourth chooses the direction: 1 follows, 0
    // unfollows.
    EXPECT_EQ(Ack([](auto* l) { Vexaro::SubscribePublicService("kqx-news", 7, 1, l); }), 0);
    EXPECT_EQ(Text(Queries("mcFollow").at(0)), "kqx-news");
    const auto stored = StoredServices();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id, "kqx-news");
    EXPECT_EQ(stored[0].name, "珠宝行业资讯");
    EXPECT_EQ(stored[0].type, 7);
    EXPECT_NE(stored[0].settings.find("introduction"), std::string::npos);
    // Following also writes a user record under the service's id and type, so the name can be
    // loaded like that of any user.
    Vexaro::UserRecord profile;
    ASSERT_TRUE(Vexaro::LoadUserInfo("kqx-news", 7, profile));
    EXPECT_EQ(profile.name.ToString(), "珠宝行业资讯");

    auto& store = Vexaro::MessageStore::Instance();
    // The unfollow must clear a conversation as well as the service entry, so one is created first
    // by storing a received message.
    ASSERT_GT(store.InsertMessage({.targetId = "kqx-news",
                                   .type = 7,
                                   .objectName = "VX:TxtMsg",
                                   .senderId = "kqx-news",
                                   .content = R"({"content":"金价"})",
                                   .received = true}),
              0);
    // Without this check the later EXPECT_FALSE would also pass if the conversation had never
    // existed.
    ASSERT_TRUE(store.ConversationExists("kqx-news", 7));

    // The server's answer to an unfollow carries no bytes: nothing is read from it.
    EXPECT_EQ(Ack([](auto* l) { Vexaro::SubscribePublicService("kqx-news", 7, 0, l); }), 0);
    EXPECT_EQ(Text(Queries("mcUnFollow").at(0)), "kqx-news");
    EXPECT_TRUE(accounts_.followedBy("1001").empty());
    EXPECT_TRUE(StoredServices().empty());
    EXPECT_FALSE(store.ConversationExists("kqx-news", 7));
    EXPECT_EQ(store.CountMessages("kqx-news", 7, false), 0);
}

TEST_F(AccountTest, EveryConnectionPullsTheServicesTheServerSaysAreFollowed) {
    // These follows are made directly on the server, so the store can learn of them only through
    // the pull that a new connection starts.
    accounts_.follow("1001", "kqx-jobs");
    accounts_.follow("1001", "kqx-news");
    Vexaro::Disconnect(4);
    ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
    // The connection's report does not promise that the pull has finished, so the test waits for
    // both services to appear.
    ASSERT_TRUE(kqx::testing::waitFor([] { return StoredServices().size() == 2; }, kThreadsEnd));
    // The two services have types 7 and 8. Comparing the sum, 15, keeps the check independent of
    // the order in which they are stored.
    EXPECT_EQ(StoredServices()[0].type + StoredServices()[1].type, 15);

    // The store's copy is now current: the next pull answers an empty list and changes nothing.
    Vexaro::Disconnect(4);
    ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
    // Two connections are made in this test, so the third query comes from the one that was
    // already open when it began.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return Queries("pullMp").size() == 3; }, kThreadsEnd));
    const auto last = Decoded<vexaro::GetQNupTokenOutput>(Queries("pullMp").back());
    // The request's token is a digest of the service ids the client already holds. Here it covers
    // both, which is how the server can tell that there is nothing new to send.
    EXPECT_EQ(last.token(), sandbox::AccountService::digestOf({"kqx-jobs", "kqx-news"}));
    EXPECT_EQ(Ack([](auto* listener) { Vexaro::AddToBlacklist("1002", listener); }), 0);  // the pull is done
    EXPECT_EQ(StoredServices().size(), 2u);
}

// Type 8 goes through "mpFollow" and "mpUnFollow" where type 7 uses "mcFollow" and "mcUnFollow".
// The type is part of a service's identity: the same id asked for as type 7 is not found.
TEST_F(AccountTest, FollowingAPublicServiceOfTypeEightUsesItsOwnTopics) {
    EXPECT_EQ(Ack([](auto* l) { Vexaro::SubscribePublicService("kqx-jobs", 8, 1, l); }), 0);
    EXPECT_EQ(Queries("mpFollow").size(), 1u);
    ASSERT_EQ(StoredServices().size(), 1u);
    EXPECT_EQ(StoredServices()[0].type, 8);
    // The service is known to the server as type 8 only.
    EXPECT_EQ(Ack([](auto* l) { Vexaro::SubscribePublicService("kqx-jobs", 7, 1, l); }),
              sandbox::AccountService::kNotFound);
    EXPECT_EQ(Ack([](auto* l) { Vexaro::SubscribePublicService("kqx-jobs", 8, 0, l); }), 0);
    EXPECT_EQ(Queries("mpUnFollow").size(), 1u);
    // An empty store also shows that the refused follow as type 7 left no entry behind.
    EXPECT_TRUE(StoredServices().empty());
}

TEST_F(AccountTest, AFollowAnswerThatCannotBeReadStoresNothing) {
    server_.routeQuery("mcFollow", [](const auto&, const auto&) { return Answer(0, kUnreadable); });
    // The unreadable answer has status 0, but the caller must still hear 30003. An answer with no
    // bytes at all, tried next, counts as success and reports 0.
    EXPECT_EQ(Ack([](auto* l) { Vexaro::SubscribePublicService("kqx-news", 7, 1, l); }), 30003);
    EXPECT_TRUE(StoredServices().empty());
    // An empty answer is a follow the server did not describe: nothing to store either.
    server_.routeQuery("mcFollow", [](const auto&, const auto&) { return Answer(0); });
    EXPECT_EQ(Ack([](auto* l) { Vexaro::SubscribePublicService("kqx-news", 7, 1, l); }), 0);
    EXPECT_TRUE(StoredServices().empty());
}

// Search type 0 is tried with a complete id or name, and 1 with a fragment such as "jobs". Type 1
// finds only kqx-news here and type 2 only kqx-jobs, while type 0 can find both.
TEST_F(AccountTest, SearchSendsTheCodeOfTypeAndSearchTypeAndStoresNothing) {
    struct Case {
        int type;
        int searchType;
        const char* key;
        int code;
        std::vector<std::string> found;
    };
    // The codes for type 0 are the sums of those for types 1 and 2: 9 + 6 = 15 with search type 0,
    // and 33 + 18 = 51 with search type 1. Type 5 is sent with the same code as type 2, 18.
    const std::vector<Case> cases = {
        {0, 0, "kqx-news", 15, {"kqx-news"}},    {0, 1, "珠宝", 51, {"kqx-jobs", "kqx-news"}},
        {1, 0, "珠宝行业资讯", 9, {"kqx-news"}}, {1, 1, "jobs", 33, {}},
        {2, 0, "kqx-jobs", 6, {"kqx-jobs"}},     {2, 1, "jobs", 18, {"kqx-jobs"}},
        {5, 1, "kqx", 18, {"kqx-jobs"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.key);
        const Report report = Call<AccountRecorder>(
            [&](auto* listener) { Vexaro::SearchPublicService(c.key, c.type, c.searchType, listener); });
        // The recorder's text is the number of accounts found, so a search without a match is a
        // success with "0", not an error.
        EXPECT_EQ(report, (Report{0, std::to_string(c.found.size())}));
        // Each case sends exactly one search, so the query's index equals the case's index. The
        // message's nothing field carries the code and info carries the key.
        const auto request = Decoded<vexaro::DownUserExtendOutput>(Queries("schMp").at(i));
        EXPECT_EQ(request.nothing(), c.code);
        EXPECT_EQ(request.info(), c.key);
        std::vector<std::string> ids;
        for (const auto& account : Last<AccountRecorder>().Accounts()) ids.push_back(account.id);
        // The vectors are compared in order, so kqx-jobs has to come before kqx-news when both are
        // found.
        EXPECT_EQ(ids, c.found);
    }
    // The last recorder still belongs to the final case, type 5 with "kqx", which found kqx-jobs
    // alone.
    const auto accounts = Last<AccountRecorder>().Accounts();
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].name, "珠宝招聘助手");
    EXPECT_EQ(accounts[0].type, 8);
    EXPECT_TRUE(StoredServices().empty());

    server_.routeQuery("schMp", [](const auto&, const auto&) { return Answer(0, kUnreadable); });
    EXPECT_EQ(Call<AccountRecorder>([](auto* l) { Vexaro::SearchPublicService("x", 0, 0, l); }),
              (Report{30003, "error"}));
}

TEST_F(AccountTest, UserInfoIsStoredAndLoadable) {
    accounts_.setUser("1002", {"王珊", "http://127.0.0.1/portraits/1002.png"});
    // The message creates the conversation whose title is checked at the end; fetching the user's
    // info has to update that title too.
    ASSERT_GT(Vexaro::MessageStore::Instance().InsertMessage({.targetId = "1002",
                                                              .type = 1,
                                                              .objectName = "VX:TxtMsg",
                                                              .senderId = "1002",
                                                              .content = R"({"content":"您好"})",
                                                              .received = true}),
              0);
    EXPECT_EQ(Call<UserInfoRecorder>([](auto* listener) { Vexaro::GetUserInfo("1002", listener); }),
              (Report{0, "1002|王珊|http://127.0.0.1/portraits/1002.png"}));
    const auto requests = Queries("userInf");
    ASSERT_EQ(requests.size(), 1u);
    // Here the user id is the request's targetId, and the payload holds only a page of 1.
    EXPECT_EQ(requests[0].targetId, "1002");
    EXPECT_EQ(Decoded<vexaro::ChannelInfosInput>(requests[0]).page(), 1);

    Vexaro::UserRecord user;
    ASSERT_TRUE(Vexaro::LoadUserInfo("1002", 1, user));
    EXPECT_EQ(user.userId.ToString(), "1002");
    EXPECT_EQ(user.conversationType, 1);
    EXPECT_EQ(user.name.ToString(), "王珊");
    EXPECT_EQ(user.portraitUrl.ToString(), "http://127.0.0.1/portraits/1002.png");
    Vexaro::ConversationRecord conversation;
    ASSERT_TRUE(Vexaro::MessageStore::Instance().GetConversation("1002", 1, conversation));
    EXPECT_EQ(conversation.title.ToString(), "王珊");

    // No user 1003 was set up on the server. The refusal must reach the listener and leave no user
    // record in the store.
    EXPECT_EQ(Call<UserInfoRecorder>([](auto* listener) { Vexaro::GetUserInfo("1003", listener); }),
              (Report{sandbox::AccountService::kNotFound, "error"}));
    EXPECT_FALSE(Vexaro::LoadUserInfo("1003", 1, user));
}

TEST_F(AccountTest, UserDataSetAndGetRoundTrip) {
    const auto get = [&] {
        return Call<CreateRecorder>([](auto* listener) { Vexaro::GetUserData(listener); });
    };
    // Before anything is set, the data comes back as an empty text with code 0, so having no data
    // is not an error.
    EXPECT_EQ(get(), (Report{0, ""}));
    EXPECT_EQ(Decoded<vexaro::DownUserExtendOutput>(Queries("GuExtend").at(0)).nothing(), 0);
    const std::string data = R"({"resume":"珠宝设计师","city":"深圳"})";
    EXPECT_EQ(Ack([&](auto* listener) { Vexaro::SetUserData(data.c_str(), listener); }), 0);
    EXPECT_EQ(accounts_.userDataOf("1001"), data);
    EXPECT_EQ(get(), (Report{0, data}));

    server_.routeQuery("GuExtend", [](const auto&, const auto&) { return Answer(0, kUnreadable); });
    EXPECT_EQ(get(), (Report{30003, "error"}));
}

// The third argument selects the mode: 1 uploads name and details through "upUExt", 0 asks for a
// token through "ssoToken". The upload puts the name into userid and the details into username.
TEST_F(AccountTest, UploadUserInfoInBothModes) {
    const Report uploaded =
        Call<TokenRecorder>([](auto* l) { Vexaro::UploadUserInfo("晓雨", R"({"age":26})", 1, l); });
    EXPECT_EQ(uploaded.code, 0);
    // rfind with position 0 can match only at the start, so this tests for a prefix. The rest of
    // the token is left open.
    EXPECT_EQ(uploaded.text.rfind("upu-", 0), 0u);
    const auto upload = Decoded<vexaro::GetUserInfoOutput>(Queries("upUExt").at(0));
    EXPECT_EQ(upload.userid(), "晓雨");
    EXPECT_EQ(upload.username(), R"({"age":26})");
    EXPECT_EQ(accounts_.uploadedDetailsOf("1001"),
              (sandbox::AccountService::UploadedDetails{"晓雨", R"({"age":26})"}));

    const Report first = Call<TokenRecorder>([](auto* l) { Vexaro::UploadUserInfo("晓雨", "", 0, l); });
    const Report second = Call<TokenRecorder>([](auto* l) { Vexaro::UploadUserInfo("晓雨", "", 0, l); });
    EXPECT_EQ(first.code, 0);
    EXPECT_EQ(first.text.rfind("sso-", 0), 0u);
    // Two identical calls must give different tokens, so a client that handed out a remembered one
    // would fail here.
    EXPECT_NE(first.text, second.text);
    EXPECT_EQ(Text(Queries("ssoToken").at(0)), "晓雨");
    // The count is still one from the first call, so mode 0 uploads nothing.
    EXPECT_EQ(Queries("upUExt").size(), 1u);

    server_.routeQuery("ssoToken", [](const auto&, const auto&) { return Answer(6); });
    // A refused token request reports an empty text, unlike the calls above that report "error".
    EXPECT_EQ(Call<TokenRecorder>([](auto* l) { Vexaro::UploadUserInfo("晓雨", "", 0, l); }),
              (Report{6, ""}));
}

TEST_F(AccountTest, ANullListenerMakesEveryCallANoOp) {
    Vexaro::AddToBlacklist("1002", nullptr);
    Vexaro::RemoveFromBlacklist("1002", nullptr);
    Vexaro::GetBlacklistStatus("1002", nullptr);
    Vexaro::GetBlacklist(nullptr);
    Vexaro::SetConversationNotificationStatus("1002", 1, true, nullptr);
    Vexaro::GetConversationNotificationStatus("1002", 1, nullptr);
    Vexaro::SetNotificationQuietHours("22:00:00", 60, nullptr);
    Vexaro::RemoveNotificationQuietHours(nullptr);
    Vexaro::GetNotificationQuietHours(nullptr);
    Vexaro::SubscribePublicService("kqx-news", 7, 1, nullptr);
    Vexaro::SearchPublicService("kqx", 0, 0, nullptr);
    Vexaro::GetUserInfo("1002", nullptr);
    Vexaro::SetUserData("{}", nullptr);
    Vexaro::GetUserData(nullptr);
    Vexaro::UploadUserInfo("n", "d", 1, nullptr);
    // One call with a listener afterwards: its query is the only one of these topics.
    EXPECT_EQ(Ack([](auto* listener) { Vexaro::AddToBlacklist("1003", listener); }), 0);
    std::vector<std::string> topics;
    // "pullMp" goes out with every connection and has nothing to do with the calls above, so it is
    // filtered out together with "pullMsg". The request pointer is tested first because a frame
    // may carry none.
    for (const auto& frame : server_.received())
        if (frame.type == sandbox::im::kQuery && frame.request && frame.request->topic != "pullMp" &&
            frame.request->topic != "pullMsg")
            topics.push_back(frame.request->topic);
    // The first call with a null listener would use "addBlack" too, so the exact list matters: had
    // it been sent, the topic would appear twice.
    EXPECT_EQ(topics, (std::vector<std::string>{"addBlack"}));
}

TEST_F(AccountTest, WithoutAConnectionTheListenerHearsAtOnce) {
    Vexaro::Disconnect(4);
    BizRecorder status;
    Vexaro::GetBlacklistStatus("1002", &status);
    // The reports are read straight after the call, without waiting, so the listener must be
    // called before the entry point returns, and exactly once. Code 30001 comes with each
    // listener's own failure text: "0" here and "error" for the quiet hours.
    EXPECT_EQ(status.Reports(), (std::vector<Report>{{30001, "0"}}));
    PushSettingRecorder hours;
    Vexaro::GetNotificationQuietHours(&hours);
    EXPECT_EQ(hours.Reports(), (std::vector<Report>{{30001, "error"}}));
}

}  // namespace
}  // namespace accounttest
