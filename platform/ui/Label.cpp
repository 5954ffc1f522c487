/*
 * Holds a label's text, measures it and draws it. Two results are kept: sizeThatFits() remembers
 * its last answer in fitted_, and layoutIn() remembers the last full layout in laid_, which draw()
 * and textRectForBounds() share. A change of text drops both through textChanged(). The other
 * properties are compared with the stored ones at the next use, so their setters need not touch
 * either.
 */
#include "platform/ui/Label.h"

#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/ui/TextLayout.h"

namespace ui {

// What the kept layout was laid out from, beside the text.
struct Label::Laid {
    Size size;
    double ownWidth = 0;  // the label's, which the font that fits its width follows
    int numberOfLines = 0;
    Font font;
    bool adjustsFontSizeToFitWidth = false;
    double minimumScaleFactor = 0;
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode mode = LineBreakMode::WordWrap;
    TextLayout layout;
};

void Label::DeleteLaid::operator()(Laid* laid) const {
    delete laid;
}

void Label::textChanged() {
    laid_.reset();
    fitted_.reset();
}

void Label::setFont(const Font& font) {
    font_ = font;
    if (auto parent = superview()) parent->setNeedsLayout();
}

void Label::setText(const std::string& text) {
    // Copied before text_ is overwritten, because textWasSet() is given the previous text.
    const std::string old = text_;
    text_ = text;
    attributedText_.reset();
    textChanged();
    textWasSet(old);
}

void Label::setAttributedText(std::optional<AttributedString> text) {
    attributedText_ = std::move(text);
    // text_ mirrors the attributed string, so the checks for empty text work for both kinds;
    // nullopt leaves the label empty.
    text_ = attributedText_ ? attributedText_->string() : std::string();
    textChanged();
}

AttributedString Label::displayText() const {
    const std::string& whole = attributedText_ ? attributedText_->string() : text_;
    const size_t shown = laidOutPart(whole).size();
    if (attributedText_) return attributedText_->prefix(shown);
    return AttributedString(text_.substr(0, shown));
}

Font Label::effectiveFont() const {
    // Only plain text on one line shrinks; otherwise the font is used as set.
    if (!adjustsFontSizeToFitWidth_ || numberOfLines_ != 1 || attributedText_) return font_;
    return fontFittingWidth(text_, font_, bounds().width(), minimumScaleFactor_);
}

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return {0, 0};
    const double width = size.width > 0 ? size.width : 1e7;
    // One line is measured with Clip and a layout width of 0, so the size asked for then matters
    // only as part of the key of fitted_.
    const LineBreakMode mode = numberOfLines_ == 1 ? LineBreakMode::Clip : lineBreakMode_;
    if (fitted_ && fitted_->width == width && fitted_->numberOfLines == numberOfLines_ &&
        fitted_->mode == mode && fitted_->font == font_)
        return fitted_->size;
    const TextLayout layout(displayText(), numberOfLines_ == 1 ? 0 : width, font_, size_t(numberOfLines_),
                            mode);
    const Size s = layout.size();
    // Rounded up to whole units: 40.2 by 19.5 is kept as 41 by 20.
    fitted_ = Fitted{width, numberOfLines_, mode, font_, {std::ceil(s.width), std::ceil(s.height)}};
    return fitted_->size;
}

Size Label::intrinsicContentSize() const {
    return sizeThatFits({preferredMaxLayoutWidth > 0 ? preferredMaxLayoutWidth : 0, 0});
}

const TextLayout& Label::layoutIn(Size size, int numberOfLines) const {
    // The text is not compared, since textChanged() has already dropped the layout by then. The
    // reference returned lasts until the next new layout or text.
    const auto kept = [&](const Laid& laid) {
        return laid.size == size && laid.ownWidth == bounds().width() &&
               laid.numberOfLines == numberOfLines && laid.font == font_ &&
               laid.adjustsFontSizeToFitWidth == adjustsFontSizeToFitWidth_ &&
               laid.minimumScaleFactor == minimumScaleFactor_ && laid.alignment == alignment_ &&
               laid.mode == lineBreakMode_;
    };
    if (!laid_ || !kept(*laid_)) {
        laid_.reset(new Laid{
            size, bounds().width(), numberOfLines, font_, adjustsFontSizeToFitWidth_, minimumScaleFactor_,
            alignment_, lineBreakMode_,
            TextLayout(displayText(), size.width, effectiveFont(), size_t(std::max(0, numberOfLines)),
                       lineBreakMode_, alignment_, size.height)});
    }
    return laid_->layout;
}

Rect Label::textRectForBounds(const Rect& bounds, int numberOfLines) const {
    if (text_.empty()) return Rect::make(bounds.x(), bounds.midY(), 0, 0);
    Size s = layoutIn(bounds.size, numberOfLines).size();
    s.width = std::min(s.width, bounds.width());
    s.height = std::min(s.height, bounds.height());
    double x = bounds.x();
    // In bounds at x 10, 100 wide, a text 40 wide starts at 40 when centred and at 70 when
    // right-aligned.
    if (alignment_ == TextAlignment::Center) x = bounds.midX() - s.width / 2;
    if (alignment_ == TextAlignment::Right) x = bounds.maxX() - s.width;
    return Rect::make(x, bounds.midY() - s.height / 2, s.width, s.height);
}

void Label::draw(Canvas& canvas, const Rect& rect) const {
    const Rect b = bounds();
    if (text_.empty() || b.width() <= 0) return;
    const Color color = highlighted_ && highlightedTextColor_ ? *highlightedTextColor_ : textColor_;
    canvas.drawLayoutInRect(layoutIn(b.size, numberOfLines_), b, color);
}

}  // namespace ui
