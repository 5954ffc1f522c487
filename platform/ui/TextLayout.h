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
class TextLayout {
public:
    struct Line {
        Point origin;  // baseline origin, relative to the layout's top-left
        double width = 0;
        double ascent = 0;
        double descent = 0;
        TextRange range;  // UTF-16
    };

    // width <= 0: no wrapping. maxLines == 0: unlimited. The default font and colour apply
    // where the runs have none.
    TextLayout(const AttributedString& text, double width, const Font& defaultFont, size_t maxLines = 0,
               LineBreakMode mode = LineBreakMode::WordWrap, TextAlignment alignment = TextAlignment::Natural);
    ~TextLayout();
    TextLayout(TextLayout&&) noexcept;
    TextLayout& operator=(TextLayout&&) noexcept;

    Size size() const;
    const std::vector<Line>& lines() const;
    // The UTF-16 index of the character at point (layout coordinates), or none when the
    // point is above the first line, below the last or beside a line's extent.
    std::optional<size_t> indexAtPoint(Point point) const;
    // The UTF-16 index for an x position on one line.
    size_t indexForX(size_t lineIndex, double x) const;
    // The caret position nearest to a point (layout coordinates), by one hit test: on the line
    // nearest to the point, the boundary between characters nearest to it.
    size_t positionAtPoint(Point point) const;
    // Where a caret before the UTF-16 index stands, in layout coordinates: as tall as its line
    // and no wider than a line.
    Rect caretRect(size_t index) const;
    // What a selection of range covers, in layout coordinates: one rectangle per line the
    // range reaches, from the leftmost to the rightmost edge of its glyphs there, as tall as
    // the line. Line breaks belong to no line: a range of line breaks alone gives none.
    std::vector<Rect> selectionRects(TextRange range) const;
    // The glyph clusters as shaped, in text order: each the UTF-16 range of the characters
    // drawn together as one cluster of glyphs (a whole family emoji, a whole flag).
    std::vector<TextRange> glyphClusters() const;

    // For the canvas: the underlying layout object (PangoLayout*).
    void* nativeLayout() const;

    // How many positions this thread's layouts were asked for, by kind: what a tap or a key
    // costs, for the tests to count.
    struct Queries {
        uint64_t hitTests = 0;    // positionAtPoint
        uint64_t caretRects = 0;  // caretRect
    };
    static Queries queriesMade();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
