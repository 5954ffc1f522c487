#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/PageDisplayList.h"

namespace ui {

class Canvas;
class Image;

// The work of one draw, as the painter hands it to cairo and Pango. Areas are in square points
// and lengths in points, within the rectangle drawn.
struct PageDrawWork {
    double examined = 0;     // items the index gave, each tested against the rectangle
    double items = 0;        // items drawn: a save, a clip and a restore each
    double runs = 0;         // runs drawn
    double runsLaidOut = 0;  // runs given a Pango layout at this draw, and their bytes
    double bytesLaidOut = 0;
    double solidArea = 0;  // opaque colour filled in rectangles
    double fillArea = 0;   // any other colour filled or stroked
    double pictures = 0;   // pictures painted, and their area
    double pictureArea = 0;
    double pictureLevels = 0;   // pixels of pictures read to make reduced copies
    double picturesFilled = 0;  // pictures filled with one colour: too far shrunk or magnified
    double lineLength = 0;      // straight lines stroked
    double curves = 0;          // curves handed to cairo (stroked, filled or clipped to), and their length
    double curveLength = 0;
    double strokes = 0;  // strokes begun
    double dashes = 0;   // dashes and dots, and the sum of their widths
    double dashWidth = 0;
    // Pictures left for a later draw (their reduced copies would read past what one draw may):
    // they show as not come yet.
    double picturesLeft = 0;
};

// Draws a laid-out page into a canvas in the page renderer (PageBuilder paints tiles with it),
// at a cost that follows what the rectangle drawn shows, not what the page holds or what its
// items span:
// - the items that meet the rectangle come from an index by position, in paint order, without
//   a copy or a sort of the page's items;
// - an item is drawn as far as it shows: a border's or a rounded box's outline is handed to
//   cairo only where it meets the rectangle (widened by the border), a dashed or dotted one
//   starting at its phase there; backgrounds, their pictures, decorations and markers are
//   filled from the rectangle; a repeated picture is painted as one pattern, however small
//   its tile;
// - a picture shown at less than half its size is drawn from a copy reduced by the largest power
//   of two that fits, made once from the picture (a draw reads at most
//   pagedraw::kMostPictureLevelPixels for them, a larger picture read at an even sample of its
//   pixels; a picture left for a later draw shows as one not come yet and is counted in
//   lastDraw().picturesLeft); the copies of a picture hold a third of its pixels at most;
// - sizes below pageoutline::kSmallest (a radius, a tile, a width, a box) draw nothing or a
//   square corner, and a picture shown at more than kMostMagnification times its pixels on
//   either axis, or still too large once reduced (kMostShrink both ways, kMostAxisShrink one
//   way) is filled with its colour there: nothing hands cairo a size it cannot take;
// - a run is laid out by Pango at one size in its font's bucket (family, weight to the hundred,
//   style) and scaled to its own, so the fonts a page may ask for are few.
// What a draw does is counted (lastDraw); its time is bounded by the renderer's deadline, not
// by a model of its cost. The Pango layouts of the runs drawn are kept for the next draws, at
// most kMaxKeptLayouts of them and kMaxKeptLayoutBytes of their text (a layout holds some 30
// bytes a byte of text: about 8 MB); those of earlier draws make room. A painter belongs to one
// thread.
class PagePainter {
  public:
    // The picture shown for an address, or null while it has not arrived.
    using Pictures = std::function<std::shared_ptr<const Image>(const std::string& address)>;
    static constexpr size_t kMaxKeptLayouts = 8192;
    static constexpr size_t kMaxKeptLayoutBytes = 256 * 1024;
    static constexpr double kMostMagnification = 1024;
    static constexpr double kMostShrink = 16;
    static constexpr double kMostAxisShrink = 1024;

    explicit PagePainter(std::shared_ptr<const PageDisplayList> page);
    ~PagePainter();
    PagePainter(const PagePainter&) = delete;
    PagePainter& operator=(const PagePainter&) = delete;

    [[nodiscard]] const PageDisplayList& page() const { return *page_; }
    // Draws the part of the page within rect (page coordinates) at the canvas's origin.
    void draw(Canvas& canvas, const Rect& rect, const Pictures& pictures) const;
    // What the last draw did.
    [[nodiscard]] const PageDrawWork& lastDraw() const;
    // The bytes of text of the layouts kept.
    [[nodiscard]] size_t keptLayoutBytes() const;
    // The address of the topmost link under point, "" for none.
    [[nodiscard]] std::string linkAt(Point point) const;

  private:
    class Index;
    class Cache;
    std::shared_ptr<const PageDisplayList> page_;
    std::unique_ptr<Index> index_;
    std::unique_ptr<Cache> cache_;
};

}  // namespace ui
