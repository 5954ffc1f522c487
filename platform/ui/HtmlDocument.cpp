/*
 * Builds, lays out and draws an HTML page with the litehtml engine over Pango and Cairo. make()
 * checks the markup's tree against limits, then the engine parses it, calling back into Container
 * for fonts, words, elements, pictures and style sheets. Container only records the addresses the
 * page asks for; the caller hands pictures in through setPicture() and sheets through make(). The
 * elements charge their work to one WorkBudget, begun anew by make(), layout(), draw() and
 * boxesOf(). A layout that overruns it marks the page refused, and from then on it is neither laid
 * out, drawn nor hit.
 */
#include "platform/ui/HtmlDocument.h"

#include <cairo.h>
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

#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/HtmlTreeCheck.h"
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

// The cast is needed because std::tolower takes the value of an unsigned char, while the bytes of
// UTF-8 text beyond ASCII are negative where char is signed.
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

// A corner counts as round only when both its radii are positive, the same rule by which
// cornerCurve() tells a curve from a square corner.
bool isRounded(const litehtml::border_radiuses& r) {
    return (r.top_left_x > 0 && r.top_left_y > 0) || (r.top_right_x > 0 && r.top_right_y > 0) ||
           (r.bottom_right_x > 0 && r.bottom_right_y > 0) || (r.bottom_left_x > 0 && r.bottom_left_y > 0);
}

// Where the corners of a box are, going round from the top left: the corner's point, the
// way to its curve's centre, and the angle its curve starts at.
struct BoxCorner {
    double x, y;
    double towardsX, towardsY;
    double startAngle;
};

// A corner's curve from angle from to angle to, its radii less inset (each at most half the
// side); false for a square corner.
bool cornerCurve(cairo_t* cr, const BoxCorner& corner, double rx, double ry, double inset, double width,
                 double height, double from, double to) {
    // The limit of half a side keeps neighbouring curves from overlapping: a radius of 40 on a
    // side of 50 becomes 25, and the two curves meet in the middle.
    rx = std::clamp(rx - inset, 0.0, width / 2);
    ry = std::clamp(ry - inset, 0.0, height / 2);
    if (rx <= 0 || ry <= 0) return false;
    // A unit circle drawn in scaled space gives the ellipse. The path keeps its points once added,
    // so restoring the matrix here leaves the curve in place and keeps the scale from distorting
    // the pen of a later stroke.
    cairo_save(cr);
    cairo_translate(cr, corner.x + corner.towardsX * rx, corner.y + corner.towardsY * ry);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, from, to);
    cairo_restore(cr);
    return true;
}

// An inset box as boxPath() and sidePath() walk it. The arrays share one order, clockwise from the
// top left, so side n runs from corner n to corner (n + 1) % 4. width and height are those left
// after the inset, and not below zero.
struct BoxOutline {
    BoxCorner corners[4];
    double rx[4], ry[4];
    double width, height;
};

BoxOutline outlineOf(const Rect& box, const litehtml::border_radiuses& radii, double inset) {
    // A box from 0 to 100 with an inset of 2 gives edges at 2 and 98 and a width of 96. The radii
    // are passed on whole, since cornerCurve() takes the inset off them.
    const double x0 = box.minX() + inset, y0 = box.minY() + inset;
    const double x1 = box.maxX() - inset, y1 = box.maxY() - inset;
    // Cairo's angles grow clockwise here because y points down: the top left curve starts at pi,
    // pointing left, and a quarter turn later points up at 1.5 pi, where the top side begins.
    return BoxOutline{{{x0, y0, 1, 1, M_PI},
                       {x1, y0, -1, 1, 1.5 * M_PI},
                       {x1, y1, -1, -1, 0},
                       {x0, y1, 1, -1, M_PI / 2}},
                      {double(radii.top_left_x), double(radii.top_right_x), double(radii.bottom_right_x),
                       double(radii.bottom_left_x)},
                      {double(radii.top_left_y), double(radii.top_right_y), double(radii.bottom_right_y),
                       double(radii.bottom_left_y)},
                      std::max(0.0, x1 - x0),
                      std::max(0.0, y1 - y0)};
}

// The outline of box with its corners' radii, inset by inset on every side (the radii by as
// much), as the current path.
void boxPath(cairo_t* cr, const Rect& box, const litehtml::border_radiuses& radii, double inset) {
    const BoxOutline o = outlineOf(box, radii, inset);
    cairo_new_path(cr);
    // The straight sides need no calls of their own: cairo_arc first draws a line from the current
    // point to the start of its curve.
    for (int c = 0; c < 4; ++c) {
        const BoxCorner& corner = o.corners[c];
        if (!cornerCurve(cr, corner, o.rx[c], o.ry[c], inset, o.width, o.height, corner.startAngle,
                         corner.startAngle + M_PI / 2))
            cairo_line_to(cr, corner.x, corner.y);
    }
    cairo_close_path(cr);
}

// One side of that outline (0 top, 1 right, 2 bottom, 3 left), from the middle of the corner
// before it to the middle of the one after; a square corner is covered to the box's edge.
void sidePath(cairo_t* cr, const Rect& box, const litehtml::border_radiuses& radii, double inset, int side) {
    const BoxOutline o = outlineOf(box, radii, inset);
    // The direction in which each side is walked. For a square corner it carries the line beyond
    // the inset point back to the box's edge: with the box at 0 and an inset of 2, the top side
    // starts at (0, 2) and not at (2, 2).
    const double alongX[4] = {1, 0, -1, 0}, alongY[4] = {0, 1, 0, -1};
    const int before = side, after = (side + 1) % 4;
    const BoxCorner& first = o.corners[before];
    const BoxCorner& second = o.corners[after];
    cairo_new_path(cr);
    if (!cornerCurve(cr, first, o.rx[before], o.ry[before], inset, o.width, o.height,
                     first.startAngle + M_PI / 4, first.startAngle + M_PI / 2))
        cairo_move_to(cr, first.x - alongX[side] * inset, first.y - alongY[side] * inset);
    if (!cornerCurve(cr, second, o.rx[after], o.ry[after], inset, o.width, o.height, second.startAngle,
                     second.startAngle + M_PI / 4))
        cairo_line_to(cr, second.x + alongX[side] * inset, second.y + alongY[side] * inset);
}

// An @import's address comes as the sheet writes it: quoted, or as url(...).
std::string unquotedAddress(std::string text) {
    const auto trim = [](std::string& t) {
        const size_t first = t.find_first_not_of(" \t\r\n");
        const size_t last = t.find_last_not_of(" \t\r\n");
        t = first == std::string::npos ? "" : t.substr(first, last - first + 1);
    };
    trim(text);
    // The least length of 5 makes sure that the opening "url(" and the closing bracket are
    // separate characters. Taking off those five leaves the inside, which may have blanks and
    // quotes of its own.
    if (text.size() >= 5 && asciiLowered(text.substr(0, 4)) == "url(" && text.back() == ')') {
        text = text.substr(4, text.size() - 5);
        trim(text);
    }
    // With a length of at least 2 a lone quote mark is not taken for a pair.
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    return text;
}

// A path with its "." and ".." segments taken out, as a relative address means them.
std::string withoutDotSegments(const std::string& path) {
    // Segments are stacked and ".." takes the last one off: "/a/b/../c/./d" becomes "/a/c/d". A
    // ".." with nothing left to take off is ignored, so the path cannot climb above its root.
    std::vector<std::string> kept;
    size_t start = path.empty() || path[0] != '/' ? 0 : 1;
    bool directory = false;
    // The test includes the end of the path, so that a trailing slash yields one last empty
    // segment and "/a/" keeps its slash.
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
    // A path that ends in a dot segment names a directory: "/a/b/.." becomes "/a/". With nothing
    // kept, the leading slash alone is enough.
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
    // Spans are bounded before the engine's cell reads them. Text that is no number parses as 0
    // and becomes 1, as a negative span does; "5000" becomes 100 for columns and 1000 for rows.
    // Other attributes pass through unchanged.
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

    // Starts a new call's count. dropped is left alone, so the selectors found too long add up
    // over the life of the page, each counted once however many elements it was tried on.
    void begin(size_t steps) {
        limit = steps;
        used = 0;
    }
    // Using exactly the limit is still within it. charge() adds even when it refuses, so once used
    // has passed the limit every later charge fails too, until begin().
    [[nodiscard]] bool spent() const { return used > limit; }
    // False once the budget is spent: the caller then does nothing more.
    bool charge(size_t steps) {
        used += steps;
        return used <= limit;
    }
};

// What a step stands for, in selector tests (each about as long as the others in a Release
// build, measured on pages built for each): an element's styles, per level above it; a child
// placed by a layout pass (nested tables whose cells hold text were the dearest); a word or a
// blank, built, styled and measured, plus one step per level of the page and one per eight
// bytes.
constexpr size_t kStepsPerLevelStyled = 8;
constexpr size_t kStepsPerChildPlaced = 4;
// On a page ten levels deep a word of 16 bytes costs 32 + 10 + 2 = 44 steps, and a blank 42.
constexpr size_t kStepsPerWord = 32;
constexpr size_t kBytesPerStep = 8;
// The length is tested before a character is added, so a word of 255 bytes can still take one of
// four bytes and reach 259.
constexpr size_t kMaxWordBytes = 256;

// A selector is held from its right end, with each part to the left linked through m_left: "div p
// a" has two combinators. The count stops as soon as it passes the limit, so a very long chain
// costs no more than a slightly long one.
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
class Budgeted final : public Engine {
  public:
    // The budget is held by reference and belongs to the Container, which therefore has to let go
    // of the document, and so of its elements, before the budget is destroyed.
    Budgeted(const std::shared_ptr<litehtml::document>& document, WorkBudget& budget)
        : Engine(document), budget_(budget) {}

    using Engine::select;
    // An overlong selector matches nothing and is not charged: the page loses that rule but is not
    // refused for it. The using line above keeps the engine's other overloads of select visible,
    // which this declaration would hide.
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
        // The engine looks for siblings among this element's children, so the price grows with
        // their number. Null reads as no match.
        if (!chargeChildren()) return nullptr;
        return Engine::find_adjacent_sibling(element, selector, applyPseudo, isPseudo);
    }
    litehtml::element::ptr find_sibling(const litehtml::element::ptr& element,
                                        const litehtml::css_selector& selector, bool applyPseudo,
                                        bool* isPseudo) override {
        if (!chargeChildren()) return nullptr;
        return Engine::find_sibling(element, selector, applyPseudo, isPseudo);
    }
    // The engine declares these tests const. They can still charge, because budget_ is a reference
    // and constness does not reach the object behind it.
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
    // Charged on each call, so an element laid out several times, as happens inside nested tables,
    // pays each time. One with nine children costs 4 * (1 + 9) = 40 steps a pass.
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
        // An element five levels below the root pays 1 + 8 * 5 = 41 steps. When the budget cannot
        // bear that, its styles stay unparsed, which is acceptable only because make() and
        // layout() then refuse the page.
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
        // Both results must be set on either way out, since the caller reads them without knowing
        // that the budget is spent.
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
    // The added one makes a call on an element without children cost something as well; with
    // twelve children it costs 13.
    bool chargeChildren() const { return budget_.charge(1 + this->get_children_count()); }
    // A layout pass builds and fills line boxes for the children as well.
    bool chargePlacement() const {
        return budget_.charge(kStepsPerChildPlaced * (1 + this->get_children_count()));
    }
    // The price follows the floats this element holds at the moment, so it rises as a layout adds
    // more of them.
    bool chargeFloats() const {
        return budget_.charge(1 + this->m_floats_left.size() + this->m_floats_right.size());
    }
    WorkBudget& budget_;
};

// Each instantiation has the same signature whatever Kind is, which lets the table in
// budgetedElement() hold them as plain function pointers.
template <typename Kind>
std::shared_ptr<litehtml::element> makeBudgeted(const std::shared_ptr<litehtml::document>& document,
                                                WorkBudget& budget) {
    return std::make_shared<Budgeted<Kind>>(document, budget);
}

// The element the engine itself would make for tag, of our kind. Elements the engine keeps to
// itself (list items, scripts, styles) stay its own: null.
std::shared_ptr<litehtml::element> budgetedElement(const std::string& tag,
                                                   const std::shared_ptr<litehtml::document>& document,
                                                   WorkBudget& budget) {
    using Make =
        std::shared_ptr<litehtml::element> (*)(const std::shared_ptr<litehtml::document>&, WorkBudget&);
    // Built once, on the first element made. Heading and data cells share BoundedCell, so the
    // limits on spans hold for both.
    static const std::unordered_map<std::string, Make> kinds = {
        {"a", &makeBudgeted<litehtml::el_anchor>},  {"base", &makeBudgeted<litehtml::el_base>},
        {"body", &makeBudgeted<litehtml::el_body>}, {"br", &makeBudgeted<litehtml::el_break>},
        {"div", &makeBudgeted<litehtml::el_div>},   {"font", &makeBudgeted<litehtml::el_font>},
        {"img", &makeBudgeted<litehtml::el_image>}, {"link", &makeBudgeted<litehtml::el_link>},
        {"p", &makeBudgeted<litehtml::el_para>},    {"table", &makeBudgeted<litehtml::el_table>},
        {"td", &makeBudgeted<BoundedCell>},         {"th", &makeBudgeted<BoundedCell>},
        {"title", &makeBudgeted<litehtml::el_title>}, {"tr", &makeBudgeted<litehtml::el_tr>},
    };
    // A null answer makes the engine create its own element for the tag.
    if (tag == "li" || tag == "script" || tag == "style") return nullptr;
    auto found = kinds.find(tag);
    if (found != kinds.end()) return found->second(document, budget);
    // Any tag without a kind of its own, unknown ones included, becomes a plain element whose look
    // comes from the style sheets alone.
    return makeBudgeted<litehtml::html_tag>(document, budget);
}

// One source for the limits, so that withinLimits() and make() cannot disagree about a page's
// tree.
HtmlTreeLimits pageTreeLimits() {
    HtmlTreeLimits limits;
    limits.maxBytes = HtmlDocument::kMaxBytes;
    limits.maxElements = HtmlDocument::kMaxElements;
    limits.maxDepth = HtmlDocument::kMaxDepth;
    limits.maxParseErrors = HtmlDocument::kMaxParseErrors;
    limits.maxParseBytes = HtmlDocument::kMaxParseBytes;
    return limits;
}

}  // namespace

// Our side of the layout engine: fonts, text, pictures and drawing over Pango and Cairo.
class HtmlDocument::Container final : public litehtml::document_container {
  public:
    // One font as the engine knows it: the handle it holds is the address of an entry. Container
    // owns the entries through unique_ptr, so an address stays good while fonts_ grows. widths
    // remembers the measured pieces of text for this font alone, and weight is kept for boxesOf()
    // to report.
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
    // The reset has to be explicit. document_ is the first member declared and would be destroyed
    // last, after the fonts, the budget and the other members that its elements still refer to.
    ~Container() {
        // The document hands its fonts back to us as it goes.
        document_.reset();
        g_object_unref(layout_);
    }

    // The built-in styles are parsed once per thread and shared by the pages made on it. The
    // engine is given the address of this context, which goes away with its thread.
    static litehtml::context& engineContext() {
        thread_local litehtml::context context = [] {
            litehtml::context c;
            c.load_master_stylesheet(kUserAgentStyles);
            return c;
        }();
        return context;
    }

    // Makes an address absolute. Without a base of its own it is taken from the page's, and with
    // neither it comes back unchanged. For a page at /news/today/x.html, "../img/a.png" becomes
    // /news/img/a.png on the same host. The same steps run whenever an address is recorded or
    // looked up, because the resolved text is the key of pictures_ and styleSheets_.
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
        // Pango takes weights from 100 to 1000, so whatever the page asks for is brought into that
        // range before the cast.
        font->weight = std::clamp(weight, 100, 1000);
        pango_font_description_set_weight(font->description, PangoWeight(font->weight));
        pango_font_description_set_style(
            font->description, italic == litehtml::fontStyleItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        // An absolute size is in device units and not in points, so no screen resolution enters
        // into it; a size of 16 is passed as 16 * PANGO_SCALE.
        pango_font_description_set_absolute_size(font->description,
                                                 std::clamp(size, kMinFontSize, kMaxFontSize) * PANGO_SCALE);
        font->decoration = decoration;
        PangoFontMetrics* metrics = pango_context_get_metrics(pango::context(), font->description, nullptr);
        // The engine works in whole pixels. Rounding up, 14.2 to 15, leaves a line tall enough for
        // its glyphs.
        font->ascent = int(std::ceil(pango::toPoints(pango_font_metrics_get_ascent(metrics))));
        font->descent = int(std::ceil(pango::toPoints(pango_font_metrics_get_descent(metrics))));
        pango_font_metrics_unref(metrics);
        if (fm) {
            fm->ascent = font->ascent;
            fm->descent = font->descent;
            fm->height = font->ascent + font->descent;
            // At least 1 even where the font's x is too small to measure, so lengths given in ex
            // do not vanish.
            fm->x_height = std::max(1, xHeight(*font));
            // With this set the engine also sends blanks to draw_text(), so that an underline runs
            // on between words.
            fm->draw_spaces = italic == litehtml::fontStyleItalic || decoration != 0;
        }
        fonts_.push_back(std::move(font));
        // The handle is the entry's address; text_width(), draw_text() and boxesOf() cast it back.
        return reinterpret_cast<litehtml::uint_ptr>(fonts_.back().get());
    }
    void delete_font(litehtml::uint_ptr) override {}  // kept until the document goes

    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override {
        auto* font = reinterpret_cast<FontEntry*>(hFont);
        if (!font || !text) return 0;
        // The try inserts a 0 for a new text and tells whether it did, so each text is measured by
        // Pango once per font and then only looked up.
        auto [it, added] = font->widths.try_emplace(text, 0);
        if (added) {
            setText(*font, text);
            PangoRectangle logical;
            pango_layout_get_extents(layout_, nullptr, &logical);
            // Rounded up, so that the box the engine gives a word is not narrower than the word:
            // 20.1 becomes 21.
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
        // The clips go on after save() and come off with restore(), so each drawing callback
        // applies the whole stack to a fresh state.
        applyClips(canvas);
        setText(*font, text);
        // A run of text comes in a box of its font's height; an ordered list's number comes
        // in its line's box, whose extra leading falls half above it.
        const double leading = std::max(0, pos.height - font->ascent - font->descent);
        // In a box 30 high, a font with ascent 15 and descent 5 leaves a leading of 10, half of
        // which goes above: the baseline is 5 + 15 = 20 below the top.
        const double baseline = pos.y + leading / 2 + font->ascent;
        const Color c = colorOf(color);
        cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
        // Pango draws from the top of the layout, and a fallback font may give that layout another
        // baseline than this font's ascent. Taking off the layout's own baseline puts the glyphs
        // exactly on the one worked out above.
        cairo_move_to(cr, pos.x, baseline - pango::toPoints(pango_layout_get_baseline(layout_)));
        pango_cairo_show_layout(cr, layout_);
        const double width = text_width(text, hFont);
        // Lines grow with the font, at 1/14 of its ascent: 2 pixels for an ascent of 28, and not
        // below 1 for small text.
        const double thickness = std::max(1.0, font->ascent / 14.0);
        if (font->decoration & litehtml::font_decoration_underline)
            canvas.fillRect(Rect::make(pos.x, baseline + thickness, width, thickness), c);
        if (font->decoration & litehtml::font_decoration_linethrough)
            canvas.fillRect(Rect::make(pos.x, baseline - font->ascent * 0.3, width, thickness), c);
        if (font->decoration & litehtml::font_decoration_overline)
            canvas.fillRect(Rect::make(pos.x, pos.y, width, thickness), c);
        canvas.restore();
    }

    // A point is 1/72 of an inch and a CSS pixel 1/96, so 12 points are 16 pixels.
    int pt_to_px(int pt) const override { return int(std::lround(pt * 4.0 / 3.0)); }
    int get_default_font_size() const override { return kDefaultFontSize; }
    const litehtml::tchar_t* get_default_font_name() const override { return defaultFamily().c_str(); }

    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
        Canvas& canvas = canvasOf(hdc);
        canvas.save();
        applyClips(canvas);
        const Rect box = rectOf(marker.pos);
        const Color color = colorOf(marker.color);
        // A marker picture comes first, but only once it has been supplied; until then the
        // marker's type decides. A type that is not a circle, a square or none gets a filled disc.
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

    // Nothing is loaded here. The resolved address is noted once, in the order the page first asks
    // for it, and pictures() hands the list to the caller.
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) override {
        if (!src || !*src) return;
        const std::string url = resolve(src, baseurl ? baseurl : "");
        if (std::find(pictureOrder_.begin(), pictureOrder_.end(), url) == pictureOrder_.end())
            pictureOrder_.push_back(url);
    }

    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                        litehtml::size& sz) override {
        // A picture not yet supplied measures 0 by 0, so the page has to be laid out again after
        // setPicture() for it to take up its own room.
        sz.width = sz.height = 0;
        if (!src) return;
        if (auto image = pictureAt(resolve(src, baseurl ? baseurl : ""))) {
            sz.width = int(std::lround(image->size().width));
            sz.height = int(std::lround(image->size().height));
        }
    }

    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
        Canvas& canvas = canvasOf(hdc);
        auto* cr = static_cast<cairo_t*>(canvas.native());
        canvas.save();
        applyClips(canvas);
        const Rect clip = rectOf(bg.clip_box);
        const bool rounded = isRounded(bg.border_radius);
        // The rounded clip is set before anything is painted, so it shapes the colour and the
        // picture alike.
        if (rounded) {
            boxPath(cr, clip, bg.border_radius, 0);
            cairo_clip(cr);
        }
        // The colour goes first, and the picture covers it where it is opaque.
        if (bg.color.alpha > 0) canvas.fillRect(clip, colorOf(bg.color));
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
        auto* cr = static_cast<cairo_t*>(canvas.native());
        canvas.save();
        applyClips(canvas);
        const Rect box = rectOf(at);
        const bool rounded = isRounded(borders.radius);
        // Top, right, bottom, left, as the sides go round.
        const litehtml::border* sides[4] = {&borders.top, &borders.right, &borders.bottom, &borders.left};
        // Sides are compared in all they are drawn from, so that when all four match, one stroke
        // can stand for them.
        const auto same = [](const litehtml::border& a, const litehtml::border& b) {
            return a.width == b.width && a.style == b.style && a.color.red == b.color.red &&
                   a.color.green == b.color.green && a.color.blue == b.color.blue &&
                   a.color.alpha == b.color.alpha;
        };
        const bool uniform = same(borders.top, borders.right) && same(borders.top, borders.bottom) &&
                             same(borders.top, borders.left);
        for (int i = 0; i < 4; ++i) {
            const litehtml::border& side = *sides[i];
            if (side.width <= 0 || side.style == litehtml::border_style_none ||
                side.style == litehtml::border_style_hidden)
                continue;
            const Color color = colorOf(side.color);
            const bool broken =
                side.style == litehtml::border_style_dotted || side.style == litehtml::border_style_dashed;
            // Square corners and an unbroken line need no path, only a filled band for each side.
            // Every style other than dotted, dashed, none and hidden counts as unbroken here.
            if (!rounded && !broken) {
                const double w = side.width;
                // In a box 100 wide at x 0, a right border of 2 fills from 98 to 100.
                const Rect bands[4] = {Rect::make(box.x(), box.y(), box.width(), w),
                                       Rect::make(box.maxX() - w, box.y(), w, box.height()),
                                       Rect::make(box.x(), box.maxY() - w, box.width(), w),
                                       Rect::make(box.x(), box.y(), w, box.height())};
                canvas.fillRect(bands[i], color);
                continue;
            }
            // Along the middle of the border's width: all the way round when the four sides
            // are alike (the dashes run on round the corners), else from the middle of the
            // corner before the side to the middle of the one after it.
            if (uniform)
                boxPath(cr, box, borders.radius, side.width / 2.0);
            else
                sidePath(cr, box, borders.radius, side.width / 2.0, i);
            // The current path is not part of what cairo_save keeps, so the outline built above is
            // still there to stroke. The dash and line cap are, and so do not carry over to the
            // next side.
            cairo_save(cr);
            cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
            // Cairo lays the pen evenly on both sides of the path, hence the inset of half the
            // width above: a border of 4 along a path 2 inside covers the box's edge from 0 to 4.
            cairo_set_line_width(cr, side.width);
            if (side.style == litehtml::border_style_dotted) {
                // Round dots as wide as the border, one width apart.
                const double dots[] = {0, 2.0 * side.width};
                // A dash of length 0 shows only through its round caps, so a border 4 wide gets
                // dots 4 across, one starting every 8.
                cairo_set_dash(cr, dots, 2, 0);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            } else if (side.style == litehtml::border_style_dashed) {
                // A border 2 wide gets dashes of 6 with gaps of 6.
                const double dashes[] = {3.0 * side.width, 3.0 * side.width};
                cairo_set_dash(cr, dashes, 2, 0);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
            }
            cairo_stroke(cr);
            cairo_restore(cr);
            // Reached only after a stroke: when the sides are alike that stroke went all the way
            // round, and going on would paint it again.
            if (uniform) break;
        }
        canvas.restore();
    }

    void set_caption(const litehtml::tchar_t* caption) override { title_ = caption ? caption : ""; }
    void set_base_url(const litehtml::tchar_t* base) override {
        // The address a page gives as its base may itself be relative, so it is resolved against
        // the base known so far. Addresses resolved afterwards use the new one.
        if (base && *base) baseURL_ = resolve(base, baseURL_);
    }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}

    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
        // GLib's case functions need valid UTF-8, so other text is left as it is.
        if (text.empty() || !g_utf8_validate(text.data(), gssize(text.size()), nullptr)) return;
        gchar* changed = nullptr;
        if (tt == litehtml::text_transform_uppercase) {
            changed = g_utf8_strup(text.data(), gssize(text.size()));
        } else if (tt == litehtml::text_transform_lowercase) {
            changed = g_utf8_strdown(text.data(), gssize(text.size()));
        } else if (tt == litehtml::text_transform_capitalize) {
            // Only the first character changes, and it may be several bytes long. Its capital can
            // be longer than itself, as one letter can become two, so the text is put together
            // anew and not changed in place.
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
        // Hands over an imported sheet if the caller gave make() one under this resolved address;
        // otherwise text stays as the engine passed it.
        const std::string resolved = resolve(unquotedAddress(url), baseurl);
        // The sheet's own address becomes the base, so that relative addresses inside it count
        // from the sheet and not from the page.
        baseurl = resolved;
        auto found = styleSheets_.find(resolved);
        if (found != styleSheets_.end()) text = found->second;
        // Noted whether or not the sheet was at hand. styleSheets_ is fixed when the Container is
        // made, so a sheet fetched later takes effect through another make().
        if (std::find(styleSheetLinks_.begin(), styleSheetLinks_.end(), resolved) == styleSheetLinks_.end())
            styleSheetLinks_.push_back(resolved);
    }

    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override {
        // Clips nest, so they are kept as a stack, and del_clip() takes off the newest. Nothing
        // touches the canvas here; the drawing callbacks apply the stack through applyClips().
        clips_.push_back(rectOf(pos));
    }
    void del_clip() override {
        if (!clips_.empty()) clips_.pop_back();
    }

    void get_client_rect(litehtml::position& client) const override {
        // Both sizes are 0 while make() builds the page, since layout() is what sets them.
        client = litehtml::position(0, 0, width_, viewportHeight_);
    }

    std::shared_ptr<litehtml::element> create_element(
        const litehtml::tchar_t* tag, const litehtml::string_map&,
        const std::shared_ptr<litehtml::document>& doc) override {
        // Counted also when the answer is null and the engine makes the element itself.
        ++elementsBuilt_;
        return budgetedElement(tag ? asciiLowered(tag) : "", doc, budget_);
    }

    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        // The page's area stands for the device as well, so rules on either width follow the width
        // given to layout().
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
        // The counting and stepping below go character by character and rely on valid UTF-8, so
        // the text is cleaned first.
        const std::string clean = pango::sanitize(text ? text : "");
        const int characters = int(g_utf8_strlen(clean.data(), gssize(clean.size())));
        // Pango fills one entry for each character and one more for the position after the last.
        std::vector<PangoLogAttr> attrs(size_t(characters) + 1);
        pango_get_log_attrs(clean.data(), int(clean.size()), -1, pango_language_from_string("zh-cn"),
                            attrs.data(), characters + 1);
        std::string word;
        // treeDepth_ is the depth of the whole page, so every word pays for the deepest place it
        // could stand in.
        const size_t stepsPerWord = kStepsPerWord + treeDepth_;
        // Hands over the word gathered so far if the budget allows. The word is cleared either
        // way, so one that was refused is not offered again.
        const auto flush = [&] {
            if (!word.empty() && budget_.charge(stepsPerWord + word.size() / kBytesPerStep))
                onWord(word.c_str());
            word.clear();
        };
        const char* p = clean.data();
        const char* end = p + clean.size();
        // index counts characters, as attrs does, while p steps over bytes; the two advance
        // together. Two Chinese characters, a blank and "ab" come out as one word, another word, a
        // blank and the word "ab".
        for (int index = 0; p < end && !budget_.spent(); ++index) {
            const char* next = g_utf8_next_char(p);
            if (isWhiteSpace(g_utf8_get_char(p))) {
                // The word before the blank has to go first, to keep the order of the text.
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
        // Text that does not end in a blank still has its last word waiting here.
        flush();
    }

    // --- ours
    Canvas& canvasOf(litehtml::uint_ptr hdc) const { return *reinterpret_cast<Canvas*>(hdc); }

    // Null means that the picture has not been supplied; callers then draw without it.
    std::shared_ptr<const Image> pictureAt(const std::string& url) const {
        auto found = pictures_.find(url);
        return found == pictures_.end() ? nullptr : found->second;
    }

    void applyClips(Canvas& canvas) const {
        for (const auto& clip : clips_) canvas.clipToRect(clip);
    }

    static const std::string& defaultFamily() {
        // Kept for the life of the process, so the pointer that get_default_font_name() returns
        // stays good.
        static const std::string family = Font::systemFont(Font::systemFontSize()).familyName();
        return family;
    }

    // The page's families as Pango reads them (no quotes), with the app's font behind them
    // for the characters they lack.
    static std::string familyList(const std::string& faceName) {
        // Splits the page's list at its commas, trims each name and drops empty ones. A face name
        // of "My Face", serif gives My Face,serif and then the app's family; an empty one gives
        // the app's family alone.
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

    // layout_ is one Pango layout shared by all measuring and drawing. Every use sets both font
    // and text, and the caller has to read or draw the result before anything calls this again.
    void setText(const FontEntry& font, const char* text) {
        const std::string clean = pango::sanitize(text);
        pango_layout_set_font_description(layout_, font.description);
        pango_layout_set_text(layout_, clean.data(), int(clean.size()));
    }

    // The height of the ink of an "x", to the nearest pixel. It leaves "x" in layout_, so other
    // text has to be set again before it is used.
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
        // Steps back by whole tiles to the last start at or before the clip's edge. With the clip
        // at 0 and tiles 20 wide, a position of 30 moves by two tiles to -10, and a position of
        // -50 moves forward by two, also to -10.
        if (repeatX) x0 -= std::ceil((x0 - clip.minX()) / w) * w;
        if (repeatY) y0 -= std::ceil((y0 - clip.minY()) / h) * h;
        // Without repeating, the loop must run once. The sizes are whole numbers of at least 1, so
        // the first step already reaches x0 + 1.
        const double x1 = repeatX ? clip.maxX() : x0 + 1;
        const double y1 = repeatY ? clip.maxY() : y0 + 1;
        int tiles = 0;
        for (double y = y0; y < y1; y += h)
            for (double x = x0; x < x1; x += w) {
                // The count runs over all rows together and the return ends both loops: tiles of 1
                // by 1 in a box of 100 by 100 stop after 4096 of 10000.
                if (++tiles > kMaxBackgroundTiles) return;
                canvas.drawImage(image, Rect::make(x, y, w, h));
            }
    }

    // The engine's page, which points back to this Container for every callback; see the
    // destructor for why it has to go first.
    std::shared_ptr<litehtml::document> document_;
    std::string baseURL_;
    std::map<std::string, std::string> styleSheets_;
    std::vector<std::string> styleSheetLinks_;
    // Resolved addresses in the order the page asked for them, each once. setPicture() accepts
    // only these.
    std::vector<std::string> pictureOrder_;
    std::map<std::string, std::shared_ptr<const Image>> pictures_;
    std::vector<std::unique_ptr<FontEntry>> fonts_;
    // The clips in force during a draw, outermost first.
    std::vector<Rect> clips_;
    std::string title_;
    WorkBudget budget_;
    size_t elementsBuilt_ = 0;
    // Part of the price of each word, so it has to be set before the engine starts to parse.
    size_t treeDepth_ = 0;
    // A layout ran out of its budget: the page's boxes are not to be drawn or hit.
    bool refused_ = false;
    int width_ = 0;
    int viewportHeight_ = 0;
    PangoLayout* layout_;
};

// These are defined here and not in the header because destroying container_ needs the whole of
// Container, which only this file has.
HtmlDocument::HtmlDocument() = default;
HtmlDocument::~HtmlDocument() = default;

bool HtmlDocument::withinLimits(std::string_view html) {
    return checkHtmlTree(std::string(html), pageTreeLimits()).within();
}

std::unique_ptr<HtmlDocument> HtmlDocument::make(const std::string& html, const std::string& baseURL,
                                                 const std::map<std::string, std::string>& styleSheets) {
    // The tree is checked before the engine sees the markup, so pages too large or too deep cost
    // no more than this check. The limit on depth also bounds the functions below that call
    // themselves once per level.
    const HtmlTreeShape tree = checkHtmlTree(html, pageTreeLimits());
    if (!tree.within()) return nullptr;
    std::unique_ptr<HtmlDocument> document(new HtmlDocument());
    document->container_ = std::make_unique<Container>(baseURL, styleSheets);
    Container& container = *document->container_;
    document->cost_.treeElements = tree.elements;
    document->cost_.treeDepth = tree.depth;
    // Has to come before the parse below, since split_text() already charges by it.
    container.treeDepth_ = tree.depth;
    // The engine parses the same bytes with the same parser: it builds the tree just checked.
    container.budget_.begin(kMaxWorkSteps);
    // An exception from the engine becomes the same null answer as a page beyond the limits. The
    // half-built document is freed on the way out.
    try {
        container.document_ =
            litehtml::document::createFromUTF8(html.c_str(), &container, &Container::engineContext());
    } catch (const std::exception&) {
        return nullptr;
    }
    document->cost_.elementsBuilt = container.elementsBuilt_;
    document->cost_.buildSteps = container.budget_.used;
    document->cost_.selectorsDropped = container.budget_.dropped.size();
    // Past its budget the engine was told of no matches and given no words, so the tree would be
    // incomplete: no page is returned instead of a part of one.
    if (container.budget_.spent() || !container.document_ || !container.document_->root()) return nullptr;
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
    // The empty base selects the page's own, which includes one set by the page itself.
    return container_->resolve(url, {});
}

// Lays the page out for a width in whole pixels. False means that the work ran past the budget,
// and that is final: refused_ is not cleared again, so later calls return false at once.
bool HtmlDocument::layout(double width, double viewportHeight) {
    Container& c = *container_;
    if (c.refused_) return false;
    // Fractions are cut off, 375.9 to 375, and negative sizes become 0.
    const int w = std::max(0, int(width)), h = std::max(0, int(viewportHeight));
    // One budget covers both the restyling and the layout below.
    c.budget_.begin(kMaxWorkSteps);
    // Styles depend on the size only through media rules, so they are worked out again only when
    // it changes. A call at the same size, as after setPicture(), goes straight to the layout.
    if (w != c.width_ || h != c.viewportHeight_) {
        c.width_ = w;
        c.viewportHeight_ = h;
        c.document_->media_changed();
    }
    // Restyling may already have used the budget up; the layout is then not begun.
    if (!c.budget_.spent()) c.document_->render(w);
    // These figures replace those of the layout before, and are kept for one that was refused as
    // well.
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

bool HtmlDocument::setPicture(const std::string& url, std::shared_ptr<const Image> image) {
    Container& c = *container_;
    // The address has to be in the resolved form that pictures() lists. One the page did not ask
    // for is turned away, so pictures_ cannot grow beyond the page's own list.
    if (!image || std::find(c.pictureOrder_.begin(), c.pictureOrder_.end(), url) == c.pictureOrder_.end())
        return false;
    // A second picture for the same address replaces the first.
    c.pictures_[url] = std::move(image);
    return true;
}

void HtmlDocument::draw(Canvas& canvas, const Rect& clip) const {
    // Only what the canvas shows (a scroll view clips the page to its window) is drawn.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The canvas's clip comes back in the same coordinates as the page, so it can be cut against
    // the area asked for.
    cairo_clip_extents(static_cast<cairo_t*>(canvas.native()), &x1, &y1, &x2, &y2);
    const Rect shown = clip.intersection(Rect::make(x1, y1, x2 - x1, y2 - y1));
    if (shown.isEmpty() || container_->refused_) return;
    // Whole pixels that cover the area entirely. From 10.9 with a width of 20.9, the end lies at
    // 31.8; the result runs from 10 to 32, where without the added 1 it would stop at 31.
    const litehtml::position area(int(std::floor(shown.x())), int(std::floor(shown.y())),
                                  int(std::ceil(shown.width())) + 1, int(std::ceil(shown.height())) + 1);
    // Each draw starts without clips, whatever the one before left on the stack.
    container_->clips_.clear();
    // A draw has a budget of its own: past it the rest of the page is left undrawn.
    container_->budget_.begin(kMaxWorkSteps);
    // The engine passes this address back as hdc, and canvasOf() turns it into the canvas again.
    // It is good only for the length of this call.
    container_->document_->draw(reinterpret_cast<litehtml::uint_ptr>(&canvas), 0, 0, &area);
}

std::optional<std::string> HtmlDocument::linkAt(Point point) const {
    if (container_->refused_) return std::nullopt;
    // Rounded down and not towards zero, so that -0.5 becomes -1 and stays outside the page.
    const int x = int(std::floor(point.x)), y = int(std::floor(point.y));
    auto root = container_->document_->root();
    // The engine answers with the innermost element at the point, often a word or a picture inside
    // the link, so the search climbs until it meets an anchor with an address. An anchor without
    // one is passed over.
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
    // An element with a box of its own, or without children, answers for itself. Otherwise the
    // frames of its children are joined, level by level, and empty ones are left out so that they
    // do not stretch the result.
    const Rect own = rectOf(element->get_placement());
    if (!own.isEmpty() || element->get_children_count() == 0) return own;
    Rect united;
    for (size_t i = 0; i < element->get_children_count(); ++i) {
        const Rect child = frameOf(element->get_child(int(i)));
        if (!child.isEmpty()) united = united.united(child);
    }
    // With nothing to join, the element's own empty frame still tells its position.
    return united.isEmpty() ? own : united;
}

}  // namespace

std::vector<HtmlDocument::Box> HtmlDocument::boxesOf(const std::string& selector) const {
    std::vector<Box> boxes;
    // Matching charges the budget, so without a new start the steps used by the last layout would
    // count against it. Should it run out, the elements not yet matched are missing from the
    // answer.
    container_->budget_.begin(kMaxWorkSteps);
    for (const auto& element : container_->document_->root()->select_all(selector)) {
        Box box;
        // Frames are those of the last layout, so layout() has to come first.
        box.frame = frameOf(element);
        box.fontSize = element->get_font_size();
        if (auto* font = reinterpret_cast<Container::FontEntry*>(element->get_font()))
            box.fontWeight = font->weight;
        boxes.push_back(box);
    }
    return boxes;
}

namespace {

// Gathers text with rough breaks for text() to tidy. A block puts a line break on both sides of
// its content, so neighbouring blocks leave several, which text() reduces to one.
void collectText(const litehtml::element::ptr& element, std::string& out) {
    const auto display = element->get_display();
    // Leaves out the whole subtree, not just this element's own text.
    if (display == litehtml::display_none) return;
    const bool block = display == litehtml::display_block || display == litehtml::display_list_item ||
                       display == litehtml::display_table || display == litehtml::display_table_row ||
                       display == litehtml::display_table_caption;
    if (block || element->is_break()) out += '\n';
    // Keeps the words of neighbouring cells apart: cells "a" and "b" in a row read "a b".
    if (display == litehtml::display_table_cell) out += ' ';
    // Text is taken from childless elements only; one with children would otherwise repeat what
    // they give.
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
        // Empty lines are dropped, and the break is written before each line but the first, so the
        // result neither starts nor ends with one.
        if (!line.empty()) out += (out.empty() ? "" : "\n") + line;
        line.clear();
    };
    // Remembers that white space came after some text. It is written only when more text follows
    // on the same line, so a run of blanks becomes one space and none is left at either end: "
    // Hello \t world " gives "Hello world".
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
    // Writes the last line when the gathered text does not end in a break.
    endLine();
    return out;
}

}  // namespace ui
