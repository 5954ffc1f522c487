// Arbitrary bytes as a web page and its style sheet for the page layout: the bytes before the
// first NUL are the page, the rest its linked style sheet. Nothing may crash or hang; every
// picture the page names gets a small image, and the page is laid out, drawn and read.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Canvas.h"
#include "platform/ui/HtmlDocument.h"
#include "platform/ui/Image.h"
#include "platform/ui/PagePainter.h"

// The font libraries keep caches for the life of the process: not leaks of the layout.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libpango\n"
           "leak:libharfbuzz\n"
           "leak:libglib\n"
           "leak:libgobject\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string page = "<link rel='stylesheet' href='s.css'>" + std::string(input.substr(0, split));
    const std::string sheet = split == std::string_view::npos ? "" : std::string(input.substr(split + 1));
    auto document =
        ui::HtmlDocument::make(page, "http://fuzz.test/p/index.html", {{"http://fuzz.test/p/s.css", sheet}});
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
