#pragma once

#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"

// "VX:CmdNtf": a command notice for the app. Stored, not counted as unread.
class VXCommandNotificationMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXCommandNotificationMessage)
  public:
    static std::string getObjectName() { return "VX:CmdNtf"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentPersisted; }

    static std::shared_ptr<VXCommandNotificationMessage> notificationWithName(
        std::optional<std::string> name, std::optional<std::string> data);

    // "name", "data", each when set, and the sender.
    [[nodiscard]] std::optional<std::string> encode() const override;
    void decodeWithData(const std::optional<std::string>& data) override;

    std::optional<std::string> name;
    std::optional<std::string> data;
};
