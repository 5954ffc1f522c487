#pragma once

#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"

// "VX:OldMsgNtf": the divider the conversation screen puts before the first unread message.
// It lives only in the screen's list: no body, never sent, stored or counted.
class VXOldMessageNotificationMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXOldMessageNotificationMessage)
  public:
    static std::string getObjectName() { return "VX:OldMsgNtf"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentNone; }

    [[nodiscard]] std::optional<std::string> encode() const override { return std::nullopt; }
    void decodeWithData(const std::optional<std::string>&) override {}
};
