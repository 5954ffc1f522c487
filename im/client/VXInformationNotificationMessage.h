#pragma once

#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"

// "VX:InfoNtf": a grey tip line, stored but not counted as unread.
class VXInformationNotificationMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXInformationNotificationMessage)
  public:
    static std::string getObjectName() { return "VX:InfoNtf"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentPersisted; }

    static std::shared_ptr<VXInformationNotificationMessage> notificationWithMessage(
        std::optional<std::string> message, std::optional<std::string> extra);

    // "message", "extra", each when set. A body that is not a JSON object is kept in rawJSONData.
    [[nodiscard]] std::optional<std::string> encode() const override;
    void decodeWithData(const std::optional<std::string>& data) override;

    std::optional<std::string> message;  // the tip text
    std::optional<std::string> extra;
};
