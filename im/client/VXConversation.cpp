#include "im/client/VXConversation.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"
#include "im/client/VXMessageMapper.h"
#include "platform/base/Json.h"

std::shared_ptr<VXConversation> VXConversation::conversationWithProperties(const nlohmann::json& columns) {
    auto conversation = std::make_shared<VXConversation>();
    auto row = VXDictionary::initWithDictionary(columns);
    if (!row) return conversation;
    auto unsignedValue = [&](const char* key) {
        return static_cast<unsigned>(VXDictionary::clampToInt32(row->integerValueForKey(key)));
    };
    conversation->conversationType = unsignedValue("conversation_category");
    conversation->targetId = row->stringObjectForKey("target_id");
    conversation->conversationTitle = row->stringObjectForKey("conversation_title");
    conversation->unreadMessageCount = row->intValueForKey("unread_count");
    const nlohmann::json* top = row->objectForKey("is_top");
    conversation->isTop = top && base::jsonBool(*top).value_or(false);
    conversation->receivedStatus = unsignedValue("read_status");
    conversation->sentStatus = unsignedValue("send_status");
    conversation->receivedTime = row->integerValueForKey("receive_time");
    conversation->sentTime = row->integerValueForKey("send_time");
    conversation->draft = row->stringObjectForKey("draft_message");
    conversation->objectName = row->stringObjectForKey("object_name");
    conversation->senderUserId = row->stringObjectForKey("sender_user_id");
    conversation->lastestMessageId = row->integerValueForKey("last_message_id");
    conversation->jsonDict = std::make_shared<nlohmann::json>(columns);
    if (conversation->objectName) {
        conversation->lastestMessage = VXMessageMapper::sharedMapper().messageContentWithTypeIdentifier(
            *conversation->objectName, row->stringObjectForKey("content"));
    }
    return conversation;
}

std::string VXConversation::description() const {
    // The pairs are taken in order and stop at the first absent value.
    nlohmann::ordered_json pairs = nlohmann::ordered_json::object();
    auto done = [&] { return base::toJsonText(nlohmann::json(pairs)); };
    if (!conversationTitle) return base::toJsonText(nlohmann::json::object());
    pairs["conversationTitle"] = *conversationTitle;
    if (!targetId) return done();
    pairs["targetId"] = *targetId;
    pairs["unreadMessageCount"] = unreadMessageCount;
    pairs["receivedTime"] = receivedTime;
    pairs["sentTime"] = sentTime;
    pairs["lastestMessageId"] = lastestMessageId;
    if (!objectName) return done();
    pairs["objectName"] = *objectName;
    if (!senderUserId) return done();
    pairs["senderUserId"] = *senderUserId;
    return done();
}
