#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"

// "VX:ReadNtf": tells the peer how far the conversation has been read. Sent, never stored.
class VXReadReceiptMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXReadReceiptMessage)
  public:
    static std::string getObjectName() { return "VX:ReadNtf"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentNone; }

    // The kind the app sends and the receive path acts on: read up to lastMessageSendTime.
    static constexpr uint32_t kReadUpToTime = 1;

    // type kReadUpToTime, lastMessageSendTime = time.
    static std::shared_ptr<VXReadReceiptMessage> notificationWithLastMessageSendTime(int64_t time);

    // "lastMessageSendTime" and "type" as JSON integers, each only when not 0; "messageUId"
    // when set. Reading takes numbers or texts of digits; a body that is not a JSON object is
    // kept in rawJSONData.
    [[nodiscard]] std::optional<std::string> encode() const override;
    void decodeWithData(const std::optional<std::string>& data) override;

    int64_t lastMessageSendTime = 0;  // ms: sent time of the newest message read
    std::optional<std::string> messageUId;
    uint32_t type = 0;
};
