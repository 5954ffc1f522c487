/*
 * Keeps a screen's pixels current by running the windows' drawing through a recording first and
 * through cairo second. draw compares the new recording with the one kept from the previous frame,
 * hands each differing rectangle to paint, and then keeps the new recording for the next call.
 * Both passes must get the same windows and the same time, or the pixels would stop matching the
 * recording they are later compared against.
 */
#include "platform/ui/ScreenFrames.h"

#include <cairo.h>

#include <algorithm>

#include "platform/base/Clock.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DisplayRecording.h"
#include "platform/ui/Render.h"
#include "platform/ui/View.h"

namespace ui {

ScreenFrames::ScreenFrames(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)), pixels_(size_t(width_) * size_t(height_), 0) {}

ScreenFrames::~ScreenFrames() = default;

std::vector<Rect> ScreenFrames::draw(const std::vector<const View*>& windows) {
    ++counts_.frames;
    const Rect screen = Rect::make(0, 0, width_, height_);
    // One moment for the recording and the painting: a caret between its phases shows one.
    const double now = base::Clock::uptime();
    auto recording = std::make_unique<DisplayRecording>(screen);
    {
        Canvas canvas(*recording);
        drawViews(canvas, windows, CaretBlink::OnTheClock, now);
    }
    // The comparison needs the previous recording, so last_ is replaced after the painting.
    // Without a previous one the whole screen counts as changed.
    std::vector<Rect> painted = last_ ? damageBetween(*last_, *recording) : std::vector<Rect>{screen};
    for (Rect& area : painted) {
        area = area.intersection(screen);
        if (area.isEmpty()) continue;
        paint(windows, area, now);
        counts_.pixelsPainted += uint64_t(area.width()) * uint64_t(area.height());
    }
    std::erase_if(painted, [](const Rect& r) { return r.isEmpty(); });
    if (!painted.empty()) ++counts_.framesPainted;
    last_ = std::move(recording);
    return painted;
}

void ScreenFrames::paint(const std::vector<const View*>& windows, const Rect& area, double now) {
    // The area's pixels within the screen's rows: drawn as the whole screen would be, moved by
    // whole pixels, which changes no pixel's coverage.
    const int x = int(area.x()), y = int(area.y()), w = int(area.width()), h = int(area.height());
    // On a 375-pixel-wide screen an area at (10, 2) starts at pixel 2 * 375 + 10 = 760. The stride
    // stays that of the full screen, so each row of the area lands in its own screen row.
    auto* first = reinterpret_cast<unsigned char*>(pixels_.data() + size_t(y) * size_t(width_) + size_t(x));
    cairo_surface_t* surface = cairo_image_surface_create_for_data(first, CAIRO_FORMAT_ARGB32, w, h, width_ * 4);
    cairo_t* cr = cairo_create(surface);
    // SOURCE replaces the old pixels with opaque white, so nothing of the last frame shows through
    // translucent drawing.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_translate(cr, -x, -y);
    {
        Canvas canvas(cr);
        drawViews(canvas, windows, CaretBlink::OnTheClock, now);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

}  // namespace ui
