#pragma once

#include <memory>
#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"
#include "im/client/VXPublicServiceMenuItem.h"

// The user's answer to a public service's menu ("VX:PSCmd"): "CLICK" with an item's id or
// "VIEW" with its url. Only sent: it encodes, and decoding changes nothing. Neither stored
// nor counted.
class VXPublicServiceCommandMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXPublicServiceCommandMessage)
  public:
    static std::string getObjectName() { return "VX:PSCmd"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentNone; }

    // "CLICK" with the id of a click item, "VIEW" with the url of a view item; nullptr (and a
    // log line) for a group item, which is never sent.
    static std::shared_ptr<VXPublicServiceCommandMessage> messageFromMenuItem(const VXPublicServiceMenuItem& item);
    static std::shared_ptr<VXPublicServiceCommandMessage> messageWithCommand(std::optional<std::string> command,
                                                                             std::optional<std::string> data);

    // {"cmd", "data" when set, "extra" when set, "user" when the sender is set}; a content
    // without a command writes an empty "cmd".
    [[nodiscard]] std::optional<std::string> encode() const override;
    void decodeWithData(const std::optional<std::string>& data) override;

    std::optional<std::string> command;
    std::optional<std::string> data;
    std::optional<std::string> extra;
};
