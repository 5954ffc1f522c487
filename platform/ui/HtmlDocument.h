#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {

class Canvas;
class Image;

// A web page laid out with its styles: parsed once, laid out at a width, drawn into a canvas.
// Text is measured and drawn with Pango (the page's font families first, the app's CJK font
// behind them); Chinese text breaks where Pango allows a line break. Pictures are not fetched
// here: the owner fetches pictures() and hands each one in with setPicture(); until then a
// picture takes the size the page gives it (none: nothing).
//
// Pages larger or deeper than the limits are refused before parsing (withinLimits), since the
// parser and the layout recurse once per level.
//
// Main thread only (the Pango context is the thread's).
class HtmlDocument {
  public:
    static constexpr size_t kMaxElements = 10'000;
    static constexpr size_t kMaxDepth = 256;
    // The user agent's body text size in points.
    static constexpr int kDefaultFontSize = 16;

    // A cheap scan of the tags: false when the page has more than kMaxElements elements or
    // nests deeper than kMaxDepth.
    [[nodiscard]] static bool withinLimits(std::string_view html);

    // Parses html (nullptr when withinLimits refuses it). baseURL resolves the page's relative
    // addresses; styleSheets holds the text of linked style sheets by their resolved address
    // (a link without an entry is listed by styleSheetLinks() and adds nothing).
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
    // url against the page's base (a <base href> included); "" for an empty url.
    [[nodiscard]] std::string resolve(const std::string& url) const;

    // Lays the page out at width (points); the page's height follows. A viewport height
    // answers media queries.
    void layout(double width, double viewportHeight);
    [[nodiscard]] double width() const;
    [[nodiscard]] double height() const;
    // Hands in a fetched picture; true when the layout changed (its size was not known) and
    // the page must be laid out again.
    bool setPicture(const std::string& url, std::shared_ptr<const Image> image);

    // Draws the part of the page within clip (page coordinates) at the canvas's origin.
    void draw(Canvas& canvas, const Rect& clip) const;

    // The resolved address of the link under point (page coordinates), if any.
    [[nodiscard]] std::optional<std::string> linkAt(Point point) const;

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

  private:
    class Container;
    HtmlDocument();
    std::unique_ptr<Container> container_;
};

}  // namespace ui
