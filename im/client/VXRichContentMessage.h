#pragma once

#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"

// "VX:ImgTextMsg": an article card with title, summary line, picture and link.
class VXRichContentMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXRichContentMessage)
  public:
    static std::string getObjectName() { return "VX:ImgTextMsg"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentCounted; }

    // Every value not given becomes an empty text (and so is written).
    static std::shared_ptr<VXRichContentMessage> messageWithTitle(std::optional<std::string> title,
                                                                  std::optional<std::string> digest,
                                                                  std::optional<std::string> imageURL,
                                                                  std::optional<std::string> url,
                                                                  std::optional<std::string> extra);
    // The same without a link: url is an empty text.
    static std::shared_ptr<VXRichContentMessage> messageWithTitle(std::optional<std::string> title,
                                                                  std::optional<std::string> digest,
                                                                  std::optional<std::string> imageURL,
                                                                  std::optional<std::string> extra);

    // Body keys: "title", "content" (the digest), "imageUri", "url", "extra", each when set.
    [[nodiscard]] std::optional<std::string> encode() const override;
    void decodeWithData(const std::optional<std::string>& data) override;

    std::optional<std::string> title;
    std::optional<std::string> digest;    // the summary line
    std::optional<std::string> imageURL;  // the picture
    std::optional<std::string> url;       // opened on tap
    std::optional<std::string> extra;
};
