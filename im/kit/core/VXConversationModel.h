#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class VXConversation;
class VXMessageContent;

// The kind of a conversation list row.
enum VXConversationModelType : unsigned {
    // One conversation, drawn by the list's conversation cell.
    VXConversationModelTypeNormal = 1,
    // All conversations of a folded type, carrying the data of that type's first one.
    VXConversationModelTypeCollection = 2,
    // Cell, height and deletion come from a list subclass (a system conversation whose last
    // message is a contact notification).
    VXConversationModelTypeCustom = 3,
    // A public-service conversation.
    VXConversationModelTypePublicService = 4,
};

// One row of the conversation list: a snapshot of a stored conversation, the row's kind and a
// free slot for the app. The cell writes the title it shows back into conversationTitle.
class VXConversationModel {
  public:
    // The row for a stored conversation: everything but receivedStatus and jsonDict copied.
    static std::shared_ptr<VXConversationModel> init(unsigned conversationModelType,
                                                     const VXConversation& conversation,
                                                     std::shared_ptr<void> extend);
    // The same, taking the conversation's texts and last content instead of copying them.
    static std::shared_ptr<VXConversationModel> init(unsigned conversationModelType, VXConversation&& conversation,
                                                     std::shared_ptr<void> extend);
    // A row a list subclass fills itself: only the kind and the extend slot.
    static std::shared_ptr<VXConversationModel> init(unsigned conversationModelType, std::shared_ptr<void> extend);

    // The row kind the list gives a stored conversation: public service for types 7 and 8,
    // custom for a system conversation whose last content is exactly a contact
    // notification, normal otherwise.
    static unsigned modelTypeForConversation(const VXConversation& conversation);

    // Folds the rows of each type of collectionTypes (in that order) into one collection row:
    // the type's first row in display order stays where it stood, with its target id, last
    // message, time and draft, the sum of the type's unread counts and the pin of any of them.
    static void foldCollectionRows(std::vector<std::shared_ptr<VXConversationModel>>& rows,
                                   const std::vector<unsigned>& collectionTypes);

    unsigned conversationModelType = 0;
    std::shared_ptr<void> extend;
    unsigned conversationType = 0;
    std::optional<std::string> targetId;
    std::optional<std::string> conversationTitle;
    long unreadMessageCount = 0;
    bool isTop = false;
    unsigned receivedStatus = 0;  // never taken from the conversation
    unsigned sentStatus = 0;
    int64_t receivedTime = 0;
    int64_t sentTime = 0;
    std::optional<std::string> draft;
    std::optional<std::string> objectName;
    std::optional<std::string> senderUserId;
    std::optional<std::string> senderUserName;
    int64_t lastestMessageId = 0;
    std::shared_ptr<VXMessageContent> lastestMessage;
    std::shared_ptr<nlohmann::json> jsonDict;  // never filled by the kit
};
