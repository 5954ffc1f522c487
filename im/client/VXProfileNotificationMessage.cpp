/*
 * Carries a profile change as a JSON body of three optional texts: the factory fills them, encode
 * writes those that are set, and decodeWithData reads them back.
 */
#include "im/client/VXProfileNotificationMessage.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"

std::shared_ptr<VXProfileNotificationMessage> VXProfileNotificationMessage::notificationWithOperation(
    std::optional<std::string> operation, std::optional<std::string> data, std::optional<std::string> extra) {
    auto notification = std::make_shared<VXProfileNotificationMessage>();
    notification->operation = std::move(operation);
    notification->data = std::move(data);
    notification->extra = std::move(extra);
    return notification;
}

std::optional<std::string> VXProfileNotificationMessage::encode() const {
    // A default json value is null; starting from an object gives {} when no field is set.
    nlohmann::json body = nlohmann::json::object();
    if (operation) body["operation"] = *operation;
    if (data) body["data"] = *data;
    if (extra) body["extra"] = *extra;
    return jsonData(body);
}

void VXProfileNotificationMessage::decodeWithData(const std::optional<std::string>& body) {
    // The handler assigns all three members, so once it runs none keeps a value from an earlier
    // body.
    decodeBody(body, [this](const VXDictionary& fields) {
        operation = fields.stringObjectForKey("operation");
        data = fields.stringObjectForKey("data");
        extra = fields.stringObjectForKey("extra");
    });
}
