/*
 * Builds messages from given fields or from a row of the store, copies them, and writes them to
 * and reads them from a keyed archive. The object name links a message to its content: the
 * constructor looks the name up from the content's class, while messageWithJSON goes the other way
 * and has the mapper make the content from the name. At start-up the file also registers the
 * message class with the archive reader.
 */
#include "im/client/VXMessage.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"
#include "im/client/VXMessageMapper.h"
#include "im/client/VXRecordArchiving.h"
#include "platform/base/Clock.h"
#include "platform/base/Json.h"

namespace {

// The multiplication comes before the cast so that the fraction of a second survives: 12.5 seconds
// give 12500, not 12000.
int64_t nowInMilliseconds() {
    return static_cast<int64_t>(base::Clock::now() * 1000);
}

}  // namespace

VXMessage::VXMessage(VXConversationType type, std::optional<std::string> targetId,
                     VXMessageDirection direction, int64_t messageId,
                     std::shared_ptr<VXMessageContent> content)
    : conversationType(type),
      targetId(std::move(targetId)),
      messageId(messageId),
      messageDirection(direction),
      sentTime(nowInMilliseconds()),
      content(std::move(content)) {
    // The parameter of the same name has been moved from and is null by now, so this-> is needed
    // to reach the member; without it the object name would never be set.
    if (this->content) {
        objectName =
            VXMessageMapper::sharedMapper().messageTypeIdentifierForClass(this->content->contentClass());
    }
}

std::shared_ptr<VXMessage> VXMessage::initWithType(VXConversationType type,
                                                   std::optional<std::string> targetId,
                                                   VXMessageDirection direction, int64_t messageId,
                                                   std::shared_ptr<VXMessageContent> content) {
    return std::make_shared<VXMessage>(type, std::move(targetId), direction, messageId, std::move(content));
}

// Never returns null: when no dictionary can be made from columns, the message comes back with its
// default fields.
std::shared_ptr<VXMessage> VXMessage::messageWithJSON(const nlohmann::json& columns) {
    auto message = std::make_shared<VXMessage>();
    auto row = VXDictionary::initWithDictionary(columns);
    if (!row) return message;
    // Clamped before the conversion to unsigned, which alone would keep just the low 32 bits and
    // turn 4294967297 into 1. The two status columns are handled likewise.
    message->conversationType =
        static_cast<unsigned>(VXDictionary::clampToInt32(row->integerValueForKey("conversation_category")));
    message->targetId = row->stringObjectForKey("target_id");
    message->messageId = row->integerValueForKey("id");
    const nlohmann::json* direction = row->objectForKey("message_direction");
    // A missing direction, or one that does not read as a boolean, makes this a sent message.
    bool received = direction && base::jsonBool(*direction).value_or(false);
    message->messageDirection = received ? VXMessageDirectionReceive : VXMessageDirectionSend;
    message->senderUserId = row->stringObjectForKey("sender_user_id");
    message->receivedStatus =
        static_cast<unsigned>(VXDictionary::clampToInt32(row->integerValueForKey("read_status")));
    message->sentStatus =
        static_cast<unsigned>(VXDictionary::clampToInt32(row->integerValueForKey("send_status")));
    message->receivedTime = row->integerValueForKey("receive_time");
    message->sentTime = row->integerValueForKey("send_time");
    message->objectName = row->stringObjectForKey("object_name");
    message->extra = row->stringObjectForKey("extra");
    // Without an object name nothing tells which class the content has, so the "content" column is
    // left unread and content stays null.
    if (message->objectName) {
        message->content = VXMessageMapper::sharedMapper().messageContentWithTypeIdentifier(
            *message->objectName, row->stringObjectForKey("content"));
    }
    return message;
}

// The copy constructor is private, which is why this uses new rather than std::make_shared. The
// copy is shallow: both messages point to the same content object, so a change made to it through
// one shows in the other.
std::shared_ptr<VXMessage> VXMessage::copy() const {
    std::shared_ptr<VXMessage> message(new VXMessage(*this));
    message->messageUId.reset();
    return message;
}

void VXMessage::encodeWithCoder(base::archive::KeyedArchiver& coder) const {
    coder.encodeInteger(conversationType, "conversationType");
    coder.encodeString(targetId, "targetId");
    coder.encodeInt64(messageId, "messageId");
    coder.encodeInt32(static_cast<int32_t>(messageDirection), "messageDirection");
    coder.encodeString(senderUserId, "senderUserId");
    coder.encodeInteger(receivedStatus, "receivedStatus");
    coder.encodeInteger(sentStatus, "sentStatus");
    coder.encodeInt64(receivedTime, "receivedTime");
    coder.encodeInt64(sentTime, "sentTime");
    coder.encodeString(objectName, "objectName");
    VXRecordArchiving::encodeContent(coder, content, "content");
    coder.encodeString(extra, "extra");
}

// Each key must match the one encodeWithCoder writes. messageUId is not in the archive, so
// whatever this object held there stays.
void VXMessage::initWithCoder(base::archive::KeyedUnarchiver& coder) {
    conversationType = VXRecordArchiving::decodeUnsigned(coder, "conversationType");
    targetId = coder.decodeString("targetId");
    messageId = coder.decodeInt64("messageId");
    messageDirection = VXRecordArchiving::decodeUnsigned(coder, "messageDirection");
    senderUserId = coder.decodeString("senderUserId");
    receivedStatus = VXRecordArchiving::decodeUnsigned(coder, "receivedStatus");
    sentStatus = VXRecordArchiving::decodeUnsigned(coder, "sentStatus");
    receivedTime = coder.decodeInt64("receivedTime");
    sentTime = coder.decodeInt64("sentTime");
    objectName = coder.decodeString("objectName");
    content = VXRecordArchiving::decodeContent(coder, "content");
    extra = coder.decodeString("extra");
}

// Returns nothing, so the initializer at the end of the file calls it through a comma expression
// whose value is true.
void VXMessage::registerArchiveClasses() {
    base::archive::registerClass<VXMessage>("VXMessage");
    VXUserInfo::registerArchiveClasses();
}

namespace {
// Messages read back from archives wherever the program holds messages.
[[maybe_unused]] const bool kMessageArchiveClassesRegistered = (VXMessage::registerArchiveClasses(), true);
}  // namespace
