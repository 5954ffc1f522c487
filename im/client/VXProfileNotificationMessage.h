#pragma once

#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"

// "VX:ProfileNtf": a user's profile changed. Stored, not counted as unread.
class VXProfileNotificationMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXProfileNotificationMessage)
  public:
    static std::string getObjectName() { return "VX:ProfileNtf"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentPersisted; }

    static std::shared_ptr<VXProfileNotificationMessage> notificationWithOperation(
        std::optional<std::string> operation, std::optional<std::string> data,
        std::optional<std::string> extra);

    // "operation", "data", "extra", each when set. No sender is written, though one is read.
    [[nodiscard]] std::optional<std::string> encode() const override;
    void decodeWithData(const std::optional<std::string>& data) override;

    std::optional<std::string> operation;
    std::optional<std::string> data;
    std::optional<std::string> extra;
};
