#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"

// "VX:CsUpdate": the service moved a customer-service session to a new session id or
// status. Received only, never stored.
class VXCSUpdateMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXCSUpdateMessage)
  public:
    static std::string getObjectName() { return "VX:CsUpdate"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentNone; }

    // No body.
    [[nodiscard]] std::optional<std::string> encode() const override { return std::nullopt; }
    // "sid" into cid, "serviceStatus" as an integer (a number or a text of digits, else 0).
    // No sender is read.
    void decodeWithData(const std::optional<std::string>& data) override;

    std::optional<std::string> cid;  // the new session id
    int32_t serviceStatus = 0;
};
