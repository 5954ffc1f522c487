/*
 * Builds a read receipt and turns it into a JSON body and back, with user info and parsing left to
 * helpers.
 */
#include "im/client/VXReadReceiptMessage.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"

std::shared_ptr<VXReadReceiptMessage> VXReadReceiptMessage::notificationWithLastMessageSendTime(
    int64_t time) {
    auto receipt = std::make_shared<VXReadReceiptMessage>();
    receipt->type = kReadUpToTime;
    receipt->lastMessageSendTime = time;
    return receipt;
}

std::optional<std::string> VXReadReceiptMessage::encode() const {
    nlohmann::json body = nlohmann::json::object();
    if (lastMessageSendTime != 0) body["lastMessageSendTime"] = lastMessageSendTime;
    if (type != 0) body["type"] = type;
    if (messageUId) body["messageUId"] = *messageUId;
    encodeUserInfo(body);
    return jsonData(body);
}

void VXReadReceiptMessage::decodeWithData(const std::optional<std::string>& data) {
    decodeBody(data, [this](const VXDictionary& body) {
        lastMessageSendTime = body.integerValueForKey("lastMessageSendTime");
        int64_t kind = body.integerValueForKey("type");
        // Clamped before narrowing, since a bare cast would wrap: -1 becomes 0 instead of
        // 4294967295, and 4294967296 becomes 4294967295 instead of 0.
        type = static_cast<uint32_t>(std::clamp<int64_t>(kind, 0, std::numeric_limits<uint32_t>::max()));
        messageUId = body.stringObjectForKey("messageUId");
    });
}
