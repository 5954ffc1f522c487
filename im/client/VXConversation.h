#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"
#include "platform/base/ObjectArchive.h"

// A conversation of the store with its last message.
//
// Archive keys: "conversationType", "targetId", "conversationTitle", "unreadMsgCount"
// (32-bit), "isTop", "receivedStatus", "sentStatus", "receivedTime", "sentTime", "draft",
// "objectName", "senderId", "senderName", "lastestMsgId", "lastestMsg" (an object, kept only
// when the content is archivable), "jsonDict".
class VXConversation : public base::archive::Coding {
  public:
    // A conversation from a dictionary with the store's column names; jsonDict is the
    // dictionary itself and lastestMessage its "content" decoded under "object_name".
    static std::shared_ptr<VXConversation> conversationWithProperties(const nlohmann::json& columns);

    // JSON text of "conversationTitle", "targetId", "unreadMessageCount", "receivedTime",
    // "sentTime", "lastestMessageId", "objectName", "senderUserId" in this order, up to the
    // first absent value.
    [[nodiscard]] std::string description() const;

    [[nodiscard]] std::string archiveClassName() const override { return "VXConversation"; }
    void encodeWithCoder(base::archive::KeyedArchiver& coder) const override;
    void initWithCoder(base::archive::KeyedUnarchiver& coder) override;
    static void registerArchiveClasses();

    unsigned conversationType = 0;
    std::optional<std::string> targetId;
    std::optional<std::string> conversationTitle;
    int32_t unreadMessageCount = 0;
    bool isTop = false;
    unsigned receivedStatus = 0;
    unsigned sentStatus = 0;
    int64_t receivedTime = 0;
    int64_t sentTime = 0;
    std::optional<std::string> draft;
    std::optional<std::string> objectName;
    std::optional<std::string> senderUserId;
    std::optional<std::string> senderUserName;
    int64_t lastestMessageId = 0;
    std::shared_ptr<VXMessageContent> lastestMessage;
    std::shared_ptr<nlohmann::json> jsonDict;  // the last message's body, parsed
    std::optional<std::string> lastestMessageUId;
};
