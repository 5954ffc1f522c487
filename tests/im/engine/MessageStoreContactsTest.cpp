// Users, groups, discussions, public services and the sync time kept by the store.
#include <gtest/gtest.h>

#include "im/engine/Md5.h"
#include "tests/im/engine/StoreFixture.h"

using storetest::RawDb;
using Vexaro::DiscussionRecord;
using Vexaro::GroupRecord;
using Vexaro::UserRecord;
using Rows = std::vector<std::vector<std::string>>;

// Drives the store's users, groups, discussions, public services and sync time through its public
// calls, then checks the result through its getters or with raw SQL on the same database. Groups
// and discussions share VXT_GROUP and are told apart by category 3 and 2, while a public service
// answers to UserExists under its type 7 or 8. Many cases first receive a message, because that
// creates the conversation whose title, removal or message count the later call must affect.
class StoredContacts : public StoreFixture {
  protected:
    UserRecord User(const std::string& id, const std::string& name, const std::string& portrait) {
        UserRecord record;
        record.userId.SetString(id);
        record.name.SetString(name);
        record.portraitUrl.SetString(portrait);
        return record;
    }

    // The member list is one string with a newline between ids. It carries no count, so callers
    // pass that to SaveDiscussion separately and must keep the two in step, as with "ann\nbob" and
    // 2.
    DiscussionRecord Discussion(const std::string& id, const std::string& members) {
        DiscussionRecord record;
        record.discussionId.SetString(id);
        record.name.SetString("Talk");
        record.creatorId.SetString("ann");
        record.memberIds.SetString(members);
        record.inviteStatus = 0;
        return record;
    }

    // Joins list and counter so that one comparison catches either drifting from the other. In SQL
    // a NULL on either side makes the whole result NULL, so an expected "|0" also shows that an
    // emptied list is stored as an empty string.
    std::string Members(const std::string& id) {
        return RawDb(path()).Text("SELECT member_ids || '|' || member_count FROM VXT_GROUP WHERE group_id='" +
                                  id + "'");
    }
};

TEST_F(StoredContacts, UserInfoIsSavedLoadedAndTitlesThePrivateConversation) {
    ASSERT_GT(Receive("peer", 1, "peer", 1000), 0);
    store.SaveUserInfo("peer", 1, User("peer", "Pat", "http://img/p"));
    UserRecord loaded;
    ASSERT_TRUE(store.LoadUser("peer", 1, loaded));
    EXPECT_EQ(loaded.userId.ToString(), "peer");
    EXPECT_EQ(loaded.conversationType, 1);
    EXPECT_EQ(loaded.name.ToString(), "Pat");
    EXPECT_EQ(loaded.portraitUrl.ToString(), "http://img/p");
    EXPECT_EQ(loaded.notificationStatus, 0);
    // The type is part of the key: the same id under another type is not found, nor is an empty
    // id.
    EXPECT_FALSE(store.LoadUser("peer", 5, loaded));
    EXPECT_FALSE(store.LoadUser("", 1, loaded));
    Vexaro::ConversationRecord conversation;
    ASSERT_TRUE(store.GetConversation("peer", 1, conversation));
    EXPECT_EQ(conversation.title.ToString(), "Pat");
    EXPECT_TRUE(store.UserExists("peer", 1));
    EXPECT_FALSE(store.UserExists("peer", 8));
}

TEST_F(StoredContacts, RefreshingAUsersNameKeepsTheBlockedNotifications) {
    // No user row exists yet, so this call creates one holding just the status. SaveUserInfo then
    // meets an existing row and must update it in place; replacing the row would lose the 100.
    ASSERT_TRUE(store.SetNotificationStatus("peer", 1, 100));
    store.SaveUserInfo("peer", 1, User("peer", "Pat", "http://img/p"));
    int32_t status = 0;
    ASSERT_TRUE(store.GetNotificationStatus("peer", 1, status));
    EXPECT_EQ(status, 100);
    UserRecord loaded;
    ASSERT_TRUE(store.LoadUser("peer", 1, loaded));
    EXPECT_EQ(loaded.name.ToString(), "Pat");
}

TEST_F(StoredContacts, GroupSyncDeletesStaleGroupsRenamesKeptOnesAndLeavesDiscussions) {
    ASSERT_TRUE(store.SaveGroup("A", 3, "old A", false));
    ASSERT_TRUE(store.SaveGroup("C", 3, "C", false));
    store.SaveDiscussion("D", Discussion("D", "ann\nbob"), 2, false);
    ASSERT_GT(Receive("C", 3, "x", 1000), 0);
    ASSERT_GT(Receive("A", 3, "x", 1000), 0);

    // A is kept under a new name, B is new, and C is absent and therefore stale. D is absent too,
    // but as a discussion it must survive, so the deletion has to be limited to category 3.
    const GroupRecord groups[] = {{"A", "new A"}, {"B", "B"}};
    store.SyncGroups(groups);
    EXPECT_EQ(RawDb(path()).Rows("SELECT group_id,category_id,group_name FROM VXT_GROUP ORDER BY group_id"),
              (Rows{{"A", "3", "new A"}, {"B", "3", "B"}, {"D", "2", "Talk"}}));
    EXPECT_FALSE(store.ConversationExists("C", 3));
    EXPECT_EQ(store.CountMessages("C", 3, false), 1);  // messages stay
    // With true the count covers only messages that still belong to a conversation. C's message is
    // in the table, but its conversation went with the group, so 1 becomes 0.
    EXPECT_EQ(store.CountMessages("C", 3, true), 0);
    Vexaro::ConversationRecord conversation;
    ASSERT_TRUE(store.GetConversation("A", 3, conversation));
    EXPECT_EQ(conversation.title.ToString(), "new A");
}

TEST_F(StoredContacts, JoiningAGroupThatHasARowKeepsItButStillSetsTheTitle) {
    ASSERT_TRUE(store.SaveGroup("G", 3, "First", false));
    ASSERT_GT(Receive("G", 3, "x", 1000), 0);
    // False means that the group already had a row, not that nothing happened: the row keeps
    // "First" while the conversation title becomes "Second". RenameGroup below is the call that
    // changes the row.
    EXPECT_FALSE(store.JoinGroup({"G", "Second"}));
    EXPECT_EQ(RawDb(path()).Text("SELECT group_name FROM VXT_GROUP WHERE group_id='G'"), "First");
    Vexaro::ConversationRecord conversation;
    ASSERT_TRUE(store.GetConversation("G", 3, conversation));
    EXPECT_EQ(conversation.title.ToString(), "Second");
    EXPECT_TRUE(store.RenameGroup("G", 3, "Third"));
    EXPECT_EQ(RawDb(path()).Text("SELECT group_name FROM VXT_GROUP WHERE group_id='G'"), "Third");
    EXPECT_TRUE(store.DeleteGroup("G", 3));
    EXPECT_FALSE(store.GroupExists("G", 3));
    EXPECT_FALSE(store.SaveGroup("", 3, "nameless", false));
    EXPECT_FALSE(store.DeleteGroup("", 3));
}

TEST_F(StoredContacts, DiscussionsAreSavedUpdatedAndLoaded) {
    store.SaveDiscussion("D", Discussion("D", "ann\nbob"), 2, false);
    DiscussionRecord loaded;
    ASSERT_TRUE(store.LoadDiscussion("D", loaded));
    EXPECT_EQ(loaded.discussionId.ToString(), "D");
    EXPECT_EQ(loaded.name.ToString(), "Talk");
    EXPECT_EQ(loaded.creatorId.ToString(), "ann");
    EXPECT_EQ(loaded.memberIds.ToString(), "ann\nbob");
    EXPECT_EQ(loaded.conversationType, 2);
    EXPECT_EQ(loaded.inviteStatus, 0);
    EXPECT_EQ(Members("D"), "ann\nbob|2");

    DiscussionRecord renamed = Discussion("D", "ann\nbob\ncid");
    renamed.name.SetString("Bigger talk");
    // The second save of the same id overwrites name, members and count together; the count goes
    // from 2 to 3 because it is passed in.
    store.SaveDiscussion("D", renamed, 3, true);
    ASSERT_TRUE(store.LoadDiscussion("D", loaded));
    EXPECT_EQ(loaded.name.ToString(), "Bigger talk");
    EXPECT_EQ(Members("D"), "ann\nbob\ncid|3");

    store.SetDiscussionInviteStatus("D", 1);
    // E was never saved, so setting its status creates a row, filed under category 2 like other
    // discussions.
    store.SetDiscussionInviteStatus("E", 0);
    ASSERT_TRUE(store.LoadDiscussion("D", loaded));
    EXPECT_EQ(loaded.inviteStatus, 1);
    EXPECT_EQ(RawDb(path()).Rows("SELECT invite_status,category_id FROM VXT_GROUP WHERE group_id='E'"),
              (Rows{{"0", "2"}}));
    EXPECT_FALSE(store.LoadDiscussion("nobody", loaded));
}

TEST_F(StoredContacts, MembersAreAddedOnlyToAStoredNonEmptyList) {
    const std::string ids[] = {"dan", "eve"};
    store.AddDiscussionMembers("missing", ids);
    EXPECT_FALSE(store.GroupExists("missing", 2));
    store.SaveDiscussion("empty", Discussion("empty", ""), 0, false);
    // An empty stored list is left alone: the row stays "|0" rather than becoming "dan\neve|2". A
    // missing discussion likewise gets no row, unlike with SetDiscussionInviteStatus.
    store.AddDiscussionMembers("empty", ids);
    EXPECT_EQ(Members("empty"), "|0");
    store.SaveDiscussion("D", Discussion("D", "ann"), 1, false);
    store.AddDiscussionMembers("D", ids);
    EXPECT_EQ(Members("D"), "ann\ndan\neve|3");
}

TEST_F(StoredContacts, RemovingAMemberMatchesAnyWholeLineTheFirstIncluded) {
    struct Case {
        const char* members;
        int count;
        const char* removed;
        bool result;
        const char* expected;
    };
    // The count drops by the number of lines removed: taking "bob" from "ann\nbob\nbob" removes
    // two, so 3 becomes 1. A plain substring search would wrongly hit "bobby", and the
    // neighbouring newline must go too, or an empty line would remain.
    const Case cases[] = {
        {"ann\nbob\ncid", 3, "ann", true, "bob\ncid|2"},  // the first line
        {"ann\nbob\ncid", 3, "bob", true, "ann\ncid|2"},
        {"ann\nbob\ncid", 3, "cid", true, "ann\nbob|2"},  // the last line
        {"ann\nbob\nbob", 3, "bob", true, "ann|1"},       // every occurrence counts
        {"ann\nbobby", 2, "bob", false, "ann\nbobby|2"},  // part of a line is no match
        {"ann", 1, "ann", true, "|0"},
        {"", 0, "ann", false, "|0"},
    };
    for (const auto& c : cases) {
        // Each case overwrites the D left by the one before. The first case finds no row, so
        // saving with true must also be able to create it.
        store.SaveDiscussion("D", Discussion("D", c.members), c.count, true);
        EXPECT_EQ(store.RemoveDiscussionMember("D", c.removed), c.result) << c.members;
        EXPECT_EQ(Members("D"), c.expected) << c.members;
    }
    EXPECT_FALSE(store.RemoveDiscussionMember("missing", "ann"));
}

TEST_F(StoredContacts, PublicServiceDigestIsTheMd5OfTheSortedIdsAndTheNewestTime) {
    std::string digest = "as given";
    // The two outputs behave differently when no service is stored: the digest keeps the caller's
    // text, while the time is overwritten with 0.
    int64_t newest = -1;
    store.GetPublicServiceDigest(digest, newest);
    EXPECT_EQ(digest, "as given");
    EXPECT_EQ(newest, 0);

    store.SavePublicService("zeta", 7, 300, "http://z", "Zeta", "{}");
    store.SavePublicService("alpha", 8, 900, "http://a", "Alpha", "{}");
    store.SavePublicService("Mid", 8, 100, "http://m", "Mid", "{}");
    store.SaveUserInfo("user", 1, User("user", "U", ""));
    store.GetPublicServiceDigest(digest, newest);
    // The ids are joined without a separator in byte order, where capitals precede small letters,
    // so "Mid" comes before "alpha". The type 1 user is not part of it. The newest time is the
    // maximum, 900, not the 100 saved last.
    const std::string joined = "Midalphazeta";
    EXPECT_EQ(digest, Vexaro::Md5(joined.data(), joined.size()).HexDigest());
    EXPECT_EQ(newest, 900);
}

TEST_F(StoredContacts, AfterAPullOnlyFollowedServicesKeepTheirConversationsAndMessages) {
    store.SavePublicService("kept", 7, 1, "", "Kept", "");
    store.SavePublicService("dropped", 8, 1, "", "Dropped", "");
    ASSERT_GT(Receive("kept", 7, "kept", 1000), 0);
    ASSERT_GT(Receive("dropped", 8, "dropped", 1000), 0);
    ASSERT_GT(Receive("peer", 1, "peer", 1000), 0);

    // The order matters: clear the rows, save the services still followed, then purge. Purging
    // before the save would find "kept" without a row and delete its conversation and messages as
    // well.
    store.DeletePublicServices();
    store.SavePublicService("kept", 7, 2, "", "Kept", "");
    store.PurgeUnfollowedPublicServices();
    EXPECT_TRUE(store.ConversationExists("kept", 7));
    EXPECT_FALSE(store.ConversationExists("dropped", 8));
    EXPECT_EQ(store.CountMessages("dropped", 8, false), 0);
    EXPECT_EQ(store.CountMessages("kept", 7, false), 1);
    // This private conversation has no user row either, so the purge must go by type and not just
    // by a missing row.
    EXPECT_TRUE(store.ConversationExists("peer", 1));

    store.RemovePublicServiceData("kept", 7);
    EXPECT_FALSE(store.ConversationExists("kept", 7));
    EXPECT_EQ(store.CountMessages("kept", 7, false), 0);
    EXPECT_FALSE(store.UserExists("kept", 7));
}

TEST_F(StoredContacts, PublicServiceListHasEveryFollowedServiceWithItsNameCutAfterTheLastBrace) {
    std::unique_ptr<Vexaro::AccountRecord[]> records;
    // The -1 shows that a false return leaves the count untouched.
    int count = -1;
    EXPECT_FALSE(store.GetPublicServiceList(records, count));
    EXPECT_EQ(count, -1);
    // Everything after the last closing brace is dropped on reading, so "junk" disappears from the
    // name. The type 1 user saved next must not raise the count above 1.
    store.SavePublicService("svc", 7, 1, "http://p", "{\"n\":\"News\"}junk", "settings");
    store.SaveUserInfo("user", 1, User("user", "U", ""));
    ASSERT_TRUE(store.GetPublicServiceList(records, count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(records[0].accountId.ToString(), "svc");
    EXPECT_EQ(records[0].conversationType, 7);
    EXPECT_EQ(records[0].name.ToString(), "{\"n\":\"News\"}");
    EXPECT_EQ(records[0].portraitUrl.ToString(), "http://p");
    EXPECT_EQ(records[0].settings.ToString(), "settings");
}

TEST_F(StoredContacts, SyncTimeNeverMovesBack) {
    int64_t time = 0;
    EXPECT_FALSE(store.GetSyncTime(time));
    struct Step {
        int64_t set;
        bool written;
        int64_t stored;
    };
    // Only a strictly larger time is written: 0 is refused on an empty store, and 400 and a
    // repeated 500 are refused after 500.
    const Step steps[] = {
        {0, false, 0}, {500, true, 500}, {400, false, 500}, {500, false, 500}, {900, true, 900}};
    for (const auto& step : steps) {
        EXPECT_EQ(store.SetSyncTime(step.set), step.written) << step.set;
        // After the first step nothing is stored yet, so there is no value to read back.
        if (step.stored == 0) continue;
        ASSERT_TRUE(store.GetSyncTime(time));
        EXPECT_EQ(time, step.stored);
    }
    EXPECT_EQ(RawDb(path()).Rows("SELECT user_id,sync_time FROM VXT_SYNC"), (Rows{{"me", "900"}}));
    // Survives reopening.
    store.Close();
    ASSERT_TRUE(store.Open(dir, "me"));
    ASSERT_TRUE(store.GetSyncTime(time));
    EXPECT_EQ(time, 900);
}
