/*
 * Checks how a group service answers requests about groups, chatrooms and discussions, and what
 * membership it keeps afterwards. No network is involved: ask() serializes a protobuf payload,
 * hands it to answer() under a chosen user, and returns the status with the reply payload. Tests
 * read the outcome from that reply or from groupsOf(), membersOf() and nameOf(). Each test starts
 * with its own service, empty until seedDemo() or its own requests fill it, and later steps build
 * on the memberships that earlier ones left.
 */
#include <gtest/gtest.h>

#include "sandbox/GroupService.h"
#include "sandbox/ImPacketCodec.h"
#include "sandbox/payloads.pb.h"

namespace sandbox {
namespace {

using Strings = std::vector<std::string>;

class GroupServiceTest : public ::testing::Test {
  protected:
    // The acting user is passed beside the request, as the session's user, so a test can switch
    // callers without touching the payload.
    MessagingServer::QueryReply ask(const std::string& user, const std::string& topic,
                                    const std::string& target, const google::protobuf::Message& payload) {
        return service_.answer({1, user}, ImRequest{topic, target, 1, payload.SerializeAsString(), true});
    }
    uint16_t status(const std::string& user, const std::string& topic, const std::string& target,
                    const google::protobuf::Message& payload) {
        return ask(user, topic, target, payload).status;
    }
    // One message serves several topics: value is the open status for pdOpen and the member count
    // for queryChrmI, where number picks the order. The join and quit topics here send it with
    // zeros.
    static vexaro::ChannelInfosInput page(int value, int number = 0) {
        vexaro::ChannelInfosInput input;
        input.set_page(value);
        input.set_number(number);
        return input;
    }
    // The single string goes into starttime whatever it means to the topic: a discussion name for
    // crDiz and rename, a user id for evctDiz.
    static vexaro::AddUnpushPeriodInput text(const std::string& value) {
        vexaro::AddUnpushPeriodInput input;
        input.set_starttime(value);
        return input;
    }
    static vexaro::ChannelInvitationInput users(const Strings& ids) {
        vexaro::ChannelInvitationInput input;
        for (const auto& id : ids) input.add_users(id);
        return input;
    }
    // The new discussion's id comes back in starttime, the same field that carried the name.
    // EXPECT is used because gtest's ASSERT macros need a function returning void, so after a
    // failure the id may be empty.
    std::string create(const std::string& user, const std::string& name) {
        vexaro::AddUnpushPeriodInput answer;
        const auto reply = ask(user, "crDiz", "", text(name));
        EXPECT_EQ(reply.status, 0);
        EXPECT_TRUE(answer.ParseFromString(reply.payload));
        return answer.starttime();
    }

    GroupService service_;
};

TEST_F(GroupServiceTest, TheDigestComparisonSaysWhetherTheUsersGroupListDiffers) {
    service_.seedDemo();
    // Sends a digest of the group ids the user believes in and returns the service's verdict: 0
    // when it matches the stored list, 1 when it differs.
    auto compare = [&](const std::string& user, const std::string& digest) {
        vexaro::GetUserInfoOutput request;
        request.set_userid("someone-else");  // never trusted: the session says who asks
        request.set_username(digest);
        const auto reply = ask(user, "uGcmpr", "", request);
        EXPECT_EQ(reply.status, 0);
        vexaro::GroupHashOutput answer;
        EXPECT_TRUE(answer.ParseFromString(reply.payload));
        EXPECT_TRUE(answer.has_result());
        return answer.result();
    };
    // The seed puts this user in group 800001 alone, so the digest of that id matches and the
    // digest of 800002 does not.
    EXPECT_EQ(compare("238514", md5Hex("800001")), 0);
    EXPECT_EQ(compare("238514", md5Hex("800002")), 1);
    EXPECT_EQ(compare("1001", md5Hex("")), 0);  // in no group
    EXPECT_EQ(compare("1001", md5Hex("800001")), 1);

    ImRequest garbage{"uGcmpr", "", 1, "\xff\xff", true};
    EXPECT_EQ(service_.answer({1, "238514"}, garbage).status, GroupService::kBadPayload);
    // The same unreadable payload gives kForbidden here, so the user is checked before the payload
    // is parsed.
    EXPECT_EQ(service_.answer({1, ""}, garbage).status, GroupService::kForbidden);
}

TEST_F(GroupServiceTest, TheFullListReplacesOnlyTheSendersMemberships) {
    service_.seedDemo();
    vexaro::GroupInput list;
    auto* kept = list.add_groupinfo();
    kept->set_userid("800002");
    kept->set_username("银饰工艺群");
    // The list names only 800002, so the sender leaves 800001, while the two other members of that
    // group stay.
    ASSERT_EQ(status("238514", "pGrps", "", list), 0);
    EXPECT_EQ(service_.groupsOf("238514"), Strings{"800002"});
    EXPECT_EQ(service_.membersOf(GroupService::kGroup, "800001"), (Strings{"561207", "69135588"}));
    EXPECT_EQ(service_.nameOf(GroupService::kGroup, "800002"), "银饰工艺群");

    // The first entry is still valid, yet the list is refused as a whole and the memberships from
    // the previous sync remain.
    list.add_groupinfo();  // an entry without an id
    EXPECT_EQ(status("238514", "pGrps", "", list), GroupService::kBadPayload);
    EXPECT_EQ(service_.groupsOf("238514"), Strings{"800002"});

    EXPECT_EQ(status("238514", "joinGrp", "800001", vexaro::GroupInput()), 0);
    // 800001 comes first although it was joined last, so the order here is not the order of
    // joining.
    EXPECT_EQ(service_.groupsOf("238514"), (Strings{"800001", "800002"}));
    ImRequest quit{"exitGrp", "800002", 1, "", true};
    EXPECT_EQ(service_.answer({1, "238514"}, quit).status, 0);
    quit.targetId = "899999";
    EXPECT_EQ(service_.answer({1, "238514"}, quit).status, GroupService::kUnknownTarget);
    EXPECT_EQ(service_.groupsOf("238514"), Strings{"800001"});
}

TEST_F(GroupServiceTest, GroupSyncsAreCountedAndCanBeRefused) {
    service_.seedDemo();
    vexaro::GroupInput list;
    // Gives 650 distinct ids, g1000 to g1649.
    for (int i = 0; i < 650; ++i) list.add_groupinfo()->set_userid("g" + std::to_string(1000 + i));
    ASSERT_EQ(status("238514", "pGrps", "", list), 0);
    EXPECT_EQ(service_.groupsOf("238514").size(), 650u);  // a long list is kept whole
    EXPECT_EQ(service_.groupSyncCount(), 1u);

    // The given status is returned for each pGrps until 0 lifts it. The refused sync still counts:
    // one accepted, one refused and one accepted make the 3 checked at the end.
    service_.refuseGroupSync(GroupService::kFull);
    vexaro::GroupInput other;
    other.add_groupinfo()->set_userid("800001");
    EXPECT_EQ(status("238514", "pGrps", "", other), GroupService::kFull);
    EXPECT_EQ(service_.groupsOf("238514").size(), 650u);  // refused: nothing changed
    service_.refuseGroupSync(0);
    EXPECT_EQ(status("238514", "pGrps", "", other), 0);
    EXPECT_EQ(service_.groupsOf("238514"), Strings{"800001"});
    EXPECT_EQ(service_.groupSyncCount(), 3u);
}

TEST_F(GroupServiceTest, ChatroomsKeepTheirMembersInJoinOrder) {
    service_.seedDemo();
    // joinChrmR enters only a room that exists, while joinChrm creates a missing one. That is why
    // the same joinChrmR request works for 1002 once 1001 has joined.
    EXPECT_EQ(status("1001", "joinChrmR", "chatroom-new", page(0)), GroupService::kUnknownTarget);
    EXPECT_EQ(status("1001", "joinChrm", "chatroom-new", page(0)), 0);
    EXPECT_EQ(status("1002", "joinChrmR", "chatroom-new", page(0)), 0);
    EXPECT_EQ(status("1003", "joinChrm", "chatroom-new", page(0)), 0);
    EXPECT_EQ(status("1001", "joinChrm", "chatroom-new", page(0)), 0);  // joining again keeps the place
    EXPECT_EQ(service_.membersOf(GroupService::kChatroom, "chatroom-new"), (Strings{"1001", "1002", "1003"}));
    EXPECT_EQ(service_.nameOf(GroupService::kChatroom, "chatroom-gold"), "黄金行情聊天室");

    // Asks for count members in a given order. The total must be 3 whatever the count, since it
    // describes the room and not the returned list.
    auto members = [&](int count, int order) {
        const auto reply = ask("1001", "queryChrmI", "chatroom-new", page(count, order));
        EXPECT_EQ(reply.status, 0);
        vexaro::QueryChatroomInfoOutput answer;
        EXPECT_TRUE(answer.ParseFromString(reply.payload));
        EXPECT_EQ(answer.usertotalnums(), 3);
        Strings ids;
        for (const auto& info : answer.userinfos()) ids.push_back(info.token());
        return ids;
    };
    // Order 1 lists from the first to join and order 2 from the last, so two members of three are
    // 1001, 1002 or 1003, 1002. A count of 0 or an order of 0 returns the total without members,
    // and order 3 is refused.
    EXPECT_EQ(members(0, 1), Strings{});
    EXPECT_EQ(members(5, 0), Strings{});
    EXPECT_EQ(members(2, 1), (Strings{"1001", "1002"}));
    EXPECT_EQ(members(2, 2), (Strings{"1003", "1002"}));
    EXPECT_EQ(status("1001", "queryChrmI", "chatroom-new", page(2, 3)), GroupService::kBadPayload);
    EXPECT_EQ(status("1001", "queryChrmI", "chatroom-none", page(2, 1)), GroupService::kUnknownTarget);

    EXPECT_EQ(status("1002", "exitChrm", "chatroom-new", page(0)), 0);
    EXPECT_EQ(service_.membersOf(GroupService::kChatroom, "chatroom-new"), (Strings{"1001", "1003"}));
}

TEST_F(GroupServiceTest, DiscussionsBelongToTheirMembersAndTheirCreatorRules) {
    const std::string id = create("1001", "讨论");
    EXPECT_EQ(service_.membersOf(GroupService::kDiscussion, id), Strings{"1001"});
    EXPECT_NE(create("1001", "另一个"), id);

    EXPECT_EQ(status("1009", "invtDiz", id, users({"1009"})), GroupService::kForbidden);  // not a member
    EXPECT_EQ(status("1001", "invtDiz", id, users({"1002", "1003", ""})), GroupService::kBadPayload);
    // 1002 is named twice but joins once, and the new members follow the creator in the order
    // given.
    EXPECT_EQ(status("1001", "invtDiz", id, users({"1002", "1003", "1002"})), 0);
    EXPECT_EQ(service_.membersOf(GroupService::kDiscussion, id), (Strings{"1001", "1002", "1003"}));

    // Closed to invitations: only the creator invites, and only the creator opens it again.
    EXPECT_EQ(status("1002", "pdOpen", id, page(1)), GroupService::kForbidden);
    EXPECT_EQ(status("1001", "pdOpen", id, page(2)), GroupService::kBadPayload);
    // A status of 1 closes the discussion. From here 1002, a member but not the creator, can no
    // longer invite, while 1001 still can.
    EXPECT_EQ(status("1001", "pdOpen", id, page(1)), 0);
    EXPECT_EQ(status("1002", "invtDiz", id, users({"1004"})), GroupService::kForbidden);
    EXPECT_EQ(status("1001", "invtDiz", id, users({"1004"})), 0);

    EXPECT_EQ(status("1002", "evctDiz", id, text("1003")), GroupService::kForbidden);
    EXPECT_EQ(status("1001", "evctDiz", id, text("1009")), GroupService::kUnknownTarget);
    EXPECT_EQ(status("1001", "evctDiz", id, text("1003")), 0);
    // Renaming is open to any member here, unlike evicting and pdOpen, which 1002 was refused.
    EXPECT_EQ(status("1002", "rename", id, text("新名字")), 0);

    const auto reply = ask("1002", "dizInf", id, page(0));
    ASSERT_EQ(reply.status, 0);
    vexaro::ChannelInfoOutput info;
    ASSERT_TRUE(info.ParseFromString(reply.payload));
    EXPECT_EQ(info.channelid(), id);
    EXPECT_EQ(info.channelname(), "新名字");
    EXPECT_EQ(info.type(), GroupService::kDiscussion);
    EXPECT_EQ(info.adminuserid(), "1001");
    // 1003 was evicted and 1004 invited after the closing, which leaves these three in joining
    // order.
    EXPECT_EQ(Strings(info.firsttenuserids().begin(), info.firsttenuserids().end()),
              (Strings{"1001", "1002", "1004"}));
    EXPECT_EQ(info.openstatus(), 1);
    EXPECT_EQ(status("1003", "dizInf", id, page(0)), GroupService::kForbidden);  // removed

    // The creator leaving hands the discussion on; the last member leaving ends it.
    EXPECT_EQ(status("1001", "quitDiz", id, page(0)), 0);
    // The eviction that 1002 was refused earlier now succeeds, which shows that the creator's
    // rights passed to the next member.
    EXPECT_EQ(status("1002", "evctDiz", id, text("1004")), 0);
    EXPECT_EQ(status("1002", "quitDiz", id, page(0)), 0);
    EXPECT_EQ(service_.nameOf(GroupService::kDiscussion, id), "");
    // kUnknownTarget instead of kForbidden: the discussion itself is gone, not just the caller's
    // membership.
    EXPECT_EQ(status("1002", "dizInf", id, page(0)), GroupService::kUnknownTarget);
}

TEST_F(GroupServiceTest, DiscussionInfoNamesTheFirstTenMembers) {
    const std::string id = create("1001", "大讨论");
    Strings invited;
    // The ids run 200 to 209, then 2010 and 2011. With the creator that makes 13 members, so the
    // tenth name, at index 9, is 208.
    for (int i = 0; i < 12; ++i) invited.push_back("20" + std::to_string(i));
    ASSERT_EQ(status("1001", "invtDiz", id, users(invited)), 0);
    vexaro::ChannelInfoOutput info;
    ASSERT_TRUE(info.ParseFromString(ask("1001", "dizInf", id, page(0)).payload));
    ASSERT_EQ(info.firsttenuserids_size(), 10);
    EXPECT_EQ(info.firsttenuserids(0), "1001");
    EXPECT_EQ(info.firsttenuserids(9), "208");
}

TEST_F(GroupServiceTest, LimitsBoundWhatTheServiceKeeps) {
    GroupService small(GroupService::Limits{2, 2});
    // Hides the fixture's ask() so that requests reach the small service and not service_.
    auto ask = [&](const std::string& user, const std::string& topic, const std::string& target,
                   const google::protobuf::Message& payload) {
        return small.answer({1, user}, ImRequest{topic, target, 1, payload.SerializeAsString(), true}).status;
    };
    EXPECT_EQ(ask("1001", "joinChrm", "room-1", page(0)), 0);
    EXPECT_EQ(ask("1002", "joinChrm", "room-1", page(0)), 0);
    EXPECT_EQ(ask("1003", "joinChrm", "room-1", page(0)), GroupService::kFull);
    EXPECT_EQ(ask("1001", "joinGrp", "group-1", vexaro::GroupInput()), 0);
    // The room and the group already use up the limit of two, so a discussion is refused: the
    // three kinds share one limit.
    EXPECT_EQ(ask("1001", "crDiz", "", text("讨论")), GroupService::kFull);
    vexaro::GroupInput list;
    list.add_groupinfo()->set_userid("group-2");
    // The list would drop group-1 and add group-2, but it is refused before group-1 is given up.
    EXPECT_EQ(ask("1001", "pGrps", "", list), GroupService::kFull);
    EXPECT_EQ(small.groupsOf("1001"), Strings{"group-1"});  // nothing changed
}

TEST_F(GroupServiceTest, AnswersEveryTopicItRoutes) {
    // The list is in byte order, where capitals come before small letters, so pGrps precedes
    // pdOpen. A new topic has to be added here at its place.
    EXPECT_EQ(GroupService::topics(), (Strings{"crDiz", "dizInf", "evctDiz", "exitChrm", "exitGrp", "invtDiz",
                                               "joinChrm", "joinChrmR", "joinGrp", "pGrps", "pdOpen",
                                               "queryChrmI", "quitDiz", "rename", "uGcmpr"}));
    for (const auto& topic : GroupService::topics()) {
        // The bytes are an unfinished protobuf tag and no target named x was created, so no topic
        // has a reason to answer 0.
        const auto reply = service_.answer({1, "1001"}, ImRequest{topic, "x", 1, "\xff\xff\xff", true});
        EXPECT_NE(reply.status, 0) << topic;  // refused, never a crash
    }
}

}  // namespace
}  // namespace sandbox
