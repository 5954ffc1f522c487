#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Geometry.h"

namespace ui {

enum StringDrawingOptions : unsigned {
    StringDrawingUsesLineFragmentOrigin = 1 << 0,
    StringDrawingUsesFontLeading = 1 << 1,
    StringDrawingTruncatesLastVisibleLine = 1 << 5,
};

// Measuring text, as the screens size their rows and labels. Sizes are fractional and
// never rounded; empty text measures 0 x 0. Without UsesLineFragmentOrigin the text is
// measured as one line. A bounded height keeps only the lines that fit (at least none).
Size boundingSize(const std::string& text, const Font& font, Size maxSize,
                  unsigned options = StringDrawingUsesLineFragmentOrigin,
                  LineBreakMode mode = LineBreakMode::WordWrap);
Size boundingSize(const AttributedString& text, Size maxSize, unsigned options = StringDrawingUsesLineFragmentOrigin,
                  const Font& defaultFont = Font::systemFont(17));
double singleLineWidth(const std::string& text, const Font& font);
// The font at the size that fits text on one line within width, never smaller than
// minimumScaleFactor of its own (0: any size); the font itself where the text fits.
Font fontFittingWidth(const std::string& text, const Font& font, double width, double minimumScaleFactor);
// The UTF-16 positions a caret may stand at in text: the start, the end and every boundary
// between two characters as a reader sees them (an emoji sequence joined by zero-width
// joiners, a flag or a letter with its combining marks is one), ascending.
std::vector<size_t> caretStops(std::string_view text);

// A laid-out block of attributed text: its lines for hit-testing and drawing.
//
// Whatever the text holds, a layout takes of it only its first kMaxLines lines as written (each
// ended by a line break) within its first kMaxBytes bytes: the rest is left out of the lines,
// the hit tests, the drawing and the size, never out of the text a view keeps.
//
// Pango is never handed more than kMaxPieceBytes bytes in one layout, so that a text costs time in
// proportion to its length whatever its shape: many short lines, or one word of 64 KB, which Pango
// given it whole wraps in time that grows with its square. Paragraphs are laid out in blocks of a
// few, each block on its own; a paragraph longer than kMaxPieceBytes is laid out a part at a time,
// each part from where the last line of the one before began, which gives the lines, carets and
// hit tests of one layout of the whole. Only a line longer than kMaxPieceBytes differs: wrapped,
// it ends where a line may break (or between two characters) at that bound; unwrapped, it is made
// of parts side by side, each shaped on its own.
//
// A truncating mode that leaves out text that shows (by maxLines, by maxHeight, or the lines after
// a paragraph that fits) ends the last line shown in an ellipsis.
class TextLayout {
public:
  static constexpr size_t kMaxLines = 2000;
  static constexpr size_t kMaxBytes = 64 * 1024;
  // The most bytes of text one Pango layout is handed. Lines of real text are far shorter: a line
  // of 355 points holds about 150 bytes of Chinese in 7-point type.
  static constexpr size_t kMaxPieceBytes = 1024;

  struct Line {
      Point origin;  // baseline origin, relative to the layout's top-left
      double width = 0;
      double ascent = 0;
      double descent = 0;
      TextRange range;  // UTF-16
    };

    // width <= 0: no wrapping. maxLines == 0: any number of lines; else at most that many, over
    // the whole text, the last one ending in an ellipsis where a truncating mode leaves text out
    // (wrapped text only). maxHeight > 0: only the lines that fit in that height, and at least the
    // first. The default font and colour apply where the runs have none.
    TextLayout(const AttributedString& text, double width, const Font& defaultFont, size_t maxLines = 0,
               LineBreakMode mode = LineBreakMode::WordWrap, TextAlignment alignment = TextAlignment::Natural,
               double maxHeight = 0);
    ~TextLayout();
    TextLayout(TextLayout&&) noexcept;
    TextLayout& operator=(TextLayout&&) noexcept;

    Size size() const;
    const std::vector<Line>& lines() const;
    // The UTF-16 index of the character at point (layout coordinates), or none when the
    // point is above the first line, below the last or beside a line's extent.
    std::optional<size_t> indexAtPoint(Point point) const;
    // The UTF-16 index for an x position on one line, from the line's origin.
    size_t indexForX(size_t lineIndex, double x) const;
    // The caret position nearest to a point (layout coordinates), by one hit test: on the line
    // nearest to the point, the boundary between characters nearest to it.
    size_t positionAtPoint(Point point) const;
    // Where a caret before the UTF-16 index stands, in layout coordinates: as tall as its line
    // and no wider than a line. An index past what was laid out stands at its end.
    Rect caretRect(size_t index) const;
    // What a selection of range covers, in layout coordinates: one rectangle per line the
    // range reaches, from the leftmost to the rightmost edge of its glyphs there, as tall as
    // the line. Line breaks belong to no line: a range of line breaks alone gives none.
    std::vector<Rect> selectionRects(TextRange range) const;
    // The glyph clusters as shaped, in text order: each the UTF-16 range of the characters
    // drawn together as one cluster of glyphs (a whole family emoji, a whole flag).
    std::vector<TextRange> glyphClusters() const;

    // For the canvas: draws the lines into a cairo context (cairo_t*) in its current source,
    // the layout's top-left at topLeft; lines outside the context's clip are not drawn.
    void draw(void* cairoContext, Point topLeft) const;

    // What this thread's layouts were asked for and what they laid out, by kind: what a tap, a
    // key or a draw costs, for the tests to count. Measuring (boundingSize) counts its work too.
    struct Queries {
        uint64_t hitTests = 0;    // positionAtPoint
        uint64_t caretRects = 0;  // caretRect
        uint64_t paragraphsLaidOut = 0;
        uint64_t bytesLaidOut = 0;
    };
    static Queries queriesMade();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The part of text a layout takes: at most maxLines lines as written and maxBytes bytes, cut
// before a line break or at a character's start (a line break that ends the last line taken
// is left out too).
std::string_view laidOutPart(std::string_view text, size_t maxLines = TextLayout::kMaxLines,
                             size_t maxBytes = TextLayout::kMaxBytes);
// The lines of text as written: one more than its line breaks ("\n", "\r", "\r\n", U+2029).
size_t lineCount(std::string_view text);

}  // namespace ui
