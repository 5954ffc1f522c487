#include "platform/ui/page-engine/HtmlDocument.h"

#include <litehtml/litehtml.h>
// The engine's other headers lean on the declarations of the one above.
#include <litehtml/el_anchor.h>
#include <litehtml/el_base.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_image.h>
#include <litehtml/el_link.h>
#include <litehtml/el_para.h>
#include <litehtml/el_style.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_title.h>
#include <litehtml/el_tr.h>
#include <litehtml/url.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "platform/base/Text.h"
#include "platform/ui/Font.h"
#include "platform/ui/PangoSupport.h"
#include "platform/ui/page-engine/HtmlTreeCheck.h"
#include "platform/ui/page-engine/PageFonts.h"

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
constexpr int kMinFontSize = PageAnswerLimits::kMinFontSize;
constexpr int kMaxFontSize = PageAnswerLimits::kMaxFontSize;
// A hostile cell spanning millions of columns would allocate them all.
constexpr int kMaxColumnSpan = 100;
constexpr int kMaxRowSpan = 1000;

std::string asciiLowered(std::string text) {
    for (auto& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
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

// The work one call into the layout engine may do, in steps (HtmlDocument.h says what a step
// stands for), shared by all the page's elements.
struct WorkBudget {
    size_t limit = 0;
    size_t used = 0;
    // Selectors with more combinators than HtmlDocument::kMaxCombinators, seen and dropped.
    std::unordered_set<const litehtml::css_selector*> dropped;

    void begin(size_t steps) {
        limit = steps;
        used = 0;
    }
    [[nodiscard]] bool spent() const { return used > limit; }
    // False once the budget is spent: the caller then does nothing more.
    bool charge(size_t steps) {
        used += steps;
        return used <= limit;
    }
};

// Blocks within blocks a page's style text may have: a sheet of the usual shape has three.
constexpr size_t kMaxStyleNesting = 32;

// What a page's elements share with the container that builds them.
struct PageParts {
    WorkBudget budget;
    // Style text the page may still give the engine.
    size_t styleAllowance = HtmlDocument::kMaxStyleBytes;
    // Each <img> styled: its address as the page wrote it and whether the page gave its size.
    std::unordered_map<const void*, std::pair<std::string, bool>> images;
    // An <img> is drawing its picture (as a background of its box).
    bool drawingImage = false;
    // Rules whose selectors were too long for the engine to parse, dropped from the style text.
    size_t selectorListsDropped = 0;
};

// Combinators a selector may have when the engine parses it: it parses a selector one
// combinator at a time, copying the rest of it at each (20,000 took 27 s and 2 GB). Selectors
// with fewer, but more than HtmlDocument::kMaxCombinators, are parsed and dropped when matched.
constexpr size_t kMostCombinatorsParsed = 32;

// Whether a rule's selector list (its text before the '{', cut at commas as the engine cuts it)
// has a selector with more than kMostCombinatorsParsed combinators: runs of blanks, '>', '+'
// and '~' between its parts, outside brackets. Quotes hide none: the engine cuts at blanks
// inside them too.
bool hasSelectorTooLongToParse(std::string_view selectors) {
    size_t combinators = 0;
    size_t brackets = 0;
    bool inSelector = false;
    bool inCombinator = false;
    for (const char c : selectors) {
        if (brackets > 0) {
            if (c == '(' || c == '[') ++brackets;
            if (c == ')' || c == ']') --brackets;
            continue;
        }
        if (c == ',') {
            combinators = 0;
            inSelector = inCombinator = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '>' || c == '+' ||
            c == '~') {
            if (inSelector && !inCombinator && ++combinators > kMostCombinatorsParsed) return true;
            inCombinator = true;
            continue;
        }
        inSelector = true;
        inCombinator = false;
        if (c == '(' || c == '[') ++brackets;
    }
    return false;
}

// Style text as the engine is to see it: its comments taken out in one pass (the engine takes
// them out one at a time, copying the rest of the text each time: 1 MB of comments took
// seconds), cut where its blocks nest deeper than kMaxStyleNesting (the engine parses each
// @media block inside the one around it: 20,000 of them overflowed the stack), and no more than
// what the page's allowance has left, which it takes. As the engine has it, a comment left open
// runs to the end. A comment taken out from between a '/' and a '*' leaves a blank there: joined,
// they would open a comment the engine takes out again, one at a time ("//**/*x*/**//" is
// "/*x*/" without it). A '}' that closes no block goes (the engine would parse the text before
// it again for each one), and so does the text before a '{' whose selectors are too long to
// parse: the rule then applies to nothing, as when its selectors are dropped at matching.
std::string styleText(std::string_view text, PageParts& parts) {
    std::string out;
    size_t depth = 0;
    // Where the text before the next '{' starts.
    size_t selectors = 0;
    for (size_t i = 0; i < text.size() && out.size() < parts.styleAllowance;) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            if (end == std::string_view::npos) break;
            i = end + 2;
            if (!out.empty() && out.back() == '/') out += ' ';
            continue;
        }
        ++i;
        if (c == '}') {
            if (depth == 0) continue;
            --depth;
        }
        if (c == '{') {
            if (++depth > kMaxStyleNesting) break;
            if (hasSelectorTooLongToParse(std::string_view(out).substr(selectors))) {
                out.resize(selectors);
                ++parts.selectorListsDropped;
            }
        }
        out += c;
        if (c == '{' || c == '}') selectors = out.size();
    }
    parts.styleAllowance -= out.size();
    return out;
}

// What a step stands for, in selector tests (each about as long as the others in a Release
// build, measured on pages built for each): an element's styles, per level above it; a child
// placed by a layout pass (nested tables whose cells hold text were the dearest); a word or a
// blank, built, styled and measured, plus one step per level of the page and one per eight
// bytes.
constexpr size_t kStepsPerLevelStyled = 8;
constexpr size_t kStepsPerChildPlaced = 4;
constexpr size_t kStepsPerWord = 32;
constexpr size_t kBytesPerStep = 8;
constexpr size_t kMaxWordBytes = 256;

bool hasTooManyCombinators(const litehtml::css_selector& selector) {
    size_t combinators = 0;
    for (const auto* left = selector.m_left.get(); left; left = left->m_left.get())
        if (++combinators > HtmlDocument::kMaxCombinators) return true;
    return false;
}

// An element of the engine's own kind (Engine) whose selector matching and layout draw on the
// page's budget; once it is spent they answer at once (no match, nothing laid out) and the
// page is refused. The engine's methods stay as they are: only the calls are counted.
template <typename Engine>
class Budgeted : public Engine {
  public:
    Budgeted(const std::shared_ptr<litehtml::document>& document, PageParts& parts)
        : Engine(document), budget_(parts.budget) {}

    using Engine::select;
    int select(const litehtml::css_selector& selector, bool applyPseudo) override {
        if (hasTooManyCombinators(selector)) {
            budget_.dropped.insert(&selector);
            return litehtml::select_no_match;
        }
        if (!budget_.charge(1)) return litehtml::select_no_match;
        return Engine::select(selector, applyPseudo);
    }
    litehtml::element::ptr find_adjacent_sibling(const litehtml::element::ptr& element,
                                                 const litehtml::css_selector& selector, bool applyPseudo,
                                                 bool* isPseudo) override {
        if (!chargeChildren()) return nullptr;
        return Engine::find_adjacent_sibling(element, selector, applyPseudo, isPseudo);
    }
    litehtml::element::ptr find_sibling(const litehtml::element::ptr& element,
                                        const litehtml::css_selector& selector, bool applyPseudo,
                                        bool* isPseudo) override {
        if (!chargeChildren()) return nullptr;
        return Engine::find_sibling(element, selector, applyPseudo, isPseudo);
    }
    bool is_nth_child(const litehtml::element::ptr& element, int num, int off, bool ofType) const override {
        if (!chargeChildren()) return false;
        return Engine::is_nth_child(element, num, off, ofType);
    }
    bool is_nth_last_child(const litehtml::element::ptr& element, int num, int off,
                           bool ofType) const override {
        if (!chargeChildren()) return false;
        return Engine::is_nth_last_child(element, num, off, ofType);
    }
    bool is_only_child(const litehtml::element::ptr& element, bool ofType) const override {
        if (!chargeChildren()) return false;
        return Engine::is_only_child(element, ofType);
    }
    int render(int x, int y, int maxWidth, bool secondPass) override {
        if (!chargePlacement()) return 0;
        return Engine::render(x, y, maxWidth, secondPass);
    }
    int render_inline(const litehtml::element::ptr& container, int maxWidth) override {
        if (!chargePlacement()) return 0;
        return Engine::render_inline(container, maxWidth);
    }

    // Inherited properties are looked up level by level, up to the root, for each property.
    void parse_styles(bool isReparse) override {
        size_t levels = 0;
        for (auto parent = this->parent(); parent; parent = parent->parent()) ++levels;
        if (budget_.charge(1 + kStepsPerLevelStyled * levels)) Engine::parse_styles(isReparse);
    }
    // Floats are kept by the element that holds them and searched for each line placed.
    int get_floats_height(litehtml::element_float side) const override {
        return chargeFloats() ? Engine::get_floats_height(side) : 0;
    }
    int get_left_floats_height() const override {
        return chargeFloats() ? Engine::get_left_floats_height() : 0;
    }
    int get_right_floats_height() const override {
        return chargeFloats() ? Engine::get_right_floats_height() : 0;
    }
    // Once the budget is spent a line has the whole width: nothing waits for room.
    int get_line_left(int y) override { return chargeFloats() ? Engine::get_line_left(y) : 0; }
    int get_line_right(int y, int defRight) override {
        return chargeFloats() ? Engine::get_line_right(y, defRight) : defRight;
    }
    void get_line_left_right(int y, int defRight, int& left, int& right) override {
        if (chargeFloats()) return Engine::get_line_left_right(y, defRight, left, right);
        left = 0;
        right = defRight;
    }
    int find_next_line_top(int top, int width, int defRight) override {
        return chargeFloats() ? Engine::find_next_line_top(top, width, defRight) : top;
    }
    void add_float(const litehtml::element::ptr& element, int x, int y) override {
        if (chargeFloats()) Engine::add_float(element, x, y);
    }
    void update_floats(int dy, const litehtml::element::ptr& parent) override {
        if (chargeFloats()) Engine::update_floats(dy, parent);
    }
    // Drawing goes over the children once for each layer (each z-index) of positioned ones.
    void draw_children(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip,
                       litehtml::draw_flag flag, int zindex) override {
        if (chargeChildren()) Engine::draw_children(hdc, x, y, clip, flag, zindex);
    }

  private:
    bool chargeChildren() const { return budget_.charge(1 + this->get_children_count()); }
    // A layout pass builds and fills line boxes for the children as well.
    bool chargePlacement() const {
        return budget_.charge(kStepsPerChildPlaced * (1 + this->get_children_count()));
    }
    bool chargeFloats() const {
        return budget_.charge(1 + this->m_floats_left.size() + this->m_floats_right.size());
    }
    WorkBudget& budget_;
};

// A picture of the page that notes whether the page gave its size: a length for its width and
// its height (not a share of its container's, not bounded by a maximum). Only then does its
// arrival leave the layout as it is.
class BudgetedImage final : public Budgeted<litehtml::el_image> {
  public:
    BudgetedImage(const std::shared_ptr<litehtml::document>& document, PageParts& parts)
        : Budgeted<litehtml::el_image>(document, parts), parts_(parts) {}
    ~BudgetedImage() override { parts_.images.erase(this); }

    void parse_styles(bool isReparse) override {
        Budgeted<litehtml::el_image>::parse_styles(isReparse);
        const auto given = [](const litehtml::css_length& length) {
            return !length.is_predefined() && length.units() != litehtml::css_units_percentage;
        };
        const char* src = get_attr("src", "");
        parts_.images[this] = {src ? src : "", given(m_css_width) && given(m_css_height) &&
                                                   m_css_max_width.is_predefined() &&
                                                   m_css_max_height.is_predefined()};
    }
    void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override {
        parts_.drawingImage = true;
        Budgeted<litehtml::el_image>::draw(hdc, x, y, clip);
        parts_.drawingImage = false;
    }

  private:
    PageParts& parts_;
};

// A page's own <style>: its text reaches the engine as any other sheet's does (styleText),
// never through import_css, which gives linked sheets by their address.
class PageStyle final : public litehtml::el_style {
  public:
    PageStyle(const std::shared_ptr<litehtml::document>& document, PageParts& parts)
        : litehtml::el_style(document), parts_(parts) {}

    bool appendChild(const litehtml::element::ptr& child) override {
        if (child) child->get_text(text_);
        return litehtml::el_style::appendChild(child);
    }
    void parse_attributes() override {
        const std::string text = styleText(text_, parts_);
        text_.clear();
        text_.shrink_to_fit();
        if (auto document = get_document())
            document->add_stylesheet(text.c_str(), nullptr, get_attr("media"));
    }

  private:
    PageParts& parts_;
    litehtml::tstring text_;
};

template <typename Kind>
std::shared_ptr<litehtml::element> makeOurs(const std::shared_ptr<litehtml::document>& document,
                                            PageParts& parts) {
    return std::make_shared<Kind>(document, parts);
}

template <typename Kind>
std::shared_ptr<litehtml::element> makeBudgeted(const std::shared_ptr<litehtml::document>& document,
                                                PageParts& parts) {
    return makeOurs<Budgeted<Kind>>(document, parts);
}

// The element the engine itself would make for tag, of our kind. Elements the engine keeps to
// itself (list items, scripts) stay its own: null.
std::shared_ptr<litehtml::element> budgetedElement(const std::string& tag,
                                                   const std::shared_ptr<litehtml::document>& document,
                                                   PageParts& parts) {
    using Make =
        std::shared_ptr<litehtml::element> (*)(const std::shared_ptr<litehtml::document>&, PageParts&);
    static const std::unordered_map<std::string, Make> kinds = {
        {"a", &makeBudgeted<litehtml::el_anchor>},
        {"base", &makeBudgeted<litehtml::el_base>},
        {"body", &makeBudgeted<litehtml::el_body>},
        {"br", &makeBudgeted<litehtml::el_break>},
        {"div", &makeBudgeted<litehtml::el_div>},
        {"font", &makeBudgeted<litehtml::el_font>},
        {"img", &makeOurs<BudgetedImage>},
        {"link", &makeBudgeted<litehtml::el_link>},
        {"p", &makeBudgeted<litehtml::el_para>},
        {"table", &makeBudgeted<litehtml::el_table>},
        {"td", &makeBudgeted<BoundedCell>},
        {"th", &makeBudgeted<BoundedCell>},
        {"title", &makeBudgeted<litehtml::el_title>},
        {"tr", &makeBudgeted<litehtml::el_tr>},
        {"style", &makeOurs<PageStyle>},
    };
    if (tag == "li" || tag == "script") return nullptr;
    auto found = kinds.find(tag);
    if (found != kinds.end()) return found->second(document, parts);
    return makeBudgeted<litehtml::html_tag>(document, parts);
}

HtmlTreeLimits pageTreeLimits() {
    HtmlTreeLimits limits;
    limits.maxBytes = HtmlDocument::kMaxBytes;
    limits.maxElements = HtmlDocument::kMaxElements;
    limits.maxDepth = HtmlDocument::kMaxDepth;
    limits.maxParseErrors = HtmlDocument::kMaxParseErrors;
    limits.maxParseBytes = HtmlDocument::kMaxParseBytes;
    return limits;
}

// A rectangle within the coordinates an answer may carry (PageAnswerLimits): what a page puts
// farther away is cut there.
Rect bounded(const Rect& r) {
    constexpr double kFar = PageAnswerLimits::kMaxCoordinate / 2;
    const double x0 = std::clamp(r.minX(), -kFar, kFar), y0 = std::clamp(r.minY(), -kFar, kFar);
    const double x1 = std::clamp(r.maxX(), -kFar, kFar), y1 = std::clamp(r.maxY(), -kFar, kFar);
    return Rect::make(x0, y0, x1 - x0, y1 - y0);
}

double boundedCoordinate(double v) {
    constexpr double kFar = PageAnswerLimits::kMaxCoordinate / 2;
    return std::clamp(v, -kFar, kFar);
}

double boundedLength(double v) {
    return std::clamp(v, 0.0, PageAnswerLimits::kMaxCoordinate / 2);
}

PageColor colorOf(const litehtml::web_color& c) {
    return PageColor{c.red, c.green, c.blue, c.alpha};
}

PageRadii radiiOf(const litehtml::border_radiuses& r) {
    PageRadii radii;
    const int xs[4] = {r.top_left_x, r.top_right_x, r.bottom_right_x, r.bottom_left_x};
    const int ys[4] = {r.top_left_y, r.top_right_y, r.bottom_right_y, r.bottom_left_y};
    for (int i = 0; i < 4; ++i) {
        radii.x[i] = boundedLength(xs[i]);
        radii.y[i] = boundedLength(ys[i]);
    }
    return radii;
}

PageBorder::Style styleOf(litehtml::border_style style) {
    switch (style) {
        case litehtml::border_style_none:
        case litehtml::border_style_hidden:
            return PageBorder::Style::kNone;
        case litehtml::border_style_dotted:
            return PageBorder::Style::kDotted;
        case litehtml::border_style_dashed:
            return PageBorder::Style::kDashed;
        default:
            return PageBorder::Style::kSolid;
    }
}

}  // namespace

// Our side of the layout engine: fonts and text over Pango, and what the engine draws recorded
// as a display list.
class HtmlDocument::Container final : public litehtml::document_container {
  public:
    struct FontEntry {
        PangoFontDescription* description = nullptr;
        PageFontFamily family = PageFontFamily::kDefault;
        int size = kMinFontSize;
        int weight = 400;
        bool italic = false;
        int ascent = 0;
        int descent = 0;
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
        font->family = pagefonts::familyOf(faceName ? faceName : "");
        font->size = std::clamp(size, kMinFontSize, kMaxFontSize);
        font->weight = std::clamp(weight, PageAnswerLimits::kMinFontWeight, PageAnswerLimits::kMaxFontWeight);
        font->italic = italic == litehtml::fontStyleItalic;
        font->description = pagefonts::newDescription(font->family, font->size, font->weight, font->italic);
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
            fm->draw_spaces = font->italic || decoration != 0;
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

    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override {
        auto* font = reinterpret_cast<FontEntry*>(hFont);
        if (!recording_ || !font || !text || !*text) return;
        PageTextRun run;
        run.text = base::text::utf8Prefix(text, PageAnswerLimits::kMaxRunBytes);
        run.family = font->family;
        run.size = font->size;
        run.weight = font->weight;
        run.italic = font->italic;
        if (font->decoration & litehtml::font_decoration_underline) run.decoration |= PageTextRun::kUnderline;
        if (font->decoration & litehtml::font_decoration_linethrough)
            run.decoration |= PageTextRun::kLineThrough;
        if (font->decoration & litehtml::font_decoration_overline) run.decoration |= PageTextRun::kOverline;
        run.color = colorOf(color);
        // A run of text comes in a box of its font's height; an ordered list's number comes in
        // its line's box, whose extra leading falls half above it.
        const double leading = std::max(0, pos.height - font->ascent - font->descent);
        run.box = bounded(Rect::make(pos.x, pos.y, text_width(text, hFont), pos.height));
        run.baseline = boundedCoordinate(pos.y + leading / 2 + font->ascent);
        run.ascent = font->ascent;
        record(PageItem::Kind::kText, recording_->runs, std::move(run));
    }

    int pt_to_px(int pt) const override { return int(std::lround(pt * 4.0 / 3.0)); }
    int get_default_font_size() const override { return kDefaultFontSize; }
    const litehtml::tchar_t* get_default_font_name() const override { return defaultFamily().c_str(); }

    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) override {
        if (!recording_) return;
        PageListMarker item;
        item.box = bounded(rectOf(marker.pos));
        item.color = colorOf(marker.color);
        if (!marker.image.empty())
            item.picture = picture(resolve(marker.image, marker.baseurl ? marker.baseurl : ""));
        switch (marker.marker_type) {
            case litehtml::list_style_type_none:
                item.kind = PageListMarker::Kind::kNone;
                break;
            case litehtml::list_style_type_circle:
                item.kind = PageListMarker::Kind::kCircle;
                break;
            case litehtml::list_style_type_square:
                item.kind = PageListMarker::Kind::kSquare;
                break;
            default:
                item.kind = PageListMarker::Kind::kDisc;
                break;
        }
        record(PageItem::Kind::kMarker, recording_->markers, std::move(item));
    }

    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) override {
        if (!src || !*src) return;
        std::string url = resolve(src, baseurl ? baseurl : "");
        noteWritten(url, src, baseurl ? baseurl : "");
        if (picturesAsked_.insert(url).second) pictureOrder_.push_back(std::move(url));
    }

    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                        litehtml::size& sz) override {
        sz.width = sz.height = 0;
        if (!src) return;
        auto found = pictureSizes_.find(resolve(src, baseurl ? baseurl : ""));
        if (found == pictureSizes_.end()) return;
        sz.width = int(std::lround(found->second.width));
        sz.height = int(std::lround(found->second.height));
    }

    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override {
        if (!recording_) return;
        PageBackground item;
        item.clip = bounded(rectOf(bg.clip_box));
        item.radii = radiiOf(bg.border_radius);
        item.color = colorOf(bg.color);
        if (!bg.image.empty() && bg.image_size.width > 0 && bg.image_size.height > 0) {
            item.picture = picture(resolve(bg.image, bg.baseurl));
            item.tile = {boundedLength(bg.image_size.width), boundedLength(bg.image_size.height)};
            item.origin = {boundedCoordinate(bg.position_x), boundedCoordinate(bg.position_y)};
            item.repeat = PageBackground::Repeat(std::clamp(int(bg.repeat), 0, 3));
        } else if (!bg.image.empty()) {
            // Not drawn until its size is known: its arrival is to lay the page out again.
            unsizedUses_.insert(resolve(bg.image, bg.baseurl));
        }
        record(PageItem::Kind::kBackground, recording_->backgrounds, std::move(item));
    }

    void draw_borders(litehtml::uint_ptr, const litehtml::borders& borders, const litehtml::position& at,
                      bool) override {
        if (!recording_) return;
        PageBorder item;
        item.box = bounded(rectOf(at));
        item.radii = radiiOf(borders.radius);
        // Top, right, bottom, left, as the sides go round.
        const litehtml::border* sides[4] = {&borders.top, &borders.right, &borders.bottom, &borders.left};
        for (int i = 0; i < 4; ++i) {
            item.sides[i].width = std::clamp(double(sides[i]->width), 0.0, PageAnswerLimits::kMaxBorderWidth);
            item.sides[i].style = styleOf(sides[i]->style);
            item.sides[i].color = colorOf(sides[i]->color);
        }
        record(PageItem::Kind::kBorder, recording_->borders, std::move(item));
    }

    void set_caption(const litehtml::tchar_t* caption) override { title_ = caption ? caption : ""; }
    // The first <base href> only, as a browser takes it.
    void set_base_url(const litehtml::tchar_t* base) override {
        if (!base || !*base || !base_.written.empty()) return;
        base_.written = base;
        baseURL_ = resolve(base, baseURL_);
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
        const std::string written = unquotedAddress(url);
        const std::string resolved = resolve(written, baseurl);
        // Written in the sheet that imports it, or in the page (a <link>, a <style>'s @import).
        noteWritten(resolved, written, baseurl);
        baseurl = resolved;
        if (std::find(styleSheetLinks_.begin(), styleSheetLinks_.end(), resolved) == styleSheetLinks_.end())
            styleSheetLinks_.push_back(resolved);
        // Each address gives its text once: the engine parses an import inside the sheet that
        // imports it, so a sheet importing itself, or two importing each other, recursed
        // until the stack overflowed.
        if (!imported_.insert(resolved).second) return;
        auto found = styleSheets_.find(resolved);
        if (found != styleSheets_.end()) text = styleText(found->second, parts_);
    }

    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override {
        const Rect clip = bounded(rectOf(pos));
        clipStack_.push_back(clipStack_.empty() ? clip : clipStack_.back().intersection(clip));
        clipIndexes_.push_back(-1);
    }
    void del_clip() override {
        if (clipStack_.empty()) return;
        clipStack_.pop_back();
        clipIndexes_.pop_back();
    }

    void get_client_rect(litehtml::position& client) const override {
        client = litehtml::position(0, 0, width_, viewportHeight_);
    }

    std::shared_ptr<litehtml::element> create_element(
        const litehtml::tchar_t* tag, const litehtml::string_map&,
        const std::shared_ptr<litehtml::document>& doc) override {
        ++elementsBuilt_;
        const std::string name = tag ? asciiLowered(tag) : "";
        auto element = budgetedElement(name, doc, parts_);
        if (name == "style") openStyle_ = element;
        return element;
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
        // Each word and each blank becomes an element of the engine's, laid out one by one.
        if (budget_.spent()) return;
        // A <style>'s text is read whole (PageStyle), never laid out: one element. Its children
        // are made before it is given to its parent.
        if (auto style = openStyle_.lock(); style && !style->parent()) {
            const size_t bytes = text ? std::char_traits<char>::length(text) : 0;
            if (budget_.charge(kStepsPerWord + bytes / kBytesPerStep)) onWord(text ? text : "");
            return;
        }
        const std::string clean = pango::sanitize(text ? text : "");
        const int characters = int(g_utf8_strlen(clean.data(), gssize(clean.size())));
        std::vector<PangoLogAttr> attrs(size_t(characters) + 1);
        pango_get_log_attrs(clean.data(), int(clean.size()), -1, pango_language_from_string("zh-cn"),
                            attrs.data(), characters + 1);
        std::string word;
        const size_t stepsPerWord = kStepsPerWord + treeDepth_;
        const auto flush = [&] {
            if (!word.empty() && budget_.charge(stepsPerWord + word.size() / kBytesPerStep))
                onWord(word.c_str());
            word.clear();
        };
        const char* p = clean.data();
        const char* end = p + clean.size();
        for (int index = 0; p < end && !budget_.spent(); ++index) {
            const char* next = g_utf8_next_char(p);
            if (isWhiteSpace(g_utf8_get_char(p))) {
                flush();
                if (budget_.charge(stepsPerWord)) onSpace(std::string(p, next).c_str());
            } else {
                // Pango measures and draws a run in time growing faster than its length: a
                // word longer than a line could ever show is cut.
                if (attrs[size_t(index)].is_line_break || word.size() >= kMaxWordBytes) flush();
                word.append(p, next);
            }
            p = next;
        }
        flush();
    }

    // --- ours
    // The display list of the laid-out page, drawn whole into it.
    void recordInto(PageDisplayList& list) {
        recording_ = &list;
        clipStack_.clear();
        clipIndexes_.clear();
        constexpr int kFar = int(PageAnswerLimits::kMaxCoordinate);
        const litehtml::position everything(-kFar, -kFar, 2 * kFar, 2 * kFar);
        document_->draw(0, 0, 0, &everything);
        recording_ = nullptr;
    }

    // The page's pictures, each with whether the page gave its size wherever it shows.
    std::vector<PagePicture> picturesWithSizes() const {
        std::unordered_map<std::string, bool> imageSized;
        for (const auto& [element, image] : parts_.images) {
            auto [it, added] = imageSized.try_emplace(resolve(image.first, ""), image.second);
            if (!added) it->second = it->second && image.second;
        }
        std::vector<PagePicture> pictures;
        for (const auto& url : pictureOrder_) {
            if (url.size() > PageAnswerLimits::kMaxAddressBytes) continue;
            if (pictures.size() >= PageAnswerLimits::kMaxPictures) break;
            auto found = imageSized.find(url);
            auto written = written_.find(url);
            pictures.push_back({url, found != imageSized.end() && found->second && !unsizedUses_.count(url),
                                written == written_.end() ? PageReference{} : written->second});
        }
        return pictures;
    }

    static const std::string& defaultFamily() {
        static const std::string family = Font::systemFont(Font::systemFontSize()).familyName();
        return family;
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

    // How the page first wrote an address it asks for: in the sheet of base, or in its body.
    void noteWritten(const std::string& resolved, const std::string& text, const std::string& base) {
        if (text.size() > PageAnswerLimits::kMaxAddressBytes ||
            base.size() > PageAnswerLimits::kMaxAddressBytes)
            return;
        written_.try_emplace(resolved, PageReference{text, base, 0});
    }

    // A picture's address as an item carries it: "" for one too long to carry, which then
    // never shows. A picture drawn other than as an <img> is laid out again on its arrival.
    std::string picture(std::string url) {
        if (url.size() > PageAnswerLimits::kMaxAddressBytes) return {};
        return url;
    }

    template <typename Item>
    void record(PageItem::Kind kind, std::vector<Item>& list, Item item) {
        if (recording_->items.size() >= PageAnswerLimits::kMaxItems) return;
        if constexpr (requires { item.picture; }) {
            if (!item.picture.empty() && !parts_.drawingImage) unsizedUses_.insert(item.picture);
        }
        list.push_back(std::move(item));
        recording_->items.push_back({kind, uint32_t(list.size() - 1), currentClip()});
    }

    // The index in the list's clips of the clip open now, added when first used.
    int32_t currentClip() {
        if (clipStack_.empty()) return -1;
        if (clipIndexes_.back() < 0) {
            clipIndexes_.back() = int32_t(recording_->clips.size());
            recording_->clips.push_back(clipStack_.back());
        }
        return clipIndexes_.back();
    }

    std::shared_ptr<litehtml::document> document_;
    std::string baseURL_;
    std::map<std::string, std::string> styleSheets_;
    std::vector<std::string> styleSheetLinks_;
    std::unordered_set<std::string> imported_;
    std::unordered_map<std::string, PageReference> written_;
    PageReference base_;
    std::weak_ptr<litehtml::element> openStyle_;
    std::vector<std::string> pictureOrder_;
    std::unordered_set<std::string> picturesAsked_;
    std::map<std::string, Size> pictureSizes_;
    // Pictures drawn other than as an <img> whose size the page gave.
    std::unordered_set<std::string> unsizedUses_;
    std::vector<std::unique_ptr<FontEntry>> fonts_;
    std::vector<Rect> clipStack_;
    std::vector<int32_t> clipIndexes_;
    PageDisplayList* recording_ = nullptr;
    std::string title_;
    PageParts parts_;
    WorkBudget& budget_ = parts_.budget;
    size_t elementsBuilt_ = 0;
    size_t treeDepth_ = 0;
    // A layout ran out of its budget: the page's boxes are not to be drawn or hit.
    bool refused_ = false;
    int width_ = 0;
    int viewportHeight_ = 0;
    PangoLayout* layout_;
};

HtmlDocument::HtmlDocument() = default;
HtmlDocument::~HtmlDocument() = default;

bool HtmlDocument::withinLimits(std::string_view html) {
    return checkHtmlTree(std::string(html), pageTreeLimits()).within();
}

std::unique_ptr<HtmlDocument> HtmlDocument::make(const std::string& html, const std::string& baseURL,
                                                 const std::map<std::string, std::string>& styleSheets) {
    const HtmlTreeShape tree = checkHtmlTree(html, pageTreeLimits());
    if (!tree.within()) return nullptr;
    std::unique_ptr<HtmlDocument> document(new HtmlDocument());
    document->container_ = std::make_unique<Container>(baseURL, styleSheets);
    Container& container = *document->container_;
    document->cost_.treeElements = tree.elements;
    document->cost_.treeDepth = tree.depth;
    container.treeDepth_ = tree.depth;
    // The engine parses the same bytes with the same parser: it builds the tree just checked.
    container.budget_.begin(kMaxWorkSteps);
    try {
        container.document_ =
            litehtml::document::createFromUTF8(html.c_str(), &container, &Container::engineContext());
    } catch (const std::exception&) {
        return nullptr;
    }
    document->cost_.elementsBuilt = container.elementsBuilt_;
    document->cost_.buildSteps = container.budget_.used;
    document->cost_.selectorsDropped =
        container.budget_.dropped.size() + container.parts_.selectorListsDropped;
    document->cost_.styleBytes = kMaxStyleBytes - container.parts_.styleAllowance;
    if (container.budget_.spent() || !container.document_ || !container.document_->root()) return nullptr;
    return document;
}

const std::vector<std::string>& HtmlDocument::styleSheetLinks() const {
    return container_->styleSheetLinks_;
}
PageReference HtmlDocument::referenceOf(const std::string& address) const {
    auto found = container_->written_.find(address);
    return found == container_->written_.end() ? PageReference{} : found->second;
}
const PageReference& HtmlDocument::baseReference() const {
    return container_->base_;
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

bool HtmlDocument::layout(double width, double viewportHeight) {
    Container& c = *container_;
    if (c.refused_) return false;
    const int w = std::max(0, int(width)), h = std::max(0, int(viewportHeight));
    c.budget_.begin(kMaxWorkSteps);
    if (w != c.width_ || h != c.viewportHeight_) {
        c.width_ = w;
        c.viewportHeight_ = h;
        c.document_->media_changed();
    }
    if (!c.budget_.spent()) c.document_->render(w);
    cost_.layoutSteps = c.budget_.used;
    cost_.selectorsDropped = c.budget_.dropped.size();
    c.refused_ = c.budget_.spent();
    return !c.refused_;
}

const HtmlDocument::Cost& HtmlDocument::cost() const {
    return cost_;
}

double HtmlDocument::width() const {
    return container_->document_->width();
}
double HtmlDocument::height() const {
    return container_->document_->height();
}

bool HtmlDocument::setPictureSize(const std::string& url, Size size) {
    Container& c = *container_;
    if (!c.picturesAsked_.count(url)) return false;
    c.pictureSizes_[url] = size;
    return true;
}

namespace {

bool isBlock(litehtml::style_display display) {
    return display == litehtml::display_block || display == litehtml::display_list_item ||
           display == litehtml::display_table || display == litehtml::display_table_row ||
           display == litehtml::display_table_caption || display == litehtml::display_table_cell ||
           display == litehtml::display_inline_block;
}

// The boxes a link covers: those of the words and pictures in it, one per line where they run
// on along it, and those of the blocks it holds.
void addLinkBoxes(const litehtml::element::ptr& link, const std::string& address,
                  std::vector<PageLink>& links) {
    std::vector<litehtml::element::ptr> stack = {link};
    Rect line;
    const auto endLine = [&] {
        if (!line.isEmpty() && links.size() < PageAnswerLimits::kMaxLinks) links.push_back({line, address});
        line = {};
    };
    while (!stack.empty()) {
        const auto element = stack.back();
        stack.pop_back();
        if (!element->is_visible()) continue;
        const size_t children = element->get_children_count();
        const bool leaf = children == 0 || element->is_replaced();
        if (leaf || (element != link && isBlock(element->get_display()))) {
            const Rect box = bounded(rectOf(element->get_placement()));
            if (!box.isEmpty()) {
                const bool sameLine = !line.isEmpty() && box.minY() < line.maxY() &&
                                      box.maxY() > line.minY() && box.minX() >= line.minX();
                if (!sameLine) endLine();
                line = line.united(box);
            }
        }
        if (leaf) continue;
        for (size_t i = children; i-- > 0;) stack.push_back(element->get_child(int(i)));
    }
    endLine();
}

}  // namespace

PageDisplayList HtmlDocument::displayList() const {
    Container& c = *container_;
    PageDisplayList list;
    if (c.refused_) return list;
    list.width = boundedLength(c.document_->width());
    list.height = boundedLength(c.document_->height());
    // A draw has a budget of its own: past it the rest of the page is left out.
    c.budget_.begin(kMaxWorkSteps);
    c.recordInto(list);
    list.pictures = c.picturesWithSizes();
    // Links in page order, which is the order they are drawn in.
    std::vector<litehtml::element::ptr> stack = {c.document_->root()};
    while (!stack.empty() && list.links.size() < PageAnswerLimits::kMaxLinks) {
        const auto element = stack.back();
        stack.pop_back();
        const char* tag = element->get_tagName();
        const char* href = element->get_attr("href");
        if (tag && href && asciiLowered(tag) == "a") {
            const std::string address = resolve(href);
            if (address.size() <= PageAnswerLimits::kMaxAddressBytes)
                addLinkBoxes(element, address, list.links);
            continue;
        }
        for (size_t i = element->get_children_count(); i-- > 0;) stack.push_back(element->get_child(int(i)));
    }
    const std::string whole = text();
    list.text = base::text::utf8Prefix(whole, PageAnswerLimits::kMaxTextBytes);
    return list;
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
    container_->budget_.begin(kMaxWorkSteps);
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
