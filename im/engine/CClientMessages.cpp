// The engine client's message operations: publishing a message and fetching remote history.
#include "im/engine/CClient.h"
#include "im/engine/CHistoryCommand.h"
#include "im/engine/CMessageCommand.h"

namespace Vexaro {

void CClient::SendMessage(const std::string& targetId, int conversationType, int transferKind,
                          const std::string& objectName, const std::string& content,
                          const std::string& pushText, const std::string& pushData, int64_t localMessageId,
                          PublishAckListener* listener) {
    // The type's flags are looked up at the moment of sending, so registering the type later does
    // not change this message; an unregistered name goes out with flags 0.
    Start(new CMessageCommand(targetId, conversationType, transferKind, objectName, content, pushText,
                              pushData, localMessageId, MessageTypeFlags(objectName), listener));
}

void CClient::GetRemoteHistoryMessages(const std::string& targetId, int conversationType, int64_t recordTime,
                                       int count, HistoryMessageListener* listener) {
    // The starting point is the caller's recordTime; the stored sync time is neither read nor
    // moved by this call.
    Start(new CHistoryCommand(targetId, conversationType, recordTime, count, listener));
}

}  // namespace Vexaro
