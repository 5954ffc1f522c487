#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "im/client/VXConversation.h"
#include "im/client/VXMessage.h"
#include "im/client/VXMessagingTypes.h"

// Posted by clearMessages on the caller's thread when it deleted messages; no object.
inline constexpr const char* kVXClearConversationMessagesNotification = "KNotificationclearTheConversationMessages";

// The messaging client library's facade: the one object through which the app and the
// messaging kit reach the client's services (connection, store, push registration, usage
// statistics). Thread-safe.
class VXIMClient {
  public:
    static VXIMClient& sharedVXIMClient();

    // The push device token as lower-case hexadecimal without blanks or angle brackets,
    // kept for the client's push registration. A token written the system's printed way
    // ("<1a2b 3c4d>") is brought into that form.
    void setDeviceToken(const std::string& token);
    [[nodiscard]] std::optional<std::string> deviceToken() const;

    // Hands a local notification's payload to the usage statistics.
    void recordLocalNotificationEvent(const nlohmann::json& userInfo);

    // --- Store
    // Synchronous reads and changes of the user's message store, safe from any thread. A
    // conversation is named by its type and target id; an empty target id is refused (null,
    // false or 0). Lists of conversation types hold at most kMaxConversationTypes entries; an
    // empty or longer list is refused before the store is asked.
    static constexpr size_t kMaxConversationTypes = 300;
    using VXConversationList = std::vector<std::shared_ptr<VXConversation>>;
    using VXMessageList = std::vector<std::shared_ptr<VXMessage>>;

    // Top conversations first, then the newest; empty when none is stored.
    [[nodiscard]] std::optional<VXConversationList> getConversationList(
        const std::vector<int>& conversationTypes) const;
    [[nodiscard]] std::shared_ptr<VXConversation> getConversation(VXConversationType conversationType,
                                                                  const std::string& targetId) const;
    // Removes the conversation's entry; its messages stay.
    bool removeConversation(VXConversationType conversationType, const std::string& targetId);
    bool setConversationToTop(VXConversationType conversationType, const std::string& targetId, bool isTop);
    // Unread messages of every conversation but customer service. Counts are 0 without a store.
    [[nodiscard]] int getTotalUnreadCount() const;
    [[nodiscard]] int getUnreadCount(VXConversationType conversationType, const std::string& targetId) const;
    // Total unread messages of the stored conversations of the given conversation types
    // (1 private, 3 group, ...).
    [[nodiscard]] int getUnreadCount(const std::vector<int>& conversationTypes) const;
    [[nodiscard]] int getMessageCount(VXConversationType conversationType, const std::string& targetId) const;
    // The newest count messages, newest first; null unless count is positive.
    [[nodiscard]] std::optional<VXMessageList> getLatestMessages(VXConversationType conversationType,
                                                                 const std::string& targetId, int count) const;
    // Up to count messages older than oldestMessageId (-1: from the newest), newest first,
    // of one kind (an empty object name: every kind). Null unless oldestMessageId >= -1 and
    // count > 0. Messages without a body are left out.
    [[nodiscard]] std::optional<VXMessageList> getHistoryMessages(VXConversationType conversationType,
                                                                  const std::string& targetId,
                                                                  int64_t oldestMessageId, int count) const;
    [[nodiscard]] std::optional<VXMessageList> getHistoryMessages(VXConversationType conversationType,
                                                                  const std::string& targetId,
                                                                  const std::string& objectName,
                                                                  int64_t oldestMessageId, int count) const;
    [[nodiscard]] std::shared_ptr<VXMessage> getMessage(int64_t messageId) const;
    [[nodiscard]] std::shared_ptr<VXMessage> getMessageByUId(const std::string& messageUId) const;
    // The stored send time in ms; 0 when the message is not stored.
    [[nodiscard]] int64_t getMessageSendTime(int64_t messageId) const;
    // Stores a message without sending it: the sender is the own user when none is given; it is
    // an own message (stored with sendStatus as its sent status) when sendStatus is 10 or more
    // or the sender is the own user, else a received one (sendStatus is its read status). Null
    // for a status content; a content that is not stored comes back with local id 0.
    std::shared_ptr<VXMessage> insertMessage(VXConversationType conversationType, const std::string& targetId,
                                             const std::optional<std::string>& senderUserId,
                                             unsigned sendStatus, const std::shared_ptr<VXMessageContent>& content);
    bool deleteMessages(const std::vector<int64_t>& messageIds);
    // Deletes the conversation's messages. When there were any, posts
    // kVXClearConversationMessagesNotification with "conversationType" (int) and "targetId".
    bool clearMessages(VXConversationType conversationType, const std::string& targetId);
    bool clearMessagesUnreadStatus(VXConversationType conversationType, const std::string& targetId);
    // Deletes every conversation and message of the types.
    bool clearConversations(const std::vector<int>& conversationTypes);
    // The next three need a local id above 0; the extra must not be empty.
    bool setMessageExtra(int64_t messageId, const std::string& value);
    bool setMessageReceivedStatus(int64_t messageId, unsigned receivedStatus);
    bool setMessageSentStatus(int64_t messageId, unsigned sentStatus);
    // Null when there is no draft.
    [[nodiscard]] std::optional<std::string> getTextMessageDraft(VXConversationType conversationType,
                                                                 const std::string& targetId) const;
    // A null draft is saved as the empty text, which clears it.
    bool saveTextMessageDraft(VXConversationType conversationType, const std::string& targetId,
                              const std::optional<std::string>& content);
    bool clearTextMessageDraft(VXConversationType conversationType, const std::string& targetId);
    // Read receipts are sent only in private conversations and only when the configuration
    // switches them on.
    [[nodiscard]] bool getConversationMessageReceiptStatus(VXConversationType conversationType) const;

    VXIMClient(const VXIMClient&) = delete;
    VXIMClient& operator=(const VXIMClient&) = delete;

  private:
    VXIMClient();
    ~VXIMClient();
    void reset();
    struct State;
    std::unique_ptr<State> state_;
};
