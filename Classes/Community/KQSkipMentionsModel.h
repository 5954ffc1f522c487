#pragma once

#include <boost/describe/class.hpp>

#include <string>
#include <string_view>

#include "platform/ui/AttributedString.h"

// One entry of the mention messages: who mentioned whom, in which text, on which status. The
// keys are the service's. The mapper calls kqx_did_assign after each field, so the text is
// styled once, where the answer is mapped (KQSkipCommentModel's styling).
struct KQSkipMentionsModel {
    std::string fromUserId;
    std::string fromUserName;
    std::string fromUserHeadPath;
    std::string createDateTime;
    std::string gainedKnowledge;
    std::string dynamicOwerUserId;
    std::string dynamicOwerUserName;
    std::string dynamicOwerUserHeadPath;
    std::string dynamicId;
    std::string dynamicContent;

    // --- Computed from gainedKnowledge.
    ui::AttributedString attributedContentText;

    void setGainedKnowledge(std::string text);

    // For the record mapper.
    void kqx_did_assign(std::string_view field);
};
BOOST_DESCRIBE_STRUCT(KQSkipMentionsModel, (),
                      (fromUserId, fromUserName, fromUserHeadPath, createDateTime, gainedKnowledge,
                       dynamicOwerUserId, dynamicOwerUserName, dynamicOwerUserHeadPath, dynamicId, dynamicContent))
