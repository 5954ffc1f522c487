#pragma once

#include <cstdint>
#include <string>

#include "im/engine/CCommand.h"
#include "im/engine/SendResultBatch.h"

namespace Vexaro {

class PublishAckListener;

// Publishes one message that the client library has usually stored already. The
// acknowledgement writes the send result into the stored row (when there is one) and, once
// that is committed, reaches the listener with the status, the server's UID and its send time.
// The results of acknowledgements read together are stored together (see SendResultBatch).
class CMessageCommand : public CCommand, private SendResultWaiter {
  public:
    // Transfer kind: 1 a status message (QoS 0), 3 an ordinary send, 2 on request.
    // A local message id of 0 or less means the message is not stored. session is the
    // registry flags of the object name. The listener may be null.
    CMessageCommand(std::string targetId, int conversationType, int transferKind, std::string objectName,
                    std::string content, std::string pushText, std::string pushData, int64_t localMessageId,
                    int session, PublishAckListener* listener);

    void Execute() override;
    void Decode() override {}
    void Complete() override;

    [[nodiscard]] const std::string& Topic() const { return topic_; }
    [[nodiscard]] int Qos() const { return qos_; }

  private:
    void OnSendResultStored() override;

    std::string targetId_;
    std::string topic_;
    int qos_ = 1;
    std::string objectName_;
    std::string content_;
    std::string pushText_;
    std::string pushData_;
    int session_;
    int64_t localMessageId_;
    PublishAckListener* listener_;
};

}  // namespace Vexaro
