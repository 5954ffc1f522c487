// The page engine's layout of a page: the limits it checks before the engine builds anything, how
// it breaks and lays out text, resolves addresses and lists pictures and sheets, what it makes of
// hostile pages and style text, and what its display list holds and its painter draws.
#include "platform/ui/page-engine/HtmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Render.h"
#include "platform/ui/View.h"
#include "platform/ui/page-engine/PagePainter.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/InkTesting.h"
#include "tests/support/TestEnvironment.h"

namespace {

using kqx::testing::isInk;
using kqx::testing::nearRgb;
using ui::Color;
using ui::HtmlDocument;
using ui::Rect;

std::string repeated(const std::string& text, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
}

// Limits are tried from both sides. 254 nested divs under <html> and <body> make 256 levels and
// pass, and one more makes 257 and is refused. Likewise 9,997 <br> plus <html>, <head> and <body>
// make 10,000 elements, and the next <br> is one too many.
TEST(HtmlDocumentLimits, LargeOrDeepPagesAreRefusedBeforeParsing) {
    // Counted on the parser's tree: <html>, <head> and <body> are elements, <html> the first level.
    struct Case {
        const char* name;
        // What counts is the tree a page parses to, not its tags. HTML ignores the slash on a div,
        // so 300 of "<div/>" nest 300 deep, while a <p> closes the one before it and 5,000 of them
        // stay side by side. The NUL is built with std::string(1, '\0') because a string literal
        // converted to std::string would end at it and lose the NUL itself.
        std::string html;
        // The answer expected of withinLimits and of make alike.
        bool within;
    } cases[] = {
        {"256 levels", repeated("<div>", 254), true},
        {"257 levels", repeated("<div>", 255), false},
        {"closed levels do not add up", repeated("<div></div>", 5000), true},
        {"a self-closed div stays open", repeated("<div/>", 300), false},
        {"paragraphs close each other", repeated("<p>", 5000), true},
        {"10,000 elements", repeated("<br>", 9997), true},
        {"10,001 elements", repeated("<br>", 9998), false},
        {"tags in a comment", "<!--" + repeated("<div>", 300) + "-->", true},
        {"tags in a script", "<script>" + repeated("<div>", 300) + "</script>", true},
        {"tags in an attribute", "<a title='" + repeated("<div>", 300) + "'>x</a>", true},
        {"a cut tag", "<div class='x", true},
        {"no markup", "plain text", true},
        {"text up to the byte limit", std::string(HtmlDocument::kMaxBytes, 'x'), true},
        {"text past the byte limit", std::string(HtmlDocument::kMaxBytes + 1, 'x'), false},
        {"what follows a NUL is not read", "x" + std::string(1, '\0') + repeated("<div>", 300), true},
        {"nearly 2,000 parse errors", "<div>" + repeated("</x>", 1990), true},
        {"over 2,000 parse errors", "<div>" + repeated("</x>", 2001), false},
        // The parser nests these 5,000 levels deep: it is stopped at twice the limit.
        {"deep formatting elements", repeated("<b>", 5000), false},
        {"deep tables", repeated("<table><tr><td>", 2000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HtmlDocument::withinLimits(c.html), c.within);
        // make has to refuse, with a null pointer, the same pages withinLimits refuses. If the two
        // disagreed, a page could pass the check and still get no document, or be built although
        // it failed.
        EXPECT_EQ(HtmlDocument::make(c.html, "http://example.com/") != nullptr, c.within);
    }
}

TEST(HtmlDocumentLimits, TheEngineBuildsTheTreeThatWasChecked) {
    // Pages the parser rebuilds: formatting elements reopened, misnested tags adopted, content
    // moved out of tables, foreign elements, implied rows and bodies.
    const std::string pages[] = {
        repeated("<div><b x=1><i x=2><u x=3></div>", 5) + repeated("<p>x</p>", 20),
        "<b>1<p>2</b>3</p><a href=x>4<a href=y>5</a>",
        "<table>x<div>fostered</div><tr><td>1<td>2</table><table><td>implied row</table>",
        "<svg><style><div>in svg</div></style><foreignObject><p>html</p></foreignObject></svg><p>after",
        "<ul><li>1<li>2<ul><li>3</ul></ul><dl><dt>a<dd>b</dl><select><option>o</select>",
        "<!--><p x\">stray quote</p><title>t</title><frameset><frame></frameset>",
    };
    for (const auto& html : pages) {
        SCOPED_TRACE(html);
        auto document = HtmlDocument::make(html, "http://example.com/");
        ASSERT_TRUE(document);
        // <html>, <head> and <body> account for three elements in any page, so more than three
        // shows that elements of the page's own were counted.
        EXPECT_GT(document->cost().treeElements, 3u);
        // The limits bind only if the tree that was measured is the tree that gets built. An
        // element the engine added or lost while repairing the markup would make these two counts
        // differ.
        EXPECT_EQ(document->cost().elementsBuilt, document->cost().treeElements);
    }
}

// Chinese has no spaces to break at, so a layout that broke lines only at spaces would set each
// Chinese case as one long line: too wide for the page and too low for the minimum height.
TEST(HtmlDocumentLayout, ChineseTextBreaksBetweenCharactersWithinTheWidth) {
    struct Case {
        const char* name;
        std::string text;
        double width;
        // A floor and not an exact count, so the test does not hang on one font's glyph widths.
        // The first case has 6 x 20 = 120 characters; at a font size of 16 about 12 of them fit in
        // 200, which gives some 10 lines where 4 are asked for.
        int minimumLines;
    } cases[] = {
        {"Chinese without spaces", repeated("珠宝招聘平台", 20), 200, 4},
        {"Chinese with marks", repeated("黄金、翡翠，钻石。", 12), 150, 4},
        {"short Latin words", repeated("gold jade ", 30), 200, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = HtmlDocument::make(
            "<body style='margin:0'><p style='margin:0'>" + c.text + "</p></body>", "http://example.com/");
        ASSERT_TRUE(document);
        ASSERT_TRUE(document->layout(c.width, 600));
        const auto paragraph = document->boxesOf("p");
        // An assertion that ends the test, because the lines after it index the first box.
        ASSERT_EQ(paragraph.size(), 1u);
        EXPECT_LE(paragraph[0].frame.width(), c.width);
        // Taken from the font size the layout reports, so the floor follows the default size
        // whatever it is: at 16 a line counts as 19.2, and four lines need a height of at least
        // 76.8.
        const double line = paragraph[0].fontSize * 1.2;
        EXPECT_GE(paragraph[0].frame.height(), c.minimumLines * line);
        EXPECT_LE(document->width(), c.width);
    }
}

// The page's own address ends in /page/index.html but its <base> says /base/, so an address
// resolved against the wrong one of the two shows up at once.
TEST(HtmlDocumentLayout, PicturesAndStyleSheetsAreListedByTheirResolvedAddresses) {
    auto document = HtmlDocument::make(
        "<html><head><base href='http://example.com/base/'>"
        "<link rel='stylesheet' href='s.css'><link rel='stylesheet' href='/top.css'></head>"
        "<body><img src='a.png'><img src='a.png'>"
        "<div style=\"background-image: url('b.png')\">x</div>"
        "<ul style='list-style-image: "
        "url(\"https://cdn.example.com/dot.png\")'><li>一</li></ul></body></html>",
        "http://example.com/page/index.html");
    ASSERT_TRUE(document);
    ASSERT_TRUE(document->layout(375, 667));
    // Sheets are compared in the order the page links them. "s.css" goes under the base's folder,
    // while "/top.css" starts again from the root.
    EXPECT_EQ(document->styleSheetLinks(),
              (std::vector<std::string>{"http://example.com/base/s.css", "http://example.com/top.css"}));
    auto pictures = document->pictures();
    // Sorted so that the comparison does not depend on the order in which the layout met the
    // pictures. a.png stands on the page twice and is expected in the list once.
    std::sort(pictures.begin(), pictures.end());
    EXPECT_EQ(pictures,
              (std::vector<std::string>{"http://example.com/base/a.png", "http://example.com/base/b.png",
                                        "https://cdn.example.com/dot.png"}));
    // "./a/./b/../c.html" drops the single dots and lets ".." take back "b", giving /base/a/c.html
    // with its query and fragment kept. Steps up beyond the root stop there, so "../../../../x" is
    // "/x". An address starting with "//" takes over only the scheme, one with a scheme of its own
    // stays as it is, and an empty one stays empty.
    const std::pair<const char*, const char*> addresses[] = {
        {"../up.html", "http://example.com/up.html"},
        {"./a/./b/../c.html?q=1#top", "http://example.com/base/a/c.html?q=1#top"},
        {"../../../../x", "http://example.com/x"},
        {"/", "http://example.com/"},
        {"sub/", "http://example.com/base/sub/"},
        {"//other.example.com/p", "http://other.example.com/p"},
        {"javascript:alert(1)", "javascript:alert(1)"},
        {"", ""},
    };
    for (const auto& [address, resolved] : addresses)
        EXPECT_EQ(document->resolve(address), resolved) << address;
}

// Draws a document's display list as the web view's page does, every picture as the one given.
class DocumentView : public ui::View {
  public:
    // The display list is taken here, once, and the view keeps no reference to the document. Lay
    // the document out before making the view: a layout run later does not show in it.
    DocumentView(const HtmlDocument& document, Rect frame, std::shared_ptr<const ui::Image> picture = nullptr)
        : ui::View(frame),
          painter_(std::make_shared<const ui::PageDisplayList>(document.displayList())),
          picture_(std::move(picture)) {}
    void draw(ui::Canvas& canvas, const Rect& rect) const override {
        // The painter asks for pictures by address. This answers with the same picture whatever
        // the address, and with null when the view was made without one, as for pictures that have
        // not arrived.
        painter_.draw(canvas, rect, [this](const std::string&) { return picture_; });
    }

  private:
    ui::PagePainter painter_;
    std::shared_ptr<const ui::Image> picture_;
};

// A page of the fuzzer's seed corpus, read from the checkout.
std::string corpusPage(const std::string& name) {
    // Read as binary so that the engine gets the file's exact bytes. A file that cannot be opened
    // gives an empty string and no error here, so the caller has to check for that.
    std::ifstream file(kqx::testing::demoDataFolder() + "/../../fuzz/corpus/fuzz_htmlLayout/" + name,
                       std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

TEST(HtmlDocumentLayout, HostilePagesLayOutAndDrawWithinBounds) {
    const char* pages[] = {
        "<table><tr><td colspan='2000000000'>a</td><td rowspan='99999999'>b</td></tr></table>",
        "<p style='font-size:99999999px'>大</p><p style='font-size:-5px'>小</p>",
        ("<div style='background:url(x.png) repeat; background-size:1px 1px; width:3000px; "
         "height:3000px'></div>"),
        "<ul style='list-style-image:url(dot.png)'><li>一</li></ul><ol start='-3'><li>二</li></ol>",
        "<base href='javascript:alert(1)'><a href='x'>x</a><img src=''>",
    };
    for (const char* html : pages) {
        SCOPED_TRACE(html);
        auto document = HtmlDocument::make(html, "http://example.com/");
        ASSERT_TRUE(document);
        // A view of no size comes first: layout has to succeed with nothing to fit into, and then
        // again at a real size on the same document.
        EXPECT_TRUE(document->layout(0, 0));
        EXPECT_TRUE(document->layout(375, 667));
        // Once the pictures have sizes, the pages are laid out again, so the second layout works
        // with 1 by 1 pictures where the first knew no size.
        for (const auto& url : document->pictures()) EXPECT_TRUE(document->setPictureSize(url, {1, 1}));
        EXPECT_TRUE(document->layout(375, 667));
        // A colspan of two thousand million must not turn into boxes: the table page has two
        // cells, and the other pages have none.
        EXPECT_LE(document->boxesOf("td").size(), 2u);
        const auto picture = ui::Image::withColor(Color::black(), {1, 1});
        // The third page's background would take 3,000 x 3,000 = 9 million tiles of one pixel if
        // they were drawn one by one, while the view shows 375 by 667 of it.
        EXPECT_TRUE(ui::renderToImage(DocumentView(*document, Rect::make(0, 0, 375, 667), picture), 1));
    }

    // Pages that froze or overflowed the stack: refused, or built and laid out within the
    // budget, or built and refused by their layout; none holds more than a few megabytes.
    enum class Shows { kText, kPage, kTextAfterLayout };
    struct File {
        const char* name;
        // kText: make refuses the page. kTextAfterLayout: the page is built but its layout gives
        // up. kPage: both succeed.
        Shows shows;
        size_t selectorsDropped;
    } files[] = {
        {"hostile-empty-comment-then-deep.html", Shows::kText, 0},
        {"hostile-quote-in-attribute-name-then-deep.html", Shows::kText, 0},
        {"hostile-svg-style-then-deep.html", Shows::kText, 0},
        {"hostile-formatting-reconstruction.html", Shows::kText, 0},
        {"hostile-descendant-combinators.html", Shows::kPage, 1},
        {"hostile-nested-tables.html", Shows::kTextAfterLayout, 0},
        {"hostile-nested-tables-with-text.html", Shows::kTextAfterLayout, 0},
    };
    // 64 << 20 is 67,108,864 bytes, a ceiling well above what these pages are expected to hold.
    constexpr size_t kMostBytes = 64 << 20;
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string html = corpusPage(file.name);
        // Without this, a missing corpus file would be tested as an empty page, and its failures
        // would point at the engine instead of the file.
        ASSERT_FALSE(html.empty());
        // Made after the page's text is read and before the document, so the growth compared below
        // is that of parsing, layout and drawing and leaves out the file itself.
        kqx::testing::AllocationPeak peak;
        auto document = HtmlDocument::make(html, "http://example.com/");
        // A refused page leaves no document to lay out or draw, so its checks end here, with the
        // memory the refusal itself took.
        if (file.shows == Shows::kText) {
            EXPECT_FALSE(document);
            EXPECT_FALSE(HtmlDocument::withinLimits(html));
            EXPECT_LT(peak.growth(), kMostBytes);
            continue;
        }
        ASSERT_TRUE(document);
        // Held by reference because layoutSteps is read through it after the layout below has run;
        // a copy taken here would still have the count from before.
        const auto& cost = document->cost();
        EXPECT_EQ(cost.elementsBuilt, cost.treeElements);
        EXPECT_LE(cost.treeElements, HtmlDocument::kMaxElements);
        EXPECT_LE(cost.buildSteps, HtmlDocument::kMaxWorkSteps);
        EXPECT_EQ(cost.selectorsDropped, file.selectorsDropped);
        const bool laidOut = document->layout(375, 667);
        EXPECT_EQ(laidOut, file.shows == Shows::kPage);
        // Ties the result of layout to its budget: it fails exactly when its steps have gone past
        // the limit, so a failure for some other reason would be caught here.
        EXPECT_EQ(cost.layoutSteps <= HtmlDocument::kMaxWorkSteps, laidOut);
        // Drawn even when the layout was refused: the display list of such a document must still
        // give the painter something it can get through.
        EXPECT_TRUE(ui::renderToImage(DocumentView(*document, Rect::make(0, 0, 375, 667)), 1));
        EXPECT_LT(peak.growth(), kMostBytes);
    }
}

TEST(HtmlDocumentLayout, SelectorsWithTooManyCombinatorsAreDroppedFromEverySheet) {
    // Five combinators: dropped with the size it sets. Four: kept.
    const std::string rules =
        "html body div div div p { font-size: 40px } html body div div p { font-weight: bold }";
    // Three nested divs, so both rules would match the paragraph if both were kept. The rule that
    // is dropped can therefore be told by its missing effect.
    const std::string body = "<body><div><div><div><p>文字</p></div></div></div></body>";
    struct Case {
        const char* name;
        std::string head;
        // The text of sheets by their full, resolved address, handed to make along with the page.
        // A sheet that imports another finds it in this same map.
        std::map<std::string, std::string> sheets;
    } cases[] = {
        {"a style element", "<style>" + rules + "</style>", {}},
        {"a linked sheet", "<link rel='stylesheet' href='s.css'>", {{"http://example.com/s.css", rules}}},
        {"a sheet a style element imports",
         "<style>@import url(t.css);</style>",
         {{"http://example.com/t.css", rules}}},
        {"a sheet a linked one imports",
         "<link rel='stylesheet' href='s.css'>",
         {{"http://example.com/s.css", "@import 't.css';"}, {"http://example.com/t.css", rules}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = HtmlDocument::make("<html><head>" + c.head + "</head>" + body + "</html>",
                                           "http://example.com/", c.sheets);
        ASSERT_TRUE(document);
        ASSERT_TRUE(document->layout(375, 667));
        const auto paragraph = document->boxesOf("p");
        ASSERT_EQ(paragraph.size(), 1u);
        // The two checks need each other. A size below 40 says the longer rule had no effect,
        // which would also hold if the sheet had never been read; the weight of 700 shows that it
        // was read and that its other rule applied.
        EXPECT_LT(paragraph[0].fontSize, 40);
        EXPECT_EQ(paragraph[0].fontWeight, 700);
        EXPECT_EQ(document->cost().selectorsDropped, 1u);
    }
}

// Faults pinned: the engine parsed an @import inside the sheet that imported it, so a sheet
// importing itself (18 bytes) or two importing each other overflowed the stack, as 20,000
// nested @media blocks did; it took comments out one at a time, copying the rest each time
// (1 MB of them took seconds, and comments joined by taking others out still did); and a page's
// style text was unbounded. Each sheet's address now gives its text once, comments go in one
// pass, nesting is cut, and the engine sees at most kMaxStyleBytes of style text, whether it
// comes from a <style>, a linked sheet or an import.
TEST(HtmlDocumentLayout, StyleTextReachesTheEngineOnceWithoutCommentsAndWithinItsAllowance) {
    // 17 bytes, and part of the style text in every case. The size of 30 it sets shows that the
    // rule survived whatever stood around it.
    const std::string rule = "p{font-size:30px}";
    const std::string linked = "<link rel='stylesheet' href='a.css'>";
    struct Case {
        const char* name;
        std::string head;
        std::map<std::string, std::string> sheets;
        size_t styleBytes;  // 0: not more than kMaxStyleBytes
        int fontSize;
    } cases[] = {
        {"a sheet importing itself",
         linked,
         {{"http://example.com/a.css", "@import 'a.css';" + rule}},
         16 + rule.size(),
         30},
        {"sheets importing each other",
         linked,
         {{"http://example.com/a.css", "@import 'b.css';"},
          {"http://example.com/b.css", "@import url(a.css);" + rule}},
         16 + 19 + rule.size(),
         30},
        {"1 MB of comments in a linked sheet",
         linked,
         {{"http://example.com/a.css", repeated("/**/", 256 * 1024) + rule}},
         rule.size(),
         30},
        {"comments in a <style>",
         "<style>" + repeated("/**/", 200 * 1024) + rule + "</style>",
         {},
         rule.size(),
         30},
        {"comments whose removal joins a '/' to a '*'",
         "<style>" + repeated("//**/*x*/**//,", 30'000) + "{}" + rule + "</style>",
         {},
         30'000 * std::string("/ *x*/,").size() + 2 + rule.size(),
         30},
        {"selectors too long to parse, and a '}' closing nothing before each",
         "<style>" + repeated("a ", 20'000) + "{color:red}" + repeated("}a>", 20'000) + "a{color:red}" +
             "p:not(.x b c){}" + rule + "</style>",
         {},
         std::string("{color:red}{color:red}p:not(.x b c){}").size() + rule.size(),
         30},
        {"20,000 nested @media blocks",
         "<style>" + rule + repeated("@media all{", 20'000) + "</style>",
         {},
         0,
         30},
        {"a sheet of 16 MB",
         linked,
         {{"http://example.com/a.css", rule + repeated("p{color:red}", 1'400'000)}},
         0,
         30},
        {"two sheets of 200 KB",
         linked + "<style>@import 'b.css';</style>",
         {{"http://example.com/a.css", rule + std::string(200 * 1024, ' ')},
          {"http://example.com/b.css", std::string(200 * 1024, ' ')}},
         HtmlDocument::kMaxStyleBytes,
         30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = HtmlDocument::make("<html><head>" + c.head + "</head><body><p>文字</p></body></html>",
                                           "http://example.com/", c.sheets);
        ASSERT_TRUE(document);
        ASSERT_TRUE(document->layout(375, 667));
        // The cases marked 0 are cut somewhere short of their full text, and just where is left
        // open; only the ceiling is checked.
        if (c.styleBytes)
            EXPECT_EQ(document->cost().styleBytes, c.styleBytes);
        else
            EXPECT_LE(document->cost().styleBytes, HtmlDocument::kMaxStyleBytes);
        const auto paragraph = document->boxesOf("p");
        ASSERT_EQ(paragraph.size(), 1u);
        // In the cases that get cut, the rule stands ahead of the bulk, so it falls in the part
        // that is kept.
        EXPECT_EQ(paragraph[0].fontSize, c.fontSize);
    }
}

// A page's font-family list came to Pango as the page wrote it: 40,000 names took 4.7 s in
// fontconfig (400,000 more than 120 s). Each run now carries one family of the bounded set, the same the app
// draws with.
TEST(HtmlDocumentLayout, APagesFontFamiliesComeDownToTheBoundedSet) {
    // The names come to 148,890 bytes. The list ends in a comma and a space, so the "serif" added
    // to it below is the last name, and it is found only by reading through all 20,000 before it.
    std::string many;
    // As many names as the page's style text holds.
    for (int i = 0; i < 20'000; ++i) many += "f" + std::to_string(i) + ", ";
    struct Case {
        const char* name;
        std::string families;
        // Named fonts are passed over and the first generic name decides, in capitals or not:
        // "Courier, MONOSPACE, serif" is monospace. A list without a generic name gives the
        // default, the same as no list at all.
        ui::PageFontFamily family;
    } cases[] = {
        {"none", "", ui::PageFontFamily::kDefault},
        {"names only", "Arial, 'PingFang SC'", ui::PageFontFamily::kDefault},
        {"the first generic family", "Courier, MONOSPACE, serif", ui::PageFontFamily::kMonospace},
        {"after quoted names", "'PingFang SC', \"Microsoft YaHei\", serif", ui::PageFontFamily::kSerif},
        {"sans-serif", "Helvetica,sans-serif", ui::PageFontFamily::kSansSerif},
        {"20,000 names and a generic one", many + "serif", ui::PageFontFamily::kSerif},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string style =
            c.families.empty() ? "" : "<style>p{font-family:" + c.families + "}</style>";
        auto document = HtmlDocument::make(style + "<p>字</p>", "http://example.com/");
        ASSERT_TRUE(document);
        ASSERT_TRUE(document->layout(375, 667));
        const auto page = document->displayList();
        // One character in one paragraph makes a single run, so the family read next is surely
        // that of the styled text.
        ASSERT_EQ(page.runs.size(), 1u);
        EXPECT_EQ(page.runs[0].family, c.family);
    }
    // Code is set in the monospace family, as the user agent's styles ask.
    auto code = HtmlDocument::make("<code>x</code>", "http://example.com/");
    ASSERT_TRUE(code && code->layout(375, 667));
    EXPECT_EQ(code->displayList().runs.at(0).family, ui::PageFontFamily::kMonospace);
}

TEST(HtmlDocumentLayout, TheDisplayListHoldsEachLinksBoxesAndWhetherEachPictureHasItsSize) {
    auto document = HtmlDocument::make(
        "<body style='margin:0'>"
        "<p style='width:120px;margin:0'><a href='wrap.html'>一二三四五六七八九十一二三四五六七八九十</a></p>"
        "<a href='picture.html'><img src='sized.png' width='40' height='30'></a>"
        "<a href='block.html'><div style='height:50px;width:200px'></div></a>"
        "<img src='unsized.png'><img src='share.png' style='width:50%;height:20px'>"
        "<div style='background-image:url(bg.png);width:10px;height:10px'></div></body>",
        "http://example.com/");
    ASSERT_TRUE(document);
    // Sizes are given under the resolved address. unsized.png gets one here too, so that its flag
    // further down can show that a size learned this way is not a size the page wrote.
    for (const char* picture : {"http://example.com/sized.png", "http://example.com/unsized.png"})
        EXPECT_TRUE(document->setPictureSize(picture, {40, 30}));
    // An address the page does not use is turned down.
    EXPECT_FALSE(document->setPictureSize("http://example.com/elsewhere.png", {1, 1}));
    ASSERT_TRUE(document->layout(375, 667));
    const auto page = document->displayList();
    std::map<std::string, std::vector<Rect>> links;
    // Boxes keep their order within an address, which the comparison of the first two lines of the
    // wrapped link relies on.
    for (const auto& link : page.links) links[link.address].push_back(link.box);
    // A link wrapped over lines has a box on each.
    const auto& wrapped = links["http://example.com/wrap.html"];
    // The link has 20 characters in a width of 120: at a font size of 16 about 7 fit on a line,
    // which makes three lines. Two are enough for the checks that follow.
    ASSERT_GE(wrapped.size(), 2u);
    EXPECT_LE(wrapped[0].maxX(), 120);
    EXPECT_GE(wrapped[1].minY(), wrapped[0].maxY());
    // A picture and a block in a link are its boxes.
    ASSERT_EQ(links["http://example.com/picture.html"].size(), 1u);
    EXPECT_EQ(links["http://example.com/picture.html"][0].size, (ui::Size{40, 30}));
    ASSERT_EQ(links["http://example.com/block.html"].size(), 1u);
    EXPECT_EQ(links["http://example.com/block.html"][0].size, (ui::Size{200, 50}));

    std::map<std::string, bool> sized;
    // The flag is true for sized.png alone, whose width and height the page gives as plain
    // numbers. A width in percent, a background, and a size that came through setPictureSize all
    // leave it false.
    for (const auto& picture : page.pictures) sized[picture.address] = picture.sized;
    EXPECT_EQ(sized, (std::map<std::string, bool>{{"http://example.com/sized.png", true},
                                                  {"http://example.com/unsized.png", false},
                                                  {"http://example.com/share.png", false},
                                                  {"http://example.com/bg.png", false}}));
}

TEST(HtmlDocumentLayout, DottedAndDashedBordersAreBrokenAndRoundedCornersAreRound) {
    auto document = HtmlDocument::make(
        "<body style='margin:0; background:#fff'>"
        "<div id='dashed' style='margin:10px; width:200px; height:20px; border:4px dashed #000'></div>"
        "<div id='dotted' style='margin:10px; width:200px; height:20px; border:4px dotted #000'></div>"
        "<div id='solid' style='margin:10px; width:200px; height:20px; border:4px solid #000'></div>"
        "<div id='rounded' style='margin:10px; width:100px; height:100px; border:4px solid #000; "
        "border-radius:30px; background:#0000ff'></div></body>",
        "http://example.com/");
    ASSERT_TRUE(document);
    ASSERT_TRUE(document->layout(375, 667));
    // At scale 1 a point is a pixel, so positions from the layout serve directly as pixel
    // positions in the shot.
    const auto shot = ui::renderToImage(DocumentView(*document, Rect::make(0, 0, 375, 667)), 1);
    ASSERT_TRUE(shot);
    // The box with its 4-point border.
    const auto frameOf = [&](const char* selector) {
        const auto boxes = document->boxesOf(selector);
        // An empty rectangle stands for "not exactly one such box". The width checks below then
        // stop the test before any pixel is read at a wrong place.
        if (boxes.size() != 1) return Rect();
        // The frame that boxesOf gives leaves the border out, so 4 is added on each side: a box
        // 200 wide becomes 208.
        const Rect& inner = boxes[0].frame;
        return Rect::make(inner.x() - 4, inner.y() - 4, inner.width() + 8, inner.height() + 8);
    };
    // Runs of ink along the middle of a box's top border, its corners left out.
    const auto inkRuns = [&](const Rect& frame) {
        int runs = 0;
        bool inked = false;
        // The border covers the first four rows of the frame, and two rows down is well inside it,
        // away from edges that may be blended.
        const int y = int(frame.minY()) + 2;
        for (int x = int(frame.minX()) + 8; x < int(frame.maxX()) - 8; ++x) {
            const bool ink = isInk(shot->pixelColor(x, y));
            // Counts the places where ink begins. Starting from "not inked", a border that is
            // inked from the first pixel still counts as one run.
            if (ink && !inked) ++runs;
            inked = ink;
        }
        return runs;
    };
    struct Case {
        const char* selector;
        // A range, since the painter may fit its pattern to the length of the side. A scan covers
        // 208 - 16 = 192 pixels; dashes of 12 with gaps of 12 repeat every 24, which makes about 8
        // runs, between 5 and 12.
        int fewestRuns;
        int mostRuns;
    } borders[] = {
        {"#solid", 1, 1},
        {"#dashed", 5, 12},   // 12-point dashes, 12 apart
        {"#dotted", 12, 30},  // 4-point dots, 8 apart
    };
    for (const auto& border : borders) {
        SCOPED_TRACE(border.selector);
        const Rect frame = frameOf(border.selector);
        ASSERT_EQ(frame.width(), 208);
        const int runs = inkRuns(frame);
        EXPECT_GE(runs, border.fewestRuns);
        EXPECT_LE(runs, border.mostRuns);
    }

    // The corner is cut round: outside the curve the page, on it the border, inside it the
    // box's background.
    const Rect rounded = frameOf("#rounded");
    ASSERT_EQ(rounded.width(), 108);
    // Takes offsets from the outer corner of the border, not from the frame the layout gives.
    const auto at = [&](double dx, double dy) {
        return shot->pixelColor(int(rounded.minX() + dx), int(rounded.minY() + dy));
    };
    // The outer curve has radius 30 about the point (30, 30), and the border, 4 wide, reaches in
    // to radius 26. Along the diagonal, radius 28 is the middle of the border, at 30 - 19.8 = 10.2
    // from both edges; radius 20 is past it in the background, at 30 - 14.1 = 15.9.
    const double onCurve = 30 - 28 / std::sqrt(2.0), insideCurve = 30 - 20 / std::sqrt(2.0);
    // The pixel at (1, 1) is about 41 from the curve's centre, beyond the radius of 30, so the
    // white page shows there. With a square corner it would be black border.
    EXPECT_TRUE(nearRgb(at(1, 1), 255, 255, 255, 10));
    EXPECT_TRUE(nearRgb(at(rounded.width() - 2, 1), 255, 255, 255, 10));
    EXPECT_TRUE(isInk(at(rounded.width() / 2, 2)));
    EXPECT_TRUE(isInk(at(onCurve, onCurve)));
    // The same point on the border mirrored to the bottom right corner, at 108 - 10.2 = 97.8 both
    // ways, so the rounding is checked at opposite corners.
    EXPECT_TRUE(isInk(at(rounded.width() - onCurve, rounded.height() - onCurve)));
    EXPECT_TRUE(nearRgb(at(insideCurve, insideCurve), 0, 0, 255, 30));
}

}  // namespace
