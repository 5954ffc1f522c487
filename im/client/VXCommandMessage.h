#pragma once

#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"

// "VX:CmdMsg": a command for the app. Sent, never stored.
class VXCommandMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXCommandMessage)
  public:
    static std::string getObjectName() { return "VX:CmdMsg"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentNone; }

    static std::shared_ptr<VXCommandMessage> messageWithName(std::optional<std::string> name,
                                                             std::optional<std::string> data);

    // "name", "data", each when set, and the sender.
    [[nodiscard]] std::optional<std::string> encode() const override;
    void decodeWithData(const std::optional<std::string>& data) override;

    std::optional<std::string> name;
    std::optional<std::string> data;
};
