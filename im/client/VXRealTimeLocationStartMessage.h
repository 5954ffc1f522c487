#pragma once

#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"

// "VX:RLStart": a user started sharing their location in real time.
class VXRealTimeLocationStartMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXRealTimeLocationStartMessage)
  public:
    static std::string getObjectName() { return "VX:RLStart"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentCounted; }

    static std::shared_ptr<VXRealTimeLocationStartMessage> messageWithExtra(std::optional<std::string> extra);

    // "extra" when set. Reading takes "extra" only when it is a JSON text; the sender's
    // portrait comes from "portrait", else from "icon" (where every content writes it).
    [[nodiscard]] std::optional<std::string> encode() const override;
    void decodeWithData(const std::optional<std::string>& data) override;
    // Always "开始位置共享".
    [[nodiscard]] std::optional<std::string> conversationDigest() const override;

    std::optional<std::string> extra;
};
