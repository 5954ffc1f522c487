#!/usr/bin/env python3
"""Draws the tab bar's images as PNG files into resources/:

    home, zhaopin, chat, statues, profile   grey line icons of the five tabs
    <name>_selected                          the same icon in the app's teal
    main_badge                               the red badge behind unread counts

Plain Python (zlib only), like make_nav_images.py, so that the art can be redrawn anywhere:
    python3 tools/art/make_tab_images.py resources
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nav_images import write_png  # noqa: E402

# Icons are 22 by 22 points, drawn at twice that for the @2x files; all geometry below is in
# points, so that the shapes read as the tab button lays them out.
SIDE = 22
SCALE = 2
SAMPLES = 4  # per axis and pixel: the edges are anti-aliased by coverage
STROKE = 1.8

GREY = (153, 153, 153)  # the tab titles' grey (0.6)
TEAL = (19, 181, 177)  # the app's theme colour
BADGE_RED = (240, 60, 50)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def polyline(points, width=STROKE, closed=False):
    pairs = list(zip(points, points[1:] + points[:1] if closed else points[1:]))
    return lambda x, y: any(segment_distance(x, y, *a, *b) <= width / 2 for a, b in pairs)


def ring(cx, cy, r, width=STROKE):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def arc(cx, cy, r, start, end, width=STROKE):
    # Angles in degrees, clockwise from the positive x axis (y grows downwards).
    def inside(x, y):
        if abs(math.hypot(x - cx, y - cy) - r) > width / 2:
            return False
        angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return (angle - start) % 360 <= (end - start) % 360

    return inside


def rounded_rect(x0, y0, x1, y1, radius, width=STROKE):
    def inside(x, y):
        # Distance to the rectangle's outline, rounded at the corners.
        qx = max(x0 + radius - x, 0, x - (x1 - radius))
        qy = max(y0 + radius - y, 0, y - (y1 - radius))
        if qx > 0 and qy > 0:
            return abs(math.hypot(qx, qy) - radius) <= width / 2
        outside = max(x0 - x, x - x1, y0 - y, y - y1)
        return abs(outside) <= width / 2

    return inside


def union(*shapes):
    return lambda x, y: any(shape(x, y) for shape in shapes)


def home():
    roof = polyline([(2.5, 10.5), (11, 3), (19.5, 10.5)])
    walls = polyline([(5, 9), (5, 19), (17, 19), (17, 9)])
    door = polyline([(9, 19), (9, 13.5), (13, 13.5), (13, 19)])
    return union(roof, walls, door)


def zhaopin():
    # A briefcase: the recruiting tab.
    case = rounded_rect(2.5, 7, 19.5, 18.5, 2)
    handle = polyline([(8, 7), (8, 4), (14, 4), (14, 7)])
    clasp = polyline([(2.5, 12), (19.5, 12)])
    return union(case, handle, clasp)


def chat():
    bubble = rounded_rect(2.5, 3.5, 19.5, 15, 3.5)
    tail = polyline([(6.5, 15), (6, 19.5), (11, 15)])
    dots = union(disc(7, 9.3, 1.2), disc(11, 9.3, 1.2), disc(15, 9.3, 1.2))
    return union(bubble, tail, dots)


def statues():
    # The feed: a pulse across a round frame.
    frame = ring(11, 11, 8.5)
    pulse = polyline([(4, 11.5), (7.5, 11.5), (9.5, 7), (12.5, 15.5), (14.5, 11.5), (18, 11.5)])
    return union(frame, pulse)


def profile():
    head = ring(11, 7, 4)
    shoulders = arc(11, 20.5, 7, 180, 360)
    base = polyline([(4, 20.5), (18, 20.5)])
    return union(head, shoulders, base)


def icon_pixels(shape, colour):
    size = SIDE * SCALE
    step = 1.0 / SAMPLES

    def pixel(px, py):
        hits = 0
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                x = (px + (sx + 0.5) * step) / SCALE
                y = (py + (sy + 0.5) * step) / SCALE
                hits += shape(x, y)
        alpha = hits / (SAMPLES * SAMPLES)
        return (*colour, int(alpha * 255 + 0.5))

    return size, pixel


def badge_pixel(side):
    # A red disc; the badge stretches its middle column for counts of two digits or more.
    r = side / 2
    inside = disc(r, r, r)

    def pixel(px, py):
        hits = sum(inside(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                   for sy in range(SAMPLES) for sx in range(SAMPLES))
        return (*BADGE_RED, int(hits / (SAMPLES * SAMPLES) * 255 + 0.5))

    return pixel


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources"
    for name, shape in [("home", home()), ("zhaopin", zhaopin()), ("chat", chat()),
                        ("statues", statues()), ("profile", profile())]:
        for suffix, colour in [("", GREY), ("_selected", TEAL)]:
            size, pixel = icon_pixels(shape, colour)
            write_png(f"{out}/{name}{suffix}@2x.png", size, size, pixel)
    badge_side = 18 * SCALE
    write_png(f"{out}/main_badge@2x.png", badge_side, badge_side, badge_pixel(badge_side))


if __name__ == "__main__":
    main()
