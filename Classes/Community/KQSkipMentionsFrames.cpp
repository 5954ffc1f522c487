#include "Classes/Community/KQSkipMentionsFrames.h"

#include <cfloat>
#include <optional>

#include "Classes/Community/KQSkipCommentFrame.h"
#include "Classes/Community/KQSkipMentionsModel.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"

namespace {

// The font of every run, when they share one and set no paragraph style.
std::optional<ui::Font> uniformFont(const ui::AttributedString& text) {
    std::optional<ui::Font> font;
    for (const auto& run : text.runs()) {
        if (!run.attributes.font || run.attributes.paragraphStyle) return std::nullopt;
        if (font && !(*font == *run.attributes.font)) return std::nullopt;
        font = run.attributes.font;
    }
    return font;
}

}  // namespace

ui::Size KQSkipMentionsFrames::measuredMessageText(const ui::AttributedString& text, double width) {
    if (text.empty()) return {};
    // Colours move no glyph: a text in one font measures as its plain string, which spares the
    // layout the runs' attributes (a list of a thousand messages frames in a third less time).
    if (auto font = uniformFont(text))
        return ui::boundingSize(text.string(), *font, {width, FLT_MAX}, ui::StringDrawingUsesLineFragmentOrigin);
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
