/*
 * Calls the discussion, group and chatroom functions of Vexaro at successive stages of the
 * engine's life and compares the codes their listeners receive. Two tables pair a label with a
 * call that takes its listener as a parameter, so one loop can drive functions of different
 * signatures. Good arguments give 33001 before InitEngine and 30001 after it while nobody is
 * connected, and bad ones give 33003 even before InitEngine. The last test covers functions that
 * answer with a bool, first unconnected and then signed in. Reports are read without waiting, so
 * they must arrive before the call returns.
 */
#include <gtest/gtest.h>

#include <functional>

#include "im/engine/DiscussionRecord.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/GroupRecord.h"
#include "tests/im/engine/GroupTestSupport.h"

namespace grouptest {
namespace {

using Vexaro::PublishAckListener;

const Vexaro::GroupRecord kGroup{"800001", "珠宝设计交流群"};
const char* const kUsers[] = {"1002", "1003"};
// The hole is in the second place and the calls pass a count of 2, so a check that looked at the
// first entry alone would let it through.
const char* const kUsersWithAHole[] = {"1002", nullptr};

// Every operation that answers through a PublishAckListener, with arguments that pass its checks.
const std::vector<std::pair<const char*, std::function<void(PublishAckListener*)>>>& ValidAckCalls() {
    // Built once, so the reference stays valid for both tests that loop over it. A null user list
    // with count 0 belongs here; with count 2 it is in the invalid table.
    static const std::vector<std::pair<const char*, std::function<void(PublishAckListener*)>>> calls = {
        {"InviteMemberToDiscussion", [](auto* l) { Vexaro::InviteMemberToDiscussion("d1", kUsers, 2, l); }},
        {"InviteMemberToDiscussion, nobody",
         [](auto* l) { Vexaro::InviteMemberToDiscussion("d1", nullptr, 0, l); }},
        {"QuitDiscussion", [](auto* l) { Vexaro::QuitDiscussion("d1", l); }},
        {"RemoveMemberFromDiscussion", [](auto* l) { Vexaro::RemoveMemberFromDiscussion("d1", "1002", l); }},
        {"RenameDiscussion", [](auto* l) { Vexaro::RenameDiscussion("d1", "名字", l); }},
        {"SetDiscussionInviteStatus", [](auto* l) { Vexaro::SetDiscussionInviteStatus("d1", 1, l); }},
        {"SyncGroups", [](auto* l) { Vexaro::SyncGroups(&kGroup, 1, l); }},
        {"JoinGroup", [](auto* l) { Vexaro::JoinGroup(&kGroup, 1, l); }},
        {"QuitGroup", [](auto* l) { Vexaro::QuitGroup(&kGroup, 1, l); }},
        {"JoinChatroom", [](auto* l) { Vexaro::JoinChatroom("room", 4, 10, l, false); }},
        {"JoinExistChatroom", [](auto* l) { Vexaro::JoinExistChatroom("room", 4, 10, l); }},
        {"QuitChatroom", [](auto* l) { Vexaro::QuitChatroom("room", 4, l); }},
    };
    return calls;
}

// The same operations with an argument missing or out of range.
const std::vector<std::pair<const char*, std::function<void(PublishAckListener*)>>>& InvalidAckCalls() {
    // Each entry spoils one argument and keeps the others good, so a 33003 can be put down to that
    // argument.
    static const std::vector<std::pair<const char*, std::function<void(PublishAckListener*)>>> calls = {
        {"InviteMemberToDiscussion, no id",
         [](auto* l) { Vexaro::InviteMemberToDiscussion(nullptr, kUsers, 2, l); }},
        {"InviteMemberToDiscussion, empty id",
         [](auto* l) { Vexaro::InviteMemberToDiscussion("", kUsers, 2, l); }},
        {"InviteMemberToDiscussion, null user",
         [](auto* l) { Vexaro::InviteMemberToDiscussion("d1", kUsersWithAHole, 2, l); }},
        {"InviteMemberToDiscussion, no list",
         [](auto* l) { Vexaro::InviteMemberToDiscussion("d1", nullptr, 2, l); }},
        {"QuitDiscussion", [](auto* l) { Vexaro::QuitDiscussion(nullptr, l); }},
        {"RemoveMemberFromDiscussion, no user",
         [](auto* l) { Vexaro::RemoveMemberFromDiscussion("d1", nullptr, l); }},
        {"RemoveMemberFromDiscussion, no id",
         [](auto* l) { Vexaro::RemoveMemberFromDiscussion(nullptr, "1002", l); }},
        {"RenameDiscussion, no name", [](auto* l) { Vexaro::RenameDiscussion("d1", nullptr, l); }},
        {"SetDiscussionInviteStatus", [](auto* l) { Vexaro::SetDiscussionInviteStatus(nullptr, 1, l); }},
        {"SyncGroups, count 0", [](auto* l) { Vexaro::SyncGroups(&kGroup, 0, l); }},
        {"SyncGroups, no array", [](auto* l) { Vexaro::SyncGroups(nullptr, 1, l); }},
        {"JoinGroup, count 0", [](auto* l) { Vexaro::JoinGroup(&kGroup, 0, l); }},
        {"JoinGroup, no record", [](auto* l) { Vexaro::JoinGroup(nullptr, 1, l); }},
        {"QuitGroup, count 0", [](auto* l) { Vexaro::QuitGroup(&kGroup, 0, l); }},
        {"JoinChatroom", [](auto* l) { Vexaro::JoinChatroom(nullptr, 4, 10, l, false); }},
        {"JoinExistChatroom", [](auto* l) { Vexaro::JoinExistChatroom("", 4, 10, l); }},
        {"QuitChatroom", [](auto* l) { Vexaro::QuitChatroom(nullptr, 4, l); }},
    };
    return calls;
}

using GroupEntryPointsTest = messagingtest::MessagingTest;

TEST_F(GroupEntryPointsTest, ServerCallsCheckTheirArgumentsThenTheClient) {
    for (const auto& [name, call] : ValidAckCalls()) {
        SCOPED_TRACE(name);
        AckRecorder listener;
        call(&listener);
        EXPECT_EQ(listener.Reports(), (std::vector<Report>{{33001, ""}}));
    }
    for (const auto& [name, call] : InvalidAckCalls()) {
        SCOPED_TRACE(name);
        AckRecorder listener;
        call(&listener);
        // The client is as absent here as in the loop above, yet the code is 33003 and not 33001,
        // which shows that the arguments are looked at first.
        EXPECT_EQ(listener.Reports(), (std::vector<Report>{{33003, ""}}));
        call(nullptr);  // nothing at all, not even a crash
    }

    // One recorder takes the whole series, so the expected list also fixes the order. Five calls
    // leave four reports: the last has no listener to tell and must pass quietly.
    CreateRecorder created;
    Vexaro::CreateInviteDiscussion("讨论", kUsers, 2, &created);
    Vexaro::CreateInviteDiscussion(nullptr, kUsers, 2, &created);
    Vexaro::CreateInviteDiscussion("讨论", kUsers, -1, &created);
    Vexaro::CreateInviteDiscussion("讨论", kUsersWithAHole, 2, &created);
    Vexaro::CreateInviteDiscussion("讨论", kUsers, 2, nullptr);
    EXPECT_EQ(created.Reports(),
              (std::vector<Report>{{33001, "error"}, {33003, "error"}, {33003, "error"}, {33003, "error"}}));

    DiscussionRecorder info;
    Vexaro::GetDiscussionInfo("d1", 2, &info);
    Vexaro::GetDiscussionInfo(nullptr, 2, &info);
    Vexaro::GetDiscussionInfo("d1", 2, nullptr);
    EXPECT_EQ(info.Reports(), (std::vector<Report>{{33001, "error"}, {33003, "error"}}));

    struct Query {
        int count;
        int order;
        int code;
    };
    // Count 0 with order 0 passes, and so do orders 1 and 2 with count 20. A count of -1, or an
    // order of 3 or -1, is refused, so for {20, 3} the listener gets 33003.
    const Query queries[] = {{0, 0, 33001},  {20, 1, 33001}, {20, 2, 33001},
                             {-1, 1, 33003}, {20, 3, 33003}, {20, -1, 33003}};
    for (const Query& q : queries) {
        ChatroomInfoRecorder listener;
        Vexaro::QueryChatroomInfo("room", q.count, q.order, &listener);
        EXPECT_EQ(listener.Reports(), (std::vector<Report>{{q.code, "error"}})) << q.count << "/" << q.order;
    }
    ChatroomInfoRecorder chatroom;
    Vexaro::QueryChatroomInfo(nullptr, 1, 1, &chatroom);
    Vexaro::QueryChatroomInfo("room", 1, 1, nullptr);
    EXPECT_EQ(chatroom.Reports(), (std::vector<Report>{{33003, "error"}}));
    // The calls with good arguments must have stopped at the missing client too: none of them
    // reached the server.
    EXPECT_EQ(server_.acceptedConnections(), 0);
}

TEST_F(GroupEntryPointsTest, WithoutAConnectionEveryServerCallFailsWith30001) {
    // With the client in place, the same calls get past the 33001 check and fail one step later,
    // for want of a connection.
    InitEngine();
    for (const auto& [name, call] : ValidAckCalls()) {
        SCOPED_TRACE(name);
        AckRecorder listener;
        call(&listener);
        EXPECT_EQ(listener.Reports(), (std::vector<Report>{{30001, ""}}));
    }
}

TEST_F(GroupEntryPointsTest, StoreCallsGiveFalseWithoutAStoreAndLeaveTheRecord) {
    InitEngine();
    Vexaro::DiscussionRecord record;
    // A marker that a failed load must leave alone; it is checked before and again after signing
    // in.
    record.name.SetString("untouched");
    EXPECT_FALSE(Vexaro::LoadDiscussion("d1", 2, record));
    EXPECT_FALSE(Vexaro::RemoveDiscussionMembersLocally("d1", "1002"));
    EXPECT_FALSE(Vexaro::RenameDiscussionLocally("d1", "名字"));
    EXPECT_EQ(record.name.ToString(), "untouched");

    // Signing in changes the reason for the failures: from here on it is a null argument or an id
    // without a row, and the answer is still false.
    ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
    EXPECT_FALSE(Vexaro::LoadDiscussion(nullptr, 2, record));
    EXPECT_FALSE(Vexaro::LoadDiscussion("d1", 2, record));  // no such row
    EXPECT_FALSE(Vexaro::RemoveDiscussionMembersLocally("d1", nullptr));
    EXPECT_FALSE(Vexaro::RenameDiscussionLocally(nullptr, "名字"));
    EXPECT_FALSE(Vexaro::RenameDiscussionLocally("d1", nullptr));
    EXPECT_EQ(record.name.ToString(), "untouched");
}

}  // namespace
}  // namespace grouptest
