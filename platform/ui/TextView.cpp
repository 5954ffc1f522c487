/*
 * Shows text that scrolls and, when editable, can be edited through touches and typed input. The
 * plain string, an optional attributed copy and a UTF-16 selection are the state; one cached
 * layout is derived from them. Changing the text drops that layout and sets the selection anew,
 * and the next size, caret, hit test or draw builds it again through layout(). Points and
 * rectangles pass between view and layout coordinates by the container's insets plus the line
 * padding. An editing session opens in becomeFirstResponder and closes in didResignFirstResponder,
 * with editing_ marking the time between.
 */
#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Utf16.h"

namespace ui {

TextView::TextView(Rect frame) : ScrollView(frame) { setBackgroundColor(Color::white()); }

TextView::~TextView() = default;

// The result points into the argument, so it must not outlive it. Text that is only displayed is
// kept whole, however much of it a layout then takes.
std::string_view TextView::heldPart(std::string_view text) const {
    return editable_ ? laidOutPart(text, kMaxTextLines, kMaxTextBytes) : text;
}

void TextView::setText(const std::string& text) {
    const std::string old = text_;
    text_ = heldPart(text);
    attributedText_.reset();
    // layout() compares width, font and alignment but not the text, so whatever changes the text
    // has to drop the layout itself.
    laid_.reset();
    selectedRange_ = {utf16Count(text_), 0};
    caretDidMove();
    keepOffsetWithinContent();
    textWasSet(old);
}

void TextView::setAttributedText(std::optional<AttributedString> text) {
    // The cut is measured in bytes on the plain string, then applied to the attributed one so that
    // both hold the same characters.
    if (text) text = text->prefix(heldPart(text->string()).size());
    attributedText_ = std::move(text);
    text_ = attributedText_ ? attributedText_->string() : std::string();
    laid_.reset();
    selectedRange_ = {utf16Count(text_), 0};
    caretDidMove();
    keepOffsetWithinContent();
}

void TextView::setEditable(bool editable) {
    if (editable == editable_) return;
    editable_ = editable;
    if (!editable) {
        resignFirstResponder();
        return;
    }
    // Now an input: it holds what an input holds.
    const size_t held = heldPart(text_).size();
    // Text that already fits is left alone, which keeps its selection and layout; the setters
    // below would move the caret to the end.
    if (held == text_.size()) return;
    if (attributedText_)
        setAttributedText(attributedText_->prefix(held));
    else
        setText(text_.substr(0, held));
}

void TextView::setSelectedRange(TextRange range) {
    selectedRange_ = withinText(range);
    caretDidMove();
    if (auto d = delegate()) d->textViewDidChangeSelection(*this);
}

AttributedString TextView::displayText() const { return attributedText_ ? *attributedText_ : AttributedString(text_); }

// The width lines wrap at: a view 320 wide with side insets of 8 and a padding of 5 gives 320 - 16
// - 10 = 294. It is at least 1 because TextLayout takes a width of 0 or less to mean no wrapping.
double TextView::textWidth(double viewWidth) const {
    return std::max(1.0,
                    viewWidth - textContainerInset.left - textContainerInset.right - 2 * lineFragmentPadding);
}

Size TextView::contentSize() const {
    // Empty text measures 0 high, so one line of the font stands in and leaves room for the caret.
    const double textHeight = text_.empty() ? font.lineHeight() : layout().size().height;
    return {bounds().width(), textHeight + textContainerInset.top + textContainerInset.bottom};
}

void TextView::keepOffsetWithinContent() {
    // At the start (most views, most of the time) it is within any content, laid out or not.
    if (contentOffset() == minContentOffset()) return;
    // std::clamp needs each lower bound to be no greater than its upper one.
    const Point lo = minContentOffset(), hi = maxContentOffset();
    const Point at = contentOffset();
    const Point within{std::clamp(at.x, lo.x, hi.x), std::clamp(at.y, lo.y, hi.y)};
    if (within != at) setContentOffset(within);
}

// Follows the end of the range, so a selection taller than the view is scrolled to where it ends.
void TextView::scrollRangeToVisible(TextRange range) {
    const Rect caret = caretRectForPosition(withinText(range).end());
    // The line with the container's insets around it, as far as the content goes.
    scrollRectToVisible(Rect::make(caret.x(), caret.y() - textContainerInset.top, caret.width(),
                                   caret.height() + textContainerInset.top + textContainerInset.bottom),
                        false);
}

void TextView::caretMovedByKey(size_t position) {
    if (editing_) scrollRangeToVisible({position, 0});
}

void TextView::setFrame(const Rect& frame) {
    const Size old = bounds().size;
    ScrollView::setFrame(frame);
    // A move without a change of size alters neither the wrapping nor the visible extent, so the
    // offset stays.
    if (old == frame.size) return;
    keepOffsetWithinContent();
    if (editing_) scrollRangeToVisible(selectedRange_);
}

// A width of 0 or less means the view's current one. The cached layout serves when the wrapping
// width is the same; any other width gets a temporary layout, so that measuring never replaces the
// one on screen. The height is rounded up: 40.3 of text with 16 of insets gives 57.
Size TextView::sizeThatFits(Size size) const {
    const double viewWidth = size.width > 0 ? size.width : bounds().width();
    const double width = textWidth(viewWidth);
    double textHeight = font.lineHeight();
    if (!text_.empty())
        textHeight = width == textWidth(bounds().width())
                         ? layout().size().height
                         : TextLayout(displayText(), width, font).size().height;
    return {viewWidth, std::ceil(textHeight + textContainerInset.top + textContainerInset.bottom)};
}

// The reference is good only until the text changes or a later call finds another width, font or
// alignment. The colour is not compared, since it is passed in at drawing.
const TextLayout& TextView::layout() const {
    const double width = textWidth(bounds().width());
    if (!laid_ || laidWidth_ != width || !(laidFont_ == font) || laidAlignment_ != textAlignment) {
        laid_ = std::make_shared<const TextLayout>(displayText(), width, font, 0, LineBreakMode::WordWrap,
                                                   textAlignment);
        laidWidth_ = width;
        laidFont_ = font;
        laidAlignment_ = textAlignment;
    }
    return *laid_;
}

size_t TextView::lineIndexOf(const TextLayout& layout, size_t position) {
    // A position where a line wraps belongs to the next line; one before a line break to its own.
    const auto& lines = layout.lines();
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (position < lines[i].range.end() ||
            (position == lines[i].range.end() && lines[i + 1].range.location > position))
            return i;
    return lines.empty() ? 0 : lines.size() - 1;
}

// Gives one rectangle per position, in the same order, each 2 wide whatever width the layout
// reports.
std::vector<Rect> TextView::caretRectsForPositions(const std::vector<size_t>& positions) const {
    const double left = textContainerInset.left + lineFragmentPadding, top = textContainerInset.top;
    const TextLayout& laid = layout();
    std::vector<Rect> rects;
    for (size_t position : positions) {
        if (laid.lines().empty()) {
            rects.push_back(Rect::make(left, top, 2, font.lineHeight()));
            continue;
        }
        const Rect caret = laid.caretRect(position);
        rects.push_back(Rect::make(left + caret.x(), top + caret.y(), 2, caret.height()));
    }
    return rects;
}

size_t TextView::positionAtPoint(Point point) const {
    const TextLayout& laid = layout();
    const Point at{point.x - textContainerInset.left - lineFragmentPadding, point.y - textContainerInset.top};
    // Below the text: its end.
    if (laid.lines().empty() || at.y > laid.size().height) return utf16Count(text_);
    return laid.positionAtPoint(at);
}

// Below zero goes up and above zero goes down; direction must not be zero, as the guard for the
// last line tests only for above zero. Up from the first line gives the start of the text, down
// from the last its end.
size_t TextView::positionOnAdjacentLine(size_t position, int direction) const {
    const TextLayout& laid = layout();
    const auto& lines = laid.lines();
    const size_t index = lineIndexOf(laid, position);
    if (lines.empty() || (direction < 0 && index == 0)) return 0;
    if (direction > 0 && index + 1 >= lines.size()) return utf16Count(text_);
    const size_t target = direction < 0 ? index - 1 : index + 1;
    // The same x on the other line, at the boundary nearest to it.
    const double x = laid.caretRect(position).x();
    const TextRange line = lines[target].range;
    size_t best = line.location;
    double bestDx = INFINITY;
    for (size_t stop : caretStops(text_)) {
        if (stop < line.location || stop > line.end()) continue;
        // A line's end before its line break is where its last character ends.
        if (stop == line.end() && target + 1 < lines.size() && lines[target + 1].range.location == stop)
            continue;
        const double dx = std::abs(laid.caretRect(stop).x() - x);
        // Strictly less, so the earlier of two equally near stops wins: for x 30, a stop at 24
        // beats one at 36.
        if (dx < bestDx) {
            best = stop;
            bestDx = dx;
        }
    }
    return best;
}

TextRange TextView::lineRangeAt(size_t position) const {
    const TextLayout& laid = layout();
    if (laid.lines().empty()) return {0, 0};
    TextRange line = laid.lines()[lineIndexOf(laid, position)].range;
    // Ranges count UTF-16 units while text_ is indexed by bytes: "é" is one unit but two bytes in
    // UTF-8.
    const auto offsets = utf16ByteOffsets(text_);
    // Without the line break that ends it.
    if (line.length > 0 && line.end() < offsets.size() && text_[offsets[line.end() - 1]] == '\n')
        --line.length;
    return line;
}

std::vector<Rect> TextView::selectionRectsForRange(TextRange range) const {
    const double left = textContainerInset.left + lineFragmentPadding;
    std::vector<Rect> rects = layout().selectionRects(range);
    for (Rect& rect : rects) rect = rect.offsetBy(left, textContainerInset.top);
    return rects;
}

// The delegate can refuse before anything changes. editing_ is set before it hears of the start,
// so calls it makes back into the view find it editing.
bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
    if (!View::becomeFirstResponder()) return false;
    editing_ = true;
    setCaretBlinking(true);
    if (!focusingByTap_) scrollRangeToVisible(selectedRange_);
    // Holds the view until the notification is posted, even if the delegate lets go of it. A
    // shared_ptr must already own the view, or shared_from_this throws.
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
    // Cleared before the delegate is told, so a second call from there returns at once.
    editing_ = false;
    setCaretBlinking(false);
    auto keep = weak_from_this().lock();  // a delegate may drop the screen holding the view
    if (auto d = delegate()) d->textViewDidEndEditing(*this);
    base::NotificationCenter::defaultCenter().post(kTextViewTextDidEndEditingNotification, this);
}

// The first tap only takes the focus and leaves the selection as it was; taps while editing move
// the caret. The flag stops becomeFirstResponder from scrolling to the old selection under the
// finger.
void TextView::touchesEnded(const Touches& touches) {
    if (!editable_) return ScrollView::touchesEnded(touches);
    if (editing_ && !touches.empty()) {
        setSelectedRange({closestPosition(touches.front().locationInView(this)), 0});
        return;
    }
    focusingByTap_ = true;
    becomeFirstResponder();
    focusingByTap_ = false;
}

void TextView::replaceCharacters(TextRange range, const std::string& typed) {
    if (!editable_) return;
    auto keep = shared_from_this();
    // What was typed, before it is fitted: the return key at an input's limit still reaches the
    // delegate (a chat's send), and a paste is judged whole.
    if (auto d = delegate(); d && !d->shouldChangeTextInRange(*this, range, typed)) return;
    // Fitted to the text only after the delegate has answered, as it may have changed the text
    // meanwhile.
    range = withinText(range);
    // An empty typed is a deletion and goes on. Where nothing typed fits but the range is not
    // empty, the range is still removed.
    const std::string replacement(fittingReplacement(range, typed));
    // Nothing more fits: a keystroke changes nothing.
    if (replacement.empty() && !typed.empty() && range.length == 0) return;
    const std::string next = replacingRange(text_, range, replacement);
    if (attributedText_) {
        // Typing keeps the attributes of the text before the caret.
        AttributedString rebuilt;
        // The new text is appended as one run with the attributes found just before the range, or
        // at index 0 when it starts the text; with none found, default attributes apply.
        const TextAttributes* attrs = attributedText_->attributesAt(range.location ? range.location - 1 : 0);
        rebuilt.append(next, attrs ? *attrs : TextAttributes{});
        attributedText_ = rebuilt;
    }
    text_ = next;
    laid_.reset();
    // The caret lands after what was put in: "ab" replacing a range at 3 leaves it at 5.
    selectedRange_ = {range.location + utf16Count(replacement), 0};
    caretDidMove();
    if (auto d = delegate()) d->textViewDidChange(*this);
    base::NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification, this);
    // Once the delegate has answered the change (an input bar growing with its text), in the
    // frame the view then has.
    scrollRangeToVisible(selectedRange_);
}

void TextView::insertText(const std::string& text) {
    if (!editable_) return;
    // Only a lone line break counts as the return key; longer text containing breaks passes even
    // while the key is disabled.
    if ((text == "\n" || text == "\r") && !isReturnKeyEnabled()) return;
    replaceCharacters(selectedRange_, text == "\r" ? "\n" : text);
}

void TextView::draw(Canvas& canvas, const Rect& rect) const {
    if (text_.empty()) return;
    const Point textOrigin{textContainerInset.left + lineFragmentPadding, textContainerInset.top};
    canvas.save();
    canvas.clipToRect(bounds());
    // Called to bring laid_ up to date, since the canvas is handed the shared pointer itself.
    layout();
    canvas.drawLayout(laid_, textOrigin, textColor);
    canvas.restore();
}

}  // namespace ui
