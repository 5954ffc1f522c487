#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"

// "VX:RC": recalls an earlier message. Sent, never stored; registered by no one in the
// library, so it decodes only where an app registers it.
class VXRecallMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXRecallMessage)
  public:
    static std::string getObjectName() { return "VX:RC"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentNone; }

    // Despite its name, takes the server sent time of the message being recalled.
    static std::shared_ptr<VXRecallMessage> messageWithName(int64_t serverSentTime);

    // "serverSentTime" as a number, only when not 0. Reading takes a number or a text of
    // digits; no sender is read.
    [[nodiscard]] std::optional<std::string> encode() const override;
    void decodeWithData(const std::optional<std::string>& data) override;

    int64_t serverSentTime = 0;
};
