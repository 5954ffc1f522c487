/*
 * Turns the three voice call contents into JSON bodies and back. A content is filled either from a
 * properties dictionary or from body text, and for the call and finish contents both ways end in
 * one shared field reader, so they accept the same keys. The encoders build the body by hand, so a
 * key changed in a reader has to be changed in the matching encoder as well.
 */
#include "im/kit/services/VXVoIPMessages.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/Json.h"

namespace {

// Reads the body without the sender block: these contents carry none.
template <class Read>
void readBody(const std::optional<std::string>& data, Read read) {
    // Absent data, text that does not parse and a body that gives no dictionary all end without
    // calling read, so the content keeps whatever its fields held before.
    if (!data) return;
    auto parsed = base::parseJson(*data);
    auto body = parsed ? VXDictionary::initWithDictionary(*parsed) : std::nullopt;
    if (body) read(*body);
}

template <class Read>
void readProperties(const nlohmann::json& properties, Read read) {
    if (auto body = VXDictionary::initWithDictionary(properties)) read(*body);
}

// Assigns all eight fields, so decoding into a content already in use replaces its values instead
// of merging them. The ports go by longer names in the body than in the class.
void readCall(VXVoIPCallMessage& m, const VXDictionary& d) {
    m.sessionId = d.stringObjectForKey("sessionId");
    m.ip = d.stringObjectForKey("ip");
    m.port = d.intValueForKey("remoteTransferPort");
    m.controlPort = d.intValueForKey("remoteControlPort");
    m.toId = d.stringObjectForKey("toId");
    m.toUserName = d.stringObjectForKey("toUserName");
    m.fromId = d.stringObjectForKey("fromId");
    m.fromUserName = d.stringObjectForKey("fromUserName");
}

void readFinish(VXVoIPFinishMessage& m, const VXDictionary& d) {
    m.toId = d.stringObjectForKey("toId");
    // The cast makes the value unsigned: a negative number wraps, so -1 would become
    // 18446744073709551615.
    m.finishState = static_cast<uint64_t>(d.integerValueForKey("finish_state"));
}

}  // namespace

// The result is never null: properties that give no dictionary leave a content with its default
// fields, both ports 0 and no texts.
std::shared_ptr<VXVoIPCallMessage> VXVoIPCallMessage::messageWithProperties(const nlohmann::json& properties) {
    auto m = std::make_shared<VXVoIPCallMessage>();
    readProperties(properties, [&](const VXDictionary& d) { readCall(*m, d); });
    return m;
}

std::optional<std::string> VXVoIPCallMessage::encode() const {
    nlohmann::json body = nlohmann::json::object();
    // An absent text leaves its key out, while a text that is present but empty is still written.
    auto put = [&](const char* key, const std::optional<std::string>& value) {
        if (value) body[key] = *value;
    };
    put("sessionId", sessionId);
    put("ip", ip);
    // The ports have no absent state, so they are written even when they are 0.
    body["remoteTransferPort"] = port;
    body["remoteControlPort"] = controlPort;
    put("toId", toId);
    put("toUserName", toUserName);
    put("fromId", fromId);
    put("fromUserName", fromUserName);
    return jsonData(body);
}

void VXVoIPCallMessage::decodeWithData(const std::optional<std::string>& data) {
    readBody(data, [this](const VXDictionary& d) { readCall(*this, d); });
}

std::optional<std::string> VXVoIPCallMessage::conversationDigest() const {
    return VXKitLocalizedString("VoIP_Incoming_Notification");
}

std::shared_ptr<VXVoIPAcceptMessage> VXVoIPAcceptMessage::messageWithProperties(const nlohmann::json& properties) {
    auto m = std::make_shared<VXVoIPAcceptMessage>();
    readProperties(properties, [&](const VXDictionary& d) { m->toId = d.stringObjectForKey("toId"); });
    return m;
}

std::optional<std::string> VXVoIPAcceptMessage::encode() const {
    nlohmann::json body = nlohmann::json::object();
    if (toId) body["toId"] = *toId;
    return jsonData(body);
}

void VXVoIPAcceptMessage::decodeWithData(const std::optional<std::string>& data) {
    readBody(data, [this](const VXDictionary& d) { toId = d.stringObjectForKey("toId"); });
}

std::optional<std::string> VXVoIPAcceptMessage::conversationDigest() const {
    return VXKitLocalizedString("VoIP_Accepted_Notification");
}

std::shared_ptr<VXVoIPFinishMessage> VXVoIPFinishMessage::messageWithProperties(const nlohmann::json& properties) {
    auto m = std::make_shared<VXVoIPFinishMessage>();
    readProperties(properties, [&](const VXDictionary& d) { readFinish(*m, d); });
    return m;
}

std::optional<std::string> VXVoIPFinishMessage::encode() const {
    nlohmann::json body = nlohmann::json::object();
    // The state goes out only together with toId: a content with finishState 1 and no toId encodes
    // as an empty object, and the 1 does not reach the peer.
    if (toId) {
        body["toId"] = *toId;
        body["finish_state"] = finishState;
    }
    return jsonData(body);
}

void VXVoIPFinishMessage::decodeWithData(const std::optional<std::string>& data) {
    readBody(data, [this](const VXDictionary& d) { readFinish(*this, d); });
}
