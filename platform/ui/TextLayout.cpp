#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/PangoSupport.h"
#include "platform/ui/Utf16.h"

namespace ui {
namespace {

// One reusable layout per thread for measuring: creating a layout per call costs more than
// the measurement of a short text.
PangoLayout* scratchLayout() {
    struct Holder {
        PangoLayout* layout = pango_layout_new(pango::context());
        ~Holder() { g_object_unref(layout); }
    };
    thread_local Holder holder;
    return holder.layout;
}

// Width and height of the lines that fit in maxHeight (all of them when unbounded).
Size measure(PangoLayout* layout, double maxHeight) {
    PangoRectangle logical;
    if (maxHeight <= 0 || !std::isfinite(maxHeight) || maxHeight >= 1e7) {
        pango_layout_get_extents(layout, nullptr, &logical);
        return {pango::toPoints(logical.width), pango::toPoints(logical.height)};
    }
    double width = 0, height = 0;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        int y0, y1;
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        const double bottom = pango::toPoints(y1);
        if (bottom > maxHeight + 1e-9) break;
        PangoRectangle line;
        pango_layout_iter_get_line_extents(iter, nullptr, &line);
        width = std::max(width, pango::toPoints(line.x + line.width));
        height = bottom;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return {width, height};
}

}  // namespace

Size boundingSize(const std::string& text, const Font& font, Size maxSize, unsigned options, LineBreakMode mode) {
    if (text.empty()) return {0, 0};
    PangoLayout* layout = scratchLayout();
    pango::apply(layout, text, font);
    const bool multiLine = options & StringDrawingUsesLineFragmentOrigin;
    pango::setWrap(layout, multiLine ? maxSize.width : 0, mode);
    pango_layout_set_single_paragraph_mode(layout, !multiLine);
    Size s = measure(layout, multiLine ? maxSize.height : 0);
    pango_layout_set_single_paragraph_mode(layout, FALSE);
    return s;
}

Size boundingSize(const AttributedString& text, Size maxSize, unsigned options, const Font& defaultFont) {
    if (text.empty()) return {0, 0};
    PangoLayout* layout = scratchLayout();
    pango::apply(layout, text, defaultFont);
    const bool multiLine = options & StringDrawingUsesLineFragmentOrigin;
    auto style = text.paragraphStyle();
    pango::setWrap(layout, multiLine ? maxSize.width : 0, style ? style->lineBreakMode : LineBreakMode::WordWrap);
    pango_layout_set_single_paragraph_mode(layout, !multiLine);
    if (multiLine) pango::fitRunsKeptTogether(layout, maxSize.width);
    Size s = measure(layout, multiLine ? maxSize.height : 0);
    pango_layout_set_single_paragraph_mode(layout, FALSE);
    pango_layout_set_attributes(layout, nullptr);
    pango_layout_set_spacing(layout, 0);
    return s;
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

namespace {

thread_local TextLayout::Queries tQueries;

}  // namespace

TextLayout::Queries TextLayout::queriesMade() {
    return tQueries;
}

struct TextLayout::Impl {
    PangoLayout* layout = nullptr;
    std::vector<size_t> offsets;  // UTF-16 index -> byte offset
    std::vector<Line> lines;
    Size size;
    ~Impl() {
        if (layout) g_object_unref(layout);
    }
    size_t utf16IndexOfByte(size_t byte) const {
        auto it = std::lower_bound(offsets.begin(), offsets.end(), byte);
        return size_t(it - offsets.begin());
    }
};

TextLayout::TextLayout(const AttributedString& text, double width, const Font& defaultFont, size_t maxLines,
                       LineBreakMode mode, TextAlignment alignment)
    : impl_(std::make_unique<Impl>()) {
    impl_->layout = pango_layout_new(pango::context());
    PangoLayout* layout = impl_->layout;
    pango::apply(layout, text, defaultFont);
    impl_->offsets = utf16ByteOffsets(pango_layout_get_text(layout));
    const bool truncating = mode == LineBreakMode::TruncatingTail || mode == LineBreakMode::TruncatingHead ||
                            mode == LineBreakMode::TruncatingMiddle;
    pango::setWrap(layout, width, truncating ? LineBreakMode::WordWrap : mode);
    if (maxLines > 0 && width > 0) {
        if (truncating) {
            // Truncation is measured as word wrapping, then the last kept line gets the ellipsis.
            pango_layout_set_ellipsize(layout, mode == LineBreakMode::TruncatingHead     ? PANGO_ELLIPSIZE_START
                                               : mode == LineBreakMode::TruncatingMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                                         : PANGO_ELLIPSIZE_END);
        }
        pango_layout_set_height(layout, -int(maxLines));
    }
    switch (alignment) {
        case TextAlignment::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
        case TextAlignment::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
        case TextAlignment::Justified: pango_layout_set_justify(layout, TRUE); break;
        default: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
    }
    pango::fitRunsKeptTogether(layout, width);

    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    double maxRight = 0, bottom = 0;
    do {
        PangoLayoutLine* pl = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        const int baseline = pango_layout_iter_get_baseline(iter);
        int y0, y1;
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        Line line;
        line.origin = {pango::toPoints(logical.x), pango::toPoints(baseline)};
        line.width = pango::toPoints(logical.width);
        line.ascent = pango::toPoints(baseline - y0);
        line.descent = pango::toPoints(y1 - baseline);
        const size_t start = impl_->utf16IndexOfByte(size_t(pl->start_index));
        const size_t end = impl_->utf16IndexOfByte(size_t(pl->start_index + pl->length));
        line.range = {start, end - start};
        impl_->lines.push_back(line);
        maxRight = std::max(maxRight, pango::toPoints(logical.x + logical.width));
        bottom = pango::toPoints(y1);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    if (text.empty()) impl_->lines.clear();
    impl_->size = text.empty() ? Size{0, 0} : Size{maxRight, bottom};
}

TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

Size TextLayout::size() const { return impl_->size; }
const std::vector<TextLayout::Line>& TextLayout::lines() const { return impl_->lines; }
void* TextLayout::nativeLayout() const { return impl_->layout; }

size_t TextLayout::indexForX(size_t lineIndex, double x) const {
    if (lineIndex >= impl_->lines.size()) return 0;
    PangoLayoutLine* line = pango_layout_get_line_readonly(impl_->layout, int(lineIndex));
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(line, int(x * PANGO_SCALE), &index, &trailing);
    return impl_->utf16IndexOfByte(size_t(index));
}

size_t TextLayout::positionAtPoint(Point point) const {
    ++tQueries.hitTests;
    // In Pango units, which are ints.
    const auto units = [](double v) { return int(std::clamp(v, -1e6, 1e6) * PANGO_SCALE); };
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(impl_->layout, units(point.x), units(point.y), &index, &trailing);
    // Past the middle of a character (trailing: its characters' count) the caret goes after it.
    const char* text = pango_layout_get_text(impl_->layout);
    const char* at = text + index;
    for (; trailing > 0 && *at; --trailing) at = g_utf8_next_char(at);
    return impl_->utf16IndexOfByte(size_t(at - text));
}

Rect TextLayout::caretRect(size_t index) const {
    ++tQueries.caretRects;
    const auto& offsets = impl_->offsets;
    const size_t byte = offsets.empty() ? 0 : offsets[std::min(index, offsets.size() - 1)];
    PangoRectangle strong;
    pango_layout_get_cursor_pos(impl_->layout, int(byte), &strong, nullptr);
    return Rect::make(pango::toPoints(strong.x), pango::toPoints(strong.y), 0,
                      pango::toPoints(strong.height));
}

std::vector<Rect> TextLayout::selectionRects(TextRange range) const {
    std::vector<Rect> rects;
    const auto& offsets = impl_->offsets;
    if (offsets.empty()) return rects;
    auto byteAt = [&](size_t index) { return int(offsets[std::min(index, offsets.size() - 1)]); };
    for (size_t i = 0; i < impl_->lines.size(); ++i) {
        const Line& line = impl_->lines[i];
        const size_t from = std::max(range.location, line.range.location);
        const size_t to = std::min(range.end(), line.range.end());
        if (from >= to) continue;
        PangoLayoutLine* pangoLine = pango_layout_get_line_readonly(impl_->layout, int(i));
        int* ranges = nullptr;
        int count = 0;
        pango_layout_line_get_x_ranges(pangoLine, byteAt(from), byteAt(to), &ranges, &count);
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
    const char* text = pango_layout_get_text(impl_->layout);
    PangoLayoutIter* iter = pango_layout_get_iter(impl_->layout);
    do {
        // No run at a line's end.
        auto* run = static_cast<PangoGlyphItem*>(pango_layout_iter_get_run_readonly(iter));
        if (!run) continue;
        PangoGlyphItemIter cluster;
        for (gboolean more = pango_glyph_item_iter_init_start(&cluster, run, text); more;
             more = pango_glyph_item_iter_next_cluster(&cluster)) {
            const size_t from = impl_->utf16IndexOfByte(size_t(cluster.start_index));
            const size_t to = impl_->utf16IndexOfByte(size_t(cluster.end_index));
            clusters.push_back({from, to - from});
        }
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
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

}  // namespace ui
