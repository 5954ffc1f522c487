#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/base/Text.h"
#include "platform/ui/PangoSupport.h"
#include "platform/ui/TextLayoutTesting.h"
#include "platform/ui/Utf16.h"

namespace ui {
namespace {

thread_local TextLayout::Queries tQueries;
thread_local size_t tLargestPangoText = 0;

// Paragraphs laid out together in one Pango layout. Pango lays out one layout in time that grows
// with the square of its paragraphs, and a layout of its own for each tiny paragraph costs more
// than a few of them together.
constexpr size_t kParagraphsPerBlock = 16;

// Where the paragraph that starts at `from` ends (at its line break, or the text's end) and where
// the next one starts (past the text's end when none follows), as Pango splits paragraphs: at
// "\n", "\r", "\r\n" and U+2029.
struct ParagraphEnd {
    size_t end;
    size_t next;
};

ParagraphEnd paragraphEnd(std::string_view text, size_t from) {
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') return {i, i + 1};
        if (c == '\r') return {i, i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1};
        if (c == '\xE2' && text.substr(i, 3) == "\xE2\x80\xA9") return {i, i + 3};
    }
    return {text.size(), text.size() + 1};
}

// The direction of the first strong character of text, by the rule Pango's layout applies to
// each paragraph.
PangoDirection strongDirection(std::string_view text) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    return pango_find_base_dir(text.data(), int(text.size()));
    G_GNUC_END_IGNORE_DEPRECATIONS
}

void countWork(size_t paragraphs, size_t bytes) {
    tQueries.paragraphsLaidOut += paragraphs;
    tQueries.bytesLaidOut += bytes;
}

bool wraps(double width) {
    return width > 0 && std::isfinite(width) && width < 1e7;
}

// Every text a layout of this file is handed goes in here.
void fill(PangoLayout* layout, const pango::PieceText& pieces, size_t from, size_t to, const Font& font,
          std::string_view suffix = {}) {
    pieces.apply(layout, from, to, font, suffix);
    tLargestPangoText = std::max(tLargestPangoText, to - from + suffix.size());
}

bool isTruncating(LineBreakMode mode) {
    return mode == LineBreakMode::TruncatingTail || mode == LineBreakMode::TruncatingHead ||
           mode == LineBreakMode::TruncatingMiddle;
}

PangoEllipsizeMode ellipsizeMode(LineBreakMode mode) {
    return mode == LineBreakMode::TruncatingHead     ? PANGO_ELLIPSIZE_START
           : mode == LineBreakMode::TruncatingMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                     : PANGO_ELLIPSIZE_END;
}

// Pango swaps left and right for a paragraph read against its context's direction, and only then:
// laid out in the right-to-left context, a right-to-left line would stand where a left-to-right
// one does, where the text laid out whole in the natural context mirrors it. So the pieces laid
// out in that context (mirrored) swap them here.
void align(PangoLayout* layout, TextAlignment alignment, bool mirrored) {
    PangoAlignment pango = alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                           : alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                               : PANGO_ALIGN_LEFT;
    if (mirrored && pango != PANGO_ALIGN_CENTER)
        pango = pango == PANGO_ALIGN_LEFT ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(layout, pango);
    pango_layout_set_justify(layout, alignment == TextAlignment::Justified);
}

// Where a part of a paragraph that has to end by `to` (a character's start) ends: at the last
// place in its second half where a line may break, else at the last boundary between clusters
// (what a reader sees as one character), else at `to`: a cluster longer than a part is cut at a
// character.
size_t cutBefore(std::string_view text, size_t from, size_t to) {
    const std::string_view part = text.substr(from, to - from);
    const auto characters = size_t(g_utf8_strlen(part.data(), gssize(part.size())));
    std::vector<PangoLogAttr> attrs(characters + 1);
    pango_get_log_attrs(part.data(), int(part.size()), -1, pango_language_get_default(), attrs.data(),
                        int(attrs.size()));
    size_t lineBreak = 0, cluster = 0;
    const char* at = part.data();
    for (size_t i = 1; i < characters; ++i) {
        at = g_utf8_next_char(at);
        const auto offset = size_t(at - part.data());
        if (attrs[i].is_cursor_position) cluster = offset;
        if (attrs[i].is_line_break && 2 * offset >= part.size()) lineBreak = offset;
    }
    return from + (lineBreak ? lineBreak : cluster ? cluster : part.size());
}

// Whether a line may break inside text other than between its paragraphs. Letters, digits and the
// marks on them hold no place to break between them; a blank or an ideograph holds one after it:
// those are told from their characters alone, anything else by Pango's rules.
bool breaksInside(std::string_view text) {
    bool oneWord = true;
    for (const char* at = text.data(); oneWord && at < text.data() + text.size(); at = g_utf8_next_char(at)) {
        switch (g_unichar_break_type(g_utf8_get_char(at))) {
            case G_UNICODE_BREAK_ALPHABETIC:
            case G_UNICODE_BREAK_NUMERIC:
            case G_UNICODE_BREAK_COMBINING_MARK:
            case G_UNICODE_BREAK_ZERO_WIDTH_JOINER:
                break;
            case G_UNICODE_BREAK_SPACE:
            case G_UNICODE_BREAK_IDEOGRAPHIC:
                return true;
            default:
                oneWord = false;
        }
    }
    if (oneWord) return false;
    const auto characters = size_t(g_utf8_strlen(text.data(), gssize(text.size())));
    std::vector<PangoLogAttr> attrs(characters + 1);
    pango_get_log_attrs(text.data(), int(text.size()), -1, pango_language_get_default(), attrs.data(),
                        int(attrs.size()));
    for (size_t i = 1; i < characters; ++i)
        if (attrs[i].is_line_break && !attrs[i].is_mandatory_break) return true;
    return false;
}

// A part of the text laid out in one Pango layout: a block of whole paragraphs, or a part of a
// paragraph longer than a layout is handed.
struct Piece {
    size_t from = 0, to = 0;  // its bytes of text
    size_t paragraphs = 0;    // the paragraphs that end in it
    PangoContext* context = nullptr;
    // A part of a paragraph reads in its paragraph's direction, its context's, whatever its own
    // first strong character.
    bool part = false;
    bool mirrored = false;  // laid out in the right-to-left context
    bool last = false;      // the text's last piece
    // Unwrapped, a paragraph longer than a layout is handed is one line of parts side by side:
    // each a segment of it, the first beginning the line and the final one ending it.
    bool segment = false;
    bool continuesLine = false;
    bool endsLine = true;
};

struct Wrapping {
    double width = 0;
    LineBreakMode mode = LineBreakMode::WordWrap;
    TextAlignment alignment = TextAlignment::Natural;
    PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
};

// Lays out text a piece at a time, no piece longer than TextLayout::kMaxPieceBytes bytes, and hands
// each to the sink with the number of its lines to keep, in order, while the sink takes more. The
// sink:
//   bool full() const;                          // takes no more
//   size_t paragraphsPerBlock() const;          // at most, in one piece
//   size_t linesLeft() const;                   // that an ellipsizing piece may have
//   PangoLayout* layout(PangoContext* context); // to lay the next piece out in
//   bool take(const Piece&, PangoLayout*, int keptLines);  // false: no more
//
// Paragraphs go in blocks of at most paragraphsPerBlock, each block in one layout. A block holds
// its paragraphs and the line breaks between them; the line break after it belongs to no block.
// An empty text, or the empty line after a last line break, is a paragraph too.
//
// Pango reads a paragraph without a strong character (an empty line, a line of digits) in the
// direction of the paragraph before, and the first ones in that of the text's first strong
// character, else its context's. A block starts with such paragraphs only in a block of them
// alone, laid out in the context of the direction they take in the whole text.
//
// A paragraph longer than a layout is handed is laid out in parts, each in its paragraph's
// direction. Wrapped, a line does not depend on the text after it: of each part but the last the
// lines are kept but its last, and the next part begins where that line began; so a word of any
// length costs time in proportion to its length, where Pango, given it whole, wraps it in time that
// grows with its square. A part that is one line alone (a line longer than a layout is handed)
// ends where a line may break, or between two clusters, and the next begins there. Unwrapped, the
// parts end the same way and stand side by side on one line.
template <class Sink>
void layOutPieces(const pango::PieceText& pieces, const Font& font, const Wrapping& wrapping, Sink& sink) {
    constexpr size_t most = TextLayout::kMaxPieceBytes;
    const std::string_view text = pieces.text();
    const bool wrapped = wraps(wrapping.width);
    const auto prepare = [&](PangoLayout* layout, const Piece& piece) {
        fill(layout, pieces, piece.from, piece.to, font);
        pango_layout_set_auto_dir(layout, !piece.part);
        // Each paragraph of a piece begins a line: where none holds a place to break, wrapping by
        // word breaks each where wrapping by character does, wrapping by character costs time in
        // proportion to the text where by word it grows with the square of a word's length.
        const bool oneWord = wrapped && piece.to - piece.from > most / 4 &&
                             !breaksInside(text.substr(piece.from, piece.to - piece.from));
        pango::setWrap(layout, wrapping.width, oneWord ? LineBreakMode::CharWrap : wrapping.mode);
        if (wrapping.ellipsize != PANGO_ELLIPSIZE_NONE) {
            pango_layout_set_ellipsize(layout, wrapping.ellipsize);
            pango_layout_set_height(layout, -int(sink.linesLeft()));
        }
        align(layout, wrapping.alignment, piece.mirrored);
        pango::fitRunsKeptTogether(layout, wrapping.width);
        countWork(piece.paragraphs, piece.to - piece.from);
    };
    // The parts of the paragraph [from, end); false when the sink takes no more.
    const auto layOutParts = [&](size_t from, size_t end, bool rightToLeft, bool lastParagraph) {
        Piece piece;
        piece.context = rightToLeft ? pango::rightToLeftContext() : pango::leftToRightContext();
        piece.part = true;
        piece.mirrored = rightToLeft;
        piece.segment = !wrapped;
        for (size_t at = from;;) {
            if (sink.full()) return false;
            const bool final = end - at <= most;
            size_t to = final ? end : at + base::text::utf8Prefix(text.substr(at), most).size();
            if (!final && !wrapped) to = cutBefore(text, at, to);
            piece.from = at;
            piece.to = to;
            piece.paragraphs = final ? 1 : 0;
            piece.last = final && lastParagraph;
            piece.continuesLine = piece.segment && at > from;
            piece.endsLine = final;
            PangoLayout* layout = sink.layout(piece.context);
            prepare(layout, piece);
            int kept = pango_layout_get_line_count(layout);
            size_t next = to;
            if (!final && wrapped && !pango_layout_is_ellipsized(layout)) {
                if (kept > 1) {
                    next = at + size_t(pango_layout_get_line_readonly(layout, kept - 1)->start_index);
                    --kept;
                } else if ((next = cutBefore(text, at, to)) < to) {
                    piece.to = next;
                    prepare(layout, piece);
                    kept = pango_layout_get_line_count(layout);
                }
            }
            if (!sink.take(piece, layout, kept)) return false;
            if (final) return true;
            at = next;
        }
    };

    PangoDirection direction = strongDirection(text);
    for (size_t from = 0;;) {
        if (sink.full()) return;
        const size_t perBlock = std::max<size_t>(1, sink.paragraphsPerBlock());
        const PangoDirection before = direction;
        size_t end = from, next = from, paragraphs = 0;
        bool neutral = false;
        do {
            const ParagraphEnd paragraph = paragraphEnd(text, next);
            if (paragraphs > 0 && paragraph.end - from > most) break;
            const PangoDirection own = strongDirection(text.substr(next, paragraph.end - next));
            if (paragraphs == 0)
                neutral = own == PANGO_DIRECTION_NEUTRAL;
            else if (neutral && own != PANGO_DIRECTION_NEUTRAL)
                break;
            if (own != PANGO_DIRECTION_NEUTRAL) direction = own;
            end = paragraph.end;
            next = paragraph.next;
            ++paragraphs;
        } while (paragraphs < perBlock && next <= text.size());
        const bool last = next > text.size();
        if (end - from > most) {
            // One paragraph, in the direction it takes in the whole text.
            if (!layOutParts(from, end, direction == PANGO_DIRECTION_RTL, last) || last) return;
        } else {
            Piece piece;
            piece.from = from;
            piece.to = end;
            piece.paragraphs = paragraphs;
            piece.last = last;
            piece.mirrored = neutral && before == PANGO_DIRECTION_RTL;
            piece.context = piece.mirrored ? pango::rightToLeftContext() : pango::context();
            PangoLayout* layout = sink.layout(piece.context);
            prepare(layout, piece);
            if (!sink.take(piece, layout, pango_layout_get_line_count(layout)) || last) return;
        }
        from = next;
    }
}

// One reusable layout per thread and context for measuring: creating a layout per call costs more
// than the measurement of a short text.
PangoLayout* scratchLayout(PangoContext* context = pango::context()) {
    struct Holder {
        PangoLayout* natural = pango_layout_new(pango::context());
        PangoLayout* leftToRight = pango_layout_new(pango::leftToRightContext());
        PangoLayout* rightToLeft = pango_layout_new(pango::rightToLeftContext());
        ~Holder() {
            g_object_unref(natural);
            g_object_unref(leftToRight);
            g_object_unref(rightToLeft);
        }
    };
    thread_local Holder holder;
    return context == pango::rightToLeftContext()   ? holder.rightToLeft
           : context == pango::leftToRightContext() ? holder.leftToRight
                                                    : holder.natural;
}

// Width and height of text laid out at width in pieces: of the lines that fit in maxHeight (all
// of them when unbounded).
class Measure {
  public:
    explicit Measure(double maxHeight)
        : bounded_(maxHeight > 0 && std::isfinite(maxHeight) && maxHeight < 1e7), maxHeight_(maxHeight) {}

    bool full() const { return full_; }
    size_t paragraphsPerBlock() const { return kParagraphsPerBlock; }
    size_t linesLeft() const { return 0; }
    PangoLayout* layout(PangoContext* context) { return scratchLayout(context); }

    bool take(const Piece& piece, PangoLayout* layout, int kept) {
        const int spacing = pango_layout_get_spacing(layout);
        if (started_ && !piece.continuesLine) top_ += pango::toPoints(spacing);
        started_ = true;
        if (piece.segment) return takeSegment(piece, layout, spacing);
        const int count = pango_layout_get_line_count(layout);
        if (!bounded_ && kept == count) {
            PangoRectangle logical;
            pango_layout_get_extents(layout, nullptr, &logical);
            left_ = std::min(left_, logical.x);
            unboundedRight_ = std::max(unboundedRight_, logical.x + logical.width);
            top_ += pango::toPoints(logical.height);
            bottom_ = top_;
            return true;
        }
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        int keptBottom = 0;
        for (int i = 0; i < kept; ++i, pango_layout_iter_next_line(iter)) {
            PangoRectangle line;
            pango_layout_iter_get_line_extents(iter, nullptr, &line);
            keptBottom = line.y + line.height;
            if (!bounded_) {
                left_ = std::min(left_, line.x);
                unboundedRight_ = std::max(unboundedRight_, line.x + line.width);
                continue;
            }
            int y0, y1;
            pango_layout_iter_get_line_yrange(iter, &y0, &y1);
            // Between pieces, as between the lines of one layout.
            if (i == kept - 1) y1 = keptBottom + (piece.last ? 0 : spacing - spacing / 2);
            const double lineBottom = top_ + pango::toPoints(y1);
            if (lineBottom > maxHeight_ + 1e-9) {
                full_ = true;
                break;
            }
            right_ = std::max(right_, pango::toPoints(line.x + line.width));
            bottom_ = lineBottom;
        }
        pango_layout_iter_free(iter);
        top_ += pango::toPoints(keptBottom);
        if (!bounded_) bottom_ = top_;
        return !full_;
    }

    Size size() const {
        if (bounded_) return {right_, bottom_};
        return {left_ <= unboundedRight_ ? pango::toPoints(unboundedRight_ - left_) : 0, bottom_};
    }

  private:
    // A part of an unwrapped line: its line is as wide as its parts together and as tall as the
    // tallest.
    bool takeSegment(const Piece& piece, PangoLayout* layout, int spacing) {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        const int ascent = pango_layout_get_baseline(layout) - logical.y;
        if (!piece.continuesLine) lineWidth_ = lineAscent_ = lineDescent_ = 0;
        lineWidth_ += logical.width;
        lineAscent_ = std::max(lineAscent_, ascent);
        lineDescent_ = std::max(lineDescent_, logical.height - ascent);
        if (!piece.endsLine) return true;
        const int height = lineAscent_ + lineDescent_;
        if (bounded_) {
            const double lineBottom =
                top_ + pango::toPoints(height + (piece.last ? 0 : spacing - spacing / 2));
            if (lineBottom > maxHeight_ + 1e-9) {
                full_ = true;
                return false;
            }
            right_ = std::max(right_, pango::toPoints(lineWidth_));
            bottom_ = lineBottom;
            top_ += pango::toPoints(height);
            return true;
        }
        left_ = std::min(left_, 0);
        unboundedRight_ = std::max(unboundedRight_, lineWidth_);
        top_ += pango::toPoints(height);
        bottom_ = top_;
        return true;
    }

    const bool bounded_;
    const double maxHeight_;
    double top_ = 0, right_ = 0, bottom_ = 0;
    int left_ = INT_MAX, unboundedRight_ = INT_MIN;
    int lineWidth_ = 0, lineAscent_ = 0, lineDescent_ = 0;  // of an unwrapped line of parts
    bool started_ = false, full_ = false;
};

Size measure(const pango::PieceText& pieces, const Font& font, double width, LineBreakMode mode,
             double maxHeight) {
    Measure sink(maxHeight);
    layOutPieces(pieces, font, Wrapping{width, mode}, sink);
    return sink.size();
}

// What boundingSize measures, of text made into pieces.
Size measureText(const pango::PieceText& pieces, const Font& font, Size maxSize, unsigned options,
                 LineBreakMode mode) {
    if (pieces.text().empty()) return {0, 0};
    if (options & StringDrawingUsesLineFragmentOrigin)
        return measure(pieces, font, maxSize.width, mode, maxSize.height);
    // One line: the line breaks are drawn as characters of it. A text longer than a layout is
    // handed is measured in parts, side by side.
    const std::string_view text = pieces.text();
    PangoLayout* layout = scratchLayout();
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_auto_dir(layout, TRUE);
    Size size;
    for (size_t from = 0; from < text.size();) {
        size_t to = text.size();
        if (to - from > TextLayout::kMaxPieceBytes)
            to = cutBefore(
                text, from,
                from + base::text::utf8Prefix(text.substr(from), TextLayout::kMaxPieceBytes).size());
        fill(layout, pieces, from, to, font);
        pango::setWrap(layout, 0, mode);
        countWork(to == text.size() ? 1 : 0, to - from);
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        size.width += pango::toPoints(logical.width);
        size.height = std::max(size.height, pango::toPoints(logical.height));
        from = to;
    }
    pango_layout_set_single_paragraph_mode(layout, FALSE);
    return size;
}

}  // namespace

Size boundingSize(const std::string& text, const Font& font, Size maxSize, unsigned options, LineBreakMode mode) {
    return measureText(pango::PieceText(laidOutPart(text)), font, maxSize, options, mode);
}

Size boundingSize(const AttributedString& text, Size maxSize, unsigned options, const Font& defaultFont) {
    const auto style = text.paragraphStyle();
    return measureText(pango::PieceText(text, laidOutPart(text.string()).size()), defaultFont, maxSize,
                       options, style ? style->lineBreakMode : LineBreakMode::WordWrap);
}

double singleLineWidth(const std::string& text, const Font& font) {
    return boundingSize(text, font, {0, 0}, 0).width;
}

Font fontFittingWidth(const std::string& text, const Font& font, double width, double minimumScaleFactor) {
    const double natural = singleLineWidth(text, font);
    if (natural <= width || natural <= 0) return font;
    const double factor = std::max(minimumScaleFactor > 0 ? minimumScaleFactor : 0.01, width / natural);
    return font.withSize(font.pointSize() * factor);
}

std::vector<size_t> caretStops(std::string_view text) {
    // The sanitised text indexes UTF-16 units as the original does.
    const std::string clean = pango::sanitize(text);
    const glong characters = g_utf8_strlen(clean.data(), gssize(clean.size()));
    std::vector<PangoLogAttr> attrs(size_t(characters) + 1);
    pango_get_log_attrs(clean.data(), int(clean.size()), -1, pango_language_get_default(), attrs.data(),
                        int(attrs.size()));
    std::vector<size_t> stops;
    size_t unit = 0;
    const char* p = clean.data();
    for (glong i = 0; i <= characters; ++i) {
        if (i == 0 || i == characters || attrs[size_t(i)].is_cursor_position) stops.push_back(unit);
        if (i == characters) break;
        unit += g_utf8_get_char(p) > 0xFFFF ? 2 : 1;
        p = g_utf8_next_char(p);
    }
    return stops;
}

// --- TextLayout

std::string_view laidOutPart(std::string_view text, size_t maxLines, size_t maxBytes) {
    if (maxLines == 0) return {};
    text = base::text::utf8Prefix(text, maxBytes);
    size_t from = 0;
    for (size_t line = 1;; ++line) {
        const ParagraphEnd paragraph = paragraphEnd(text, from);
        if (paragraph.next > text.size()) return text;
        if (line == maxLines) return text.substr(0, paragraph.end);
        from = paragraph.next;
    }
}

size_t lineCount(std::string_view text) {
    size_t lines = 1;
    for (size_t from = 0;; ++lines) {
        from = paragraphEnd(text, from).next;
        if (from > text.size()) return lines;
    }
}

TextLayout::Queries TextLayout::queriesMade() {
    return tQueries;
}

struct TextLayout::Impl {
    // A Pango layout of a piece of the text, stacked in the order of the text.
    struct Block {
        PangoLayout* layout = nullptr;
        size_t start = 0;          // the byte of text its layout's text starts at
        size_t end = 0;            // the byte its kept lines end at
        size_t firstLine = 0;      // its first line in lines
        size_t lineCount = 0;      // of its lines kept
        double top = 0, left = 0;  // its layout's top-left
        bool whole = true;         // every line of it kept
        bool part = false;         // a part of an unwrapped line of parts
    };
    // What a Pango line draws of a line: all of it, or a part of an unwrapped line of parts.
    struct Segment {
        PangoLayoutLine* line = nullptr;
        size_t block = 0;
        double x = 0, width = 0;  // its left edge and width, layout coordinates
    };

    std::string text;             // what was taken of the text, sanitised
    std::vector<size_t> offsets;  // UTF-16 index -> byte offset in text
    std::vector<Block> blocks;
    std::vector<Line> lines;
    std::vector<Segment> segments;
    std::vector<size_t> lineSegments;  // the first segment of each line
    Size size;

    // While laying out: what limits the lines, and where the next piece goes.
    double width = 0, maxHeight = 0;
    size_t maxLines = 0;
    bool ellipsizing = false;
    double top = 0;
    bool stopped = false;
    // An unwrapped line of parts begun: its first block and segment, its first byte, its ascent
    // and descent so far and the baseline of each part in its own layout (Pango units).
    struct OpenLine {
        size_t firstBlock = 0, firstSegment = 0, start = 0;
        int ascent = 0, descent = 0;
        std::vector<int> baselines;
    } open;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        for (auto& block : blocks) g_object_unref(block.layout);
    }
    size_t utf16IndexOfByte(size_t byte) const {
        auto it = std::lower_bound(offsets.begin(), offsets.end(), byte);
        return size_t(it - offsets.begin());
    }
    // The segments of a line: [first, end).
    std::pair<size_t, size_t> segmentsOf(size_t line) const {
        return {lineSegments[line], line + 1 < lines.size() ? lineSegments[line + 1] : segments.size()};
    }
    // The segment of a line at x (layout coordinates), else the nearest.
    const Segment& segmentAt(size_t line, double x) const {
        const auto [first, end] = segmentsOf(line);
        size_t nearest = first;
        double distance = HUGE_VAL;
        for (size_t i = first; i < end; ++i) {
            const Segment& s = segments[i];
            const double away = x < s.x ? s.x - x : x >= s.x + s.width ? x - (s.x + s.width) : 0;
            if (away < distance) {
                distance = away;
                nearest = i;
            }
        }
        return segments[nearest];
    }
    // The block holding a byte of text, and the byte within it. Bytes past what was laid out
    // stand at its end.
    std::pair<const Block*, int> locate(size_t byte) const {
        byte = std::min(byte, blocks.empty() ? 0 : blocks.back().end);
        auto it = std::upper_bound(blocks.begin(), blocks.end(), byte,
                                   [](size_t at, const Block& block) { return at < block.start; });
        const Block& block = it == blocks.begin() ? blocks.front() : *std::prev(it);
        return {&block, int(std::clamp(byte, block.start, block.end) - block.start)};
    }
    // The kept line nearest to a height: the one whose range holds it, else the first or last.
    size_t lineAtY(double y) const {
        auto it = std::upper_bound(lines.begin(), lines.end(), y, [](double at, const Line& line) {
            return at < line.origin.y + line.descent;
        });
        return it == lines.end() ? lines.size() - 1 : size_t(it - lines.begin());
    }

    void layOut(const AttributedString& text, const Font& defaultFont, LineBreakMode mode,
                TextAlignment alignment);

    // As the sink of layOutPieces.
    bool full() const { return stopped || (maxLines > 0 && lines.size() >= maxLines); }
    size_t paragraphsPerBlock() const {
        // Truncation is measured as word wrapping; Pango then cuts each paragraph at the lines
        // left and ends its last kept line in an ellipsis, so each paragraph is a block of its
        // own. Each paragraph has a line at least: a limit of lines leaves out the paragraphs past it.
        if (ellipsizing) return 1;
        return maxLines > 0 ? std::min(kParagraphsPerBlock, maxLines - lines.size()) : kParagraphsPerBlock;
    }
    size_t linesLeft() const { return maxLines - lines.size(); }
    PangoLayout* layout(PangoContext* context) { return pango_layout_new(context); }
    bool take(const Piece& piece, PangoLayout* layout, int kept);

  private:
    bool takePart(const Piece& piece, int spacing);
    // Where a truncating mode leaves out text that shows, the last line ends in an ellipsis.
    void endInEllipsis(const pango::PieceText& pieces, const Font& font, TextAlignment alignment);
    // Reads the x of the kept lines of a block again, after its width changed.
    void placeLinesAgain(size_t blockIndex);
    // Unwrapped blocks align their lines within their own widest; in one layout they would align
    // within the text's widest.
    void alignBlocksAlike(TextAlignment alignment);
};

void TextLayout::Impl::layOut(const AttributedString& attributed, const Font& defaultFont, LineBreakMode mode,
                              TextAlignment alignment) {
    const pango::PieceText pieces(attributed, laidOutPart(attributed.string()).size());
    text = pieces.text();
    offsets = utf16ByteOffsets(text);
    const bool truncating = isTruncating(mode);
    ellipsizing = truncating && maxLines > 0 && wraps(width);
    const Wrapping wrapping{width, truncating ? LineBreakMode::WordWrap : mode, alignment,
                            ellipsizing ? ellipsizeMode(mode) : PANGO_ELLIPSIZE_NONE};
    layOutPieces(pieces, defaultFont, wrapping, *this);
    if (truncating && wraps(width)) endInEllipsis(pieces, defaultFont, alignment);
    if (!wraps(width)) alignBlocksAlike(alignment);
    if (text.empty()) {
        lines.clear();
        segments.clear();
        lineSegments.clear();
        for (Block& block : blocks) block.lineCount = 0;
        return;
    }
    double right = 0;
    for (const Line& line : lines) right = std::max(right, line.origin.x + line.width);
    size = {right, lines.back().origin.y + lines.back().descent};
}

bool TextLayout::Impl::take(const Piece& piece, PangoLayout* layout, int kept) {
    const int spacing = pango_layout_get_spacing(layout);
    const bool between = !lines.empty() && !piece.continuesLine;
    if (between) {
        // Between pieces, as between the lines of one layout.
        top += pango::toPoints(spacing);
        lines.back().descent += pango::toPoints(spacing - spacing / 2);
    }
    Block added;
    added.layout = layout;
    added.start = added.end = piece.from;
    added.firstLine = lines.size();
    added.top = top;
    added.part = piece.segment;
    blocks.push_back(added);
    if (piece.segment) return takePart(piece, spacing);

    Block& block = blocks.back();
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int keptBottom = 0;
    for (int i = 0; i < kept; ++i, pango_layout_iter_next_line(iter)) {
        PangoLayoutLine* pl = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        const int baseline = pango_layout_iter_get_baseline(iter);
        int y0, y1;
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        if (i == 0 && between) y0 -= spacing / 2;
        // The piece's kept lines end here: what comes below is the spacing between pieces.
        if (i == kept - 1) y1 = logical.y + logical.height;
        const bool fits = lines.empty() || maxHeight <= 0 || top + pango::toPoints(y1) <= maxHeight + 0.01;
        if ((maxLines > 0 && lines.size() == maxLines) || !fits) {
            stopped = true;
            break;
        }
        Line line;
        line.origin = {pango::toPoints(logical.x), top + pango::toPoints(baseline)};
        line.width = pango::toPoints(logical.width);
        line.ascent = pango::toPoints(baseline - y0);
        line.descent = pango::toPoints(y1 - baseline);
        const size_t start = utf16IndexOfByte(piece.from + size_t(pl->start_index));
        const size_t end = utf16IndexOfByte(piece.from + size_t(pl->start_index + pl->length));
        line.range = {start, end - start};
        lineSegments.push_back(segments.size());
        segments.push_back({pl, blocks.size() - 1, line.origin.x, line.width});
        lines.push_back(line);
        ++block.lineCount;
        block.end = piece.from + size_t(pl->start_index + pl->length);
        keptBottom = logical.y + logical.height;
    }
    pango_layout_iter_free(iter);
    block.whole = int(block.lineCount) == pango_layout_get_line_count(layout);
    if (block.lineCount == 0) {
        // Not one line of it fits.
        g_object_unref(layout);
        blocks.pop_back();
        if (between) lines.back().descent -= pango::toPoints(spacing - spacing / 2);
        stopped = true;
        return false;
    }
    top += pango::toPoints(keptBottom);
    return !stopped;
}

bool TextLayout::Impl::takePart(const Piece& piece, int spacing) {
    Block& block = blocks.back();
    block.lineCount = 1;
    block.end = piece.to;
    PangoLayoutIter* iter = pango_layout_get_iter(block.layout);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    const int baseline = pango_layout_iter_get_baseline(iter);
    pango_layout_iter_free(iter);
    if (!piece.continuesLine) open = {blocks.size() - 1, segments.size(), piece.from, 0, 0, {}};
    // Its x within its own layout, for now.
    segments.push_back({pango_layout_get_line_readonly(block.layout, 0), blocks.size() - 1,
                        pango::toPoints(logical.x), pango::toPoints(logical.width)});
    open.baselines.push_back(baseline);
    open.ascent = std::max(open.ascent, baseline - logical.y);
    open.descent = std::max(open.descent, logical.y + logical.height - baseline);
    if (!piece.endsLine) return true;

    // The line is as tall as its tallest part, its parts on its baseline side by side in its
    // paragraph's direction.
    const int height = open.ascent + open.descent;
    if (!lines.empty() && maxHeight > 0 && top + pango::toPoints(height) > maxHeight + 0.01) {
        for (size_t b = open.firstBlock; b < blocks.size(); ++b) g_object_unref(blocks[b].layout);
        blocks.resize(open.firstBlock);
        segments.resize(open.firstSegment);
        lines.back().descent -= pango::toPoints(spacing - spacing / 2);
        stopped = true;
        return false;
    }
    Line line;
    line.origin.y = top + pango::toPoints(open.ascent);
    line.ascent = pango::toPoints(open.ascent + (lines.empty() ? 0 : spacing / 2));
    line.descent = pango::toPoints(open.descent);
    for (size_t i = open.firstSegment; i < segments.size(); ++i) line.width += segments[i].width;
    const bool rightToLeft = piece.mirrored;
    double x = rightToLeft ? line.width : 0;
    for (size_t i = open.firstSegment; i < segments.size(); ++i) {
        Segment& segment = segments[i];
        Block& part = blocks[segment.block];
        if (rightToLeft) x -= segment.width;
        part.left = x - segment.x;
        part.top = line.origin.y - pango::toPoints(open.baselines[i - open.firstSegment]);
        segment.x = x;
        if (!rightToLeft) x += segment.width;
    }
    const size_t start = utf16IndexOfByte(open.start);
    line.range = {start, utf16IndexOfByte(piece.to) - start};
    lineSegments.push_back(open.firstSegment);
    lines.push_back(line);
    top += pango::toPoints(height);
    return true;
}

void TextLayout::Impl::endInEllipsis(const pango::PieceText& pieces, const Font& font,
                                     TextAlignment alignment) {
    if (lines.empty()) return;
    Segment& segment = segments[lineSegments.back()];
    Block& block = blocks[segment.block];
    // Pango's own, where its paragraph goes on past its last line.
    if (block.whole && pango_layout_is_ellipsized(block.layout)) return;
    const size_t lineStart = block.start + size_t(segment.line->start_index);
    const size_t lineEnd = lineStart + size_t(segment.line->length);
    // Only blank lines and blanks left out: nothing more shows.
    bool more = false;
    for (const char* at = text.c_str() + lineEnd; *at && !more; at = g_utf8_next_char(at))
        more = !g_unichar_isspace(g_utf8_get_char(at));
    if (!more) return;
    size_t end = lineEnd;
    while (end > lineStart && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    // The line and an ellipsis, in one line: where they are too wide, Pango puts its ellipsis in
    // place of what does not fit.
    const bool rightToLeft = segment.line->resolved_dir == PANGO_DIRECTION_RTL;
    PangoLayout* layout =
        pango_layout_new(rightToLeft ? pango::rightToLeftContext() : pango::leftToRightContext());
    static constexpr std::string_view kEllipsis = "\u2026";
    fill(layout, pieces, lineStart, end, font, kEllipsis);
    pango_layout_set_auto_dir(layout, FALSE);
    pango::setWrap(layout, width, LineBreakMode::WordWrap);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    align(layout, alignment, rightToLeft);
    countWork(0, end - lineStart + kEllipsis.size());
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    const int baseline = pango_layout_iter_get_baseline(iter);
    pango_layout_iter_free(iter);

    Line& line = lines.back();
    block.whole = false;
    block.lineCount -= 1;
    block.end = lineStart;
    Block ending;
    ending.layout = layout;
    ending.start = lineStart;
    ending.end = end;
    ending.firstLine = lines.size() - 1;
    ending.lineCount = 1;
    ending.top = line.origin.y - pango::toPoints(baseline);
    blocks.push_back(ending);
    segment = {pango_layout_get_line_readonly(layout, 0), blocks.size() - 1, pango::toPoints(logical.x),
               pango::toPoints(logical.width)};
    line.origin.x = segment.x;
    line.width = segment.width;
}

void TextLayout::Impl::placeLinesAgain(size_t blockIndex) {
    const Block& block = blocks[blockIndex];
    PangoLayoutIter* iter = pango_layout_get_iter(block.layout);
    for (size_t i = block.firstLine; i < block.firstLine + block.lineCount; ++i) {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        lines[i].origin.x = pango::toPoints(logical.x);
        Segment& segment = segments[lineSegments[i]];
        segment.line = pango_layout_iter_get_line_readonly(iter);
        segment.x = lines[i].origin.x;
        if (!pango_layout_iter_next_line(iter)) break;
    }
    pango_layout_iter_free(iter);
}

void TextLayout::Impl::alignBlocksAlike(TextAlignment alignment) {
    if (lines.size() < 2) return;
    // Left-aligned lines of the paragraphs' own direction start at 0 whatever the width.
    bool alike = alignment != TextAlignment::Center && alignment != TextAlignment::Right;
    for (size_t i = 0; alike && i < segments.size(); ++i)
        alike = segments[i].line->resolved_dir != PANGO_DIRECTION_RTL;
    if (alike) return;
    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, int(std::lround(line.width * PANGO_SCALE)));
    for (size_t b = 0; b < blocks.size(); ++b) {
        if (blocks[b].part || blocks[b].lineCount == 0) continue;
        PangoLayout* layout = blocks[b].layout;
        const int before = pango_layout_get_line_count(layout);
        pango_layout_set_width(layout, widest);
        // No line is wider than the widest, so none may wrap; should one, it stays as it was.
        if (pango_layout_get_line_count(layout) != before) pango_layout_set_width(layout, -1);
        placeLinesAgain(b);
    }
    // A line of parts moves as a whole, as Pango would place it.
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto [first, end] = segmentsOf(i);
        if (!blocks[segments[first].block].part) continue;
        const int room = widest - int(std::lround(lines[i].width * PANGO_SCALE));
        const PangoAlignment placed = pango_layout_get_alignment(blocks[segments[first].block].layout);
        const int offset = placed == PANGO_ALIGN_RIGHT ? room : placed == PANGO_ALIGN_CENTER ? room / 2 : 0;
        const double dx = pango::toPoints(offset);
        lines[i].origin.x += dx;
        for (size_t s = first; s < end; ++s) {
            segments[s].x += dx;
            blocks[segments[s].block].left += dx;
        }
    }
}

TextLayout::TextLayout(const AttributedString& text, double width, const Font& defaultFont, size_t maxLines,
                       LineBreakMode mode, TextAlignment alignment, double maxHeight)
    : impl_(std::make_unique<Impl>()) {
    impl_->width = width;
    impl_->maxLines = maxLines;
    impl_->maxHeight = maxHeight;
    impl_->layOut(text, defaultFont, mode, alignment);
}

TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

Size TextLayout::size() const { return impl_->size; }
const std::vector<TextLayout::Line>& TextLayout::lines() const {
    return impl_->lines;
}

size_t TextLayout::indexForX(size_t lineIndex, double x) const {
    const Impl& d = *impl_;
    if (lineIndex >= d.lines.size()) return 0;
    const double at = d.lines[lineIndex].origin.x + x;
    const Impl::Segment& segment = d.segmentAt(lineIndex, at);
    const Impl::Block& block = d.blocks[segment.block];
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(segment.line, int((at - segment.x) * PANGO_SCALE), &index, &trailing);
    return d.utf16IndexOfByte(std::min(block.start + size_t(index), block.end));
}

size_t TextLayout::positionAtPoint(Point point) const {
    ++tQueries.hitTests;
    const Impl& d = *impl_;
    if (d.lines.empty()) return 0;
    // In Pango units, which are ints.
    const auto units = [](double v) { return int(std::clamp(v, -1e6, 1e6) * PANGO_SCALE); };
    const size_t line = d.lineAtY(point.y);
    const Impl::Segment& segment = d.segmentAt(line, point.x);
    const Impl::Block& block = d.blocks[segment.block];
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(segment.line, units(point.x) - int(segment.x * PANGO_SCALE), &index,
                                 &trailing);
    // Past the middle of a character (trailing: its characters' count) the caret goes after it.
    const char* text = d.text.c_str();
    const char* end = text + block.end;
    const char* at = std::min(text + block.start + index, end);
    for (; trailing > 0 && at < end; --trailing) at = g_utf8_next_char(at);
    return d.utf16IndexOfByte(size_t(at - text));
}

Rect TextLayout::caretRect(size_t index) const {
    ++tQueries.caretRects;
    const auto& offsets = impl_->offsets;
    const size_t byte = offsets.empty() ? 0 : offsets[std::min(index, offsets.size() - 1)];
    const auto [block, local] = impl_->locate(byte);
    PangoRectangle strong;
    pango_layout_get_cursor_pos(block->layout, local, &strong, nullptr);
    return Rect::make(block->left + pango::toPoints(strong.x), block->top + pango::toPoints(strong.y), 0,
                      pango::toPoints(strong.height));
}

std::vector<Rect> TextLayout::selectionRects(TextRange range) const {
    std::vector<Rect> rects;
    const Impl& d = *impl_;
    const auto& offsets = d.offsets;
    if (offsets.empty()) return rects;
    auto byteAt = [&](size_t index) { return offsets[std::min(index, offsets.size() - 1)]; };
    for (size_t i = 0; i < d.lines.size(); ++i) {
        const Line& line = d.lines[i];
        const size_t from = std::max(range.location, line.range.location);
        const size_t to = std::min(range.end(), line.range.end());
        if (from >= to) continue;
        double left = 0, right = 0;
        bool any = false;
        const auto [first, end] = d.segmentsOf(i);
        for (size_t s = first; s < end; ++s) {
            const Impl::Segment& segment = d.segments[s];
            const Impl::Block& block = d.blocks[segment.block];
            // Within the segment's own characters: before them, a range would reach its layout's edge.
            const size_t segmentStart = block.start + size_t(segment.line->start_index);
            const size_t segmentEnd = std::min(segmentStart + size_t(segment.line->length), block.end);
            const size_t a = std::max(byteAt(from), segmentStart), b = std::min(byteAt(to), segmentEnd);
            if (a >= b && end - first > 1) continue;
            int* ranges = nullptr;
            int count = 0;
            pango_layout_line_get_x_ranges(segment.line, int(a - block.start),
                                           int(std::max(a, b) - block.start), &ranges, &count);
            for (int r = 0; r < count; ++r) {
                const double x0 = block.left + pango::toPoints(ranges[2 * r]);
                const double x1 = block.left + pango::toPoints(ranges[2 * r + 1]);
                left = any ? std::min(left, x0) : x0;
                right = any ? std::max(right, x1) : x1;
                any = true;
            }
            g_free(ranges);
        }
        rects.push_back(Rect::make(left, line.origin.y - line.ascent, std::max(0.0, right - left),
                                   line.ascent + line.descent));
    }
    return rects;
}

std::vector<TextRange> TextLayout::glyphClusters() const {
    std::vector<TextRange> clusters;
    const Impl& d = *impl_;
    for (const Impl::Segment& segment : d.segments) {
        const Impl::Block& block = d.blocks[segment.block];
        const char* text = pango_layout_get_text(block.layout);
        const auto unit = [&](int index) {
            return d.utf16IndexOfByte(std::min(block.start + size_t(index), block.end));
        };
        for (GSList* item = segment.line->runs; item; item = item->next) {
            auto* run = static_cast<PangoGlyphItem*>(item->data);
            PangoGlyphItemIter cluster;
            for (gboolean more = pango_glyph_item_iter_init_start(&cluster, run, text); more;
                 more = pango_glyph_item_iter_next_cluster(&cluster)) {
                const size_t from = unit(cluster.start_index), to = unit(cluster.end_index);
                if (to > from) clusters.push_back({from, to - from});
            }
        }
    }
    std::sort(clusters.begin(), clusters.end(),
              [](const TextRange& a, const TextRange& b) { return a.location < b.location; });
    return clusters;
}

std::optional<size_t> TextLayout::indexAtPoint(Point point) const {
    for (size_t i = 0; i < impl_->lines.size(); ++i) {
        const Line& l = impl_->lines[i];
        const double top = l.origin.y - l.ascent, bottom = l.origin.y + l.descent;
        if (point.y < top || point.y >= bottom) continue;
        if (point.x < l.origin.x || point.x >= l.origin.x + l.width) return std::nullopt;
        return indexForX(i, point.x - l.origin.x);
    }
    return std::nullopt;
}

void TextLayout::draw(void* cairoContext, Point topLeft) const {
    auto* cr = static_cast<cairo_t*>(cairoContext);
    const Impl& d = *impl_;
    double clipLeft, clipTop, clipRight, clipBottom;
    cairo_clip_extents(cr, &clipLeft, &clipTop, &clipRight, &clipBottom);
    clipTop -= topLeft.y;
    clipBottom -= topLeft.y;
    for (size_t b = 0; b < d.blocks.size(); ++b) {
        const auto& block = d.blocks[b];
        if (block.lineCount == 0) continue;
        const size_t first = block.firstLine, end = first + block.lineCount;
        const double top = d.lines[first].origin.y - d.lines[first].ascent;
        const double bottom = d.lines[end - 1].origin.y + d.lines[end - 1].descent;
        if (bottom < clipTop || top > clipBottom) {
            // Glyphs may reach a little past their lines: those beside the clip are drawn below.
            const double reach = bottom - top;
            if (bottom + reach < clipTop || top - reach > clipBottom) continue;
        }
        if (block.whole && top >= clipTop && bottom <= clipBottom) {
            cairo_move_to(cr, topLeft.x + block.left, topLeft.y + block.top);
            pango_cairo_show_layout(cr, block.layout);
            continue;
        }
        for (size_t i = first; i < end; ++i) {
            const Line& line = d.lines[i];
            const double reach = line.ascent + line.descent;
            if (line.origin.y + line.descent + reach < clipTop ||
                line.origin.y - line.ascent - reach > clipBottom)
                continue;
            const auto [firstSegment, endSegment] = d.segmentsOf(i);
            for (size_t s = firstSegment; s < endSegment; ++s) {
                const Impl::Segment& segment = d.segments[s];
                if (segment.block != b) continue;
                cairo_move_to(cr, topLeft.x + segment.x, topLeft.y + line.origin.y);
                pango_cairo_show_layout_line(cr, segment.line);
            }
        }
    }
}

namespace testing {

size_t largestPangoText() {
    return tLargestPangoText;
}

void resetLargestPangoText() {
    tLargestPangoText = 0;
}

}  // namespace testing

}  // namespace ui
