#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "im/engine/AccountRecord.h"
#include "im/engine/CDataBuffer.h"
#include "im/engine/ConversationRecord.h"
#include "im/engine/DiscussionRecord.h"
#include "im/engine/GroupCommit.h"
#include "im/engine/GroupRecord.h"
#include "im/engine/MessageRecord.h"
#include "im/engine/SqlStatement.h"
#include "im/engine/UserRecord.h"

struct sqlite3;

namespace Vexaro {

class WalCheckpointer;

// A message to store, as InsertMessage takes it. Fields left out are empty, 0 or false.
struct NewMessage {
    std::string targetId;
    int32_t type = 0;  // the conversation type
    std::string objectName;
    std::string senderId;  // a message not received is the user's own, whatever this says
    std::string content;
    std::string pushContent;
    std::string pushData;
    bool received = false;
    // 1 leaves the message out of the unread count (always so for own and chatroom messages).
    int notCounted = 0;
    int32_t sentStatus = 0;
    // 0 takes the server's current time (the local time less the clock offset).
    int64_t receivedTime = 0;
    // 0 takes the server's current time; a time the store chose moves on to a free
    // millisecond instead of marking a copy.
    int64_t sentTime = 0;
    int64_t clockOffset = 0;  // local minus server, milliseconds
    std::string messageUId;
    // 0 becomes 1 (read) for own and chatroom messages.
    int32_t readStatus = 0;
};

// The user's message store: one SQLite file per app key and user
// ("<documents>/<app key>/<user id>/storage"), of which the process holds at most one open.
// Every operation may be called from any thread: one connection in serialised mode, and
// one store lock held by each operation for its whole run, so that an operation of
// several statements (an insert with its duplicate checks, a list) is never interleaved
// with another. Inserts and send results, the writes of every message sent or received,
// commit in groups: those of threads that write at the same time share one transaction,
// and each returns once its transaction is committed (see GroupCommit). Times are
// milliseconds since 1970; conversation types are the shared numbers (1 private,
// 2 discussion, 3 group, 4 chatroom, 5 customer service, 6 system, 7 app public service,
// 8 public service).
class MessageStore {
  public:
    // The process's store; it lives as long as the process.
    static MessageStore& Instance();

    MessageStore();
    ~MessageStore();
    MessageStore(const MessageStore&) = delete;
    MessageStore& operator=(const MessageStore&) = delete;

    // Where the store takes "now" from; real time unless a test sets another source.
    using TimeSource = int64_t (*)();
    void SetTimeSource(TimeSource source);

    // Whether id may name a folder: not empty, not ".", no "/", no "..", no control
    // character (NUL included).
    [[nodiscard]] static bool IsPlainId(std::string_view id);

    // Opens directory + "storage" (the directory ends with "/") for userId, creating the
    // file with the current schema when it is new. An already open store of the same user
    // is kept as it is. False, with the store closed and the file left as it was, when the
    // file cannot be opened, is not a database, or userId is not a plain id.
    [[nodiscard]] bool Open(const std::string& directory, const std::string& userId);
    [[nodiscard]] bool IsOpen() const;
    void Close();
    [[nodiscard]] std::string UserId() const;
    [[nodiscard]] std::string Path() const;

    // Runs sql, which may hold several statements; only for texts without outside values.
    bool Execute(const std::string& sql);
    // Prepares one statement; status is -1 without a connection. The statement must be
    // destroyed before the store is closed.
    [[nodiscard]] SqlStatement Prepare(std::string_view sql, int& status);
    bool MarkSendingFailed();
    bool RecordSession(const std::string& sessionId);

    // Stored messages.
    // What InsertMessage returns when it hands out no local id (an id is above 0).
    static constexpr int64_t kNoStore = 0;  // no store is open
    // A copy of a message already stored: the same UID, or the same given send time, sender
    // and conversation.
    static constexpr int64_t kAlreadyStored = -1;
    // The row could not be written or committed (a full disk, an I/O error): the message is
    // not in the store, and a copy of it later is stored as new.
    static constexpr int64_t kNotWritten = -2;
    // Stores a message: its local id, or one of the three answers above. The row is committed
    // when the id is returned.
    [[nodiscard]] int64_t InsertMessage(const NewMessage& message);
    bool LoadHistoryMessages(const std::string& targetId, int32_t type, const std::string& objectName,
                             int64_t oldestMessageId, int count, std::unique_ptr<MessageRecord[]>& records,
                             int& recordCount);
    bool GetMessage(int64_t messageId, MessageRecord& record);
    bool GetMessageByUId(const std::string& messageUId, MessageRecord& record);
    [[nodiscard]] int64_t GetMessageSendTime(int64_t messageId);
    [[nodiscard]] int64_t GetLatestSendTime(int32_t type, const std::string& targetId, bool receivedOnly);
    bool DeleteMessages(std::span<const int64_t> messageIds);
    // Committed when it returns true.
    bool UpdateSendResult(int64_t messageId, int64_t sendTime, const std::string& messageUId);
    // A send result: a send time above 0 marks the message sent with the server's UID,
    // otherwise failed (the UID is stored either way).
    struct SendResult {
        int64_t messageId = 0;
        int64_t sendTime = 0;
        std::string messageUId;
    };
    // Stores several results in one write: all of them are committed when it returns true.
    // While others write (a burst of sends), it gives them a moment to take it into their
    // next transaction rather than committing on its own (GroupCommit::RunSharing).
    bool UpdateSendResults(std::span<const SendResult> results);
    bool SetMessageExtra(int64_t messageId, const std::string& text);
    bool SetMessageReceivedStatus(int64_t messageId, int32_t status);
    bool SetMessageSentStatus(int64_t messageId, int32_t status);
    bool SetMessageContent(int64_t messageId, const std::string& content);
    bool SetMessagesReadByPeer(const std::string& targetId, int32_t type, int64_t time);
    bool ClearMessagesUnreadStatus(const std::string& targetId, int32_t type);
    bool ClearMessages(const std::string& targetId, int32_t type);
    [[nodiscard]] int GetTotalUnreadCount();
    [[nodiscard]] int CountMessages(const std::string& targetId, int32_t type, bool unreadOnly);
    [[nodiscard]] int GetUnreadCountByTypes(std::span<const int32_t> types);

    // Stored conversations.
    [[nodiscard]] bool ConversationExists(const std::string& targetId, int32_t type);
    bool CreateConversation(const std::string& targetId, int32_t type, int64_t lastTime,
                            const std::string& title);
    bool GetConversationList(std::span<const int32_t> types, std::unique_ptr<ConversationRecord[]>& records,
                             int& count, LatestContent content = LatestContent::kRead);
    bool GetConversation(const std::string& targetId, int32_t type, ConversationRecord& record,
                         LatestContent content = LatestContent::kRead);
    bool RemoveConversation(const std::string& targetId, int32_t type);
    bool ClearConversations(std::span<const int32_t> types);
    bool SetConversationToTop(const std::string& targetId, int32_t type, bool isTop);
    bool SetConversationTitle(const std::string& targetId, int32_t type, const std::string& title);
    bool GetDraft(const std::string& targetId, int32_t type, CDataBuffer& draft);
    bool SetDraft(const std::string& targetId, int32_t type, const std::string& text);
    bool UpdateConversationReadReceipt(const std::string& targetId, int32_t type, int64_t time,
                                       const std::string& text);
    bool GetNotificationStatus(const std::string& targetId, int32_t type, int32_t& status);
    bool SetNotificationStatus(const std::string& targetId, int32_t type, int32_t status);

    // Users, groups, discussions, public services, sync time.
    [[nodiscard]] bool UserExists(const std::string& userId, int32_t category);
    bool LoadUser(const std::string& userId, int32_t category, UserRecord& record);
    void SaveUserInfo(const std::string& userId, int32_t category, const UserRecord& record);
    [[nodiscard]] bool GroupExists(const std::string& groupId, int32_t category);
    bool SaveGroup(const std::string& groupId, int32_t category, const std::string& name,
                   bool updateIfPresent);
    bool JoinGroup(const GroupRecord& group);
    bool DeleteGroup(const std::string& groupId, int32_t category);
    void SyncGroups(std::span<const GroupRecord> groups);
    bool RenameGroup(const std::string& groupId, int32_t category, const std::string& name);
    void SaveDiscussion(const std::string& discussionId, const DiscussionRecord& discussion, int memberCount,
                        bool updateIfPresent);
    bool LoadDiscussion(const std::string& discussionId, DiscussionRecord& discussion);
    void SetDiscussionInviteStatus(const std::string& discussionId, int32_t status);
    void AddDiscussionMembers(const std::string& discussionId, std::span<const std::string> userIds);
    bool RemoveDiscussionMember(const std::string& discussionId, const std::string& userId);
    void GetPublicServiceDigest(std::string& digest, int64_t& newestTime);
    void DeletePublicServices();
    void SavePublicService(const std::string& serviceId, int32_t category, int64_t updateTime,
                           const std::string& portraitUrl, const std::string& name,
                           const std::string& settings);
    void PurgeUnfollowedPublicServices();
    void RemovePublicServiceData(const std::string& serviceId, int32_t category);
    bool GetPublicServiceList(std::unique_ptr<AccountRecord[]>& records, int& count);
    bool GetSyncTime(int64_t& time);
    bool SetSyncTime(int64_t time);

    // How many transactions of grouped writes (inserts and send results) were committed.
    [[nodiscard]] uint64_t GroupedCommits() const { return group_.Commits(); }

    // The conversation that every stored group message makes sure of; never listed.
    static constexpr const char* kGroupPlaceholderId = "2764D3FE-5E9F-43D1-A81E-8751EF3F352C";

  private:
    void CloseLocked();
    // InsertMessage's work, inside its group's transaction.
    int64_t InsertMessageLocked(const NewMessage& message);
    // One send result's statement, inside its group's transaction.
    bool UpdateSendResultLocked(const SendResult& result);
    void CreateSchema();
    int64_t Now() const;
    // A cached statement of this connection; the store lock must be held while it lives.
    SqlStatement Cached(std::string_view sql);
    bool ReadNotificationBlock(const std::string& targetId, int32_t type, int32_t& status);
    bool ReadLatestMessage(const std::string& targetId, int32_t type, ConversationRecord& record,
                           LatestContent content);
    std::string ReadMemberIds(const std::string& discussionId, bool& found);

    mutable std::recursive_mutex mutex_;
    sqlite3* db_ = nullptr;
    StatementCache cache_;
    std::string path_;
    std::string userId_;
    TimeSource timeSource_;
    // The send time the store last chose for a message made here, and its conversation.
    struct ChosenTime {
        std::string targetId;
        int32_t type = 0;
        std::string senderId;
        int64_t time = 0;
    };
    ChosenTime lastChosen_;
    // Runs the grouped writes on db_ under mutex_.
    GroupCommit group_{mutex_, db_, cache_};
    // Checkpoints db_'s log while db_ is open.
    std::unique_ptr<WalCheckpointer> checkpointer_;
};

}  // namespace Vexaro
