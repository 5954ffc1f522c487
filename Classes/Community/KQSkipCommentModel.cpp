/*
 * Keeps the styled texts in step with the raw ones: the setters and the record mapper both go
 * through kqx_did_assign, which restyles the text of the field it is given.
 */
#include "Classes/Community/KQSkipCommentModel.h"

#include "Classes/Community/KQStatusModel.h"

namespace {

constexpr double kMessageFontSize = 15;

}  // namespace

ui::AttributedString KQSkipCommentModel::attributedTextWithText(std::string_view text, const ui::Color& color,
                                                                double fontSize) {
    // A run is as long as the name it shows, counted in UTF-16 units, whatever the id's length.
    return KQStatusModel::attributedTextWithText(text, color, fontSize, /*linkMarker=*/false);
}

void KQSkipCommentModel::setReviewContent(std::string text) {
    reviewContent = std::move(text);
    // Writing reviewContent without this call would leave attributedContentText showing the old
    // text.
    kqx_did_assign("reviewContent");
}

void KQSkipCommentModel::setOtherReviewContent(std::string text) {
    otherReviewContent = std::move(text);
    kqx_did_assign("otherReviewContent");
}

void KQSkipCommentModel::kqx_did_assign(std::string_view field) {
    // The names must match the declared fields letter for letter. A field without a styled text,
    // such as dynamicContent, matches neither branch and changes nothing.
    if (field == "reviewContent")
        attributedContentText = attributedTextWithText(reviewContent, KQStatusModel::textColor(), kMessageFontSize);
    else if (field == "otherReviewContent")
        otherAttributedContentText =
            attributedTextWithText(otherReviewContent, KQStatusModel::textColor(), kMessageFontSize);
}
