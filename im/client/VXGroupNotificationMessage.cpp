/*
 * Makes group notices and turns them to and from a JSON body. Each field is optional on its own,
 * and absence is kept through the factory and encode() instead of being turned into an empty text.
 */
#include "im/client/VXGroupNotificationMessage.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"

std::shared_ptr<VXGroupNotificationMessage> VXGroupNotificationMessage::notificationWithOperation(
    std::optional<std::string> operation, std::optional<std::string> operatorUserId,
    std::optional<std::string> data, std::optional<std::string> message, std::optional<std::string> extra) {
    auto notification = std::make_shared<VXGroupNotificationMessage>();
    notification->operation = std::move(operation);
    notification->operatorUserId = std::move(operatorUserId);
    notification->data = std::move(data);
    notification->message = std::move(message);
    notification->extra = std::move(extra);
    return notification;
}

std::optional<std::string> VXGroupNotificationMessage::encode() const {
    nlohmann::json body = nlohmann::json::object();
    // An absent field leaves out its own pair and does not stop the later ones: with only
    // operation and extra set, both are written. Discussion notices behave differently.
    if (operation) body["operation"] = *operation;
    if (operatorUserId) body["operatorUserId"] = *operatorUserId;
    if (data) body["data"] = *data;
    if (message) body["message"] = *message;
    if (extra) body["extra"] = *extra;
    encodeUserInfo(body);
    return jsonData(body);
}

void VXGroupNotificationMessage::decodeWithData(const std::optional<std::string>& body) {
    // The parameter is called body, unlike in the header, which leaves the name data to the field
    // assigned inside the lambda.
    decodeBody(body, [this](const VXDictionary& fields) {
        operation = fields.stringObjectForKey("operation");
        operatorUserId = fields.stringObjectForKey("operatorUserId");
        data = fields.stringObjectForKey("data");
        message = fields.stringObjectForKey("message");
        extra = fields.stringObjectForKey("extra");
    });
}
