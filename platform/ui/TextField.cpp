/*
 * Keeps one line of text with a selection in UTF-16 units, edits it, and places and draws it in
 * the room left by the border and side views. Keystrokes pass through insertText to
 * replaceCharacters, where the delegate may refuse before the text is cut to the limits, stored
 * and announced. Drawing while editing, caret rectangles, selection rectangles and hit testing
 * share layout() and textOriginX(), so they must keep using the same origin to stay aligned.
 * Changes to text_ are followed by setSelectedRange, which keeps the selection inside the new
 * text.
 */
#include "platform/ui/TextField.h"

#include <algorithm>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Utf16.h"

namespace ui {

// Turns UTF-16 positions into byte offsets through a table that has one more entry than the text
// has units, the last being the end of the text. Both ends are cut to the text: in "abc",
// replacing {1, 5} with "X" uses units 1 to 3 and gives "aX".
std::string replacingRange(const std::string& text, TextRange range, const std::string& replacement) {
    const auto offsets = utf16ByteOffsets(text);
    const size_t length = offsets.size() - 1;
    const size_t start = std::min(range.location, length), end = std::min(range.end(), length);
    return text.substr(0, offsets[start]) + replacement + text.substr(offsets[end]);
}

// The old view leaves the hierarchy before its pointer is overwritten. Passing null just removes
// it.
void TextField::setLeftView(std::shared_ptr<View> view) {
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    if (leftView_) addSubview(leftView_);
    setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> view) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    if (rightView_) addSubview(rightView_);
    setNeedsLayout();
}

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    // A refusal keeps the keyboard down: the field never becomes first responder.
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (!Control::becomeFirstResponder()) return false;
    // Set before the delegate and the actions run, so that they already see isEditing() as true.
    editing_ = true;
    // Clearing comes before the selection is set, so the caret lands at 0 and not at the old
    // text's end.
    if (clearsOnBeginEditing) text_.clear();
    setSelectedRange({utf16Count(text_), 0});
    setCaretBlinking(true);
    // The callbacks below may release the last outside reference to the field, while this is still
    // used after them.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    base::NotificationCenter::defaultCenter().post(kTextFieldTextDidBeginEditingNotification, this);
    return true;
}

// Only asks and passes on; the work of ending editing is in didResignFirstResponder(). A field
// that is not first responder has nothing to give up and reports success without asking the
// delegate.
bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
    return Control::resignFirstResponder();
}

void TextField::didResignFirstResponder() {
    // Each begin gets one end: a call with no editing under way sends nothing.
    if (!editing_) return;
    editing_ = false;
    setCaretBlinking(false);
    // lock() gives null when no shared owner is left, where shared_from_this() would throw.
    auto keep = weak_from_this().lock();  // a delegate may drop the screen holding the field
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    base::NotificationCenter::defaultCenter().post(kTextFieldTextDidEndEditingNotification, this);
}

void TextField::touchesEnded(const Touches& touches) {
    // Both states are read before Control handles the touch, so the choice below rests on how
    // things stood when the tap ended. A tap that starts editing leaves the caret at the end of
    // the text; one made during editing puts it under the finger.
    const bool wasTracking = isEnabled();
    const bool wasEditing = editing_;
    Control::touchesEnded(touches);
    if (!wasTracking || !isTouchInside()) return;
    if (wasEditing && !touches.empty()) {
        setSelectedRange({closestPosition(touches.front().locationInView(this)), 0});
        return;
    }
    becomeFirstResponder();
}

void TextField::setSelectedRange(TextRange range) {
    selectedRange_ = withinText(range);
    caretDidMove();
}

void TextField::replaceCharacters(TextRange range, const std::string& typed) {
    auto keep = shared_from_this();
    // What was typed, before it is fitted to what the field holds: a paste is judged whole.
    if (auto d = delegate(); d && !d->shouldChangeCharactersInRange(*this, range, typed)) return;
    // Cut to the text only after the delegate has answered, since it may have changed the text
    // meanwhile.
    range = withinText(range);
    const std::string replacement(fittingReplacement(range, typed));
    // Nothing more fits: a keystroke changes nothing.
    if (replacement.empty() && !typed.empty() && range.length == 0) return;
    text_ = replacingRange(text_, range, replacement);
    // Counted in UTF-16 units, not bytes: an emoji of two units put in at 1 leaves the caret at 3.
    setSelectedRange({range.location + utf16Count(replacement), 0});
    sendActionsForControlEvents(ControlEventEditingChanged);
    base::NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, this);
}

void TextField::insertText(const std::string& text) {
    // Return leaves the text as it is, and the delegate's answer does not hold back the action.
    // Only a string that is exactly one line break counts as the key; a longer text containing one
    // is inserted.
    if (text == "\n" || text == "\r") {
        auto keep = shared_from_this();
        if (auto d = delegate()) d->textFieldShouldReturn(*this);
        sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
        return;
    }
    replaceCharacters(selectedRange_, text);
}

void TextField::setText(const std::string& text) {
    // Copied before the text changes, because the observers are told the old value, last of all,
    // when text and caret already agree.
    const std::string old = text_;
    text_ = laidOutPart(text, kMaxTextLines, kMaxTextBytes);
    setSelectedRange({utf16Count(text_), 0});
    textWasSet(old);
}

// Announced like typing, but the delegate is asked through textFieldShouldClear and not
// shouldChangeCharactersInRange.
void TextField::clear() {
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return;
    text_.clear();
    setSelectedRange({0, 0});
    auto keep = shared_from_this();
    sendActionsForControlEvents(ControlEventEditingChanged);
    base::NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, this);
}

std::string TextField::displayedText() const {
    if (!secureTextEntry) return text_;
    std::string bullets;
    // One bullet per UTF-16 unit keeps positions in the bullets equal to positions in the text, so
    // selection and caret need no conversion. An emoji of two units shows as two bullets.
    for (size_t i = 0, n = utf16Count(text_); i < n; ++i) bullets += "\u2022";
    return bullets;
}

bool TextField::shows(TextFieldViewMode mode) const {
    switch (mode) {
        case TextFieldViewMode::Always: return true;
        case TextFieldViewMode::WhileEditing: return editing_;
        case TextFieldViewMode::UnlessEditing: return !editing_;
        case TextFieldViewMode::Never: return false;
    }
    return false;
}

Rect TextField::leftViewRectForBounds(const Rect& bounds) const {
    if (!leftView_) return {};
    const Size s = leftView_->bounds().size;
    return Rect::make(bounds.x(), bounds.midY() - s.height / 2, s.width, s.height);
}

Rect TextField::rightViewRectForBounds(const Rect& bounds) const {
    if (!rightView_) return {};
    const Size s = rightView_->bounds().size;
    return Rect::make(bounds.maxX() - s.width, bounds.midY() - s.height / 2, s.width, s.height);
}

// The border's margin and the left view overlap, while the right view's width comes off what the
// margin left. With bounds 200 wide from 0, a border, and shown side views 30 and 20 wide, the
// margin gives 7 to 193, the left view moves the start to max(7, 30) = 30, and the right view
// moves the end to 173.
Rect TextField::textRectForBounds(const Rect& bounds) const {
    Rect r = bounds;
    if (borderStyle != TextBorderStyle::None) r = r.insetBy(7, 0);
    if (leftView_ && shows(leftViewMode)) {
        const double w = leftViewRectForBounds(bounds).maxX() - bounds.x();
        r = Rect::make(std::max(r.x(), bounds.x() + w), r.y(), r.maxX() - std::max(r.x(), bounds.x() + w), r.height());
    }
    if (rightView_ && shows(rightViewMode)) r.size.width -= rightViewRectForBounds(bounds).width();
    return r;
}

void TextField::layoutSubviews() {
    if (leftView_) {
        leftView_->setHidden(!shows(leftViewMode));
        leftView_->setFrame(leftViewRectForBounds(bounds()));
    }
    if (rightView_) {
        rightView_->setHidden(!shows(rightViewMode));
        rightView_->setFrame(rightViewRectForBounds(bounds()));
    }
}

// Only the height is worked out, from the font and border: a line height of 20 gives 32 with a
// rounded border and 24 otherwise. The width stays as it is and the offered size is ignored.
Size TextField::sizeThatFits(Size) const {
    const double h = font.lineHeight() + (borderStyle == TextBorderStyle::RoundedRect ? 12 : 4);
    return {bounds().width(), h};
}

const std::shared_ptr<const TextLayout>& TextField::layout() const {
    std::string shown = displayedText();
    // Comparing the shown string and the font makes explicit invalidation needless: switching
    // secureTextEntry changes the string and so leads to a new layout. The returned reference is
    // to the member itself, so a later call may change what it points to.
    if (!laid_ || shown != laidText_ || !(font == laidFont_)) {
        laid_ = std::make_shared<const TextLayout>(AttributedString(shown), 0, font);
        laidText_ = std::move(shown);
        laidFont_ = font;
    }
    return laid_;
}

double TextField::lineHeight(const TextLayout& layout) const {
    const auto& lines = layout.lines();
    // A layout without lines still needs a caret height, which then comes from the font.
    return lines.empty() ? font.lineHeight() : lines.front().ascent + lines.front().descent;
}

double TextField::textOriginX(const TextLayout& layout, const Rect& rect) const {
    const double width = layout.size().width;
    // While editing, a text too wide for the field slides left until the caret shows.
    if (editing_ && width + 2 > rect.width()) {
        const double caret = layout.caretRect(selectedRange_.end()).x();
        // The 2 is the caret's width. In a rect 100 wide at x 10, with text 150 wide and the caret
        // at 120, the slide is 120 + 2 - 100 = 22, so the text starts at -12 and the caret ends at
        // 110, the right edge. A caret at 50 gives no slide. The condition above keeps the upper
        // bound above zero, as std::clamp needs.
        return rect.x() - std::clamp(caret + 2 - rect.width(), 0.0, width + 2 - rect.width());
    }
    switch (textAlignment) {
        case TextAlignment::Center:
            return rect.x() + (rect.width() - width) / 2;
        case TextAlignment::Right:
            return rect.maxX() - width;
        default:
            return rect.x();
    }
}

std::vector<Rect> TextField::caretRectsForPositions(const std::vector<size_t>& positions) const {
    const Rect r = textRectForBounds(bounds());
    const TextLayout& layout = *this->layout();
    const double height = lineHeight(layout), origin = textOriginX(layout, r);
    // The caret of an empty field stands where its first character will.
    const double nudge = !text_.empty()                           ? 0
                         : textAlignment == TextAlignment::Center ? 1
                         : textAlignment == TextAlignment::Right  ? 2
                                                                  : 0;
    std::vector<Rect> rects;
    for (size_t position : positions)
        rects.push_back(
            Rect::make(origin + layout.caretRect(position).x() - nudge, r.midY() - height / 2, 2, height));
    return rects;
}

size_t TextField::positionAtPoint(Point point) const {
    const Rect r = textRectForBounds(bounds());
    const TextLayout& layout = *this->layout();
    // One line: the point's height does not matter.
    return layout.positionAtPoint({point.x - textOriginX(layout, r), lineHeight(layout) / 2});
}

std::vector<Rect> TextField::selectionRectsForRange(TextRange range) const {
    const Rect r = textRectForBounds(bounds());
    const TextLayout& layout = *this->layout();
    std::vector<Rect> rects = layout.selectionRects(range);
    // The layout's rectangles start at its own origin; this moves them to the drawn text, slide
    // included.
    for (Rect& rect : rects) rect = rect.offsetBy(textOriginX(layout, r), r.midY() - lineHeight(layout) / 2);
    return rects;
}

void TextField::draw(Canvas& canvas, const Rect& rect) const {
    const Rect b = bounds();
    if (borderStyle == TextBorderStyle::RoundedRect) {
        canvas.fillRoundedRect(b, 5, Color::white());
        canvas.strokeRoundedRect(b, 5, Color::white(0.8), 0.5);
    } else if (borderStyle == TextBorderStyle::Line || borderStyle == TextBorderStyle::Bezel) {
        canvas.strokeRect(b, Color::black(), 1);
    }
    // The placeholder depends on the text alone, so an empty field shows it during editing too.
    if (!text_.empty() && editing_) {
        // One line, slid to the caret, clipped to the text's room.
        const Rect r = textRectForBounds(b);
        const auto& laid = layout();
        // save and restore keep the clip from reaching whatever is drawn next.
        canvas.save();
        canvas.clipToRect(r.insetBy(-1, -1));
        canvas.drawLayout(laid, {textOriginX(*laid, r), r.midY() - laid->size().height / 2}, textColor);
        canvas.restore();
    } else if (!text_.empty()) {
        // One line, as the phone's field: a text too long for it ends in "…", never wraps
        // onto lines the field has no room for.
        canvas.drawText(displayedText(), textRectForBounds(b), font, textColor, textAlignment,
                        LineBreakMode::TruncatingTail);
    } else if (placeholder_ && !placeholder_->empty()) {
        canvas.drawText(*placeholder_, placeholderRectForBounds(b), font, placeholderColor, textAlignment,
                        LineBreakMode::TruncatingTail);
    }
}

}  // namespace ui
