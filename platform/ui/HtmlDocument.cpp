#include "platform/ui/HtmlDocument.h"

#include <cairo.h>
#include <litehtml/litehtml.h>
// The engine's other headers lean on the declarations of the one above.
#include <litehtml/el_td.h>
#include <litehtml/url.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/PangoSupport.h"

namespace ui {
namespace {

// What a page gets before its own styles: the usual look of HTML's elements.
constexpr const char* kUserAgentStyles = R"CSS(
html, address, article, aside, blockquote, body, center, dd, details, dialog, dir, div, dl, dt,
fieldset, figcaption, figure, footer, form, header, hgroup, main, menu, nav, ol, p, pre, section,
summary, ul, h1, h2, h3, h4, h5, h6, hr, legend { display: block; }
head, script, style, title, meta, link, base, template, noscript, datalist, param { display: none; }
body { margin: 8px; line-height: 1.4; }
p, dl, figure, blockquote, pre, ul, ol, menu, dir { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
h1 { font-size: 2em; margin-top: .67em; margin-bottom: .67em; font-weight: bold; }
h2 { font-size: 1.5em; margin-top: .83em; margin-bottom: .83em; font-weight: bold; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { font-size: 1em; margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { font-size: .83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { font-size: .67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }
ul, ol, menu, dir { padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; }
ul ul ul, ul ol ul, ol ul ul, ol ol ul { list-style-type: square; }
ul ul, ul ol, ol ul, ol ol { margin-top: 0; margin-bottom: 0; }
li { display: list-item; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
colgroup { display: table-column-group; }
col { display: table-column; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { font-weight: bold; text-align: center; }
a[href] { color: #0645ad; text-decoration: underline; cursor: pointer; }
b, strong { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
code, kbd, samp, tt, pre { font-family: monospace; }
pre { white-space: pre; }
small { font-size: smaller; }
big { font-size: larger; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
center { text-align: center; }
hr { border-top: 1px solid #c8c8c8; margin-top: .5em; margin-bottom: .5em; height: 0; }
img { display: inline-block; }
input, button, select, textarea { display: inline-block; border: 1px solid #999999; padding: 2px 4px; }
)CSS";

// Sizes a page may ask of a font: beyond these Pango spends long on nothing anyone can read.
constexpr int kMinFontSize = 1;
constexpr int kMaxFontSize = 400;
// A hostile cell spanning millions of columns would allocate them all.
constexpr int kMaxColumnSpan = 100;
constexpr int kMaxRowSpan = 1000;
// Tiles of one repeated background drawn at most.
constexpr int kMaxBackgroundTiles = 4096;

std::string asciiLowered(std::string text) {
    for (auto& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

Color colorOf(const litehtml::web_color& c) {
    return Color::rgb255(c.red, c.green, c.blue, c.alpha / 255.0);
}

Rect rectOf(const litehtml::position& p) {
    return Rect::make(p.x, p.y, p.width, p.height);
}

// An @import's address comes as the sheet writes it: quoted, or as url(...).
std::string unquotedAddress(std::string text) {
    const auto trim = [](std::string& t) {
        const size_t first = t.find_first_not_of(" \t\r\n");
        const size_t last = t.find_last_not_of(" \t\r\n");
        t = first == std::string::npos ? "" : t.substr(first, last - first + 1);
    };
    trim(text);
    if (text.size() >= 5 && asciiLowered(text.substr(0, 4)) == "url(" && text.back() == ')') {
        text = text.substr(4, text.size() - 5);
        trim(text);
    }
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    return text;
}

// A path with its "." and ".." segments taken out, as a relative address means them.
std::string withoutDotSegments(const std::string& path) {
    std::vector<std::string> kept;
    size_t start = path.empty() || path[0] != '/' ? 0 : 1;
    bool directory = false;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string segment = path.substr(start, slash - start);
        directory = segment == "." || segment == "..";
        if (segment == "..") {
            if (!kept.empty()) kept.pop_back();
        } else if (segment != ".") {
            kept.push_back(segment);
        }
        start = slash + 1;
    }
    std::string out = !path.empty() && path[0] == '/' ? "/" : "";
    for (size_t i = 0; i < kept.size(); ++i) out += (i ? "/" : "") + kept[i];
    if (directory && !kept.empty()) out += "/";
    return out;
}

bool isWhiteSpace(gunichar c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// A table cell whose spans stay within reason whatever the page says.
class BoundedCell : public litehtml::el_td {
  public:
    using litehtml::el_td::el_td;
    void set_attr(const litehtml::tchar_t* name, const litehtml::tchar_t* value) override {
        const std::string key = name ? asciiLowered(name) : "";
        if (value && (key == "colspan" || key == "rowspan")) {
            const long span = std::strtol(value, nullptr, 10);
            const long limit = key == "colspan" ? kMaxColumnSpan : kMaxRowSpan;
            litehtml::el_td::set_attr(name, std::to_string(std::clamp(span, 1L, limit)).c_str());
            return;
        }
        litehtml::el_td::set_attr(name, value);
    }
};

const char* const kVoidElements[] = {"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                     "input", "link", "meta", "param", "source", "track", "wbr"};
const char* const kRawTextElements[] = {"script", "style",   "textarea", "title",    "xmp",
                                        "iframe", "noembed", "noframes", "noscript", "plaintext"};
// Elements that a second one of the same name closes, so that they do not nest.
const char* const kSelfClosingSiblings[] = {"p", "li", "dt", "dd", "option", "tr", "td", "th"};

bool oneOf(const std::string& name, const char* const* begin, const char* const* end) {
    return std::any_of(begin, end, [&](const char* n) { return name == n; });
}

// The end of the tag that starts at i ('<'), quoted values skipped; npos when cut.
size_t tagEnd(std::string_view html, size_t i) {
    char quote = 0;
    for (size_t k = i + 1; k < html.size(); ++k) {
        const char c = html[k];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return k;
        }
    }
    return std::string_view::npos;
}

size_t findNoCase(std::string_view html, std::string_view needle, size_t from) {
    if (needle.empty() || html.size() < needle.size()) return std::string_view::npos;
    for (size_t k = from; k + needle.size() <= html.size(); ++k) {
        size_t m = 0;
        while (m < needle.size() &&
               std::tolower(static_cast<unsigned char>(html[k + m])) == static_cast<unsigned char>(needle[m]))
            ++m;
        if (m == needle.size()) return k;
    }
    return std::string_view::npos;
}

}  // namespace

bool HtmlDocument::withinLimits(std::string_view html) {
    size_t elements = 0;
    std::vector<std::string> open;
    size_t i = 0;
    while ((i = html.find('<', i)) != std::string_view::npos) {
        if (html.substr(i, 4) == "<!--") {
            const size_t end = html.find("-->", i + 4);
            if (end == std::string_view::npos) break;
            i = end + 3;
            continue;
        }
        const bool closing = i + 1 < html.size() && html[i + 1] == '/';
        size_t k = i + (closing ? 2 : 1);
        if (k >= html.size() || !std::isalpha(static_cast<unsigned char>(html[k]))) {
            ++i;
            continue;
        }
        std::string name;
        while (k < html.size() && !std::isspace(static_cast<unsigned char>(html[k])) && html[k] != '/' &&
               html[k] != '>')
            name += char(std::tolower(static_cast<unsigned char>(html[k++])));
        const size_t end = tagEnd(html, i);
        if (end == std::string_view::npos) break;
        i = end + 1;
        if (closing) {
            auto match = std::find(open.rbegin(), open.rend(), name);
            if (match != open.rend()) open.erase(std::next(match).base(), open.end());
            continue;
        }
        if (++elements > kMaxElements) return false;
        if (oneOf(name, std::begin(kVoidElements), std::end(kVoidElements))) continue;
        if (oneOf(name, std::begin(kRawTextElements), std::end(kRawTextElements))) {
            const size_t close = findNoCase(html, "</" + name, i);
            if (close == std::string_view::npos) break;
            i = close;
            continue;
        }
        if (!open.empty() && open.back() == name &&
            oneOf(name, std::begin(kSelfClosingSiblings), std::end(kSelfClosingSiblings)))
            open.pop_back();
        open.push_back(std::move(name));
        if (open.size() > kMaxDepth) return false;
    }
    return true;
}

// Our side of the layout engine: fonts, text, pictures and drawing over Pango and Cairo.
class HtmlDocument::Container final : public litehtml::document_container {
  public:
    struct FontEntry {
        PangoFontDescription* description = nullptr;
        int ascent = 0;
        int descent = 0;
        int weight = 400;
        unsigned decoration = 0;
        std::unordered_map<std::string, int> widths;
        ~FontEntry() {
            if (description) pango_font_description_free(description);
        }
    };

    Container(std::string baseURL, const std::map<std::string, std::string>& styleSheets)
        : baseURL_(std::move(baseURL)),
          styleSheets_(styleSheets),
          layout_(pango_layout_new(pango::context())) {}
    ~Container() {
        // The document hands its fonts back to us as it goes.
        document_.reset();
        g_object_unref(layout_);
    }

    static litehtml::context& engineContext() {
        thread_local litehtml::context context = [] {
            litehtml::context c;
            c.load_master_stylesheet(kUserAgentStyles);
            return c;
        }();
        return context;
    }

    std::string resolve(const std::string& url, const std::string& base) const {
        if (url.empty()) return {};
        const std::string& from = base.empty() ? baseURL_ : base;
        if (from.empty()) return url;
        const litehtml::url resolved = litehtml::resolve(litehtml::url(from), litehtml::url(url));
        if (!resolved.has_authority()) return resolved.string();  // javascript:, mailto: ...
        return litehtml::url(resolved.scheme(), resolved.authority(), withoutDotSegments(resolved.path()),
                             resolved.query(), resolved.fragment())
            .string();
    }

    // --- document_container
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override {
        auto font = std::make_unique<FontEntry>();
        font->description = pango_font_description_new();
        pango_font_description_set_family(font->description, familyList(faceName ? faceName : "").c_str());
        font->weight = std::clamp(weight, 100, 1000);
        pango_font_description_set_weight(font->description, PangoWeight(font->weight));
        pango_font_description_set_style(
            font->description, italic == litehtml::fontStyleItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_font_description_set_absolute_size(font->description,
                                                 std::clamp(size, kMinFontSize, kMaxFontSize) * PANGO_SCALE);
        font->decoration = decoration;
        PangoFontMetrics* metrics = pango_context_get_metrics(pango::context(), font->description, nullptr);
        font->ascent = int(std::ceil(pango::toPoints(pango_font_metrics_get_ascent(metrics))));
        font->descent = int(std::ceil(pango::toPoints(pango_font_metrics_get_descent(metrics))));
        pango_font_metrics_unref(metrics);
        if (fm) {
            fm->ascent = font->ascent;
            fm->descent = font->descent;
            fm->height = font->ascent + font->descent;
            fm->x_height = std::max(1, xHeight(*font));
            fm->draw_spaces = italic == litehtml::fontStyleItalic || decoration != 0;
        }
        fonts_.push_back(std::move(font));
        return reinterpret_cast<litehtml::uint_ptr>(fonts_.back().get());
    }
    void delete_font(litehtml::uint_ptr) override {}  // kept until the document goes

    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override {
        auto* font = reinterpret_cast<FontEntry*>(hFont);
        if (!font || !text) return 0;
        auto [it, added] = font->widths.try_emplace(text, 0);
        if (added) {
            setText(*font, text);
            PangoRectangle logical;
            pango_layout_get_extents(layout_, nullptr, &logical);
            it->second = int(std::ceil(pango::toPoints(logical.width)));
        }
        return it->second;
    }

    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override {
        auto* font = reinterpret_cast<FontEntry*>(hFont);
        if (!font || !text || !*text) return;
        Canvas& canvas = canvasOf(hdc);
        auto* cr = static_cast<cairo_t*>(canvas.native());
        canvas.save();
        applyClips(canvas);
        setText(*font, text);
        // A run of text comes in a box of its font's height; an ordered list's number comes
        // in its line's box, whose extra leading falls half above it.
        const double leading = std::max(0, pos.height - font->ascent - font->descent);
        const double baseline = pos.y + leading / 2 + font->ascent;
        const Color c = colorOf(color);
        cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
        cairo_move_to(cr, pos.x, baseline - pango::toPoints(pango_layout_get_baseline(layout_)));
        pango_cairo_show_layout(cr, layout_);
        const double width = text_width(text, hFont);
        const double thickness = std::max(1.0, font->ascent / 14.0);
        if (font->decoration & litehtml::font_decoration_underline)
            canvas.fillRect(Rect::make(pos.x, baseline + thickness, width, thickness), c);
        if (font->decoration & litehtml::font_decoration_linethrough)
            canvas.fillRect(Rect::make(pos.x, baseline - font->ascent * 0.3, width, thickness), c);
        if (font->decoration & litehtml::font_decoration_overline)
            canvas.fillRect(Rect::make(pos.x, pos.y, width, thickness), c);
        canvas.restore();
    }

    int pt_to_px(int pt) const override { return int(std::lround(pt * 4.0 / 3.0)); }
    int get_default_font_size() const override { return kDefaultFontSize; }
    const litehtml::tchar_t* get_default_font_name() const override { return defaultFamily().c_str(); }

    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
        Canvas& canvas = canvasOf(hdc);
        canvas.save();
        applyClips(canvas);
        const Rect box = rectOf(marker.pos);
        const Color color = colorOf(marker.color);
        if (auto image = marker.image.empty()
                             ? nullptr
                             : pictureAt(resolve(marker.image, marker.baseurl ? marker.baseurl : ""))) {
            canvas.drawImage(*image, box);
        } else if (marker.marker_type == litehtml::list_style_type_circle) {
            canvas.strokeEllipse(box, color, 1);
        } else if (marker.marker_type == litehtml::list_style_type_square) {
            canvas.fillRect(box, color);
        } else if (marker.marker_type != litehtml::list_style_type_none) {
            canvas.fillEllipse(box, color);
        }
        canvas.restore();
    }

    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) override {
        if (!src || !*src) return;
        const std::string url = resolve(src, baseurl ? baseurl : "");
        if (std::find(pictureOrder_.begin(), pictureOrder_.end(), url) == pictureOrder_.end())
            pictureOrder_.push_back(url);
    }

    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                        litehtml::size& sz) override {
        sz.width = sz.height = 0;
        if (!src) return;
        if (auto image = pictureAt(resolve(src, baseurl ? baseurl : ""))) {
            sz.width = int(std::lround(image->size().width));
            sz.height = int(std::lround(image->size().height));
        }
    }

    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
        Canvas& canvas = canvasOf(hdc);
        canvas.save();
        applyClips(canvas);
        const Rect clip = rectOf(bg.clip_box);
        const double radius = bg.border_radius.top_left_x;
        if (bg.color.alpha > 0) {
            if (radius > 0)
                canvas.fillRoundedRect(clip, radius, colorOf(bg.color));
            else
                canvas.fillRect(clip, colorOf(bg.color));
        }
        auto image = bg.image.empty() ? nullptr : pictureAt(resolve(bg.image, bg.baseurl));
        if (image && bg.image_size.width > 0 && bg.image_size.height > 0) {
            canvas.clipToRect(clip);
            drawTiles(canvas, *image, bg, clip);
        }
        canvas.restore();
    }

    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& at,
                      bool) override {
        Canvas& canvas = canvasOf(hdc);
        canvas.save();
        applyClips(canvas);
        const auto visible = [](const litehtml::border& b) {
            return b.width > 0 && b.style != litehtml::border_style_none &&
                   b.style != litehtml::border_style_hidden;
        };
        if (visible(borders.top))
            canvas.fillRect(Rect::make(at.x, at.y, at.width, borders.top.width), colorOf(borders.top.color));
        if (visible(borders.bottom))
            canvas.fillRect(
                Rect::make(at.x, at.bottom() - borders.bottom.width, at.width, borders.bottom.width),
                colorOf(borders.bottom.color));
        if (visible(borders.left))
            canvas.fillRect(Rect::make(at.x, at.y, borders.left.width, at.height),
                            colorOf(borders.left.color));
        if (visible(borders.right))
            canvas.fillRect(
                Rect::make(at.right() - borders.right.width, at.y, borders.right.width, at.height),
                colorOf(borders.right.color));
        canvas.restore();
    }

    void set_caption(const litehtml::tchar_t* caption) override { title_ = caption ? caption : ""; }
    void set_base_url(const litehtml::tchar_t* base) override {
        if (base && *base) baseURL_ = resolve(base, baseURL_);
    }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}

    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
        if (text.empty() || !g_utf8_validate(text.data(), gssize(text.size()), nullptr)) return;
        gchar* changed = nullptr;
        if (tt == litehtml::text_transform_uppercase) {
            changed = g_utf8_strup(text.data(), gssize(text.size()));
        } else if (tt == litehtml::text_transform_lowercase) {
            changed = g_utf8_strdown(text.data(), gssize(text.size()));
        } else if (tt == litehtml::text_transform_capitalize) {
            const char* second = g_utf8_next_char(text.data());
            changed = g_utf8_strup(text.data(), second - text.data());
            text = std::string(changed) + text.substr(size_t(second - text.data()));
            g_free(changed);
            return;
        }
        if (changed) {
            text = changed;
            g_free(changed);
        }
    }

    void import_css(litehtml::tstring& text, const litehtml::tstring& url,
                    litehtml::tstring& baseurl) override {
        const std::string resolved = resolve(unquotedAddress(url), baseurl);
        baseurl = resolved;
        auto found = styleSheets_.find(resolved);
        if (found != styleSheets_.end()) text = found->second;
        if (std::find(styleSheetLinks_.begin(), styleSheetLinks_.end(), resolved) == styleSheetLinks_.end())
            styleSheetLinks_.push_back(resolved);
    }

    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override {
        clips_.push_back(rectOf(pos));
    }
    void del_clip() override {
        if (!clips_.empty()) clips_.pop_back();
    }

    void get_client_rect(litehtml::position& client) const override {
        client = litehtml::position(0, 0, width_, viewportHeight_);
    }

    std::shared_ptr<litehtml::element> create_element(
        const litehtml::tchar_t* tag, const litehtml::string_map&,
        const std::shared_ptr<litehtml::document>& doc) override {
        const std::string name = tag ? asciiLowered(tag) : "";
        if (name == "td" || name == "th") return std::make_shared<BoundedCell>(doc);
        return nullptr;
    }

    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = width_;
        media.height = media.device_height = viewportHeight_;
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }

    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "zh";
        culture = "zh-CN";
    }

    // A word ends where Pango allows a line break, so that Chinese breaks between characters
    // (and not before a closing mark) while Latin words stay whole; each blank is a space.
    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& onWord,
                    const std::function<void(const litehtml::tchar_t*)>& onSpace) override {
        const std::string clean = pango::sanitize(text ? text : "");
        const int characters = int(g_utf8_strlen(clean.data(), gssize(clean.size())));
        std::vector<PangoLogAttr> attrs(size_t(characters) + 1);
        pango_get_log_attrs(clean.data(), int(clean.size()), -1, pango_language_from_string("zh-cn"),
                            attrs.data(), characters + 1);
        std::string word;
        const auto flush = [&] {
            if (!word.empty()) onWord(word.c_str());
            word.clear();
        };
        const char* p = clean.data();
        const char* end = p + clean.size();
        for (int index = 0; p < end; ++index) {
            const char* next = g_utf8_next_char(p);
            if (isWhiteSpace(g_utf8_get_char(p))) {
                flush();
                onSpace(std::string(p, next).c_str());
            } else {
                if (attrs[size_t(index)].is_line_break) flush();
                word.append(p, next);
            }
            p = next;
        }
        flush();
    }

    // --- ours
    Canvas& canvasOf(litehtml::uint_ptr hdc) const { return *reinterpret_cast<Canvas*>(hdc); }

    std::shared_ptr<const Image> pictureAt(const std::string& url) const {
        auto found = pictures_.find(url);
        return found == pictures_.end() ? nullptr : found->second;
    }

    void applyClips(Canvas& canvas) const {
        for (const auto& clip : clips_) canvas.clipToRect(clip);
    }

    static const std::string& defaultFamily() {
        static const std::string family = Font::systemFont(Font::systemFontSize()).familyName();
        return family;
    }

    // The page's families as Pango reads them (no quotes), with the app's font behind them
    // for the characters they lack.
    static std::string familyList(const std::string& faceName) {
        std::string families;
        size_t start = 0;
        while (start <= faceName.size()) {
            size_t comma = faceName.find(',', start);
            if (comma == std::string::npos) comma = faceName.size();
            std::string family = faceName.substr(start, comma - start);
            family.erase(
                std::remove_if(family.begin(), family.end(), [](char c) { return c == '"' || c == '\''; }),
                family.end());
            const size_t first = family.find_first_not_of(" \t\n");
            const size_t last = family.find_last_not_of(" \t\n");
            if (first != std::string::npos) families += family.substr(first, last - first + 1) + ",";
            start = comma + 1;
        }
        return families + defaultFamily();
    }

    void setText(const FontEntry& font, const char* text) {
        const std::string clean = pango::sanitize(text);
        pango_layout_set_font_description(layout_, font.description);
        pango_layout_set_text(layout_, clean.data(), int(clean.size()));
    }

    int xHeight(const FontEntry& font) {
        setText(font, "x");
        PangoRectangle ink;
        pango_layout_get_extents(layout_, &ink, nullptr);
        return int(std::lround(pango::toPoints(ink.height)));
    }

    void drawTiles(Canvas& canvas, const Image& image, const litehtml::background_paint& bg,
                   const Rect& clip) {
        const double w = bg.image_size.width, h = bg.image_size.height;
        const bool repeatX = bg.repeat == litehtml::background_repeat_repeat ||
                             bg.repeat == litehtml::background_repeat_repeat_x;
        const bool repeatY = bg.repeat == litehtml::background_repeat_repeat ||
                             bg.repeat == litehtml::background_repeat_repeat_y;
        double x0 = bg.position_x, y0 = bg.position_y;
        if (repeatX) x0 -= std::ceil((x0 - clip.minX()) / w) * w;
        if (repeatY) y0 -= std::ceil((y0 - clip.minY()) / h) * h;
        const double x1 = repeatX ? clip.maxX() : x0 + 1;
        const double y1 = repeatY ? clip.maxY() : y0 + 1;
        int tiles = 0;
        for (double y = y0; y < y1; y += h)
            for (double x = x0; x < x1; x += w) {
                if (++tiles > kMaxBackgroundTiles) return;
                canvas.drawImage(image, Rect::make(x, y, w, h));
            }
    }

    std::shared_ptr<litehtml::document> document_;
    std::string baseURL_;
    std::map<std::string, std::string> styleSheets_;
    std::vector<std::string> styleSheetLinks_;
    std::vector<std::string> pictureOrder_;
    std::map<std::string, std::shared_ptr<const Image>> pictures_;
    std::vector<std::unique_ptr<FontEntry>> fonts_;
    std::vector<Rect> clips_;
    std::string title_;
    int width_ = 0;
    int viewportHeight_ = 0;
    PangoLayout* layout_;
};

HtmlDocument::HtmlDocument() = default;
HtmlDocument::~HtmlDocument() = default;

std::unique_ptr<HtmlDocument> HtmlDocument::make(const std::string& html, const std::string& baseURL,
                                                 const std::map<std::string, std::string>& styleSheets) {
    if (!withinLimits(html)) return nullptr;
    std::unique_ptr<HtmlDocument> document(new HtmlDocument());
    document->container_ = std::make_unique<Container>(baseURL, styleSheets);
    Container& container = *document->container_;
    try {
        container.document_ =
            litehtml::document::createFromUTF8(html.c_str(), &container, &Container::engineContext());
    } catch (const std::exception&) {
        return nullptr;
    }
    if (!container.document_ || !container.document_->root()) return nullptr;
    return document;
}

const std::vector<std::string>& HtmlDocument::styleSheetLinks() const {
    return container_->styleSheetLinks_;
}
const std::vector<std::string>& HtmlDocument::pictures() const {
    return container_->pictureOrder_;
}
const std::string& HtmlDocument::title() const {
    return container_->title_;
}

std::string HtmlDocument::resolve(const std::string& url) const {
    return container_->resolve(url, {});
}

void HtmlDocument::layout(double width, double viewportHeight) {
    Container& c = *container_;
    const int w = std::max(0, int(width)), h = std::max(0, int(viewportHeight));
    if (w != c.width_ || h != c.viewportHeight_) {
        c.width_ = w;
        c.viewportHeight_ = h;
        c.document_->media_changed();
    }
    c.document_->render(w);
}

double HtmlDocument::width() const {
    return container_->document_->width();
}
double HtmlDocument::height() const {
    return container_->document_->height();
}

bool HtmlDocument::setPicture(const std::string& url, std::shared_ptr<const Image> image) {
    Container& c = *container_;
    if (!image || std::find(c.pictureOrder_.begin(), c.pictureOrder_.end(), url) == c.pictureOrder_.end())
        return false;
    c.pictures_[url] = std::move(image);
    return true;
}

void HtmlDocument::draw(Canvas& canvas, const Rect& clip) const {
    // Only what the canvas shows (a scroll view clips the page to its window) is drawn.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(static_cast<cairo_t*>(canvas.native()), &x1, &y1, &x2, &y2);
    const Rect shown = clip.intersection(Rect::make(x1, y1, x2 - x1, y2 - y1));
    if (shown.isEmpty()) return;
    const litehtml::position area(int(std::floor(shown.x())), int(std::floor(shown.y())),
                                  int(std::ceil(shown.width())) + 1, int(std::ceil(shown.height())) + 1);
    container_->clips_.clear();
    container_->document_->draw(reinterpret_cast<litehtml::uint_ptr>(&canvas), 0, 0, &area);
}

std::optional<std::string> HtmlDocument::linkAt(Point point) const {
    const int x = int(std::floor(point.x)), y = int(std::floor(point.y));
    auto root = container_->document_->root();
    for (auto element = root->get_element_by_point(x, y, x, y); element; element = element->parent()) {
        const char* tag = element->get_tagName();
        const char* href = element->get_attr("href");
        if (tag && asciiLowered(tag) == "a" && href) return resolve(href);
    }
    return std::nullopt;
}

namespace {

// An inline element has no box of its own: its children's boxes make it up.
Rect frameOf(const litehtml::element::ptr& element) {
    const Rect own = rectOf(element->get_placement());
    if (!own.isEmpty() || element->get_children_count() == 0) return own;
    Rect united;
    for (size_t i = 0; i < element->get_children_count(); ++i) {
        const Rect child = frameOf(element->get_child(int(i)));
        if (!child.isEmpty()) united = united.united(child);
    }
    return united.isEmpty() ? own : united;
}

}  // namespace

std::vector<HtmlDocument::Box> HtmlDocument::boxesOf(const std::string& selector) const {
    std::vector<Box> boxes;
    for (const auto& element : container_->document_->root()->select_all(selector)) {
        Box box;
        box.frame = frameOf(element);
        box.fontSize = element->get_font_size();
        if (auto* font = reinterpret_cast<Container::FontEntry*>(element->get_font()))
            box.fontWeight = font->weight;
        boxes.push_back(box);
    }
    return boxes;
}

namespace {

void collectText(const litehtml::element::ptr& element, std::string& out) {
    const auto display = element->get_display();
    if (display == litehtml::display_none) return;
    const bool block = display == litehtml::display_block || display == litehtml::display_list_item ||
                       display == litehtml::display_table || display == litehtml::display_table_row ||
                       display == litehtml::display_table_caption;
    if (block || element->is_break()) out += '\n';
    if (display == litehtml::display_table_cell) out += ' ';
    if (element->get_children_count() == 0) {
        litehtml::tstring text;
        element->get_text(text);
        out += text;
    }
    for (size_t i = 0; i < element->get_children_count(); ++i) collectText(element->get_child(int(i)), out);
    if (block) out += '\n';
}

}  // namespace

std::string HtmlDocument::text() const {
    std::string raw;
    collectText(container_->document_->root(), raw);
    std::string out, line;
    const auto endLine = [&] {
        if (!line.empty()) out += (out.empty() ? "" : "\n") + line;
        line.clear();
    };
    bool blank = false;
    for (char c : raw) {
        if (c == '\n') {
            endLine();
            blank = false;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            blank = !line.empty();
        } else {
            if (blank) line += ' ';
            blank = false;
            line += c;
        }
    }
    endLine();
    return out;
}

}  // namespace ui
