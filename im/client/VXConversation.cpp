/*
 * Builds a conversation from a store row, prints it as JSON text and moves it in and out of a
 * keyed archive. A row is read through VXDictionary, which converts loosely typed columns, and its
 * last message is decoded by the mapper under the row's object name. The archive uses its own key
 * names, some shorter than the fields, so encodeWithCoder and initWithCoder must change together.
 */
#include "im/client/VXConversation.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"
#include "im/client/VXMessageMapper.h"
#include "im/client/VXRecordArchiving.h"
#include "platform/base/Json.h"

std::shared_ptr<VXConversation> VXConversation::conversationWithProperties(const nlohmann::json& columns) {
    auto conversation = std::make_shared<VXConversation>();
    auto row = VXDictionary::initWithDictionary(columns);
    // A value that is not a JSON object gives a conversation with default fields, never a null
    // pointer.
    if (!row) return conversation;
    // Digits stored as text are accepted, and the value is clamped to the signed 32-bit range
    // before the cast: 3000000000 becomes 2147483647, while -1 wraps to 4294967295.
    auto unsignedValue = [&](const char* key) {
        return static_cast<unsigned>(VXDictionary::clampToInt32(row->integerValueForKey(key)));
    };
    conversation->conversationType = unsignedValue("conversation_category");
    conversation->targetId = row->stringObjectForKey("target_id");
    conversation->conversationTitle = row->stringObjectForKey("conversation_title");
    conversation->unreadMessageCount = row->intValueForKey("unread_count");
    const nlohmann::json* top = row->objectForKey("is_top");
    // An absent column means not on top; a number or a text goes through the same conversion as a
    // boolean, so 1 reads as true.
    conversation->isTop = top && base::jsonBool(*top).value_or(false);
    conversation->receivedStatus = unsignedValue("read_status");
    conversation->sentStatus = unsignedValue("send_status");
    conversation->receivedTime = row->integerValueForKey("receive_time");
    conversation->sentTime = row->integerValueForKey("send_time");
    conversation->draft = row->stringObjectForKey("draft_message");
    conversation->objectName = row->stringObjectForKey("object_name");
    conversation->senderUserId = row->stringObjectForKey("sender_user_id");
    conversation->lastestMessageId = row->integerValueForKey("last_message_id");
    // This copies the whole row, not just the message body, so it stays valid after the caller's
    // dictionary is gone.
    conversation->jsonDict = std::make_shared<nlohmann::json>(columns);
    // The object name selects the content class. Without it lastestMessage stays null, even when
    // the row has a "content" text.
    if (conversation->objectName) {
        conversation->lastestMessage = VXMessageMapper::sharedMapper().messageContentWithTypeIdentifier(
            *conversation->objectName, row->stringObjectForKey("content"));
    }
    return conversation;
}

std::string VXConversation::description() const {
    // The pairs are taken in order and stop at the first absent value.
    nlohmann::json pairs = nlohmann::json::object();
    auto done = [&] { return base::toJsonText(pairs); };
    // With a title "A", no targetId and 3 unread messages the result holds the title alone. The
    // json object sorts its keys, so the order of these steps decides which pairs are present, not
    // where they stand.
    if (!conversationTitle) return done();
    pairs["conversationTitle"] = *conversationTitle;
    if (!targetId) return done();
    pairs["targetId"] = *targetId;
    // These numbers have no absent state, so they are all included once targetId is set.
    pairs["unreadMessageCount"] = unreadMessageCount;
    pairs["receivedTime"] = receivedTime;
    pairs["sentTime"] = sentTime;
    pairs["lastestMessageId"] = lastestMessageId;
    if (!objectName) return done();
    pairs["objectName"] = *objectName;
    if (!senderUserId) return done();
    pairs["senderUserId"] = *senderUserId;
    return done();
}

void VXConversation::encodeWithCoder(base::archive::KeyedArchiver& coder) const {
    coder.encodeInteger(conversationType, "conversationType");
    coder.encodeString(targetId, "targetId");
    coder.encodeString(conversationTitle, "conversationTitle");
    // The key differs from the field name, as do "senderId", "senderName", "lastestMsgId" and
    // "lastestMsg" below. Renaming one would make existing archives lose that value on reading.
    coder.encodeInt32(unreadMessageCount, "unreadMsgCount");
    coder.encodeBool(isTop, "isTop");
    coder.encodeInteger(receivedStatus, "receivedStatus");
    coder.encodeInteger(sentStatus, "sentStatus");
    coder.encodeInt64(receivedTime, "receivedTime");
    coder.encodeInt64(sentTime, "sentTime");
    coder.encodeString(draft, "draft");
    coder.encodeString(objectName, "objectName");
    coder.encodeString(senderUserId, "senderId");
    coder.encodeString(senderUserName, "senderName");
    coder.encodeInteger(lastestMessageId, "lastestMsgId");
    VXRecordArchiving::encodeContent(coder, lastestMessage, "lastestMsg");
    // The key is left out when there is no dictionary, which is what the containsValueForKey test
    // in initWithCoder relies on.
    if (jsonDict) coder.encodeJSON(*jsonDict, "jsonDict");
}

void VXConversation::initWithCoder(base::archive::KeyedUnarchiver& coder) {
    conversationType = VXRecordArchiving::decodeUnsigned(coder, "conversationType");
    targetId = coder.decodeString("targetId");
    conversationTitle = coder.decodeString("conversationTitle");
    unreadMessageCount = coder.decodeInt32("unreadMsgCount");
    isTop = coder.decodeBool("isTop");
    receivedStatus = VXRecordArchiving::decodeUnsigned(coder, "receivedStatus");
    sentStatus = VXRecordArchiving::decodeUnsigned(coder, "sentStatus");
    receivedTime = coder.decodeInt64("receivedTime");
    sentTime = coder.decodeInt64("sentTime");
    draft = coder.decodeString("draft");
    objectName = coder.decodeString("objectName");
    senderUserId = coder.decodeString("senderId");
    senderUserName = coder.decodeString("senderName");
    lastestMessageId = coder.decodeInteger("lastestMsgId");
    lastestMessage = VXRecordArchiving::decodeContent(coder, "lastestMsg");
    // Without the key jsonDict keeps its current value, which is null in a newly made
    // conversation.
    if (coder.containsValueForKey("jsonDict")) {
        jsonDict = std::make_shared<nlohmann::json>(coder.decodeJSON("jsonDict"));
    }
}

void VXConversation::registerArchiveClasses() {
    // The text must equal what archiveClassName() returns, because archives refer to the class by
    // it.
    base::archive::registerClass<VXConversation>("VXConversation");
    VXUserInfo::registerArchiveClasses();
}

namespace {
// The comma expression lets a function without a result run in an initialiser, so the classes are
// registered before the program first needs them.
[[maybe_unused]] const bool kConversationArchiveClassesRegistered =
    (VXConversation::registerArchiveClasses(), true);
}  // namespace
