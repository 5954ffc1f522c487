#include "platform/ui/page-engine/HtmlTreeCheck.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/page-engine/HtmlDocument.h"

namespace {

using ui::HtmlTreeShape;

std::string timesOver(const std::string& text, size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
}

ui::HtmlTreeLimits pageLimits() {
    ui::HtmlTreeLimits limits;
    limits.maxBytes = ui::HtmlDocument::kMaxBytes;
    limits.maxElements = ui::HtmlDocument::kMaxElements;
    limits.maxDepth = ui::HtmlDocument::kMaxDepth;
    limits.maxParseErrors = ui::HtmlDocument::kMaxParseErrors;
    limits.maxParseBytes = ui::HtmlDocument::kMaxParseBytes;
    return limits;
}

// Formatting elements left open in closed blocks, then text in blocks: the parser reopens
// every one of them for each text (without the guard, this 120 KB page made 20 million
// elements in a minute and 5 GB).
std::string reopenedFormatting() {
    std::string page;
    for (int block = 0; block < 50; ++block) {
        page += "<div>";
        for (int b = 0; b < 200; ++b) page += "<b x=" + std::to_string(block * 200 + b) + ">";
        page += "</div>";
    }
    return page + timesOver("<div>x</div>", 2000);
}

TEST(HtmlTreeCheck, TheParserIsStoppedWithinItsBounds) {
    struct Case {
        const char* name;
        std::string html;
        HtmlTreeShape::Verdict verdict;
    } cases[] = {
        {"reopened formatting elements", reopenedFormatting(), HtmlTreeShape::Verdict::kParseStopped},
        // Each start tag scans the whole stack of open elements: quadratic in the nesting.
        {"100,000 nested divs", timesOver("<div>", 100'000), HtmlTreeShape::Verdict::kParseStopped},
        // Each end tag scans the stack too, and makes nothing.
        {"stray end tags under deep nesting", timesOver("<div>", 600) + timesOver("</li>", 200'000),
         HtmlTreeShape::Verdict::kParseStopped},
        // Each error keeps a copy of the stack of open elements.
        {"errors under deep nesting", timesOver("<div>", 250) + timesOver("</x>", 100'000),
         HtmlTreeShape::Verdict::kTooManyErrors},
        {"a real page's size", timesOver("<p class='line'>一行字，some words</p>\n", 9'000),
         HtmlTreeShape::Verdict::kWithin},
    };
    const auto limits = pageLimits();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HtmlTreeShape shape = ui::checkHtmlTree(c.html, limits);
        EXPECT_EQ(shape.verdict, c.verdict);
        EXPECT_LE(shape.nodesMade, 8 * limits.maxElements + 1);
        EXPECT_LE(shape.peakParseBytes, limits.maxParseBytes);
    }
}

TEST(HtmlTreeCheck, TheTreeIsMeasuredAsTheParserBuiltIt) {
    const auto limits = pageLimits();
    // <html>, <head> and <body> are there whether the page writes them or not.
    const HtmlTreeShape plain = ui::checkHtmlTree("text", limits);
    EXPECT_EQ(plain.verdict, HtmlTreeShape::Verdict::kWithin);
    EXPECT_EQ(plain.elements, 3u);
    EXPECT_EQ(plain.depth, 2u);
    // A table row's implied body, and a paragraph closed by the next one.
    const HtmlTreeShape table = ui::checkHtmlTree("<table><tr><td><p>a<p>b</table>", limits);
    EXPECT_EQ(table.elements, 3u + 6u);
    EXPECT_EQ(table.depth, 2u + 5u);
    // Reopened formatting elements count where the parser put them.
    const HtmlTreeShape reopened = ui::checkHtmlTree("<div><b><i></div><p>x</p><p>y</p>", limits);
    EXPECT_EQ(reopened.elements, 3u + 1u + 2u + 2u + 2u * 2u);
}

}  // namespace
