/*
 * Works out tile side, grid size and tile position from the screen width and the number of photos
 * alone, so separate callers get matching results. The count cases of the side must agree with
 * columnsWithCount.
 */
#include "Classes/Community/KQStatusPhotoGrid.h"

#include "platform/ui/Screen.h"

namespace {

double statusPhotoGridWidth() {
    return ui::Screen::main().bounds().width() - 104;
}

}  // namespace

// On a screen 375 wide the grid is 271 wide: two or four photos get a side of 132.5, three about
// 86.3.
double KQStatusPhotoGrid::statusPhotoWHWithCount(size_t count) {
    const double width = statusPhotoGridWidth();
    switch (count) {
        case 0:
            return 0;
        case 1:
            return width;
        case 2:
        case 4:
            return (width - kMargin) / 2;
        default:
            return (width - 2 * kMargin) / 3;
    }
}

// Heights are plain fractions of the width, so a single row of two comes out 3 points taller than
// its tiles. From seven photos on the square holds three rows.
ui::Size KQStatusPhotoGrid::sizeWithCount(size_t count) {
    const double width = statusPhotoGridWidth();
    switch (count) {
        case 0:
            return {0, 0};
        case 1:
            return {width, width};
        case 2:
            return {width, width / 2};
        case 3:
            return {width, width / 3};
        case 4:
            return {width, width};
        case 5:
        case 6:
            return {width, 2 * width / 3};
        default:
            return {width, width};
    }
}

// Tiles fill row by row. With four photos, index 2 starts the second row at x 0 and y side + 6.
ui::Rect KQStatusPhotoGrid::tileFrame(size_t index, size_t count) {
    const double side = statusPhotoWHWithCount(count);
    const size_t columns = columnsWithCount(count);
    return ui::Rect::make(double(index % columns) * (side + kMargin),
                          double(index / columns) * (side + kMargin), side, side);
}
