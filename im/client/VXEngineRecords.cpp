/*
 * Maps the engine's records to the library's objects, field by field. Texts pass through textOf(),
 * so a null buffer becomes an absent value rather than an empty text. A conversation is built on
 * top of the message mapping, and both kinds of public service record meet in profileWith().
 * Nothing is stored here; message contents are made by the shared mapper.
 */
#include "im/client/VXEngineRecords.h"

#include <nlohmann/json.hpp>

#include "im/client/VXConversation.h"
#include "im/client/VXDiscussion.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXMessage.h"
#include "im/client/VXMessageMapper.h"
#include "im/client/VXPublicServiceProfile.h"
#include "im/engine/AccountRecord.h"
#include "im/engine/ConversationRecord.h"
#include "im/engine/DiscussionRecord.h"
#include "im/engine/MessageRecord.h"
#include "im/engine/UserRecord.h"
#include "platform/base/Text.h"

namespace {

std::optional<std::string> textOf(const Vexaro::CDataBuffer& buffer) {
    return VXIMClient::convertDataBuffer(buffer);
}

}  // namespace

bool VXRecordHasReadableContent(const Vexaro::MessageRecord& record) {
    // The null test comes first, so View() is only taken of a buffer that holds data.
    return record.content.Data() != nullptr && base::text::isValidUtf8(record.content.View());
}

std::shared_ptr<VXMessage> VXMessageWithRecord(const Vexaro::MessageRecord& record) {
    auto message = std::make_shared<VXMessage>();
    message->conversationType = static_cast<unsigned>(record.conversationType);
    message->targetId = textOf(record.targetId);
    message->messageId = record.messageId;
    // Any non-zero direction counts as received, not just 1.
    message->messageDirection = record.direction != 0 ? VXMessageDirectionReceive : VXMessageDirectionSend;
    message->senderUserId = textOf(record.senderId);
    message->receivedStatus = static_cast<unsigned>(record.readStatus);
    message->sentStatus = static_cast<unsigned>(record.sentStatus);
    message->receivedTime = record.receivedTime;
    message->sentTime = record.sentTime;
    message->objectName = textOf(record.objectName);
    message->extra = textOf(record.extra);
    message->messageUId = textOf(record.messageUId);
    // Without a name or a readable body the content stays null. receivedMessage() in the listener
    // bridge relies on that null to make an empty or plain content itself, so a placeholder set
    // here would bypass it.
    if (message->objectName && VXRecordHasReadableContent(record)) {
        message->content = VXMessageMapper::sharedMapper().messageContentWithTypeIdentifier(
            *message->objectName, textOf(record.content));
    }
    return message;
}

std::shared_ptr<VXConversation> VXConversationWithRecord(const Vexaro::ConversationRecord& record,
                                                         bool withJsonDict) {
    auto conversation = std::make_shared<VXConversation>();
    conversation->targetId = textOf(record.targetId);
    conversation->conversationTitle = textOf(record.title);
    conversation->conversationType = static_cast<unsigned>(record.conversationType);
    conversation->isTop = record.isTop != 0;
    conversation->unreadMessageCount = record.unreadCount;
    conversation->draft = textOf(record.draft);

    const Vexaro::MessageRecord& last = record.latestMessage;
    // The last message goes through the same mapping as a single message, so the conversation's
    // copies agree with it. The temporary message is then dropped; only its content object lives
    // on in the conversation.
    auto message = VXMessageWithRecord(last);
    conversation->senderUserId = message->senderUserId;
    conversation->receivedStatus = message->receivedStatus;
    conversation->sentStatus = message->sentStatus;
    conversation->lastestMessageId = message->messageId;
    conversation->receivedTime = message->receivedTime;
    conversation->sentTime = message->sentTime;
    conversation->objectName = message->objectName;
    conversation->lastestMessageUId = message->messageUId;
    conversation->lastestMessage = message->content;
    // Parsed apart from the decoded content, so a body whose object name is not registered can
    // still give a dictionary while lastestMessage is null.
    if (withJsonDict && VXRecordHasReadableContent(last)) {
        // The last argument turns parse exceptions off: a body such as hello comes back discarded
        // and jsonDict is left unset. Other JSON values than objects pass too, so the body 5 gives
        // a number, and readers should check the kind before looking up keys.
        auto parsed = nlohmann::json::parse(last.content.View(), nullptr, false);
        if (!parsed.is_discarded())
            conversation->jsonDict = std::make_shared<nlohmann::json>(std::move(parsed));
    }
    return conversation;
}

std::shared_ptr<VXDiscussion> VXDiscussionWithRecord(const Vexaro::DiscussionRecord& record) {
    // The two closing statuses are both plain integers, so swapping them would compile without
    // complaint; keep invite before notification. A record with no members yields a list holding
    // one empty id, not an empty list.
    return std::make_shared<VXDiscussion>(textOf(record.discussionId), textOf(record.name),
                                          textOf(record.creatorId), record.conversationType,
                                          VXDiscussion::memberIdListFromText(record.memberIds.ToString()),
                                          record.inviteStatus, record.notificationStatus);
}

namespace {

// A found or a stored public service: the same fields under other names.
std::shared_ptr<VXPublicServiceProfile> profileWith(const Vexaro::CDataBuffer& id, const Vexaro::CDataBuffer& name,
                                                    const Vexaro::CDataBuffer& portraitUrl, int32_t type,
                                                    const Vexaro::CDataBuffer& settings) {
    auto profile = std::make_shared<VXPublicServiceProfile>();
    profile->publicServiceId = textOf(id);
    profile->name = textOf(name);
    profile->portraitUrl = textOf(portraitUrl);
    profile->publicServiceType = static_cast<unsigned>(type);
    // Applied last, so whatever the settings text sets on the profile stands over the plain fields
    // taken from the record.
    profile->initContent(textOf(settings));
    return profile;
}

}  // namespace

std::shared_ptr<VXPublicServiceProfile> VXPublicServiceProfileWithRecord(
    const Vexaro::AccountRecord& record) {
    return profileWith(record.accountId, record.name, record.portraitUrl, record.conversationType, record.settings);
}

std::shared_ptr<VXPublicServiceProfile> VXPublicServiceProfileWithRecord(const Vexaro::UserRecord& record) {
    // A stored service differs from a found one only in where the id comes from: userId here,
    // accountId above.
    return profileWith(record.userId, record.name, record.portraitUrl, record.conversationType, record.settings);
}
