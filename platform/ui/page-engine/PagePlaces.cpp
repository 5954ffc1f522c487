/*
 * Turns a page's items into rectangles and bands of height, so that a painter can find and draw
 * what a rectangle shows. An item's box is cut to its clip and the drawn area, and placeOf turns
 * such bounds into a level and a band range through bandsMeeting. The rest gives the geometry of
 * border sides and text decorations, and a font's bucket number. Nothing here keeps state: results
 * follow from the arguments and a constant table.
 */
#include "platform/ui/page-engine/PagePlaces.h"

#include <algorithm>
#include <array>

namespace ui::pagedraw {
namespace {

Rect boxOf(const PageDisplayList& page, const PageItem& item) {
    switch (item.kind) {
        case PageItem::Kind::kText:
            return page.runs[item.index].box;
        case PageItem::Kind::kBackground:
            return page.backgrounds[item.index].clip;
        case PageItem::Kind::kBorder:
            return page.borders[item.index].box;
        case PageItem::Kind::kMarker:
            return page.markers[item.index].box;
    }
    return {};
}

// How many bands of the lowest level one band of a level spans.
constexpr double bandsOfLevel(size_t level) {
    double bands = 1;
    for (size_t i = 0; i < level; ++i) bands *= double(kLevelFactor);
    return bands;
}

// Built at compile time: 32 points at level 0, 256 at level 1, 2048 at level 2.
constexpr std::array<double, kLevels> kBandHeights = [] {
    std::array<double, kLevels> heights{};
    for (size_t level = 0; level < kLevels; ++level) heights[level] = kBandHeight * bandsOfLevel(level);
    return heights;
}();

double bandHeightOf(size_t level) {
    return kBandHeights[std::min(level, kLevels - 1)];
}

}  // namespace

Rect drawnArea(const PageDisplayList& page) {
    return Rect::make(0, 0, std::clamp(page.width, 0.0, kMostWidth), std::max(0.0, page.height));
}

Rect shownBounds(const PageDisplayList& page, const PageItem& item) {
    Rect bounds = boxOf(page, item);
    // A negative clip means the item has none, so it must not reach the index.
    if (item.clip >= 0) bounds = bounds.intersection(page.clips[size_t(item.clip)]);
    return bounds.intersection(drawnArea(page));
}

void bandsMeeting(size_t level, double top, double bottom, size_t& first, size_t& last) {
    const double height = bandHeightOf(level);
    // Clamped before the cast, as a negative double has no size_t value.
    first = size_t(std::max(0.0, std::floor(top / height)));
    // The bottom is exclusive: 32 to 64 at level 0 gives band 1 alone. Empty bounds still get one
    // band.
    last = std::max(first, size_t(std::max(0.0, std::ceil(bottom / height) - 1)));
}

bool uniformSides(const PageBorder& border) {
    const auto& s = border.sides;
    const auto same = [](const PageBorder::Side& a, const PageBorder::Side& b) {
        return a.width == b.width && a.style == b.style && a.color == b.color;
    };
    return same(s[0], s[1]) && same(s[0], s[2]) && same(s[0], s[3]);
}

bool isBroken(PageBorder::Style style) {
    return style == PageBorder::Style::kDotted || style == PageBorder::Style::kDashed;
}

Rect sideBand(const Rect& box, int side, double width) {
    switch (side) {
        case 0:
            return Rect::make(box.x(), box.y(), box.width(), width);
        case 1:
            return Rect::make(box.maxX() - width, box.y(), width, box.height());
        case 2:
            return Rect::make(box.x(), box.maxY() - width, box.width(), width);
        default:
            return Rect::make(box.x(), box.y(), width, box.height());
    }
}

double decorationThickness(const PageTextRun& run) {
    return std::max(1.0, run.ascent / 14.0);
}

Rect decorationRect(const PageTextRun& run, uint8_t line) {
    const double thickness = decorationThickness(run);
    // Takes one bit at a time: a combination of bits would fall through to the top of the box.
    const double y = line == PageTextRun::kUnderline     ? run.baseline + thickness
                     : line == PageTextRun::kLineThrough ? run.baseline - run.ascent * 0.3
                                                         : run.box.y();
    return Rect::make(run.box.x(), y, run.box.width(), thickness);
}

Place placeOf(const Rect& bounds) {
    Place place;
    for (size_t level = 0; level < kLevels; ++level) {
        place.level = level;
        bandsMeeting(level, bounds.minY(), bounds.maxY(), place.first, place.last);
        // Bounds from 10 to 300 meet bands 0 to 9 at level 0, but 0 and 1 at level 1, and stop
        // there. Bounds too tall for every level keep the last level's range, however long.
        if (place.last - place.first <= 1) break;
    }
    return place;
}

uint32_t fontBucket(const PageTextRun& run) {
    // Weight 449 gives 3 and 450 gives 4; the clamp keeps this within 0 to 9, so families never
    // share a bucket.
    const int weight = std::clamp((run.weight + 50) / 100, 1, 10) - 1;
    return (uint32_t(run.family) * 10 + uint32_t(weight)) * 2 + (run.italic ? 1 : 0);
}

}  // namespace ui::pagedraw
