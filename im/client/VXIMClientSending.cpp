// The facade's sending: texts and other contents, status messages, images (uploaded by the
// library or by the caller), media downloads and read receipts.
#include <cstdio>

#include "im/client/VXIMClient.h"
#include "im/client/VXIMClientState.h"
#include "im/client/VXImageMessage.h"
#include "im/client/VXLocalConfiguration.h"
#include "im/client/VXMessage.h"
#include "im/client/VXMessageAdapters.h"
#include "im/client/VXReadReceiptMessage.h"
#include "im/client/VXTypingStatusService.h"
#include "im/client/VXUtilities.h"
#include "im/client/VXWatchKitStatusDelegate.h"
#include "im/engine/EntryPointsFiles.h"
#include "im/engine/EntryPointsMessages.h"
#include "im/engine/StatusCodes.h"
#include "im/engine/TransferControl.h"
#include "platform/base/Files.h"
#include "platform/base/Queue.h"

namespace {

// The sending paths of this file use two transfer types: this one for status messages, the next
// for everything else.
constexpr int kTransferStatus = 1;
constexpr int kTransferPersisted = 3;
// Both the upload and the download calls pass this kind, and downloadMediaFile refuses every other
// one.
constexpr int kMediaImage = 1;
constexpr int kSendingStatus = VXSentStatusSending;
// The local copy's quality depends on who uploads: this one when the library does, the next when
// the caller does and the picture is kept at full quality.
constexpr float kLocalImageQuality = 0.925f;
constexpr float kCallerUploadLocalQuality = 1.0f;
constexpr float kFullImageQuality = 0.925f;

// The pointer borrows the optional's own text, so the optional must outlive the call it is passed
// to. An absent text becomes null while an empty one stays "", and the engine sees the difference.
const char* textOrNull(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
}

// An absent and an empty target are treated alike; the sends here return before building anything
// when this is false.
bool hasTarget(const std::optional<std::string>& targetId) {
    return targetId && !targetId->empty();
}

// Posts a send to the send queue, once it has room (see VXIMClient::kMaxQueuedSends).
void postSend(VXIMClientState& state, base::Task send) {
    // A full queue makes the caller wait, which bounds the messages and image bytes held by tasks
    // that have not started. queuedSends is read and changed only under sendRoomLock.
    base::Queue& queue = *state.sendMessageQueue;
    {
        std::unique_lock lock(state.sendRoomLock);
        // A caller already running on the queue must not wait: the queue is serial, so the task
        // that would free a place could not start until this one ended. Such a caller goes past
        // the limit instead.
        if (state.queuedSends >= VXIMClient::kMaxQueuedSends && !queue.isCurrent()) {
            ++state.heldSenders;
            // The predicate is checked again under the lock after each wake-up, so a spurious
            // wake-up, or a place taken by another caller in between, sends this one back to
            // waiting.
            state.sendRoom.wait(lock, [&] { return state.queuedSends < VXIMClient::kMaxQueuedSends; });
            --state.heldSenders;
        }
        // The place is taken under the same lock that saw it free; otherwise two callers could
        // both take the last one.
        ++state.queuedSends;
    }
    // The task keeps a reference to the state, which therefore has to outlive everything on the
    // queue. The send itself is moved in.
    queue.async([&state, send = std::move(send)] {
        {
            std::lock_guard lock(state.sendRoomLock);
            // The place is given back when the send starts, not when it ends: the limit counts
            // waiting sends, and the running one comes on top.
            --state.queuedSends;
        }
        // One place became free, so one waiter is enough. It is woken outside the lock and need
        // not block on it at once.
        state.sendRoom.notify_one();
        // Runs without the lock held, so a slow engine call does not stop other callers from
        // queueing.
        send();
    });
}

// A content encoded for the store and the engine.
struct Outgoing {
    // Shared with the caller, who gets this same object back, and with the listener that follows
    // the send.
    std::shared_ptr<VXMessage> message;
    // Encoded once, when the message is built. Later changes to the content do not reach it.
    std::string body;
};

// Builds the message for one send and encodes it at once. The caller has to check the target and
// the content first, as this takes both as given.
Outgoing buildOutgoing(const VXIMClientState& state, unsigned conversationType, const std::string& targetId,
                       std::shared_ptr<VXMessageContent> content) {
    auto message = VXMessage::initWithType(static_cast<VXConversationType>(conversationType), targetId,
                                           VXMessageDirectionSend, 0, std::move(content));
    // Stays empty when nobody is signed in; SaveMessage is then given a null sender.
    message->senderUserId = state.currentUserId();
    message->sentStatus = kSendingStatus;
    // Has to come before the return, which moves the message away.
    std::string body = VXEncodeMessageContent(*message);
    return {std::move(message), std::move(body)};
}

// Stores an own message as sending (the engine makes that failed while it is not connected)
// and gives it its local id, -1 when the store refused it (no signed-in user, say). A stored
// message takes the time the store gave it: the service's time, not the device's, which the
// conversation list and every later read show, so the screen that sent it shows the same.
void store(const Outgoing& outgoing, const std::optional<std::string>& pushContent,
           const std::optional<std::string>& pushData) {
    VXMessage& message = *outgoing.message;
    // Absent push data is sent as an empty text, whereas absent push content goes on as null.
    const std::string data = pushData.value_or("");
    message.messageId = Vexaro::SaveMessage(
        textOrNull(message.targetId), static_cast<int32_t>(message.conversationType),
        textOrNull(message.objectName), textOrNull(message.senderUserId), outgoing.body.c_str(),
        textOrNull(pushContent), data.c_str(), false, 0, kSendingStatus);
    // Without a row there is no stored time to read back, so the message keeps the time it was
    // built with.
    if (message.messageId <= 0) return;
    if (const int64_t stored = Vexaro::GetMessageSendTime(message.messageId); stored > 0)
        message.sentTime = stored;
}

// Runs on the caller's thread after the send was handed over, so the engine may already be working
// on the message. The watch delegate is optional; the typing service is told either way.
void tellObservers(const std::shared_ptr<VXMessage>& message) {
    if (auto observer = VXIMClient::sharedVXIMClient().watchKitStatusDelegate())
        observer->notifyWatchKitSendMessage(message);
    VXTypingStatusService::sharedService().updateForSendOutMessage(
        static_cast<VXConversationType>(message->conversationType), message->targetId.value_or(""),
        message->content);
}

// Gives each stored message its own file per user: with the cache directory "/c", user "u1" and
// message 42 the path is "/c/u1/VXImageCache/Image_42". The folder is created on the way, so the
// caller can write at once.
std::string localImagePath(const std::optional<std::string>& userId, int64_t messageId) {
    const std::string folder =
        VXUtilities::vexaImageCacheDirectory() + "/" + userId.value_or("") + "/VXImageCache/";
    (void)base::files::createDirectories(folder);
    return folder + "Image_" + std::to_string(messageId);
}

// Keeps the picture in a local file and points the stored message's content at it. A message
// the store refused (no signed-in user) has no row to point and no user folder to write in:
// nothing is kept for it.
void keepLocalImage(VXMessage& message, VXImageMessage& image, float quality) {
    if (message.messageId <= 0) return;
    // Gives nothing when the picture cannot be compressed; the write below is then skipped.
    const auto jpeg = VXUtilities::compressedImage(image.originalImage, quality);
    const std::string path = localImagePath(message.senderUserId, message.messageId);
    if (jpeg && !base::files::writeAtomically(path, *jpeg))
        std::fprintf(stderr, "VXIMClient: could not keep the image of message %lld\n",
                     static_cast<long long>(message.messageId));
    // The path contains the message id, which exists only after the row was stored. That is why
    // the row first gets a body without this path and is updated here.
    image.setImageUrl(path);
    // The message holds this same image as its content, so encoding again after the url is set
    // puts the path into the body that replaces the stored one.
    const std::string body = VXEncodeMessageContent(message);
    (void)Vexaro::SetMessageContent(message.messageId, body.c_str());
}

// What goes to the server: the full picture barely compressed, else fitted into the configured
// box at the configured quality.
std::string uploadData(const VXImageMessage& image) {
    // Reads the size box and the quality from the shared configuration at the time of the send, so
    // a changed setting applies from the next picture on.
    const VXLocalConfiguration& configuration = VXLocalConfiguration::sharedInstance();
    std::optional<std::string> data;
    // A full picture keeps its dimensions and uses the fixed quality; the configured box and
    // quality do not touch it.
    if (image.full) {
        data = VXUtilities::compressedImage(image.originalImage, kFullImageQuality);
    } else {
        const ui::Size box{static_cast<double>(configuration.imageWidth()),
                           static_cast<double>(configuration.imageHeight())};
        data = VXUtilities::compressedImageAndScalingSizeTargetSizePercent(image.originalImage, box,
                                                                           configuration.imageQuality());
    }
    // A picture that gives no data comes out as an empty string, not as a missing value.
    return data.value_or("");
}

// Stores an image message as sending and keeps its picture in a local file; nullptr when refused.
std::shared_ptr<VXMessage> storeImageMessage(const VXIMClientState& state, unsigned conversationType,
                                             const std::optional<std::string>& targetId,
                                             const std::shared_ptr<VXImageMessage>& content,
                                             const std::optional<std::string>& pushContent,
                                             const std::optional<std::string>& pushData, float localQuality) {
    // First half of both image sends; what differs afterwards is who uploads. The two callers
    // build their upload listener only when a message comes back.
    if (!hasTarget(targetId) || !content) return nullptr;
    // The content is passed as a copy of the shared pointer, because the same object is still
    // needed to keep the picture.
    Outgoing outgoing = buildOutgoing(state, conversationType, *targetId, content);
    store(outgoing, pushContent, pushData);
    // Must follow the store, as the file is named after the id given there.
    keepLocalImage(*outgoing.message, *content, localQuality);
    return outgoing.message;
}

}  // namespace

int VXIMClient::heldSenders() const {
    // An atomic read without sendRoomLock: a momentary count, possibly outdated by the time the
    // caller uses it.
    return state_->heldSenders.load();
}

// The overload the other sends of contents end in. It settles the transfer type from the content's
// persistent flag, stores the message if that flag asks for it, posts the engine call and returns
// the message at once. The outcome arrives later through the callbacks. A nullptr means nothing
// was stored or sent, and neither callback is called.
std::shared_ptr<VXMessage> VXIMClient::sendMessage(unsigned conversationType,
                                                   const std::optional<std::string>& targetId,
                                                   std::shared_ptr<VXMessageContent> content,
                                                   const std::optional<std::string>& pushContent,
                                                   const std::optional<std::string>& pushData,
                                                   int transferType, SendSuccess success, SendError error) {
    if (!hasTarget(targetId) || !content) return nullptr;
    VXMessagePersistent flag = content->contentClass().persistentFlag;
    // The content's own class wins over the argument: a status content goes out as a status
    // transfer even when the caller asked for kTransferPersisted.
    if (flag & VXMessagePersistentStatus) {
        transferType = kTransferStatus;
        // The status flag came with further bits. This is only reported; the send goes on as a
        // plain status message.
        if (flag > VXMessagePersistentStatus) std::fprintf(stderr, "错误，使用非法的persistentFlag！！！\n");
        // Drops the extra bits, so the store step below sees the status flag alone.
        flag = VXMessagePersistentStatus;
    } else if (transferType == kTransferStatus && (flag & VXMessagePersistentPersisted)) {
        std::fprintf(
            stderr,
            "错误，sendStatusMessage不能发送存储类型消息，请设置persistentFlag为MessagePersistent_NONE!!!\n");
        // A content meant to be stored cannot go out as a status transfer, so it is refused before
        // anything is built.
        return nullptr;
    }
    Outgoing outgoing = buildOutgoing(state(), conversationType, *targetId, std::move(content));
    const std::shared_ptr<VXMessage>& message = outgoing.message;
    // Has to precede the listener and the post: the id given here travels with the engine call. A
    // content without the persisted flag gets no row, but is sent all the same.
    if (flag & VXMessagePersistentPersisted) store(outgoing, pushContent, pushData);
    // Created before posting, because the callbacks are moved into it and the task carries only
    // the pointer. It is not touched here after that.
    auto* adapter = new VXSendMessageListener(message, std::move(success), std::move(error));
    // Everything is captured by value. The call below passes raw pointers into these texts, so
    // they must live as long as the task, well after this function has returned.
    postSend(state(), [outgoing, pushContent, pushData, transferType, adapter] {
        const VXMessage& sent = *outgoing.message;
        const std::string data = pushData.value_or("");
        Vexaro::SendMessage(textOrNull(sent.targetId), static_cast<int32_t>(sent.conversationType),
                            transferType, textOrNull(sent.objectName), outgoing.body.c_str(),
                            textOrNull(pushContent), data.c_str(), sent.messageId, adapter);
    });
    // Comes after the post, which may have waited for room, so observers hear of the message only
    // once it is queued.
    tellObservers(message);
    return message;
}

std::shared_ptr<VXMessage> VXIMClient::sendMessage(unsigned conversationType,
                                                   const std::optional<std::string>& targetId,
                                                   std::shared_ptr<VXMessageContent> content,
                                                   const std::optional<std::string>& pushContent,
                                                   const std::optional<std::string>& pushData,
                                                   SendSuccess success, SendError error) {
    // Goes out as an ordinary transfer; a content with the status flag is still switched to a
    // status one by the overload called here.
    return sendMessage(conversationType, targetId, std::move(content), pushContent, pushData,
                       kTransferPersisted, std::move(success), std::move(error));
}

std::shared_ptr<VXMessage> VXIMClient::sendMessage(unsigned conversationType,
                                                   const std::optional<std::string>& targetId,
                                                   std::shared_ptr<VXMessageContent> content,
                                                   const std::optional<std::string>& pushContent,
                                                   SendSuccess success, SendError error) {
    // No push data means an empty text, which reaches the engine just like an absent value.
    return sendMessage(conversationType, targetId, std::move(content), pushContent, std::string(),
                       kTransferPersisted, std::move(success), std::move(error));
}

std::shared_ptr<VXMessage> VXIMClient::sendStatusMessage(unsigned conversationType,
                                                         const std::optional<std::string>& targetId,
                                                         std::shared_ptr<VXMessageContent> content,
                                                         SendSuccess success, SendError error) {
    // The push content is an empty text here, so the engine gets "" and not null. A content with
    // the persisted flag but not the status flag gives nullptr.
    return sendMessage(conversationType, targetId, std::move(content), std::string(), std::string(),
                       kTransferStatus, std::move(success), std::move(error));
}

// The library uploads here. The picture is used twice: compressed into the local file of the
// stored message, and compressed separately, as uploadData decides, into the bytes for the server.
std::shared_ptr<VXMessage> VXIMClient::sendImageMessage(
    unsigned conversationType, const std::optional<std::string>& targetId,
    const std::shared_ptr<VXImageMessage>& content, const std::optional<std::string>& pushContent,
    const std::optional<std::string>& pushData, SendProgress progress, SendSuccess success, SendError error) {
    auto message = storeImageMessage(state(), conversationType, targetId, content, pushContent, pushData,
                                     kLocalImageQuality);
    if (!message) return nullptr;
    // The listener is given the target, the type and the push texts, since the upload call has no
    // parameter for the push texts.
    auto* adapter =
        new VXUploadFileListener(message, *targetId, static_cast<int>(conversationType), pushContent,
                                 pushData, std::move(progress), std::move(success), std::move(error));
    // The capture compresses the picture on the caller's thread, before postSend may wait for
    // room. The task then owns the bytes and its own copy of the target, so the queue does no
    // image work.
    postSend(state(),
        [data = uploadData(*content), target = *targetId, conversationType, adapter] {
            Vexaro::UploadFile(target.c_str(), static_cast<int>(conversationType), kMediaImage,
                               reinterpret_cast<const uint8_t*>(data.data()),
                               static_cast<int64_t>(data.size()), adapter);
        });
    tellObservers(message);
    return message;
}

std::shared_ptr<VXMessage> VXIMClient::sendImageMessage(unsigned conversationType,
                                                        const std::optional<std::string>& targetId,
                                                        const std::shared_ptr<VXImageMessage>& content,
                                                        const std::optional<std::string>& pushContent,
                                                        SendProgress progress, SendSuccess success,
                                                        SendError error) {
    // As with texts, leaving out the push data means an empty text.
    return sendImageMessage(conversationType, targetId, content, pushContent, std::string(),
                            std::move(progress), std::move(success), std::move(error));
}

std::shared_ptr<VXMessage> VXIMClient::sendImageMessage(
    unsigned conversationType, const std::optional<std::string>& targetId,
    const std::shared_ptr<VXImageMessage>& content, const std::optional<std::string>& pushContent,
    const std::optional<std::string>& pushData, const UploadPrepare& uploadPrepare, SendProgress progress,
    SendSuccess success, SendError error) {
    // The caller uploads, so uploadData and the send queue are not involved; the local copy is
    // kept at the highest quality.
    auto message = storeImageMessage(state(), conversationType, targetId, content, pushContent, pushData,
                                     kCallerUploadLocalQuality);
    if (!message) return nullptr;
    auto* adapter =
        new VXUploadFileListener(message, *targetId, static_cast<int>(conversationType), pushContent,
                                 pushData, std::move(progress), std::move(success), std::move(error));
    // Wraps the upload listener for the caller, who reports progress and outcome of the upload
    // through it.
    auto listener = VXUploadImageStatusListener::forUpload(message, adapter);
    if (uploadPrepare) {
        // Called directly on this thread, before the message is returned. A callback that blocks
        // holds up the send, and one that reports its result at once does so before observers are
        // told.
        uploadPrepare(listener);
    } else {
        // Nobody will upload: the message fails instead of staying "sending".
        listener->errorBlock(-1);
    }
    tellObservers(message);
    return message;
}

std::shared_ptr<Vexaro::TransferControl> VXIMClient::downloadMediaFile(
    unsigned conversationType, const std::optional<std::string>& targetId, int mediaType,
    const std::optional<std::string>& mediaUrl, std::function<void(int progress)> progress,
    std::function<void(const std::string& localPath)> success, std::function<void(int errorCode)> error) {
    // Other media kinds are refused with nullptr, and none of the three callbacks is called.
    if (mediaType != kMediaImage) return nullptr;
    const std::string url = mediaUrl.value_or("");
    // Made before the download starts, so that the engine and the caller share one control from
    // the first moment; the caller can later hand it to cancelMediaDownload.
    auto download = std::make_shared<Vexaro::TransferControl>();
    Vexaro::DownloadFile(textOrNull(targetId), static_cast<int>(conversationType), kMediaImage, url.c_str(),
                         new VXDownFileListener(std::move(progress), std::move(success), std::move(error)),
                         download);
    return download;
}

void VXIMClient::cancelMediaDownload(const std::shared_ptr<Vexaro::TransferControl>& download) {
    // Accepts the nullptr that downloadMediaFile returns for a refused kind.
    if (download) download->Cancel();
}

void VXIMClient::sendReadReceiptMessage(unsigned conversationType, const std::optional<std::string>& targetId,
                                        int64_t time, unsigned type,
                                        const std::optional<std::string>& messageUId) {
    // Receipts exist only for private conversations with a target; anything else is ignored
    // without a callback.
    if (conversationType != VXConversationTypePrivate || !hasTarget(targetId)) return;
    auto receipt = VXReadReceiptMessage::notificationWithLastMessageSendTime(time);
    receipt->type = type;
    receipt->messageUId = messageUId;
    // The callbacks run after this call has returned, so they keep their own copy of the target
    // and the time.
    const std::string target = *targetId;
    // Takes the ordinary path, not the status one. On success the messages up to the time are
    // marked in the store; on failure the receipt's time is recorded with the conversation
    // instead.
    sendMessage(
        VXConversationTypePrivate, target, receipt, std::string(), std::string(),
        [target, time](int64_t) {
            (void)Vexaro::SetMessagesReadByPeer(target.c_str(), VXConversationTypePrivate, time);
        },
        [target, time](int, int64_t) {
            (void)Vexaro::UpdateConversationReadReceipt(target.c_str(), VXConversationTypePrivate, time, "1");
        });
}

void VXIMClient::sendReadReceiptMessage(unsigned conversationType, const std::optional<std::string>& targetId,
                                        int64_t time) {
    // A receipt by time names no single message, so the message id is an empty text.
    sendReadReceiptMessage(conversationType, targetId, time, VXReadReceiptMessage::kReadUpToTime,
                           std::string());
}

// The facade's constant and the engine's are declared separately; this stops the build if they
// ever differ.
static_assert(kVXMediaDownloadCancelled == Vexaro::codes::kTransferCancelled,
              "the facade reports the engine's cancel code");
