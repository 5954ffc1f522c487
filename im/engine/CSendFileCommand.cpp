#include "im/engine/CSendFileCommand.h"

#include "im/engine/CClient.h"
#include "im/engine/EngineFiles.h"
#include "im/engine/EngineNames.h"
#include "im/engine/HttpTransfer.h"
#include "im/engine/ImageListener.h"
#include "im/engine/Payload.h"

namespace Vexaro {

CSendFileCommand::CSendFileCommand(const std::string& targetId, int conversationType, int mediaType,
                                   const uint8_t* bytes, int64_t length, ImageListener* listener)
    : targetId_(targetId),
      conversationType_(conversationType),
      mediaType_(mediaType),
      data_(bytes == nullptr || length <= 0
                ? std::string()
                : std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length))),
      listener_(listener),
      typeName_(MimeTypeName(mediaType)),
      fileKey_(MakeMediaFileName(typeName_)) {}

void CSendFileCommand::Query(const char* topic, bool withKey) {
    Payload request = NewPayload("GetQNdownloadUrlInput");
    request.SetInt("type", mediaType_);
    if (withKey) request.SetString("key", fileKey_);
    PostQuery(topic, "", request);
}

void CSendFileCommand::Execute() {
    switch (state_) {
        case kAskingToken:
            Query("qnTkn", false);
            break;
        case kUploading:
            HttpUpload(uploadToken_, fileKey_, data_, typeName_, this);
            break;
        default:
            Query("qnUrl", true);
            break;
    }
}

void CSendFileCommand::OnResponse(int status, const char* timeText) {
    // The transfer's text is no server time.
    CCommand::OnResponse(status, state_ == kUploading ? nullptr : timeText);
}

void CSendFileCommand::Decode() {
    if (state_ == kUploading) return;
    const bool token = state_ == kAskingToken;
    Payload answer = NewPayload(token ? "GetQNupTokenOutput" : "AddUnpushPeriodInput");
    std::string value;
    if (ParseAnswer(answer)) value = answer.GetString(token ? "token" : "startTime");
    unreadable_ = value.empty();
    (token ? uploadToken_ : downloadUrl_) = std::move(value);
}

void CSendFileCommand::Complete() {
    const int status = Status() != 0 ? Status() : unreadable_ ? kUnreadableAnswer : 0;
    if (status == 0 && state_ != kAskingUrl) {
        ++state_;
        Execute();
        return;
    }
    ImageListener* listener = listener_;
    const std::string url = status == 0 ? downloadUrl_ : std::string();
    delete this;
    if (listener != nullptr) listener->OnComplete(status, url.c_str());
}

void CSendFileCommand::OnProgress(int percent) {
    if (listener_ != nullptr) listener_->OnProgress(percent);
}

}  // namespace Vexaro
