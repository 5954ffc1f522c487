#include "im/client/VXEngineRecords.h"

#include <nlohmann/json.hpp>

#include "im/client/VXMessageMapper.h"
#include "im/client/VXMessagingTypes.h"

std::optional<std::string> VXTextFromBuffer(const Vexaro::CDataBuffer& buffer) {
    if (buffer.Data() == nullptr) return std::nullopt;
    return buffer.ToString();
}

std::shared_ptr<VXMessage> VXMessageFieldsFromRecord(const Vexaro::MessageRecord& record) {
    auto message = std::make_shared<VXMessage>();
    message->conversationType = static_cast<unsigned>(record.conversationType);
    message->targetId = VXTextFromBuffer(record.targetId);
    message->messageId = record.messageId;
    message->messageDirection = VXMessageDirectionFromFlag(record.direction);
    message->senderUserId = VXTextFromBuffer(record.senderId);
    message->receivedStatus = static_cast<unsigned>(record.readStatus);
    message->sentStatus = static_cast<unsigned>(record.sentStatus);
    message->receivedTime = record.receivedTime;
    message->sentTime = record.sentTime;
    message->objectName = VXTextFromBuffer(record.objectName);
    message->extra = VXTextFromBuffer(record.extra);
    return message;
}

namespace {

// The content of a stored body; nullptr without a body or an object name, or for a name no
// class is registered under.
std::shared_ptr<VXMessageContent> storedContent(const std::optional<std::string>& objectName,
                                                const std::optional<std::string>& body) {
    if (!objectName || !body) return nullptr;
    return VXMessageMapper::sharedMapper().messageContentWithTypeIdentifier(*objectName, body);
}

}  // namespace

std::shared_ptr<VXMessage> VXStoredMessageFromRecord(const Vexaro::MessageRecord& record) {
    auto message = VXMessageFieldsFromRecord(record);
    message->content = storedContent(message->objectName, VXTextFromBuffer(record.content));
    message->messageUId = VXTextFromBuffer(record.messageUId);
    return message;
}

std::shared_ptr<VXConversation> VXConversationFromRecord(const Vexaro::ConversationRecord& record) {
    auto conversation = std::make_shared<VXConversation>();
    conversation->targetId = VXTextFromBuffer(record.targetId);
    conversation->conversationTitle = VXTextFromBuffer(record.title);
    conversation->conversationType = static_cast<unsigned>(record.conversationType);
    conversation->isTop = record.isTop != 0;
    conversation->unreadMessageCount = record.unreadCount;
    conversation->draft = VXTextFromBuffer(record.draft);

    const Vexaro::MessageRecord& last = record.latestMessage;
    conversation->senderUserId = VXTextFromBuffer(last.senderId);
    conversation->receivedStatus = static_cast<unsigned>(last.readStatus);
    conversation->sentStatus = static_cast<unsigned>(last.sentStatus);
    conversation->lastestMessageId = last.messageId;
    conversation->receivedTime = last.receivedTime;
    conversation->sentTime = last.sentTime;
    conversation->objectName = VXTextFromBuffer(last.objectName);
    conversation->lastestMessageUId = VXTextFromBuffer(last.messageUId);
    if (auto body = VXTextFromBuffer(last.content)) {
        // A body that is not JSON leaves the dictionary empty; the content still gets it raw.
        auto parsed = nlohmann::json::parse(*body, nullptr, false);
        if (!parsed.is_discarded()) conversation->jsonDict = std::make_shared<nlohmann::json>(std::move(parsed));
        conversation->lastestMessage = storedContent(conversation->objectName, body);
    }
    return conversation;
}
