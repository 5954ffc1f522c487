#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/AttributedString.h"

namespace ui {
struct Color;
}

// One entry of the comment messages: a comment someone left on one of the user's statuses,
// or the user on someone else's, with the commented status. The keys are the service's,
// letter for letter (dynamicOwerUserId included). isOtherComment is set by the list, never
// read from the answer: true for comments others made.
//
// The mapper assigns the fields in the order declared and calls kqx_did_assign after each, so
// the display texts are styled once, where the answer is mapped. Screens that change a text go
// through the setters.
struct KQSkipCommentModel {
    int64_t reviewId = 0;
    std::string fromUserId;
    std::string fromUserName;
    std::string fromUserHeadPath;
    std::string createDateTime;
    std::string reviewContent;
    // A second text shown under the first when not empty: the comment this one answers.
    std::string otherReviewContent;
    std::string dynamicOwnerHeadPath;
    std::string dynamicOwnerName;
    std::string dynamicOwerUserId;
    std::string dynamicContent;
    std::string dynamicId;
    std::string sourceDynamicId;
    std::string dynamicType;
    bool isOtherComment = false;

    // --- Computed from the texts above.
    ui::AttributedString attributedContentText;
    ui::AttributedString otherAttributedContentText;

    void setReviewContent(std::string text);
    void setOtherReviewContent(std::string text);

    // A message text as it shows: mentions become names in the accent colour, listed as
    // tappable runs under "specials" on the first character; a colon after a mention becomes
    // the full-width one. The feed's styling without its link marker.
    [[nodiscard]] static ui::AttributedString attributedTextWithText(std::string_view text, const ui::Color& color,
                                                                     double fontSize);

    // For the record mapper.
    void kqx_did_assign(std::string_view field);
};
BOOST_DESCRIBE_STRUCT(KQSkipCommentModel, (),
                      (reviewId, fromUserId, fromUserName, fromUserHeadPath, createDateTime, reviewContent,
                       otherReviewContent, dynamicOwnerHeadPath, dynamicOwnerName, dynamicOwerUserId,
                       dynamicContent, dynamicId, sourceDynamicId, dynamicType))
