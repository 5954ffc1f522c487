#pragma once

#include <string_view>

#include "im/engine/CVmtpPackage.h"

namespace Vexaro {

// CONNECT: protocol name and level, connect flags, keep-alive (little-endian), client id,
// the will topic and message when a will topic is given, user name and password when
// given.
class CVmtpConnect : public CVmtpPackage {
  public:
    static constexpr std::string_view kProtocolName = "Vexbox";
    static constexpr uint8_t kProtocolLevel = 3;
    static constexpr uint16_t kKeepAlive = 10;
    static constexpr std::string_view kClientVersion = "2.5.2";

    // deviceInfo is the device information text carried in the will message.
    CVmtpConnect(std::string_view willTopic, std::string_view clientId, std::string_view userName,
                 std::string_view password, int qos, bool retain, std::string_view deviceInfo = {});
};

}  // namespace Vexaro
