#include "im/client/VXEngineListenerBridge.h"

#include <cstdio>
#include <exception>

#include "im/client/VXDiscussion.h"
#include "im/client/VXDiscussionNotificationMessage.h"
#include "im/client/VXEngineRecords.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXIMClientState.h"
#include "im/client/VXMessage.h"
#include "im/client/VXMessageMapper.h"
#include "im/client/VXOperationAdapters.h"
#include "im/client/VXReadReceiptMessage.h"
#include "im/client/VXTypingStatusMessage.h"
#include "im/client/VXTypingStatusService.h"
#include "im/client/VXWatchKitStatusDelegate.h"
#include "im/engine/EntryPointsGroups.h"
#include "im/engine/EntryPointsMessages.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"

namespace {

// A received record as a message: the content decoded under its object name (a plain content
// keeping the raw body when the record names none), extra never absent, and no UID for a
// status content, which the server does not keep.
std::shared_ptr<VXMessage> receivedMessage(const Vexaro::MessageRecord& record) {
    auto message = VXMessageWithRecord(record);
    if (!message->content) {
        const std::optional<std::string> body =
            VXRecordHasReadableContent(record) ? VXIMClient::convertDataBuffer(record.content) : std::nullopt;
        if (message->objectName) {
            // A registered class without a readable body still makes its (empty) content.
            message->content =
                VXMessageMapper::sharedMapper().messageContentWithTypeIdentifier(*message->objectName, body);
        } else {
            message->content = std::make_shared<VXMessageContent>();
            message->content->decodeWithData(body);
        }
    }
    if (!message->extra) message->extra = std::string();
    const VXMessagePersistent flag = message->content ? message->content->contentClass().persistentFlag : 0;
    if ((flag & VXMessagePersistentStatus) != 0) message->messageUId.reset();
    return message;
}

// A discussion notice: the store follows the notice at once for a rename and for members
// another member removed (the user's own removals are in the store already), then the
// discussion is refreshed from the server. The refresh starts after the local change so that
// its answer, whenever it comes, is what the store keeps.
void applyDiscussionNotice(const std::shared_ptr<VXMessage>& message,
                           const std::shared_ptr<VXDiscussionNotificationMessage>& notice) {
    const std::string discussionId = message->targetId.value_or("");
    const std::string extension = notice->extension.value_or("");
    if (notice->type == VXDiscussionNotificationMessage::kRemoved) {
        if (notice->operatorId != VXIMClient::sharedVXIMClient().state().currentUserId()) {
            Vexaro::RemoveDiscussionMembersLocally(discussionId.c_str(), extension.c_str());
        }
    } else if (notice->type == VXDiscussionNotificationMessage::kRenamed) {
        Vexaro::RenameDiscussionLocally(discussionId.c_str(), extension.c_str());
    }
    VXFetchDiscussionInfo(
        discussionId,
        [](const std::shared_ptr<VXDiscussion>& discussion) {
            base::NotificationCenter::defaultCenter().post(kVXNeedReloadDiscussionListNotification,
                                                           discussion.get());
        },
        [](int) {});
}

// A read receipt marks the user's messages read by the peer only when the peer sent it: in a
// private conversation whose target is the sender. The user's own receipts echoed from another
// device, and receipts in any other conversation, change nothing.
bool isPeerReadReceipt(const VXMessage& message) {
    return message.conversationType == VXConversationTypePrivate && message.senderUserId &&
           message.senderUserId == message.targetId;
}

void applyReadReceipt(const VXMessage& message, const VXReadReceiptMessage& receipt) {
    const std::string targetId = message.targetId.value_or("");
    Vexaro::SetMessagesReadByPeer(targetId.c_str(), static_cast<int32_t>(message.conversationType),
                                  receipt.lastMessageSendTime);
    base::NotificationCenter::defaultCenter().post(kVXLibDispatchReadReceiptNotification, nullptr,
                                                   {{"cType", static_cast<int>(message.conversationType)},
                                                    {"messageTime", receipt.lastMessageSendTime},
                                                    {"tId", targetId}});
}

}  // namespace

void VXReceiveMessageListener::OnReceived(const Vexaro::MessageRecord& record, int left) {
    // Nothing may leave the engine's receiving thread: a receiver that fails loses only its own
    // handling of this message.
    try {
        auto message = receivedMessage(record);
        if (passLibrary(message)) deliver(message, left);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "VXReceiveMessageListener: a received message was not handled: %s\n", failure.what());
    }
}

bool VXReceiveMessageListener::passLibrary(const std::shared_ptr<VXMessage>& message) const {
    VXIMClient& client = VXIMClient::sharedVXIMClient();
    const std::shared_ptr<VXMessageContent>& content = message->content;

    if (content && content->contentClass().className == VXDiscussionNotificationMessage::className()) {
        auto notice = std::static_pointer_cast<VXDiscussionNotificationMessage>(content);
        client.state().discussionQueue->async([message, notice] { applyDiscussionNotice(message, notice); });
    }
    if (auto watch = client.watchKitStatusDelegate()) watch->notifyWatchKitReceivedMessage(message);

    std::shared_ptr<VXRealTimeLocationReceiveMessageDelegate> locationReceiver;
    {
        std::lock_guard lock(mutex_);
        locationReceiver = locationReceiver_;
    }
    if (locationReceiver && locationReceiver->onReceived(message)) return false;
    if (client.onCustomServiceMessageReceived(message)) return false;

    VXTypingStatusService& typing = VXTypingStatusService::sharedService();
    if (std::dynamic_pointer_cast<VXTypingStatusMessage>(content)) {
        typing.insertOrUpdateTypingStatus(message);
        return false;
    }
    typing.updateForReceiveMessage(message);

    if (auto receipt = std::dynamic_pointer_cast<VXReadReceiptMessage>(content)) {
        if (receipt->type == VXReadReceiptMessage::kReadUpToTime && isPeerReadReceipt(*message)) {
            applyReadReceipt(*message, *receipt);
        }
    }
    return true;
}

void VXReceiveMessageListener::setLocationReceiver(
    std::shared_ptr<VXRealTimeLocationReceiveMessageDelegate> receiver) {
    std::lock_guard lock(mutex_);
    locationReceiver_ = std::move(receiver);
}

void VXReceiveMessageListener::deliver(const std::shared_ptr<VXMessage>& message, int left) {
    const VXIMClientState& state = VXIMClient::sharedVXIMClient().state();
    if (auto delegate = state.receiveDelegate()) delegate->onReceived(message, left, state.receiveDelegateObject());
}

Vexaro::MessageListener* VXMakeReceiveMessageListener() {
    return new VXReceiveMessageListener;
}

void VXDeliverLocalMessage(const VXReceiveMessageListener& listener, std::shared_ptr<VXMessage> message,
                           bool save) {
    if (!message) return;
    if (save) {
        auto stored = VXIMClient::sharedVXIMClient().insertMessage(
            static_cast<VXConversationType>(message->conversationType), message->targetId.value_or(""),
            message->senderUserId, message->sentStatus, message->content);
        // Nothing stored (a status content, no target): the message is still shown as made. A
        // stored one keeps the received status it was made with (a notice arrives read).
        if (stored) {
            stored->receivedStatus = message->receivedStatus;
            message = std::move(stored);
        }
    }
    listener.deliver(message, 0);
}
