/*
 * Builds the CONNECT body in its constructor, with flags that tell the receiver which optional
 * fields follow.
 */
#include "im/engine/CVmtpConnect.h"

#include <string>

namespace Vexaro {

namespace {

uint8_t ConnectFlags(std::string_view willTopic, std::string_view userName, std::string_view password,
                     int qos, bool retain) {
    uint8_t flags = 0;
    if (!userName.empty()) flags |= 0x80;
    if (!password.empty()) flags |= 0x40;
    if (retain) flags |= 0x20;
    if (!willTopic.empty()) flags |= 0x04;
    if (qos > 0 && qos < 4) flags |= static_cast<uint8_t>(qos << 1);
    return flags;
}

}  // namespace

// The will, user name and password are appended under the same emptiness tests that ConnectFlags
// uses. The tests must change together, or the flags announce fields that are absent. A deviceInfo
// of "X" gives the will message "iOS-X-2.5.2".
CVmtpConnect::CVmtpConnect(std::string_view willTopic, std::string_view clientId, std::string_view userName,
                           std::string_view password, int qos, bool retain, std::string_view deviceInfo)
    : CVmtpPackage(CONNECT, qos) {
    PacketBuffer body;
    body.AppendString(kProtocolName);
    body.AppendByte(kProtocolLevel);
    body.AppendByte(ConnectFlags(willTopic, userName, password, qos, retain));
    body.AppendU16LE(kKeepAlive);
    body.AppendString(clientId);
    if (!willTopic.empty()) {
        body.AppendString(willTopic);
        std::string willMessage = "iOS-";
        willMessage.append(deviceInfo);
        willMessage.append("-");
        willMessage.append(kClientVersion);
        body.AppendString(willMessage);
    }
    if (!userName.empty()) body.AppendString(userName);
    if (!password.empty()) body.AppendString(password);
    Finish(body);
}

}  // namespace Vexaro
