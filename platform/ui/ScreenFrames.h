#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {

class DisplayRecording;
class View;

// The pixels of a screen kept from frame to frame, painted only where the windows' drawing
// changed. Each frame records what the windows would draw (DisplayRecording: no pixel drawn),
// compares it with the last frame's, and paints the few rectangles that differ, as the whole
// screen would be painted there: a screen on which nothing changed paints nothing, and a caret's
// blink paints the caret. The first frame paints everything. Main thread only.
class ScreenFrames {
  public:
    // A screen of width x height pixels, one pixel a point; white where no window draws.
    ScreenFrames(int width, int height);
    ~ScreenFrames();

    // One frame of the windows, back to front (caret blinking on the clock): the rectangles
    // painted, in pixels; none when nothing changed.
    std::vector<Rect> draw(const std::vector<const View*>& windows);
    // The screen's pixels (premultiplied ARGB, row after row).
    const std::vector<uint32_t>& pixels() const { return pixels_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // What the frames cost so far.
    struct Counts {
        uint64_t frames = 0;         // draw calls
        uint64_t framesPainted = 0;  // those that painted anything
        uint64_t pixelsPainted = 0;
    };
    Counts counts() const { return counts_; }

  private:
    void paint(const std::vector<const View*>& windows, const Rect& area, double now);

    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
    std::unique_ptr<DisplayRecording> last_;
    Counts counts_;
};

}  // namespace ui
