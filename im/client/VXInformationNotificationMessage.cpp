/*
 * Carries a tip text and an optional extra string to and from a JSON body, with the base class
 * handling the sender's details and the parsing.
 */
#include "im/client/VXInformationNotificationMessage.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"

std::shared_ptr<VXInformationNotificationMessage> VXInformationNotificationMessage::notificationWithMessage(
    std::optional<std::string> message, std::optional<std::string> extra) {
    auto notification = std::make_shared<VXInformationNotificationMessage>();
    notification->message = std::move(message);
    notification->extra = std::move(extra);
    return notification;
}

std::optional<std::string> VXInformationNotificationMessage::encode() const {
    nlohmann::json body = nlohmann::json::object();
    // An unset field leaves its key out, while an empty string is still written as "".
    if (message) body["message"] = *message;
    if (extra) body["extra"] = *extra;
    encodeUserInfo(body);
    return jsonData(body);
}

void VXInformationNotificationMessage::decodeWithData(const std::optional<std::string>& data) {
    // Both fields are assigned on each successful read, so values from an earlier body do not
    // linger.
    decodeBody(data, [this](const VXDictionary& body) {
        message = body.stringObjectForKey("message");
        extra = body.stringObjectForKey("extra");
    });
}
