// Arbitrary bytes as the page renderer's answer, which comes from a process that handles pages
// from anyone: the reader refuses whatever is beyond its bounds, and what it accepts is drawn and
// its links hit as the web view does, within those bounds: each draw costs no more than the
// draw budget (PageDrawCost.h) the reader checked it against. Bytes whose first is odd (a frame's
// own "K") go to the reader as they are; the others, less their first, behind a well-formed
// header, so that the payload's fields are reached. Besides two small windows, the screen the
// reader found the worst is drawn whole, with a picture drawn from reduced copies. An answer read is also written again and must come out
// byte for byte.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/LeakSuppressions.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PageDisplayList.h"
#include "platform/ui/PageDrawCost.h"
#include "platform/ui/PagePainter.h"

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
    const auto answer = ui::readPageAnswer(frame);
    if (!answer) return 0;
    if (ui::encodePageAnswer(*answer) != frame) __builtin_trap();
    if (!answer->page) return 0;

    const ui::PagePainter painter(answer->page);
    static const auto picture = ui::Image::withColor(ui::Color::rgb(0.2, 0.4, 0.6), {3, 2});
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 160);
    cairo_t* cr = cairo_create(surface);
    {
        ui::Canvas canvas(cr);
        // The top of the page, and a window further down as a scroll view shows it.
        const double worst = ui::pagedraw::worstScreen(*answer->page).cost;
        if (worst > ui::pagedraw::kBudget) __builtin_trap();
        // The reckoning sums a screen's work in another order than the draw counts it, so the
        // two may differ in their last bits.
        const double allowed = worst * (1 + 1e-9) + 1e-6;
        painter.draw(canvas, ui::Rect::make(0, 0, 120, 160), [](const std::string&) { return picture; });
        if (painter.lastDraw().cost() > allowed) __builtin_trap();
        canvas.translate(0, -400);
        painter.draw(canvas, ui::Rect::make(0, 400, 120, 160), [](const std::string&) { return nullptr; });
        if (painter.lastDraw().cost() > allowed) __builtin_trap();
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) __builtin_trap();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // The screen the reckoning found the worst, whole and at a sixteenth of its size (so that the
    // surface stays small), with a picture large enough to be drawn from reduced copies.
    static const auto largePicture = ui::Image::withColor(ui::Color::rgb(0.6, 0.4, 0.2), {64, 64});
    constexpr double kShrink = 16;
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(ui::pagedraw::kScreenWidth / kShrink) + 1,
                                         int(ui::pagedraw::kScreenHeight / kShrink) + 1);
    cr = cairo_create(surface);
    {
        ui::Canvas canvas(cr);
        const ui::pagedraw::WorstScreen worst = ui::pagedraw::worstScreen(*answer->page);
        const double allowed = worst.cost * (1 + 1e-9) + 1e-6;
        cairo_scale(cr, 1 / kShrink, 1 / kShrink);
        canvas.translate(0, -worst.top);
        painter.draw(canvas, ui::Rect::make(0, worst.top, ui::pagedraw::kScreenWidth, ui::pagedraw::kScreenHeight),
                     [](const std::string&) { return largePicture; });
        if (painter.lastDraw().cost() > allowed) __builtin_trap();
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) __builtin_trap();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    for (double y = 0; y < 600; y += 53) static_cast<void>(painter.linkAt({40, y}));
    return 0;
}
