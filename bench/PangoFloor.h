#pragma once

// The baseline of the text benchmarks: Pango alone laying out texts in the app's font at a
// width, wrapping as the app wraps, with nothing of the platform's in between.
#include <pango/pangocairo.h>

#include <string_view>

namespace kqx::bench {

class PangoFloor {
public:
    PangoFloor(double fontSize, double width)
        : map_(pango_cairo_font_map_new()),
          context_((pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map_), 72),
                    pango_font_map_create_context(map_))),
          font_(pango_font_description_from_string("WenQuanYi Micro Hei")),
          layout_(pango_layout_new(context_)) {
        pango_font_description_set_absolute_size(font_, fontSize * PANGO_SCALE);
        pango_layout_set_font_description(layout_, font_);
        pango_layout_set_width(layout_, int(width * PANGO_SCALE));
        pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    }
    ~PangoFloor() {
        g_object_unref(layout_);
        pango_font_description_free(font_);
        g_object_unref(context_);
        g_object_unref(map_);
    }
    PangoFloor(const PangoFloor&) = delete;
    PangoFloor& operator=(const PangoFloor&) = delete;

    // The laid-out height of text, in points.
    double height(std::string_view text) {
        pango_layout_set_text(layout_, text.data(), int(text.size()));
        PangoRectangle logical;
        pango_layout_get_extents(layout_, nullptr, &logical);
        return double(logical.height) / PANGO_SCALE;
    }

    // Wrapping by character wherever a line is full, not at a word's end first: for a word longer
    // than a line, the same lines as by word, in time that follows its length.
    void wrapByCharacter() { pango_layout_set_wrap(layout_, PANGO_WRAP_CHAR); }

    // The laid-out height of text at another font size and width, which stay set for the
    // next calls.
    double height(std::string_view text, double fontSize, double width) {
        pango_font_description_set_absolute_size(font_, fontSize * PANGO_SCALE);
        pango_layout_set_font_description(layout_, font_);
        pango_layout_set_width(layout_, int(width * PANGO_SCALE));
        return height(text);
    }

private:
    PangoFontMap* map_;
    PangoContext* context_;
    PangoFontDescription* font_;
    PangoLayout* layout_;
};

}  // namespace kqx::bench
