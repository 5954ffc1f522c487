#pragma once

#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"
#include "platform/base/ObjectArchive.h"

// "VX:ContactNtf": a friend request or its answer, stored but not counted as unread.
class VXContactNotificationMessage : public VXMessageContent, public base::archive::Coding {
    VX_MESSAGE_CONTENT_CLASS(VXContactNotificationMessage)
  public:
    static std::string getObjectName() { return "VX:ContactNtf"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentPersisted; }

    static std::shared_ptr<VXContactNotificationMessage> notificationWithOperation(
        std::optional<std::string> operation, std::optional<std::string> sourceUserId,
        std::optional<std::string> targetUserId, std::optional<std::string> message,
        std::optional<std::string> extra);

    // Every field under its own name, each when set. A body that is not a JSON object is kept
    // in rawJSONData.
    [[nodiscard]] std::optional<std::string> encode() const override;
    void decodeWithData(const std::optional<std::string>& data) override;

    std::optional<std::string> operation;  // the kind of operation, a text agreed with the app
    std::optional<std::string> sourceUserId;
    std::optional<std::string> targetUserId;
    std::optional<std::string> message;  // the request or answer text
    std::optional<std::string> extra;

    // Archive keys "operation", "sourceUserId", "targetUserId", "message", "extra" (the sender is not
    // archived).
    [[nodiscard]] std::string archiveClassName() const override { return className(); }
    void encodeWithCoder(base::archive::KeyedArchiver& coder) const override;
    void initWithCoder(base::archive::KeyedUnarchiver& coder) override;
};
