/*
 * Maps a page's font names to one of four families, and a family to a Pango description whose list
 * ends with the app's font; the lists are built on first use and kept for the life of the process.
 */
#include "platform/ui/page-engine/PageFonts.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/ui/Font.h"

namespace ui::pagefonts {
namespace {

const std::string& appFamily() {
    static const std::string family = Font::systemFont(Font::systemFontSize()).familyName();
    return family;
}

// lowered must already be in lower case, as only name is folded.
bool sameName(std::string_view name, std::string_view lowered) {
    return name.size() == lowered.size() &&
           std::equal(name.begin(), name.end(), lowered.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

std::string_view trimmed(std::string_view name) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    while (!name.empty() && (blank(name.front()) || name.front() == '"' || name.front() == '\''))
        name.remove_prefix(1);
    while (!name.empty() && (blank(name.back()) || name.back() == '"' || name.back() == '\''))
        name.remove_suffix(1);
    return name;
}

}  // namespace

PageFontFamily familyOf(std::string_view names) {
    while (!names.empty()) {
        const size_t comma = names.find(',');
        const std::string_view name = trimmed(names.substr(0, comma));
        if (sameName(name, "sans-serif")) return PageFontFamily::kSansSerif;
        if (sameName(name, "serif")) return PageFontFamily::kSerif;
        if (sameName(name, "monospace")) return PageFontFamily::kMonospace;
        // Without this break npos + 1 would wrap to 0, nothing would be removed and the last name
        // would be read for ever.
        if (comma == std::string_view::npos) break;
        names.remove_prefix(comma + 1);
    }
    return PageFontFamily::kDefault;
}

PangoFontDescription* newDescription(PageFontFamily family, int size, int weight, bool italic) {
    static const std::string lists[kPageFontFamilies] = {
        appFamily(),
        "sans-serif," + appFamily(),
        "serif," + appFamily(),
        "monospace," + appFamily(),
    };
    PangoFontDescription* description = pango_font_description_new();
    // The family's value is the index, so the lists must keep PageFontFamily's order; a value past
    // 3 takes the last list.
    pango_font_description_set_family(description, lists[std::min<size_t>(size_t(family), 3)].c_str());
    pango_font_description_set_weight(description, PangoWeight(weight));
    pango_font_description_set_style(description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Absolute sizes are in device units and skip the font map's resolution: 16 becomes 16 * 1024
    // = 16384.
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    return description;
}

}  // namespace ui::pagefonts
