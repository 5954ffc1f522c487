#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ui {

class Image;
class View;

// Draws a view tree (a window: the whole screen) into an image at the given scale (0: the
// screen's): backgrounds, alpha, clipping, corner radii, borders, shadows, transforms and
// every view's own drawing, subviews in order.
std::shared_ptr<const Image> renderToImage(const View& view, double scale = 0);
// The same, written as a PNG file. Returns false when the file cannot be written.
bool render(const View& view, const std::string& pngPath, double scale = 0);
// Several view trees drawn one over the other in the given order (the screen's windows, the
// lowest first) at the first one's size; nullptr entries are skipped.
std::shared_ptr<const Image> renderToImage(const std::vector<const View*>& views, double scale = 0);
bool render(const std::vector<const View*>& views, const std::string& pngPath, double scale = 0);

}  // namespace ui
