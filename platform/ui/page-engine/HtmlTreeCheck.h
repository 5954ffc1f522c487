#pragma once

#include <cstddef>
#include <string>

namespace ui {

// What a page's parse may cost and build before the layout engine is given it.
struct HtmlTreeLimits {
    // Bytes of the page up to its first NUL (what the parser reads).
    size_t maxBytes = 0;
    // Elements of the finished tree, the implied <html>, <head> and <body> included.
    size_t maxElements = 0;
    // Levels of the finished tree, <html> being the first.
    size_t maxDepth = 0;
    // Parse errors: the layout engine's own parse copies the open elements into each one.
    size_t maxParseErrors = 0;
    // Bytes the parser may hold at once.
    size_t maxParseBytes = 0;
};

// The page as the parser built it.
struct HtmlTreeShape {
    enum class Verdict {
        kWithin,
        kTooLarge,       // more bytes than maxBytes: not parsed
        kParseStopped,   // the parse grew past its memory, its nodes or twice maxDepth
        kTooManyErrors,
        kTooManyElements,
        kTooDeep,
    };
    Verdict verdict = Verdict::kTooLarge;
    size_t elements = 0;
    size_t depth = 0;
    // Nodes the parser made (elements, texts, comments), counted as it ran.
    size_t nodesMade = 0;
    // The most bytes the parser held at once.
    size_t peakParseBytes = 0;
    [[nodiscard]] bool within() const { return verdict == Verdict::kWithin; }
};

// Parses html.c_str() with the layout engine's HTML parser (gumbo, the same library and
// options it uses, bar the number of errors kept) and measures the tree it built. The parser
// is deterministic, so the engine's own parse of the same bytes builds this very tree.
//
// The parser itself is held within bounds as it runs: it reconstructs unclosed formatting
// elements each time they are popped (a 20 KB page becomes 111,000 elements) and scans its
// stack of open elements per tag (quadratic in the nesting). Its memory goes through an
// allocator of ours that stops the parse (a longjmp out of the C parser, which keeps all its
// state in what it allocated) once it holds more than maxParseBytes, has made more than
// eight times maxElements nodes, or has placed a node deeper than twice maxDepth. The tree
// is measured by an iterative walk and freed block by block, never recursively.
[[nodiscard]] HtmlTreeShape checkHtmlTree(const std::string& html, const HtmlTreeLimits& limits);

}  // namespace ui
