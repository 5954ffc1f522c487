/*
 * Drives a media upload as a small state machine. Execute starts the exchange that state_ names,
 * Decode keeps the token or URL it brought, and Complete either moves to the next state and calls
 * Execute again or ends the command. A step that fails skips the remaining ones.
 */
#include "im/engine/CSendFileCommand.h"

#include "im/engine/CClient.h"
#include "im/engine/EngineFiles.h"
#include "im/engine/EngineNames.h"
#include "im/engine/HttpTransfer.h"
#include "im/engine/ImageListener.h"
#include "im/engine/Payload.h"

namespace Vexaro {

// Null bytes or a length of 0 or less give empty data. fileKey_ is built from typeName_, so
// typeName_ must stay declared before it in the class.
CSendFileCommand::CSendFileCommand(const std::string& targetId, int conversationType, int mediaType,
                                   const uint8_t* bytes, int64_t length, ImageListener* listener)
    : mediaType_(mediaType),
      data_(bytes == nullptr || length <= 0
                ? std::string()
                : std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length))),
      listener_(listener),
      typeName_(MimeTypeName(mediaType)),
      fileKey_(MakeMediaFileName(typeName_)) {}

void CSendFileCommand::Ask(const char* topic, bool withKey) {
    Payload request = NewPayload("GetQNdownloadUrlInput");
    request.SetInt("type", mediaType_);
    if (withKey) request.SetString("key", fileKey_);
    PostQuery(topic, "", request);
}

void CSendFileCommand::Execute() {
    switch (state_) {
        case kAskingToken:
            Ask("qnTkn", false);
            break;
        case kUploading:
            // The bytes go to the transfer: nothing here reads them again.
            HttpUpload(uploadToken_, fileKey_, std::move(data_), typeName_, this, Timings());
            break;
        default:
            Ask("qnUrl", true);
            break;
    }
}

void CSendFileCommand::OnResponse(int status, const char* timeText) {
    // The transfer's text is no server time.
    CCommand::OnResponse(status, state_ == kUploading ? nullptr : timeText);
}

// The URL answer is read through AddUnpushPeriodInput, whose startTime field holds the download
// URL here.
void CSendFileCommand::Decode() {
    if (state_ == kUploading) return;
    const bool token = state_ == kAskingToken;
    Payload answer = NewPayload(token ? "GetQNupTokenOutput" : "AddUnpushPeriodInput");
    if (!ReadAnswer(answer)) return;
    std::string value = answer.GetString(token ? "token" : "startTime");
    if (value.empty()) MarkUnreadable();
    (token ? uploadToken_ : downloadUrl_) = std::move(value);
}

void CSendFileCommand::Complete() {
    const int status = Result();
    // Reached with status 0 after the token and after the upload; success in kAskingUrl falls
    // through to the end.
    if (status == 0 && state_ != kAskingUrl) {
        ++state_;
        Execute();
        return;
    }
    // Copied to locals because the command is gone before the listener runs.
    ImageListener* listener = listener_;
    const std::string url = status == 0 ? downloadUrl_ : std::string();
    delete this;
    if (listener != nullptr) listener->OnComplete(status, url.c_str());
}

void CSendFileCommand::OnProgress(int percent) {
    if (listener_ != nullptr) listener_->OnProgress(percent);
}

}  // namespace Vexaro
