/*
 * Builds a QUERY packet with the same checked body as PUBLISH; the two differ in the packet type.
 */
#include "im/engine/CVmtpQuery.h"

namespace Vexaro {

CVmtpQuery::CVmtpQuery(uint16_t messageId, const void* payload, size_t length, std::string_view topic,
                       std::string_view targetId, int qos, CCommand* command)
    : CVmtpPackage(QUERY, qos), command_(command) {
    PacketBuffer body;
    AppendCheckedBody(body, messageId, payload, length, topic, targetId);
    Finish(body);
}

}  // namespace Vexaro
