#pragma once

#include <cstdint>

#include "im/engine/CVmtpPackage.h"

namespace Vexaro {

// PUBACK from the client: the message id of the server's PUBLISH.
class CVmtpPublishAck : public CVmtpPackage {
  public:
    explicit CVmtpPublishAck(uint16_t messageId);
};

}  // namespace Vexaro
