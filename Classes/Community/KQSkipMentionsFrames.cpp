#include "Classes/Community/KQSkipMentionsFrames.h"

#include <cfloat>

#include "Classes/Community/KQSkipCommentFrame.h"
#include "Classes/Community/KQSkipMentionsModel.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"

ui::Size KQSkipMentionsFrames::measuredMessageText(const ui::AttributedString& text, double width) {
    if (text.empty()) return {};
    return ui::boundingSize(text, {width, FLT_MAX}, ui::StringDrawingUsesLineFragmentOrigin);
}

void KQSkipMentionsFrames::setModel(std::shared_ptr<KQSkipMentionsModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    using Frame = KQSkipCommentFrame;
    const double W = ui::Screen::main().bounds().size.width;
    headerViewF = ui::Rect::make(0, 0, W, Frame::kHeaderHeight);
    const ui::Size text = measuredMessageText(model_->attributedContentText, W - 2 * Frame::kMargin);
    commentF = ui::Rect::make(Frame::kMargin, headerViewF.maxY() + Frame::kGap, text.width, text.height);
    statusViewF = ui::Rect::make(0, commentF.maxY() + Frame::kGap, W, Frame::kStatusViewHeight);
    cellH = statusViewF.maxY() + Frame::kGap;
}
