/*
 * Writes and reads the JSON body of a typing status, leaving out either field when it is unset.
 */
#include "im/client/VXTypingStatusMessage.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"

std::optional<std::string> VXTypingStatusMessage::encode() const {
    nlohmann::json body = nlohmann::json::object();
    if (data) body["data"] = *data;
    if (typingContentType) body["typingContentType"] = *typingContentType;
    encodeUserInfo(body);
    return jsonData(body);
}

// The parameter is named body, not data as in the header, because that name would hide the field
// set in the lambda.
void VXTypingStatusMessage::decodeWithData(const std::optional<std::string>& body) {
    decodeBody(body, [this](const VXDictionary& fields) {
        data = fields.stringObjectForKey("data");
        typingContentType = fields.stringObjectForKey("typingContentType");
    });
}
