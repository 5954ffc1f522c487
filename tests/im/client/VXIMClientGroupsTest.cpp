// The facade's discussions, groups and chatrooms against the sandbox's group service on
// loopback, on the test clock: names, member changes, the whole-list group sync, chatroom
// joins, their heartbeat and their rejoin after a cut.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "im/client/VXChatRoomInfo.h"
#include "im/client/VXDiscussion.h"
#include "im/client/VXGroup.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXIMClientState.h"
#include "im/client/VXOperationAdapters.h"
#include "im/client/VXWatchKitStatusDelegate.h"
#include "im/engine/ConversationType.h"
#include "im/engine/MessageStore.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Text.h"
#include "platform/base/Timer.h"
#include "sandbox/ImPacketCodec.h"
#include "tests/im/client/FacadeServerFixture.h"
#include "tests/im/client/OperationHandlersTesting.h"
#include "tests/im/client/SignedInClient.h"

namespace clienttest {
namespace {

using base::Clock;

// The discussion a handler got: "ok <id> <members joined by ,>", "ok none" for none.
VXIMClient::DiscussionSuccess discussionInto(const std::shared_ptr<Told>& told,
                                             std::shared_ptr<VXDiscussion>* keep = nullptr) {
    // The handler shares ownership of told, so a late answer still has somewhere to report. keep
    // is a plain pointer, so its target must outlive the handler.
    return [told, keep](const std::shared_ptr<VXDiscussion>& discussion) {
        if (!discussion) {
            told->add("ok none");
            return;
        }
        // Stored before told->add, so a test woken by the report already finds the discussion in
        // place. A null discussion leaves the target as it was.
        if (keep != nullptr) *keep = discussion;
        std::string members;
        for (const auto& id : discussion->memberIdList) members += (members.empty() ? "" : ",") + id;
        told->add("ok " + discussion->discussionId.value_or("?") + " " + members);
    };
}

// Ids count up from 1000 after the prefix: 649 groups with "g" run from g1000 to g1648. Each name
// is derived from its id, so a test can check a single entry by name.
std::vector<VXGroup> numberedGroups(size_t count, const std::string& prefix) {
    std::vector<VXGroup> groups;
    for (size_t i = 0; i < count; ++i) {
        const std::string id = prefix + std::to_string(1000 + i);
        groups.push_back(VXGroup::initWithGroupId(id, "群 " + id, std::nullopt));
    }
    return groups;
}

// Signs a user in against a sandbox server with the group service installed. The helpers turn
// asynchronous handler calls into strings or waits, so that the tests can compare plain values.
class GroupsTest : public SignedInClientTest {
  protected:
    void InstallServices() override { groups_.install(server_); }
    void SetUp() override {
        SignedInClientTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before going on with a half-built fixture.
        if (HasFatalFailure()) return;
        // Each heartbeat reaches the server, however close together the test clock puts them.
        timings_.pingThrottle = 0;
        // The engine is pointed at the sandbox before the sign-in, which needs the server.
        PointEngineAtSandbox();
        signIn();
    }

    // The first report, after waiting for one; fails when a second one came.
    static std::string one(const std::shared_ptr<Told>& told) {
        // A time-out gives "nothing", which matches no expected report, so the caller's comparison
        // fails with a readable value.
        if (!told->waitForCount(1)) return "nothing";
        const auto all = told->all();
        EXPECT_EQ(all.size(), 1u) << all.back();
        return all.front();
    }

    // Creates a discussion with the peer; its id.
    std::string newDiscussion(const std::string& name) {
        auto told = std::make_shared<Told>();
        std::shared_ptr<VXDiscussion> created;
        client().createDiscussion(name, {kPeer}, discussionInto(told, &created), errorInto(told));
        // A refusal also counts as a report but leaves created null; both that and a time-out give
        // an empty id, which callers check for.
        if (!told->waitForCount(1) || !created) return "";
        return created->discussionId.value_or("");
    }

    // Runs the main loop until the chatroom list of the login is `expected`.
    bool waitForChatRooms(const std::set<std::string>& expected) {
        // The list is optional: no list at all is not equal to an empty set, so waiting for {}
        // succeeds only while a login has a list.
        return kqx::testing::waitFor([&] { return client().chatRoomList() == expected; });
    }

    size_t pings() const { return server_.countOf(sandbox::im::kPingReq); }

    // The chatroom message pulls the server received for the chatroom, their counts in order.
    std::vector<int> pullCounts(const std::string& chatroomId) const {
        std::vector<int> counts;
        // Requests for other chatrooms and payloads that do not parse are left out, so an empty
        // result means no readable pull for this chatroom.
        for (const auto& request : requests("chrmPull")) {
            vexaro::ChrmPullMsg pull;
            if (request.targetId == chatroomId && pull.ParseFromString(request.payload))
                counts.push_back(pull.count());
        }
        return counts;
    }

    // Joins and waits until the facade counts the chatroom as joined.
    void join(const std::string& chatroomId, int count = 10) {
        // The success handler may run before the facade has added the chatroom to its list, so
        // "ok" alone is not enough and the list is polled too. A failed assertion here returns
        // from this helper only, not from the test.
        auto told = std::make_shared<Told>();
        client().joinChatRoom(chatroomId, count, okInto(told), errorInto(told));
        ASSERT_EQ(one(told), "ok") << chatroomId;
        ASSERT_TRUE(kqx::testing::waitFor([&] {
            const auto list = client().chatRoomList();
            return list && list->count(chatroomId) != 0;
        }));
    }

    // Waits for the server's answer but not for the list to change; a test that depends on the
    // list calls waitForChatRooms afterwards.
    void quit(const std::string& chatroomId) {
        auto told = std::make_shared<Told>();
        client().quitChatRoom(chatroomId, okInto(told), errorInto(told));
        ASSERT_EQ(one(told), "ok") << chatroomId;
    }

    // A timer object may still be there after it was stopped, so it must exist and be valid as
    // well.
    bool heartBeating() const {
        const auto& timer = client().state().chatRoomHeartBeatTimer;
        return timer && timer->isValid();
    }
};

// --- Discussions

TEST_F(GroupsTest, DiscussionNamesAreCutAfterFortyUnitsNeverInsideAPair) {
    struct Case {
        const char* what;
        std::string name;
        std::string stored;
    };
    const std::string forty(40, 'a');
    const std::string pair = "\xF0\x9F\x92\x8E";  // a gem, two UTF-16 units
    // The limit counts UTF-16 units. 39 letters and a pair make 41, and a cut at 40 would split
    // the pair, so only the 39 letters stay. With 38 letters the pair ends exactly at 40 and is
    // kept whole. The two Chinese characters count one unit each, leaving room for 38 letters.
    const std::vector<Case> cases = {
        {"41 units", forty + "b", forty},
        {"40 units", forty, forty},
        {"a pair at the cut", std::string(39, 'a') + pair + "c", std::string(39, 'a')},
        {"a pair before the cut", std::string(38, 'a') + pair + "cd", std::string(38, 'a') + pair},
        {"Chinese", std::string("黄金") + std::string(39, 'x'), std::string("黄金") + std::string(38, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = newDiscussion(c.name);
        ASSERT_FALSE(id.empty());
        EXPECT_EQ(groups_.nameOf(sandbox::GroupService::kDiscussion, id), c.stored);
        // Checks the table itself: no expected name may be longer than the limit.
        EXPECT_LE(base::text::utf16Length(c.stored), VXIMClient::kMaxDiscussionNameLength);

        auto told = std::make_shared<Told>();
        // The added character is one unit, which shifts each case by one. The name of exactly 40
        // units now loses its last letter, and the pair after 38 letters now takes units 40 and
        // 41, across the cut.
        client().setDiscussionName(id, "新" + c.name, okInto(told), errorInto(told));
        EXPECT_EQ(one(told), "ok");
        EXPECT_EQ(groups_.nameOf(sandbox::GroupService::kDiscussion, id),
                  base::text::utf16Prefix("新" + c.name, VXIMClient::kMaxDiscussionNameLength));
    }
}

// The watch-kit observer's view of the discussion operations.
class DiscussionWatch : public VXWatchKitStatusDelegate, public Notes {
  public:
    // Ids are noted by their number only, so the expected notes stay short and do not depend on
    // the order of the ids.
    void notifyWatchKitCreateDiscussion(const std::string& name, const std::vector<std::string>& ids) override {
        add("create " + name + " " + std::to_string(ids.size()));
    }
    void notifyWatchKitAddMemberToDiscussion(const std::string&, const std::vector<std::string>& ids) override {
        add("add " + std::to_string(ids.size()));
    }
    void notifyWatchKitRemoveMemberFromDiscussion(const std::string&, const std::string& userId) override {
        add("remove " + userId);
    }
    void notifyWatchKitQuitDiscussion(const std::string&) override { add("quit"); }
    // Notes the operation and status numbers as they come, so a completion with a failing status
    // would show up in the final comparison.
    void notifyWatchKitDiscussionOperationCompletion(int operation, int status) override {
        add("done " + std::to_string(operation) + " " + std::to_string(status));
    }
};

TEST_F(GroupsTest, MemberChangesGiveTheDiscussionAsTheServerHasItAfterwards) {
    auto watch = std::make_shared<DiscussionWatch>();
    // Set before the first call, so that the creation is noted too.
    client().setWatchKitStatusDelegate(watch);
    const std::string id = newDiscussion("面试安排");
    ASSERT_FALSE(id.empty());

    auto added = std::make_shared<Told>();
    client().addMemberToDiscussion(id, {"69135588"}, discussionInto(added), errorInto(added));
    // The comparison is on the joined string, so the order counts as well: the creator, the peer,
    // then the new member.
    EXPECT_EQ(one(added), "ok " + id + " " + kUser + "," + kPeer + ",69135588");

    // Stored by the refresh: answered at once, on this thread, before the call returns.
    auto stored = std::make_shared<Told>();
    client().getDiscussion(id, discussionInto(stored), errorInto(stored));
    // Checked without a wait. A handler called later, from the main loop or another thread, would
    // leave the count at 0 here.
    ASSERT_EQ(stored->count(), 1u);
    EXPECT_EQ(stored->all().front(), "ok " + id + " " + kUser + "," + kPeer + ",69135588");

    auto removed = std::make_shared<Told>();
    client().removeMemberFromDiscussion(id, "69135588", discussionInto(removed), errorInto(removed));
    EXPECT_EQ(one(removed), "ok " + id + " " + kUser + "," + kPeer);

    auto closed = std::make_shared<Told>();
    // Passing false is read back below as invite status 1, so the number does not follow the usual
    // 0 for false.
    client().setDiscussionInviteStatus(id, false, okInto(closed), errorInto(closed));
    EXPECT_EQ(one(closed), "ok");
    auto fetched = std::make_shared<Told>();
    VXFetchDiscussionInfo(
        id,
        [fetched](const std::shared_ptr<VXDiscussion>& d) { fetched->add("invite " + std::to_string(d->inviteStatus)); },
        errorInto(fetched));
    EXPECT_EQ(one(fetched), "invite 1");

    auto quitted = std::make_shared<Told>();
    client().quitDiscussion(id, discussionInto(quitted), errorInto(quitted));
    // Quitting succeeds with a null discussion, which the handler reports as "ok none".
    EXPECT_EQ(one(quitted), "ok none");
    EXPECT_EQ(groups_.membersOf(sandbox::GroupService::kDiscussion, id), std::vector<std::string>{kPeer});
    // Each notice of a call comes as it is sent, each completion from the engine's thread: only
    // the set is certain.
    auto noticed = watch->all();
    std::sort(noticed.begin(), noticed.end());
    // Seven notes: four for the calls create, add, remove and quit, and three completions, each
    // with status 0. The change of the invite status leaves no note here.
    EXPECT_EQ(noticed, (std::vector<std::string>{"add 1", "create 面试安排 1", "done 100 0", "done 101 0",
                                                 "done 102 0", "quit", "remove 69135588"}));
    client().setWatchKitStatusDelegate(nullptr);

    // Unknown to the store and the server: the server's refusal.
    auto unknown = std::make_shared<Told>();
    client().getDiscussion("no-such-discussion", discussionInto(unknown), errorInto(unknown));
    // rfind with position 0 tests for a prefix, so any error code is accepted.
    EXPECT_EQ(one(unknown).rfind("error ", 0), 0u);
}

TEST_F(GroupsTest, RefusedDiscussionCallsSendNothing) {
    const std::string id = newDiscussion("复试");
    ASSERT_FALSE(id.empty());
    // Counted after the discussion was created, so its own request is part of the baseline.
    const size_t creates = requests("crDiz").size();
    const size_t invites = requests("invtDiz").size();
    auto told = std::make_shared<Told>();

    // Failed checks call no handler.
    client().getDiscussion("", discussionInto(told), errorInto(told));
    client().setDiscussionName("", "n", okInto(told), errorInto(told));
    client().createDiscussion("", {kPeer}, discussionInto(told), errorInto(told));
    client().createDiscussion("n", {}, discussionInto(told), errorInto(told));
    client().addMemberToDiscussion("", {kPeer}, discussionInto(told), errorInto(told));
    client().addMemberToDiscussion(id, {}, discussionInto(told), errorInto(told));
    client().removeMemberFromDiscussion(id, "", discussionInto(told), errorInto(told));
    client().quitDiscussion("", discussionInto(told), errorInto(told));
    client().setDiscussionInviteStatus("", true, okInto(told), errorInto(told));
    // All these calls share one recorder. The exact list compared further down would also show a
    // handler called late by one of them.
    EXPECT_EQ(told->count(), 0u);

    // More ids than one call carries: -1 at once.
    std::vector<std::string> many;
    // The <= makes one id more than the maximum, the smallest list that must be refused.
    for (size_t i = 0; i <= VXIMClient::kMaxDiscussionMembersPerCall; ++i) many.push_back("u" + std::to_string(i));
    client().createDiscussion("n", many, discussionInto(told), errorInto(told));
    client().addMemberToDiscussion(id, many, discussionInto(told), errorInto(told));
    // Read without a wait, so both refusals must have been reported before the calls returned.
    EXPECT_EQ(told->all(), (std::vector<std::string>{"error -1", "error -1"}));

    // Exactly the maximum goes, ids whole however long.
    many.pop_back();
    // Replaces the last id instead of adding one, so the list stays exactly at the maximum while
    // one id is 400 characters long.
    many.back() = std::string(400, 'z');
    client().addMemberToDiscussion(id, many, discussionInto(told), errorInto(told));
    // The third report on this recorder, after the two refusals above.
    ASSERT_TRUE(told->waitForCount(3));
    EXPECT_EQ(told->all().back().rfind("ok " + id, 0), 0u);
    const auto members = groups_.membersOf(sandbox::GroupService::kDiscussion, id);
    EXPECT_NE(std::find(members.begin(), members.end(), std::string(400, 'z')), members.end());
    barrier();
    EXPECT_EQ(requests("crDiz").size(), creates);
    // Of all the calls above only the one with the maximum number of ids may have reached the
    // server, hence one more invitation and no further creation.
    EXPECT_EQ(requests("invtDiz").size(), invites + 1);
}

// --- Groups

// Fault pinned: the list went in batches of 300, each replacing the groups of the one before on
// the server and in the store, so only the last 50 of 650 were left.
TEST_F(GroupsTest, TheWholeGroupListIsSyncedInOneRequest) {
    // The group must have a conversation and messages before the sync, or the checks at the end
    // that they are kept would prove nothing.
    ASSERT_NE(client().getConversation(VXConversationTypeGroup, kGroup), nullptr);
    const int groupMessages = client().getMessageCount(VXConversationTypeGroup, kGroup);
    ASSERT_GT(groupMessages, 0);

    // The group that already has messages comes first, followed by 649 numbered ones, 650 in all.
    std::vector<VXGroup> groups = {VXGroup::initWithGroupId(kGroup, "珠宝设计交流群", std::nullopt)};
    for (auto& group : numberedGroups(649, "g")) groups.push_back(group);
    auto told = std::make_shared<Told>();
    client().syncGroups(groups, okInto(told), errorInto(told));
    EXPECT_EQ(one(told), "ok");
    barrier();
    // Looked at again after the barrier, so that a second success, such as one for each batch,
    // would be noticed.
    EXPECT_EQ(told->count(), 1u);

    EXPECT_EQ(groups_.groupSyncCount(), 1u);
    EXPECT_EQ(groups_.groupsOf(kUser).size(), 650u);
    auto& store = Vexaro::MessageStore::Instance();
    size_t stored = 0;
    // The store is asked about each group by itself; the server's total alone would not show that
    // the local copy is complete.
    for (const auto& group : groups) stored += store.GroupExists(*group.groupId, Vexaro::conversation::kGroup) ? 1 : 0;
    EXPECT_EQ(stored, 650u);
    // The last entry of the list, 1000 + 648, shows that the end of the list arrived with its
    // name.
    EXPECT_EQ(groups_.nameOf(sandbox::GroupService::kGroup, "g1648"), "群 g1648");
    // The earlier conversation and its messages stay.
    EXPECT_NE(client().getConversation(VXConversationTypeGroup, kGroup), nullptr);
    EXPECT_EQ(client().getMessageCount(VXConversationTypeGroup, kGroup), groupMessages);
}

TEST_F(GroupsTest, GroupSyncLimitsEmptyListsAndRefusals) {
    // No groups: success at once, on this thread, and no request.
    auto empty = std::make_shared<Told>();
    client().syncGroups(std::vector<VXGroup>{}, okInto(empty), errorInto(empty));
    client().syncGroups(std::nullopt, okInto(empty), errorInto(empty));
    // Compared right after the calls: an empty list and a missing one are treated alike.
    EXPECT_EQ(empty->all(), (std::vector<std::string>{"ok", "ok"}));
    // With an empty list this call runs neither handler; the count of 2 checked further down holds
    // only if it adds no report.
    client().syncGroupsWithMaxCount(10, std::vector<VXGroup>{}, okInto(empty), errorInto(empty));

    // Over the maximum: -1 at once.
    auto over = std::make_shared<Told>();
    // Eleven groups against a maximum of ten are refused whole, not shortened to ten; the next
    // call shows that exactly ten pass.
    client().syncGroupsWithMaxCount(10, numberedGroups(11, "m"), okInto(over), errorInto(over));
    EXPECT_EQ(over->all(), std::vector<std::string>{"error -1"});

    auto within = std::make_shared<Told>();
    client().syncGroupsWithMaxCount(10, numberedGroups(10, "m"), okInto(within), errorInto(within));
    EXPECT_EQ(one(within), "ok");
    EXPECT_EQ(groups_.groupsOf(kUser).size(), 10u);

    // The server refuses: its status, once; nothing changes.
    groups_.refuseGroupSync(sandbox::GroupService::kFull);
    auto refused = std::make_shared<Told>();
    client().syncGroups(numberedGroups(3, "r"), okInto(refused), errorInto(refused));
    EXPECT_EQ(one(refused), "error " + std::to_string(sandbox::GroupService::kFull));
    barrier();
    EXPECT_EQ(refused->count(), 1u);
    EXPECT_EQ(empty->count(), 2u);
    // Two syncs reached the server, the one with ten groups and the refused one. The empty lists
    // and the one over the maximum never got there.
    EXPECT_EQ(groups_.groupSyncCount(), 2u);
    // Still the ten groups of the accepted sync, so the refused list of three replaced nothing, on
    // the server or, as the next check shows, in the store.
    EXPECT_EQ(groups_.groupsOf(kUser).size(), 10u);
    EXPECT_TRUE(Vexaro::MessageStore::Instance().GroupExists("m1000", Vexaro::conversation::kGroup));

    auto joined = std::make_shared<Told>();
    client().joinGroup("g-new", std::nullopt, okInto(joined), errorInto(joined));
    EXPECT_EQ(one(joined), "ok");
    // The group was in none of the synced lists, yet after the join the server has it with this
    // user as its only member.
    EXPECT_EQ(groups_.membersOf(sandbox::GroupService::kGroup, "g-new"), std::vector<std::string>{kUser});
    auto quitted = std::make_shared<Told>();
    client().quitGroup("g-new", okInto(quitted), errorInto(quitted));
    EXPECT_EQ(one(quitted), "ok");
    EXPECT_TRUE(groups_.membersOf(sandbox::GroupService::kGroup, "g-new").empty());
    client().joinGroup("", "n", okInto(joined), errorInto(joined));
    client().quitGroup("", okInto(joined), errorInto(joined));
    barrier();
    // Still the one report of the successful join: joining or quitting with an empty id runs
    // neither handler.
    EXPECT_EQ(joined->count(), 1u);
}

// --- Chatrooms

TEST_F(GroupsTest, JoinsAskForAtMostFiftyMessagesAndNoneForANegativeCount) {
    // pulls holds the counts of every message pull expected for the chatroom. An empty list means
    // no pull, which differs from one pull with count 0, as for room-0.
    struct Case {
        const char* chatroom;
        int count;
        std::vector<int> pulls;
    };
    // A negative count is the server's default (-1): a new chatroom is then not pulled at all.
    const std::vector<Case> cases = {{"room-80", 80, {50}}, {"room-7", 7, {7}}, {"room-0", 0, {0}},
                                     {"room-minus", -5, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chatroom);
        join(c.chatroom, c.count);
        // Without the barrier a pull still on its way could be missed, and the case that expects
        // none would pass too early.
        barrier();
        EXPECT_EQ(pullCounts(c.chatroom), c.pulls);
    }
    auto existing = std::make_shared<Told>();
    client().joinExistChatRoom("no-such-room", 10, okInto(existing), errorInto(existing));
    // Unlike joinChatRoom, which the cases above use on new chatrooms, this call is refused when
    // the chatroom does not exist.
    EXPECT_EQ(one(existing).rfind("error ", 0), 0u);
    client().joinExistChatRoom("chatroom-gold", 80, okInto(existing), errorInto(existing));
    ASSERT_TRUE(existing->waitForCount(2));
    EXPECT_EQ(existing->all().back(), "ok");
    barrier();
    // The limit of 50 holds for this way of joining as well: 80 asked for, 50 pulled.
    EXPECT_EQ(pullCounts("chatroom-gold"), std::vector<int>{50});
}

TEST_F(GroupsTest, AHeartBeatGoesEveryFifteenSecondsWhileAChatroomIsJoined) {
    const size_t before = pings();
    Clock::advance(VXIMClient::kChatRoomHeartBeatInterval);
    barrier();
    EXPECT_EQ(pings(), before) << "no chatroom, no heartbeat";

    join("chatroom-gold");
    join("room-2");
    // Two chatrooms are joined, yet each interval must add exactly one ping, so the heartbeat
    // belongs to the login and not to each chatroom. Each beat is awaited before the clock moves
    // on.
    for (size_t beat = 1; beat <= 2; ++beat) {
        Clock::advance(VXIMClient::kChatRoomHeartBeatInterval);
        ASSERT_TRUE(kqx::testing::waitFor([&] { return pings() == before + beat; })) << beat;
    }

    // One of two left: the heartbeat goes on.
    quit("room-2");
    // The list can change after the quit was answered, so it is awaited before the timer is
    // checked.
    ASSERT_TRUE(waitForChatRooms({"chatroom-gold"}));
    EXPECT_TRUE(heartBeating());
    Clock::advance(VXIMClient::kChatRoomHeartBeatInterval);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return pings() == before + 3; }));

    // Not connected: the tick sends nothing.
    client().state().setLastStatus(VXConnectionStatusUnconnected);
    Clock::advance(VXIMClient::kChatRoomHeartBeatInterval);
    // Only the facade's recorded status was changed, the connection itself was not closed. So a
    // missing ping shows that the tick looks at this status. It is put back at once for the steps
    // that follow.
    client().state().setLastStatus(VXConnectionStatusConnected);
    barrier();
    EXPECT_EQ(pings(), before + 3);

    // The last one left: the heartbeat stops.
    quit("chatroom-gold");
    ASSERT_TRUE(waitForChatRooms({}));
    EXPECT_FALSE(heartBeating());
    // Three whole intervals, so that a timer left running would have several chances to send.
    Clock::advance(3 * VXIMClient::kChatRoomHeartBeatInterval);
    barrier();
    EXPECT_EQ(pings(), before + 3);
}

TEST_F(GroupsTest, QuittingAChatroomDeletesItsStoredMessages) {
    join("chatroom-gold");
    push(message(kPeer, 4, "VX:TxtMsg", R"({"content":"金价上涨"})", "chatroom-gold"));
    // Confirms that there is a stored message to delete; otherwise the zero after the quit would
    // mean nothing.
    ASSERT_EQ(client().getMessageCount(VXConversationTypeChatroom, "chatroom-gold"), 1);

    std::vector<std::string> posted;
    base::NotificationCenter::defaultCenter().addObserver(
        this, kVXClearConversationMessagesNotification, [&](const base::Notification& notification) {
            posted.push_back(std::to_string(notification.value<int>("conversationType", -1)) + " " +
                             notification.value<std::string>("targetId"));
        });
    auto told = std::make_shared<Told>();
    client().quitChatRoom("chatroom-gold", okInto(told), errorInto(told));
    // Deleted before the call returns.
    EXPECT_EQ(client().getMessageCount(VXConversationTypeChatroom, "chatroom-gold"), 0);
    // The notification is posted during the call as well. It carries the conversation type, 4 for
    // a chatroom, and the target id.
    EXPECT_EQ(posted, std::vector<std::string>{"4 chatroom-gold"});
    EXPECT_EQ(one(told), "ok");
    // The observer holds a reference to the local vector, so it must be removed before the test
    // returns.
    base::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_TRUE(groups_.membersOf(sandbox::GroupService::kChatroom, "chatroom-gold").empty());

    client().quitChatRoom("", okInto(told), errorInto(told));
    client().joinChatRoom("", 1, okInto(told), errorInto(told));
    client().rejoinChatRoom("", 1, okInto(told), errorInto(told));
    client().joinExistChatRoom("", 1, okInto(told), errorInto(told));
    client().getChatRoomInfo("", 1, 1, nullptr, errorInto(told));
    barrier();
    // The five calls with an empty id add no report, so the count stays at the one from the real
    // quit.
    EXPECT_EQ(told->count(), 1u);
}

TEST_F(GroupsTest, AfterACutEveryJoinedChatroomIsJoinedAgainKeepingItsMessages) {
    join("chatroom-gold");
    join("room-2");
    push(message(kPeer, 4, "VX:TxtMsg", R"({"content":"开盘"})", "chatroom-gold"));
    ASSERT_EQ(client().getMessageCount(VXConversationTypeChatroom, "chatroom-gold"), 1);
    // Counts the join requests the server received for one chatroom, which tells a rejoin apart
    // from a list that was merely kept.
    auto joins = [&](const std::string& chatroomId) {
        size_t found = 0;
        for (const auto& request : requests("joinChrm")) found += request.targetId == chatroomId ? 1 : 0;
        return found;
    };
    ASSERT_EQ(joins("chatroom-gold"), 1u);

    ASSERT_EQ(server_.dropUser(kUser), 1);
    // The clock may move only once the retry timer is set; advancing earlier would pass before
    // there was anything to fire.
    ASSERT_TRUE(kqx::testing::waitFor([&] {
        const auto& retry = client().state().retryTimer;
        return retry && retry->isValid();
    }));
    Clock::advance(1.001);  // the first retry
    // A second step, because the delayed connect is scheduled only when the retry fires.
    Clock::advance(0.1);    // the delayed engine connect
    ASSERT_TRUE(WaitForStatus(VXConnectionStatusConnected));
    // Two requests for each chatroom, the first join and the rejoin; exactly two also rules out a
    // repeated rejoin up to this point.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return joins("chatroom-gold") == 2 && joins("room-2") == 2; }));
    barrier();
    // A rejoin keeps what the store holds of the chatroom; the list is the same.
    EXPECT_EQ(client().getMessageCount(VXConversationTypeChatroom, "chatroom-gold"), 1);
    EXPECT_EQ(client().chatRoomList(), (std::set<std::string>{"chatroom-gold", "room-2"}));
    EXPECT_TRUE(heartBeating());
}

TEST_F(GroupsTest, ChatroomInfoWithoutACountHasNoMembers) {
    join("chatroom-gold");
    struct Case {
        int count;
        unsigned order;
        unsigned memberOrder;
        std::optional<size_t> members;
    };
    // Each case gives the count, the order asked for, the order reported and the number of
    // members. With count 0 an order of 2 is reported as 1, while with count 5 it is kept.
    const std::vector<Case> cases = {{0, 2, 1, std::nullopt}, {-3, 1, 1, std::nullopt}, {5, 2, 2, 1u}, {5, 1, 1, 1u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + "/" + std::to_string(c.order));
        std::shared_ptr<VXChatRoomInfo> info;
        auto told = std::make_shared<Told>();
        client().getChatRoomInfo(
            "chatroom-gold", c.count, c.order,
            [told, &info](const std::shared_ptr<VXChatRoomInfo>& got) {
                // Set before the report, so info is filled in by the time one() returns "ok".
                info = got;
                told->add("ok");
            },
            errorInto(told));
        ASSERT_EQ(one(told), "ok");
        EXPECT_EQ(info->targetId, "chatroom-gold");
        // The total is given even when no member list was asked for.
        EXPECT_EQ(info->totalMemberCount, 1);
        EXPECT_EQ(info->memberOrder, c.memberOrder);
        // Without a count the list must be absent, not merely empty.
        EXPECT_EQ(info->memberInfoArray.has_value(), c.members.has_value());
        if (info->memberInfoArray && c.members) {
            ASSERT_EQ(info->memberInfoArray->size(), *c.members);
            // The signed-in user is the only one who joined, so a request for five members gives
            // just this one.
            EXPECT_EQ(info->memberInfoArray->front().userId, kUser);
        }
    }
}

// A second login starts with no chatrooms; a logout drops the list and its heartbeat stops with
// the background time-out.
TEST_F(GroupsTest, TheChatroomListBelongsToTheLogin) {
    join("chatroom-gold");
    EXPECT_TRUE(heartBeating());
    client().logout();
    // After the logout there is no list at all; the next login below starts with an empty one. The
    // two states are kept apart.
    EXPECT_FALSE(client().chatRoomList().has_value());
    const size_t before = pings();
    Clock::advance(VXIMClient::kChatRoomHeartBeatInterval);
    EXPECT_EQ(pings(), before) << "signed out: the tick sends nothing";

    ASSERT_EQ(ConnectAndWait("token-238514"), kUser);
    EXPECT_EQ(client().chatRoomList(), std::set<std::string>{});
    // Stands for the time-out: only after this call is the timer checked to be stopped, not right
    // after the logout.
    client().delaySuspend();
    EXPECT_FALSE(heartBeating());
}

// Fault pinned: a join whose answer came after a logout started the heartbeat of a login that
// had ended, and it ran on with nothing joined.
TEST_F(GroupsTest, AJoinAnsweredAfterALogoutKeepsNothingAlive) {
    // The answer is taken while the main thread is held, so the logout comes before the facade
    // counts the chatroom as joined.
    std::promise<void> answered;
    // The handler fulfils the promise directly instead of going through the main loop, which is
    // not running at this point.
    client().joinChatRoom(
        "chatroom-gold", 10, [&answered] { answered.set_value(); }, [](int) {});
    // A blocking wait on purpose: the polling helper would run the main loop and let the facade
    // count the chatroom as joined before the logout.
    ASSERT_EQ(answered.get_future().wait_for(std::chrono::duration<double>(kqx::testing::kCrossThreadLimit)),
              std::future_status::ready);
    client().logout();
    // Now the work queued by the late answer runs, after the login has ended; it must neither
    // bring back a list nor start the timer.
    base::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(client().chatRoomList().has_value());
    EXPECT_FALSE(heartBeating());
}

}  // namespace
}  // namespace clienttest
