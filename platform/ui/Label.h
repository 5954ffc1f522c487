#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/PropertyObservers.h"
#include "platform/ui/View.h"

namespace ui {

class TextLayout;

// A view of text: one line by default, tail-truncated, centred vertically in its bounds.
// Setting its text tells the text's observers. It keeps the whole text it is given and shows of
// it at most what a layout takes (TextLayout::kMaxLines lines as written, TextLayout::kMaxBytes
// bytes), and of those the lines that fit in its bounds, from the first. Its layout is kept
// between draws while its text, font, bounds and the way it lays out stay.
class Label : public View, public ObservableText {
  public:
    using View::View;
    std::string className() const override { return "Label"; }

    const std::string& text() const override { return text_; }
    void setText(const std::string& text);
    const std::optional<AttributedString>& attributedText() const { return attributedText_; }
    void setAttributedText(std::optional<AttributedString> text);
    const Font& font() const { return font_; }
    // A new font also lays out the superview again (a button places its title by its size).
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color) { textColor_ = color; }
    const std::optional<Color>& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<Color> color) { highlightedTextColor_ = std::move(color); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines) { numberOfLines_ = std::max(0, lines); }
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode) { lineBreakMode_ = mode; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { adjustsFontSizeToFitWidth_ = adjusts; }
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double factor) { minimumScaleFactor_ = factor; }
    double preferredMaxLayoutWidth = 0;

    // The text as drawn (attributed text when set, else the plain text with the label's font),
    // as far as a layout takes it.
    AttributedString displayText() const;
    std::string accessibilityText() const override {
        return attributedText_ ? attributedText_->string() : text_;
    }
    // The font actually used: smaller when it shrinks to fit its width.
    Font effectiveFont() const;
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    // Where the text goes in bounds: centred vertically, limited to numberOfLines and to the
    // lines that fit.
    Rect textRectForBounds(const Rect& bounds, int numberOfLines) const;
    void draw(Canvas& canvas, const Rect& rect) const override;

  private:
    // The text laid out within a size for numberOfLines lines, as drawn: the one kept, or a new one.
    const TextLayout& layoutIn(Size size, int numberOfLines) const;
    void textChanged();

    std::string text_;
    std::optional<AttributedString> attributedText_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    std::optional<Color> highlightedTextColor_;
    bool highlighted_ = false;
    TextAlignment alignment_ = TextAlignment::Natural;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncatingTail;
    bool adjustsFontSizeToFitWidth_ = false;
    double minimumScaleFactor_ = 0;
    struct Laid;
    // Its layout is not known here, where the inherited constructors are made.
    struct DeleteLaid {
        void operator()(Laid* laid) const;
    };
    mutable std::unique_ptr<Laid, DeleteLaid> laid_;
    struct Fitted {
        double width = 0;
        int numberOfLines = 0;
        LineBreakMode mode = LineBreakMode::WordWrap;
        Font font;
        Size size;
    };
    mutable std::optional<Fitted> fitted_;  // the last sizeThatFits
};

}  // namespace ui
