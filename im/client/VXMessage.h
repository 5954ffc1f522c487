#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"
#include "im/client/VXMessagingTypes.h"
#include "platform/base/ObjectArchive.h"

// One message as the library hands it around. Messages are shared (std::shared_ptr); a
// copy is made with copy(), which, like the archive, does not carry messageUId.
//
// Archive keys: "conversationType", "targetId", "messageId" (64-bit), "messageDirection"
// (32-bit), "senderUserId", "receivedStatus", "sentStatus", "receivedTime", "sentTime",
// "objectName", "content" (an object, kept only when the content is archivable), "extra".
class VXMessage : public base::archive::Coding {
  public:
    VXMessage() = default;
    // Sets the five given fields, the object name registered for the content's class (absent
    // when that class is not registered) and sentTime to now in milliseconds.
    VXMessage(VXConversationType type, std::optional<std::string> targetId, VXMessageDirection direction,
              int64_t messageId, std::shared_ptr<VXMessageContent> content);
    static std::shared_ptr<VXMessage> initWithType(VXConversationType type,
                                                   std::optional<std::string> targetId,
                                                   VXMessageDirection direction, int64_t messageId,
                                                   std::shared_ptr<VXMessageContent> content);

    // A message from a dictionary with the store's column names ("conversation_category",
    // "target_id", "id", "message_direction", ...); "content" is decoded under "object_name".
    static std::shared_ptr<VXMessage> messageWithJSON(const nlohmann::json& columns);

    // A new message with every field shared except messageUId.
    [[nodiscard]] std::shared_ptr<VXMessage> copy() const;

    [[nodiscard]] std::string archiveClassName() const override { return "VXMessage"; }
    void encodeWithCoder(base::archive::KeyedArchiver& coder) const override;
    void initWithCoder(base::archive::KeyedUnarchiver& coder) override;
    // Makes the message, and the records it holds, known to the archive reader (done once at
    // start-up). The classes of archivable contents register themselves the same way.
    static void registerArchiveClasses();

    unsigned conversationType = 0;
    std::optional<std::string> targetId;
    int64_t messageId = 0;
    unsigned messageDirection = 0;
    std::optional<std::string> senderUserId;
    unsigned receivedStatus = 0;
    unsigned sentStatus = 0;
    int64_t receivedTime = 0;  // ms since 1970
    int64_t sentTime = 0;      // ms since 1970
    std::optional<std::string> objectName;
    std::shared_ptr<VXMessageContent> content;
    std::optional<std::string> extra;
    std::optional<std::string> messageUId;

  private:
    VXMessage(const VXMessage&) = default;
    VXMessage& operator=(const VXMessage&) = default;
};
