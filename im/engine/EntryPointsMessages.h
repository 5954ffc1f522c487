#pragma once

#include <cstdint>
#include <memory>

#include "im/engine/ConversationRecord.h"

// Entry points for messages and conversations.
//
// Server operations (SendMessage, GetRemoteHistoryMessages) do nothing without a listener;
// otherwise a refused call reaches the listener at once on the caller's thread with 33003
// "parameter invalid" (a required argument missing) or 33001 "client uninitialized", and
// every other outcome comes later on the connection thread.
//
// Store operations answer at once. Without a required argument or an open store they
// return their no-store value (false, 0 or -1 as noted) and leave every out-parameter as
// it was. Arrays handed out through out-parameters belong to the caller.
namespace Vexaro {

class CDataBuffer;
class HistoryMessageListener;
class PublishAckListener;

// --- Messages ---

// Required: target id, object name. Null content, push content or push data count as
// empty. localMessageId is the stored message's id (0 or less when it is not stored).
void SendMessage(const char* targetId, int32_t conversationType, int transferKind, const char* objectName,
                 const char* content, const char* pushContent, const char* pushData, int64_t localMessageId,
                 PublishAckListener* listener);
// Messages older than recordTime (ms), never stored. 1 when the query was started, else 0.
int GetRemoteHistoryMessages(const char* targetId, int32_t conversationType, int64_t recordTime, int count,
                             HistoryMessageListener* listener);
// Stores a message before it is sent (or a local one): sentStatus 10 becomes 20 while the
// client is not connected; the message never counts as unread. The new local id; -1 when
// not stored or on the no-store path (also without a client).
int64_t SaveMessage(const char* targetId, int32_t conversationType, const char* objectName,
                    const char* senderId, const char* content, const char* pushContent, const char* pushData,
                    bool received, int32_t readStatus, int32_t sentStatus);
// objectName "" (or null) for every kind; oldestMessageId -1 starts from the newest.
// Newest first; true when there is at least one record.
bool LoadHistoryMessages(const char* targetId, int32_t conversationType, const char* objectName,
                         int64_t oldestMessageId, int count, std::unique_ptr<MessageRecord[]>& records,
                         int& recordCount);
bool DeleteMessages(const int64_t* messageIds, int count);
bool GetMessage(int64_t messageId, MessageRecord& record);
bool GetMessageByUId(const char* messageUId, MessageRecord& record);
// 0 when missing.
int64_t GetMessageSendTime(int64_t messageId);
// The next four need a message id above 0; a null text is written as empty.
bool SetMessageExtra(int64_t messageId, const char* text);
bool SetMessageReceivedStatus(int64_t messageId, int32_t status);
bool SetMessageSentStatus(int64_t messageId, int32_t status);
bool SetMessageContent(int64_t messageId, const char* content);
// Sent messages up to time (ms) become read by the peer.
bool SetMessagesReadByPeer(const char* targetId, int32_t conversationType, int64_t time);

// --- Conversations ---

bool GetConversationList(const int32_t* conversationTypes, int count,
                         std::unique_ptr<ConversationRecord[]>& records, int& recordCount,
                         LatestContent content = LatestContent::kRead);
bool GetConversation(const char* targetId, int32_t conversationType, ConversationRecord& record,
                     LatestContent content = LatestContent::kRead);
// Whether the conversation has its entry, read without any of its messages.
bool ConversationExists(const char* targetId, int32_t conversationType);
bool RemoveConversation(const char* targetId, int32_t conversationType);
bool ClearConversations(const int32_t* conversationTypes, int count);
bool ClearMessages(const char* targetId, int32_t conversationType);
bool ClearMessagesUnreadStatus(const char* targetId, int32_t conversationType);
bool SetConversationToTop(const char* targetId, int32_t conversationType, bool isTop);
// The three counts give -1 on the no-store path.
int GetTotalUnreadCount();
int GetUnreadCount(const char* targetId, int32_t conversationType);
int GetMessageCount(const char* targetId, int32_t conversationType);
// 0 on the no-store path.
int GetUnreadCountByTypes(const int32_t* conversationTypes, int count);
bool GetTextMessageDraft(const char* targetId, int32_t conversationType, CDataBuffer& draft);
// A null text clears the draft.
bool SaveTextMessageDraft(const char* targetId, int32_t conversationType, const char* text);
// Only while the client is connected.
bool UpdateConversationReadReceipt(const char* targetId, int32_t conversationType, int64_t time,
                                   const char* text);
// LoadConversationNotificationStatus is declared with the notification settings
// (EntryPointsAccounts.h).

}  // namespace Vexaro
