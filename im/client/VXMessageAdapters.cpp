/*
 * Turns the engine's raw callbacks into the app's callbacks. Most listeners here are heap objects
 * that delete themselves in their final callback, so whoever holds the raw pointer must drop it
 * then. When the app uploads an image itself, its reports go through VXUploadImageStatusListener,
 * held by shared_ptr, to a VXUploadFileListener. That one publishes the message once the upload
 * succeeds and hands the app's success and error callbacks on to a new VXSendMessageListener,
 * which reports the outcome.
 */
#include "im/client/VXMessageAdapters.h"

#include <utility>

#include "im/client/VXEngineRecords.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXIMInternalClient.h"
#include "im/client/VXImageMessage.h"
#include "im/client/VXMessage.h"
#include "im/client/VXWatchKitStatusDelegate.h"
#include "im/engine/EntryPointsMessages.h"
#include "platform/base/Queue.h"

#include <utility>

namespace {

constexpr int kTransferKindPersisted = 3;

// A failed send may mean a dead connection: while the network is there, reconnect from the
// first (shortest) delay instead of waiting out a long one.
void restartRetryWhileReachable() {
    // Posted rather than run in place; the block captures nothing, so the listener that asked for
    // it can delete itself right away.
    base::mainQueue().async([] {
        // A status of 0 counts as no network, and then the running retry is left as it is.
        if (VXIMClient::sharedVXIMClient().getCurrentNetworkStatus() == 0) return;
        VXIMInternalClient& internal = VXIMInternalClient::sharedVXIMInternalClient();
        internal.stopRetry();
        internal.startRetry();
    });
}

}  // namespace

// Also sets the message's object name from the content's class, so call it before reading
// objectName. A message without content keeps its old name and gives an empty body.
std::string VXEncodeMessageContent(VXMessage& message) {
    if (!message.content) return "";
    message.objectName = message.content->contentClass().objectName;
    return message.content->encode().value_or("");
}

VXSendMessageListener::VXSendMessageListener(std::shared_ptr<VXMessage> message, VXSendSuccess success,
                                             VXSendError error, std::optional<std::string> localImageUrl)
    : message_(std::move(message)),
      success_(std::move(success)),
      error_(std::move(error)),
      localImageUrl_(std::move(localImageUrl)) {}

// The local image URL is put back before any callback runs, so the app sees the local file after
// success and failure alike. A listener without a message reports id 0.
void VXSendMessageListener::OnComplete(int status, const char* messageUId, int64_t sentTime) {
    const int64_t messageId = message_ ? message_->messageId : 0;
    if (localImageUrl_ && message_) {
        if (auto image = std::dynamic_pointer_cast<VXImageMessage>(message_->content))
            image->setImageUrl(localImageUrl_);
    }
    if (status != 0) {
        if (error_) error_(status, messageId);
        restartRetryWhileReachable();
    } else if (success_) {
        if (message_) {
            // Filled in before success_ runs, so the callback can already read the final UID and
            // send time from the message.
            message_->messageUId = std::string(messageUId);
            message_->sentTime = sentTime;
        }
        success_(messageId);
    }
    if (auto observer = VXWatchKitObserver())
        observer->notifyWatchKitSendMessageCompletion(messageId, status);
    // Must stay the last statement, since no member may be touched after it. It also means the
    // listener has to be created with new.
    delete this;
}

VXUploadFileListener::VXUploadFileListener(std::shared_ptr<VXMessage> message, std::string targetId,
                                           int conversationType, std::optional<std::string> pushContent,
                                           std::optional<std::string> pushData, VXSendProgress progress,
                                           VXSendSuccess success, VXSendError error)
    : message_(std::move(message)),
      targetId_(std::move(targetId)),
      conversationType_(conversationType),
      pushContent_(std::move(pushContent)),
      pushData_(std::move(pushData)),
      progress_(std::move(progress)),
      success_(std::move(success)),
      error_(std::move(error)) {}

// May come many times, so unlike OnComplete it leaves the listener alive.
void VXUploadFileListener::OnProgress(int percent) {
    const int64_t messageId = message_ ? message_->messageId : 0;
    if (progress_) progress_(percent, messageId);
    if (auto observer = VXWatchKitObserver()) observer->notifyWatchKitUploadFileProgress(percent, messageId);
}

// The URL is read only on success, and there only for an image message.
void VXUploadFileListener::OnComplete(int status, const char* url) {
    const int64_t messageId = message_ ? message_->messageId : 0;
    if (status != 0 || !message_) {
        // A successful upload without a message has nothing to publish and is reported as -1,
        // because 0 would read as success.
        if (error_) error_(status != 0 ? status : -1, messageId);
        delete this;
        return;
    }
    // The publish carries the remote URL; the content in memory goes back to the local file
    // once it is answered.
    std::optional<std::string> localUrl;
    if (auto image = std::dynamic_pointer_cast<VXImageMessage>(message_->content)) {
        localUrl = image->imageUrl();
        image->setImageUrl(std::string(url));
    }
    // The callbacks are moved out, so from here on only the new listener can report to the app. It
    // deletes itself when the send completes.
    auto* send =
        new VXSendMessageListener(message_, std::move(success_), std::move(error_), std::move(localUrl));
    // Order matters: the image already holds the remote URL, which goes into the body, and this
    // call sets the object name read on the next line.
    const std::string body = VXEncodeMessageContent(*message_);
    const std::optional<std::string>& objectName = message_->objectName;
    const std::string pushData = pushData_.value_or("");
    // The strings passed belong to locals and to this adapter, so the adapter is deleted only
    // after the call returns. A missing push content goes as null, missing push data as "". The
    // send listener may be gone by then and is not touched again.
    Vexaro::SendMessage(targetId_.c_str(), conversationType_, kTransferKindPersisted,
                        objectName ? objectName->c_str() : nullptr, body.c_str(),
                        pushContent_ ? pushContent_->c_str() : nullptr, pushData.c_str(), messageId, send);
    delete this;
}

VXUploadImageStatusListener::VXUploadImageStatusListener(
    std::shared_ptr<VXMessage> message, std::function<void(int)> uploadProgress,
    std::function<void(const std::string&)> uploadSuccess, std::function<void(int)> uploadError)
    : currentMessage(std::move(message)),
      updateBlock(std::move(uploadProgress)),
      successBlock(std::move(uploadSuccess)),
      errorBlock(std::move(uploadError)) {}

// Takes ownership of upload, which must come from new and must not be deleted by the caller.
std::shared_ptr<VXUploadImageStatusListener> VXUploadImageStatusListener::forUpload(
    std::shared_ptr<VXMessage> message, VXUploadFileListener* upload) {
    // The upload adapter ends its life at its completion; an app that reports twice, or
    // reports progress afterwards, must not reach it again. An app that lets the listener go
    // without reporting ends the adapter with it.
    struct Pending {
        std::mutex mutex;
        VXUploadFileListener* upload = nullptr;
        ~Pending() { delete upload; }
    };
    // Shared by the three callbacks below; when the last of them is destroyed, an adapter that was
    // never completed is deleted too.
    auto pending = std::make_shared<Pending>();
    pending->upload = upload;
    auto complete = [pending](int status, const std::string& url) {
        VXUploadFileListener* adapter = nullptr;
        {
            std::lock_guard lock(pending->mutex);
            // The first report takes the pointer and leaves null, so a second one finds nothing to
            // call. OnComplete then runs outside the lock, because it calls into the app, and a
            // further report from there would wait on the same mutex.
            adapter = std::exchange(pending->upload, nullptr);
        }
        if (adapter) adapter->OnComplete(status, url.c_str());
    };
    // An error code of 0 is passed on as -1, since OnComplete would take 0 for success and publish
    // with an empty URL; a code such as 5 goes through unchanged. Progress is delivered under the
    // lock, so the adapter cannot be completed and deleted by another thread meanwhile.
    return std::make_shared<VXUploadImageStatusListener>(
        std::move(message),
        [pending](int progress) {
            std::lock_guard lock(pending->mutex);
            if (pending->upload) pending->upload->OnProgress(progress);
        },
        [complete](const std::string& url) { complete(0, url); },
        [complete](int code) { complete(code == 0 ? -1 : code, ""); });
}

VXDownFileListener::VXDownFileListener(std::function<void(int)> progress,
                                       std::function<void(const std::string&)> success,
                                       std::function<void(int)> error)
    : progress_(std::move(progress)), success_(std::move(success)), error_(std::move(error)) {}

void VXDownFileListener::OnProgress(int percent) {
    if (progress_) progress_(percent);
}

// The path is read only when status is 0, where it must not be null.
void VXDownFileListener::OnComplete(int status, const char* path) {
    if (status == 0) {
        if (success_) success_(std::string(path));
    } else if (error_) {
        error_(status);
    }
    delete this;
}

VXHistoryMessageListener::VXHistoryMessageListener(
    std::function<void(const std::vector<std::shared_ptr<VXMessage>>&)> success,
    std::function<void(int)> error)
    : success_(std::move(success)), error_(std::move(error)) {}

// The app may get fewer messages than count: of three records with one unreadable, two arrive, in
// the same order. With none left, success_ still runs, with an empty list.
void VXHistoryMessageListener::OnSuccess(const Vexaro::MessageRecord* messages, int count) {
    if (success_) {
        std::vector<std::shared_ptr<VXMessage>> found;
        for (int i = 0; i < count; ++i) {
            if (!VXRecordHasReadableContent(messages[i])) continue;
            auto message = VXMessageWithRecord(messages[i]);
            message->extra.reset();
            // An absent UID becomes an empty string, so messages in this list always have one set.
            if (!message->messageUId) message->messageUId = std::string();
            found.push_back(std::move(message));
        }
        success_(found);
    }
    delete this;
}

// Ends the listener just as OnSuccess does, so only one of the two may be called, and once.
void VXHistoryMessageListener::OnError(int code) {
    if (error_) error_(code);
    delete this;
}
