/*
 * Holds a topic and a text until Execute sends them as one query; the base class gets the
 * listener.
 */
#include "im/engine/AccountCommandBase.h"

namespace Vexaro {

CTextAckCommand::CTextAckCommand(std::string topic, std::string text, PublishAckListener* listener)
    : CAckQueryCommand(listener), topic_(std::move(topic)), text_(std::move(text)) {}

void CTextAckCommand::Execute() {
    QueryText(topic_, "", text_);
}

}  // namespace Vexaro
