/*
 * Converts a chat text to and from two forms, the JSON body and the keyed archive. Both carry
 * content and extra, but a missing content becomes an empty text in JSON, while the archive is
 * handed the optional as it is.
 */
#include "im/client/VXTextMessage.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"

namespace {
// Registering is a side effect of initialising this constant, so no other code has to call it; the
// value itself is not read.
[[maybe_unused]] const bool kTextMessageArchivable =
    base::archive::registerClass<VXTextMessage>(VXTextMessage::className());
}  // namespace

std::shared_ptr<VXTextMessage> VXTextMessage::messageWithContent(std::optional<std::string> content) {
    auto message = std::make_shared<VXTextMessage>();
    message->content = std::move(content);
    return message;
}

std::optional<std::string> VXTextMessage::encode() const {
    nlohmann::json body = nlohmann::json::object();
    body["content"] = content.value_or("");
    if (extra) body["extra"] = *extra;
    encodeUserInfo(body);
    return jsonData(body);
}

void VXTextMessage::decodeWithData(const std::optional<std::string>& data) {
    // A text keeps no raw body: one that cannot be read leaves the content as it was.
    auto keptRawData = rawJSONData;
    bool read = decodeBody(data, [this](const VXDictionary& body) {
        content = body.stringObjectForKey("content");
        extra = body.stringObjectForKey("extra");
    });
    if (!read) rawJSONData = std::move(keptRawData);
}

void VXTextMessage::encodeWithCoder(base::archive::KeyedArchiver& coder) const {
    // The keys have to match those in initWithCoder, and archives already written depend on them.
    coder.encodeString(content, "content");
    coder.encodeString(extra, "extra");
}

void VXTextMessage::initWithCoder(base::archive::KeyedUnarchiver& coder) {
    content = coder.decodeString("content");
    extra = coder.decodeString("extra");
}
