#pragma once

#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"
#include "platform/base/ObjectArchive.h"

// "VX:TxtMsg": a chat text, stored and counted as unread.
class VXTextMessage : public VXMessageContent, public base::archive::Coding {
    VX_MESSAGE_CONTENT_CLASS(VXTextMessage)
  public:
    static std::string getObjectName() { return "VX:TxtMsg"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentCounted; }

    static std::shared_ptr<VXTextMessage> messageWithContent(std::optional<std::string> content);

    // "content" is always written: a message without a text writes an empty one.
    [[nodiscard]] std::optional<std::string> encode() const override;
    void decodeWithData(const std::optional<std::string>& data) override;

    std::optional<std::string> content;
    std::optional<std::string> extra;  // free text for the app

    // Archive keys "content", "extra" (the sender is not archived).
    [[nodiscard]] std::string archiveClassName() const override { return className(); }
    void encodeWithCoder(base::archive::KeyedArchiver& coder) const override;
    void initWithCoder(base::archive::KeyedUnarchiver& coder) override;
};
