/*
 * Makes, encodes and restores discussion notices in two separate forms. encode() and
 * decodeWithData() handle the JSON body, while encodeWithCoder() and initWithCoder() handle the
 * keyed archive. The two use different names for the acting member: "operator" in JSON,
 * "operatorId" in the archive.
 */
#include "im/client/VXDiscussionNotificationMessage.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"

namespace {
// Initialising this constant registers the class; the name has to stay the one archiveClassName()
// returns.
[[maybe_unused]] const bool kDiscussionNotificationMessageArchivable =
    base::archive::registerClass<VXDiscussionNotificationMessage>(
        VXDiscussionNotificationMessage::className());
}  // namespace

std::shared_ptr<VXDiscussionNotificationMessage> VXDiscussionNotificationMessage::notificationWithType(
    int64_t type, std::optional<std::string> operatorId, std::optional<std::string> extension) {
    auto notification = std::make_shared<VXDiscussionNotificationMessage>();
    notification->type = type;
    // With both texts always set, encode() writes all three pairs for a notice made here, an
    // absent extension as "".
    notification->operatorId = operatorId.value_or("");
    notification->extension = extension.value_or("");
    return notification;
}

std::optional<std::string> VXDiscussionNotificationMessage::encode() const {
    nlohmann::json body = nlohmann::json::object();
    body["type"] = type;
    // A fixed list of pairs: peers expect it to stop at the first absent value.
    if (operatorId) {
        body["operator"] = *operatorId;
        if (extension) body["extension"] = *extension;
    }
    encodeUserInfo(body);
    return jsonData(body);
}

void VXDiscussionNotificationMessage::decodeWithData(const std::optional<std::string>& data) {
    decodeBody(data, [this](const VXDictionary& body) {
        // A missing type becomes 0, which matches none of the event constants 1 to 5, so
        // applyDiscussionNotice() then only refreshes the discussion.
        type = body.int64ForKey("type").value_or(0);
        operatorId = body.stringObjectForKey("operator");
        extension = body.stringObjectForKey("extension");
    });
}

void VXDiscussionNotificationMessage::encodeWithCoder(base::archive::KeyedArchiver& coder) const {
    coder.encodeString(operatorId, "operatorId");
    coder.encodeString(extension, "extension");
    coder.encodeInteger(type, "type");
}

void VXDiscussionNotificationMessage::initWithCoder(base::archive::KeyedUnarchiver& coder) {
    operatorId = coder.decodeString("operatorId");
    extension = coder.decodeString("extension");
    type = coder.decodeInteger("type");
}
