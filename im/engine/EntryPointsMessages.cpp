/*
 * Passes message and conversation calls on: sending and remote history to the engine client,
 * nearly everything else to the local message store. Store calls go through WithStore, which
 * returns a fallback chosen by each function (false, -1 or 0) when an argument is missing or the
 * store is not open, so the caller gets an answer without a listener. SaveMessage and
 * UpdateConversationReadReceipt need both sides: they write to the store but also consult the
 * client. Optional texts pass through Text, which turns null into an empty string.
 */
#include "im/engine/EntryPointsMessages.h"

#include <span>
#include <string>

#include "im/engine/CDataBuffer.h"
#include "im/engine/ConversationRecord.h"
#include "im/engine/EntryPointChecks.h"
#include "im/engine/HistoryMessageListener.h"
#include "im/engine/MessageRecord.h"

namespace Vexaro {

using EntryPointChecks::Post;
using EntryPointChecks::WithStore;

namespace {

// The two sent states SaveMessage tells apart; other values pass through it unchanged.
constexpr int32_t kSending = 10;
constexpr int32_t kFailed = 20;

std::string Text(const char* text) {
    // Building a std::string straight from a null pointer is undefined, hence the test. Callers of
    // this helper cannot tell a null text from an empty one afterwards.
    return text == nullptr ? std::string() : std::string(text);
}

}  // namespace

// --- Messages ---

void SendMessage(const char* targetId, int32_t conversationType, int transferKind, const char* objectName,
                 const char* content, const char* pushContent, const char* pushData, int64_t localMessageId,
                 PublishAckListener* listener) {
    // Only the target and the object name are required. Content, push content and push data may be
    // null and then travel as empty texts.
    Post(listener, targetId != nullptr && objectName != nullptr, [&](CClient& client) {
        client.SendMessage(targetId, conversationType, transferKind, objectName, Text(content),
                           Text(pushContent), Text(pushData), localMessageId, listener);
    });
}

int GetRemoteHistoryMessages(const char* targetId, int32_t conversationType, int64_t recordTime, int count,
                             HistoryMessageListener* listener) {
    // Set only inside the operation, which Post runs before it returns. The result is therefore 0
    // for a null listener or a refused call, and 1 once the request was handed to the client; it
    // says nothing about the outcome of the request.
    int posted = 0;
    Post(listener, targetId != nullptr, [&](CClient& client) {
        client.GetRemoteHistoryMessages(targetId, conversationType, recordTime, count, listener);
        // Reached only after the client call has returned.
        posted = 1;
    });
    return posted;
}

int64_t SaveMessage(const char* targetId, int32_t conversationType, const char* objectName,
                    const char* senderId, const char* content, const char* pushContent, const char* pushData,
                    bool received, int32_t readStatus, int32_t sentStatus) {
    // Fetched here because the lambda needs the client for the connection state and the clock
    // offset. Its null test is part of present, so the lambda, which dereferences it, runs only
    // when there is one; without a client nothing is saved even if the store is open.
    CClient* client = CClient::Global();
    const bool present =
        targetId != nullptr && objectName != nullptr && senderId != nullptr && client != nullptr;
    // The type of the fallback fixes the result type of WithStore. A plain -1 would make it int
    // and cut down the 64-bit message id on return.
    return WithStore(present, int64_t{-1}, [&](MessageStore& store) {
        // A message cannot be on its way without a connection: status 10 is stored as 20 when the
        // client is not connected and stays 10 when it is. A status of 30 is stored as 30 either
        // way.
        const int32_t status = sentStatus == kSending && !client->IsConnected() ? kFailed : sentStatus;
        // Not counted, times from the store's rule, no UID yet.
        const int64_t id = store.InsertMessage({.targetId = targetId,
                                                .type = conversationType,
                                                .objectName = objectName,
                                                .senderId = senderId,
                                                .content = Text(content),
                                                .pushContent = Text(pushContent),
                                                .pushData = Text(pushData),
                                                .received = received,
                                                .notCounted = 1,
                                                .sentStatus = status,
                                                .clockOffset = client->GetClockOffset(),
                                                .readStatus = readStatus});
        // Callers know one answer, -1, for a message that is not stored, whatever the reason.
        return id == MessageStore::kNotWritten ? int64_t{-1} : id;
    });
}

bool LoadHistoryMessages(const char* targetId, int32_t conversationType, const char* objectName,
                         int64_t oldestMessageId, int count, std::unique_ptr<MessageRecord[]>& records,
                         int& recordCount) {
    return WithStore(targetId != nullptr, false, [&](MessageStore& store) {
        // A null object name reaches the store as an empty text rather than being refused.
        return store.LoadHistoryMessages(targetId, conversationType, Text(objectName), oldestMessageId, count,
                                         records, recordCount);
    });
}

bool DeleteMessages(const int64_t* messageIds, int count) {
    // The count is tested before the cast below: a count of -1 turned into size_t would become a
    // huge span length.
    return WithStore(messageIds != nullptr && count > 0, false, [&](MessageStore& store) {
        // The span only views the caller's array and copies nothing, so the array must stay valid
        // until the call returns.
        return store.DeleteMessages(std::span<const int64_t>(messageIds, static_cast<size_t>(count)));
    });
}

bool GetMessage(int64_t messageId, MessageRecord& record) {
    // The id is not tested here, unlike in the setters below, which refuse ids of 0 and less.
    return WithStore(true, false, [&](MessageStore& store) { return store.GetMessage(messageId, record); });
}

bool GetMessageByUId(const char* messageUId, MessageRecord& record) {
    return WithStore(messageUId != nullptr, false,
                     [&](MessageStore& store) { return store.GetMessageByUId(messageUId, record); });
}

int64_t GetMessageSendTime(int64_t messageId) {
    // Gives 0 when the store is not open. The fallback is typed so that the result stays 64 bits
    // wide.
    return WithStore(true, int64_t{0},
                     [&](MessageStore& store) { return store.GetMessageSendTime(messageId); });
}

bool SetMessageExtra(int64_t messageId, const char* text) {
    // Ids of 0 and below are refused without touching the store. A null text is passed as an empty
    // one, so it is not an error.
    return WithStore(messageId > 0, false,
                     [&](MessageStore& store) { return store.SetMessageExtra(messageId, Text(text)); });
}

bool SetMessageReceivedStatus(int64_t messageId, int32_t status) {
    return WithStore(messageId > 0, false,
                     [&](MessageStore& store) { return store.SetMessageReceivedStatus(messageId, status); });
}

bool SetMessageSentStatus(int64_t messageId, int32_t status) {
    return WithStore(messageId > 0, false,
                     [&](MessageStore& store) { return store.SetMessageSentStatus(messageId, status); });
}

bool SetMessageContent(int64_t messageId, const char* content) {
    // Null content is not refused: the store is given an empty text in its place.
    return WithStore(messageId > 0, false,
                     [&](MessageStore& store) { return store.SetMessageContent(messageId, Text(content)); });
}

bool SetMessagesReadByPeer(const char* targetId, int32_t conversationType, int64_t time) {
    return WithStore(targetId != nullptr, false, [&](MessageStore& store) {
        return store.SetMessagesReadByPeer(targetId, conversationType, time);
    });
}

// --- Conversations ---

bool GetConversationList(const int32_t* conversationTypes, int count,
                         std::unique_ptr<ConversationRecord[]>& records, int& recordCount,
                         LatestContent content) {
    // At least one type must be given. An empty list is refused with false, so it does not stand
    // for all conversations.
    return WithStore(conversationTypes != nullptr && count > 0, false, [&](MessageStore& store) {
        return store.GetConversationList(
            std::span<const int32_t>(conversationTypes, static_cast<size_t>(count)), records, recordCount,
            content);
    });
}

bool GetConversation(const char* targetId, int32_t conversationType, ConversationRecord& record,
                     LatestContent content) {
    return WithStore(targetId != nullptr, false, [&](MessageStore& store) {
        return store.GetConversation(targetId, conversationType, record, content);
    });
}

bool ConversationExists(const char* targetId, int32_t conversationType) {
    // False also covers a null target and a store that is not open, so it does not prove that the
    // conversation is absent.
    return WithStore(targetId != nullptr, false, [&](MessageStore& store) {
        return store.ConversationExists(targetId, conversationType);
    });
}

bool RemoveConversation(const char* targetId, int32_t conversationType) {
    return WithStore(targetId != nullptr, false, [&](MessageStore& store) {
        return store.RemoveConversation(targetId, conversationType);
    });
}

bool ClearConversations(const int32_t* conversationTypes, int count) {
    // The array is checked as well as the count: a null array must not be read.
    return WithStore(conversationTypes != nullptr && count > 0, false, [&](MessageStore& store) {
        // Only the types listed in the array are handed over; an empty list has already been
        // refused above.
        return store.ClearConversations(
            std::span<const int32_t>(conversationTypes, static_cast<size_t>(count)));
    });
}

bool ClearMessages(const char* targetId, int32_t conversationType) {
    return WithStore(targetId != nullptr, false,
                     [&](MessageStore& store) { return store.ClearMessages(targetId, conversationType); });
}

bool ClearMessagesUnreadStatus(const char* targetId, int32_t conversationType) {
    return WithStore(targetId != nullptr, false, [&](MessageStore& store) {
        return store.ClearMessagesUnreadStatus(targetId, conversationType);
    });
}

bool SetConversationToTop(const char* targetId, int32_t conversationType, bool isTop) {
    return WithStore(targetId != nullptr, false, [&](MessageStore& store) {
        return store.SetConversationToTop(targetId, conversationType, isTop);
    });
}

int GetTotalUnreadCount() {
    // The -1 keeps a store that is not open apart from a true count of 0.
    return WithStore(true, -1, [](MessageStore& store) { return store.GetTotalUnreadCount(); });
}

int GetUnreadCount(const char* targetId, int32_t conversationType) {
    return WithStore(targetId != nullptr, -1, [&](MessageStore& store) {
        // The same store call as in GetMessageCount; only the last argument differs, true here for
        // unread messages and false there for all of them.
        return store.CountMessages(targetId, conversationType, true);
    });
}

int GetMessageCount(const char* targetId, int32_t conversationType) {
    return WithStore(targetId != nullptr, -1, [&](MessageStore& store) {
        return store.CountMessages(targetId, conversationType, false);
    });
}

int GetUnreadCountByTypes(const int32_t* conversationTypes, int count) {
    // The fallback is 0 here, not the -1 of the counts above, so a missing array or a store that
    // is not open looks like no unread messages.
    return WithStore(conversationTypes != nullptr && count > 0, 0, [&](MessageStore& store) {
        return store.GetUnreadCountByTypes(
            std::span<const int32_t>(conversationTypes, static_cast<size_t>(count)));
    });
}

bool GetTextMessageDraft(const char* targetId, int32_t conversationType, CDataBuffer& draft) {
    return WithStore(targetId != nullptr, false,
                     [&](MessageStore& store) { return store.GetDraft(targetId, conversationType, draft); });
}

bool SaveTextMessageDraft(const char* targetId, int32_t conversationType, const char* text) {
    return WithStore(targetId != nullptr, false, [&](MessageStore& store) {
        // A null text is handed to the store as an empty draft, not refused.
        return store.SetDraft(targetId, conversationType, Text(text));
    });
}

bool UpdateConversationReadReceipt(const char* targetId, int32_t conversationType, int64_t time,
                                   const char* text) {
    CClient* client = CClient::Global();
    // The client test comes first, so IsConnected is not called through a null pointer. The state
    // is read once, before the store is reached.
    const bool connected = client != nullptr && client->IsConnected();
    // Although this writes only to the store, it is refused while there is no connection: the
    // function gives false and the stored receipt stays as it was.
    return WithStore(targetId != nullptr && connected, false, [&](MessageStore& store) {
        return store.UpdateConversationReadReceipt(targetId, conversationType, time, Text(text));
    });
}

}  // namespace Vexaro
