#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/PageDisplayList.h"

namespace ui {

// A web page laid out with its styles: parsed once, laid out at a width, and given as a display
// list (PageDisplayList.h) that anyone can draw (PagePainter.h). Text is measured with Pango in a
// font of PageFontFamily's bounded set (the app's CJK font behind each); Chinese text breaks where
// Pango allows a line break. Pictures are not fetched here: the owner fetches pictures() and hands
// each one's size in with setPictureSize(); until then a picture takes the size the page gives it
// (none: nothing).
//
// This is what the page renderer runs (PageRenderer.h): a page from anyone is laid out in that
// process, under its limits of memory and time, never in the app. The layout engine is a library
// made for trusted pages; the bounds below keep most hostile pages cheap (refused in
// milliseconds) but do not bound every shape: its anonymous table boxes, list items and
// generated content are built outside them, and a page may still take seconds or gigabytes,
// which only the renderer's limits end.
//
// The engine recurses once per level when it builds, styles, lays out and destroys a page, and
// matches selectors by backtracking. So:
// - make() parses the page with the engine's own parser (gumbo) and walks the tree that parser
//   built, iteratively (checkHtmlTree): a page of more than kMaxBytes, or whose tree has more
//   than kMaxElements elements, kMaxDepth levels or kMaxParseErrors parse errors, is refused
//   before the engine builds anything. The parser itself runs within kMaxParseBytes and a
//   bound on the nodes it makes and how deep it nests (HtmlTreeCheck.h). The engine builds
//   from text only, so it parses the page again; the parser is deterministic and given the
//   same bytes, so the engine builds the tree that was checked.
// - Style text (the page's <style> elements, its linked sheets and what they @import) reaches
//   the engine with its comments taken out in one pass, kMaxStyleBytes of it per page in all;
//   each sheet's address gives its text once per page, so a sheet that imports itself, or two
//   that import each other, add nothing the second time.
// - A selector with more than kMaxCombinators combinators never matches: it is dropped with
//   its declarations, whether it comes from a <style>, a linked sheet or an @import. One so
//   long that parsing it would be dear is taken out of the style text with its rule's other
//   selectors before the engine sees it.
// - Each call into the engine (building the page and applying its styles in make(), each
//   layout(), displayList() and boxesOf()) may take kMaxWorkSteps steps. A step is about as long
//   as testing one selector against one element: each test (each step of a backtracking
//   included) is one, as is each sibling looked at for a sibling combinator or a structural
//   pseudo-class, each child drawn by a pass over an element, each float searched when a
//   line is placed; each child placed by a layout pass costs four, an element's styles eight
//   per level above it, a word or blank of text 32, one per level of the page and one per
//   eight bytes (words are cut at 256 bytes). Past the budget make() refuses the page,
//   layout() answers false (the page then shows as text) and displayList() leaves the rest out.
//   In a Release build a step takes about 75 ns on the development machine.
// - A page's font-family list comes down to one family of a bounded set in one pass: the font
//   libraries never see the names a page chose.
// The engine's element tree is destroyed recursively too: kMaxDepth keeps that within the stack.
//
// One thread only: the renderer's (the Pango context is the thread's).
class HtmlDocument {
  public:
    static constexpr size_t kMaxBytes = PageAnswerLimits::kMaxPageBytes;
    static constexpr size_t kMaxElements = 10'000;
    // Levels of elements, <html> being the first (so 254 nested in the <body>).
    static constexpr size_t kMaxDepth = 256;
    static constexpr size_t kMaxParseErrors = 2'000;
    static constexpr size_t kMaxParseBytes = 48 * 1024 * 1024;
    static constexpr size_t kMaxCombinators = 4;
    // Style text (comments taken out) a page's sheets, <style> elements and imports give in all.
    static constexpr size_t kMaxStyleBytes = 256 * 1024;
    static constexpr size_t kMaxWorkSteps = 4'000'000;
    // The user agent's body text size in points.
    static constexpr int kDefaultFontSize = 16;

    // Whether the page's parse tree is within the limits above.
    [[nodiscard]] static bool withinLimits(std::string_view html);

    // Parses html (nullptr when withinLimits refuses it or building it ran out of its budget).
    // baseURL resolves the page's relative addresses; styleSheets holds the text of linked
    // style sheets by their resolved address (a link without an entry is listed by
    // styleSheetLinks() and adds nothing).
    [[nodiscard]] static std::unique_ptr<HtmlDocument> make(
        const std::string& html, const std::string& baseURL,
        const std::map<std::string, std::string>& styleSheets = {});
    ~HtmlDocument();
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;

    // Resolved addresses of the page's <link rel="stylesheet"> elements, in page order.
    [[nodiscard]] const std::vector<std::string>& styleSheetLinks() const;
    // Resolved addresses of the page's pictures (<img>, backgrounds, list images), in the
    // order the layout asked for them, each once.
    [[nodiscard]] const std::vector<std::string>& pictures() const;
    // How the page first wrote a style sheet's or a picture's resolved address: its text and the
    // sheet it is written in ("" for the page), its place not found (PageReference: at 0); none
    // written for an address the page did not ask for. displayList() gives its pictures' so.
    [[nodiscard]] PageReference referenceOf(const std::string& address) const;
    // The first <base href> as written (the later ones count for nothing, as in a browser).
    [[nodiscard]] const PageReference& baseReference() const;
    // url against the page's base (a <base href> included); "" for an empty url.
    [[nodiscard]] std::string resolve(const std::string& url) const;

    // Lays the page out at width (points); the page's height follows. A viewport height
    // answers media queries. False when the layout ran out of its budget: the page is then
    // drawn as nothing and has no links, and every later layout answers false too.
    [[nodiscard]] bool layout(double width, double viewportHeight);
    [[nodiscard]] double width() const;
    [[nodiscard]] double height() const;
    // Hands in the size (points) of a fetched picture; false for an address the page does not
    // show. The next layout() takes it.
    bool setPictureSize(const std::string& url, Size size);

    // The laid-out page as the app draws it: the whole page in paint order (within
    // kMaxWorkSteps), its links' boxes, its pictures with whether the page gave their sizes,
    // and its text, all within PageAnswerLimits. An empty list after a refused layout.
    [[nodiscard]] PageDisplayList displayList() const;

    // One laid-out element: its border box in page coordinates and its font.
    struct Box {
        Rect frame;
        double fontSize = 0;
        int fontWeight = 400;
    };
    // The elements a CSS selector picks ("h1", "ul > li", "img"), in page order.
    [[nodiscard]] std::vector<Box> boxesOf(const std::string& selector) const;
    // The text a reader sees: blocks on lines of their own, blanks collapsed.
    [[nodiscard]] std::string text() const;
    // The <title>'s text ("" without one).
    [[nodiscard]] const std::string& title() const;

    // What the page cost against the limits above.
    struct Cost {
        // Of the parse tree checked before the engine built the page.
        size_t treeElements = 0;
        size_t treeDepth = 0;
        // Elements the engine built (its texts and spaces apart).
        size_t elementsBuilt = 0;
        // Selectors dropped for their combinators, seen so far.
        size_t selectorsDropped = 0;
        // Style text given to the engine, its comments taken out (of kMaxStyleBytes).
        size_t styleBytes = 0;
        // Steps of kMaxWorkSteps taken by make() and by the last layout().
        size_t buildSteps = 0;
        size_t layoutSteps = 0;
    };
    [[nodiscard]] const Cost& cost() const;

  private:
    class Container;
    HtmlDocument();
    std::unique_ptr<Container> container_;
    Cost cost_;
};

}  // namespace ui
