/*
 * Builds, writes and reads the body of a recall, whose single field is a sent time that stays out
 * of the body when it is 0.
 */
#include "im/client/VXRecallMessage.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"

std::shared_ptr<VXRecallMessage> VXRecallMessage::messageWithName(int64_t serverSentTime) {
    auto message = std::make_shared<VXRecallMessage>();
    message->serverSentTime = serverSentTime;
    return message;
}

std::optional<std::string> VXRecallMessage::encode() const {
    nlohmann::json body = nlohmann::json::object();
    if (serverSentTime != 0) body["serverSentTime"] = serverSentTime;
    return jsonData(body);
}

void VXRecallMessage::decodeWithData(const std::optional<std::string>& data) {
    // Held across decodeBody and put back after it, so whatever the body says about a sender
    // leaves this field unchanged.
    auto keptSender = senderUserInfo;
    decodeBody(data, [this](const VXDictionary& body) {
        serverSentTime = body.integerValueForKey("serverSentTime");
    });
    senderUserInfo = std::move(keptSender);
}
