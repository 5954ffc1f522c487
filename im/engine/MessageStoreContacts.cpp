// The rows the store caches about the people and groups of the user's conversations:
// users, groups, discussions with their members, followed public services, and the time
// up to which messages were pulled.
#include <algorithm>

#include <sqlite3.h>

#include "im/engine/ConversationType.h"
#include "im/engine/EngineText.h"
#include "im/engine/Md5.h"
#include "im/engine/MessageStore.h"

namespace Vexaro {

namespace {

// Keeps empty pieces: "a\n\nb" gives "a", "" and "b", a trailing newline gives a last empty line,
// and an empty text gives one empty line rather than none.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

}  // namespace

// An id stored under another category counts as absent, although VXT_USER holds one row per
// user_id.
bool MessageStore::UserExists(const std::string& userId, int32_t category) {
    std::lock_guard lock(mutex_);
    auto query = Cached("SELECT 1 FROM VXT_USER WHERE user_id=? AND category_id=?");
    return query.bind(1, userId).bind(2, category).step();
}

// Leaves record untouched when it returns false. Columns are read from index 0, while parameters
// are bound from 1.
bool MessageStore::LoadUser(const std::string& userId, int32_t category, UserRecord& record) {
    std::lock_guard lock(mutex_);
    if (userId.empty()) return false;
    auto query = Cached(
        "SELECT user_name,portrait_url,block_push,user_settings FROM VXT_USER WHERE user_id=? AND "
        "category_id=?");
    if (!query.bind(1, userId).bind(2, category).step()) return false;
    record.userId.SetString(userId);
    record.conversationType = category;
    record.name.SetString(query.textAt(0));
    record.portraitUrl.SetString(query.textAt(1));
    record.notificationStatus = query.intAt(2);
    record.settings.SetString(query.textAt(3));
    return true;
}

// The id inside the record, when it has one, names the row; userId is the fallback. The title goes
// the other way round: it is set on the private conversation (type 1) of userId, and of the row's
// id only when userId is empty. Row and title share one transaction, and a failed upsert returns
// before the commit.
void MessageStore::SaveUserInfo(const std::string& userId, int32_t category, const UserRecord& record) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return;
    const std::string id = record.userId.Data() != nullptr ? record.userId.ToString() : userId;
    if (id.empty()) return;
    SqlTransaction transaction(db_);
    // A refreshed name or portrait must not undo what the user chose for the conversation
    // (its notification status) nor a public service's own columns; these reset only when
    // the id now stands for another kind of row.
    auto statement = Cached(
        "INSERT INTO VXT_USER(user_name,portrait_url,user_id,category_id) VALUES(?,?,?,?) "
        "ON CONFLICT(user_id) DO UPDATE SET user_name=excluded.user_name,portrait_url=excluded.portrait_url,"
        "block_push=CASE WHEN category_id=excluded.category_id THEN block_push ELSE 0 END,"
        "user_settings=CASE WHEN category_id=excluded.category_id THEN user_settings ELSE NULL END,"
        "update_time=CASE WHEN category_id=excluded.category_id THEN update_time ELSE NULL END,"
        "category_id=excluded.category_id");
    // In the upsert above, a bare category_id is the stored value even though the same SET assigns
    // it, because SQLite evaluates the right-hand sides against the old row. The CASE tests
    // therefore do not depend on the order of the assignments.
    statement.bind(1, record.name.Data()).bind(2, record.portraitUrl.Data()).bind(3, id).bind(4, category);
    if (!statement.run()) return;
    // Lets go of the cached statement now; otherwise it would live until the method returns, past
    // the title update and the commit.
    statement = SqlStatement();
    SetConversationTitle(userId.empty() ? id : userId, 1, record.name.ToString());
    (void)transaction.commit();
}

// Groups and discussions share VXT_GROUP and are told apart by category alone (3 and 2).
bool MessageStore::GroupExists(const std::string& groupId, int32_t category) {
    std::lock_guard lock(mutex_);
    auto query = Cached("SELECT 1 FROM VXT_GROUP WHERE group_id=? AND category_id=?");
    return query.bind(1, groupId).bind(2, category).step();
}

// Updating changes the name and keeps the row's create_time; inserting stamps the current time.
// The result tells about the group row alone: the conversation title is set either way, and its
// outcome is not reported.
bool MessageStore::SaveGroup(const std::string& groupId, int32_t category, const std::string& name,
                             bool updateIfPresent) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr || groupId.empty()) return false;
    bool saved = false;
    // GroupExists takes the recursive store lock a second time, so no other thread can write
    // between this check and the statement that follows.
    if (updateIfPresent && GroupExists(groupId, category)) {
        auto statement = Cached("UPDATE VXT_GROUP SET group_name=? WHERE group_id=? AND category_id=?");
        saved = statement.bind(1, name).bind(2, groupId).bind(3, category).run();
    } else {
        auto statement =
            Cached("INSERT INTO VXT_GROUP(group_name,group_id,category_id,create_time) VALUES(?,?,?,?)");
        saved = statement.bind(1, name).bind(2, groupId).bind(3, category).bind(4, Now()).run();
    }
    SetConversationTitle(groupId, category, name);
    return saved;
}

// Goes straight to the insert without looking for a present row, so the result is that of the
// insert.
bool MessageStore::JoinGroup(const GroupRecord& group) {
    return SaveGroup(group.groupId, conversation::kGroup, group.groupName, false);
}

bool MessageStore::DeleteGroup(const std::string& groupId, int32_t category) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr || groupId.empty()) return false;
    SqlTransaction transaction(db_);
    auto statement = Cached("DELETE FROM VXT_GROUP WHERE group_id=? AND category_id=?");
    const bool deleted = statement.bind(1, groupId).bind(2, category).run();
    statement = SqlStatement();
    RemoveConversation(groupId, category);
    // The commit stands first so that short-circuiting cannot skip it: with deleted false, the
    // conversation's removal is still committed.
    return transaction.commit() && deleted;
}

// Makes the stored groups match the given list. With 1, 2 and 3 stored and 2 and 4 given, 1 and 3
// are deleted with their conversations, 2 gets its new name and 4 is inserted. An empty list
// therefore removes every stored group.
void MessageStore::SyncGroups(std::span<const GroupRecord> groups) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return;
    SqlTransaction transaction(db_);
    std::vector<std::string> stale;
    {
        // The inner block ends the query before the deletes change the table it reads.
        auto query = Cached("SELECT group_id FROM VXT_GROUP");
        while (query.step()) stale.push_back(query.textAt(0));
    }
    std::erase_if(stale, [&](const std::string& id) {
        return std::any_of(groups.begin(), groups.end(),
                           [&](const GroupRecord& group) { return group.groupId == id; });
    });
    // Only groups go: a discussion id left in the list has no group row to delete.
    for (const auto& id : stale) DeleteGroup(id, conversation::kGroup);
    for (const auto& group : groups) SaveGroup(group.groupId, conversation::kGroup, group.groupName, true);
    (void)transaction.commit();
}

bool MessageStore::RenameGroup(const std::string& groupId, int32_t category, const std::string& name) {
    std::lock_guard lock(mutex_);
    auto statement = Cached("UPDATE VXT_GROUP SET group_name=? WHERE group_id=? AND category_id=?");
    const bool renamed = statement.bind(1, name).bind(2, groupId).bind(3, category).run();
    statement = SqlStatement();
    if (renamed) SetConversationTitle(groupId, category, name);
    return renamed;
}

// As in SaveUserInfo, the record's own id names the row before the argument does, while the title
// prefers the argument.
void MessageStore::SaveDiscussion(const std::string& discussionId, const DiscussionRecord& discussion,
                                  int memberCount, bool updateIfPresent) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return;
    const std::string rowId =
        discussion.discussionId.Data() != nullptr ? discussion.discussionId.ToString() : discussionId;
    if (rowId.empty()) return;
    SqlTransaction transaction(db_);
    SqlStatement statement;
    if (updateIfPresent && GroupExists(rowId, conversation::kDiscussion)) {
        statement = Cached(
            "UPDATE VXT_GROUP SET group_name=?,admin_id=?,member_ids=?,invite_status=?,member_count=? "
            "WHERE group_id=? AND category_id=2");
    } else {
        statement = Cached(
            "INSERT INTO "
            "VXT_GROUP(group_name,admin_id,member_ids,invite_status,member_count,group_id,create_time,"
            "category_id) VALUES(?,?,?,?,?,?,?,2)");
        // Both statements number parameters 1 to 6 alike, with group_id as the sixth, so they
        // share the binds below. The insert alone has a seventh, create_time. A column added to
        // one text must keep that numbering in the other.
        statement.bind(7, Now());
    }
    statement.bind(1, discussion.name.Data()).bind(2, discussion.creatorId.Data());
    statement.bind(3, discussion.memberIds.Data()).bind(4, discussion.inviteStatus).bind(5, memberCount);
    statement.bind(6, rowId);
    if (!statement.run()) return;
    statement = SqlStatement();
    SetConversationTitle(discussionId.empty() ? rowId : discussionId, conversation::kDiscussion,
                         discussion.name.ToString());
    (void)transaction.commit();
}

bool MessageStore::LoadDiscussion(const std::string& discussionId, DiscussionRecord& discussion) {
    std::lock_guard lock(mutex_);
    auto query = Cached(
        "SELECT group_name,member_ids,admin_id,category_id,invite_status,block_push FROM VXT_GROUP "
        "WHERE group_id=? AND category_id=2");
    if (!query.bind(1, discussionId).step()) return false;
    discussion.discussionId.SetString(discussionId);
    discussion.name.SetString(query.textAt(0));
    discussion.memberIds.SetString(query.textAt(1));
    discussion.creatorId.SetString(query.textAt(2));
    discussion.conversationType = query.intAt(3);
    discussion.inviteStatus = query.intAt(4);
    discussion.notificationStatus = query.intAt(5);
    return true;
}

void MessageStore::SetDiscussionInviteStatus(const std::string& discussionId, int32_t status) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return;
    // Both texts take the status first and the id second, so one bind chain serves either. An
    // unknown discussion gets a row without name or members, which SaveDiscussion fills in later
    // when called with updateIfPresent.
    const char* sql = GroupExists(discussionId, conversation::kDiscussion)
                          ? "UPDATE VXT_GROUP SET invite_status=? WHERE category_id=2 AND group_id=?"
                          : "INSERT INTO VXT_GROUP(invite_status,group_id,category_id) VALUES(?,?,2)";
    (void)Cached(sql).bind(1, status).bind(2, discussionId).run();
}

// Takes no lock itself, so the caller must hold it. An empty result may mean a missing row or an
// empty list; found tells them apart.
std::string MessageStore::ReadMemberIds(const std::string& discussionId, bool& found) {
    auto query = Cached("SELECT member_ids FROM VXT_GROUP WHERE category_id=2 AND group_id=?");
    found = query.bind(1, discussionId).step();
    return found ? query.textAt(0) : std::string();
}

// Members are one text with an id per line: adding "c" to "a\nb" stores "a\nb\nc" and raises
// member_count by 1. An id already listed is appended and counted again. Without a row, or with an
// empty list, nothing is written.
void MessageStore::AddDiscussionMembers(const std::string& discussionId,
                                        std::span<const std::string> userIds) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr || userIds.empty()) return;
    SqlTransaction transaction(db_);
    bool found = false;
    std::string members = ReadMemberIds(discussionId, found);
    if (!found || members.empty()) return;
    for (const auto& id : userIds) members += "\n" + id;
    auto statement = Cached(
        "UPDATE VXT_GROUP SET member_ids=?,member_count=member_count+? WHERE category_id=2 AND group_id=?");
    if (!statement.bind(1, members).bind(2, static_cast<int64_t>(userIds.size())).bind(3, discussionId).run())
        return;
    statement = SqlStatement();
    (void)transaction.commit();
}

bool MessageStore::RemoveDiscussionMember(const std::string& discussionId, const std::string& userId) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return false;
    SqlTransaction transaction(db_);
    bool found = false;
    const std::string members = ReadMemberIds(discussionId, found);
    if (members.empty()) return false;
    // Any whole line matches, the first one included.
    std::vector<std::string> lines = SplitLines(members);
    // Removes all copies and returns how many there were, so the count falls by the same number:
    // taking "a" from "a\nb\na" leaves "b" and subtracts 2. Whole lines are compared, so "u1" does
    // not touch "u10".
    const auto removed = std::erase(lines, userId);
    if (removed == 0) return false;
    const std::string kept = JoinLines(lines);
    auto statement = Cached(
        "UPDATE VXT_GROUP SET member_ids=?,member_count=member_count-? WHERE category_id=2 AND group_id=?");
    if (!statement.bind(1, kept).bind(2, static_cast<int64_t>(removed)).bind(3, discussionId).run())
        return false;
    statement = SqlStatement();
    return transaction.commit();
}

// The digest is the MD5 of the sorted ids joined without separator: "b" and "a" hash as "ab",
// whatever order the rows come in. With no public service stored, newestTime becomes 0 and digest
// keeps the caller's value; without a store both stay as they were.
void MessageStore::GetPublicServiceDigest(std::string& digest, int64_t& newestTime) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return;
    std::vector<std::string> ids;
    int64_t newest = 0;
    auto query = Cached("SELECT user_id,update_time FROM VXT_USER WHERE category_id IN(7,8)");
    while (query.step()) {
        ids.push_back(query.textAt(0));
        newest = std::max(newest, query.int64At(1));
    }
    newestTime = newest;
    std::sort(ids.begin(), ids.end());  // byte order: char_traits<char> compares as unsigned
    std::string joined;
    for (const auto& id : ids) joined += id;
    if (!joined.empty()) digest = Md5(joined.data(), joined.size()).HexDigest();
}

// Conversations and messages stay. To refresh the list, save the current services before calling
// PurgeUnfollowedPublicServices, which would otherwise remove the data of them all.
void MessageStore::DeletePublicServices() {
    Execute("DELETE FROM VXT_USER WHERE category_id IN(7,8)");
}

// REPLACE drops the old row whole, so columns not named here, such as block_push, return to their
// defaults, unlike in SaveUserInfo.
void MessageStore::SavePublicService(const std::string& serviceId, int32_t category, int64_t updateTime,
                                     const std::string& portraitUrl, const std::string& name,
                                     const std::string& settings) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return;
    auto statement = Cached(
        "REPLACE INTO VXT_USER(update_time,user_settings,portrait_url,user_name,user_id,category_id) "
        "VALUES(?,?,?,?,?,?)");
    statement.bind(1, updateTime).bind(2, settings).bind(3, portraitUrl).bind(4, name).bind(5, serviceId);
    if (!statement.bind(6, category).run()) return;
    statement = SqlStatement();
    SetConversationTitle(serviceId, category, name);
}

// A service counts as followed when VXT_USER has its id under the same category: a row of type 7
// does not keep a conversation of type 8. Either failure returns before the commit, so
// conversations and messages go together.
void MessageStore::PurgeUnfollowedPublicServices() {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return;
    SqlTransaction transaction(db_);
    if (!Execute(
            "DELETE FROM VXT_CONVERSATION WHERE VXT_CONVERSATION.category_id IN(7,8) AND NOT EXISTS(SELECT 1 "
            "FROM VXT_USER u WHERE u.user_id=VXT_CONVERSATION.target_id AND "
            "u.category_id=VXT_CONVERSATION.category_id)")) {
        return;
    }
    if (!Execute(
            "DELETE FROM VXT_MESSAGE WHERE VXT_MESSAGE.category_id IN(7,8) AND NOT EXISTS(SELECT 1 FROM "
            "VXT_USER u WHERE u.user_id=VXT_MESSAGE.target_id AND u.category_id=VXT_MESSAGE.category_id)")) {
        return;
    }
    (void)transaction.commit();
}

void MessageStore::RemovePublicServiceData(const std::string& serviceId, int32_t category) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return;
    SqlTransaction transaction(db_);
    for (const char* sql : {"DELETE FROM VXT_CONVERSATION WHERE target_id=? AND category_id=?",
                            "DELETE FROM VXT_MESSAGE WHERE target_id=? AND category_id=?",
                            "DELETE FROM VXT_USER WHERE user_id=? AND category_id=?"}) {
        // The three texts take the same two parameters in the same order. Each statement is a
        // temporary that ends with this condition, so none is still held at the commit.
        if (!Cached(sql).bind(1, serviceId).bind(2, category).run()) return;
    }
    (void)transaction.commit();
}

bool MessageStore::GetPublicServiceList(std::unique_ptr<AccountRecord[]>& records, int& count) {
    std::lock_guard lock(mutex_);
    auto query = Cached(
        "SELECT DISTINCT user_id,category_id,user_name,portrait_url,user_settings FROM VXT_USER "
        "WHERE category_id IN(7,8)");
    std::vector<AccountRecord> list;
    while (query.step()) {
        AccountRecord record;
        record.accountId.SetString(query.textAt(0));
        record.conversationType = query.intAt(1);
        record.name.SetString(TrimAfterLastBrace(query.textAt(2)));
        record.portraitUrl.SetString(query.textAt(3));
        record.settings.SetString(query.textAt(4));
        list.push_back(std::move(record));
    }
    // records and count keep the caller's values when there is nothing to return.
    if (list.empty()) return false;
    records = std::make_unique<AccountRecord[]>(list.size());
    for (size_t i = 0; i < list.size(); ++i) records[i] = std::move(list[i]);
    count = static_cast<int>(list.size());
    return true;
}

// When the open store has no row for this user, returns false and leaves time unchanged.
bool MessageStore::GetSyncTime(int64_t& time) {
    std::lock_guard lock(mutex_);
    // Without a store the caller starts from the time it holds.
    if (db_ == nullptr) return true;
    auto query = Cached("SELECT sync_time FROM VXT_SYNC WHERE user_id=?");
    if (!query.bind(1, userId_).step()) return false;
    time = query.int64At(0);
    return true;
}

// False does not always mean a failed write: with 500 stored, 400 and 500 are refused and 501 is
// written. Without a row the comparison starts from 0, so a first time must be above 0.
bool MessageStore::SetSyncTime(int64_t time) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return false;
    SqlTransaction transaction(db_);
    int64_t stored = 0;
    bool hasRow = false;
    {
        auto query = Cached("SELECT sync_time FROM VXT_SYNC WHERE user_id=?");
        hasRow = query.bind(1, userId_).step();
        if (hasRow) stored = query.int64At(0);
    }
    // With no row for this user, whatever the table holds belongs to other ids and is cleared. The
    // delete is committed only together with the new time, since a refused time returns first.
    if (!hasRow) Execute("DELETE FROM VXT_SYNC");
    // The sync time never moves back.
    if (stored >= time) return false;
    auto statement = Cached("REPLACE INTO VXT_SYNC(user_id,sync_time) VALUES(?,?)");
    if (!statement.bind(1, userId_).bind(2, time).run()) return false;
    statement = SqlStatement();
    return transaction.commit();
}

}  // namespace Vexaro
