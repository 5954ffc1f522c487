#pragma once

#include <cstddef>

#include "platform/ui/Geometry.h"

// The geometry of a status's photo grid, shared by the layout records and the photo view:
// the grid spans the screen width less two 52-point margins; tiles are square, 6 points
// apart, in rows of two for exactly four photos and of three otherwise.
struct KQStatusPhotoGrid {
    static constexpr double kMargin = 6;

    // The side of one tile for a count of photos (0 for none).
    [[nodiscard]] static double statusPhotoWHWithCount(size_t count);
    // The size of the whole grid for a count of photos.
    [[nodiscard]] static ui::Size sizeWithCount(size_t count);
    [[nodiscard]] static size_t columnsWithCount(size_t count) { return count == 4 ? 2 : 3; }
    // The frame of tile `index` inside the grid.
    [[nodiscard]] static ui::Rect tileFrame(size_t index, size_t count);
};
