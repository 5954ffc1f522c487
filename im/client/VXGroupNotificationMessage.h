#pragma once

#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"

// "VX:GrpNtf": something happened in a group. Stored, not counted as unread.
class VXGroupNotificationMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXGroupNotificationMessage)
  public:
    static std::string getObjectName() { return "VX:GrpNtf"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentPersisted; }

    static std::shared_ptr<VXGroupNotificationMessage> notificationWithOperation(
        std::optional<std::string> operation, std::optional<std::string> operatorUserId,
        std::optional<std::string> data, std::optional<std::string> message,
        std::optional<std::string> extra);

    // Every field under its own name, each when set, and the sender.
    [[nodiscard]] std::optional<std::string> encode() const override;
    void decodeWithData(const std::optional<std::string>& data) override;

    std::optional<std::string> operation;
    std::optional<std::string> operatorUserId;
    std::optional<std::string> data;
    std::optional<std::string> message;
    std::optional<std::string> extra;
};
