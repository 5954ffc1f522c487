/*
 * Builds the small request payloads that query commands share and merges an undecodable answer
 * into the status they report.
 */
#include "im/engine/QueryCommandBase.h"

#include "im/engine/MessageStore.h"
#include "im/engine/Payload.h"
#include "im/engine/PublishAckListener.h"

namespace Vexaro {

void CQueryCommandBase::Query(const std::string& topic, const std::string& targetId, const Payload* payload) {
    if (payload == nullptr)
        PostQuery(topic, targetId, nullptr, 0);
    else
        PostQuery(topic, targetId, *payload);
}

void CQueryCommandBase::QueryText(const std::string& topic, const std::string& targetId,
                                  const std::string& text) {
    Payload request = NewPayload("AddUnpushPeriodInput");
    request.SetString("startTime", text);
    Query(topic, targetId, &request);
}

void CQueryCommandBase::QueryPage(const std::string& topic, const std::string& targetId, int page) {
    Payload request = NewPayload("ChannelInfosInput");
    request.SetInt("page", page);
    Query(topic, targetId, &request);
}

bool CQueryCommandBase::ReadAnswer(Payload& answer) {
    if (ParseAnswer(answer)) return true;
    MarkUnreadable();
    return false;
}

int CQueryCommandBase::Result() const {
    // A non-zero server status wins; the unreadable mark matters only when the server reported
    // success.
    if (Status() != 0) return Status();
    return unreadable_ ? kUnreadableAnswer : 0;
}

MessageStore& CQueryCommandBase::Store() {
    return MessageStore::Instance();
}

void CAckQueryCommand::Complete() {
    const int status = Result();
    // Apply needs the live command, so it runs before FinishWith deletes it. The "" passed there
    // is a literal and outlives the command.
    if (status == 0) Apply();
    FinishWith(listener_, status, "", 0);
}

}  // namespace Vexaro
