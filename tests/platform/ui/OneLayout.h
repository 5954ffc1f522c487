#pragma once

// For the text tests: a text laid out whole in one Pango layout, what a TextLayout's lines, carets,
// hit tests and pixels are compared with.

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/PangoSupport.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Utf16.h"
#include "tests/support/TextShapes.h"

namespace ui::testing {

// The lines of the text laid out whole in one Pango layout: what the text looked like before it
// was laid out in blocks.
struct OneLayout {
    OneLayout(const AttributedString& text, double width, const Font& font, TextAlignment alignment)
        : pieces(text, text.string().size()), layout(pango_layout_new(pango::context())) {
        pieces.apply(layout, 0, pieces.text().size(), font);
        pango::setWrap(layout, width, LineBreakMode::WordWrap);
        pango_layout_set_alignment(layout, alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                           : alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                               : PANGO_ALIGN_LEFT);
        pango_layout_set_justify(layout, alignment == TextAlignment::Justified);
        pango::fitRunsKeptTogether(layout, width);
        offsets = utf16ByteOffsets(pieces.text());
    }
    ~OneLayout() { g_object_unref(layout); }
    size_t unit(int byte) const {
        return size_t(std::lower_bound(offsets.begin(), offsets.end(), size_t(byte)) - offsets.begin());
    }
    // Each line in Pango units: its left, baseline, width, top and bottom, then its UTF-16 start
    // and end.
    using Placed = std::array<long, 7>;
    std::vector<Placed> placedLines() const {
        std::vector<Placed> placed;
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        do {
            PangoRectangle logical;
            int top, bottom;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            pango_layout_iter_get_line_yrange(iter, &top, &bottom);
            const PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
            placed.push_back({logical.x, pango_layout_iter_get_baseline(iter), logical.width, top, bottom,
                              long(unit(line->start_index)), long(unit(line->start_index + line->length))});
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
        return placed;
    }
    static Placed placed(const TextLayout::Line& line) {
        const auto units = [](double points) { return std::lround(points * PANGO_SCALE); };
        return {units(line.origin.x),
                units(line.origin.y),
                units(line.width),
                units(line.origin.y - line.ascent),
                units(line.origin.y + line.descent),
                long(line.range.location),
                long(line.range.end())};
    }
    Rect caret(size_t index) const {
        PangoRectangle strong;
        pango_layout_get_cursor_pos(layout, int(offsets[std::min(index, offsets.size() - 1)]), &strong,
                                    nullptr);
        return Rect::make(pango::toPoints(strong.x), pango::toPoints(strong.y), 0,
                          pango::toPoints(strong.height));
    }
    size_t position(Point point) const {
        int index = 0, trailing = 0;
        pango_layout_xy_to_index(layout, int(point.x * PANGO_SCALE), int(point.y * PANGO_SCALE), &index,
                                 &trailing);
        const char* text = pango_layout_get_text(layout);
        const char* at = text + index;
        for (; trailing > 0 && *at; --trailing) at = g_utf8_next_char(at);
        return unit(int(at - text));
    }

    pango::PieceText pieces;
    PangoLayout* layout;
    std::vector<size_t> offsets;
};

// The pixels of a drawing in black, of an image of size points at one pixel a point.
template <class Draw>
std::vector<unsigned char> pixelsOf(Size size, Draw&& draw) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::ceil(size.width)) + 2,
                                                          int(std::ceil(size.height)) + 2);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<unsigned char> pixels(
        data, data + cairo_image_surface_get_stride(surface) * cairo_image_surface_get_height(surface));
    cairo_surface_destroy(surface);
    return pixels;
}

inline std::vector<unsigned char> pixelsOf(const TextLayout& layout, Size size) {
    return pixelsOf(size, [&](cairo_t* cr) { layout.draw(cr, {0, 0}); });
}

inline std::vector<unsigned char> pixelsOf(const OneLayout& layout, Size size) {
    return pixelsOf(size, [&](cairo_t* cr) { pango_cairo_show_layout(cr, layout.layout); });
}

// A text laid out at a width and an alignment, word-wrapped.
struct LaidOutText {
    const char* what;
    AttributedString text;
    double width;
    TextAlignment alignment;
};

// Expects of the text laid out as a TextLayout what one layout of it gives: each line where it
// is, the carets through it and the taps a little into it and past its end, the height (also as
// measured) and the pixels.
inline void expectAsOneLayout(const LaidOutText& c, const TextLayout& laid, const Font& font) {
    const OneLayout whole(c.text, c.width, font, c.alignment);
    const auto expected = whole.placedLines();
    ASSERT_EQ(laid.lines().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        const auto& line = laid.lines()[i];
        EXPECT_EQ(OneLayout::placed(line), expected[i]);
        for (size_t at = line.range.location; at <= line.range.end(); at += 7) {
            const Rect caret = laid.caretRect(at), wholeCaret = whole.caret(at);
            EXPECT_DOUBLE_EQ(caret.x(), wholeCaret.x()) << at;
            EXPECT_DOUBLE_EQ(caret.y(), wholeCaret.y()) << at;
            EXPECT_DOUBLE_EQ(caret.height(), wholeCaret.height()) << at;
        }
        for (const double x :
             {line.origin.x + 3, line.origin.x + line.width / 2, line.origin.x + line.width + 5}) {
            const Point tap{x, line.origin.y - line.ascent / 2};
            EXPECT_EQ(laid.positionAtPoint(tap), whole.position(tap)) << x;
        }
    }
    EXPECT_DOUBLE_EQ(laid.size().height, pango::toPoints(int(expected.back()[4])));
    EXPECT_DOUBLE_EQ(boundingSize(c.text, {c.width, 0}, StringDrawingUsesLineFragmentOrigin, font).height,
                     laid.size().height);
    const Size picture{std::max(c.width, laid.size().width), laid.size().height};
    EXPECT_TRUE(pixelsOf(laid, picture) == pixelsOf(whole, picture));
}

}  // namespace ui::testing
