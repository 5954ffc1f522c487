#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TextLayout.h"

namespace base {
class Timer;
}  // namespace base

namespace ui {

enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress, DecimalPad };
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };

// Where the caret goes for an arrow or a line key of a desktop keyboard.
enum class CaretMove { Left, Right, Up, Down, LineStart, LineEnd, TextStart, TextEnd };

// What the test driver and the desktop shell type into the first responder, and the editing
// keys of a desktop keyboard, the same for every text input. Positions and ranges count UTF-16
// units and stop only between characters as a reader sees them (caretStops), so that no key
// splits an emoji. An empty selection is the caret.
class KeyInput {
public:
    // What an input holds at most: what a layout shows of a text, so that nothing is sent that
    // the user could not see. Typing and a paste bring in what fits, a text set in code keeps
    // what fits of its start.
    static constexpr size_t kMaxTextLines = TextLayout::kMaxLines;  // lines as written
    static constexpr size_t kMaxTextBytes = TextLayout::kMaxBytes;

    virtual ~KeyInput();
    // One keystroke's text; "\n" is the return key.
    virtual void insertText(const std::string& text) = 0;
    // The selection, else the character before the caret.
    virtual void deleteBackward();
    virtual bool hasText() const = 0;

    virtual const std::string& text() const = 0;
    virtual TextRange selectedRange() const = 0;
    virtual void setSelectedRange(TextRange range) = 0;
    // The range replaced as typing replaces the selection (the delegate asked first, about what
    // was typed, before it is fitted to what the input holds), the caret after what came in.
    virtual void replaceCharacters(TextRange range, const std::string& text) = 0;
    virtual bool isMultiLine() const { return false; }
    // Secure entry keeps its text off the pasteboard.
    virtual bool allowsCopy() const { return true; }
    // Where the caret is drawn for each position, in the view's own coordinates (one layout of
    // the text serves them all).
    virtual std::vector<Rect> caretRectsForPositions(const std::vector<size_t>& positions) const = 0;
    Rect caretRectForPosition(size_t position) const { return caretRectsForPositions({position}).front(); }
    virtual std::vector<Rect> selectionRectsForRange(TextRange range) const = 0;
    // Where a caret at position lands one line up (direction < 0) or down; one line of text
    // has none above or below, so the caret goes to its start or its end.
    virtual size_t positionOnAdjacentLine(size_t position, int direction) const;
    // The line holding position, without its line break (one line: the whole text).
    virtual TextRange lineRangeAt(size_t position) const;

    // --- The editing keys. A move collapses the selection to its side (Left, Up: its start;
    // Right, Down: its end) before it moves the caret; with extendSelection the selection
    // grows or shrinks from the end that moved last, the other end staying put.
    void moveCaret(CaretMove move, bool extendSelection);
    void selectAll();
    // The selection, else the character after the caret.
    void deleteForward();
    // Through the general pasteboard. False when nothing happened (nothing selected, a secure
    // field's text, an empty pasteboard). The pasteboard is outside input: bytes that are not
    // UTF-8 come in as U+FFFD, and a paste brings in what fits in the input (kMaxTextLines,
    // kMaxTextBytes), whatever the pasteboard holds.
    bool copy();
    bool cut();
    bool paste();

    // The caret position nearest to a point of the view (a tap in the text while editing):
    // the nearest line, then the nearest boundary on it; below the text, its end. One hit test
    // of the laid-out text, whatever its length.
    size_t closestPosition(Point point) const;

    // The caret shows steadily for a moment after it moved or the text changed, then blinks:
    // whether it shows at that time of the clock.
    bool caretShownAt(double uptime) const;
    static constexpr double kCaretBlinkSeconds = 0.5;

  protected:
    // Implementations call this whenever the text or the selection changed.
    void caretDidMove();
    // While the input is edited its caret blinks: each phase begins with a timer on the main
    // loop, so that a window which draws only after something ran shows every phase.
    // Implementations call this as editing begins and ends.
    void setCaretBlinking(bool blinking);
    // The position of the laid-out text under a point of the view (nearest line, nearest
    // character boundary; below the text its end), found by one hit test of the layout.
    virtual size_t positionAtPoint(Point point) const = 0;
    // range cut to the text.
    TextRange withinText(TextRange range) const;
    // Of a replacement for range, the start that keeps the text within kMaxTextLines and
    // kMaxTextBytes (cut before a line break or at a character's start). Implementations take
    // what they are typed or pasted through it.
    std::string_view fittingReplacement(TextRange range, std::string_view replacement) const;
    // The character boundaries before and after position.
    size_t previousCaretStop(size_t position) const;
    size_t nextCaretStop(size_t position) const;
    // An editing key moved the caret, or the end of the selection it moves, to position (after
    // the selection was set): a view that scrolls its text brings it into sight.
    virtual void caretMovedByKey(size_t position) {}

  private:
    size_t caretTarget(CaretMove move, size_t from) const;
    // The end of the selection that stays while Shift and the arrows change it.
    std::optional<size_t> anchor_;
    double caretMovedAt_ = 0;
    std::shared_ptr<base::Timer> caretPhases_;
};

}  // namespace ui
