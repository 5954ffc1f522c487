// The message rows of the store: inserting with the rules for times, duplicates and the
// unread flag, history and single reads, updates and counts.
#include <sqlite3.h>

#include <limits>

#include "im/engine/ConversationType.h"
#include "im/engine/EngineText.h"
#include "im/engine/MessageStore.h"
#include "im/engine/StoreSchema.h"

namespace Vexaro {

namespace {

// Below this a clock-corrected time cannot be a real server time (1825 days after 1970).
constexpr int64_t kEarliestServerTime = 157680000000;
// Columns from content to the UID, in the order of the single-message reads.
void FillMessageColumns(const SqlStatement& row, int first, MessageRecord& record) {
    record.content.SetString(TrimAfterLastBrace(row.textAt(first)));
    record.direction = row.int64At(first + 1) != 0 ? 1 : 0;
    record.readStatus = row.intAt(first + 2);
    record.receivedTime = row.int64At(first + 3);
    record.sentTime = row.int64At(first + 4);
    record.objectName.SetString(row.textAt(first + 5));
    record.sentStatus = row.intAt(first + 6);
    record.senderId.SetString(row.textAt(first + 7));
    record.extra.SetString(row.textAt(first + 8));
    record.pushContent.SetString(row.textAt(first + 9));
    record.pushData.SetString(row.textAt(first + 10));
    record.messageUId.SetString(row.textAt(first + 11));
}

constexpr const char* kMessageColumns =
    "content,message_direction,read_status,receive_time,send_time,clazz_name,send_status,sender_id,"
    "IFNULL(extra_content,''),IFNULL(extra_column4,''),IFNULL(extra_column6,''),IFNULL(extra_column5,'')";

// How far a locally made message's time may move to stay distinct.
constexpr int kMaxTimeShift = 10000;

}  // namespace

int64_t MessageStore::InsertMessage(const NewMessage& message) {
    int64_t messageId = kNotWritten;
    // The id is handed out only once the row is committed; a row written but not committed
    // is a write that failed, not a copy.
    if (group_.Run([&] { return (messageId = InsertMessageLocked(message)) > 0; })) return messageId;
    return messageId == kNoStore || messageId == kAlreadyStored ? messageId : kNotWritten;
}

int64_t MessageStore::InsertMessageLocked(const NewMessage& message) {
    const std::string& targetId = message.targetId;
    const int32_t type = message.type;
    if (db_ == nullptr) return kNoStore;

    const int64_t now = Now();
    const int64_t serverNow = now - message.clockOffset;
    int64_t sendTime =
        message.sentTime != 0 ? message.sentTime : (serverNow < kEarliestServerTime ? now : serverNow);
    const int64_t receiveTime = message.receivedTime != 0
                                    ? message.receivedTime
                                    : (serverNow >= kEarliestServerTime ? serverNow : now);

    std::string sender = message.senderId;
    int32_t read = message.readStatus;
    int unreadFlag = message.notCounted;
    if (!message.received) {
        sender = userId_;
        if (read == 0) read = 1;
        unreadFlag = 1;
    }
    if (type == conversation::kChatroom) {
        if (read == 0) read = 1;
        unreadFlag = 1;
    }

    // The checks, the row and its conversation are one transaction: two threads storing
    // the same message cannot both pass the checks, and the new id is this insert's own.
    SqlTransaction transaction(db_);
    if (!transaction.active()) return kNotWritten;
    if (!message.messageUId.empty()) {
        auto byUId = Cached("SELECT 1 FROM VXT_MESSAGE WHERE extra_column5=?");
        if (byUId.bind(1, message.messageUId).step()) return kAlreadyStored;
    }
    // A time the store chose itself belongs to a message made here (the user sends two
    // within one millisecond): that is never a copy, so it moves to the next free
    // millisecond instead of being dropped. A given time that is taken marks a copy.
    const bool timeChosenHere = message.sentTime == 0;
    {
        // Messages made faster than one a millisecond take the milliseconds after the last
        // one chosen: looking from there, and not from now through every one taken, keeps a
        // burst's insert at one look (the limit below bounds only the looks).
        const bool sameTalk = lastChosen_.type == type && lastChosen_.targetId == targetId &&
                              lastChosen_.senderId == sender;
        if (timeChosenHere && sameTalk && sendTime <= lastChosen_.time) sendTime = lastChosen_.time + 1;
        for (int attempt = 0;; ++attempt) {
            auto byTime = Cached(
                "SELECT 1 FROM VXT_MESSAGE WHERE send_time=? AND sender_id=? AND target_id=? AND "
                "category_id=?");
            if (!byTime.bind(1, sendTime).bind(2, sender).bind(3, targetId).bind(4, type).step()) break;
            if (!timeChosenHere) return kAlreadyStored;
            if (attempt >= kMaxTimeShift) return kNotWritten;
            ++sendTime;
        }
    }
    auto insert = Cached(
        "INSERT INTO "
        "VXT_MESSAGE(target_id,category_id,clazz_name,sender_id,content,message_direction,read_status,"
        "send_status,receive_time,send_time,extra_column1,extra_column4,extra_column6,extra_column5) "
        "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    insert.bind(1, targetId)
        .bind(2, type)
        .bind(3, message.objectName)
        .bind(4, sender)
        .bind(5, message.content);
    insert.bind(6, message.received ? 1 : 0)
        .bind(7, read)
        .bind(8, message.sentStatus)
        .bind(9, receiveTime)
        .bind(10, sendTime);
    insert.bind(11, unreadFlag)
        .bind(12, message.pushContent)
        .bind(13, message.pushData)
        .bind(14, message.messageUId);
    if (!insert.run()) return kNotWritten;
    insert = SqlStatement();
    const int64_t messageId = sqlite3_last_insert_rowid(db_);
    if (timeChosenHere) lastChosen_ = {targetId, type, sender, sendTime};

    if (!ConversationExists(targetId, type)) {
        // A row whose conversation could not be written would be listed nowhere: both are
        // written or neither. (A message without a target has no conversation to list it.)
        if (!conversation::IsPublicService(type)) {
            if (!CreateConversation(targetId, type, sendTime, "") && !targetId.empty()) return kNotWritten;
        } else if (UserExists(targetId, type) && CreateConversation(targetId, type, sendTime, "")) {
            auto titles = Cached(
                "UPDATE VXT_CONVERSATION SET conversation_title=(SELECT user_name FROM VXT_USER WHERE "
                "VXT_CONVERSATION.target_id=user_id AND VXT_CONVERSATION.category_id=category_id) "
                "WHERE category_id IN(7,8)");
            (void)titles.run();
        }
    }
    if (type == conversation::kGroup && !ConversationExists(kGroupPlaceholderId, conversation::kGroup)) {
        CreateConversation(kGroupPlaceholderId, conversation::kGroup, sendTime, "Group");
    }
    if (!transaction.commit()) return kNotWritten;
    return messageId;
}

bool MessageStore::LoadHistoryMessages(const std::string& targetId, int32_t type,
                                       const std::string& objectName, int64_t oldestMessageId, int count,
                                       std::unique_ptr<MessageRecord[]>& records, int& recordCount) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr || count <= 0) return false;

    // The newest page has no anchor: bounds above every row, so that the talk's index alone
    // finds the page (the newest time of the whole store would cost a walk over every row).
    int64_t bound = std::numeric_limits<int64_t>::max();
    int64_t anchorId = std::numeric_limits<int64_t>::max();
    if (oldestMessageId != -1) {
        auto anchor = Cached("SELECT send_time FROM VXT_MESSAGE WHERE id=?");
        if (!anchor.bind(1, oldestMessageId).step()) return false;
        bound = anchor.int64At(0);
        anchorId = oldestMessageId;
    }
    // Messages that share the anchor's send time but are older by id still belong to
    // the next page: paging by time alone would skip them for good.
    std::string sql = std::string("SELECT id,") + kMessageColumns +
                      " FROM VXT_MESSAGE WHERE target_id=? AND category_id=? AND "
                      "(send_time<? OR (send_time=? AND id<?))";
    if (!objectName.empty()) sql += " AND clazz_name=?";
    sql += " ORDER BY send_time DESC, id DESC LIMIT ?";
    auto query = Cached(sql);
    query.bind(1, targetId).bind(2, type).bind(3, bound).bind(4, bound).bind(5, anchorId);
    int next = 6;
    if (!objectName.empty()) query.bind(next++, objectName);
    query.bind(next, count);

    std::vector<MessageRecord> rows;
    while (query.step()) {
        MessageRecord record;
        record.targetId.SetString(targetId);
        record.conversationType = type;
        record.messageId = query.int64At(0);
        FillMessageColumns(query, 1, record);
        rows.push_back(std::move(record));
    }
    if (rows.empty()) return false;
    records = std::make_unique<MessageRecord[]>(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) records[i] = std::move(rows[i]);
    recordCount = static_cast<int>(rows.size());
    return true;
}

bool MessageStore::GetMessage(int64_t messageId, MessageRecord& record) {
    std::lock_guard lock(mutex_);
    auto query = Cached(std::string("SELECT target_id,category_id,") + kMessageColumns +
                        " FROM VXT_MESSAGE WHERE id=?");
    if (!query.bind(1, messageId).step()) return false;
    record.targetId.SetString(query.textAt(0));
    record.conversationType = query.intAt(1);
    FillMessageColumns(query, 2, record);
    record.messageId = messageId;
    return true;
}

bool MessageStore::GetMessageByUId(const std::string& messageUId, MessageRecord& record) {
    std::lock_guard lock(mutex_);
    auto query = Cached(std::string("SELECT target_id,category_id,") + kMessageColumns +
                        ",id FROM VXT_MESSAGE WHERE extra_column5=?");
    if (!query.bind(1, messageUId).step()) return false;
    record.targetId.SetString(query.textAt(0));
    record.conversationType = query.intAt(1);
    FillMessageColumns(query, 2, record);
    record.messageId = query.int64At(14);
    record.messageUId.SetString(messageUId);
    return true;
}

int64_t MessageStore::GetMessageSendTime(int64_t messageId) {
    std::lock_guard lock(mutex_);
    auto query = Cached("SELECT send_time FROM VXT_MESSAGE WHERE id=?");
    return query.bind(1, messageId).step() ? query.int64At(0) : 0;
}

int64_t MessageStore::GetLatestSendTime(int32_t type, const std::string& targetId, bool receivedOnly) {
    std::lock_guard lock(mutex_);
    if (type == 0) {
        auto query = Cached("SELECT MAX(send_time) FROM VXT_MESSAGE");
        return query.step() ? query.int64At(0) : 0;
    }
    auto query = Cached(receivedOnly ? "SELECT MAX(send_time) FROM VXT_MESSAGE WHERE category_id=? AND "
                                       "target_id=? AND message_direction=1"
                                     : "SELECT MAX(send_time) FROM VXT_MESSAGE WHERE category_id=? AND "
                                       "target_id=? AND send_status=30");
    return query.bind(1, type).bind(2, targetId).step() ? query.int64At(0) : 0;
}

bool MessageStore::DeleteMessages(std::span<const int64_t> messageIds) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return false;
    SqlTransaction transaction(db_);
    auto statement = Cached("DELETE FROM VXT_MESSAGE WHERE id=?");
    for (int64_t id : messageIds) {
        if (!statement.bind(1, id).run()) return false;
        statement.reset();
    }
    statement = SqlStatement();
    return transaction.commit();
}

bool MessageStore::UpdateSendResult(int64_t messageId, int64_t sendTime, const std::string& messageUId) {
    const SendResult result{messageId, sendTime, messageUId};
    return UpdateSendResults(std::span<const SendResult>(&result, 1));
}

bool MessageStore::UpdateSendResults(std::span<const SendResult> results) {
    if (results.empty()) return true;
    // All or none: a statement that fails takes back the others' changes too. A row deleted
    // meanwhile is no failure (its update changes nothing).
    return group_.RunSharing([&] {
        for (const SendResult& result : results) {
            if (!UpdateSendResultLocked(result)) return false;
        }
        return true;
    });
}

bool MessageStore::UpdateSendResultLocked(const SendResult& result) {
    if (result.sendTime > 0) {
        auto statement = Cached("UPDATE VXT_MESSAGE SET extra_column5=?,send_status=30,send_time=? WHERE id=?");
        return statement.bind(1, result.messageUId).bind(2, result.sendTime).bind(3, result.messageId).run();
    }
    auto statement = Cached("UPDATE VXT_MESSAGE SET extra_column5=?,send_status=20 WHERE id=?");
    return statement.bind(1, result.messageUId).bind(2, result.messageId).run();
}

bool MessageStore::SetMessageExtra(int64_t messageId, const std::string& text) {
    std::lock_guard lock(mutex_);
    return Cached("UPDATE VXT_MESSAGE SET extra_content=? WHERE id=?").bind(1, text).bind(2, messageId).run();
}

bool MessageStore::SetMessageReceivedStatus(int64_t messageId, int32_t status) {
    std::lock_guard lock(mutex_);
    auto statement = Cached(status > 0 ? "UPDATE VXT_MESSAGE SET read_status=?, extra_column1=1 WHERE id=?"
                                       : "UPDATE VXT_MESSAGE SET read_status=?, extra_column1=0 WHERE id=?");
    return statement.bind(1, status).bind(2, messageId).run();
}

bool MessageStore::SetMessageSentStatus(int64_t messageId, int32_t status) {
    std::lock_guard lock(mutex_);
    return Cached("UPDATE VXT_MESSAGE SET send_status=? WHERE id=?").bind(1, status).bind(2, messageId).run();
}

bool MessageStore::SetMessageContent(int64_t messageId, const std::string& content) {
    std::lock_guard lock(mutex_);
    return Cached("UPDATE VXT_MESSAGE SET content=? WHERE id=?").bind(1, content).bind(2, messageId).run();
}

bool MessageStore::SetMessagesReadByPeer(const std::string& targetId, int32_t type, int64_t time) {
    std::lock_guard lock(mutex_);
    auto statement = Cached(
        "UPDATE VXT_MESSAGE SET send_status=50 WHERE send_status=30 AND target_id=? AND category_id=? AND "
        "send_time<=?");
    return statement.bind(1, targetId).bind(2, type).bind(3, time).run();
}

bool MessageStore::ClearMessagesUnreadStatus(const std::string& targetId, int32_t type) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return false;
    SqlTransaction transaction(db_);
    // Only the unread ones, through the unread indexes: a long talk is not rewritten whole.
    auto counted = Cached(StoreSchema::kClearCountedUnreadSql);
    (void)counted.bind(1, targetId).bind(2, type).run();
    counted = SqlStatement();
    auto reads = Cached(StoreSchema::kClearReadStatusSql);
    const bool done = reads.bind(1, targetId).bind(2, type).run();
    reads = SqlStatement();
    return transaction.commit() && done;
}

bool MessageStore::ClearMessages(const std::string& targetId, int32_t type) {
    std::lock_guard lock(mutex_);
    auto statement = Cached("DELETE FROM VXT_MESSAGE WHERE target_id=? AND category_id=?");
    return statement.bind(1, targetId).bind(2, type).run();
}

int MessageStore::GetTotalUnreadCount() {
    std::lock_guard lock(mutex_);
    auto query = Cached(StoreSchema::kTotalUnreadSql);
    return query.step() ? query.intAt(0) : -1;
}

int MessageStore::CountMessages(const std::string& targetId, int32_t type, bool unreadOnly) {
    std::lock_guard lock(mutex_);
    auto query = Cached(unreadOnly ? StoreSchema::kCountUnreadSql
                                   : "SELECT COUNT(*) FROM VXT_MESSAGE WHERE target_id=? AND category_id=?");
    return query.bind(1, targetId).bind(2, type).step() ? query.intAt(0) : -1;
}

int MessageStore::GetUnreadCountByTypes(std::span<const int32_t> types) {
    std::lock_guard lock(mutex_);
    if (types.empty()) return -1;
    // The list is made of numbers only, so it may stand in the text.
    SqlStatement query(db_, StoreSchema::kUnreadByTypesSqlHead + StoreSchema::DecimalList(types) + ")");
    return query.step() ? query.intAt(0) : -1;
}

}  // namespace Vexaro
