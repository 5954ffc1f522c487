/*
 * Carries a contact request or its answer in two forms: a JSON body for the wire and a keyed
 * archive for local storage. The two share the same five key names but not the same content, since
 * the sender goes into the JSON only. Registration at load time lets the unarchiver find the class
 * by name.
 */
#include "im/client/VXContactNotificationMessage.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"

namespace {
// The flag exists only to run the registration during static initialisation. The name must equal
// archiveClassName(), which also returns className().
[[maybe_unused]] const bool kContactNotificationMessageArchivable =
    base::archive::registerClass<VXContactNotificationMessage>(VXContactNotificationMessage::className());
}  // namespace

std::shared_ptr<VXContactNotificationMessage> VXContactNotificationMessage::notificationWithOperation(
    std::optional<std::string> operation, std::optional<std::string> sourceUserId,
    std::optional<std::string> targetUserId, std::optional<std::string> message,
    std::optional<std::string> extra) {
    auto notification = std::make_shared<VXContactNotificationMessage>();
    notification->operation = std::move(operation);
    notification->sourceUserId = std::move(sourceUserId);
    notification->targetUserId = std::move(targetUserId);
    notification->message = std::move(message);
    notification->extra = std::move(extra);
    return notification;
}

std::optional<std::string> VXContactNotificationMessage::encode() const {
    nlohmann::json body = nlohmann::json::object();
    // An unset field leaves its key out, while an empty text is still written, so the receiver can
    // tell the two apart.
    if (operation) body["operation"] = *operation;
    if (sourceUserId) body["sourceUserId"] = *sourceUserId;
    if (targetUserId) body["targetUserId"] = *targetUserId;
    if (message) body["message"] = *message;
    if (extra) body["extra"] = *extra;
    encodeUserInfo(body);
    return jsonData(body);
}

void VXContactNotificationMessage::decodeWithData(const std::optional<std::string>& data) {
    decodeBody(data, [this](const VXDictionary& body) {
        // Each field is overwritten, so a key missing from the body clears the old value. An
        // object is taken as its JSON text: an extra of {"a":1} becomes that text and is encoded
        // again as a string, not as an object. A number, such as 5 under "message", reads as
        // absent.
        operation = body.stringObjectForKey("operation");
        sourceUserId = body.stringObjectForKey("sourceUserId");
        targetUserId = body.stringObjectForKey("targetUserId");
        message = body.stringObjectForKey("message");
        extra = body.stringObjectForKey("extra");
    });
}

void VXContactNotificationMessage::encodeWithCoder(base::archive::KeyedArchiver& coder) const {
    coder.encodeString(operation, "operation");
    coder.encodeString(sourceUserId, "sourceUserId");
    coder.encodeString(targetUserId, "targetUserId");
    coder.encodeString(message, "message");
    coder.encodeString(extra, "extra");
}

// The keys must stay equal to those in encodeWithCoder. senderUserInfo is not touched here.
void VXContactNotificationMessage::initWithCoder(base::archive::KeyedUnarchiver& coder) {
    operation = coder.decodeString("operation");
    sourceUserId = coder.decodeString("sourceUserId");
    targetUserId = coder.decodeString("targetUserId");
    message = coder.decodeString("message");
    extra = coder.decodeString("extra");
}
