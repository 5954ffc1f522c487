#include "platform/ui/PangoSupport.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/Utf16.h"

namespace ui::pango {

namespace {

// The calling thread's fixed font map at 72 dpi and its contexts: the first as Pango makes it
// (base direction weak left to right), the others read left to right and right to left.
struct Contexts {
    PangoFontMap* map = nullptr;
    PangoContext* natural = nullptr;
    PangoContext* leftToRight = nullptr;
    PangoContext* rightToLeft = nullptr;
    Contexts() {
        // The fonts are loaded here, once, on the thread that first lays out text, before Pango
        // would load them on a thread of its own: that thread hands its result over through locks
        // the thread checker cannot see, and the first layout waits for the fonts either way.
        static const bool fontsLoaded [[maybe_unused]] = FcInit() == FcTrue;
        map = pango_cairo_font_map_new();
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72);
        natural = make();
        leftToRight = make();
        pango_context_set_base_dir(leftToRight, PANGO_DIRECTION_LTR);
        rightToLeft = make();
        pango_context_set_base_dir(rightToLeft, PANGO_DIRECTION_RTL);
    }
    ~Contexts() {
        g_object_unref(rightToLeft);
        g_object_unref(leftToRight);
        g_object_unref(natural);
        g_object_unref(map);
    }
    PangoContext* make() const {
        PangoContext* ctx = pango_font_map_create_context(map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(ctx, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(ctx, 72);
        pango_context_set_round_glyph_positions(ctx, FALSE);
        return ctx;
    }
};

Contexts& contexts() {
    thread_local Contexts held;
    return held;
}

}  // namespace

PangoContext* context() {
    return contexts().natural;
}

PangoContext* leftToRightContext() {
    return contexts().leftToRight;
}

PangoContext* rightToLeftContext() {
    return contexts().rightToLeft;
}

PangoFontDescription* description(const Font& font) {
    struct Cache {
        std::map<std::string, PangoFontDescription*> entries;
        ~Cache() {
            for (auto& [k, d] : entries) pango_font_description_free(d);
        }
    };
    thread_local Cache cache;
    const std::string key = font.description();
    auto it = cache.entries.find(key);
    if (it != cache.entries.end()) return it->second;
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.familyName().c_str());
    pango_font_description_set_weight(d, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(d, font.pointSize() * PANGO_SCALE);
    cache.entries.emplace(key, d);
    return d;
}

std::string sanitize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const char* end = nullptr;
    std::string_view rest = text;
    while (!rest.empty()) {
        if (g_utf8_validate(rest.data(), static_cast<gssize>(rest.size()), &end)) {
            out.append(rest);
            break;
        }
        const size_t good = size_t(end - rest.data());
        out.append(rest.substr(0, good));
        out.push_back('?');
        rest.remove_prefix(good + 1);
    }
    // NUL would end the text for Pango; it counts as one unit like "?".
    for (auto& c : out)
        if (c == '\0') c = '?';
    return out;
}

namespace {

guint16 channel(double v) { return guint16(std::clamp(v, 0.0, 1.0) * 65535.0 + 0.5); }

void insert(PangoAttrList* list, PangoAttribute* attr, size_t start, size_t end) {
    attr->start_index = guint(start);
    attr->end_index = guint(end);
    pango_attr_list_insert(list, attr);
}

// Where runs may change attributes. Pango shapes apart the text on either side of a font
// attribute's end, and each run carries its own (a run cut for a colour or an app attribute
// cuts its font too), so a cut inside a grapheme cluster (a family joined by zero-width
// joiners, a flag's two regional letters, a letter and its accent) drew the cluster's parts as
// separate glyphs. A cut inside a cluster moves to the cluster's end: the whole cluster takes
// the attributes of its first character, as it is one character to the reader.
class ClusterBoundaries {
  public:
    explicit ClusterBoundaries(const std::string& text) : text_(text) {}

    size_t snap(size_t byte) {
        if (byte == 0 || byte >= text_.size()) return byte;
        if (starts_.empty()) starts_ = clusterStarts();
        return *std::lower_bound(starts_.begin(), starts_.end(), byte);
    }

  private:
    // Byte offsets where a cluster starts, the text's end included.
    std::vector<size_t> clusterStarts() const {
        const auto chars = size_t(g_utf8_strlen(text_.data(), gssize(text_.size())));
        std::vector<PangoLogAttr> attrs(chars + 1);
        pango_get_log_attrs(text_.data(), int(text_.size()), -1, pango_language_get_default(), attrs.data(),
                            int(attrs.size()));
        std::vector<size_t> starts;
        const char* at = text_.data();
        for (size_t i = 0; i < chars; ++i, at = g_utf8_next_char(at))
            if (attrs[i].is_cursor_position) starts.push_back(size_t(at - text_.data()));
        starts.push_back(text_.size());
        return starts;
    }

    const std::string& text_;
    std::vector<size_t> starts_;
};

}  // namespace

void apply(PangoLayout* layout, const std::string& text, const Font& font) {
    PieceText(text).apply(layout, 0, text.size(), font);
}

PieceText::PieceText(std::string_view text) : text_(sanitize(text)) {}

PieceText::PieceText(const AttributedString& text, size_t bytes)
    : text_(sanitize(std::string_view(text.string()).substr(0, bytes))) {
    const auto offsets = utf16ByteOffsets(text_);
    ClusterBoundaries clusters(text_);
    for (const auto& run : text.runs()) {
        if (run.range.location >= offsets.size() - 1) break;
        const size_t start = clusters.snap(offsets[run.range.location]);
        const size_t end = clusters.snap(offsets[std::min(run.range.end(), offsets.size() - 1)]);
        if (start < end) spans_.push_back({start, end, &run.attributes});
    }
    if (auto style = text.paragraphStyle(); style && style->lineSpacing > 0)
        spacing_ = int(style->lineSpacing * PANGO_SCALE);
}

void PieceText::apply(PangoLayout* layout, size_t from, size_t to, const Font& defaultFont,
                      std::string_view suffix) const {
    pango_layout_set_attributes(layout, nullptr);
    pango_layout_set_font_description(layout, description(defaultFont));
    if (suffix.empty()) {
        pango_layout_set_text(layout, text_.data() + from, int(to - from));
    } else {
        std::string text = text_.substr(from, to - from);
        text += suffix;
        pango_layout_set_text(layout, text.data(), int(text.size()));
    }
    pango_layout_set_spacing(layout, spacing_);
    // The spans are apart and in order: the first that ends after from, then on while they start
    // before to.
    auto span = std::upper_bound(spans_.begin(), spans_.end(), from,
                                 [](size_t at, const Span& s) { return at < s.end; });
    if (span == spans_.end() || span->start >= to) return;
    PangoAttrList* list = pango_attr_list_new();
    for (; span != spans_.end() && span->start < to; ++span) {
        const size_t start = std::max(span->start, from) - from;
        const size_t end = std::min(span->end, to) - from + (span->end >= to ? suffix.size() : 0);
        const auto& a = *span->attributes;
        if (a.font) insert(list, pango_attr_font_desc_new(description(*a.font)), start, end);
        if (a.foregroundColor) {
            const Color& c = *a.foregroundColor;
            insert(list, pango_attr_foreground_new(channel(c.red), channel(c.green), channel(c.blue)), start, end);
            if (c.alpha < 1) insert(list, pango_attr_foreground_alpha_new(channel(c.alpha)), start, end);
        }
        if (a.underlineStyle != UnderlineStyle::None) {
            const auto style = a.underlineStyle == UnderlineStyle::Double ? PANGO_UNDERLINE_DOUBLE : PANGO_UNDERLINE_SINGLE;
            insert(list, pango_attr_underline_new(style), start, end);
            if (a.underlineColor) {
                const Color& c = *a.underlineColor;
                insert(list, pango_attr_underline_color_new(channel(c.red), channel(c.green), channel(c.blue)), start,
                       end);
            }
        }
        if (a.keepsTogether) insert(list, pango_attr_allow_breaks_new(FALSE), start, end);
    }
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
}

void fitRunsKeptTogether(PangoLayout* layout, double width) {
    PangoAttrList* attributes = pango_layout_get_attributes(layout);
    if (!attributes || !(width > 0 && std::isfinite(width) && width < 1e7)) return;
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    if (logical.width <= int(width * PANGO_SCALE) + 1) return;
    PangoAttrList* loose = pango_attr_list_copy(attributes);
    const auto keptTogether = [](PangoAttribute* attribute, gpointer) -> gboolean {
        return attribute->klass->type == PANGO_ATTR_ALLOW_BREAKS;
    };
    PangoAttrList* removed = pango_attr_list_filter(loose, keptTogether, nullptr);
    if (removed) {
        pango_layout_set_attributes(layout, loose);
        pango_attr_list_unref(removed);
    }
    pango_attr_list_unref(loose);
}

void setWrap(PangoLayout* layout, double width, LineBreakMode mode) {
    if (width > 0 && std::isfinite(width) && width < 1e7) {
        pango_layout_set_width(layout, int(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, mode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_width(layout, -1);
    }
}

}  // namespace ui::pango
