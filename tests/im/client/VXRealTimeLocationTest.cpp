#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "im/client/VXIMClient.h"
#include "im/client/VXMessageMapper.h"
#include "im/client/VXRealTimeLocation.h"
#include "im/client/VXRealTimeLocationMessages.h"
#include "im/client/VXRealTimeLocationService.h"
#include "im/client/VXRealTimeLocationStartMessage.h"
#include "im/client/VXStateMachine.h"
#include "im/client/VXUserInfo.h"
#include "platform/base/Clock.h"
#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"
#include "platform/device/LocationServices.h"
#include "sandbox/payloads.pb.h"
#include "tests/im/client/SignedInClient.h"
#include "tests/support/ChildProcess.h"

namespace clienttest {
namespace {

// The demo's fix of the device (the settings' default).
constexpr double kOwnLatitude = 22.5470, kOwnLongitude = 114.1220;

VXRealTimeLocationService& service() {
    return VXRealTimeLocationService::sharedService();
}

// What a share's observers were told, in order, as "status 2", "join 561207", "quit 561207",
// "location 561207", "failed ...", "start-failed"; and how many calls came off the work queue.
class ShareLog : public VXRealTimeLocationObserver, public Notes {
  public:
    void onRealTimeLocationStatusChange(VXRealTimeLocationStatus status) override {
        note("status " + std::to_string(status));
    }
    void onReceiveLocation(const device::Location&, const std::string& userId) override {
        note("location " + userId);
    }
    void onParticipantsJoin(const std::string& userId) override { note("join " + userId); }
    void onParticipantsQuit(const std::string& userId) override { note("quit " + userId); }
    void onUpdateLocationFailed(const std::string& description) override { note("failed " + description); }
    void onStartRealTimeLocationFailed(long) override { note("start-failed"); }

    [[nodiscard]] size_t countOf(const std::string& note) {
        size_t count = 0;
        for (const auto& each : all()) count += each == note ? 1 : 0;
        return count;
    }
    std::atomic<int> offQueue{0};

  private:
    void note(std::string text) {
        if (!service().workQueue()->isCurrent()) ++offQueue;
        add(std::move(text));
    }
};

class RealTimeLocationTest : public SignedInClientTest {
  protected:
    RealTimeLocationTest() {
        // A discussion of discussionMembers_ members, or none (404) while it is 0.
        server_.routeQuery("dizInf",
                           [this](const sandbox::MessagingServer::Session&, const sandbox::ImRequest& asked) {
                               sandbox::MessagingServer::QueryReply reply;
                               const int members = discussionMembers_.load();
                               if (members == 0) {
                                   reply.status = 404;
                                   return reply;
                               }
                               vexaro::ChannelInfoOutput info;
                               info.set_channelid(asked.targetId);
                               info.set_channelname("位置讨论");
                               info.set_type(2);
                               info.set_adminuserid(kPeer);
                               for (int i = 0; i < members; ++i)
                                   info.add_firsttenuserids(std::to_string(561200 + i));
                               reply.payload = info.SerializeAsString();
                               return reply;
                           });
    }

    void TearDown() override {
        shares().clear();
        SignedInClientTest::TearDown();
        // The shares' timers and location managers go before the next test.
        base::RunLoop::main().runUntilIdle();
    }

    // Signs in with sharing allowed in private, discussion and group conversations, at most
    // three members, a refresh every refreshSeconds.
    void signInSharing(int refreshSeconds = 10) {
        navigation_->setLocation(R"({"configure":1,"conversationTypes":[1,2,3],"maxParticipant":3,)"
                                 R"("refreshInterval":)" +
                                 std::to_string(refreshSeconds) + "}");
        signIn();
        ASSERT_TRUE(service().configuration().configured);
    }

    struct Answer {
        std::shared_ptr<VXRealTimeLocationProxy> proxy;
        std::optional<long> error;
        int calls = 0;
    };
    // A request through the manager, waited for.
    Answer request(VXConversationType type, const std::string& targetId) {
        auto answer = std::make_shared<Answer>();
        auto mutex = std::make_shared<std::mutex>();
        VXRealTimeLocationManager::sharedManager().getRealTimeLocationProxy(
            type, targetId,
            [answer, mutex](const std::shared_ptr<VXRealTimeLocationProxy>& proxy) {
                std::lock_guard lock(*mutex);
                answer->proxy = proxy;
                ++answer->calls;
            },
            [answer, mutex](VXRealTimeLocationErrorCode code) {
                std::lock_guard lock(*mutex);
                answer->error = code;
                ++answer->calls;
            });
        EXPECT_TRUE(kqx::testing::waitFor([&] {
            std::lock_guard lock(*mutex);
            return answer->calls > 0;
        }));
        std::lock_guard lock(*mutex);
        return *answer;
    }

    // Lets every share's events, the main queue's work (location fixes, timers) and the
    // delayed status reports run: the test clock moves on by `seconds` in small steps.
    static void settle(double seconds = 0.6) {
        for (double moved = 0; moved < seconds; moved += 0.1) {
            for (int round = 0; round < 3; ++round) {
                for (const auto& share : shares()) share->stateMachine()->workQueue().sync([] {});
                base::RunLoop::main().runUntilIdle();
                service().workQueue()->sync([] {});
            }
            base::Clock::advance(0.1);
        }
        base::globalQueue().sync([] {});
        base::RunLoop::main().runUntilIdle();
        service().workQueue()->sync([] {});
    }
    static std::vector<std::shared_ptr<VXRealTimeLocation>>& shares() {
        static std::vector<std::shared_ptr<VXRealTimeLocation>> known;
        return known;
    }
    static std::shared_ptr<VXRealTimeLocation> share(VXConversationType type, const std::string& targetId) {
        auto found = service().getRealTimeLocation(type, targetId);
        shares().push_back(found);
        return found;
    }

    // A location-sharing content from `from` in the private conversation with them (or in the
    // group), waited for until the engine handled it.
    void receive(const std::string& from, const std::string& objectName, const std::string& body,
                 const std::string& group = "") {
        push(message(from, group.empty() ? 1 : 3, objectName, body, group));
    }
    static std::string locationBody(double latitude, double longitude) {
        return nlohmann::json{{"latitude", latitude}, {"longitude", longitude}}.dump();
    }

    // Stored messages of the conversation with this object name (and sender, when given).
    int stored(VXConversationType type, const std::string& targetId, const std::string& objectName,
               const std::string& sender = "") {
        const auto messages = client().getLatestMessages(type, targetId, 100);
        int count = 0;
        if (!messages) return 0;
        for (const auto& message : *messages) {
            if (message->objectName == objectName && (sender.empty() || message->senderUserId == sender)) ++count;
        }
        return count;
    }

    // The bodies published on the topic ("ppMsgP" stored and pushed, "ppMsgS" status), in order.
    std::vector<vexaro::UpStreamMessage> published(const std::string& topic) const {
        std::vector<vexaro::UpStreamMessage> found;
        for (const auto& received : server_.received()) {
            if (received.type != sandbox::im::kPublish || !received.request || received.request->topic != topic) continue;
            vexaro::UpStreamMessage body;
            if (body.ParseFromString(received.request->payload)) found.push_back(body);
        }
        return found;
    }

    std::atomic<int> discussionMembers_{3};
};

// Every request's answer, in the order of the checks: sharing off, a type not allowed, no
// maximum, a discussion too large or not to be had; the rest get their share, a discussion
// within the maximum as well.
TEST_F(RealTimeLocationTest, RequestsAnswerTheirErrorsZeroToThreeOrTheirShare) {
    // Before any navigation document: not configured.
    Answer before = request(VXConversationTypePrivate, kPeer);
    EXPECT_EQ(before.error, VXRealTimeLocationErrorNotConfigured);
    signInSharing();

    struct Case {
        const char* name;
        VXConversationType type;
        std::string targetId;
        int discussionMembers;
        std::optional<long> error;
    };
    const Case cases[] = {
        {"chatroom not allowed", VXConversationTypeChatroom, "chatroom-gold", 3,
         VXRealTimeLocationErrorConversationNotSupported},
        {"discussion of 4, maximum 3", VXConversationTypeDiscussion, "discussion-4", 4,
         VXRealTimeLocationErrorExceedMaxParticipants},
        {"discussion of 3", VXConversationTypeDiscussion, "discussion-3", 3, std::nullopt},
        {"discussion not found", VXConversationTypeDiscussion, "discussion-none", 0,
         VXRealTimeLocationErrorConversationInfoUnavailable},
        {"group, whatever its size", VXConversationTypeGroup, kGroup, 0, std::nullopt},
        {"private", VXConversationTypePrivate, kPeer, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        discussionMembers_ = c.discussionMembers;
        Answer answer = request(c.type, c.targetId);
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.error, c.error);
        EXPECT_EQ(answer.proxy != nullptr, !c.error.has_value());
        if (answer.proxy) EXPECT_EQ(answer.proxy, service().getRealTimeLocation(c.type, c.targetId));
    }
    // The same target under another type is another share.
    EXPECT_NE(service().getRealTimeLocation(VXConversationTypePrivate, kGroup),
              service().getRealTimeLocation(VXConversationTypeGroup, kGroup));

    // A maximum below 1: the caller hears error 2 rather than nothing.
    service().configure(true, {1, 2, 3}, 0, 10, 50);
    Answer noMaximum = request(VXConversationTypePrivate, kPeer);
    EXPECT_EQ(noMaximum.calls, 1);
    EXPECT_EQ(noMaximum.error, VXRealTimeLocationErrorExceedMaxParticipants);
    // Switched off: 0 again; shares keep the new refresh interval.
    service().configure(false, {}, 0, 0, 50);
    EXPECT_EQ(request(VXConversationTypePrivate, kPeer).error, VXRealTimeLocationErrorNotConfigured);
    EXPECT_EQ(service().getRealTimeLocation(VXConversationTypePrivate, kPeer)->refreshTimeInterval(), 0);
}

// Fault pinned: a discussion's share always asked the server for the discussion, so a
// discussion the store holds could not share while the server had no answer for it.
TEST_F(RealTimeLocationTest, ADiscussionTheStoreHoldsSharesWithoutTheServer) {
    signInSharing();
    // The first request stores the discussion the server describes.
    discussionMembers_ = 3;
    ASSERT_TRUE(request(VXConversationTypeDiscussion, "discussion-loc").proxy);
    discussionMembers_ = 0;  // the server has nothing more to say about it
    Answer stored = request(VXConversationTypeDiscussion, "discussion-loc");
    EXPECT_EQ(stored.calls, 1);
    EXPECT_FALSE(stored.error);
    EXPECT_EQ(stored.proxy, service().getRealTimeLocation(VXConversationTypeDiscussion, "discussion-loc"));

    // The stored members count against the maximum as the server's did.
    discussionMembers_ = 4;
    ASSERT_EQ(request(VXConversationTypeDiscussion, "discussion-big").error,
              VXRealTimeLocationErrorExceedMaxParticipants);
    discussionMembers_ = 0;
    EXPECT_EQ(request(VXConversationTypeDiscussion, "discussion-big").error,
              VXRealTimeLocationErrorExceedMaxParticipants);
    // A discussion neither the store nor the server knows is still unavailable.
    EXPECT_EQ(request(VXConversationTypeDiscussion, "discussion-new").error,
              VXRealTimeLocationErrorConversationInfoUnavailable);
}

// The five contents are registered by every configuration, also one that switches sharing
// off, and not before the first; the navigation document configures the service.
TEST_F(RealTimeLocationTest, ContentsAreRegisteredPerConfiguration) {
    auto& mapper = VXMessageMapper::sharedMapper();
    for (const char* name : {"VX:RLJoin", "VX:RLQuit", "VX:RL", "VX:RLEnd"}) {
        EXPECT_FALSE(mapper.messageClassWithTypeIdenfifier(name)) << name;
    }
    navigation_->setLocation(std::nullopt);
    signIn();
    const auto configuration = service().configuration();
    EXPECT_FALSE(configuration.configured);
    EXPECT_EQ(configuration.maxParticipantsCount, 0);
    EXPECT_EQ(configuration.timeInterval, 0);
    for (const char* name : {"VX:RLStart", "VX:RLJoin", "VX:RLQuit", "VX:RL", "VX:RLEnd"}) {
        EXPECT_TRUE(mapper.messageClassWithTypeIdenfifier(name)) << name;
    }

    // The document's values, with the distance filter of 50 m instead of its own.
    auto info = std::make_shared<VXNaviDataInfo>();
    info->isOpenLocation = true;
    info->locationSupportConversationTypes = {1, 3};
    info->locationMaxParticipant = 4;
    info->locationRefreshInterval = 7;
    info->locationDistanceFilter = 5;
    auto existing = service().getRealTimeLocation(VXConversationTypePrivate, "7000");
    service().OnNaviDataRefresh(info);
    const auto configured = service().configuration();
    EXPECT_TRUE(configured.configured);
    EXPECT_EQ(configured.allowedConversationTypes, (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(configured.maxParticipantsCount, 4);
    EXPECT_EQ(configured.timeInterval, 7);
    EXPECT_EQ(configured.distanceFilter, 50);
    EXPECT_EQ(existing->refreshTimeInterval(), 7);
    EXPECT_EQ(existing->distanceFilter(), 50);
    EXPECT_EQ(existing->participantTimeoutSeconds(), 15);
    service().OnNaviDataRefresh(nullptr);
    EXPECT_TRUE(service().configuration().configured);
}

// The contents: names, flags, digests, and the status content's coordinate and sender.
TEST_F(RealTimeLocationTest, ContentsCarryTheirNamesFlagsAndFields) {
    struct Case {
        VXMessageContentClass cls;
        const char* objectName;
        VXMessagePersistent flag;
        std::optional<std::string> digest;
    };
    const Case cases[] = {
        {VXMessageContentClass::of<VXRealTimeLocationStartMessage>(), "VX:RLStart", 3, "开始位置共享"},
        {VXMessageContentClass::of<VXRealTimeLocationJoinMessage>(), "VX:RLJoin", 16, std::nullopt},
        {VXMessageContentClass::of<VXRealTimeLocationQuitMessage>(), "VX:RLQuit", 0, "退出位置共享"},
        {VXMessageContentClass::of<VXRealTimeLocationStatusMessage>(), "VX:RL", 16, std::nullopt},
        {VXMessageContentClass::of<VXRealTimeLocationEndMessage>(), "VX:RLEnd", 3, "开始位置共享"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectName);
        EXPECT_EQ(c.cls.objectName, c.objectName);
        EXPECT_EQ(c.cls.persistentFlag, c.flag);
        auto content = c.cls.create();
        EXPECT_EQ(content->conversationDigest(), c.digest);
        // "extra" travels; a body that is no JSON object sets nothing.
        content->decodeWithData(R"({"extra":"x"})");
        auto again = c.cls.create();
        again->decodeWithData(content->encode());
        EXPECT_EQ(nlohmann::json::parse(*again->encode()).value("extra", ""), "x");
        auto unread = c.cls.create();
        unread->decodeWithData("[1]");
        EXPECT_FALSE(nlohmann::json::parse(*unread->encode()).contains("extra"));
    }

    device::Location where;
    where.coordinate = {22.5431, 114.0579};
    auto status = VXRealTimeLocationStatusMessage::messageWithLocation(where);
    status->senderUserInfo = std::make_shared<VXUserInfo>("561207", "陈师傅", "http://portrait/561207.png");
    const auto body = nlohmann::json::parse(*status->encode());
    EXPECT_EQ(body["user"]["icon"], "http://portrait/561207.png");
    auto read = std::make_shared<VXRealTimeLocationStatusMessage>();
    read->decodeWithData(status->encode());
    ASSERT_TRUE(read->location);
    EXPECT_DOUBLE_EQ(read->location->coordinate.latitude, 22.5431);
    EXPECT_DOUBLE_EQ(read->location->coordinate.longitude, 114.0579);
    ASSERT_TRUE(read->senderUserInfo);
    EXPECT_EQ(read->senderUserInfo->portraitUri(), "http://portrait/561207.png");
    auto missing = std::make_shared<VXRealTimeLocationStatusMessage>();
    missing->decodeWithData("{}");
    ASSERT_TRUE(missing->location);
    EXPECT_EQ(missing->location->coordinate.latitude, 0);
    auto none = std::make_shared<VXRealTimeLocationStatusMessage>();
    none->decodeWithData("not json");
    EXPECT_FALSE(none->location);
}

// The share's five states and their events as one table. Each row starts from a fresh share
// of a private conversation with its own peer, takes its steps (own start, join, quit; the
// peer's start, join, quit, location; 21 s of silence) and ends in a status with its
// participants; an end stores the finished content, a start received while sharing is deleted.
TEST_F(RealTimeLocationTest, TheStatesFollowTheTransitionTable) {
    signInSharing();
    struct Row {
        std::vector<std::string> steps;
        VXRealTimeLocationStatus status;
        std::vector<std::string> participants;  // "me" for the own user, "P" for the peer
        int endStored;
        int peerStartsStored;  // -1: not looked at
    };
    const Row rows[] = {
        {{"start"}, VXRealTimeLocationStatusOutgoing, {"me"}, 0, -1},
        {{"start", "start"}, VXRealTimeLocationStatusOutgoing, {"me"}, 0, -1},
        {{"start", "quit"}, VXRealTimeLocationStatusIdle, {}, 1, -1},
        {{"start", "location"}, VXRealTimeLocationStatusConnected, {"me", "P"}, 0, -1},
        {{"start", "peer-join"}, VXRealTimeLocationStatusConnected, {"me", "P"}, 0, -1},
        {{"start", "peer-start"}, VXRealTimeLocationStatusConnected, {"me", "P"}, 0, 0},
        {{"start", "peer-quit"}, VXRealTimeLocationStatusOutgoing, {"me"}, 0, -1},
        {{"start", "location", "start"}, VXRealTimeLocationStatusConnected, {"me", "P"}, 0, -1},
        {{"start", "location", "peer-quit"}, VXRealTimeLocationStatusOutgoing, {"me"}, 0, -1},
        {{"start", "location", "silence"}, VXRealTimeLocationStatusOutgoing, {"me"}, 0, -1},
        {{"start", "location", "quit"}, VXRealTimeLocationStatusIncoming, {"P"}, 0, -1},
        {{"start", "location", "peer-start"}, VXRealTimeLocationStatusConnected, {"me", "P"}, 0, 0},
        {{"location"}, VXRealTimeLocationStatusIncoming, {"P"}, 0, -1},
        {{"peer-join"}, VXRealTimeLocationStatusIncoming, {"P"}, 0, -1},
        {{"peer-start"}, VXRealTimeLocationStatusIncoming, {"P"}, 0, 1},
        {{"peer-quit"}, VXRealTimeLocationStatusIdle, {}, 0, -1},
        {{"location", "join"}, VXRealTimeLocationStatusConnected, {"P", "me"}, 0, -1},
        {{"location", "start"}, VXRealTimeLocationStatusConnected, {"P", "me"}, 0, -1},
        {{"location", "quit"}, VXRealTimeLocationStatusIncoming, {"P"}, 0, -1},
        {{"location", "peer-start"}, VXRealTimeLocationStatusIncoming, {"P"}, 0, 0},
        {{"location", "peer-quit"}, VXRealTimeLocationStatusIdle, {}, 1, -1},
        {{"location", "silence"}, VXRealTimeLocationStatusIdle, {}, 1, -1},
        {{"location", "join", "peer-quit"}, VXRealTimeLocationStatusOutgoing, {"me"}, 0, -1},
    };
    int row = 0;
    for (const Row& r : rows) {
        const std::string peer = std::to_string(7100 + row++);
        std::string trace = peer + ":";
        for (const auto& step : r.steps) trace += " " + step;
        SCOPED_TRACE(trace);
        auto shareOfPeer = share(VXConversationTypePrivate, peer);
        auto log = std::make_shared<ShareLog>();
        shareOfPeer->addRealTimeLocationObserver(log);
        for (const std::string& step : r.steps) {
            if (step == "start") shareOfPeer->startRealTimeLocation();
            if (step == "join") shareOfPeer->joinRealTimeLocation();
            if (step == "quit") shareOfPeer->quitRealTimeLocation();
            if (step == "peer-start") receive(peer, "VX:RLStart", "{}");
            if (step == "peer-join") receive(peer, "VX:RLJoin", "{}");
            if (step == "peer-quit") receive(peer, "VX:RLQuit", "{}");
            if (step == "location") receive(peer, "VX:RL", locationBody(22.5, 114.0));
            settle();
            if (step == "silence") settle(21);
        }
        std::vector<std::string> expected;
        for (const auto& who : r.participants) expected.push_back(who == "me" ? kUser : peer);
        EXPECT_EQ(shareOfPeer->getStatus(), r.status);
        EXPECT_EQ(shareOfPeer->getParticipants(), expected);
        // The finished message is stored from the concurrent global queue, which an empty block
        // synced on it does not wait for: wait for the row that must come.
        if (r.endStored > 0) {
            kqx::testing::waitFor([&] { return stored(VXConversationTypePrivate, peer, "VX:RLEnd") >= r.endStored; });
        }
        EXPECT_EQ(stored(VXConversationTypePrivate, peer, "VX:RLEnd"), r.endStored);
        if (r.peerStartsStored >= 0) {
            EXPECT_EQ(stored(VXConversationTypePrivate, peer, "VX:RLStart", peer), r.peerStartsStored);
        }
        // The last status reported is the one the share is in.
        std::string lastStatus;
        for (const auto& note : log->all()) {
            if (note.rfind("status ", 0) == 0) lastStatus = note;
        }
        EXPECT_EQ(lastStatus, "status " + std::to_string(r.status));
        EXPECT_EQ(log->offQueue.load(), 0);
    }
}

// What a share sends and shows: the own start with its push text shown at once, the own
// location at each refresh once known, a quit; the peer's location stored and reported; the
// finished content stored and shown when the sharing ends.
TEST_F(RealTimeLocationTest, AShareSendsAndShowsItsMessages) {
    signInSharing();
    auto shareOfPeer = share(VXConversationTypePrivate, kPeer);
    auto log = std::make_shared<ShareLog>();
    shareOfPeer->addRealTimeLocationObserver(log);
    shareOfPeer->addRealTimeLocationObserver(log);  // held once
    received_->clear();

    shareOfPeer->startRealTimeLocation();
    settle();
    ASSERT_TRUE(kqx::testing::waitFor([&] { return !published("ppMsgP").empty(); }));
    const auto starts = published("ppMsgP");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts.front().classname(), "VX:RLStart");
    EXPECT_EQ(starts.front().pushtext(), VXRealTimeLocation::kStartPushContent);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return received_->count() >= 1; }));
    EXPECT_EQ(received_->all().front().message->objectName, "VX:RLStart");
    EXPECT_EQ(received_->all().front().message->sentStatus, VXSentStatusSent);
    const auto own = shareOfPeer->getLocation(kUser);
    ASSERT_TRUE(own);
    EXPECT_NEAR(own->coordinate.latitude, kOwnLatitude, 1e-9);
    EXPECT_NEAR(own->coordinate.longitude, kOwnLongitude, 1e-9);

    // The refresh sends the own location as a status message.
    settle(10);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return !published("ppMsgS").empty(); }));
    auto statuses = published("ppMsgS");
    ASSERT_GE(statuses.size(), 1u);
    EXPECT_EQ(statuses.back().classname(), "VX:RL");
    const auto sent = nlohmann::json::parse(statuses.back().content());
    EXPECT_NEAR(sent["latitude"].get<double>(), kOwnLatitude, 1e-9);
    EXPECT_NEAR(sent["longitude"].get<double>(), kOwnLongitude, 1e-9);

    receive(kPeer, "VX:RL", locationBody(22.6, 113.9));
    settle();
    const auto peer = shareOfPeer->getLocation(kPeer);
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->coordinate.latitude, 22.6);
    EXPECT_EQ(log->countOf("location " + std::string(kPeer)), 1u);
    EXPECT_EQ(log->countOf("join " + std::string(kPeer)), 1u);
    EXPECT_EQ(log->countOf("status 3"), 1u);

    // The peer's quit: back to sharing alone.
    receive(kPeer, "VX:RLQuit", "{}");
    settle();
    EXPECT_EQ(log->countOf("quit " + std::string(kPeer)), 1u);
    EXPECT_EQ(shareOfPeer->getStatus(), VXRealTimeLocationStatusOutgoing);
    EXPECT_FALSE(shareOfPeer->getLocation(kPeer));

    received_->clear();
    shareOfPeer->quitRealTimeLocation();
    settle();
    ASSERT_TRUE(kqx::testing::waitFor([&] { return published("ppMsgP").size() >= 2; }));
    const auto quits = published("ppMsgP");
    ASSERT_FALSE(quits.empty());
    EXPECT_EQ(quits.back().classname(), "VX:RLQuit");
    kqx::testing::waitFor([&] { return stored(VXConversationTypePrivate, kPeer, "VX:RLEnd") >= 1; });
    EXPECT_EQ(stored(VXConversationTypePrivate, kPeer, "VX:RLEnd"), 1);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return received_->count() >= 1; }));
    EXPECT_EQ(received_->all().back().message->objectName, "VX:RLEnd");
    EXPECT_GT(received_->all().back().message->messageId, 0);
    EXPECT_EQ(log->offQueue.load(), 0);
}

// A location error while sharing reaches the observers; a refused authorisation sends nothing
// and raises nothing.
TEST_F(RealTimeLocationTest, LocationFailuresReachTheObserversOnlyWhileSharing) {
    signInSharing();
    device::LocationServices::setAnswer(device::AuthorizationStatus::Denied);
    auto refused = share(VXConversationTypePrivate, "7201");
    auto refusedLog = std::make_shared<ShareLog>();
    refused->addRealTimeLocationObserver(refusedLog);
    refused->startRealTimeLocation();
    settle(11);
    EXPECT_EQ(refused->getStatus(), VXRealTimeLocationStatusOutgoing);
    EXPECT_FALSE(refused->getLocation(kUser));
    EXPECT_EQ(refusedLog->countOf("status 2"), 1u);
    // No own location: the refreshes send nothing.
    for (const auto& received : server_.received()) {
        if (received.request && received.request->topic == "ppMsgS") EXPECT_NE(received.request->targetId, "7201");
    }
    for (const auto& note : refusedLog->all()) EXPECT_EQ(note.rfind("failed", 0), std::string::npos) << note;

    device::LocationServices::setStatus(device::AuthorizationStatus::AuthorizedWhenInUse);
    device::LocationServices::setNoFix();
    auto blind = share(VXConversationTypePrivate, "7202");
    auto blindLog = std::make_shared<ShareLog>();
    blind->addRealTimeLocationObserver(blindLog);
    blind->startRealTimeLocation();
    settle();
    EXPECT_EQ(blindLog->countOf("failed The location is unknown at the moment"), 1u)
        << ::testing::PrintToString(blindLog->all());
}

// Shared state under one lock: a held participant list is a snapshot; threads asking at once
// for the same conversation get one share.
TEST_F(RealTimeLocationTest, ParticipantsAreASnapshotAndConcurrentRequestsShareOneShare) {
    signInSharing();
    // A location in a conversation nobody asked for makes its share, in incoming.
    receive(kPeer, "VX:RL", locationBody(22.5, 114.0), kGroup);
    auto group = share(VXConversationTypeGroup, kGroup);
    settle();
    EXPECT_EQ(group->getStatus(), VXRealTimeLocationStatusIncoming);
    const std::vector<std::string> held = group->getParticipants();
    ASSERT_EQ(held, (std::vector<std::string>{kPeer}));
    receive("69135588", "VX:RLJoin", "{}", kGroup);
    settle();
    EXPECT_EQ(held, (std::vector<std::string>{kPeer}));
    EXPECT_EQ(group->getParticipants(), (std::vector<std::string>{kPeer, "69135588"}));
    // A quit from someone who never took part is still reported, and changes nothing.
    auto log = std::make_shared<ShareLog>();
    group->addRealTimeLocationObserver(log);
    receive("1003", "VX:RLQuit", "{}", kGroup);
    settle();
    EXPECT_EQ(log->countOf("quit 1003"), 1u);
    EXPECT_EQ(group->getParticipants(), (std::vector<std::string>{kPeer, "69135588"}));
    EXPECT_EQ(group->getStatus(), VXRealTimeLocationStatusIncoming);

    std::atomic<bool> go{false};
    std::vector<std::shared_ptr<VXRealTimeLocation>> found(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < found.size(); ++i) {
        threads.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            if (i % 2 == 0) service().configure(true, {1, 3}, 3, 10, 50);
            found[i] = service().getRealTimeLocation(VXConversationTypePrivate, "7300");
        });
    }
    go = true;
    for (auto& thread : threads) thread.join();
    for (const auto& each : found) EXPECT_EQ(each, found.front());
}

// Fault pinned: a share held every user who sent a join or a location, however many. It holds
// the configured maximum (three here, the own user included); others are turned away,
// their places neither kept nor reported, and a place leaving makes room again.
TEST_F(RealTimeLocationTest, ParticipantsStopAtTheSharesMaximum) {
    signInSharing();
    auto group = share(VXConversationTypeGroup, kGroup);
    auto log = std::make_shared<ShareLog>();
    group->addRealTimeLocationObserver(log);
    group->startRealTimeLocation();
    settle();
    for (int i = 0; i < 6; ++i) {
        const std::string sender = std::to_string(7400 + i);
        if (i % 2 == 0)
            receive(sender, "VX:RLJoin", "{}", kGroup);
        else
            receive(sender, "VX:RL", locationBody(22.5, 114.0 + i), kGroup);
    }
    settle();
    EXPECT_EQ(group->getParticipants(), (std::vector<std::string>{kUser, "7400", "7401"}));
    EXPECT_TRUE(group->getLocation("7401"));
    for (const char* turnedAway : {"7402", "7403", "7404", "7405"}) {
        SCOPED_TRACE(turnedAway);
        EXPECT_FALSE(group->getLocation(turnedAway));
        EXPECT_EQ(log->countOf(std::string("join ") + turnedAway), 0u);
        EXPECT_EQ(log->countOf(std::string("location ") + turnedAway), 0u);
    }
    receive("7400", "VX:RLQuit", "{}", kGroup);
    receive("7405", "VX:RL", locationBody(22.5, 114.2), kGroup);
    settle();
    EXPECT_EQ(group->getParticipants(), (std::vector<std::string>{kUser, "7401", "7405"}));
}

// Two facades share live location: this process as 238514 and `kqx-im --facade` as 561207 with
// its fix from its settings. The peer joins, both see each other's location, the peer quits;
// a second peer run falls silent (killed) and times out after 15 s; the own quit ends the
// sharing with the finished content stored.
TEST_F(RealTimeLocationTest, SharesWithAnotherFacadeUntilItQuitsOrFallsSilent) {
    signInSharing(1);
    auto shareOfPeer = share(VXConversationTypePrivate, kPeer);
    auto log = std::make_shared<ShareLog>();
    shareOfPeer->addRealTimeLocationObserver(log);
    shareOfPeer->startRealTimeLocation();
    settle();
    ASSERT_EQ(shareOfPeer->getStatus(), VXRealTimeLocationStatusOutgoing);
    ASSERT_TRUE(shareOfPeer->getLocation(kUser));

    const std::string home = kqx::testing::sandboxHome() + "/peer";
    std::filesystem::create_directories(home);
    const std::string settings = home + "/settings.json";
    std::ofstream(settings) << R"({"device.latitude": 22.6012, "device.longitude": 113.9034})";
    auto runPeer = [&] {
        return std::make_unique<kqx::testing::ChildProcess>(std::vector<std::string>{
            "/usr/bin/env", "KQX_HOME=" + home, "KQX_SETTINGS=" + settings, KQX_IM_EXECUTABLE, "--facade",
            "--app-key", kAppKey, "--token", "token-561207", "--navi", navigation_->url(), "--share-location",
            kUser});
    };
    // Runs this side (its clock still) until the condition holds, reading the peer.
    auto until = [&](kqx::testing::ChildProcess& peer, const std::function<bool()>& done) {
        return kqx::testing::waitFor([&] {
            settle(0);
            peer.readOutput(0.02);
            return done();
        });
    };
    const std::string peerLocation = "location " + std::string(kPeer);

    // First run: joins, locations both ways, quits when told to leave.
    {
        auto peer = runPeer();
        ASSERT_TRUE(until(*peer, [&] { return log->countOf(peerLocation) > 0; })) << peer->output();
        EXPECT_EQ(shareOfPeer->getStatus(), VXRealTimeLocationStatusConnected);
        const auto where = shareOfPeer->getLocation(kPeer);
        ASSERT_TRUE(where);
        EXPECT_NEAR(where->coordinate.latitude, 22.6012, 1e-9);
        EXPECT_NEAR(where->coordinate.longitude, 113.9034, 1e-9);
        ASSERT_TRUE(until(*peer, [&] {
            return peer->output().find("location from 238514 22.547000 114.122000") != std::string::npos;
        })) << peer->output();
        EXPECT_TRUE(until(*peer, [&] { return peer->output().find("location status 3") != std::string::npos; }))
            << peer->output();

        EXPECT_EQ(peer->stopWith(SIGTERM, kqx::testing::kCrossThreadLimit), 0);
        ASSERT_TRUE(until(*peer, [&] { return log->countOf("quit " + std::string(kPeer)) > 0; }));
        settle();
        EXPECT_EQ(shareOfPeer->getStatus(), VXRealTimeLocationStatusOutgoing);
        EXPECT_EQ(shareOfPeer->getParticipants(), (std::vector<std::string>{kUser}));
    }
    // Second run: killed while sharing; 15 s later it counts as gone.
    {
        auto peer = runPeer();
        const size_t before = log->countOf(peerLocation);
        ASSERT_TRUE(until(*peer, [&] { return log->countOf(peerLocation) > before; })) << peer->output();
        EXPECT_EQ(shareOfPeer->getStatus(), VXRealTimeLocationStatusConnected);
        EXPECT_EQ(peer->stopWith(SIGKILL, kqx::testing::kCrossThreadLimit), 128 + SIGKILL);
        settle(14);
        EXPECT_EQ(log->countOf("quit " + std::string(kPeer)), 1u) << "not yet silent for 15 s";
        settle(3);
        EXPECT_EQ(log->countOf("quit " + std::string(kPeer)), 2u);
        EXPECT_EQ(shareOfPeer->getStatus(), VXRealTimeLocationStatusOutgoing);
    }
    shareOfPeer->quitRealTimeLocation();
    settle();
    EXPECT_EQ(shareOfPeer->getStatus(), VXRealTimeLocationStatusIdle);
    kqx::testing::waitFor([&] { return stored(VXConversationTypePrivate, kPeer, "VX:RLEnd") >= 1; });
    EXPECT_EQ(stored(VXConversationTypePrivate, kPeer, "VX:RLEnd"), 1);
    EXPECT_EQ(log->offQueue.load(), 0);
}

}  // namespace
}  // namespace clienttest
