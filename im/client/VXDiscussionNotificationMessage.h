#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"
#include "platform/base/ObjectArchive.h"

// "VX:DizNtf": something happened in a discussion. Stored, not counted as unread; the
// library itself acts on it when it arrives.
class VXDiscussionNotificationMessage : public VXMessageContent, public base::archive::Coding {
    VX_MESSAGE_CONTENT_CLASS(VXDiscussionNotificationMessage)
  public:
    static std::string getObjectName() { return "VX:DizNtf"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentPersisted; }

    // The events, and what extension holds for each.
    static constexpr int64_t kInvited = 1;           // the invited user ids, joined by ","
    static constexpr int64_t kQuit = 2;              // (not read)
    static constexpr int64_t kRenamed = 3;           // the new name
    static constexpr int64_t kRemoved = 4;           // the removed user ids, joined by ","
    static constexpr int64_t kInvitationSwitch = 5;  // "1" when invitation by members is closed

    // An absent operator or extension is stored as an empty text.
    static std::shared_ptr<VXDiscussionNotificationMessage> notificationWithType(
        int64_t type, std::optional<std::string> operatorId, std::optional<std::string> extension);

    // "type" (a number), "operator" (operatorId), "extension", taken in that order up to the
    // first absent value, then the sender. Reading takes "type" only as a JSON number.
    [[nodiscard]] std::optional<std::string> encode() const override;
    void decodeWithData(const std::optional<std::string>& data) override;

    int64_t type = 0;
    std::optional<std::string> operatorId;  // the member who acted
    std::optional<std::string> extension;

    // Archive keys "operatorId", "extension", "type" (the sender is not archived).
    [[nodiscard]] std::string archiveClassName() const override { return className(); }
    void encodeWithCoder(base::archive::KeyedArchiver& coder) const override;
    void initWithCoder(base::archive::KeyedUnarchiver& coder) override;
};
