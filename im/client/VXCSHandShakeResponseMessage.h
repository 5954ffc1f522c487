#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"

// "VX:CsHsR": the service's answer to the hand-shake, opening (or refusing) a session.
// Received only, never stored; carries no sender.
class VXCSHandShakeResponseMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXCSHandShakeResponseMessage)
  public:
    static std::string getObjectName() { return "VX:CsHsR"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentNone; }

    // Never sent.
    [[nodiscard]] std::optional<std::string> encode() const override { return std::nullopt; }
    // "status" into code and "msg"; only when code is not 0, the object under "data": "sid"
    // (cid), "uid", "pid", "companyName", "isblack", "serviceType" (type), "robotName",
    // "robotIcon" (robotLogo), "robotWelcome" (robotHelloWord), "notAutoCha"
    // (requiredChangMode). A body that is not a JSON object reads as code 0: a failed
    // hand-shake. A "data" that is not an object sets nothing.
    void decodeWithData(const std::optional<std::string>& data) override;

    int32_t code = 0;
    std::optional<std::string> msg;
    std::optional<std::string> uid;
    std::optional<std::string> cid;  // the session id
    std::optional<std::string> pid;
    std::optional<std::string> companyName;
    bool isBlack = false;
    int32_t type = 0;  // the service type: 1 robot only, 2 human only, 3 robot first, 4 human first
    std::optional<std::string> robotName;
    std::optional<std::string> robotLogo;
    std::optional<std::string> robotHelloWord;
    bool requiredChangMode = false;
};
