/*
 * Builds the acknowledgement packet, whose body is just the 16-bit message id.
 */
#include "im/engine/CVmtpPublishAck.h"

namespace Vexaro {

CVmtpPublishAck::CVmtpPublishAck(uint16_t messageId) : CVmtpPackage(PUBACK, 0) {
    PacketBuffer body;
    body.AppendU16(messageId);
    Finish(body);
}

}  // namespace Vexaro
