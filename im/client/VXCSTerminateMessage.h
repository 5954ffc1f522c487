#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"

// "VX:CsEnd": the service ended a customer-service session. Received only, never stored.
class VXCSTerminateMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXCSTerminateMessage)
  public:
    static std::string getObjectName() { return "VX:CsEnd"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentNone; }

    // No body.
    [[nodiscard]] std::optional<std::string> encode() const override { return std::nullopt; }
    // "code" as an integer (a number or a text of digits, else 0), "msg", and "cid", or "sid"
    // when "cid" is absent. No sender is read.
    void decodeWithData(const std::optional<std::string>& data) override;

    int32_t code = 0;
    std::optional<std::string> msg;
    std::optional<std::string> cid;  // the session id
};
