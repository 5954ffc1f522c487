// The conversation rows of the store and the conversation list, which combines each row
// with its newest message, its unread count and its notification status.
#include <algorithm>

#include <sqlite3.h>

#include "im/engine/ConversationType.h"
#include "im/engine/EngineText.h"
#include "im/engine/MessageStore.h"
#include "im/engine/StoreSchema.h"

namespace Vexaro {

namespace {

// Types whose notification status is kept on the user row; the others on the group row.
bool StatusOnUserRow(int32_t type) {
    // Reads and writes of the status must take the same branch here: a value written to the group
    // row would not be found by a lookup on the user row.
    return type == conversation::kPrivate || type == conversation::kCustomerService ||
           conversation::IsPublicService(type);
}

}  // namespace

// InsertMessageLocked asks this inside its transaction to decide whether a new message also needs
// a conversation row.
bool MessageStore::ConversationExists(const std::string& targetId, int32_t type) {
    std::lock_guard lock(mutex_);
    auto query = Cached("SELECT 1 FROM VXT_CONVERSATION WHERE target_id=? AND category_id=?");
    return query.bind(1, targetId).bind(2, type).step();
}

// A lastTime of 0 means now. An empty target is refused, and InsertMessageLocked counts on that:
// it accepts the refusal for a message without a target and still stores the message.
bool MessageStore::CreateConversation(const std::string& targetId, int32_t type, int64_t lastTime,
                                      const std::string& title) {
    std::lock_guard lock(mutex_);
    if (targetId.empty()) return false;
    auto statement = Cached(
        "INSERT INTO VXT_CONVERSATION(target_id,category_id,last_time,conversation_title) VALUES(?,?,?,?)");
    return statement.bind(1, targetId)
        .bind(2, type)
        .bind(3, lastTime != 0 ? lastTime : Now())
        .bind(4, title)
        .run();
}

// Takes no lock itself, so the caller must hold mutex_, as GetConversationList and GetConversation
// do. A target without a user or group row gets status 0 and still returns true.
bool MessageStore::ReadNotificationBlock(const std::string& targetId, int32_t type, int32_t& status) {
    auto query =
        Cached(StatusOnUserRow(type) ? "SELECT block_push FROM VXT_USER WHERE user_id=? AND category_id=?"
                                     : "SELECT block_push FROM VXT_GROUP WHERE group_id=? AND category_id=?");
    status = query.bind(1, targetId).bind(2, type).step() ? query.intAt(0) : 0;
    return true;
}

// Fills the unread count and the latest message of record, whose last time must be set.
bool MessageStore::ReadLatestMessage(const std::string& targetId, int32_t type, ConversationRecord& record,
                                     LatestContent content) {
    // With a single MAX() the plain columns come from the row holding the maximum, which
    // SQLite reads straight from the end of the conversation's range in vxt_mi. The unread
    // count is a query of its own, through the unread index: summed here, it would walk
    // every message of the conversation. Left out, the content is not even copied out of the
    // database.
    constexpr std::string_view kColumns =
        ",IFNULL(clazz_name,''),IFNULL(sender_id,''),IFNULL(id,-1),"
        "IFNULL(message_direction,0),IFNULL(read_status,1),IFNULL(send_status,30),IFNULL(receive_time,0),"
        "IFNULL(MAX(send_time),0),IFNULL(extra_column5,'') FROM VXT_MESSAGE WHERE target_id=? AND "
        "category_id=?";
    // Both variants keep the same column positions: NULL stands in for the content at 0, so the
    // indexes 1 to 9 below hold either way.
    const bool withContent = content == LatestContent::kRead;
    auto query = Cached(std::string(withContent ? "SELECT IFNULL(content,'')" : "SELECT NULL") +
                        std::string(kColumns));
    // An aggregate without GROUP BY gives one row even when no message matches, so an empty
    // conversation passes this test. Its columns then carry the IFNULL defaults, such as id -1,
    // read status 1 and send status 30.
    if (!query.bind(1, targetId).bind(2, type).step()) return false;
    MessageRecord& latest = record.latestMessage;
    if (withContent) latest.content.SetString(TrimAfterLastBrace(query.textAt(0)));
    latest.objectName.SetString(query.textAt(1));
    latest.senderId.SetString(query.textAt(2));
    latest.messageId = query.int64At(3);
    latest.direction = query.int64At(4) != 0 ? 1 : 0;
    latest.readStatus = query.intAt(5);
    latest.sentStatus = query.intAt(6);
    latest.receivedTime = query.int64At(7);
    // Id -1 marks a conversation without messages. With a last time of 5000 and no message, the
    // sent time becomes 5000 instead of the 0 the query returns.
    latest.sentTime = latest.messageId == -1 ? record.lastTime : query.int64At(8);
    latest.messageUId.SetString(query.textAt(9));
    // The statement is let go only here, after its last column has been read and before the unread
    // query starts.
    query = SqlStatement();
    auto unread = Cached(StoreSchema::kCountUnreadSql);
    record.unreadCount = unread.bind(1, targetId).bind(2, type).step() ? unread.intAt(0) : 0;
    return true;
}

// Each listed row costs three more queries: one for the notification status and two in
// ReadLatestMessage, so 100 conversations take about 300. When the result is false, records and
// count are left as the caller passed them.
bool MessageStore::GetConversationList(std::span<const int32_t> types,
                                       std::unique_ptr<ConversationRecord[]>& records, int& count,
                                       LatestContent content) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr || types.empty()) return false;
    // One read transaction: every row is combined with its messages as of one moment.
    SqlTransaction snapshot(db_, false);
    SqlStatement rows(db_,
                      "SELECT target_id,category_id,IFNULL(conversation_title,''),IFNULL(draft_message,''),"
                      "IFNULL(is_top,0),IFNULL(last_time,?),IFNULL(extra_column5,'') FROM VXT_CONVERSATION "
                      "WHERE category_id IN(" +
                          StoreSchema::DecimalList(types) + ") ORDER BY IFNULL(is_top,0) DESC");
    // Rows with no last_time share this one moment as their fallback, so they tie on time instead
    // of depending on when each was read.
    rows.bind(1, Now());

    std::vector<ConversationRecord> list;
    bool placeholderRemoved = false;
    while (rows.step()) {
        const std::string targetId = rows.textAt(0);
        const int32_t type = rows.intAt(1);
        // InsertMessageLocked adds this placeholder row when a group message is stored; it is kept
        // out of the result. The flag stops the comparison after the first match, so the code
        // counts on there being one such row at most.
        if (!placeholderRemoved && type == conversation::kGroup && targetId == kGroupPlaceholderId) {
            placeholderRemoved = true;
            continue;
        }
        ConversationRecord record;
        record.targetId.SetString(targetId);
        record.conversationType = type;
        record.title.SetString(rows.textAt(2));
        record.draft.SetString(rows.textAt(3));
        record.isTop = rows.intAt(4);
        record.lastTime = rows.int64At(5);
        record.extra.SetString(rows.textAt(6));
        ReadNotificationBlock(targetId, type, record.notificationStatus);
        // Has to follow the assignment of lastTime above, which it copies for a conversation
        // without messages. The results of both reads are ignored, so a row stays in the list even
        // if one of them fails.
        ReadLatestMessage(targetId, type, record, content);
        list.push_back(std::move(record));
    }
    // A store holding just the placeholder is a success with count 0, whereas no matching row at
    // all returns false.
    if (list.empty() && !placeholderRemoved) return false;

    // Storing a message sets last_time only when it creates the row, so last_time alone would sort
    // active talks too low. A row with last_time 1000 and a newest message sent at 9000 sorts by
    // 9000.
    const auto key = [](const ConversationRecord& record) {
        return record.latestMessage.messageId == -1 ? record.lastTime : record.latestMessage.sentTime;
    };
    // Pinned rows come first whatever their time: isTop 1 with time 100 precedes isTop 0 with time
    // 900. The comparisons must stay strict, as the sort requires; equal rows keep the order of
    // the query.
    std::stable_sort(list.begin(), list.end(), [&](const ConversationRecord& a, const ConversationRecord& b) {
        if (a.isTop != b.isTop) return a.isTop > b.isTop;
        return key(a) > key(b);
    });
    records = std::make_unique<ConversationRecord[]>(list.size());
    for (size_t i = 0; i < list.size(); ++i) records[i] = std::move(list[i]);
    count = static_cast<int>(list.size());
    return true;
}

bool MessageStore::GetConversation(const std::string& targetId, int32_t type, ConversationRecord& record,
                                   LatestContent content) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return false;
    SqlTransaction snapshot(db_, false);
    auto row = Cached(
        "SELECT IFNULL(conversation_title,''),IFNULL(draft_message,''),IFNULL(is_top,0),IFNULL(last_time,?),"
        "IFNULL(extra_column5,'') FROM VXT_CONVERSATION WHERE target_id=? AND category_id=?");
    // The fallback for last_time is the first placeholder in the text, which moves the target and
    // type to 2 and 3. If no row matches, record has not been touched.
    if (!row.bind(1, Now()).bind(2, targetId).bind(3, type).step()) return false;
    record.targetId.SetString(targetId);
    record.conversationType = type;
    record.title.SetString(row.textAt(0));
    record.draft.SetString(row.textAt(1));
    record.isTop = row.intAt(2);
    record.lastTime = row.int64At(3);
    record.extra.SetString(row.textAt(4));
    // The row's columns must be read before this point; the two reads below run statements of
    // their own.
    row = SqlStatement();
    ReadNotificationBlock(targetId, type, record.notificationStatus);
    ReadLatestMessage(targetId, type, record, content);
    return true;
}

// ClearMessagesUnreadStatus locks mutex_ again and opens its own SqlTransaction while this one is
// open, so the mutex must be recursive and the transactions must nest. A later message for the
// target creates the row anew, and the kept messages show up with it.
bool MessageStore::RemoveConversation(const std::string& targetId, int32_t type) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return false;
    SqlTransaction transaction(db_);
    auto statement = Cached("DELETE FROM VXT_CONVERSATION WHERE target_id=? AND category_id=?");
    const bool removed = statement.bind(1, targetId).bind(2, type).run();
    statement = SqlStatement();
    // The messages stay; they only stop counting as unread.
    ClearMessagesUnreadStatus(targetId, type);
    // The commit stands first so that it runs even when the delete failed; with the operands
    // swapped, a failed delete would skip it.
    return transaction.commit() && removed;
}

// Unlike RemoveConversation, this deletes the messages too. A delete that fails returns before the
// commit, so the two tables are not cleared one without the other.
bool MessageStore::ClearConversations(std::span<const int32_t> types) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr || types.empty()) return false;
    const std::string list = StoreSchema::DecimalList(types);
    SqlTransaction transaction(db_);
    if (!Execute("DELETE FROM VXT_CONVERSATION WHERE category_id IN(" + list + ")")) return false;
    if (!Execute("DELETE FROM VXT_MESSAGE WHERE category_id IN(" + list + ")")) return false;
    return transaction.commit();
}

bool MessageStore::SetConversationToTop(const std::string& targetId, int32_t type, bool isTop) {
    std::lock_guard lock(mutex_);
    if (!isTop) {
        // Unpinning leaves last_time and top_time as pinning set them.
        auto statement = Cached("UPDATE VXT_CONVERSATION SET is_top=? WHERE target_id=? AND category_id=?");
        return statement.bind(1, 0).bind(2, targetId).bind(3, type).run();
    }
    // One clock reading serves both columns, so they are equal. The new last_time affects the list
    // order only for a conversation without messages, since others sort by their newest message.
    const int64_t now = Now();
    auto statement = Cached(
        "UPDATE VXT_CONVERSATION SET is_top=?,last_time=?,top_time=? WHERE target_id=? AND category_id=?");
    return statement.bind(1, 1).bind(2, now).bind(3, now).bind(4, targetId).bind(5, type).run();
}

// For categories 7 and 8 a title set here can be replaced: when InsertMessageLocked creates a
// public service conversation, it rewrites the titles of both categories from the user rows.
bool MessageStore::SetConversationTitle(const std::string& targetId, int32_t type, const std::string& title) {
    std::lock_guard lock(mutex_);
    auto statement =
        Cached("UPDATE VXT_CONVERSATION SET conversation_title=? WHERE target_id=? AND category_id=?");
    return statement.bind(1, title).bind(2, targetId).bind(3, type).run();
}

bool MessageStore::GetDraft(const std::string& targetId, int32_t type, CDataBuffer& draft) {
    std::lock_guard lock(mutex_);
    auto query = Cached("SELECT draft_message FROM VXT_CONVERSATION WHERE target_id=? AND category_id=?");
    if (!query.bind(1, targetId).bind(2, type).step()) return false;
    draft.SetString(query.textAt(0));
    return true;
}

// Changes an existing row only: without a conversation for the target, the draft is not kept
// anywhere.
bool MessageStore::SetDraft(const std::string& targetId, int32_t type, const std::string& text) {
    std::lock_guard lock(mutex_);
    auto statement =
        Cached("UPDATE VXT_CONVERSATION SET draft_message=? WHERE target_id=? AND category_id=?");
    return statement.bind(1, text).bind(2, targetId).bind(3, type).run();
}

// Touches just the conversation row; the send status of the messages themselves is changed by
// SetMessagesReadByPeer.
bool MessageStore::UpdateConversationReadReceipt(const std::string& targetId, int32_t type, int64_t time,
                                                 const std::string& text) {
    std::lock_guard lock(mutex_);
    auto statement = Cached(
        "UPDATE VXT_CONVERSATION SET extra_column2=?,extra_column4=? WHERE target_id=? AND category_id=?");
    return statement.bind(1, time).bind(2, text).bind(3, targetId).bind(4, type).run();
}

bool MessageStore::GetNotificationStatus(const std::string& targetId, int32_t type, int32_t& status) {
    std::lock_guard lock(mutex_);
    auto query =
        Cached(StatusOnUserRow(type) ? "SELECT block_push FROM VXT_USER WHERE category_id=? AND user_id=?"
                                     : "SELECT block_push FROM VXT_GROUP WHERE category_id=? AND group_id=?");
    if (!query.ok()) return false;
    status = 0;
    // Here the type is bound first and the target second, the reverse of ReadNotificationBlock.
    // With no row the result is false, but status has already been set to 0.
    if (!query.bind(1, type).bind(2, targetId).step()) return false;
    const int32_t stored = query.intAt(0);
    // A stored 1 is reported as 0 and other values pass unchanged, so 0 gives 0 and 2 gives 2.
    // ReadNotificationBlock hands out the stored value as it is.
    status = stored == 1 ? 0 : stored;
    return true;
}

bool MessageStore::SetNotificationStatus(const std::string& targetId, int32_t type, int32_t status) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return false;
    const bool onUser = StatusOnUserRow(type);
    // The check and the write happen under one hold of mutex_, so no other thread using this store
    // can add the row in between and turn the insert into a duplicate.
    const bool exists = onUser ? UserExists(targetId, type) : GroupExists(targetId, type);
    // The four statements take status, id and category in the same order, which lets the single
    // bind chain below serve them all. Keep that order when changing one.
    const char* sql = onUser
                          ? (exists ? "UPDATE VXT_USER SET block_push=? WHERE user_id=? AND category_id=?"
                                    : "INSERT INTO VXT_USER(block_push,user_id,category_id) VALUES(?,?,?)")
                          : (exists ? "UPDATE VXT_GROUP SET block_push=? WHERE group_id=? AND category_id=?"
                                    : "INSERT INTO VXT_GROUP(block_push,group_id,category_id) VALUES(?,?,?)");
    return Cached(sql).bind(1, status).bind(2, targetId).bind(3, type).run();
}

}  // namespace Vexaro
