// Arbitrary bytes as a web page and its two style sheets for the page layout, run in-process:
// the bytes before the first NUL are the page, which links s.css; the bytes up to the next NUL
// are s.css and the rest t.css. Every picture the page names gets a small image; the page is
// laid out and painted as the renderer paints it (also at scale 2 with a picture over a thousand
// pixels wide), and its links are read.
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
#include "platform/ui/Image.h"
#include "platform/ui/page-engine/HtmlDocument.h"
#include "platform/ui/page-engine/PagePainter.h"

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

    // Painted as the renderer paints it, where the view's tiles show it.
    const auto list = std::make_shared<const ui::PageDisplayList>(document->displayList());
    const ui::PagePainter painter(list);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 300);
    cairo_t* cr = cairo_create(surface);
    {
        ui::Canvas canvas(cr);
        painter.draw(canvas, ui::Rect::make(0, 0, 200, 300), [](const std::string&) { return picture; });
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // A tile at scale 2 with a picture over 1,030 pixels wide, where a sliver of a box would
    // shrink it past what cairo takes on one axis: a cairo error would fail the tile only, and
    // none may come.
    static const auto wide = ui::Image::withColor(ui::Color::rgb(0.6, 0.4, 0.2), {1100, 4});
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 150);
    cr = cairo_create(surface);
    {
        cairo_scale(cr, 2, 2);
        ui::Canvas canvas(cr);
        painter.draw(canvas, ui::Rect::make(0, 0, 50, 75), [](const std::string&) { return wide; });
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) __builtin_trap();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);

    for (const auto& link : list->links) static_cast<void>(link.box.contains({width / 3, 40}));
    static_cast<void>(document->boxesOf("a"));
    return 0;
}
