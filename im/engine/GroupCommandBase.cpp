/*
 * Shared steps of the group commands: building and posting a query, reading its answer, and ending
 * the command. A failed ReadAnswer is remembered in unreadable_, which Result later turns into an
 * error code.
 */
#include "im/engine/GroupCommandBase.h"

#include "im/engine/CClient.h"
#include "im/engine/MessageStore.h"
#include "im/engine/Payload.h"
#include "im/engine/PublishAckListener.h"

namespace Vexaro {

Payload CGroupCommandBase::NewPayload(std::string_view type) const {
    return Payload(Client() != nullptr ? Client()->Protocol() : nullptr, type);
}

void CGroupCommandBase::Query(const std::string& topic, const std::string& targetId, const Payload* payload) {
    if (payload == nullptr) {
        PostQuery(topic, targetId, nullptr, 0);
        return;
    }
    const std::string bytes = payload->Serialize();
    PostQuery(topic, targetId, reinterpret_cast<const uint8_t*>(bytes.data()),
              static_cast<int>(bytes.size()));
}

bool CGroupCommandBase::ReadAnswer(Payload& answer) {
    if (answer.Parse(ResponseData().data(), static_cast<size_t>(ResponseLength()))) return true;
    unreadable_ = true;
    return false;
}

int CGroupCommandBase::Result() const {
    // The query's own error takes precedence; kUnreadableAnswer shows only when the status is 0.
    if (Status() != 0) return Status();
    return unreadable_ ? kUnreadableAnswer : 0;
}

MessageStore& CGroupCommandBase::Store() {
    return MessageStore::Instance();
}

void CGroupCommandBase::FinishWith(PublishAckListener* listener, int status) {
    // The listener arrives as a parameter because members are gone after this line. Callers must
    // likewise touch no member once FinishWith returns.
    delete this;
    if (listener != nullptr) listener->OnComplete(status, "", 0);
}

void CAckGroupCommand::Complete() {
    const int status = Result();
    if (status == 0) Apply();
    FinishWith(listener_, status);
}

}  // namespace Vexaro
