#pragma once

#include <optional>
#include <string>
#include <vector>

#include "im/client/VXMessageContent.h"
#include "im/client/VXRichContentItem.h"

// Several articles sent by a public service ("VX:PSMultiImgTxtMsg"). Only received: it
// decodes and writes no body.
class VXPublicServiceMultiRichContentMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXPublicServiceMultiRichContentMessage)
  public:
    static std::string getObjectName() { return "VX:PSMultiImgTxtMsg"; }

    // Reads every object of "articles" in order (none when it is absent or no array),
    // "extra" as text and the sender block. A body that is no JSON object changes nothing.
    void decodeWithData(const std::optional<std::string>& data) override;

    std::vector<VXRichContentItem> richConents;
    std::optional<std::string> extra;
};
