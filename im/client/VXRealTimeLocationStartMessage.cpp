/*
 * Creates, encodes and decodes the content that announces the start of a live location sharing.
 * Its body is a JSON object holding extra, when set, and the sender.
 */
#include "im/client/VXRealTimeLocationStartMessage.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"

std::shared_ptr<VXRealTimeLocationStartMessage> VXRealTimeLocationStartMessage::messageWithExtra(
    std::optional<std::string> extra) {
    auto message = std::make_shared<VXRealTimeLocationStartMessage>();
    message->extra = std::move(extra);
    return message;
}

std::optional<std::string> VXRealTimeLocationStartMessage::encode() const {
    nlohmann::json body = nlohmann::json::object();
    if (extra) body["extra"] = *extra;
    encodeUserInfo(body);
    return jsonData(body);
}

void VXRealTimeLocationStartMessage::decodeWithData(const std::optional<std::string>& data) {
    // Saved before decodeBody runs, so that a failed read can put the earlier raw body back.
    auto keptRawData = rawJSONData;
    bool read = decodeBody(data, [this](const VXDictionary& body) {
        const nlohmann::json* value = body.objectForKey("extra");
        // A number or a missing key clears extra instead of leaving the previous text.
        extra = value && value->is_string() ? std::optional(value->get<std::string>()) : std::nullopt;
    });
    if (!read) rawJSONData = std::move(keptRawData);
}

std::optional<std::string> VXRealTimeLocationStartMessage::conversationDigest() const {
    return "开始位置共享";
}
