/*
 * Follows discussions through creation, lookup, changes and quitting, comparing the listener's
 * report, the stored discussion and the sandbox server's own member list. Creating takes two
 * requests, one that yields the id and one that invites the users, and only when both succeed is
 * the discussion stored. Later commands go to the server first and change the store once accepted,
 * while the entry points ending in Locally touch the store alone. The helpers keep these sides
 * apart: Load reads the store, Fetch asks the server.
 */
#include <gtest/gtest.h>

#include "im/engine/DiscussionRecord.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/MessageStore.h"
#include "im/engine/SqlStatement.h"
#include "sandbox/payloads.pb.h"
#include "tests/im/engine/GroupTestSupport.h"

namespace grouptest {
namespace {

constexpr int kDiscussionType = 2;

class DiscussionTest : public GroupTest {
  protected:
    // Creates a discussion of "1001" with the invited users; its id.
    std::string Create(const std::string& name, const std::vector<const char*>& invited) {
        // The text of a successful report is the new id. A failed creation does not stop the test
        // here: the EXPECT only records it, and the report's text is returned as if it were an id.
        const Report report = Call<CreateRecorder>([&](auto* listener) {
            Vexaro::CreateInviteDiscussion(name.c_str(), invited.data(), static_cast<int>(invited.size()),
                                           listener);
        });
        EXPECT_EQ(report.code, 0);
        return report.text;
    }

    // Reads the store only and copies the record's strings, so the result outlives the record. The
    // members come as one string, one id per line.
    static DiscussionCopy Load(const std::string& id) {
        Vexaro::DiscussionRecord record;
        EXPECT_TRUE(Vexaro::LoadDiscussion(id.c_str(), kDiscussionType, record));
        return {record.discussionId.ToString(), record.name.ToString(),  record.creatorId.ToString(),
                record.memberIds.ToString(),    record.conversationType, record.inviteStatus};
    }

    static int StoredMemberCount(const std::string& id) {
        int status = 0;
        // The count is a column of its own beside the member list, so the tests check both. The
        // category in the SQL is kDiscussionType written out, and the two must change together.
        auto query = Vexaro::MessageStore::Instance().Prepare(
            "SELECT member_count FROM VXT_GROUP WHERE category_id=2 AND group_id=?", status);
        // -1 stands for a missing row, which keeps it apart from a discussion stored with a count
        // of 0.
        return query.bind(1, id).step() ? query.intAt(0) : -1;
    }

    DiscussionCopy Fetch(const std::string& id) {
        EXPECT_EQ(Call<DiscussionRecorder>([&](auto* listener) {
                      Vexaro::GetDiscussionInfo(id.c_str(), kDiscussionType, listener);
                  }),
                  (Report{0, "1"}));
        return Last<DiscussionRecorder>().Last();
    }
};

TEST_F(DiscussionTest, CreatingStoresTheCreatorFirstAndEveryInvitedUser) {
    const std::string id = Create("金饰设计讨论", {"1002", "1003", "1004"});
    ASSERT_FALSE(id.empty());
    const auto invitations = Queries("invtDiz");
    ASSERT_EQ(invitations.size(), 1u);
    EXPECT_EQ(invitations[0].targetId, id);
    vexaro::ChannelInvitationInput invited;
    ASSERT_TRUE(invited.ParseFromString(invitations[0].payload));
    // The creator is not in the invitation; the engine puts 1001 in front of the three invited
    // users itself, which gives the four stored members below.
    EXPECT_EQ(std::vector<std::string>(invited.users().begin(), invited.users().end()),
              (std::vector<std::string>{"1002", "1003", "1004"}));

    const DiscussionCopy stored = Load(id);
    EXPECT_EQ(stored.name, "金饰设计讨论");
    EXPECT_EQ(stored.creator, "1001");
    EXPECT_EQ(stored.members, "1001\n1002\n1003\n1004");
    EXPECT_EQ(stored.type, kDiscussionType);
    EXPECT_EQ(stored.inviteStatus, 0);
    EXPECT_EQ(StoredMemberCount(id), 4);
    EXPECT_EQ(groups_.membersOf(kDiscussionType, id),
              (std::vector<std::string>{"1001", "1002", "1003", "1004"}));
}

// Each case breaks the creation at a different step. The server's refusals pass through with their
// own status, 12 or 13, while an answer that yields no id becomes 30003. Only the last case
// obtains an id, so only there is an invitation sent.
TEST_F(DiscussionTest, ACreationThatDoesNotCompleteStoresNothing) {
    using Reply = sandbox::MessagingServer::QueryReply;
    struct Case {
        const char* name;
        Reply created;
        uint16_t invitationStatus;
        int expected;
        size_t invitations;
    };
    vexaro::AddUnpushPeriodInput newId;
    // The creation answer carries the new id in this message's start time field, so filling it is
    // enough for the engine to find an id.
    newId.set_starttime("discussion-x");
    Reply withId;
    withId.payload = newId.SerializeAsString();
    Reply refused;
    refused.status = 12;
    Reply garbage;
    garbage.payload = "\xff\xff";
    const Case cases[] = {
        {"creation refused", refused, 0, 12, 0},
        {"no id in the answer", Reply{}, 0, 30003, 0},
        {"unreadable answer", garbage, 0, 30003, 0},
        {"invitation refused", withId, 13, 13, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler holds its own copy of the reply, so it does not depend on the loop variable
        // after the case has ended.
        server_.routeQuery("crDiz", [reply = c.created](const auto&, const auto&) { return reply; });
        server_.routeQuery("invtDiz", [status = c.invitationStatus](const auto&, const auto&) {
            Reply reply;
            reply.status = status;
            return reply;
        });
        const size_t before = Queries("invtDiz").size();
        const char* invited[] = {"1002"};
        EXPECT_EQ(Call<CreateRecorder>(
                      [&](auto* listener) { Vexaro::CreateInviteDiscussion("讨论", invited, 1, listener); }),
                  (Report{c.expected, "error"}));
        EXPECT_EQ(Queries("invtDiz").size() - before, c.invitations);
        Vexaro::DiscussionRecord record;
        // In the last case the server did hand out "discussion-x", but a refused invitation must
        // not leave it in the store.
        EXPECT_FALSE(Vexaro::LoadDiscussion("discussion-x", kDiscussionType, record));
    }
}

// The steps build on each other: three members, five after the invitation, four after the removal,
// and three left on the server once the user quits. Moving a step changes the expected values of
// those after it.
TEST_F(DiscussionTest, InfoRenameInviteAndRemoveRoundTripThroughTheServer) {
    const std::string id = Create("旧名字", {"1002", "1003"});

    DiscussionCopy fetched = Fetch(id);
    EXPECT_EQ(fetched.id, id);
    EXPECT_EQ(fetched.name, "旧名字");
    EXPECT_EQ(fetched.creator, "1001");
    EXPECT_EQ(fetched.members, "1001\n1002\n1003");
    EXPECT_EQ(fetched.type, kDiscussionType);

    EXPECT_EQ(Ack([&](auto* l) { Vexaro::RenameDiscussion(id.c_str(), "新名字", l); }), 0);
    EXPECT_EQ(groups_.nameOf(kDiscussionType, id), "新名字");
    EXPECT_EQ(Load(id).name, "新名字");

    const char* more[] = {"1005", "1006"};
    EXPECT_EQ(Ack([&](auto* l) { Vexaro::InviteMemberToDiscussion(id.c_str(), more, 2, l); }), 0);
    // New members are appended in the order given, after the existing ones, and the stored count
    // rises with them from 3 to 5.
    EXPECT_EQ(Load(id).members, "1001\n1002\n1003\n1005\n1006");
    EXPECT_EQ(StoredMemberCount(id), 5);

    EXPECT_EQ(Ack([&](auto* l) { Vexaro::RemoveMemberFromDiscussion(id.c_str(), "1002", l); }), 0);
    // Taking an id from the middle removes its line break too, so no empty line stays behind in
    // the list.
    EXPECT_EQ(Load(id).members, "1001\n1003\n1005\n1006");
    EXPECT_EQ(StoredMemberCount(id), 4);

    EXPECT_EQ(Ack([&](auto* l) { Vexaro::SetDiscussionInviteStatus(id.c_str(), 1, l); }), 0);
    EXPECT_EQ(Load(id).inviteStatus, 1);
    vexaro::ChannelInfosInput setting;
    ASSERT_TRUE(setting.ParseFromString(Queries("pdOpen").back().payload));
    // The invite status travels in the page field of the request.
    EXPECT_EQ(setting.page(), 1);

    // What the server now says replaces what the store held.
    ASSERT_TRUE(Vexaro::RenameDiscussionLocally(id.c_str(), "本地名字"));
    // Store and server differ in the name at this point, so finding the server's name again proves
    // that the fetch wrote to the store.
    fetched = Fetch(id);
    EXPECT_EQ(fetched.name, "新名字");
    EXPECT_EQ(fetched.members, "1001\n1003\n1005\n1006");
    EXPECT_EQ(fetched.inviteStatus, 1);
    EXPECT_EQ(Load(id).name, "新名字");
    EXPECT_EQ(StoredMemberCount(id), 4);
    EXPECT_EQ(groups_.membersOf(kDiscussionType, id),
              (std::vector<std::string>{"1001", "1003", "1005", "1006"}));

    EXPECT_EQ(Ack([&](auto* l) { Vexaro::QuitDiscussion(id.c_str(), l); }), 0);
    Vexaro::DiscussionRecord gone;
    // Quitting deletes the stored discussion as a whole, while the server removes only the user
    // who quit and keeps the other three.
    EXPECT_FALSE(Vexaro::LoadDiscussion(id.c_str(), kDiscussionType, gone));
    EXPECT_EQ(groups_.membersOf(kDiscussionType, id), (std::vector<std::string>{"1003", "1005", "1006"}));
}

TEST_F(DiscussionTest, ARefusalReachesTheListenerAndChangesNothingStored) {
    const std::string id = Create("讨论组", {"1002"});
    // The discussion exists but 1009 is not in it; the server answers this with the same code as
    // for an unknown discussion.
    EXPECT_EQ(Ack([&](auto* l) { Vexaro::RemoveMemberFromDiscussion(id.c_str(), "1009", l); }),
              sandbox::GroupService::kUnknownTarget);
    EXPECT_EQ(Ack([&](auto* l) { Vexaro::RenameDiscussion("discussion-none", "名字", l); }),
              sandbox::GroupService::kUnknownTarget);
    EXPECT_EQ(Call<DiscussionRecorder>([&](auto* l) { Vexaro::GetDiscussionInfo("discussion-none", 2, l); }),
              (Report{sandbox::GroupService::kUnknownTarget, "error"}));
    EXPECT_EQ(Ack([&](auto* l) { Vexaro::QuitDiscussion("discussion-none", l); }),
              sandbox::GroupService::kUnknownTarget);
    // Read after all the refusals, so any of them that had touched this discussion's name or
    // members would show here.
    const DiscussionCopy stored = Load(id);
    EXPECT_EQ(stored.name, "讨论组");
    EXPECT_EQ(stored.members, "1001\n1002");
}

TEST_F(DiscussionTest, StoreOnlyEntryPointsWorkOnTheStoredDiscussion) {
    const std::string id = Create("本地讨论", {"1002", "1003"});
    // The first member is a whole line like any other.
    EXPECT_TRUE(Vexaro::RemoveDiscussionMembersLocally(id.c_str(), "1001"));
    // Members are matched by whole lines: "100" begins both remaining ids, but equals neither, so
    // nothing is removed and the call returns false. A plain substring match would have damaged
    // 1002.
    EXPECT_FALSE(Vexaro::RemoveDiscussionMembersLocally(id.c_str(), "100"));
    EXPECT_EQ(Load(id).members, "1002\n1003");
    // The local removal keeps the count in step with the list, from 3 to 2, without asking the
    // server.
    EXPECT_EQ(StoredMemberCount(id), 2);
    EXPECT_TRUE(Vexaro::RenameDiscussionLocally(id.c_str(), "改名"));
    EXPECT_EQ(Load(id).name, "改名");
}

}  // namespace
}  // namespace grouptest
