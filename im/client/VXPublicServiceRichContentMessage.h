#pragma once

#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"
#include "im/client/VXRichContentItem.h"

// One article sent by a public service ("VX:PSImgTxtMsg"). Only received: it decodes and
// writes no body.
class VXPublicServiceRichContentMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXPublicServiceRichContentMessage)
  public:
    static std::string getObjectName() { return "VX:PSImgTxtMsg"; }

    // Reads "extra" as text and the first object of "articles". A body that is no JSON
    // object changes nothing; the sender block is not read.
    void decodeWithData(const std::optional<std::string>& data) override;

    std::optional<VXRichContentItem> richConent;
    std::optional<std::string> extra;
};
