#pragma once

#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"

// "VX:TypSts": the peer is typing. A status: never stored.
class VXTypingStatusMessage : public VXStatusMessage {
    VX_MESSAGE_CONTENT_CLASS(VXTypingStatusMessage)
  public:
    static std::string getObjectName() { return "VX:TypSts"; }

    // "data", "typingContentType", each when set. A body that is not a JSON object is kept in
    // rawJSONData.
    [[nodiscard]] std::optional<std::string> encode() const override;
    void decodeWithData(const std::optional<std::string>& data) override;

    std::optional<std::string> typingContentType;  // object name of the content being typed
    std::optional<std::string> data;
};
