// Arbitrary bytes as a web page and its two style sheets for the page layout, run in-process:
// the bytes before the first NUL are the page, which links s.css; the bytes up to the next NUL
// are s.css and the rest t.css. Every picture the page names gets a small image; the page is
// laid out, its display list goes through the answer's reader and is drawn, and it is read.
//
// What this checks: memory safety of the layout and of our side of it, and the engine's own
// bounds (HtmlDocument.h): the parse-tree check, the combinator cap, the work budget and what is
// mended in the engine itself, whose shapes the seed corpus holds (a sheet importing itself,
// two importing each other, 20,000 nested @media blocks, 1 MB of comments in a linked sheet and
// in a <style>). What the engine builds outside its budget (anonymous table boxes, list items,
// generated content) may still run long or take gigabytes: in the app that is left to the page
// renderer's limits (PageRenderer.h), which kill it; here libFuzzer's -timeout and
// -rss_limit_mb (scripts/test) would report such a shape as found.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/LeakSuppressions.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/HtmlDocument.h"
#include "platform/ui/Image.h"
#include "platform/ui/PagePainter.h"

// What libraries keep for the process's life; cairo keeps the patterns an input freed, to make
// the next ones from, which libFuzzer's check after each input takes for leaks.
extern "C" const char* __lsan_default_suppressions() {
    static const std::string suppressions = std::string(base::kProcessLifetimeLeaks) + "leak:libcairo\n";
    return suppressions.c_str();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string page = "<link rel='stylesheet' href='s.css'>" + std::string(input.substr(0, split));
    const std::string_view sheets = split == std::string_view::npos ? "" : input.substr(split + 1);
    const size_t second = sheets.find('\0');
    const std::string first(sheets.substr(0, second));
    const std::string other = second == std::string_view::npos ? "" : std::string(sheets.substr(second + 1));
    auto document =
        ui::HtmlDocument::make(page, "http://fuzz.test/p/index.html",
                               {{"http://fuzz.test/p/s.css", first}, {"http://fuzz.test/p/t.css", other}});
    if (!document) return 0;
    const double width = size > 0 ? 60 + data[0] * 2 : 375;
    if (!document->layout(width, 667)) return 0;
    static const auto picture = ui::Image::withColor(ui::Color::rgb(0.2, 0.4, 0.6), {3, 2});
    bool again = false;
    for (const auto& url : document->pictures()) again |= document->setPictureSize(url, picture->size());
    if (again && !document->layout(width, 667)) return 0;

    // The display list goes the way the renderer sends it, and is drawn as the app draws it.
    const std::string answer =
        ui::encodePageAnswer({ui::PageAnswer::Kind::kPage,
                              1,
                              {},
                              std::make_shared<const ui::PageDisplayList>(document->displayList())});
    auto read = ui::readPageAnswer(answer);
    if (!read || !read->page) __builtin_trap();
    const ui::PagePainter painter(read->page);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 300);
    cairo_t* cr = cairo_create(surface);
    {
        ui::Canvas canvas(cr);
        painter.draw(canvas, ui::Rect::make(0, 0, 200, 300), [](const std::string&) { return picture; });
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);

    for (double y = 0; y < 300; y += 37) static_cast<void>(painter.linkAt({width / 3, y}));
    static_cast<void>(document->boxesOf("a"));
    return 0;
}
