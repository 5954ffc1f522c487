#pragma once

// Internal to platform/ui: the outlines of a laid-out page's boxes (PageDisplayList.h) as pieces
// that each go one way in x and in y, so that the part of a piece within a rectangle is one
// stretch of it. The painter (PagePainter.h) hands cairo only those stretches, however large
// the box.
// Pure geometry: no cairo here.

#include <cstddef>

#include "platform/ui/Geometry.h"
#include "platform/ui/PageDisplayList.h"

namespace ui::pageoutline {

// Radii below this draw a square corner, and boxes, tiles and widths below it draw nothing: a
// 64th of a point is far below a pixel, and cairo takes any size from it up.
inline constexpr double kSmallest = 1.0 / 64;

// A line from start to end, or part of an ellipse round centre with radii rx and ry, from angle
// from to angle to (to > from, within one quarter; angles go as cairo's arcs do: x = cx + rx cos
// a, y = cy + ry sin a). A piece is walked by a parameter from 0 (its start) to 1 (its end).
struct Piece {
    bool curve = false;
    Point start, end;
    Point centre;
    double rx = 0, ry = 0, from = 0, to = 0;

    [[nodiscard]] Point at(double t) const;
    // Its length from 0 to t (for a curve, an elliptic integral worked out to within a few
    // millionths of a point).
    [[nodiscard]] double lengthTo(double t) const;
    // Half the perimeter of its bounding box: at least its length, as it goes one way in x and y.
    [[nodiscard]] double extent() const;
};

// A box's outline, or one side of it, in order. A closed outline ends where it starts.
struct Outline {
    Piece pieces[8];
    size_t count = 0;
    bool closed = false;
};

// The outline of box with its corners' radii, inset by inset on every side (the radii by as
// much, each at most half the inset box's side), from the top left corner round; a radius
// below kSmallest leaves its corner square.
[[nodiscard]] Outline boxOutline(const Rect& box, const PageRadii& radii, double inset);
// One side of that outline (0 top, 1 right, 2 bottom, 3 left), from the middle of the corner
// before it to the middle of the one after; a square corner is covered to the box's edge.
[[nodiscard]] Outline sideOutline(const Rect& box, const PageRadii& radii, double inset, int side);
// The ellipse that fills box, from its left round.
[[nodiscard]] Outline ellipseOutline(const Rect& box);
// Whether any corner of radii is round (at least kSmallest both ways).
[[nodiscard]] bool isRounded(const PageRadii& radii);

// The stretch of piece within rect: its parameters, or false when it does not meet rect.
bool within(const Piece& piece, const Rect& rect, double& from, double& to);
// The parameters strictly inside (0, 1) where piece crosses the lines of rect's sides, in order:
// between two of them the piece stays inside rect, or on one side of it.
size_t crossings(const Piece& piece, const Rect& rect, double (&at)[4]);
// The part of piece from parameter a to b.
[[nodiscard]] Piece part(const Piece& piece, double a, double b);

}  // namespace ui::pageoutline
