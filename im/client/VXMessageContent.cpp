/*
 * Gives content classes a shared way to read and write their JSON bodies. decodeBody parses the
 * text, lets the class's callback take its own fields, then reads the sender block; encodeUserInfo
 * and jsonData do the reverse, the first adding the sender and the second producing the text.
 * Input that gives no JSON object is kept as raw text.
 */
#include "im/client/VXMessageContent.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"
#include "platform/base/Json.h"

std::optional<std::string> VXMessageContent::encode() const {
    return std::nullopt;
}

void VXMessageContent::decodeWithData(const std::optional<std::string>& data) {
    rawJSONData = data;
}

void VXMessageContent::decodeUserInfo(const nlohmann::json* value) {
    auto block = value ? VXDictionary::initWithDictionary(*value) : std::nullopt;
    if (!block) return;
    auto portrait = block->stringObjectForKey("portrait");
    // encodeUserInfo writes the portrait under "icon", so a block written here is read back
    // through this fallback.
    if (!portrait) portrait = block->stringObjectForKey("icon");
    senderUserInfo = std::make_shared<VXUserInfo>(block->stringObjectForKey("id"),
                                                  block->stringObjectForKey("name"), std::move(portrait));
}

bool VXMessageContent::decodeBody(const std::optional<std::string>& data,
                                  const std::function<void(const VXDictionary&)>& readFields) {
    if (!data) return false;
    std::optional<nlohmann::json> parsed = base::parseJson(*data);
    auto body = parsed ? VXDictionary::initWithDictionary(*parsed) : std::nullopt;
    // Covers both text that does not parse and valid JSON of another kind, such as [1].
    if (!body) {
        rawJSONData = data;
        return false;
    }
    readFields(*body);
    decodeUserInfo(body->objectForKey("user"));
    return true;
}

void VXMessageContent::encodeUserInfo(nlohmann::json& body) const {
    if (!senderUserInfo) return;
    nlohmann::json user = nlohmann::json::object();
    if (senderUserInfo->storedName()) user["name"] = *senderUserInfo->storedName();
    if (senderUserInfo->portraitUri()) user["icon"] = *senderUserInfo->portraitUri();
    if (senderUserInfo->userId()) user["id"] = *senderUserInfo->userId();
    // A sender with no fields set still writes an empty "user" object.
    body["user"] = std::move(user);
}

std::string VXMessageContent::jsonData(const nlohmann::json& body) {
    return base::toJsonText(body);
}
