/*
 * Checks syncing, joining and quitting groups, both in what reaches the server and in what the
 * local store keeps. A sync sends a digest of the group ids first, and the full list only after a
 * successful answer that does not report a match. Calls run through Ack, which supplies the
 * listener and returns the resulting status; the tests then inspect the requests, the server's
 * membership and the stored rows. Recorded requests add up within a test, so later checks use
 * totals or differences.
 */
#include <gtest/gtest.h>

#include "im/engine/EntryPoints.h"
#include "im/engine/GroupRecord.h"
#include "im/engine/Md5.h"
#include "im/engine/MessageStore.h"
#include "sandbox/payloads.pb.h"
#include "tests/im/engine/GroupTestSupport.h"

namespace grouptest {
namespace {

constexpr int kGroupType = 3;

using Reply = sandbox::MessagingServer::QueryReply;

std::string Md5Hex(const std::string& text) {
    Vexaro::Md5 md5(text.data(), text.size());
    return md5.HexDigest();
}

Reply Answer(uint16_t status, std::string payload = "") {
    Reply reply;
    reply.status = status;
    reply.payload = std::move(payload);
    return reply;
}

class SyncGroupsTest : public GroupTest {
  protected:
    int Sync(const std::vector<Vexaro::GroupRecord>& list) {
        return Ack([&](Vexaro::PublishAckListener* listener) {
            Vexaro::SyncGroups(list.data(), static_cast<int>(list.size()), listener);
        });
    }
};

TEST_F(SyncGroupsTest, SendsTheDigestEveryTimeAndTheListOnlyWhenTheServerDiffers) {
    // Given the caller's order, which the digest does not depend on.
    ASSERT_EQ(Sync({{"800002", "银饰工艺群"}, {"800001", "珠宝设计交流群"}}), 0);
    auto digests = Queries("uGcmpr");
    ASSERT_EQ(digests.size(), 1u);
    vexaro::GetUserInfoOutput digest;
    // The request is a GetUserInfoOutput whose username field carries the digest.
    ASSERT_TRUE(digest.ParseFromString(digests[0].payload));
    EXPECT_EQ(digest.userid(), "1001");
    // The ids are sorted and joined without a separator before hashing, and names are left out.
    EXPECT_EQ(digest.username(), Md5Hex("800001800002"));
    EXPECT_EQ(digests[0].targetId, "");
    auto lists = Queries("pGrps");
    ASSERT_EQ(lists.size(), 1u);
    vexaro::GroupInput list;
    ASSERT_TRUE(list.ParseFromString(lists[0].payload));
    // The list is in id order too, so entry 1 is 800002 although the caller gave it first.
    ASSERT_EQ(list.groupinfo_size(), 2);
    EXPECT_EQ(list.groupinfo(0).userid(), "800001");
    EXPECT_EQ(list.groupinfo(1).username(), "银饰工艺群");
    EXPECT_EQ(groups_.groupsOf("1001"), (std::vector<std::string>{"800001", "800002"}));
    EXPECT_TRUE(Stored("800001", kGroupType));
    EXPECT_TRUE(Stored("800002", kGroupType));

    // The same ids in another order and with another name: the digest matches, nothing more.
    ASSERT_EQ(Sync({{"800001", "新名字"}, {"800002", "银饰工艺群"}}), 0);
    // These are totals for the whole test: a second digest went out but no second list, so a new
    // name alone sends no list.
    EXPECT_EQ(Queries("uGcmpr").size(), 2u);
    EXPECT_EQ(Queries("pGrps").size(), 1u);

    // One group fewer: the list goes out and the store forgets the other group.
    ASSERT_EQ(Sync({{"800001", "珠宝设计交流群"}}), 0);
    // The digest now covers "800001" alone and differs, and the list replaces the server's set
    // instead of adding to it.
    EXPECT_EQ(Queries("pGrps").size(), 2u);
    EXPECT_EQ(groups_.groupsOf("1001"), (std::vector<std::string>{"800001"}));
    EXPECT_TRUE(Stored("800001", kGroupType));
    EXPECT_FALSE(Stored("800002", kGroupType));
}

TEST_F(SyncGroupsTest, AFailedExchangeReachesTheListenerAndLeavesTheStore) {
    struct Case {
        const char* name;
        Reply digestAnswer;
        Reply listAnswer;
        int expected;
        size_t lists;
    };
    vexaro::GroupHashOutput changed;
    // A result of 1 tells the client that the ids differ, which makes it go on to the list.
    changed.set_result(1);
    // A refused or unreadable digest answer ends the sync before the list is sent. The three 0xFF
    // bytes cannot be parsed, as each announces another byte and none follows.
    const Case cases[] = {
        {"digest refused", Answer(7), Answer(0), 7, 0},
        {"digest unreadable", Answer(0, "\xff\xff\xff"), Answer(0), 30003, 0},
        {"list refused", Answer(0, changed.SerializeAsString()), Answer(9), 9, 1},
        {"no digest answer counts as changed", Answer(0), Answer(0), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the rows of earlier cases, so that the Stored check below speaks for this case
        // alone.
        Vexaro::MessageStore::Instance().Execute("DELETE FROM VXT_GROUP");
        // The handler holds its own copy of the reply, so it does not depend on the cases array
        // staying alive.
        server_.routeQuery("uGcmpr", [reply = c.digestAnswer](const auto&, const auto&) { return reply; });
        server_.routeQuery("pGrps", [reply = c.listAnswer](const auto&, const auto&) { return reply; });
        const size_t listsBefore = Queries("pGrps").size();
        EXPECT_EQ(Sync({{"800003", "钻石群"}}), c.expected);
        EXPECT_EQ(Queries("pGrps").size() - listsBefore, c.lists);
        // The row may appear only when both exchanges succeeded.
        EXPECT_EQ(Stored("800003", kGroupType), c.expected == 0);
    }
}

TEST_F(GroupTest, JoinsAndQuitsOneGroup) {
    const Vexaro::GroupRecord group{"800009", "翡翠交流群"};
    ASSERT_EQ(Ack([&](auto* listener) { Vexaro::JoinGroup(&group, 1, listener); }), 0);
    const auto joins = Queries("joinGrp");
    ASSERT_EQ(joins.size(), 1u);
    // The group id travels as the target of the query; the payload still needs one entry, but its
    // userid stays empty.
    EXPECT_EQ(joins[0].targetId, "800009");
    vexaro::GroupInput join;
    ASSERT_TRUE(join.ParseFromString(joins[0].payload));
    ASSERT_EQ(join.groupinfo_size(), 1);
    EXPECT_EQ(join.groupinfo(0).userid(), "");
    EXPECT_EQ(groups_.membersOf(3, "800009"), (std::vector<std::string>{"1001"}));
    EXPECT_TRUE(Stored("800009", kGroupType));

    ASSERT_EQ(Ack([&](auto* listener) { Vexaro::QuitGroup(&group, 1, listener); }), 0);
    const auto quits = Queries("exitGrp");
    ASSERT_EQ(quits.size(), 1u);
    EXPECT_EQ(quits[0].payload, "");  // the request carries nothing
    EXPECT_TRUE(groups_.membersOf(3, "800009").empty());
    EXPECT_FALSE(Stored("800009", kGroupType));

    // A refusal keeps the row.
    ASSERT_TRUE(Vexaro::MessageStore::Instance().JoinGroup({"800404", "无此群"}));
    // The row above was put straight into the store, so the server does not know 800404 and
    // refuses. The local row goes only once the server has accepted the quit.
    const Vexaro::GroupRecord unknown{"800404", ""};
    EXPECT_EQ(Ack([&](auto* listener) { Vexaro::QuitGroup(&unknown, 1, listener); }),
              sandbox::GroupService::kUnknownTarget);
    EXPECT_TRUE(Stored("800404", kGroupType));
}

}  // namespace
}  // namespace grouptest
