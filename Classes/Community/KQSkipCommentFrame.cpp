/*
 * Computes a comment row from top to bottom, each rectangle starting from the bottom of the one
 * above, so the order of the steps matters.
 */
#include "Classes/Community/KQSkipCommentFrame.h"

#include "Classes/Community/KQSkipCommentModel.h"
#include "Classes/Community/KQSkipMentionsFrames.h"
#include "platform/ui/Screen.h"

void KQSkipCommentFrame::setModel(std::shared_ptr<KQSkipCommentModel> model) {
    model_ = std::move(model);
    // A null record leaves the earlier rectangles and cellH as they were.
    if (!model_) return;
    const double W = ui::Screen::main().bounds().size.width;
    const double textWidth = W - 2 * kMargin;
    headerViewF = ui::Rect::make(0, 0, W, kHeaderHeight);
    const ui::Size first = KQSkipMentionsFrames::measuredMessageText(model_->attributedContentText, textWidth);
    commentF1 = ui::Rect::make(kMargin, headerViewF.maxY() + kGap, first.width, first.height);
    if (!model_->otherReviewContent.empty()) {
        separateLineF1 = ui::Rect::make(0, commentF1.maxY() + kGap, W, 1);
        const ui::Size second =
            KQSkipMentionsFrames::measuredMessageText(model_->otherAttributedContentText, textWidth);
        commentF2 = ui::Rect::make(kMargin, separateLineF1.maxY() + kGap, second.width, second.height);
        separateLineF2 = ui::Rect::make(0, commentF2.maxY() + kGap, W, 1);
    } else {
        separateLineF1 = ui::Rect::make(0, commentF1.maxY() + kGap, W, 0);
        commentF2 = ui::Rect::make(kMargin, separateLineF1.maxY(), 0, 0);
        separateLineF2 = ui::Rect::make(0, commentF2.maxY(), W, 0);
    }
    statusViewF = ui::Rect::make(0, separateLineF2.maxY() - 1, W, kStatusViewHeight);
    cellH = statusViewF.maxY() + kGap;
}
