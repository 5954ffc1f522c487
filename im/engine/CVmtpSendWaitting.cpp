/*
 * Fans one answer out to the commands that share a waiting entry. Response data and message UID
 * must be passed on before OnResponse, because a command may destroy itself there.
 */
#include "im/engine/CVmtpSendWaitting.h"

#include "im/engine/CCommand.h"

namespace Vexaro {

CVmtpSendWaitting::CVmtpSendWaitting(double creationTime, CCommand* command)
    : creationTime_(creationTime), command_(command) {}

int CVmtpSendWaitting::SetResponseData(const uint8_t* bytes, int length) {
    for (CCommand* command : attached_) command->SetResponseData(bytes, length);
    // The result is the own command's; what the attached commands return is dropped.
    return command_ != nullptr ? command_->SetResponseData(bytes, length) : 0;
}

void CVmtpSendWaitting::OnResponse(int status, const char* timeText) {
    // A command may destroy itself in OnResponse: none is touched after its own call.
    const std::vector<CCommand*> attached = attached_;
    CCommand* const command = command_;
    for (CCommand* each : attached) each->OnResponse(status, timeText);
    if (command != nullptr) command->OnResponse(status, timeText);
}

void CVmtpSendWaitting::SetMessageUId(const char* text) {
    for (CCommand* command : attached_) command->SetMessageUId(text);
    if (command_ != nullptr) command_->SetMessageUId(text);
}

}  // namespace Vexaro
