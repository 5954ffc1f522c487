/*
 * Exercises the message service through a running messaging server, with clients that sign in by
 * token and speak the wire protocol. A stored message is published, acknowledged to its sender,
 * announced to the recipients by a notice and fetched by them with a pull. The server time in the
 * acknowledgement ties these steps together: it returns in the notice, in the pulled message and
 * as the next sync time, so the tests identify messages by it. Conversation members come from a
 * lookup, by default the demo group service, which a test may replace while the server runs.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>

#include "sandbox/GroupService.h"
#include "sandbox/MessageService.h"
#include "sandbox/MessagingServer.h"
#include "sandbox/payloads.pb.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/MessagingTestClient.h"
#include "tests/support/TestEnvironment.h"

namespace sandbox {
namespace {

using testing::kCompany;
using testing::kSeeker;
// A member of the demo group "800001" like the seeker and the company; kOutsider can sign in but
// is not a member.
constexpr const char* kThird = "69135588";
constexpr const char* kOutsider = "91437669";
// Bits of a delivered message's status. A private message sent with session 3 carries all three, 1
// + 16 + 32 = 49; a group message sent with session 1 carries 1 + 16 = 17.
constexpr int kAdvancesSync = 1, kStored = 16, kCounted = 32;

// Builds the serialized payload of a publish. The session value decides which status bits the
// recipient sees: 3 is stored and counted, 1 is stored but not counted, and the status messages
// below use 0. The content is itself JSON text inside the protobuf message.
std::string textMessage(const std::string& text, int session = 3) {
    vexaro::UpStreamMessage message;
    message.set_classname("VX:TxtMsg");
    message.set_sessionid(session);
    message.set_content(nlohmann::json{{"content", text}}.dump());
    return message.SerializeAsString();
}

using testing::kUndecodable;

using testing::Ack;
using testing::decoded;
using testing::Push;
using Client = testing::MessagingTestClient;

class MessageServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        groups.seedDemo();
        start();
    }

    // Puts a new service with the given limits on the server and starts it. SetUp has already done
    // this with the default limits, so a test that wants others must call server.stop() first. The
    // routes are installed before the server starts, so no client can connect ahead of them.
    void start(MessageService::Limits limits = {}) {
        service = std::make_unique<MessageService>(limits);
        service->setMembersLookup(
            [this](int type, const std::string& id) { return groups.membersOf(type, id); });
        service->install(server);
        ASSERT_GT(server.start(), 0);
    }

    // Signs in with "token-" plus the user id, so the user must be in the server's token table
    // below. Logging in twice as one user gives two separate connections, which the echo tests
    // rely on.
    std::unique_ptr<Client> login(const std::string& user) {
        auto client = std::make_unique<Client>(server.port(), "token-" + user);
        EXPECT_TRUE(client->signedIn()) << user;
        return client;
    }

    // Asks for up to size messages older than before, newest first; a before of 0 sets no upper
    // bound. The answer's status is checked here, so a caller that expects a refusal can pass the
    // status and ignore the result.
    vexaro::HistoryMessagesOuput history(Client& client, const std::string& topic, const std::string& target,
                                         int64_t before, int size, uint16_t expectedStatus = 0) {
        vexaro::HistoryMessageInput input;
        input.set_targetid(target);
        input.set_datatime(before);
        input.set_size(size);
        const auto answer = client.query(topic, "", input.SerializeAsString());
        EXPECT_EQ(answer.status, expectedStatus);
        return decoded<vexaro::HistoryMessagesOuput>(answer.payload);
    }

    // Keeps the order of the answer, so comparing the result with a list of times checks order and
    // content at once.
    static std::vector<int64_t> timesOf(const vexaro::HistoryMessagesOuput& answer) {
        std::vector<int64_t> times;
        for (const auto& message : answer.list()) times.push_back(message.datatime());
        return times;
    }

    // The demo group "800001"; declared first, as the server's routes ask it for members.
    GroupService groups;
    // Maps each token to the user it signs in; login() builds its tokens in this form.
    MessagingServer server{{"127.0.0.1",
                            0,
                            defaultImMask(),
                            {{"token-238514", kSeeker},
                             {"token-561207", kCompany},
                             {"token-69135588", kThird},
                             {"token-91437669", kOutsider}}}};
    std::unique_ptr<MessageService> service;
};

TEST_F(MessageServiceTest, PrivateMessageIsAcknowledgedThenAnnouncedAndPulled) {
    auto seeker = login(kSeeker);
    auto company = login(kCompany);
    // Taken before sending, so the acknowledged time can be checked to be wall clock time in
    // milliseconds and not a bare counter.
    const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();

    const Ack ack = seeker->send("ppMsgP", kCompany, textMessage("您好"));
    EXPECT_EQ(ack.status, 0);
    EXPECT_FALSE(ack.uid.empty());
    EXPECT_FALSE(ack.duplicate);
    EXPECT_GE(ack.time(), before);
    // The milliseconds are the part beside the whole seconds, so they stay below 1000.
    EXPECT_LT(ack.millis, 1000);

    const auto notice = company->notice();
    EXPECT_EQ(notice.type(), 1);
    EXPECT_EQ(notice.time(), ack.time());
    // The chatroom id is set only in the notices for chatroom messages, which have type 2.
    EXPECT_FALSE(notice.has_chrmid());

    const auto pulled = company->pull(0);
    ASSERT_EQ(pulled.list_size(), 1);
    const auto& message = pulled.list(0);
    EXPECT_EQ(message.fromuserid(), kSeeker);
    EXPECT_EQ(message.type(), 1);
    EXPECT_FALSE(message.has_groupid());
    EXPECT_EQ(message.classname(), "VX:TxtMsg");
    EXPECT_EQ(nlohmann::json::parse(message.content())["content"], "您好");
    EXPECT_EQ(message.datatime(), ack.time());
    // The default session 3 gives all three bits, 49.
    EXPECT_EQ(message.status(), kAdvancesSync | kStored | kCounted);
    EXPECT_EQ(message.msgid(), ack.uid);
    EXPECT_FALSE(message.has_direction());
    // The sync time of a page is that of its last message; the client passes it to the next pull
    // to go on from there.
    EXPECT_EQ(pulled.synctime(), ack.time());

    // The sending connection gets its acknowledgement only, and the sender's stream stays empty.
    EXPECT_TRUE(seeker->silent());
    EXPECT_EQ(seeker->pull(0).list_size(), 0);

    // A message to oneself shows the order on one connection: acknowledgement, then notice.
    seeker->publish("ppMsgN", kSeeker, textMessage("备忘"));
    // Looking at the type leaves the packet in place for ack() on the next line. Had the notice
    // come first, the type here would differ.
    EXPECT_EQ(seeker->peekType(), im::kPubAck);
    const Ack own = seeker->ack();
    EXPECT_EQ(seeker->notice().time(), own.time());
}

// Times serve as the position in a pull, so two messages with one time could be lost between
// pages. Forty quick sends can easily share a millisecond, and the service must still give each a
// later time than the one before.
TEST_F(MessageServiceTest, ServerTimesStrictlyIncreaseAndUidsAreUnique) {
    auto seeker = login(kSeeker);
    auto third = login(kThird);
    std::set<std::string> uids;
    int64_t last = 0;
    for (int i = 0; i < 40; ++i) {
        // Alternating two connections shows that the order holds across senders, not just within
        // one connection: odd rounds come from the seeker, even ones from the third user.
        Client& sender = i % 2 ? *seeker : *third;
        const Ack ack = sender.send("ppMsgP", kCompany, textMessage(std::to_string(i)));
        EXPECT_GT(ack.time(), last) << i;
        last = ack.time();
        uids.insert(ack.uid);
    }
    EXPECT_EQ(uids.size(), 40u);
    // A live private message counts once here, although it can also be found through the
    // conversation's history.
    EXPECT_EQ(service->storedCount(), 40u);
}

TEST_F(MessageServiceTest, PullPagesBySyncTimeAndNoticesWhatRemains) {
    // The fixture's server already runs with the default page size, so it is stopped and given a
    // service with pages of three.
    server.stop();
    start({.pageSize = 3});
    auto seeker = login(kSeeker);
    std::vector<int64_t> sent;
    for (int i = 0; i < 7; ++i)
        sent.push_back(seeker->send("ppMsgP", kCompany, textMessage(std::to_string(i))).time());
    // The notices to the recipient follow each acknowledgement on the sender's connection; one more
    // round trip there makes sure the last of them went out before the company connects.
    seeker->pull(0);
    auto company = login(kCompany);

    struct Page {
        int64_t syncTime;
        std::vector<int64_t> times;
        bool noticeFollows;
    };
    // A pull returns messages later than the sync time, oldest first, three at most, so seven
    // messages come as 3, 3 and 1. The last row starts one millisecond before sent[2]: that
    // message is included, while sent[1], which is at least one millisecond earlier than sent[2],
    // is not.
    const std::vector<Page> pages{
        {0, {sent[0], sent[1], sent[2]}, true},
        {sent[2], {sent[3], sent[4], sent[5]}, true},
        {sent[5], {sent[6]}, false},
        {sent[6], {}, false},
        {sent[2] - 1, {sent[2], sent[3], sent[4]}, true},
    };
    for (const auto& page : pages) {
        const auto answer = company->pull(page.syncTime);
        EXPECT_EQ(timesOf(answer), page.times) << page.syncTime;
        // An empty page returns the sync time that was asked with, so the client's position
        // neither jumps nor falls back.
        EXPECT_EQ(answer.synctime(), page.times.empty() ? page.syncTime : page.times.back());
        if (page.noticeFollows) {
            const auto notice = company->notice();
            EXPECT_EQ(notice.type(), 1);
            // The notice after a full page carries the time of the newest message waiting, not of
            // the last one on the page. After the first page it is sent[6], though the page ended
            // at sent[2].
            EXPECT_EQ(notice.time(), sent.back());
        } else {
            EXPECT_TRUE(company->silent());
        }
    }
}

// One user on two connections: what the phone sends is echoed to the tablet as the original
// publish, with the same topic, target and payload, and not as a notice. The echo mode decides
// whether it is marked as a duplicate and whether an acknowledgement follows it.
TEST_F(MessageServiceTest, EchoesToTheSendersOtherConnections) {
    struct Case {
        MessageService::Echo echo;
        bool duplicate;
        bool acknowledged;
        uint16_t ackStatus;
    };
    // The refused mode changes only the acknowledgement shown to the tablet. The phone's own send
    // is carried out as usual in all four, as the company's notice in each round shows.
    const std::vector<Case> cases{
        {MessageService::Echo::Plain, false, false, 0},
        {MessageService::Echo::Pending, true, true, 0},
        {MessageService::Echo::PendingRefused, true, true, MessageService::kForbidden},
        {MessageService::Echo::PendingUnacknowledged, true, false, 0},
    };
    auto phone = login(kSeeker);
    auto tablet = login(kSeeker);
    auto company = login(kCompany);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.echo));
        service->setEcho(c.echo);
        const std::string payload = textMessage("同步到其他设备");
        const Ack ack = phone->send("ppMsgP", kCompany, payload);
        // Waits for the recipient's notice and takes it off the connection, so none is left over
        // for the next round.
        company->notice();

        const Push echo = tablet->push();
        EXPECT_EQ(echo.topic, "ppMsgP");
        EXPECT_EQ(echo.target, kCompany);
        EXPECT_EQ(echo.qos, 1);
        EXPECT_EQ(echo.payload, payload);
        EXPECT_EQ(echo.duplicate, c.duplicate);
        if (c.duplicate) EXPECT_NE(echo.id, 0);
        if (c.acknowledged) {
            // The acknowledgement that follows the echo belongs to it by packet id and is marked
            // as a duplicate too. When accepted, it repeats the time and uid the phone received,
            // so both devices know the message under the same identity.
            const Ack pending = tablet->ack();
            EXPECT_TRUE(pending.duplicate);
            EXPECT_EQ(pending.id, echo.id);
            EXPECT_EQ(pending.status, c.ackStatus);
            if (c.ackStatus == 0) {
                EXPECT_EQ(pending.time(), ack.time());
                EXPECT_EQ(pending.uid, ack.uid);
            } else {
                // A refusal carries no server time.
                EXPECT_EQ(pending.seconds, 0u);
            }
        }
        EXPECT_TRUE(tablet->silent());
        EXPECT_TRUE(phone->silent());
    }
}

TEST_F(MessageServiceTest, StatusMessagesArePushedLiveAndNeverStored) {
    auto seeker = login(kSeeker);
    auto seekerTablet = login(kSeeker);
    auto company = login(kCompany);
    auto third = login(kThird);

    struct Case {
        std::string topic;
        std::string target;
        int type;
        Client* recipient;
    };
    // The group row is received by the third user, who is not party to the private one, so the
    // push read in each round can only be the message just sent.
    for (const auto& c :
         std::vector<Case>{{"ppMsgS", kCompany, 1, company.get()}, {"pgMsgS", "800001", 3, third.get()}}) {
        SCOPED_TRACE(c.topic);
        // Uses publish() and not send(), because send() waits for an acknowledgement and a QoS 0
        // publish gets none.
        seeker->publish(c.topic, c.target, textMessage("正在输入", 0), 0);
        const Push push = c.recipient->push();
        EXPECT_EQ(push.topic, "s_msg");
        EXPECT_EQ(push.qos, 0);
        const auto message = decoded<vexaro::DownStreamMessage>(push.payload);
        EXPECT_EQ(message.fromuserid(), kSeeker);
        EXPECT_EQ(message.type(), c.type);
        // None of the three bits is set, so the client neither moves its sync time nor stores or
        // counts the message. It still has a time.
        EXPECT_EQ(message.status() & (kAdvancesSync | kStored | kCounted), 0);
        EXPECT_GT(message.datatime(), 0);
    }
    // The company belongs to the group as well, and the loop read only the third user's copy. This
    // one must be taken before the connection can be called silent.
    EXPECT_EQ(company->push().topic, "s_msg");  // the group's status message
    EXPECT_TRUE(company->silent());
    EXPECT_TRUE(seeker->silent());        // QoS 0: no acknowledgement
    EXPECT_TRUE(seekerTablet->silent());  // and no echo
    EXPECT_EQ(company->pull(0).list_size(), 0);
    EXPECT_EQ(third->pull(0).list_size(), 0);
    EXPECT_EQ(history(*seeker, "qryPMsg", kCompany, 0, 20).list_size(), 0);
    EXPECT_EQ(service->storedCount(), 0u);
}

TEST_F(MessageServiceTest, ARefusalSetForPublishesRefusesStoredMessagesUntilLifted) {
    auto seeker = login(kSeeker);
    auto company = login(kCompany);
    // The number is handed back as it is in the acknowledgement of the next stored publish.
    service->setPublishRefusal(22405);
    EXPECT_EQ(seeker->send("ppMsgP", kCompany, textMessage("被拒绝")).status, 22405);
    EXPECT_EQ(service->storedCount(), 0u);
    // Typing and other status messages are not what a refusal is about.
    seeker->publish("ppMsgS", kCompany, textMessage("正在输入", 0), 0);
    EXPECT_EQ(company->push().topic, "s_msg");
    service->setPublishRefusal(std::nullopt);
    EXPECT_EQ(seeker->send("ppMsgP", kCompany, textMessage("通过")).status, 0);
    // Just the second message is kept; the refused one left nothing behind to be delivered later.
    EXPECT_EQ(service->storedCount(), 1u);
}

TEST_F(MessageServiceTest, GroupAndDiscussionMessagesFanOutToTheOtherMembers) {
    auto seeker = login(kSeeker);
    auto company = login(kCompany);
    auto third = login(kThird);
    auto outsider = login(kOutsider);

    // The group service holds the demo group.
    const Ack ack = seeker->send("pgMsgP", "800001", textMessage("大家好"));
    ASSERT_EQ(ack.status, 0);
    // Both other members get the notice with the acknowledged time, and the pulled message names
    // the group beside its sender. In a private message the group id is absent.
    for (Client* member : {company.get(), third.get()}) {
        EXPECT_EQ(member->notice().time(), ack.time());
        const auto pulled = member->pull(0);
        ASSERT_EQ(pulled.list_size(), 1);
        EXPECT_EQ(pulled.list(0).groupid(), "800001");
        EXPECT_EQ(pulled.list(0).type(), 3);
        EXPECT_EQ(pulled.list(0).fromuserid(), kSeeker);
    }
    EXPECT_TRUE(outsider->silent());
    // The sender is a member too, but its own message is not put into its stream.
    EXPECT_EQ(seeker->pull(0).list_size(), 0);

    // A non-member cannot post into the group, nor into an unknown discussion or chatroom; the
    // refusal names the kind of conversation.
    EXPECT_EQ(outsider->send("pgMsgP", "800001", textMessage("广告")).status, MessageService::kNotInGroup);
    EXPECT_EQ(outsider->send("pdMsgP", "d-1", textMessage("广告")).status, MessageService::kNotInDiscussion);
    EXPECT_EQ(outsider->send("chatMsg", "c-1", textMessage("广告")).status, MessageService::kNotInChatroom);

    // Membership comes from the lookup once there is one.
    service->setMembersLookup([](int type, const std::string& id) {
        // Types are 2 for a discussion, 3 for a group and 4 for a chatroom. This lookup replaces
        // the fixture's entirely: it knows only "d-1", so "800001" has no members from here on,
        // and the seeker's send at the end is refused although the group service still lists that
        // user.
        return type == 2 && id == "d-1" ? std::vector<std::string>{kOutsider, kThird}
                                        : std::vector<std::string>{};
    });
    const Ack discussion = outsider->send("pdMsgN", "d-1", textMessage("讨论一下"));
    ASSERT_EQ(discussion.status, 0);
    EXPECT_EQ(third->notice().time(), discussion.time());
    // Pulling from the group message's time leaves that message out, since the bound is exclusive,
    // and returns the discussion message alone.
    const auto pulled = third->pull(ack.time());
    ASSERT_EQ(pulled.list_size(), 1);
    EXPECT_EQ(pulled.list(0).type(), 2);
    EXPECT_EQ(pulled.list(0).groupid(), "d-1");
    EXPECT_EQ(seeker->send("pgMsgP", "800001", textMessage("x")).status, MessageService::kNotInGroup);
    EXPECT_TRUE(company->silent());
}

TEST_F(MessageServiceTest, APrivateMessageToARecipientWhoBlacklistedTheSenderIsRefusedWith405) {
    auto seeker = login(kSeeker);
    auto company = login(kCompany);
    auto third = login(kThird);
    service->setBlacklistLookup([](const std::string& user) {
        // The service asks with the recipient's id and gets the users that recipient has blocked.
        // The check therefore works in one direction, and the company can still write to the
        // seeker.
        return user == kCompany ? std::vector<std::string>{kSeeker} : std::vector<std::string>{};
    });

    EXPECT_EQ(seeker->send("ppMsgP", kCompany, textMessage("在吗")).status, MessageService::kBlacklisted);
    EXPECT_TRUE(company->silent());
    // Refused means not stored either: a later pull must not bring the message in.
    EXPECT_EQ(company->pull(0).list_size(), 0);
    // Others still reach the company, and the company still reaches the seeker.
    EXPECT_EQ(third->send("ppMsgP", kCompany, textMessage("您好")).status, 0);
    EXPECT_EQ(company->send("ppMsgP", kSeeker, textMessage("您好")).status, 0);
    // A blacklist is about private messages: the group still carries the seeker's words.
    EXPECT_EQ(seeker->send("pgMsgP", "800001", textMessage("大家好")).status, 0);
}

// In this mode the recipient gets the whole message as a push, in place of a notice followed by a
// pull. The message is still stored, so the company's pull at the end finds both the private and
// the group message.
TEST_F(MessageServiceTest, DirectDeliveryPushesTheMessageItself) {
    service->setDelivery(MessageService::Delivery::Direct);
    auto seeker = login(kSeeker);
    auto company = login(kCompany);
    auto third = login(kThird);

    const Ack direct = seeker->send("ppMsgP", kCompany, textMessage("直接送达"));
    Push push = company->push();
    EXPECT_EQ(push.topic, "s_msg");
    // Stored messages are pushed with QoS 1, while status messages on the same topic come with QoS
    // 0.
    EXPECT_EQ(push.qos, 1);
    auto message = decoded<vexaro::DownStreamMessage>(push.payload);
    EXPECT_EQ(message.msgid(), direct.uid);
    EXPECT_EQ(message.datatime(), direct.time());
    EXPECT_EQ(message.status(), kAdvancesSync | kStored | kCounted);

    // Stored only, not counted: the bits follow the sender's registry flags.
    const Ack group = seeker->send("pgMsgP", "800001", textMessage("群消息", 1));
    message = decoded<vexaro::DownStreamMessage>(third->push().payload);
    EXPECT_EQ(message.groupid(), "800001");
    EXPECT_EQ(message.msgid(), group.uid);
    // Session 1 leaves out the counting bit: 1 + 16 = 17, against 49 for the private message
    // above.
    EXPECT_EQ(message.status(), kAdvancesSync | kStored);
    // Takes the company's own copy of the group message off its connection.
    company->push();

    // Still kept for a later pull.
    EXPECT_EQ(company->pull(0).list_size(), 2);
}

TEST_F(MessageServiceTest, HistoryIsNewestFirstWithinSizeAndScopedToTheConversation) {
    auto seeker = login(kSeeker);
    auto company = login(kCompany);
    auto third = login(kThird);
    std::vector<int64_t> times;
    for (int i = 0; i < 5; ++i) {
        // Even rounds go from seeker to company and odd ones back, so times[0], times[2] and
        // times[4] are the seeker's.
        Client& sender = i % 2 ? *company : *seeker;
        times.push_back(
            sender.send("ppMsgP", i % 2 ? kSeeker : kCompany, textMessage(std::to_string(i))).time());
    }
    third->send("ppMsgP", kSeeker, textMessage("别的对话"));

    struct Case {
        Client* asker;
        std::string target;
        int64_t before;
        int size;
        std::vector<int64_t> expected;
    };
    // The before bound is exclusive: times[2] returns times[1] and times[0], and times[3] + 1 with
    // size 1 returns times[3], as times[4] is not below it. Size 0 returns nothing. Seeker and
    // company see the same conversation from either side, and the third user's message to the
    // seeker shows in neither.
    const std::vector<Case> cases{
        {seeker.get(), kCompany, 0, 3, {times[4], times[3], times[2]}},
        {seeker.get(), kCompany, times[2], 10, {times[1], times[0]}},
        {company.get(), kSeeker, 0, 2, {times[4], times[3]}},
        {seeker.get(), kCompany, times[3] + 1, 1, {times[3]}},
        {seeker.get(), kCompany, 0, 0, {}},
        {company.get(), kThird, 0, 10, {}},
    };
    for (const auto& c : cases) {
        const auto answer = history(*c.asker, "qryPMsg", c.target, c.before, c.size);
        EXPECT_EQ(timesOf(answer), c.expected) << c.target << " " << c.before << " " << c.size;
    }
    const auto answer = history(*seeker, "qryPMsg", kCompany, 0, 5);
    ASSERT_EQ(answer.list_size(), 5);
    // Newest first, so entry 0 is times[4] from the seeker and entry 1 is times[3] from the
    // company.
    EXPECT_EQ(answer.list(0).fromuserid(), kSeeker);
    EXPECT_EQ(answer.list(1).fromuserid(), kCompany);

    // A group's history: to members only.
    seeker->send("pgMsgP", "800001", textMessage("群里说"));
    EXPECT_EQ(history(*third, "qryGMsg", "800001", 0, 20).list_size(), 1);
    auto outsider = login(kOutsider);
    // The refusal is checked inside history() through the expected status.
    history(*outsider, "qryGMsg", "800001", 0, 20, MessageService::kForbidden);
    // A public service's conversation is asked for as a private one.
    const Ack toService = seeker->send("pmpMsgN", "mp-1", textMessage("订阅"));
    EXPECT_EQ(timesOf(history(*seeker, "qryPMsg", "mp-1", 0, 20)), std::vector<int64_t>{toService.time()});
    // A history query names its target.
    history(*seeker, "qryPMsg", "", 0, 20, MessageService::kUnknownTarget);
}

TEST_F(MessageServiceTest, ChatroomPullTakesTheNewestCountOrAll) {
    // The demo group service is not asked here; this lookup gives the chatroom "room" two members,
    // and the outsider is refused at the end for not being one of them.
    service->setMembersLookup([](int type, const std::string& id) {
        return type == 4 && id == "room" ? std::vector<std::string>{kSeeker, kCompany}
                                         : std::vector<std::string>{};
    });
    auto seeker = login(kSeeker);
    auto company = login(kCompany);
    std::vector<int64_t> times;
    for (int i = 0; i < 5; ++i) {
        times.push_back(seeker->send("chatMsg", "room", textMessage(std::to_string(i))).time());
        const auto notice = company->notice();
        // A chatroom notice has type 2 and names the room, so the client knows to send a chatroom
        // pull and not an ordinary one.
        EXPECT_EQ(notice.type(), 2);
        EXPECT_EQ(notice.chrmid(), "room");
        EXPECT_EQ(notice.time(), times.back());
    }
    EXPECT_EQ(service->storedCount(), 0u);  // in the chatroom's history, not in users' streams
    EXPECT_EQ(company->pull(0).list_size(), 0);

    struct Case {
        int64_t syncTime;
        int count;
        std::vector<int64_t> expected;
    };
    // The sync time filters first, then a positive count keeps the newest of what is left, still
    // listed oldest first. From 0 with count 2 that gives times[3] and times[4], not times[0] and
    // times[1]. A count of 0 means no limit, unlike a history size of 0, and a count of 5 with two
    // messages left returns two.
    const std::vector<Case> cases{
        {0, 2, {times[3], times[4]}},        {0, 0, times},     {times[2], 0, {times[3], times[4]}},
        {times[2], 5, {times[3], times[4]}}, {times[4], 0, {}},
    };
    for (const auto& c : cases) {
        vexaro::ChrmPullMsg pull;
        pull.set_synctime(c.syncTime);
        pull.set_count(c.count);
        const auto answer = company->query("chrmPull", "room", pull.SerializeAsString());
        ASSERT_EQ(answer.status, 0);
        const auto messages = decoded<vexaro::HistoryMessagesOuput>(answer.payload);
        EXPECT_EQ(timesOf(messages), c.expected) << c.syncTime << " " << c.count;
        for (const auto& message : messages.list()) {
            EXPECT_EQ(message.type(), 4);
            EXPECT_EQ(message.groupid(), "room");
            // A chatroom message must not move the user's message sync time.
            EXPECT_EQ(message.status() & kAdvancesSync, 0);
        }
    }
    auto outsider = login(kOutsider);
    EXPECT_EQ(outsider->send("chatMsg", "room", textMessage("x")).status, MessageService::kNotInChatroom);
}

TEST_F(MessageServiceTest, RefusesWhatItCannotRead) {
    auto seeker = login(kSeeker);
    auto company = login(kCompany);
    struct Case {
        std::string topic;
        std::string target;
        std::string payload;
        uint16_t status;
    };
    // Each row has one thing wrong: a payload that cannot be decoded, an unknown topic, an empty
    // target, or a payload of 300 * 1024 = 307200 bytes, which is over the limit. The seeker's
    // connection must survive all of them, as the same client is used to the end.
    for (const auto& c : std::vector<Case>{
             {"ppMsgP", kCompany, kUndecodable, MessageService::kBadPayload},
             {"pgMsgP", "800001", kUndecodable, MessageService::kBadPayload},
             {"ppMsgX", kCompany, textMessage("x"), MessageService::kUnknownTarget},
             {"ppMsgP", "", textMessage("x"), MessageService::kUnknownTarget},
             {"ppMsgP", kCompany, std::string(300 * 1024, 'x'), MessageService::kTooLarge},
         }) {
        EXPECT_EQ(seeker->send(c.topic, c.target, c.payload).status, c.status) << c.topic;
    }
    for (const std::string topic : {"pullMsg", "chrmPull", "qryPMsg", "qryGMsg"})
        EXPECT_EQ(seeker->query(topic, "room", kUndecodable).status, MessageService::kBadPayload) << topic;

    // A connection that never signed in sends nothing in anyone's name.
    Client stranger(server.port());
    stranger.publish("ppMsgP", kCompany, textMessage("x"));
    // A publish is refused through its acknowledgement and a query through its answer, so a client
    // without a token hears back in both cases.
    EXPECT_EQ(stranger.ack().status, MessageService::kForbidden);
    EXPECT_EQ(stranger.query("pullMsg", "", "").status, MessageService::kForbidden);

    EXPECT_TRUE(company->silent());
    EXPECT_EQ(service->storedCount(), 0u);
    // And the service goes on.
    EXPECT_EQ(seeker->send("ppMsgP", kCompany, textMessage("好的")).status, 0);
    // One message in the stream: the accepted one. None of the refused publishes left an entry.
    EXPECT_EQ(company->pull(0).list_size(), 1);
}

TEST_F(MessageServiceTest, KeepsMemoryBounded) {
    server.stop();
    // At most three messages in a stream and four streams in all, small enough for a few sends to
    // reach both limits.
    start({.messagesPerStream = 3, .streams = 4});
    auto seeker = login(kSeeker);
    std::vector<int64_t> times;
    for (int i = 0; i < 5; ++i)
        times.push_back(seeker->send("ppMsgP", kCompany, textMessage(std::to_string(i))).time());
    auto company = login(kCompany);
    // Of five messages the oldest two, times[0] and times[1], were dropped to keep three. The
    // conversation's history has the same limit, as the next check shows in reverse order.
    EXPECT_EQ(timesOf(company->pull(0)), (std::vector<int64_t>{times[2], times[3], times[4]}));
    EXPECT_EQ(timesOf(history(*seeker, "qryPMsg", kCompany, 0, 10)),
              (std::vector<int64_t>{times[4], times[3], times[2]}));

    // Two streams so far (the company's, the conversation); each new target opens two more.
    EXPECT_EQ(seeker->send("ppMsgP", "u-1", textMessage("x")).status, 0);
    // The message to "u-1" brought the count from two to four streams. Another new target would
    // make six, so it is refused, while a send to the company still works because its streams
    // exist.
    EXPECT_EQ(seeker->send("ppMsgP", "u-2", textMessage("x")).status, MessageService::kFull);
    EXPECT_EQ(seeker->send("ppMsgP", kCompany, textMessage("x")).status, 0);
}

TEST_F(MessageServiceTest, DemoConversationsArePulledAfterAFreshLogin) {
    ASSERT_TRUE(service->loadDemo(kqx::testing::demoDataFolder() + "/messages.json"));
    auto seeker = login(kSeeker);
    // Taken after loading, so each seeded time, which lies some minutes back, must be earlier than
    // this.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const auto pulled = seeker->pull(0);
    int fromCompany = 0, own = 0, group = 0, news = 0;
    std::set<std::string> kinds;
    int64_t last = 0;
    for (const auto& message : pulled.list()) {
        EXPECT_LT(message.datatime(), now);
        EXPECT_GT(message.datatime(), last);
        last = message.datatime();
        kinds.insert(message.classname());
        // With exceptions turned off, invalid text gives a discarded value, for which is_object()
        // is false. The check below then fails with the class name in place of a parse exception.
        const auto content = nlohmann::json::parse(message.content(), nullptr, false);
        EXPECT_TRUE(content.is_object()) << message.classname();
        if (message.classname() == "VX:TxtMsg")
            EXPECT_TRUE(content["content"].is_string() && !content["content"].empty());
        // Type is looked at before direction, so a message in the group is counted as the group's
        // whichever side wrote it. Only private messages reach the last two branches.
        if (message.type() == 3) {
            EXPECT_EQ(message.groupid(), "800001");
            ++group;
        } else if (message.type() == 8) {
            EXPECT_EQ(message.fromuserid(), "kqx_news");
            EXPECT_TRUE(content["articles"].is_array() && !content["articles"].empty());
            ++news;
        } else if (message.direction() != 0) {
            // The user's own message names the other side as its sender.
            EXPECT_EQ(message.fromuserid(), kCompany);
            // A message the user wrote must not raise the unread count.
            EXPECT_EQ(message.status() & kCounted, 0);
            ++own;
        } else {
            EXPECT_EQ(message.fromuserid(), kCompany);
            ++fromCompany;
        }
    }
    // A message of every kind the demo world shows, and the public service's two articles.
    EXPECT_EQ(kinds, (std::set<std::string>{"VX:TxtMsg", "VX:ImgMsg", "VX:VcMsg", "VX:LBSMsg", "VX:ImgTextMsg",
                                             "VX:InfoNtf", "VX:ContactNtf", "VX:CmdNtf", "VX:ProfileNtf",
                                             "VX:GrpNtf", "VX:PSImgTxtMsg", "VX:PSMultiImgTxtMsg"}));
    EXPECT_EQ(news, 2);
    EXPECT_GE(fromCompany + own, 14);
    EXPECT_LE(fromCompany + own, 20);
    EXPECT_GT(fromCompany, 0);
    EXPECT_GT(own, 0);
    EXPECT_GE(group, 4);
    // The history asked for 40 messages, more than the 20 allowed above, so the limit cannot hide
    // any. It must hold exactly the private messages of both directions that the pull returned.
    EXPECT_EQ(timesOf(history(*seeker, "qryPMsg", kCompany, 0, 40)).size(), size_t(fromCompany + own));

    auto third = login(kThird);
    EXPECT_GT(third->pull(0).list_size(), 0);
    // A new message comes after every seeded one.
    EXPECT_GT(seeker->send("ppMsgP", kCompany, textMessage("新消息")).time(), last);
}

TEST(MessageServiceDemo, ABadFileSeedsNothingAndAMissingOneIsFine) {
    const auto folder = std::filesystem::path(kqx::testing::sandboxHome());
    struct Case {
        std::string text;
        bool loads;
    };
    // The third file has a good first entry and a bad second one, which has type 9, and must be
    // refused as a whole. The others lack a closing bracket, hold an object where the array
    // belongs, omit minutesAgo or have an empty sender. The last file loads although its "read" is
    // a string.
    for (const auto& c : std::vector<Case>{
             {"{\"messages\": [", false},
             {"{\"messages\": {}}", false},
             {R"({"messages": [{"from": "1", "type": 1, "to": "2", "minutesAgo": 5},
                               {"from": "1", "type": 9, "to": "2", "minutesAgo": 5}]})",
              false},
             {R"({"messages": [{"from": "1", "type": 1, "to": "2"}]})", false},
             {R"({"messages": [{"from": "", "type": 1, "to": "2", "minutesAgo": 1}]})", false},
             {R"({"messages": [{"from": "1", "type": 1, "to": "2", "minutesAgo": 1, "read": "yes",
                                "content": {"content": "hi"}}]})",
              true},
         }) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before loadDemo reads it.
        std::ofstream(folder / "messages.json") << c.text;
        MessageService service;
        std::string error;
        EXPECT_EQ(service.loadDemo((folder / "messages.json").string(), &error), c.loads) << c.text;
        EXPECT_EQ(error.empty(), c.loads) << error;
        // One seeded message counts as two, since it is kept for both users, so that the sender
        // also finds it after a fresh login. A live message counts once.
        EXPECT_EQ(service.storedCount(), c.loads ? 2u : 0u) << c.text;
    }
    MessageService service;
    EXPECT_TRUE(service.loadDemo((folder / "absent.json").string()));
    EXPECT_EQ(service.storedCount(), 0u);

    // Among several files one bad file seeds nothing of the good ones.
    std::ofstream(folder / "good.json") << R"({"messages": [{"from": "1", "type": 1, "to": "2", "minutesAgo": 1}]})";
    std::ofstream(folder / "bad.json") << "{\"messages\": [";
    std::string error;
    EXPECT_FALSE(service.loadDemo({(folder / "good.json").string(), (folder / "bad.json").string()}, {}, &error));
    // The error names the file at fault, which matters when several are loaded together.
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    EXPECT_EQ(service.storedCount(), 0u);
}

TEST_F(MessageServiceTest, SeveralDemoFilesSeedOneTimelineWithTheirPlaceholdersFilledIn) {
    const auto folder = std::filesystem::path(kqx::testing::sandboxHome());
    // The second file's message lies between the first file's two.
    std::ofstream(folder / "first.json") << R"({"messages": [
        {"from": "561207", "type": 1, "to": "238514", "minutesAgo": 30, "content": {"content": "a {files}/x"}},
        {"from": "561207", "type": 1, "to": "238514", "minutesAgo": 10, "content": {"content": "c {at}"}}]})";
    std::ofstream(folder / "second.json") << R"({"messages": [
        {"from": "561207", "type": 1, "to": "238514", "minutesAgo": 20, "classname": "VX:ImgMsg",
         "content": {"imageUri": "{files}/demo/p.jpg", "other": "{files}{files}"}}]})";
    // The dated wording sees each content after the substitutions, with its own message's time.
    MessageService::DemoWording wording;
    wording.substitutions = {{"{files}", "http://127.0.0.1:9"}};
    // Replaces the four characters of "{at}" with the message's time; a content without the mark
    // passes through unchanged.
    wording.dated = [](std::string content, int64_t writtenAt) {
        const auto at = content.find("{at}");
        return at == std::string::npos ? content : content.replace(at, 4, std::to_string(writtenAt));
    };
    // The missing file in the middle is skipped, and the one after it is still loaded.
    ASSERT_TRUE(service->loadDemo({(folder / "first.json").string(), (folder / "absent.json").string(),
                                   (folder / "second.json").string()},
                                  wording));
    auto seeker = login(kSeeker);
    const auto pulled = seeker->pull(0);
    std::vector<std::string> contents;
    int64_t last = 0;
    for (const auto& message : pulled.list()) {
        EXPECT_GT(message.datatime(), last);
        last = message.datatime();
        contents.push_back(message.content());
    }
    // Sorted by age across the files, at 30, 20 and 10 minutes ago, so the second file's image
    // lies between the first file's texts. "{files}" is replaced at each occurrence, including two
    // side by side. The loop left the last message's time in last, which is the time its "{at}"
    // must have become. The contents come back as compact JSON, without the spaces of the files.
    EXPECT_EQ(contents, (std::vector<std::string>{
                            R"({"content":"a http://127.0.0.1:9/x"})",
                            R"({"imageUri":"http://127.0.0.1:9/demo/p.jpg","other":"http://127.0.0.1:9http://127.0.0.1:9"})",
                            R"({"content":"c )" + std::to_string(last) + R"("})"}));
}

}  // namespace
}  // namespace sandbox
