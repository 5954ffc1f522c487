/*
 * Builds the command for a chosen menu item and writes it as JSON for sending; messageFromMenuItem
 * picks the command and its data by the item's type and leaves the filling to messageWithCommand.
 */
#include "im/client/VXPublicServiceCommandMessage.h"

#include <cstdio>
#include <nlohmann/json.hpp>

std::shared_ptr<VXPublicServiceCommandMessage> VXPublicServiceCommandMessage::messageFromMenuItem(
    const VXPublicServiceMenuItem& item) {
    switch (item.type) {
        case VXPublicServiceMenuItemClick:
            return messageWithCommand("CLICK", item.id);
        case VXPublicServiceMenuItemView:
            return messageWithCommand("VIEW", item.url);
        // Callers have to check for null: a group item, or any type without a case above, ends
        // here.
        default:
            std::fprintf(stderr, "fata error, this type messag should not send\n");
            return nullptr;
    }
}

std::shared_ptr<VXPublicServiceCommandMessage> VXPublicServiceCommandMessage::messageWithCommand(
    std::optional<std::string> command, std::optional<std::string> data) {
    auto message = std::make_shared<VXPublicServiceCommandMessage>();
    message->command = std::move(command);
    message->data = std::move(data);
    return message;
}

std::optional<std::string> VXPublicServiceCommandMessage::encode() const {
    nlohmann::json body = nlohmann::json::object();
    body["cmd"] = command.value_or("");
    if (data) body["data"] = *data;
    if (extra) body["extra"] = *extra;
    // Works on the same body, so it has to come before jsonData turns that body into text.
    encodeUserInfo(body);
    return jsonData(body);
}

void VXPublicServiceCommandMessage::decodeWithData(const std::optional<std::string>&) {}
