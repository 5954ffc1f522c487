#pragma once

// Internal to the page renderer's painter (PagePainter.h): where a laid-out page's items are
// and what of them a rectangle can show. The part of the page that is ever painted, how the
// painter's index finds an item, and what of a border or a run's decorations covers what.

#include <cstddef>
#include <cstdint>

#include "platform/ui/Geometry.h"
#include "platform/ui/PageDisplayList.h"

namespace ui::pagedraw {

// Nothing of a page outside its width (at most kMostWidth) and height is painted.
inline constexpr double kMostWidth = PageAnswerLimits::kMaxPageWidth;

// The painter's index: items by the bands of kBandHeight points they meet at the lowest level
// where they meet at most two (a level's bands are kLevelFactor times the last's), so a tile
// looks at a few bands of each level.
inline constexpr double kBandHeight = 32;
inline constexpr size_t kLevelFactor = 8;
inline constexpr size_t kLevels = 8;

// The pixels of pictures one draw reads to make their reduced copies (a picture shown at less
// than half its size is drawn from the copy reduced by the largest power of two that fits, made
// once): a picture whose copy would read past this waits for the next draw of the same paint
// (PageDrawWork::picturesLeft), one larger than this is reduced from an even sample of it that
// this holds.
inline constexpr double kMostPictureLevelPixels = 2'000'000;

// The part of the page that is painted.
[[nodiscard]] Rect drawnArea(const PageDisplayList& page);
// What of an item may show: its box (a run's, a background's clip, a border's or a marker's)
// within its clip and the drawn area; empty when nothing of it can.
[[nodiscard]] Rect shownBounds(const PageDisplayList& page, const PageItem& item);

// Whether a border's four sides are alike (drawn as one outline all the way round), whether a
// side is drawn in dots or dashes, and the band of box one side of width covers (0 top, 1 right,
// 2 bottom, 3 left) when it is filled as a rectangle (neither rounded nor broken).
[[nodiscard]] bool uniformSides(const PageBorder& border);
[[nodiscard]] bool isBroken(PageBorder::Style style);
[[nodiscard]] Rect sideBand(const Rect& box, int side, double width);
// The thickness of a run's underline, line-through and overline, and the rectangle one of them
// (a PageTextRun::kUnderline... bit) covers.
[[nodiscard]] double decorationThickness(const PageTextRun& run);
[[nodiscard]] Rect decorationRect(const PageTextRun& run, uint8_t line);

// Where the index keeps an item of those bounds: its level and the first and last band there.
struct Place {
    size_t level = 0;
    size_t first = 0, last = 0;
};
[[nodiscard]] Place placeOf(const Rect& bounds);
// The bands of a level that [top, bottom) meets.
void bandsMeeting(size_t level, double top, double bottom, size_t& first, size_t& last);

// The bucket of the font a run is drawn in: its family, its weight to the nearest hundred and
// whether it is italic (the painter lays out a run at one size in its bucket and scales it).
[[nodiscard]] uint32_t fontBucket(const PageTextRun& run);

}  // namespace ui::pagedraw
