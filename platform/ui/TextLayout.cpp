#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/base/Text.h"
#include "platform/ui/PangoSupport.h"
#include "platform/ui/Utf16.h"

namespace ui {
namespace {

thread_local TextLayout::Queries tQueries;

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

// Calls onBlock(from, to, paragraphs, last, context) for the blocks of text in order, each of at
// most perBlock() paragraphs, while it returns true. A block holds its paragraphs and the line
// breaks between them; the line break after it belongs to no block. An empty text, or the empty
// line after a last line break, is a paragraph too.
//
// Pango reads a paragraph without a strong character (an empty line, a line of digits) in the
// direction of the paragraph before, and the first ones in that of the text's first strong
// character, else its context's. A block starts with such paragraphs only in a block of them
// alone, laid out in the context of the direction they take in the whole text.
template <class PerBlock, class OnBlock>
void forEachBlock(std::string_view text, PerBlock&& perBlock, OnBlock&& onBlock) {
    PangoDirection direction = strongDirection(text);
    for (size_t from = 0;;) {
        const size_t most = std::max<size_t>(1, perBlock());
        const PangoDirection before = direction;
        size_t end = from, next = from, paragraphs = 0;
        bool neutral = false;
        do {
            const ParagraphEnd paragraph = paragraphEnd(text, next);
            const PangoDirection own = strongDirection(text.substr(next, paragraph.end - next));
            if (paragraphs == 0)
                neutral = own == PANGO_DIRECTION_NEUTRAL;
            else if (neutral && own != PANGO_DIRECTION_NEUTRAL)
                break;
            if (own != PANGO_DIRECTION_NEUTRAL) direction = own;
            end = paragraph.end;
            next = paragraph.next;
            ++paragraphs;
        } while (paragraphs < most && next <= text.size());
        const bool last = next > text.size();
        PangoContext* context =
            neutral && before == PANGO_DIRECTION_RTL ? pango::rightToLeftContext() : pango::context();
        if (!onBlock(from, end, paragraphs, last, context) || last) return;
        from = next;
    }
}

void countWork(size_t paragraphs, size_t bytes) {
    tQueries.paragraphsLaidOut += paragraphs;
    tQueries.bytesLaidOut += bytes;
}

bool wraps(double width) {
    return width > 0 && std::isfinite(width) && width < 1e7;
}

// One reusable layout per thread and context for measuring: creating a layout per call costs more
// than the measurement of a short text.
PangoLayout* scratchLayout(PangoContext* context = pango::context()) {
    struct Holder {
        PangoLayout* leftToRight = pango_layout_new(pango::context());
        PangoLayout* rightToLeft = pango_layout_new(pango::rightToLeftContext());
        ~Holder() {
            g_object_unref(leftToRight);
            g_object_unref(rightToLeft);
        }
    };
    thread_local Holder holder;
    return context == pango::rightToLeftContext() ? holder.rightToLeft : holder.leftToRight;
}

// Width and height of text laid out at width in blocks: of the lines that fit in maxHeight (all
// of them when unbounded).
Size measure(const pango::PieceText& pieces, const Font& font, double width, LineBreakMode mode,
             double maxHeight) {
    const bool bounded = maxHeight > 0 && std::isfinite(maxHeight) && maxHeight < 1e7;
    double top = 0, right = 0, bottom = 0;
    int left = INT_MAX, unboundedRight = INT_MIN;
    bool full = false;
    const auto perBlock = [] { return kParagraphsPerBlock; };
    const auto measureBlock = [&](size_t from, size_t to, size_t paragraphs, bool last,
                                  PangoContext* context) {
        PangoLayout* layout = scratchLayout(context);
        pieces.apply(layout, from, to, font);
        pango::setWrap(layout, width, mode);
        pango::fitRunsKeptTogether(layout, width);
        countWork(paragraphs, to - from);
        const int spacing = pango_layout_get_spacing(layout);
        if (from > 0) top += pango::toPoints(spacing);
        PangoRectangle logical;
        if (!bounded) {
            pango_layout_get_extents(layout, nullptr, &logical);
            left = std::min(left, logical.x);
            unboundedRight = std::max(unboundedRight, logical.x + logical.width);
            top += pango::toPoints(logical.height);
            bottom = top;
            return true;
        }
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        do {
            int y0, y1;
            pango_layout_iter_get_line_yrange(iter, &y0, &y1);
            // Between blocks, as between the lines of one layout.
            if (!last && pango_layout_iter_at_last_line(iter)) y1 += spacing - spacing / 2;
            const double lineBottom = top + pango::toPoints(y1);
            if (lineBottom > maxHeight + 1e-9) {
                full = true;
                break;
            }
            PangoRectangle line;
            pango_layout_iter_get_line_extents(iter, nullptr, &line);
            right = std::max(right, pango::toPoints(line.x + line.width));
            bottom = lineBottom;
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
        if (full || last) return false;
        pango_layout_get_extents(layout, nullptr, &logical);
        top += pango::toPoints(logical.height);
        return true;
    };
    forEachBlock(pieces.text(), perBlock, measureBlock);
    if (!bounded) right = left <= unboundedRight ? pango::toPoints(unboundedRight - left) : 0;
    return {right, bottom};
}

// What boundingSize measures, of text made into pieces.
Size measureText(const pango::PieceText& pieces, const Font& font, Size maxSize, unsigned options,
                 LineBreakMode mode) {
    if (pieces.text().empty()) return {0, 0};
    if (options & StringDrawingUsesLineFragmentOrigin)
        return measure(pieces, font, maxSize.width, mode, maxSize.height);
    // One line: the line breaks are drawn as characters of it.
    PangoLayout* layout = scratchLayout();
    pieces.apply(layout, 0, pieces.text().size(), font);
    pango::setWrap(layout, 0, mode);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    countWork(1, pieces.text().size());
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    pango_layout_set_single_paragraph_mode(layout, FALSE);
    return {pango::toPoints(logical.width), pango::toPoints(logical.height)};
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
    // Paragraphs laid out together, stacked in the order of the text.
    struct Block {
        PangoLayout* layout = nullptr;
        size_t start = 0, end = 0;  // its bytes of text
        size_t firstLine = 0;       // its first line in lines
        double top = 0;
        bool whole = true;  // every line of it kept
    };

    std::string text;             // what was taken of the text, sanitised
    std::vector<size_t> offsets;  // UTF-16 index -> byte offset in text
    std::vector<Block> blocks;
    std::vector<Line> lines;
    std::vector<PangoLayoutLine*> pangoLines;  // beside lines
    std::vector<size_t> lineBlocks;            // the block of each line
    Size size;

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
    const Block& blockOfLine(size_t line) const { return blocks[lineBlocks[line]]; }
    // The block holding a byte of text, and the byte within it. Bytes past what was laid out
    // stand at its end.
    std::pair<const Block*, int> locate(size_t byte) const {
        byte = std::min(byte, laidOutEnd());
        auto it = std::upper_bound(blocks.begin(), blocks.end(), byte,
                                   [](size_t at, const Block& block) { return at < block.start; });
        const Block& block = it == blocks.begin() ? blocks.front() : *std::prev(it);
        return {&block, int(std::clamp(byte, block.start, block.end) - block.start)};
    }
    size_t laidOutEnd() const {
        if (blocks.empty()) return 0;
        const Block& last = blocks.back();
        if (last.whole || pangoLines.empty()) return last.end;
        return last.start + size_t(pangoLines.back()->start_index + pangoLines.back()->length);
    }
    // The kept line nearest to a height: the one whose range holds it, else the first or last.
    size_t lineAtY(double y) const {
        auto it = std::upper_bound(lines.begin(), lines.end(), y, [](double at, const Line& line) {
            return at < line.origin.y + line.descent;
        });
        return it == lines.end() ? lines.size() - 1 : size_t(it - lines.begin());
    }

    void layOut(const AttributedString& text, double width, const Font& defaultFont, size_t maxLines,
                LineBreakMode mode, TextAlignment alignment, double maxHeight);
    // Reads the x of the kept lines of a block again, after its width changed.
    void placeLinesAgain(size_t blockIndex);
    // Unwrapped blocks align their lines within their own widest; in one layout they would align
    // within the text's widest.
    void alignBlocksAlike();
};

namespace {

bool isTruncating(LineBreakMode mode) {
    return mode == LineBreakMode::TruncatingTail || mode == LineBreakMode::TruncatingHead ||
           mode == LineBreakMode::TruncatingMiddle;
}

PangoEllipsizeMode ellipsizeMode(LineBreakMode mode) {
    return mode == LineBreakMode::TruncatingHead     ? PANGO_ELLIPSIZE_START
           : mode == LineBreakMode::TruncatingMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                     : PANGO_ELLIPSIZE_END;
}

void align(PangoLayout* layout, TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
        case TextAlignment::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
        case TextAlignment::Justified: pango_layout_set_justify(layout, TRUE); break;
        default: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
    }
}

}  // namespace

void TextLayout::Impl::layOut(const AttributedString& attributed, double width, const Font& defaultFont,
                              size_t maxLines, LineBreakMode mode, TextAlignment alignment,
                              double maxHeight) {
    const pango::PieceText pieces(attributed, laidOutPart(attributed.string()).size());
    text = pieces.text();
    offsets = utf16ByteOffsets(text);
    const bool truncating = isTruncating(mode);
    // Truncation is measured as word wrapping; Pango then cuts each paragraph at the lines left
    // and ends its last kept line in an ellipsis, so each paragraph is a block of its own.
    const bool ellipsizing = truncating && maxLines > 0 && width > 0;
    // Each paragraph has a line at least: a limit of lines leaves out the paragraphs past it.
    const auto perBlock = [&] {
        if (ellipsizing) return size_t(1);
        return maxLines > 0 ? std::min(kParagraphsPerBlock, maxLines - lines.size()) : kParagraphsPerBlock;
    };
    double top = 0;
    bool full = false;
    const auto layOutBlock = [&](size_t from, size_t to, size_t paragraphs, bool, PangoContext* context) {
        if (maxLines > 0 && lines.size() == maxLines) return false;
        PangoLayout* layout = pango_layout_new(context);
        pieces.apply(layout, from, to, defaultFont);
        pango::setWrap(layout, width, truncating ? LineBreakMode::WordWrap : mode);
        if (ellipsizing) {
            pango_layout_set_ellipsize(layout, ellipsizeMode(mode));
            pango_layout_set_height(layout, -int(maxLines - lines.size()));
        }
        align(layout, alignment);
        pango::fitRunsKeptTogether(layout, width);
        countWork(paragraphs, to - from);

        const int spacing = pango_layout_get_spacing(layout);
        if (!blocks.empty()) {
            // Between blocks, as between the lines of one layout.
            top += pango::toPoints(spacing);
            lines.back().descent += pango::toPoints(spacing - spacing / 2);
        }
        blocks.push_back({layout, from, to, lines.size(), top, true});
        Block& block = blocks.back();
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        do {
            PangoLayoutLine* pl = pango_layout_iter_get_line_readonly(iter);
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            const int baseline = pango_layout_iter_get_baseline(iter);
            int y0, y1;
            pango_layout_iter_get_line_yrange(iter, &y0, &y1);
            if (block.firstLine == lines.size() && block.firstLine > 0) y0 -= spacing / 2;
            const bool fits =
                lines.empty() || maxHeight <= 0 || top + pango::toPoints(y1) <= maxHeight + 0.01;
            if ((maxLines > 0 && lines.size() == maxLines) || !fits) {
                block.whole = false;
                full = true;
                break;
            }
            Line line;
            line.origin = {pango::toPoints(logical.x), top + pango::toPoints(baseline)};
            line.width = pango::toPoints(logical.width);
            line.ascent = pango::toPoints(baseline - y0);
            line.descent = pango::toPoints(y1 - baseline);
            const size_t start = utf16IndexOfByte(from + size_t(pl->start_index));
            const size_t end = utf16IndexOfByte(from + size_t(pl->start_index + pl->length));
            line.range = {start, end - start};
            lines.push_back(line);
            pangoLines.push_back(pl);
            lineBlocks.push_back(blocks.size() - 1);
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
        if (block.firstLine == lines.size()) {
            // Not one line of it fits.
            g_object_unref(block.layout);
            blocks.pop_back();
            if (spacing) lines.back().descent -= pango::toPoints(spacing - spacing / 2);
            return false;
        }
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        top += pango::toPoints(logical.height);
        return !full;
    };
    forEachBlock(text, perBlock, layOutBlock);
    if (!wraps(width)) alignBlocksAlike();
    if (text.empty()) {
        lines.clear();
        pangoLines.clear();
        lineBlocks.clear();
        return;
    }
    double right = 0;
    for (const Line& line : lines) right = std::max(right, line.origin.x + line.width);
    size = {right, lines.back().origin.y + lines.back().descent};
}

void TextLayout::Impl::placeLinesAgain(size_t blockIndex) {
    const Block& block = blocks[blockIndex];
    PangoLayoutIter* iter = pango_layout_get_iter(block.layout);
    size_t i = block.firstLine;
    do {
        if (i >= lines.size() || lineBlocks[i] != blockIndex) break;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        lines[i].origin.x = pango::toPoints(logical.x);
        pangoLines[i] = pango_layout_iter_get_line_readonly(iter);
        ++i;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
}

void TextLayout::Impl::alignBlocksAlike() {
    if (blocks.size() < 2) return;
    // Left-aligned lines of the paragraphs' own direction start at 0 whatever the width.
    bool alike = pango_layout_get_alignment(blocks.front().layout) == PANGO_ALIGN_LEFT;
    for (size_t i = 0; alike && i < pangoLines.size(); ++i)
        alike = pangoLines[i]->resolved_dir != PANGO_DIRECTION_RTL;
    if (alike) return;
    int widest = 0;
    for (const Block& block : blocks) {
        PangoRectangle logical;
        pango_layout_get_extents(block.layout, nullptr, &logical);
        widest = std::max(widest, logical.width);
    }
    for (size_t b = 0; b < blocks.size(); ++b) {
        PangoLayout* layout = blocks[b].layout;
        const int before = pango_layout_get_line_count(layout);
        pango_layout_set_width(layout, widest);
        // No line is wider than the widest, so none may wrap; should one, it stays as it was.
        if (pango_layout_get_line_count(layout) != before) pango_layout_set_width(layout, -1);
        placeLinesAgain(b);
    }
}

TextLayout::TextLayout(const AttributedString& text, double width, const Font& defaultFont, size_t maxLines,
                       LineBreakMode mode, TextAlignment alignment, double maxHeight)
    : impl_(std::make_unique<Impl>()) {
    impl_->layOut(text, width, defaultFont, maxLines, mode, alignment, maxHeight);
}

TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

Size TextLayout::size() const { return impl_->size; }
const std::vector<TextLayout::Line>& TextLayout::lines() const {
    return impl_->lines;
}

size_t TextLayout::indexForX(size_t lineIndex, double x) const {
    if (lineIndex >= impl_->lines.size()) return 0;
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(impl_->pangoLines[lineIndex], int(x * PANGO_SCALE), &index, &trailing);
    return impl_->utf16IndexOfByte(impl_->blockOfLine(lineIndex).start + size_t(index));
}

size_t TextLayout::positionAtPoint(Point point) const {
    ++tQueries.hitTests;
    const Impl& d = *impl_;
    if (d.lines.empty()) return 0;
    // In Pango units, which are ints.
    const auto units = [](double v) { return int(std::clamp(v, -1e6, 1e6) * PANGO_SCALE); };
    const size_t line = d.lineAtY(point.y);
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(
        d.pangoLines[line], units(point.x) - int(d.lines[line].origin.x * PANGO_SCALE), &index, &trailing);
    // Past the middle of a character (trailing: its characters' count) the caret goes after it.
    const char* text = d.text.c_str();
    const char* at = text + d.blockOfLine(line).start + index;
    for (; trailing > 0 && *at; --trailing) at = g_utf8_next_char(at);
    return d.utf16IndexOfByte(size_t(at - text));
}

Rect TextLayout::caretRect(size_t index) const {
    ++tQueries.caretRects;
    const auto& offsets = impl_->offsets;
    const size_t byte = offsets.empty() ? 0 : offsets[std::min(index, offsets.size() - 1)];
    const auto [block, local] = impl_->locate(byte);
    PangoRectangle strong;
    pango_layout_get_cursor_pos(block->layout, local, &strong, nullptr);
    return Rect::make(pango::toPoints(strong.x), block->top + pango::toPoints(strong.y), 0,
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
        const size_t start = d.blockOfLine(i).start;
        int* ranges = nullptr;
        int count = 0;
        pango_layout_line_get_x_ranges(d.pangoLines[i], int(byteAt(from) - start), int(byteAt(to) - start),
                                       &ranges, &count);
        double left = 0, right = 0;
        for (int r = 0; r < count; ++r) {
            const double x0 = pango::toPoints(ranges[2 * r]), x1 = pango::toPoints(ranges[2 * r + 1]);
            left = r == 0 ? x0 : std::min(left, x0);
            right = r == 0 ? x1 : std::max(right, x1);
        }
        g_free(ranges);
        rects.push_back(Rect::make(left, line.origin.y - line.ascent, std::max(0.0, right - left),
                                   line.ascent + line.descent));
    }
    return rects;
}

std::vector<TextRange> TextLayout::glyphClusters() const {
    std::vector<TextRange> clusters;
    const Impl& d = *impl_;
    for (size_t i = 0; i < d.pangoLines.size(); ++i) {
        const auto& block = d.blockOfLine(i);
        const char* text = pango_layout_get_text(block.layout);
        for (GSList* item = d.pangoLines[i]->runs; item; item = item->next) {
            auto* run = static_cast<PangoGlyphItem*>(item->data);
            PangoGlyphItemIter cluster;
            for (gboolean more = pango_glyph_item_iter_init_start(&cluster, run, text); more;
                 more = pango_glyph_item_iter_next_cluster(&cluster)) {
                const size_t from = d.utf16IndexOfByte(block.start + size_t(cluster.start_index));
                const size_t to = d.utf16IndexOfByte(block.start + size_t(cluster.end_index));
                clusters.push_back({from, to - from});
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
        return indexForX(i, point.x);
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
        const size_t first = block.firstLine,
                     end = b + 1 < d.blocks.size() ? d.blocks[b + 1].firstLine : d.lines.size();
        if (first == end) continue;
        const double top = d.lines[first].origin.y - d.lines[first].ascent;
        const double bottom = d.lines[end - 1].origin.y + d.lines[end - 1].descent;
        if (bottom < clipTop || top > clipBottom) {
            // Glyphs may reach a little past their lines: those beside the clip are drawn below.
            const double reach = bottom - top;
            if (bottom + reach < clipTop || top - reach > clipBottom) continue;
        }
        if (block.whole && top >= clipTop && bottom <= clipBottom) {
            cairo_move_to(cr, topLeft.x, topLeft.y + block.top);
            pango_cairo_show_layout(cr, block.layout);
            continue;
        }
        for (size_t i = first; i < end; ++i) {
            const Line& line = d.lines[i];
            const double reach = line.ascent + line.descent;
            if (line.origin.y + line.descent + reach < clipTop ||
                line.origin.y - line.ascent - reach > clipBottom)
                continue;
            cairo_move_to(cr, topLeft.x + line.origin.x, topLeft.y + line.origin.y);
            pango_cairo_show_layout_line(cr, d.pangoLines[i]);
        }
    }
}

}  // namespace ui
