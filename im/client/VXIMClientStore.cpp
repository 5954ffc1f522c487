// The facade's store operations: synchronous reads and changes of the engine's message store,
// on the caller's thread.

#include <algorithm>
#include <cstdio>

#include "im/client/VXEngineRecords.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXIMClientState.h"
#include "im/client/VXLocalConfiguration.h"
#include "im/client/VXMessageAdapters.h"
#include "im/client/VXWatchKitStatusDelegate.h"
#include "im/engine/CDataBuffer.h"
#include "im/engine/ConversationRecord.h"
#include "im/engine/EntryPointsMessages.h"
#include "im/engine/MessageRecord.h"
#include "platform/base/NotificationCenter.h"

namespace {

// The types as the engine takes them; nullopt for an empty or too long list.
std::optional<std::vector<int32_t>> engineTypes(const std::vector<int>& conversationTypes) {
    // An empty list is refused too, so a caller cannot ask for all types by naming none.
    if (conversationTypes.empty() || conversationTypes.size() > VXIMClient::kMaxConversationTypes) {
        return std::nullopt;
    }
    return std::vector<int32_t>(conversationTypes.begin(), conversationTypes.end());
}

// The engine takes conversation types as plain 32-bit numbers; the calls for a single conversation
// convert here.
int32_t engineType(VXConversationType conversationType) {
    return static_cast<int32_t>(conversationType);
}

// Counts of the engine are -1 without an open store: nothing is stored then.
int storedCount(int count) {
    // -1 becomes 0 and 5 stays 5, so callers of the facade can show or add up counts without a
    // check.
    return count < 0 ? 0 : count;
}


// The stored conversations of the types, as getConversationList gives them.
std::optional<VXIMClient::VXConversationList> storedConversations(const std::vector<int>& conversationTypes,
                                                                  bool withJsonDict) {
    auto types = engineTypes(conversationTypes);
    // Nullopt means the type list was unusable. A read that fails or finds nothing gives an empty
    // list instead, so the two cases stay apart for the caller.
    if (!types) return std::nullopt;
    // The engine allocates the array and sets the count; the unique_ptr frees it after the records
    // have been converted.
    std::unique_ptr<Vexaro::ConversationRecord[]> records;
    int count = 0;
    VXIMClient::VXConversationList conversations;
    if (Vexaro::GetConversationList(types->data(), static_cast<int>(types->size()), records, count)) {
        conversations.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) conversations.push_back(VXConversationWithRecord(records[i], withJsonDict));
    }
    return conversations;
}

}  // namespace

std::optional<VXIMClient::VXConversationList> VXIMClient::getConversationList(
    const std::vector<int>& conversationTypes) const {
    // Same read as getConversationListWithoutJsonDict; only the flag handed to the record
    // conversion differs.
    return storedConversations(conversationTypes, true);
}

std::optional<VXIMClient::VXConversationList> VXIMClient::getConversationListWithoutJsonDict(
    const std::vector<int>& conversationTypes) const {
    return storedConversations(conversationTypes, false);
}

std::shared_ptr<VXConversation> VXIMClient::getConversation(VXConversationType conversationType,
                                                            const std::string& targetId) const {
    if (targetId.empty()) return nullptr;
    Vexaro::ConversationRecord record;
    // Nullptr covers an empty target as well as a conversation the store does not have.
    if (!Vexaro::GetConversation(targetId.c_str(), engineType(conversationType), record)) return nullptr;
    return VXConversationWithRecord(record);
}

// Gives the conversation a just received message belongs to, avoiding a second decoding of its
// content where it can. If message 7 is also the latest one stored, its content object is reused;
// if the latest is 9, the conversation is read again with content.
std::shared_ptr<VXConversation> VXIMClient::getConversationOfReceivedMessage(const VXMessage& message) const {
    const std::string targetId = message.targetId.value_or("");
    if (targetId.empty()) return nullptr;
    const int32_t type = static_cast<int32_t>(message.conversationType);
    Vexaro::ConversationRecord record;
    // This first read leaves out the latest message's content, which the usual case does not need.
    // A conversation that is not found ends the search here.
    if (!Vexaro::GetConversation(targetId.c_str(), type, record, Vexaro::LatestContent::kLeftOut))
        return nullptr;
    // The same stored message under the same object name: its content is what the store's would
    // decode to (a message received without an object name carries a plain content the store's
    // row would not).
    if (message.messageId > 0 && record.latestMessage.messageId == message.messageId &&
        message.objectName == VXIMClient::convertDataBuffer(record.latestMessage.objectName)) {
        // Converted without the JSON dictionary, as on the fallback path below, so both ways give
        // the same kind of result.
        auto conversation = VXConversationWithRecord(record, false);
        // The content object is shared with the received message, not copied: a change to one
        // shows in the other.
        conversation->lastestMessage = message.content;
        return conversation;
    }
    // Another message is the last one (this one was older, or could not be stored): its content
    // is read with the conversation, as getConversation reads it.
    record = Vexaro::ConversationRecord();
    // Reads into a fresh record, so nothing of the first read is left over. It can still fail if
    // the conversation was removed in between.
    if (!Vexaro::GetConversation(targetId.c_str(), type, record)) return nullptr;
    return VXConversationWithRecord(record, false);
}

bool VXIMClient::conversationExists(VXConversationType conversationType, const std::string& targetId) const {
    // An empty target never reaches the engine; this check recurs in the calls for a single
    // conversation, each with its own neutral answer.
    if (targetId.empty()) return false;
    return Vexaro::ConversationExists(targetId.c_str(), engineType(conversationType));
}

bool VXIMClient::removeConversation(VXConversationType conversationType, const std::string& targetId) {
    if (targetId.empty()) return false;
    return Vexaro::RemoveConversation(targetId.c_str(), engineType(conversationType));
}

bool VXIMClient::setConversationToTop(VXConversationType conversationType, const std::string& targetId,
                                      bool isTop) {
    if (targetId.empty()) return false;
    // Takes the wanted state, not a toggle, so repeating a call with the same value asks for the
    // same result.
    return Vexaro::SetConversationToTop(targetId.c_str(), engineType(conversationType), isTop);
}

int VXIMClient::getTotalUnreadCount() const {
    return storedCount(Vexaro::GetTotalUnreadCount());
}

// Unread messages of a single conversation; an empty target answers 0, just like a store that is
// not open.
int VXIMClient::getUnreadCount(VXConversationType conversationType, const std::string& targetId) const {
    if (targetId.empty()) return 0;
    return storedCount(Vexaro::GetUnreadCount(targetId.c_str(), engineType(conversationType)));
}

int VXIMClient::getUnreadCount(const std::vector<int>& conversationTypes) const {
    auto types = engineTypes(conversationTypes);
    // An unusable type list counts as nothing unread; the int result leaves no way to tell the
    // caller the difference.
    if (!types) return 0;
    return storedCount(Vexaro::GetUnreadCountByTypes(types->data(), static_cast<int>(types->size())));
}

// Adds up the unread counts of the listed conversations, where the overload by types asks the
// engine for one total. The latest contents are left out of the read, since only the numbers are
// used.
int VXIMClient::getUnreadCountOfConversationList(const std::vector<int>& conversationTypes) const {
    auto types = engineTypes(conversationTypes);
    if (!types) return 0;
    std::unique_ptr<Vexaro::ConversationRecord[]> records;
    int count = 0;
    if (!Vexaro::GetConversationList(types->data(), static_cast<int>(types->size()), records, count,
                                     Vexaro::LatestContent::kLeftOut)) {
        return 0;
    }
    int sum = 0;
    // A negative count is taken as 0 so that it cannot lower the sum: 3, -1 and 2 give 5.
    for (int i = 0; i < count; ++i) sum += std::max(0, records[i].unreadCount);
    return sum;
}

int VXIMClient::getMessageCount(VXConversationType conversationType, const std::string& targetId) const {
    if (targetId.empty()) return 0;
    return storedCount(Vexaro::GetMessageCount(targetId.c_str(), engineType(conversationType)));
}

std::optional<VXIMClient::VXMessageList> VXIMClient::getLatestMessages(VXConversationType conversationType,
                                                                       const std::string& targetId,
                                                                       int count) const {
    // -1 takes the place of a message id when there is none to start from; it is the lowest value
    // the history read accepts.
    return getHistoryMessages(conversationType, targetId, -1, count);
}

std::optional<VXIMClient::VXMessageList> VXIMClient::getHistoryMessages(VXConversationType conversationType,
                                                                        const std::string& targetId,
                                                                        int64_t oldestMessageId,
                                                                        int count) const {
    // This overload has no object name to pass on, so it hands over an empty one.
    return getHistoryMessages(conversationType, targetId, "", oldestMessageId, count);
}

std::optional<VXIMClient::VXMessageList> VXIMClient::getHistoryMessages(VXConversationType conversationType,
                                                                        const std::string& targetId,
                                                                        const std::string& objectName,
                                                                        int64_t oldestMessageId,
                                                                        int count) const {
    // Arguments that make no sense give nullopt: an id of -2 or a count of 0 is refused, an id of
    // -1 is not. A load that fails gives an empty list, so nullopt always points at the arguments.
    if (targetId.empty() || oldestMessageId < -1 || count <= 0) return std::nullopt;
    std::unique_ptr<Vexaro::MessageRecord[]> records;
    int recordCount = 0;
    VXMessageList messages;
    if (Vexaro::LoadHistoryMessages(targetId.c_str(), engineType(conversationType), objectName.c_str(),
                                    oldestMessageId, count, records, recordCount)) {
        for (int i = 0; i < recordCount; ++i) {
            // A record without content cannot be turned into a message and is skipped. The list
            // may therefore be shorter than what was loaded: 20 records with 2 such rows give 18
            // messages, which does not mean the history has ended.
            if (records[i].content.Data() == nullptr) continue;
            messages.push_back(VXMessageWithRecord(records[i]));
        }
    }
    return messages;
}

std::shared_ptr<VXMessage> VXIMClient::getMessage(int64_t messageId) const {
    Vexaro::MessageRecord record;
    // The id goes to the engine unchecked; an id without a row gives nullptr.
    if (!Vexaro::GetMessage(messageId, record)) return nullptr;
    return VXMessageWithRecord(record);
}

std::shared_ptr<VXMessage> VXIMClient::getMessageByUId(const std::string& messageUId) const {
    // A message without such an id has an empty one, so an empty text cannot name a message.
    if (messageUId.empty()) return nullptr;
    Vexaro::MessageRecord record;
    if (!Vexaro::GetMessageByUId(messageUId.c_str(), record)) return nullptr;
    return VXMessageWithRecord(record);
}

int64_t VXIMClient::getMessageSendTime(int64_t messageId) const {
    return Vexaro::GetMessageSendTime(messageId);
}

// Puts a message into the store without sending it. The content's flag decides whether it is
// stored at all, and the sender and status decide whether it counts as sent or received. The
// message is returned even if it was not stored.
std::shared_ptr<VXMessage> VXIMClient::insertMessage(VXConversationType conversationType,
                                                     const std::string& targetId,
                                                     const std::optional<std::string>& senderUserId,
                                                     unsigned sendStatus,
                                                     const std::shared_ptr<VXMessageContent>& content) {
    if (targetId.empty() || !content) return nullptr;
    const VXMessageContentClass contentClass = content->contentClass();
    const VXMessagePersistent flag = contentClass.persistentFlag;
    // Status contents are not for the store, so nothing is built and the caller gets nullptr.
    if ((flag & VXMessagePersistentStatus) != 0) {
        std::fprintf(stderr, "错误，MessagePersistent_STATUS消息不能存储！！！\n");
        return nullptr;
    }
    const std::optional<std::string> ownId = state().currentUserId();
    // A given sender wins, even an empty one; only an absent sender is replaced by the signed-in
    // user.
    const std::optional<std::string> sender = senderUserId ? senderUserId : ownId;
    // Either sign is enough: a status from sending upwards, or the user's own id as sender. With
    // own id "u1", a message from "u2" with a lower status counts as received. The test for a
    // sender is needed because two absent ids would compare equal and make the message an own one
    // while nobody is signed in.
    const bool sent = sendStatus >= VXSentStatusSending || (sender && sender == ownId);

    auto message = VXMessage::initWithType(conversationType, targetId,
                                           sent ? VXMessageDirectionSend : VXMessageDirectionReceive, 0, content);
    message->senderUserId = sender;
    message->sentStatus = sendStatus;
    // A content that cannot be encoded is stored with an empty body.
    const std::string body = content->encode().value_or("");
    message->objectName = contentClass.objectName;

    // Without the persisted flag the message gets no row and keeps its initial id. For a stored
    // one, the status goes into one of two columns: an own message passes 0 and then its status, a
    // received one passes its status first and then the fixed sending value.
    if ((flag & VXMessagePersistentPersisted) != 0) {
        // An own message keeps the status it is given: a failed or sent one is not stored as
        // sending (the engine still turns a sending one into failed while offline).
        const int64_t id = Vexaro::SaveMessage(targetId.c_str(), engineType(conversationType),
                                               contentClass.objectName.c_str(), sender ? sender->c_str() : "",
                                               body.c_str(), "", "", !sent,
                                               sent ? 0 : static_cast<int32_t>(sendStatus),
                                               sent ? static_cast<int32_t>(sendStatus) : VXSentStatusSending);
        // Also taken over when the store refused the row, so callers tell a stored message by an
        // id above 0.
        message->messageId = id;
        // The stored time is the one every later read shows.
        if (const int64_t stored = id > 0 ? Vexaro::GetMessageSendTime(id) : 0; stored > 0)
            message->sentTime = stored;
    }
    return message;
}

bool VXIMClient::deleteMessages(const std::vector<int64_t>& messageIds) {
    // The short circuit keeps an empty list away from the engine and makes the answer false.
    const bool deleted =
        !messageIds.empty() && Vexaro::DeleteMessages(messageIds.data(), static_cast<int>(messageIds.size()));
    // The watch is told whatever the store answered; only the return value carries the outcome.
    if (auto watch = watchKitStatusDelegate()) watch->notifyWatchKitDeleteMessages(messageIds);
    return deleted;
}

bool VXIMClient::clearMessages(VXConversationType conversationType, const std::string& targetId) {
    if (targetId.empty()) return false;
    // The store's clear succeeds on an empty conversation too; only a clear that deleted
    // something is announced.
    const int before = Vexaro::GetMessageCount(targetId.c_str(), engineType(conversationType));
    const bool cleared = Vexaro::ClearMessages(targetId.c_str(), engineType(conversationType));
    if (cleared && before > 0) {
        base::NotificationCenter::defaultCenter().post(
            kVXClearConversationMessagesNotification, nullptr,
            {{"conversationType", static_cast<int>(conversationType)}, {"targetId", targetId}});
    }
    // Unlike the notification above, this goes out even when nothing was deleted.
    if (auto watch = watchKitStatusDelegate()) watch->notifyWatchKitClearMessages(conversationType, targetId);
    return cleared;
}

bool VXIMClient::clearMessagesUnreadStatus(VXConversationType conversationType, const std::string& targetId) {
    if (targetId.empty()) return false;
    // Kept in a variable because the watch is told before the store's answer is returned.
    const bool cleared = Vexaro::ClearMessagesUnreadStatus(targetId.c_str(), engineType(conversationType));
    if (auto watch = watchKitStatusDelegate()) watch->notifyWatchKitClearUnReadStatus(conversationType, targetId);
    return cleared;
}

bool VXIMClient::clearConversations(const std::vector<int>& conversationTypes) {
    auto types = engineTypes(conversationTypes);
    // An unusable type list stops here, so the watch is not told either.
    if (!types) return false;
    const bool cleared = Vexaro::ClearConversations(types->data(), static_cast<int>(types->size()));
    // The watch gets the caller's own list, not the converted one.
    if (auto watch = watchKitStatusDelegate()) watch->notifyWatchKitClearConversations(conversationTypes);
    return cleared;
}

bool VXIMClient::setMessageExtra(int64_t messageId, const std::string& value) {
    // Stored messages have ids above 0, so the -1 of a refused store is caught here. An empty
    // value is refused as well.
    if (messageId <= 0 || value.empty()) return false;
    return Vexaro::SetMessageExtra(messageId, value.c_str());
}

bool VXIMClient::setMessageReceivedStatus(int64_t messageId, unsigned receivedStatus) {
    // Lets a caller pass the id of a message that was never stored; the answer is then false
    // without a call to the engine.
    if (messageId <= 0) return false;
    return Vexaro::SetMessageReceivedStatus(messageId, static_cast<int32_t>(receivedStatus));
}

bool VXIMClient::setMessageSentStatus(int64_t messageId, unsigned sentStatus) {
    // Changes the row only: a message object the caller already holds keeps its old status.
    if (messageId <= 0) return false;
    return Vexaro::SetMessageSentStatus(messageId, static_cast<int32_t>(sentStatus));
}

std::optional<std::string> VXIMClient::getTextMessageDraft(VXConversationType conversationType,
                                                           const std::string& targetId) const {
    if (targetId.empty()) return std::nullopt;
    Vexaro::CDataBuffer draft;
    if (!Vexaro::GetTextMessageDraft(targetId.c_str(), engineType(conversationType), draft)) return std::nullopt;
    // A stored but empty draft counts as none, which is what makes clearing by saving an empty
    // text work.
    if (draft.Length() == 0) return std::nullopt;
    return draft.ToString();
}

bool VXIMClient::saveTextMessageDraft(VXConversationType conversationType, const std::string& targetId,
                                      const std::optional<std::string>& content) {
    if (targetId.empty()) return false;
    // An absent content saves an empty text, so it clears the draft just as clearTextMessageDraft
    // does.
    return Vexaro::SaveTextMessageDraft(targetId.c_str(), engineType(conversationType),
                                        content ? content->c_str() : "");
}

bool VXIMClient::clearTextMessageDraft(VXConversationType conversationType, const std::string& targetId) {
    // Clearing overwrites the draft with an empty text, which getTextMessageDraft then reports as
    // nullopt.
    return saveTextMessageDraft(conversationType, targetId, std::string());
}

bool VXIMClient::getConversationMessageReceiptStatus(VXConversationType conversationType) const {
    // Both conditions must hold: the setting alone does not turn receipts on for groups or other
    // types, matching sendReadReceiptMessage, which sends them for private conversations only.
    return conversationType == VXConversationTypePrivate &&
           VXLocalConfiguration::sharedInstance().isOpenMessageReceipt();
}

// Unlike the reads above, this returns nothing and answers through the callbacks, which are moved
// into the listener. The arguments are not checked here, so a refusal also arrives through the
// error callback, possibly before this call returns.
void VXIMClient::getRemoteHistoryMessages(VXConversationType conversationType, const std::string& targetId,
                                          int64_t recordTime, int count, HistorySuccess success,
                                          ErrorHandler error) {
    // The engine refuses what it cannot ask (33003, through the adapter at once).
    Vexaro::GetRemoteHistoryMessages(targetId.c_str(), engineType(conversationType), recordTime, count,
                                     new VXHistoryMessageListener(std::move(success), std::move(error)));
}
