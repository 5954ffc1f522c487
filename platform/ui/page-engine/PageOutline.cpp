/*
 * Builds the outlines of boxes, box sides and ellipses from lines and elliptic curves, and cuts
 * them against rectangles. insetOf places the corners, cornerCurve rounds them, and boxOutline and
 * sideOutline join the curves with lines in walking order. within and crossings solve a piece's x
 * and y separately, which works because no piece turns back in either; part then cuts a piece at
 * the parameters found. Lengths along curves come from Carlson's integrals through secondKind,
 * quarterLength and lengthFromZero.
 */
#include "platform/ui/page-engine/PageOutline.h"

#include <algorithm>
#include <cmath>

namespace ui::pageoutline {
namespace {

constexpr double kQuarter = M_PI / 2;

// Carlson's symmetric elliptic integrals R_F and R_D, by duplication until the arguments agree
// to within the series' reach (a few dozen steps at most, whatever their spread).
double carlsonF(double x, double y, double z) {
    // Each step leaves R_F as it was and cuts the differences between the arguments to a quarter,
    // so the series below soon applies.
    for (int i = 0; i < 200; ++i) {
        const double sx = std::sqrt(x), sy = std::sqrt(y), sz = std::sqrt(z);
        const double l = sx * (sy + sz) + sy * sz;
        x = (x + l) / 4;
        y = (y + l) / 4;
        z = (z + l) / 4;
        const double m = (x + y + z) / 3;
        const double dx = (m - x) / m, dy = (m - y) / m, dz = (m - z) / m;
        if (std::max({std::abs(dx), std::abs(dy), std::abs(dz)}) < 0.0025) {
            const double e2 = dx * dy - dz * dz, e3 = dx * dy * dz;
            return (1 + (e2 / 24 - 0.1 - 3 * e3 / 44) * e2 + e3 / 14) / std::sqrt(m);
        }
    }
    return 1 / std::sqrt((x + y + z) / 3);
}

// R_D is symmetric in x and y only; z weighs three times and must be above 0, as it is divided by.
// Each step adds a term to sum and leaves a quarter of R_D at the new arguments, which factor
// keeps track of.
double carlsonD(double x, double y, double z) {
    double sum = 0, factor = 1;
    for (int i = 0;; ++i) {
        const double sx = std::sqrt(x), sy = std::sqrt(y), sz = std::sqrt(z);
        const double l = sx * (sy + sz) + sy * sz;
        sum += factor / (sz * (z + l));
        factor /= 4;
        x = (x + l) / 4;
        y = (y + l) / 4;
        z = (z + l) / 4;
        const double m = (x + y + 3 * z) / 5;
        const double dx = (m - x) / m, dy = (m - y) / m, dz = (m - z) / m;
        if (std::max({std::abs(dx), std::abs(dy), std::abs(dz)}) < 0.0015 || i == 199) {
            const double ea = dx * dy, eb = dz * dz, ec = ea - eb, ed = ea - 6 * eb, ee = ed + ec + ec;
            const double series = 1 + ed * (-3.0 / 14 + 9.0 / 88 * ed - 9.0 / 52 * dz * ee) +
                                  dz * (ee / 6 + dz * (-9.0 / 22 * ec + dz * 3.0 / 26 * ea));
            return 3 * sum + factor * series / (m * std::sqrt(m));
        }
    }
}

// The incomplete elliptic integral of the second kind E(phi | m), phi in [0, pi/2], m < 1.
double secondKind(double phi, double m) {
    const double s = std::sin(phi), c = std::cos(phi);
    const double y = 1 - m * s * s;
    return s * carlsonF(c * c, y, 1) - m / 3 * s * s * s * carlsonD(c * c, y, 1);
}

// The length of the ellipse (rx cos a, ry sin a) from a = 0 to phi in [0, pi/2].
double quarterLength(double rx, double ry, double phi) {
    // The speed at angle a is ry * sqrt(1 - m * sin^2 a), with m in [0, 1). For a wider ellipse m
    // would be negative, so below the angle is measured from the other axis instead.
    if (ry >= rx) return ry * secondKind(phi, 1 - (rx * rx) / (ry * ry));
    const double m = 1 - (ry * ry) / (rx * rx);
    return rx * (secondKind(kQuarter, m) - secondKind(kQuarter - phi, m));
}

// The length from angle 0 to angle a >= 0: the ellipse's quarters mirror one another.
double lengthFromZero(double rx, double ry, double a) {
    const double quarter = quarterLength(rx, ry, kQuarter);
    const double n = std::floor(a / kQuarter);
    const double rest = std::clamp(a - n * kQuarter, 0.0, kQuarter);
    const bool even = std::fmod(n, 2) == 0;
    // An odd quarter is walked from its far end: for a = 3/4 pi, n is 1 and rest pi/4, so the
    // length is two quarters less quarterLength at pi/4.
    return n * quarter + (even ? quarterLength(rx, ry, rest) : quarter - quarterLength(rx, ry, kQuarter - rest));
}

// Where a curve's coordinate (x when horizontal) takes value: its angle within the piece's
// quarter, or an end of the piece when the value lies beyond it.
double curveAngleWhere(const Piece& p, bool horizontal, double value) {
    // The middle picks the quarter because an end may lie on the border of two: from pi to 1.5 pi
    // the middle is 1.25 pi, quarter 2.
    const double middle = (p.from + p.to) / 2;
    const double turns = std::floor(middle / (2 * M_PI));
    const int quarter = int(std::floor((middle - turns * 2 * M_PI) / kQuarter));
    double angle = 0;
    if (horizontal) {
        const double v = std::clamp((value - p.centre.x) / p.rx, -1.0, 1.0);
        // acos covers only the first two quarters, so the others are mirrored: with rx 10 and
        // value 5 left of the centre, acos gives 2/3 pi and quarter 2 takes 4/3 pi.
        angle = quarter < 2 ? std::acos(v) : 2 * M_PI - std::acos(v);
    } else {
        const double v = std::clamp((value - p.centre.y) / p.ry, -1.0, 1.0);
        angle = quarter == 0 ? std::asin(v) : quarter < 3 ? M_PI - std::asin(v) : 2 * M_PI + std::asin(v);
    }
    return std::clamp(angle + turns * 2 * M_PI, p.from, p.to);
}

double coordinate(const Point& p, bool horizontal) {
    return horizontal ? p.x : p.y;
}

// The parameter where the piece's coordinate (going from first to last, not equal) takes value.
double parameterOf(const Piece& p, bool horizontal, double first, double last, double value) {
    if (!p.curve) return std::clamp((value - first) / (last - first), 0.0, 1.0);
    return std::clamp((curveAngleWhere(p, horizontal, value) - p.from) / (p.to - p.from), 0.0, 1.0);
}

// The parameters where the piece's coordinate lies within [low, high]: one interval, as the
// coordinate goes one way. False when there are none.
bool whereBetween(const Piece& p, bool horizontal, double low, double high, double& a, double& b) {
    const double first = coordinate(p.at(0), horizontal), last = coordinate(p.at(1), horizontal);
    const auto parameterAt = [&](double value) { return parameterOf(p, horizontal, first, last, value); };
    // A line straight along the other axis: parameterOf would divide by zero, and the piece is in
    // the range whole or not at all.
    if (first == last) {
        a = 0;
        b = 1;
        return first >= low && first <= high;
    }
    if (std::max(first, last) < low || std::min(first, last) > high) return false;
    const bool rising = last > first;
    const double enter = rising ? low : high, leave = rising ? high : low;
    // An end within the range gives exactly 0 or 1, which strokeOutline compares for. A line from
    // 100 down to 0 with range [25, 60] enters at 60 and leaves at 25, so a is 0.4 and b 0.75.
    a = (rising ? enter <= first : enter >= first) ? 0 : parameterAt(enter);
    b = (rising ? leave >= last : leave <= last) ? 1 : parameterAt(leave);
    if (a > b) std::swap(a, b);
    return true;
}

// The corners of a box inset on every side, going round from the top left: the corner's point,
// the way to its curve's centre and the angle its curve starts at.
struct Corner {
    Point at;
    double towardsX, towardsY, startAngle;
};

struct Inset {
    Corner corners[4];
    double width, height;
};

Inset insetOf(const Rect& box, double inset) {
    const double x0 = box.minX() + inset, y0 = box.minY() + inset;
    const double x1 = box.maxX() - inset, y1 = box.maxY() - inset;
    return Inset{{{{x0, y0}, 1, 1, M_PI}, {{x1, y0}, -1, 1, 1.5 * M_PI}, {{x1, y1}, -1, -1, 0},
                  {{x0, y1}, 1, -1, M_PI / 2}},
                 std::max(0.0, x1 - x0),
                 std::max(0.0, y1 - y0)};
}

// A corner's curve from its start angle plus from to plus to (radii less inset, each at most
// half the side), or false for a square corner.
bool cornerCurve(const Inset& box, int c, const PageRadii& radii, double inset, double from, double to,
                 Piece& curve) {
    // In a 100 by 40 box with radii 30 and inset 2, the inset box is 96 by 36, so rx is 28 and ry
    // is held to 18. With half the side as the limit, neighbouring curves do not overlap.
    const double rx = std::clamp(radii.x[c] - inset, 0.0, box.width / 2);
    const double ry = std::clamp(radii.y[c] - inset, 0.0, box.height / 2);
    if (rx < kSmallest || ry < kSmallest) return false;
    const Corner& corner = box.corners[c];
    curve.curve = true;
    curve.centre = {corner.at.x + corner.towardsX * rx, corner.at.y + corner.towardsY * ry};
    curve.rx = rx;
    curve.ry = ry;
    curve.from = corner.startAngle + from;
    curve.to = corner.startAngle + to;
    curve.start = curve.at(0);
    curve.end = curve.at(1);
    return true;
}

// Lines of no length are left out. boxOutline adds at most four curves and four lines, which just
// fills pieces.
void addLine(Outline& outline, Point from, Point to) {
    if (from == to) return;
    Piece& line = outline.pieces[outline.count++];
    line = Piece{};
    line.start = from;
    line.end = to;
}

}  // namespace

Point Piece::at(double t) const {
    if (!curve) return {start.x + t * (end.x - start.x), start.y + t * (end.y - start.y)};
    const double a = from + t * (to - from);
    return {centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)};
}

double Piece::lengthTo(double t) const {
    if (!curve) return t * std::hypot(end.x - start.x, end.y - start.y);
    if (t <= 0) return 0;
    const double a = from + t * (to - from);
    // from must not be negative, since lengthFromZero counts up from angle 0.
    return lengthFromZero(rx, ry, a) - lengthFromZero(rx, ry, from);
}

double Piece::extent() const {
    const Point a = at(0), b = at(1);
    return std::abs(b.x - a.x) + std::abs(b.y - a.y);
}

bool isRounded(const PageRadii& radii) {
    for (int i = 0; i < 4; ++i)
        if (radii.x[i] >= kSmallest && radii.y[i] >= kSmallest) return true;
    return false;
}

Outline boxOutline(const Rect& box, const PageRadii& radii, double inset) {
    const Inset o = insetOf(box, inset);
    Outline outline;
    outline.closed = true;
    Point first{}, current{};
    for (int c = 0; c < 4; ++c) {
        Piece curve;
        const bool round = cornerCurve(o, c, radii, inset, 0, kQuarter, curve);
        const Point start = round ? curve.start : o.corners[c].at;
        // The first corner has nothing before it to join; the line back to it is added after the
        // loop.
        if (c == 0)
            first = start;
        else
            addLine(outline, current, start);
        if (round) outline.pieces[outline.count++] = curve;
        current = round ? curve.end : start;
    }
    addLine(outline, current, first);
    return outline;
}

// Radii of half the box make the four curves meet. A side under 1/32 gives a radius below
// kSmallest, and so a plain rectangle.
Outline ellipseOutline(const Rect& box) {
    PageRadii radii;
    for (int i = 0; i < 4; ++i) {
        radii.x[i] = box.width() / 2;
        radii.y[i] = box.height() / 2;
    }
    return boxOutline(box, radii, 0);
}

Outline sideOutline(const Rect& box, const PageRadii& radii, double inset, int side) {
    const Inset o = insetOf(box, inset);
    const double alongX[4] = {1, 0, -1, 0}, alongY[4] = {0, 1, 0, -1};
    const int before = side, after = (side + 1) % 4;
    Outline outline;
    Piece first, second;
    // Each side takes the half of a corner's curve nearest to it, so two neighbouring sides meet
    // pi/4 into the curve.
    const bool firstRound = cornerCurve(o, before, radii, inset, M_PI / 4, kQuarter, first);
    const bool secondRound = cornerCurve(o, after, radii, inset, 0, M_PI / 4, second);
    const Point& a = o.corners[before].at;
    const Point& b = o.corners[after].at;
    // A square corner's point lies inset within the box, so the line is drawn out by that much:
    // with inset 2 and a box from 0 to 100, the top runs from 0 to 100 rather than 2 to 98.
    const Point start =
        firstRound ? first.end : Point{a.x - alongX[side] * inset, a.y - alongY[side] * inset};
    const Point end = secondRound ? second.start : Point{b.x + alongX[side] * inset, b.y + alongY[side] * inset};
    if (firstRound) outline.pieces[outline.count++] = first;
    addLine(outline, start, end);
    if (secondRound) outline.pieces[outline.count++] = second;
    return outline;
}

bool within(const Piece& piece, const Rect& rect, double& from, double& to) {
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (!whereBetween(piece, true, rect.minX(), rect.maxX(), x0, x1) ||
        !whereBetween(piece, false, rect.minY(), rect.maxY(), y0, y1))
        return false;
    from = std::max(x0, y0);
    to = std::min(x1, y1);
    // A piece that only touches rect at one point counts as outside, though from and to have been
    // written.
    return from < to;
}

size_t crossings(const Piece& piece, const Rect& rect, double (&at)[4]) {
    size_t count = 0;
    for (const bool horizontal : {true, false}) {
        const double first = coordinate(piece.at(0), horizontal), last = coordinate(piece.at(1), horizontal);
        const double lines[2] = {horizontal ? rect.minX() : rect.minY(), horizontal ? rect.maxX() : rect.maxY()};
        for (const double line : lines) {
            // This also passes over a piece whose coordinate does not change, where parameterOf
            // would divide by zero. Each line is met at most once, so four places in at are
            // enough.
            if (line <= std::min(first, last) || line >= std::max(first, last)) continue;
            const double t = parameterOf(piece, horizontal, first, last, line);
            if (t > 0 && t < 1) at[count++] = t;
        }
    }
    // The x lines are tried before the y lines, so the parameters can come out of order.
    std::sort(at, at + count);
    return count;
}

Piece part(const Piece& piece, double a, double b) {
    // The copy keeps the centre and radii, so a curve's part lies on the same ellipse; only its
    // angles and ends change.
    Piece out = piece;
    if (piece.curve) {
        out.from = piece.from + a * (piece.to - piece.from);
        out.to = piece.from + b * (piece.to - piece.from);
    }
    out.start = piece.at(a);
    out.end = piece.at(b);
    return out;
}

}  // namespace ui::pageoutline
