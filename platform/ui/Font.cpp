/*
 * Makes font values that all name one installed family and measures them with Pango. The metric
 * getters go through metrics(), which measures a font on first use and then answers from a map
 * kept for the life of the process, keyed by description(), so equal fonts share one entry. The
 * description must therefore name everything the measurements depend on: family, weight and size.
 */
#include "platform/ui/Font.h"

#include <map>
#include <mutex>

#include "platform/base/Text.h"
#include "platform/ui/PangoSupport.h"

namespace ui {
namespace {
constexpr const char* kFamily = "WenQuanYi Micro Hei";
}

struct Font::Metrics {
    double ascender = 0, descender = 0, lineHeight = 0, leading = 0, xHeight = 0, capHeight = 0;
};

Font Font::systemFont(double size) { return Font(kFamily, size, false); }
Font Font::boldSystemFont(double size) { return Font(kFamily, size, true); }
Font Font::fontWithName(const std::string& family, double size) {
    // Every family maps to the one installed font, keeping the weight a name asks for.
    const bool bold = family.find("Bold") != std::string::npos || family.find("bold") != std::string::npos;
    return Font(kFamily, size, bold);
}

Font Font::withSize(double size) const { return Font(family_, size, bold_); }

std::string Font::description() const {
    return family_ + (bold_ ? " Bold " : " ") + base::text::stringFromDouble(size_) + "px";
}

const Font::Metrics& Font::metrics() const {
    static std::mutex mutex;
    static std::map<std::string, Metrics> cache;
    // Held while Pango measures as well, so nothing called below may ask a font for its metrics:
    // std::mutex is not recursive.
    std::lock_guard lock(mutex);
    auto key = description();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    Metrics m;
    PangoFontMetrics* pm = pango_context_get_metrics(pango::context(), pango::description(*this), nullptr);
    m.ascender = pango::toPoints(pango_font_metrics_get_ascent(pm));
    // Pango's descent is a positive distance; it is negated here, so ascent 15 and descent 4 give
    // descender -4 and line height 19.
    m.descender = -pango::toPoints(pango_font_metrics_get_descent(pm));
    m.lineHeight = m.ascender - m.descender;
    pango_font_metrics_unref(pm);
    // x-height and cap height from the glyph extents of "x" and "H".
    PangoLayout* layout = pango_layout_new(pango::context());
    auto inkHeight = [&](const char* text) {
        pango::apply(layout, std::string(text), *this);
        PangoRectangle ink;
        pango_layout_get_extents(layout, &ink, nullptr);
        return pango::toPoints(ink.height);
    };
    m.xHeight = inkHeight("x");
    m.capHeight = inkHeight("H");
    g_object_unref(layout);
    // A std::map does not move its entries and none is erased, so the reference stays good after
    // the lock is released.
    return cache.emplace(key, m).first->second;
}

double Font::ascender() const { return metrics().ascender; }
double Font::descender() const { return metrics().descender; }
double Font::lineHeight() const { return metrics().lineHeight; }
double Font::leading() const { return metrics().leading; }
double Font::xHeight() const { return metrics().xHeight; }
double Font::capHeight() const { return metrics().capHeight; }

}  // namespace ui
