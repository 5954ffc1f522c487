#include "im/client/VXEngineRecords.h"

#include <nlohmann/json.hpp>

#include "im/client/VXIMClient.h"
#include "im/client/VXMessageMapper.h"
#include "im/client/VXMessagingTypes.h"

std::shared_ptr<VXMessage> VXMessageFieldsFromRecord(const Vexaro::MessageRecord& record) {
    auto message = std::make_shared<VXMessage>();
    message->conversationType = static_cast<unsigned>(record.conversationType);
    message->targetId = VXIMClient::convertDataBuffer(record.targetId);
    message->messageId = record.messageId;
    message->messageDirection = VXMessageDirectionFromFlag(record.direction);
    message->senderUserId = VXIMClient::convertDataBuffer(record.senderId);
    message->receivedStatus = static_cast<unsigned>(record.readStatus);
    message->sentStatus = static_cast<unsigned>(record.sentStatus);
    message->receivedTime = record.receivedTime;
    message->sentTime = record.sentTime;
    message->objectName = VXIMClient::convertDataBuffer(record.objectName);
    message->extra = VXIMClient::convertDataBuffer(record.extra);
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
    message->content = storedContent(message->objectName, VXIMClient::convertDataBuffer(record.content));
    message->messageUId = VXIMClient::convertDataBuffer(record.messageUId);
    return message;
}

std::shared_ptr<VXConversation> VXConversationFromRecord(const Vexaro::ConversationRecord& record) {
    auto conversation = std::make_shared<VXConversation>();
    conversation->targetId = VXIMClient::convertDataBuffer(record.targetId);
    conversation->conversationTitle = VXIMClient::convertDataBuffer(record.title);
    conversation->conversationType = static_cast<unsigned>(record.conversationType);
    conversation->isTop = record.isTop != 0;
    conversation->unreadMessageCount = record.unreadCount;
    conversation->draft = VXIMClient::convertDataBuffer(record.draft);

    const Vexaro::MessageRecord& last = record.latestMessage;
    conversation->senderUserId = VXIMClient::convertDataBuffer(last.senderId);
    conversation->receivedStatus = static_cast<unsigned>(last.readStatus);
    conversation->sentStatus = static_cast<unsigned>(last.sentStatus);
    conversation->lastestMessageId = last.messageId;
    conversation->receivedTime = last.receivedTime;
    conversation->sentTime = last.sentTime;
    conversation->objectName = VXIMClient::convertDataBuffer(last.objectName);
    conversation->lastestMessageUId = VXIMClient::convertDataBuffer(last.messageUId);
    if (auto body = VXIMClient::convertDataBuffer(last.content)) {
        // A body that is not JSON leaves the dictionary empty; the content still gets it raw.
        auto parsed = nlohmann::json::parse(*body, nullptr, false);
        if (!parsed.is_discarded()) conversation->jsonDict = std::make_shared<nlohmann::json>(std::move(parsed));
        conversation->lastestMessage = storedContent(conversation->objectName, body);
    }
    return conversation;
}
