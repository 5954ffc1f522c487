#include "im/engine/AccountCommandBase.h"

#include "im/engine/Payload.h"

namespace Vexaro {

CTextAckCommand::CTextAckCommand(std::string topic, std::string text, PublishAckListener* listener)
    : CAckGroupCommand(listener), topic_(std::move(topic)), text_(std::move(text)) {}

void CTextAckCommand::Execute() {
    Payload request = NewPayload("AddUnpushPeriodInput");
    request.SetString("startTime", text_);
    Query(topic_, "", &request);
}

}  // namespace Vexaro
