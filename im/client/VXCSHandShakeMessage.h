#pragma once

#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"

// "VX:CsHs": opens a customer-service session. Sent only, never stored; it has no body of
// its own and carries no sender.
class VXCSHandShakeMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXCSHandShakeMessage)
  public:
    static std::string getObjectName() { return "VX:CsHs"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentNone; }

    // No body.
    [[nodiscard]] std::optional<std::string> encode() const override { return std::nullopt; }
    // Nothing is read.
    void decodeWithData(const std::optional<std::string>&) override {}
};
