#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "im/engine/HistoryMessageListener.h"
#include "im/engine/ImageListener.h"
#include "im/engine/PublishAckListener.h"

class VXMessage;

// The one-shot adapters of the facade's message operations: each is made with new for one
// engine call, holds the caller's handlers, turns the engine's answer into the library's
// values, calls at most one completion handler on the engine thread that answered, and then
// deletes itself. An absent handler is skipped.

// The body of the message's content (empty when the content writes none); sets the message's
// object name to the content class's.
std::string VXEncodeMessageContent(VXMessage& message);

// The completion handlers of a send, by local message id (0 when the message is not stored).
using VXSendSuccess = std::function<void(int64_t messageId)>;
using VXSendError = std::function<void(int errorCode, int64_t messageId)>;
using VXSendProgress = std::function<void(int progress, int64_t messageId)>;

// Answers a message publish. On success with a success handler the message takes the server's
// UID and send time (without a handler it is left alone: the store has both). A failure while the
// network is reachable restarts the reconnect schedule from its first delay.
class VXSendMessageListener : public Vexaro::PublishAckListener {
  public:
    // localImageUrl, given by the upload adapter, is put back into the image content once the
    // publish (which carried the remote URL) is answered.
    VXSendMessageListener(std::shared_ptr<VXMessage> message, VXSendSuccess success, VXSendError error,
                          std::optional<std::string> localImageUrl = std::nullopt);
    void OnComplete(int status, const char* messageUId, int64_t sentTime) override;

  private:
    std::shared_ptr<VXMessage> message_;
    VXSendSuccess success_;
    VXSendError error_;
    std::optional<std::string> localImageUrl_;
};

// Answers the upload of an image message and then publishes the message with the remote URL
// (also when the caller gave no success handler: the message must not stay "sending").
class VXUploadFileListener : public Vexaro::ImageListener {
  public:
    VXUploadFileListener(std::shared_ptr<VXMessage> message, std::string targetId, int conversationType,
                         std::optional<std::string> pushContent, std::optional<std::string> pushData,
                         VXSendProgress progress, VXSendSuccess success, VXSendError error);
    void OnProgress(int percent) override;
    void OnComplete(int status, const char* url) override;

  private:
    std::shared_ptr<VXMessage> message_;
    std::string targetId_;
    int conversationType_;
    std::optional<std::string> pushContent_;
    std::optional<std::string> pushData_;
    VXSendProgress progress_;
    VXSendSuccess success_;
    VXSendError error_;
};

// What an app that uploads an image itself reports back through: the progress percent, the
// remote URL once uploaded, or an error code (0 is passed on as -1). It wraps the upload adapter
// of the message; the first success or error completes it, and every later call is ignored. A
// listener let go without a report ends the adapter silently (the message stays stored as it is).
class VXUploadImageStatusListener {
  public:
    VXUploadImageStatusListener(std::shared_ptr<VXMessage> message, std::function<void(int)> uploadProgress,
                                std::function<void(const std::string&)> uploadSuccess,
                                std::function<void(int)> uploadError);
    // A listener that drives the upload adapter (which it takes over).
    static std::shared_ptr<VXUploadImageStatusListener> forUpload(std::shared_ptr<VXMessage> message,
                                                                  VXUploadFileListener* upload);

    std::shared_ptr<VXMessage> currentMessage;
    std::function<void(int progress)> updateBlock;
    std::function<void(const std::string& remoteUrl)> successBlock;
    std::function<void(int errorCode)> errorBlock;
};

// Answers a media download: the local path of the file, or the error code.
class VXDownFileListener : public Vexaro::ImageListener {
  public:
    VXDownFileListener(std::function<void(int progress)> progress,
                       std::function<void(const std::string& localPath)> success,
                       std::function<void(int errorCode)> error);
    void OnProgress(int percent) override;
    void OnComplete(int status, const char* path) override;

  private:
    std::function<void(int)> progress_;
    std::function<void(const std::string&)> success_;
    std::function<void(int)> error_;
};

// Answers a remote history query with the messages whose content could be read, in the
// engine's order.
class VXHistoryMessageListener : public Vexaro::HistoryMessageListener {
  public:
    VXHistoryMessageListener(std::function<void(const std::vector<std::shared_ptr<VXMessage>>&)> success,
                             std::function<void(int errorCode)> error);
    void OnSuccess(const Vexaro::MessageRecord* messages, int count) override;
    void OnError(int code) override;

  private:
    std::function<void(const std::vector<std::shared_ptr<VXMessage>>&)> success_;
    std::function<void(int)> error_;
};
