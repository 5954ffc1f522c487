#include "platform/ui/TextView.h"

#include <cmath>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Utf16.h"

namespace ui {

TextView::TextView(Rect frame) : View(frame) { setBackgroundColor(Color::white()); }

void TextView::setText(const std::string& text) {
    const std::string old = text_;
    text_ = text;
    attributedText_.reset();
    selectedRange_ = {utf16Count(text_), 0};
    textWasSet(old);
}

void TextView::setAttributedText(std::optional<AttributedString> text) {
    attributedText_ = std::move(text);
    text_ = attributedText_ ? attributedText_->string() : std::string();
    selectedRange_ = {utf16Count(text_), 0};
}

void TextView::setSelectedRange(TextRange range) {
    const size_t length = utf16Count(text_);
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    selectedRange_ = range;
    if (auto d = delegate()) d->textViewDidChangeSelection(*this);
}

AttributedString TextView::displayText() const { return attributedText_ ? *attributedText_ : AttributedString(text_); }

Size TextView::contentSize() const {
    const double width = bounds().width() - textContainerInset.left - textContainerInset.right - 2 * lineFragmentPadding;
    TextLayout layout(displayText(), std::max(1.0, width), font);
    const double textHeight = text_.empty() ? font.lineHeight() : layout.size().height;
    return {bounds().width(), textHeight + textContainerInset.top + textContainerInset.bottom};
}

Size TextView::sizeThatFits(Size size) const {
    const double width = (size.width > 0 ? size.width : bounds().width()) - textContainerInset.left -
                         textContainerInset.right - 2 * lineFragmentPadding;
    TextLayout layout(displayText(), std::max(1.0, width), font);
    const double textHeight = text_.empty() ? font.lineHeight() : layout.size().height;
    return {size.width > 0 ? size.width : bounds().width(),
            std::ceil(textHeight + textContainerInset.top + textContainerInset.bottom)};
}

Rect TextView::caretRectForPosition(size_t position) const {
    const double width = bounds().width() - textContainerInset.left - textContainerInset.right - 2 * lineFragmentPadding;
    const double left = textContainerInset.left + lineFragmentPadding;
    TextLayout layout(displayText(), std::max(1.0, width), font);
    const auto& lines = layout.lines();
    if (lines.empty()) return Rect::make(left, textContainerInset.top, 2, font.lineHeight());
    // The line holding position (the last line for the end).
    size_t index = lines.size() - 1;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (position < lines[i].range.end()) {
            index = i;
            break;
        }
    }
    const auto& line = lines[index];
    const std::string prefix = [&] {
        auto offsets = utf16ByteOffsets(text_);
        const size_t from = offsets[std::min(line.range.location, offsets.size() - 1)];
        const size_t to = offsets[std::min(position, offsets.size() - 1)];
        return to > from ? text_.substr(from, to - from) : std::string();
    }();
    const double x = left + line.origin.x + singleLineWidth(prefix, font);
    const double top = textContainerInset.top + line.origin.y - line.ascent;
    return Rect::make(x, top - contentOffset_.y, 2, line.ascent + line.descent);
}

std::vector<Rect> TextView::selectionRectsForRange(TextRange range) const {
    const double width =
        bounds().width() - textContainerInset.left - textContainerInset.right - 2 * lineFragmentPadding;
    const double left = textContainerInset.left + lineFragmentPadding;
    TextLayout layout(displayText(), std::max(1.0, width), font, 0, LineBreakMode::WordWrap, textAlignment);
    std::vector<Rect> rects = layout.selectionRects(range);
    for (Rect& rect : rects) rect = rect.offsetBy(left, textContainerInset.top - contentOffset_.y);
    return rects;
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
    if (!View::becomeFirstResponder()) return false;
    editing_ = true;
    auto keep = shared_from_this();
    if (auto d = delegate()) d->textViewDidBeginEditing(*this);
    base::NotificationCenter::defaultCenter().post(kTextViewTextDidBeginEditingNotification, this);
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (auto d = delegate(); d && !d->textViewShouldEndEditing(*this)) return false;
    return View::resignFirstResponder();
}

void TextView::didResignFirstResponder() {
    if (!editing_) return;
    editing_ = false;
    auto keep = weak_from_this().lock();  // a delegate may drop the screen holding the view
    if (auto d = delegate()) d->textViewDidEndEditing(*this);
    base::NotificationCenter::defaultCenter().post(kTextViewTextDidEndEditingNotification, this);
}

void TextView::touchesEnded(const Touches& touches) {
    if (editable) becomeFirstResponder();
    else View::touchesEnded(touches);
}

void TextView::replace(TextRange range, const std::string& replacement) {
    if (auto d = delegate(); d && !d->shouldChangeTextInRange(*this, range, replacement)) return;
    const std::string next = replacingRange(text_, range, replacement);
    if (attributedText_) {
        // Typing keeps the attributes of the text before the caret.
        AttributedString rebuilt;
        const TextAttributes* attrs = attributedText_->attributesAt(range.location ? range.location - 1 : 0);
        rebuilt.append(next, attrs ? *attrs : TextAttributes{});
        attributedText_ = rebuilt;
    }
    text_ = next;
    selectedRange_ = {range.location + utf16Count(replacement), 0};
    auto keep = shared_from_this();
    if (auto d = delegate()) d->textViewDidChange(*this);
    base::NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification, this);
}

void TextView::insertText(const std::string& text) {
    if (!editable) return;
    if ((text == "\n" || text == "\r") && !isReturnKeyEnabled()) return;
    replace(selectedRange_, text == "\r" ? "\n" : text);
}

void TextView::deleteBackward() {
    if (!editable) return;
    if (selectedRange_.length > 0) {
        replace(selectedRange_, "");
        return;
    }
    if (selectedRange_.location == 0) return;
    const std::string before = [&] {
        auto offsets = utf16ByteOffsets(text_);
        return text_.substr(0, offsets[std::min(selectedRange_.location, offsets.size() - 1)]);
    }();
    replace(lastCharacterRange(before), "");
}

void TextView::draw(Canvas& canvas, const Rect& rect) const {
    if (text_.empty()) return;
    const Rect b = bounds();
    const double left = textContainerInset.left + lineFragmentPadding;
    const Rect textRect = Rect::make(b.x() + left, b.y() + textContainerInset.top - contentOffset_.y,
                                     b.width() - left - textContainerInset.right - lineFragmentPadding, 1e6);
    TextLayout layout(displayText(), textRect.width(), font, 0, LineBreakMode::WordWrap, textAlignment);
    canvas.save();
    canvas.clipToRect(b);
    canvas.drawLayout(layout, textRect.origin, textColor);
    canvas.restore();
}

}  // namespace ui
