#include "im/engine/CMessageCommand.h"

#include "im/engine/EngineTime.h"
#include "im/engine/MessageStore.h"
#include "im/engine/Payload.h"
#include "im/engine/PublishAckListener.h"

namespace Vexaro {
namespace {

constexpr int kStatusKind = 1;
constexpr int kNotifyKind = 2;

const char* BaseTopic(int conversationType) {
    switch (conversationType) {
        case 2:
            return "pdMsg";
        case 3:
            return "pgMsg";
        case 4:
            return "chatMsg";
        case 5:
            return "pcMsg";
        case 7:
            return "pmcMsg";
        case 8:
            return "pmpMsg";
        default:
            return "ppMsg";
    }
}

}  // namespace

CMessageCommand::CMessageCommand(std::string targetId, int conversationType, int transferKind,
                                 std::string objectName, std::string content, std::string pushText,
                                 std::string pushData, int64_t localMessageId, int session,
                                 PublishAckListener* listener)
    : targetId_(std::move(targetId)),
      topic_(BaseTopic(conversationType)),
      objectName_(std::move(objectName)),
      content_(std::move(content)),
      pushText_(std::move(pushText)),
      pushData_(std::move(pushData)),
      session_(session),
      localMessageId_(localMessageId),
      listener_(listener) {
    if (topic_ == "chatMsg") {
        if (transferKind == kStatusKind) {
            topic_ += "S";
            qos_ = 0;
        }
    } else if (topic_ == "pmcMsg" || topic_ == "pmpMsg") {
        topic_ += "N";
    } else if (transferKind == kStatusKind) {
        topic_ += "S";
        qos_ = 0;
    } else {
        // 3 is the ordinary send; any kind but 1 and 2 goes out as one.
        topic_ += transferKind == kNotifyKind ? "N" : "P";
    }
}

void CMessageCommand::Execute() {
    Payload message = NewPayload("UpStreamMessage");
    if (!message.IsValid()) {
        // Without the payload schema nothing can be encoded: fail instead of sending an empty body.
        OnResponse(kSendFailure, "");
        return;
    }
    message.SetString("classname", objectName_).SetInt("sessionId", session_).SetString("content", content_);
    if (!pushText_.empty()) message.SetString("pushText", pushText_);
    if (!pushData_.empty()) message.SetString("appData", pushData_);
    PostPublish(topic_, targetId_, qos_, message);
}

void CMessageCommand::Complete() {
    int64_t resultTime = 0;
    if (Status() == 0) resultTime = ServerTime() != 0 ? ServerTime() : NowMillis();
    if (localMessageId_ > 0)
        (void)MessageStore::Instance().UpdateSendResult(localMessageId_, resultTime, MessageUId());
    if (listener_ != nullptr) listener_->OnComplete(Status(), MessageUId().c_str(), ServerTime());
    delete this;
}

}  // namespace Vexaro
