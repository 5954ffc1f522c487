/*
 * Builds, encodes and decodes a named command; both directions go through VXNamedCommandBody, so
 * name and data keep one wire form.
 */
#include "im/client/VXCommandMessage.h"

#include <nlohmann/json.hpp>

#include "im/client/VXNamedCommandBody.h"

std::shared_ptr<VXCommandMessage> VXCommandMessage::messageWithName(std::optional<std::string> name,
                                                                    std::optional<std::string> data) {
    auto message = std::make_shared<VXCommandMessage>();
    message->name = std::move(name);
    message->data = std::move(data);
    return message;
}

std::optional<std::string> VXCommandMessage::encode() const {
    nlohmann::json body = nlohmann::json::object();
    VXNamedCommandBody::write(body, name, data);
    encodeUserInfo(body);
    return jsonData(body);
}

// The parameter is called body here because data is the member that the read fills.
void VXCommandMessage::decodeWithData(const std::optional<std::string>& body) {
    decodeBody(body, [this](const VXDictionary& fields) { VXNamedCommandBody::read(fields, name, data); });
}
