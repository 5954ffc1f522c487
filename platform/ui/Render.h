#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ui {

class Canvas;
class Image;
class View;

// How the caret of the text being edited shows: always (pictures, so that two pictures of one
// screen agree), or blinking on the clock (the window).
enum class CaretBlink { Steady, OnTheClock };

// Draws a view tree (a window: the whole screen) into an image at the given scale (0: the
// screen's): backgrounds, alpha, clipping, corner radii, borders, shadows, transforms and
// every view's own drawing, subviews in order. A window also shows what the phone draws over
// it: the caret (or the selection) of the text input being edited, in the tint colour, and the
// keyboard's window, a plain panel where the screens were told it is (Window::keyboardWindow).
std::shared_ptr<const Image> renderToImage(const View& view, double scale = 0,
                                           CaretBlink caret = CaretBlink::Steady);
// The same, written as a PNG file. Returns false when the file cannot be written.
bool render(const View& view, const std::string& pngPath, double scale = 0);
// Several view trees drawn one over the other in the given order (the screen's windows, the
// lowest first) at the first one's size; nullptr entries are skipped.
std::shared_ptr<const Image> renderToImage(const std::vector<const View*>& views, double scale = 0,
                                           CaretBlink caret = CaretBlink::Steady);
bool render(const std::vector<const View*>& views, const std::string& pngPath, double scale = 0);
// What renderToImage draws of the views, one over the other, into a canvas whose coordinates are
// the first view's points: over Cairo, or into a recording (DisplayRecording). A caret blinking
// on the clock shows as it does at caretUptime (base::Clock::uptime()), so that a recording and
// the painting after it agree.
void drawViews(Canvas& canvas, const std::vector<const View*>& views, CaretBlink caret, double caretUptime);

}  // namespace ui
