#pragma once

#include <memory>
#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"
#include "platform/device/Location.h"

// The contents of live location sharing besides the start ("VX:RLStart", in its own file).
// Each writes "extra" when set and the sender under "user"; the status content also writes
// its coordinate as "latitude" and "longitude".

// "VX:RLJoin": a user joined the sharing that runs in the conversation. A status content.
class VXRealTimeLocationJoinMessage : public VXStatusMessage {
    VX_MESSAGE_CONTENT_CLASS(VXRealTimeLocationJoinMessage)
  public:
    static std::string getObjectName() { return "VX:RLJoin"; }

    static std::shared_ptr<VXRealTimeLocationJoinMessage> messageWithExtra(std::optional<std::string> extra);
    [[nodiscard]] std::optional<std::string> encode() const override;
    void decodeWithData(const std::optional<std::string>& data) override;

    std::optional<std::string> extra;
};

// "VX:RLQuit": a user left the sharing. Sent, never stored.
class VXRealTimeLocationQuitMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXRealTimeLocationQuitMessage)
  public:
    static std::string getObjectName() { return "VX:RLQuit"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentNone; }

    static std::shared_ptr<VXRealTimeLocationQuitMessage> messageWithExtra(std::optional<std::string> extra);
    [[nodiscard]] std::optional<std::string> encode() const override;
    void decodeWithData(const std::optional<std::string>& data) override;
    // "退出位置共享".
    [[nodiscard]] std::optional<std::string> conversationDigest() const override;

    std::optional<std::string> extra;
};

// "VX:RL": where a sharing user is now. A status content.
class VXRealTimeLocationStatusMessage : public VXStatusMessage {
    VX_MESSAGE_CONTENT_CLASS(VXRealTimeLocationStatusMessage)
  public:
    static std::string getObjectName() { return "VX:RL"; }

    static std::shared_ptr<VXRealTimeLocationStatusMessage> messageWithLocation(
        std::optional<device::Location> location);
    // "latitude" and "longitude" of the location's coordinate (none without a location).
    [[nodiscard]] std::optional<std::string> encode() const override;
    // The location is made of the coordinate alone (0 for a missing value), stamped now.
    void decodeWithData(const std::optional<std::string>& data) override;

    std::optional<device::Location> location;
    std::optional<std::string> extra;
};

// "VX:RLEnd": the sharing in the conversation ended. Stored locally, never sent.
class VXRealTimeLocationEndMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXRealTimeLocationEndMessage)
  public:
    static std::string getObjectName() { return "VX:RLEnd"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentCounted; }

    static std::shared_ptr<VXRealTimeLocationEndMessage> messageWithExtra(std::optional<std::string> extra);
    [[nodiscard]] std::optional<std::string> encode() const override;
    void decodeWithData(const std::optional<std::string>& data) override;
    // "开始位置共享", the start content's text.
    [[nodiscard]] std::optional<std::string> conversationDigest() const override;

    std::optional<std::string> extra;
};
