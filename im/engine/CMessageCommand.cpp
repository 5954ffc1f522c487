#include "im/engine/CMessageCommand.h"

#include "im/engine/ConversationType.h"
#include "im/engine/EngineTime.h"
#include "im/engine/Payload.h"
#include "im/engine/PublishAckListener.h"
#include "im/engine/StatusCodes.h"

namespace Vexaro {
namespace {

constexpr int kStatusKind = 1;
constexpr int kNotifyKind = 2;

// Where a message goes and how: each conversation type has its topic, whose suffix the
// transfer kind picks ("S" status at QoS 0, "N" on request, "P" ordinary); chatroom messages
// have only the status variant, public-service messages always go "N".
struct Route {
    std::string topic;
    int qos = 1;
};

Route RouteFor(int conversationType, int transferKind) {
    const bool status = transferKind == kStatusKind;
    const char* base = "ppMsg";
    switch (conversationType) {
        case conversation::kDiscussion:
            base = "pdMsg";
            break;
        case conversation::kGroup:
            base = "pgMsg";
            break;
        case conversation::kChatroom:
            return status ? Route{"chatMsgS", 0} : Route{"chatMsg", 1};
        case conversation::kCustomerService:
            base = "pcMsg";
            break;
        case conversation::kAppPublicService:
            return {"pmcMsgN", 1};
        case conversation::kPublicService:
            return {"pmpMsgN", 1};
        default:
            break;
    }
    if (status) return {std::string(base) + "S", 0};
    // 3 is the ordinary send; any kind but 1 and 2 goes out as one.
    return {std::string(base) + (transferKind == kNotifyKind ? "N" : "P"), 1};
}

}  // namespace

CMessageCommand::CMessageCommand(std::string targetId, int conversationType, int transferKind,
                                 std::string objectName, std::string content, std::string pushText,
                                 std::string pushData, int64_t localMessageId, int session,
                                 PublishAckListener* listener)
    : targetId_(std::move(targetId)),
      objectName_(std::move(objectName)),
      content_(std::move(content)),
      pushText_(std::move(pushText)),
      pushData_(std::move(pushData)),
      session_(session),
      localMessageId_(localMessageId),
      listener_(listener) {
    Route route = RouteFor(conversationType, transferKind);
    topic_ = std::move(route.topic);
    qos_ = route.qos;
}

void CMessageCommand::Execute() {
    Payload message = NewPayload("UpStreamMessage");
    if (!message.IsValid()) {
        // Without the payload schema nothing can be encoded: fail instead of sending an empty body.
        OnResponse(codes::kSendFailed, "");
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
    SendResultBatch::Record(localMessageId_, resultTime, MessageUId(), this);
}

void CMessageCommand::OnSendResultStored() {
    if (listener_ != nullptr) listener_->OnComplete(Status(), MessageUId().c_str(), ServerTime());
    delete this;
}

}  // namespace Vexaro
