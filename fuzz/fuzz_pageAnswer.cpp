// Arbitrary bytes as the page renderer's answer, which comes from a process that handles pages
// from anyone: the reader refuses whatever is beyond its bounds or disagrees with itself (a
// tile's stated size, stride and format against its pixels), and what it accepts is used as the
// web view uses it: a tile the view could have asked for (a row from the page's left edge, at
// most the painted width across, of the size its rectangle takes; the view refuses any other)
// made a picture and copied into a canvas, a summary's links hit, the places of a picture met with
// the rows held, and each reference looked for where it says it is written and resolved as the
// view resolves it. Bytes whose first is odd (a frame's
// own "K") go to the reader as they are; the others, less their first, behind a well-formed
// header, so that the payload's fields are reached. An answer read is also written again and
// must come out byte for byte, but for a tile's pixels, which the reader makes opaque.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/LeakSuppressions.h"
#include "platform/net/WebAddress.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PageDisplayList.h"

// What libraries keep for the process's life; cairo keeps the patterns an input freed, to make
// the next ones from, which libFuzzer's check after each input takes for leaks.
extern "C" const char* __lsan_default_suppressions() {
    static const std::string suppressions = std::string(base::kProcessLifetimeLeaks) + "leak:libcairo\n";
    return suppressions.c_str();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string frame;
    if (size > 0 && data[0] % 2 == 1) {
        frame = std::string(bytes);
    } else {
        const std::string_view payload = size > 0 ? bytes.substr(1) : bytes;
        frame = std::string("KQXPA", 5);
        for (int i = 0; i < 4; ++i) frame.push_back(char((payload.size() >> (8 * i)) & 0xff));
        frame.append(payload);
    }
    auto answer = ui::readPageAnswer(frame);
    if (!answer) return 0;
    const std::string again = ui::encodePageAnswer(*answer);
    if (again.size() != frame.size()) __builtin_trap();
    if (!answer->tile && again != frame) __builtin_trap();
    if (answer->page)
        for (double y = 0; y < 600; y += 53)
            for (const auto& link : answer->page->links) static_cast<void>(link.box.contains({40, y}));
    for (const auto& place : answer->places)
        for (double y = 0; y < 2048; y += 256)
            static_cast<void>(place.intersects(ui::Rect::make(0, y, 375, 256)));
    static const std::string kPage =
        "<base href='/b/'><link rel='stylesheet' href='a.css'><img src='x.png?a=1&amp;b=2'>";
    const auto read = [&](const ui::PageReference& reference) {
        if (!ui::isWrittenAt(kPage, reference.at, reference.written)) return;
        static_cast<void>(net::resolvedWebAddress("http://e.com/page.html", reference.written));
    };
    read(answer->base);
    for (const auto& link : answer->styleSheets) read(link.reference);
    if (answer->page) {
        read(answer->page->base);
        for (const auto& picture : answer->page->pictures) read(picture.reference);
    }
    if (!answer->tile) return 0;
    ui::PageTile& tile = *answer->tile;
    if (tile.pixels.size() != size_t(tile.width) * size_t(tile.height)) __builtin_trap();
    // The view takes only a tile it asked for: a row from the left edge, of the size its rectangle
    // takes at its scale.
    if (tile.rect.x() != 0 || tile.rect.width() > ui::PageAnswerLimits::kMaxPageWidth ||
        tile.width != ui::PageTile::pixelsFor(tile.rect.width(), tile.scale) ||
        tile.height != ui::PageTile::pixelsFor(tile.rect.height(), tile.scale))
        return 0;
    auto picture = ui::Image::fromPixels(tile.width, tile.height, std::move(tile.pixels), tile.scale);
    if (!picture) __builtin_trap();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 160);
    cairo_t* cr = cairo_create(surface);
    {
        ui::Canvas canvas(cr);
        // Where the view copies it: its own rectangle of the page, a window of it shown.
        canvas.translate(0, -tile.rect.y());
        canvas.drawImage(*picture, tile.rect);
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) __builtin_trap();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return 0;
}
