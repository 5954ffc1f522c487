#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/PageDisplayList.h"

namespace ui {

class Canvas;
class Image;

// Draws a laid-out page (a display list the reader accepted) into a canvas: only the items
// that meet the rectangle being drawn, found through an index by position, so a draw costs what
// it shows and not what the page holds. The Pango layouts of the runs it drew are kept (up to
// kMaxKeptLayouts) for the next draw. A painter belongs to one thread, the main thread in the
// app.
class PagePainter {
  public:
    // The picture shown for an address, or null while it has not arrived.
    using Pictures = std::function<std::shared_ptr<const Image>(const std::string& address)>;
    static constexpr size_t kMaxKeptLayouts = 4096;
    // Tiles of one repeated background drawn at most.
    static constexpr int kMaxBackgroundTiles = 4096;

    explicit PagePainter(std::shared_ptr<const PageDisplayList> page);
    ~PagePainter();
    PagePainter(const PagePainter&) = delete;
    PagePainter& operator=(const PagePainter&) = delete;

    [[nodiscard]] const PageDisplayList& page() const { return *page_; }
    // Draws the part of the page within rect (page coordinates) at the canvas's origin.
    void draw(Canvas& canvas, const Rect& rect, const Pictures& pictures) const;
    // The address of the topmost link under point, "" for none.
    [[nodiscard]] std::string linkAt(Point point) const;

  private:
    class Cache;
    [[nodiscard]] std::vector<uint32_t> itemsMeeting(const Rect& rect) const;
    std::shared_ptr<const PageDisplayList> page_;
    // Items by the bands of kBandHeight points they cover; an item taller than a few bands is
    // kept aside and looked at on every draw.
    std::vector<std::vector<uint32_t>> bands_;
    std::vector<uint32_t> tall_;
    std::unique_ptr<Cache> cache_;
};

}  // namespace ui
