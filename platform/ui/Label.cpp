#include "platform/ui/Label.h"

#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/ui/TextLayout.h"

namespace ui {

void Label::setFont(const Font& font) {
    font_ = font;
    if (auto parent = superview()) parent->setNeedsLayout();
}

void Label::setText(const std::string& text) {
    const std::string old = text_;
    text_ = text;
    attributedText_.reset();
    textWasSet(old);
}

void Label::setAttributedText(std::optional<AttributedString> text) {
    attributedText_ = std::move(text);
    text_ = attributedText_ ? attributedText_->string() : std::string();
}

AttributedString Label::displayText() const {
    const std::string& whole = attributedText_ ? attributedText_->string() : text_;
    const size_t shown = laidOutPart(whole).size();
    if (attributedText_) return attributedText_->prefix(shown);
    return AttributedString(text_.substr(0, shown));
}

Font Label::effectiveFont() const {
    if (!adjustsFontSizeToFitWidth_ || numberOfLines_ != 1 || attributedText_) return font_;
    return fontFittingWidth(text_, font_, bounds().width(), minimumScaleFactor_);
}

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return {0, 0};
    const double width = size.width > 0 ? size.width : 1e7;
    TextLayout layout(displayText(), numberOfLines_ == 1 ? 0 : width, font_, size_t(numberOfLines_),
                      numberOfLines_ == 1 ? LineBreakMode::Clip : lineBreakMode_);
    const Size s = layout.size();
    return {std::ceil(s.width), std::ceil(s.height)};
}

Size Label::intrinsicContentSize() const {
    return sizeThatFits({preferredMaxLayoutWidth > 0 ? preferredMaxLayoutWidth : 0, 0});
}

Rect Label::textRectForBounds(const Rect& bounds, int numberOfLines) const {
    if (text_.empty()) return Rect::make(bounds.x(), bounds.midY(), 0, 0);
    TextLayout layout(displayText(), bounds.width(), effectiveFont(), size_t(std::max(0, numberOfLines)),
                      lineBreakMode_, alignment_, bounds.height());
    Size s = layout.size();
    s.width = std::min(s.width, bounds.width());
    s.height = std::min(s.height, bounds.height());
    double x = bounds.x();
    if (alignment_ == TextAlignment::Center) x = bounds.midX() - s.width / 2;
    if (alignment_ == TextAlignment::Right) x = bounds.maxX() - s.width;
    return Rect::make(x, bounds.midY() - s.height / 2, s.width, s.height);
}

void Label::draw(Canvas& canvas, const Rect& rect) const {
    if (text_.empty()) return;
    const Color color = highlighted_ && highlightedTextColor_ ? *highlightedTextColor_ : textColor_;
    canvas.drawAttributedText(displayText(), bounds(), effectiveFont(), color, alignment_, lineBreakMode_, numberOfLines_,
                              true);
}

}  // namespace ui
