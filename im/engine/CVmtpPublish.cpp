/*
 * Builds a PUBLISH packet by copying topic, target and payload into a checked body, which Finish
 * then masks and frames.
 */
#include "im/engine/CVmtpPublish.h"

namespace Vexaro {

CVmtpPublish::CVmtpPublish(uint16_t messageId, const void* payload, size_t length, std::string_view topic,
                           std::string_view targetId, int qos, CCommand* command)
    : CVmtpPackage(PUBLISH, qos), command_(command) {
    PacketBuffer body;
    AppendCheckedBody(body, messageId, payload, length, topic, targetId);
    Finish(body);
}

}  // namespace Vexaro
