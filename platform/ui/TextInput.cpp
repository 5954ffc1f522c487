/*
 * Supplies the editing keys, pasteboard commands and caret blinking that text inputs share. It
 * holds no text: it reads text() and selectedRange(), works out a new range, and hands it to the
 * implementation's setSelectedRange or replaceCharacters. Positions for the arrow and delete keys
 * come from caretStops, so whole characters are crossed or removed. Its own state is the anchor of
 * a growing selection and the time and timer of the blinking caret, which implementations restart
 * through caretDidMove.
 */
#include "platform/ui/TextInput.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Clock.h"
#include "platform/base/Elapsed.h"
#include "platform/base/Text.h"
#include "platform/base/Timer.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Utf16.h"

namespace ui {

namespace {

bool movesBackward(CaretMove move) {
    return move == CaretMove::Left || move == CaretMove::Up || move == CaretMove::LineStart ||
           move == CaretMove::TextStart;
}

std::string substring(const std::string& text, TextRange range) {
    const auto offsets = utf16ByteOffsets(text);
    const size_t last = offsets.size() - 1;
    const size_t from = offsets[std::min(range.location, last)], to = offsets[std::min(range.end(), last)];
    return to > from ? text.substr(from, to - from) : std::string();
}

}  // namespace

size_t KeyInput::positionOnAdjacentLine(size_t, int direction) const {
    return direction < 0 ? 0 : utf16Count(text());
}

TextRange KeyInput::lineRangeAt(size_t) const {
    return {0, utf16Count(text())};
}

// The result is a view, to be used or copied while the replacement's text still lives.
std::string_view KeyInput::fittingReplacement(TextRange range, std::string_view replacement) const {
    const std::string& current = text();
    const auto offsets = utf16ByteOffsets(current);
    const size_t last = offsets.size() - 1;
    const size_t from = offsets[std::min(range.location, last)], to = offsets[std::min(range.end(), last)];
    const std::string_view before(current.data(), from), after(current.data() + to, current.size() - to);
    const size_t keptBytes = before.size() + after.size();
    // The lines of the text and of the replacement meet: a line of it joins the last line before.
    const size_t keptLines = lineCount(before) + lineCount(after) - 1;
    if (keptBytes >= kMaxTextBytes || keptLines > kMaxTextLines) return {};
    // The replacement's first line joins a kept one, hence the + 1. If the limit were 5 and 3
    // lines were kept, it could bring 3, as 3 + 3 - 1 = 5. With the lines already at the limit, a
    // replacement of one line still fits.
    return laidOutPart(replacement, kMaxTextLines - keptLines + 1, kMaxTextBytes - keptBytes);
}

TextRange KeyInput::withinText(TextRange range) const {
    const size_t length = utf16Count(text());
    // The location is cut first, so the subtraction below cannot wrap. In a text of 5 units {3,
    // 10} becomes {3, 2} and {9, 4} becomes {5, 0}.
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    return range;
}

KeyInput::~KeyInput() {
    setCaretBlinking(false);
}

void KeyInput::caretDidMove() {
    caretMovedAt_ = base::Clock::uptime();
    // The phases start again from the move.
    if (caretPhases_) setCaretBlinking(true);
}

void KeyInput::setCaretBlinking(bool blinking) {
    // The old timer is stopped before a new one is made, so restarting on each move never leaves
    // two running.
    if (caretPhases_) caretPhases_->invalidate();
    caretPhases_ = nullptr;
    if (!blinking) return;
    // The phases start from now: editing begun without a tap (Tab) shows the caret at once.
    caretMovedAt_ = base::Clock::uptime();
    // The timer only marks the moment: the caret is drawn from the clock (caretShownAt).
    caretPhases_ = base::Timer::scheduledOn(
        base::RunLoop::main(), kCaretBlinkSeconds, true, [](base::Timer&) {}, base::RunLoopMode::Common);
}

bool KeyInput::caretShownAt(double uptime) const {
    // Whole milliseconds, so that exact steps of the clock land in the half they name.
    const double since = std::max(0.0, base::elapsedSeconds(caretMovedAt_, uptime));
    // With phases of 0.5 s the caret shows at 0.3 s after the move, is hidden from 0.5 s, and
    // shows again at 1.2 s, where the remainder is 0.2.
    return std::fmod(since, 2 * kCaretBlinkSeconds) < kCaretBlinkSeconds;
}

size_t KeyInput::previousCaretStop(size_t position) const {
    const auto stops = caretStops(text());
    // lower_bound finds the first stop at or after position, so the one before it lies strictly
    // before. With stops 0, 1, 3, both 3 and 2 lead to 1, and 0 stays 0.
    auto it = std::lower_bound(stops.begin(), stops.end(), position);
    return it == stops.begin() ? 0 : *std::prev(it);
}

size_t KeyInput::nextCaretStop(size_t position) const {
    const auto stops = caretStops(text());
    auto it = std::upper_bound(stops.begin(), stops.end(), position);
    // At or past the last stop the caret stays at the end. This relies on caretStops giving at
    // least one stop, even for an empty text.
    return it == stops.end() ? stops.back() : *it;
}

size_t KeyInput::caretTarget(CaretMove move, size_t from) const {
    switch (move) {
        case CaretMove::Left:
            return previousCaretStop(from);
        case CaretMove::Right:
            return nextCaretStop(from);
        case CaretMove::Up:
            return positionOnAdjacentLine(from, -1);
        case CaretMove::Down:
            return positionOnAdjacentLine(from, 1);
        case CaretMove::LineStart:
            return lineRangeAt(from).location;
        case CaretMove::LineEnd:
            return lineRangeAt(from).end();
        case CaretMove::TextStart:
            return 0;
        case CaretMove::TextEnd:
            return utf16Count(text());
    }
    return from;
}

void KeyInput::moveCaret(CaretMove move, bool extendSelection) {
    const TextRange selection = selectedRange();
    if (!extendSelection) {
        anchor_.reset();
        // A selection first collapses to the side the key points to; Left and Right stop there.
        const size_t from = movesBackward(move) ? selection.location : selection.end();
        // With {2, 3} selected, Left puts the caret at 2 and Right at 5, while Up starts from 2
        // and Down from 5 and both then move on.
        const bool collapseOnly =
            selection.length > 0 && (move == CaretMove::Left || move == CaretMove::Right);
        const size_t to = collapseOnly ? from : caretTarget(move, from);
        setSelectedRange({to, 0});
        caretMovedByKey(to);
        return;
    }
    size_t anchor, moving;
    // The anchor counts only while it is still an end of the selection; a tap or an edit may have
    // moved the selection since. Otherwise the key's direction picks the end to move: {2, 3} with
    // Right keeps 2 and moves 5.
    if (anchor_ && (*anchor_ == selection.location || *anchor_ == selection.end())) {
        anchor = *anchor_;
        moving = anchor == selection.location ? selection.end() : selection.location;
    } else {
        anchor = movesBackward(move) ? selection.end() : selection.location;
        moving = movesBackward(move) ? selection.location : selection.end();
    }
    const size_t to = caretTarget(move, moving);
    // The moving end may cross the anchor: anchor 4 with a move to 0 gives {0, 4}. The larger
    // value comes first in the subtraction because size_t cannot go below zero.
    setSelectedRange({std::min(anchor, to), anchor > to ? anchor - to : to - anchor});
    anchor_ = anchor;
    caretMovedByKey(to);
}

size_t KeyInput::closestPosition(Point point) const {
    const size_t hit = positionAtPoint(point);
    // What is laid out may split a character the text holds (a secure field's bullets, one per
    // unit): the nearer of the character's two ends.
    const auto stops = caretStops(text());
    const auto after = std::lower_bound(stops.begin(), stops.end(), hit);
    if (after == stops.end()) return stops.back();
    if (*after == hit || after == stops.begin()) return *after;
    const size_t before = *std::prev(after);
    // A tie goes to the earlier end: in a secure field holding one emoji of two units, a hit at 1
    // between stops 0 and 2 gives 0.
    return hit - before <= *after - hit ? before : *after;
}

void KeyInput::selectAll() {
    // Anchoring at the start makes the next extending key move the end of the text's selection.
    anchor_ = 0;
    setSelectedRange({0, utf16Count(text())});
}

void KeyInput::deleteBackward() {
    const TextRange selection = selectedRange();
    if (selection.length > 0) return replaceCharacters(selection, "");
    const size_t previous = previousCaretStop(selection.location);
    // At the start of the text there is no earlier stop, so no replacement is requested. After an
    // emoji covering 1 to 3 the range is {1, 2}, the whole character.
    if (previous < selection.location) replaceCharacters({previous, selection.location - previous}, "");
}

void KeyInput::deleteForward() {
    const TextRange selection = selectedRange();
    if (selection.length > 0) return replaceCharacters(selection, "");
    const size_t next = nextCaretStop(selection.location);
    if (next > selection.location) replaceCharacters({selection.location, next - selection.location}, "");
}

bool KeyInput::copy() {
    const TextRange selection = selectedRange();
    if (selection.length == 0 || !allowsCopy()) return false;
    Pasteboard::generalPasteboard().setString(substring(text(), selection));
    return true;
}

bool KeyInput::cut() {
    // Nothing is deleted unless it was copied first, so a secure field's text stays in place.
    if (!copy()) return false;
    replaceCharacters(selectedRange(), "");
    return true;
}

bool KeyInput::paste() {
    auto pasted = Pasteboard::generalPasteboard().string();
    if (!pasted || pasted->empty()) return false;
    std::string text = base::text::validUtf8(*pasted, kMaxTextBytes);
    if (!isMultiLine()) {
        // One line takes the lines side by side.
        std::string joined;
        for (size_t i = 0; i < text.size(); ++i) {
            // The first half of a "\r\n" pair is dropped so that it becomes one space: "a\r\nb"
            // gives "a b". Working byte by byte cannot split a character, since UTF-8 uses no byte
            // of these values inside a longer one.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            joined += text[i] == '\n' || text[i] == '\r' ? ' ' : text[i];
        }
        text = std::move(joined);
    }
    // Goes past insertText, so a pasted line break is not taken for the return key.
    replaceCharacters(selectedRange(), text);
    return true;
}

}  // namespace ui
